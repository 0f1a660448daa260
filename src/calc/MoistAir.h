#pragma once
// Moist air and the heat and moisture balance of a room: what the air process needs beyond the
// method's heat gains. Nothing here changes a value the method defines (RES_*); every figure is
// formed from the gains the method computed, the people's sensible heat and moisture of the
// people table and the outdoor air the room takes.
//
// Psychrometrics at barometric pressure p (kPa): saturation pressure over water after the
// Hyland–Wexler equation, moisture content d = 621.945 · p_w ⁄ (p − p_w) g/kg with p_w = φ · p_ws(t),
// enthalpy I = 1.006·t + d⁄1000 · (2501 + 1.86·t) kJ/kg of dry air.
//
// The room's balance: sensible gain (envelope design gains, people's sensible heat, lighting,
// other sources and the outdoor air's heat), the moisture it gains (people and the outdoor air's
// surplus of moisture over the room air), the latent gain that moisture carries, the
// heat-to-moisture ratio ε = 3600 · (sensible + latent) ⁄ W kJ/kg, and the supply airflow that takes
// the sensible gain away at the supply temperature difference Δt: L = sensible ⁄ (0.336 · Δt) m³/h.

#include <QLocale>
#include <QString>

#include <optional>
#include <vector>

namespace kelvara {

// ---- Psychrometrics --------------------------------------------------------------------------------

inline constexpr double kStandardPressure = 101.325;   // kPa

// Saturation pressure of water vapour over liquid water, kPa (t in °C).
double saturationPressure(double t);
// Moisture content of air at t °C and relative humidity phi (0..1), g/kg of dry air; 0 when the
// vapour pressure reaches the barometric pressure (no such air exists).
double moistureContent(double t, double phi, double pressure = kStandardPressure);
// Moisture content from the vapour pressure pw (kPa), g/kg.
double moistureFromVapour(double pw, double pressure = kStandardPressure);
// Enthalpy of air at t °C with d g/kg, kJ/kg of dry air.
double enthalpy(double t, double d);
// Relative humidity (0..1) of air at t °C with d g/kg.
double relativeHumidity(double t, double d, double pressure = kStandardPressure);
// Temperature of air of enthalpy i kJ/kg and d g/kg.
double temperatureOf(double i, double d);
// Dew point of air with d g/kg: the temperature at which that air is saturated, °C.
double dewPoint(double d, double pressure = kStandardPressure);
// Barometric pressure of the standard atmosphere at `metres` above sea level, kPa:
// p = 101325 · (1 − 2.25577e-5 · h)^5.25588 Pa.
double pressureAtAltitude(double metres);

// One state of moist air.
struct AirState {
    double t = 0;     // °C
    double phi = 0;   // 0..1
    double d = 0;     // g/kg
    double i = 0;     // kJ/kg

    static AirState of(double t, double phi, double pressure = kStandardPressure);
    static AirState ofMoisture(double t, double d, double pressure = kStandardPressure);
};

// ---- Settings of the balance -----------------------------------------------------------------------

struct BalanceSettings {
    static constexpr double kMinRoomHumidity = 10, kMaxRoomHumidity = 90;   // %
    static constexpr double kMinSupplyDt = 1, kMaxSupplyDt = 20;            // K
    static constexpr double kMinPressure = 60, kMaxPressure = 110;          // kPa
    static constexpr double kMinAltitude = -400, kMaxAltitude = 4000;       // m: p within its range
    static constexpr double kMinBypass = 0, kMaxBypass = 0.5;               // share of the air

    double roomHumidity = 50;              // φ_in, %
    double supplyDt = 6;                   // Δt, K
    double pressure = kStandardPressure;   // p, kPa
    // The city's height above sea level p was taken from (standard atmosphere); none: p typed.
    std::optional<double> altitude;
    // The coil's bypass factor: the share of the air that passes the coil untouched (0: the air
    // leaves the coil saturated, at the apparatus dew point).
    double bypassFactor = 0;

    // p taken from `metres` (the pressure follows the altitude).
    void setAltitude(double metres);
    // "по высоте города, 150 м" or "задано".
    QString pressureSource(const QLocale &locale = QLocale()) const;

    // The user text naming what is out of range, or empty when all are in range.
    QString problem() const;
    static QString roomHumidityRange();   // "от 10 до 90 %"
    static QString supplyDtRange();
    static QString pressureRange();
    static QString altitudeRange();
    static QString bypassRange();

