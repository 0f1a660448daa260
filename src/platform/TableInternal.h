#pragma once
// Helpers shared by the sources of the table engine (Table*.cpp); not for use outside them.

#include "platform/Table.h"

namespace kelvara::tableinternal {

inline bool isNumeric(FieldType t)
{
    return t == FieldType::Integer || t == FieldType::AutoInc || t == FieldType::Float;
}

}   // namespace kelvara::tableinternal
