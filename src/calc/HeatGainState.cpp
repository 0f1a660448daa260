/*
 * Maps mass per area to the light, medium or heavy class.
 */
#include "calc/HeatGainState.h"

namespace kelvara {

MassClass massClassOf(int ves)
{
    if (ves <= 35)
        return MassClass::Light;
    if (ves <= 270)
        return MassClass::Medium;
    return MassClass::Heavy;
}

}   // namespace kelvara