    bool operator==(const BalanceSettings &) const = default;
};

// ---- The balance -----------------------------------------------------------------------------------

// What the balance of a room is formed from, W unless told.
struct BalanceInputs {
    double envelope = 0;          // RES_OKNO + RES_STENA + RES_KROVLJA
    double peopleSensible = 0;    // n · Qsence
    double peopleFull = 0;        // n · Qfull
    double peopleMoisture = 0;    // n · Wlaga, g/h
    double lighting = 0;          // RES_LAMP
    double other = 0;             // RES_DRUGOE
    double air = 0;               // RES_VOZDUX
    double flow = 0;              // R_FLOW, m³/h
    double supplyTemp = 0;        // R_FLOWTEMP, °C
    double roomTemp = 0;          // R_TEMP, °C
    double outdoorHumidity = 0;   // the project's outdoor relative humidity, %
};

struct MoistBalance {
    double sensible = 0;             // W
    double latent = 0;               // W
    double moisture = 0;             // W, g/h
    double airMoisture = 0;          // the outdoor air's part of it, g/h
    std::optional<double> epsilon;   // ε, kJ/kg; none when W is not positive
    double supplyAirflow = 0;        // m³/h
    double outdoorFlow = 0;          // the outdoor air the room takes, m³/h
    // The states of the I-d chart: outdoor air (at the supply temperature of the outdoor air and
    // the outdoor humidity), the room air, and the supply air where the process ray through the
    // room point meets t_in − Δt (none when the ray runs along that isotherm).
    AirState outdoor;
    AirState room;
    std::optional<AirState> supply;
};

MoistBalance roomBalance(const BalanceInputs &in, const BalanceSettings &settings);

// The building: sums of the rooms' sensible, latent and moisture gains and airflows, ε from those
// sums. Its chart points: outdoor air at `outdoorTemp` and the outdoor humidity, the room air at
// `roomTemp` (the rooms' temperature weighted by their floor area) and φ_in.
MoistBalance buildingBalance(const std::vector<MoistBalance> &rooms, double outdoorTemp, double outdoorHumidity,
                             double roomTemp, const BalanceSettings &settings);

// The supply state on the ray of slope ε through `room` at t_in − Δt; without ε (no moisture
// gain) the ray keeps the room's moisture content.
std::optional<AirState> supplyState(const AirState &room, std::optional<double> epsilon, double supplyDt,
                                    double pressure);

// ---- The coil -------------------------------------------------------------------------------------

// The cooling of the outdoor air the room takes (G = ρ · L, L its outdoor airflow) to the supply
// state П: the air leaves the coil at О with the supply's moisture content d_П and is then warmed
// along d = const to П. With the bypass factor β the coil's apparatus dew point A lies on the
// saturation curve with d_A = (d_П − β·d_Н) ⁄ (1 − β), and О = A + β·(Н − A) in (d, I); with β = 0,
// О = A is the dew point of the supply air. Outdoor air no moister than the supply is cooled dry
// (О at d_Н and t_П). The coil's load Q = G · (I_Н − I_О).
struct CoilProcess {
    bool dry = false;      // no moisture taken out: cooled along d = const
    AirState apparatus;    // A, the apparatus dew point (the same as О when dry or β = 0)
    AirState leaving;      // О, the air after the coil
    double massFlow = 0;   // G, kg/s
    double load = 0;       // Q, W
};
// None when there is no supply point, no outdoor air, or the supply lies beyond saturation (it
// cannot be reached by warming the coil's air) or the outdoor air is no warmer than the supply.
std::optional<CoilProcess> coilProcess(const MoistBalance &b, const BalanceSettings &settings);
// "Охладитель: О t = 12,3 °C, d = 8,90 г/кг, I = 34,9 кДж/кг; Q = G·(I_Н − I_О) = 0,024 кг/с × 20,5 кДж/кг = 492 Вт"
QString coilLine(const std::optional<CoilProcess> &coil, const MoistBalance &b, const QLocale &locale);

// "Явные 1 234 Вт · скрытые 456 Вт · влага 300 г/ч · ε 12 345 кДж/кг · приток 612 м³/ч"
QString balanceLine(const MoistBalance &b, const QLocale &locale);
// ε as shown: whole kJ/kg, or "—" when there is none.
QString epsilonText(const std::optional<double> &epsilon, const QLocale &locale);

}   // namespace kelvara
