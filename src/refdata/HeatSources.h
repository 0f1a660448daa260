#pragma once
// HeatSources: the additional heat gain of a room from its equipment. Each kind of equipment in
// the room gives count × heat per unit; that heat is weighted by the localisation coefficient of
// the row and by the kind's Kτ, summed over the kinds and multiplied by the non-simultaneity
// coefficient of the room (sourcesGain). The result goes into the room's RES_DRUGOE.

#include <QString>

#include <vector>

namespace kelvara {

// How the heat of a row is localised, and the coefficient each choice puts on the row.
struct HeatLocalisation {
    QString text;
    double coefficient;
};
// "Без локализации" 1, "Общеобменной вентиляцией" 0.25, "Шиберующей завесой" 0.55,
// "Местные локализующие устройства (зонты)" 0.5; the first is the initial choice of every row.
const std::vector<HeatLocalisation> &heatLocalisations();
// The coefficient of a choice by its text; 1 for a text that is not a choice.
double localisationCoefficient(const QString &text);

// One row of the gain grid: the row heat (units × heat per unit, W), the localisation
// coefficient and Kτ.
struct HeatGainRow {
    long long heat = 0;
    double localisation = 1;
    double kt = 1;
};

// sourcesGain: nonSimultaneity × Σ heat × localisation × Kτ, rounded to 0.01 W (halves to even).
double sourcesGain(const std::vector<HeatGainRow> &rows, double nonSimultaneity);

}   // namespace kelvara
