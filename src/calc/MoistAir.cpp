/*
 * Computes the properties of moist air and, from them, the heat and moisture balance. Saturation
 * pressure, moisture content, enthalpy, humidity, dew point and the pressure at an altitude are
 * the base the rest calls. AirState::of and ofMoisture fill a state from t with φ or with d.
 * roomBalance and buildingBalance fill the outdoor and room states and sum the gains, then call
 * settle, which derives ε and the supply point through supplyState. coilProcess reads a settled
 * balance and the bypass factor to find the coil's states and load, and coilLine and balanceLine
 * turn the results into the user's text.
 */
#include "calc/MoistAir.h"

#include "platform/NumberText.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace kelvara {

namespace {

constexpr double kRatio = 621.945;          // g/kg: molar mass of water over that of dry air, × 1000
constexpr double kVapourHeat = 2501;        // kJ/kg at 0 °C
constexpr double kVapourCp = 1.86;          // kJ/(kg·K)
constexpr double kAirCp = 1.006;            // kJ/(kg·K)
constexpr double kAirDensity = 1.2;         // kg/m³
constexpr double kAirHeatPerFlow = 0.336;   // W per m³/h and K

}   // namespace

double saturationPressure(double t)
{
    // Hyland–Wexler over liquid water, T in K, p in Pa
    constexpr double c8 = -5.8002206e3, c9 = 1.3914993, c10 = -4.8640239e-2, c11 = 4.1764768e-5, c12 = -1.4452093e-8,
                     c13 = 6.5459673;
    const double T = t + 273.15;
    const double lnp = c8 / T + c9 + c10 * T + c11 * T * T + c12 * T * T * T + c13 * std::log(T);
    // The equation gives Pa; dividing by 1000 gives kPa, the unit every pressure here uses.
    return std::exp(lnp) / 1000.0;
}

double moistureFromVapour(double pw, double pressure)
{
    // Written as !(pw > 0) so NaN is caught along with zero and negative pressures, giving dry
    // air.
    if (!(pw > 0))
        return 0;
    // Vapour at or above the barometric pressure would make the denominator zero or negative, so
    // such air gets 0.
    if (pw >= pressure)
        return 0;
    // For example, pw = 1.705 kPa at p = 101.325 gives 621.945 · 1.705 ⁄ 99.62 ≈ 10.64 g/kg.
    return kRatio * pw / (pressure - pw);
}

double moistureContent(double t, double phi, double pressure)
{
    // φ is clamped to 0..1, so a humidity typed above 100 % gives saturated air rather than an
    // impossible state.
    return moistureFromVapour(std::clamp(phi, 0.0, 1.0) * saturationPressure(t), pressure);
}

// For example, t = 20 °C with d = 7.3 g/kg gives 20.12 + 0.0073 · 2538.2 ≈ 38.65 kJ/kg.
double enthalpy(double t, double d) { return kAirCp * t + d / 1000.0 * (kVapourHeat + kVapourCp * t); }

double relativeHumidity(double t, double d, double pressure)
{
    if (!(d > 0))
        return 0;
    // Inverts moistureFromVapour: from d = 621.945·pw ⁄ (p − pw) follows pw = p·d ⁄ (621.945 + d).
    // The result is not clamped, so a state beyond saturation gives φ above 1.
    const double pw = pressure * d / (kRatio + d);
    return pw / saturationPressure(t);
}

// Solves I = t·(1.006 + 1.86·d⁄1000) + 2.501·d for t at fixed d.
double temperatureOf(double i, double d) { return (i - d / 1000.0 * kVapourHeat) / (kAirCp + d / 1000.0 * kVapourCp); }

double dewPoint(double d, double pressure)
{
    // the saturation pressure rises steadily with t: bisection between far bounds
    const double pw = pressure * std::max(d, 0.0) / (kRatio + std::max(d, 0.0));
    // Bisection over −80..100 °C: 80 halvings shrink the 180 K interval far below any shown digit.
    // A d whose dew point lies outside that range ends at the nearer bound.
    double lo = -80, hi = 100;
    for (int k = 0; k < 80; ++k) {
        const double t = (lo + hi) / 2;
        if (saturationPressure(t) < pw)
            lo = t;
        else
            hi = t;
    }
    return (lo + hi) / 2;
}

double pressureAtAltitude(double metres) { return 101325.0 * std::pow(1.0 - 2.25577e-5 * metres, 5.25588) / 1000.0; }

AirState AirState::of(double t, double phi, double pressure)
{
    AirState s;
    s.t = t;
    // The state keeps the clamped φ, the same value moistureContent used.
    s.phi = std::clamp(phi, 0.0, 1.0);
    s.d = moistureContent(t, s.phi, pressure);
    s.i = enthalpy(t, s.d);
    return s;
}

AirState AirState::ofMoisture(double t, double d, double pressure)
{
    AirState s;
    s.t = t;
    s.d = std::max(d, 0.0);
    s.phi = relativeHumidity(t, s.d, pressure);
    s.i = enthalpy(t, s.d);
    return s;
}

// ---- Settings -----------------------------------------------------------------------------------------

QString BalanceSettings::roomHumidityRange() { return QStringLiteral("от 10 до 90 %"); }
// These texts repeat the limits kMin…/kMax… of BalanceSettings, so a changed limit needs its text
// changed too.
QString BalanceSettings::supplyDtRange() { return QStringLiteral("от 1 до 20 К"); }
QString BalanceSettings::pressureRange() { return QStringLiteral("от 60 до 110 кПа"); }

QString BalanceSettings::altitudeRange() { return QStringLiteral("от −400 до 4000 м"); }
QString BalanceSettings::bypassRange() { return QStringLiteral("от 0 до 0,5"); }

void BalanceSettings::setAltitude(double metres)
{
    altitude = metres;
    // Both fields are set together so that pressureSource can name the altitude that p came from.
    pressure = pressureAtAltitude(metres);
}

QString BalanceSettings::pressureSource(const QLocale &locale) const
{
    // Only the optional's presence picks the text: an altitude of 0 m still reads "по высоте
    // города, 0 м".
    return altitude ? QStringLiteral("по высоте города, %1 м").arg(locale.toString(*altitude, 'f', 0))
                    : QStringLiteral("задано");
}

QString BalanceSettings::problem() const
{
    // Written as !(in range) so a NaN counts as outside and is reported.
    const auto outside = [](double v, double lo, double hi) { return !(v >= lo && v <= hi); };
    // The checks run in a fixed order and only the first value out of range is reported.
    if (altitude && outside(*altitude, kMinAltitude, kMaxAltitude))
        return QStringLiteral("Высота города над уровнем моря должна быть ") + altitudeRange();
    if (outside(roomHumidity, kMinRoomHumidity, kMaxRoomHumidity))
        return QStringLiteral("Относительная влажность воздуха в помещении должна быть ") + roomHumidityRange();
    if (outside(supplyDt, kMinSupplyDt, kMaxSupplyDt))
        return QStringLiteral("Перепад температур приточного воздуха должен быть ") + supplyDtRange();
    if (outside(pressure, kMinPressure, kMaxPressure))
        return QStringLiteral("Барометрическое давление должно быть ") + pressureRange();
    if (outside(bypassFactor, kMinBypass, kMaxBypass))
        return QStringLiteral("Коэффициент обвода воздухоохладителя должен быть ") + bypassRange();
    return {};
}

// ---- Balance ------------------------------------------------------------------------------------------

std::optional<AirState> supplyState(const AirState &room, std::optional<double> epsilon, double supplyDt,
                                    double pressure)
{
    const double ts = room.t - supplyDt;
    if (!epsilon)
        return AirState::ofMoisture(ts, room.d, pressure);
    // I_s = I_in + ε·(d_s − d_in)/1000 with I_s = 1.006·t_s + d_s/1000·(2501 + 1.86·t_s)
    const double e = *epsilon;
    // Putting the enthalpy into the ray equation and solving gives d_s = 1000·(I_in − ε·d_in⁄1000
    // − 1.006·t_s) ⁄ (2501 + 1.86·t_s − ε). The denominator vanishes when ε equals the isotherm's
    // slope, so the ray runs along t_s and never meets it.
    const double denom = kVapourHeat + kVapourCp * ts - e;
    if (std::abs(denom) < 1e-9)
        return std::nullopt;
    // For example, a room at 24 °C with 9.3 g/kg (I ≈ 47.82), ε = 10 000 and Δt = 6 give t_s = 18
    // and d_s = 1000·(47.82 − 93 − 18.11) ⁄ (−7465.5) ≈ 8.48 g/kg.
    const double ds = 1000.0 * (room.i - e * room.d / 1000.0 - kAirCp * ts) / denom;
    // A non-finite d_s from non-finite inputs or a near-zero denominator gives no supply point.
    if (!std::isfinite(ds))
        return std::nullopt;
    // A negative d_s is raised to 0 by ofMoisture.
    return AirState::ofMoisture(ts, ds, pressure);
}

namespace {

void settle(MoistBalance &b, const BalanceSettings &s)
{
    // ε needs a positive moisture gain. The factor 3600 turns W over g/h into kJ/kg: for example,
    // 500 W over 200 g/h gives 9000 kJ/kg.
    b.epsilon = b.moisture > 0 ? std::optional<double>(3600.0 * (b.sensible + b.latent) / b.moisture) : std::nullopt;
    // Must run after the room state and the sums are set, because both feed ε and the supply
    // point.
    b.supply = supplyState(b.room, b.epsilon, s.supplyDt, s.pressure);
}

}   // namespace

MoistBalance roomBalance(const BalanceInputs &in, const BalanceSettings &s)
{
    MoistBalance b;
    // The outdoor point uses the room's supply temperature of outdoor air and the project's
    // outdoor humidity, turned from % to 0..1.
    b.outdoor = AirState::of(in.supplyTemp, in.outdoorHumidity / 100.0, s.pressure);
    b.room = AirState::of(in.roomTemp, s.roomHumidity / 100.0, s.pressure);
    b.sensible = in.envelope + in.peopleSensible + in.lighting + in.other + in.air;
    // Outdoor air moister than the room adds moisture and drier air removes it, so airMoisture and
    // W can be negative. The units multiply out as kg/m³ × m³/h × g/kg = g/h.
    b.airMoisture = kAirDensity * in.flow * (b.outdoor.d - b.room.d);
    b.moisture = in.peopleMoisture + b.airMoisture;
    // The air's moisture carries 2501 kJ/kg, and dividing g/h × kJ/kg by 3600 gives W: for
    // example, 100 g/h carries about 69.5 W.
    b.latent = (in.peopleFull - in.peopleSensible) + b.airMoisture * kVapourHeat / 3600.0;
    // For example, 2016 W at Δt = 6 K gives 2016 ⁄ (0.336·6) = 1000 m³/h. Without a positive
    // sensible gain there is no supply airflow.
    b.supplyAirflow = b.sensible > 0 ? b.sensible / (kAirHeatPerFlow * s.supplyDt) : 0.0;
    // A negative flow counts as none, so coilProcess then finds no outdoor air.
    b.outdoorFlow = std::max(in.flow, 0.0);
    settle(b, s);
    return b;
}

MoistBalance buildingBalance(const std::vector<MoistBalance> &rooms, double outdoorTemp, double outdoorHumidity,
                             double roomTemp, const BalanceSettings &s)
{
    MoistBalance b;
    // Only the rooms' sums are taken; the building's outdoor and room points come from the
    // arguments, not from the rooms.
    for (const MoistBalance &r : rooms) {
        b.sensible += r.sensible;
        b.latent += r.latent;
        b.moisture += r.moisture;
        b.airMoisture += r.airMoisture;
        b.supplyAirflow += r.supplyAirflow;
        b.outdoorFlow += r.outdoorFlow;
    }
    b.outdoor = AirState::of(outdoorTemp, outdoorHumidity / 100.0, s.pressure);
    b.room = AirState::of(roomTemp, s.roomHumidity / 100.0, s.pressure);
    settle(b, s);
    return b;
}

std::optional<CoilProcess> coilProcess(const MoistBalance &b, const BalanceSettings &s)
{
    // Needs a supply point and a positive outdoor flow; a NaN flow also fails this test.
    if (!b.supply || !(b.outdoorFlow > 0))
        return std::nullopt;
    const AirState &out = b.outdoor;
    const AirState &sup = *b.supply;
    // β is capped below 1 so that 1 − β in d_A's formula never reaches zero.
    const double beta = std::clamp(s.bypassFactor, 0.0, 0.99);
    CoilProcess c;
    if (out.d <= sup.d) {
        // nothing to dry: the air is cooled along d = const to the supply temperature
        c.dry = true;
        c.leaving = AirState::ofMoisture(sup.t, out.d, s.pressure);
        c.apparatus = c.leaving;
    } else {
        // d_A is chosen so that О, with β of Н mixed back, has exactly d_П. For example, d_П = 8,
        // d_Н = 12 and β = 0.2 give d_A = 5.6 ⁄ 0.8 = 7.0 and d_О = 7 + 0.2·4 = 7.8… wait, with
        // d_Н − d_A = 5 this is 7 + 0.2·5 = 8.0.
        const double dA = (sup.d - beta * out.d) / (1.0 - beta);
        // A large β with a dry supply can drive d_A to zero or below, which no coil state reaches.
        if (!(dA > 0))
            return std::nullopt;
        const double tA = dewPoint(dA, s.pressure);
        c.apparatus = AirState::ofMoisture(tA, dA, s.pressure);
        // φ is set to exactly 1, since the bisected dew point only brings the computed φ near 1.
        c.apparatus.phi = 1.0;
        const double dO = dA + beta * (out.d - dA);
        // О lies on the straight line from A to Н in both d and I, and its temperature then
        // follows from temperatureOf.
        const double iO = c.apparatus.i + beta * (out.i - c.apparatus.i);
        c.leaving = AirState::ofMoisture(temperatureOf(iO, dO), dO, s.pressure);
        // П is reached by warming О along d = const: О may not be warmer than П
        if (c.leaving.t > sup.t + 1e-9)
            return std::nullopt;
    }
    // Cooling must lower the enthalpy; otherwise the load would be zero or negative.
    if (!(out.i > c.leaving.i))
        return std::nullopt;
    // ρ = 1.2 kg/m³ over 3600 s/h: for example, 1000 m³/h gives 0.333 kg/s.
    c.massFlow = kAirDensity * b.outdoorFlow / 3600.0;
    // kg/s × kJ/kg gives kW, and × 1000 gives W.
    c.load = c.massFlow * (out.i - c.leaving.i) * 1000.0;
    return c;
}

QString coilLine(const std::optional<CoilProcess> &coil, const MoistBalance &b, const QLocale &loc)
{
    // One text covers every case in which coilProcess gave none.
    if (!coil)
        return QStringLiteral("Охлаждение наружного воздуха: не требуется или точка П недостижима");
    const CoilProcess &c = *coil;
    const auto n = [&loc](double v, int decimals) { return loc.toString(v, 'f', decimals); };
    QString text = QStringLiteral("Охладитель: О t = %1 °C, d = %2 г/кг, I = %3 кДж/кг")
                       .arg(n(c.leaving.t, 1), n(c.leaving.d, 2), n(c.leaving.i, 1));
    if (c.dry)
        text += QStringLiteral(" (сухое охлаждение)");
    else
        text += QStringLiteral("; точка росы аппарата %1 °C").arg(n(c.apparatus.t, 1));
    return text + QStringLiteral("; Q = G·(I_Н − I_О) = %1 кг/с × %2 кДж/кг = %3 Вт")
                      .arg(n(c.massFlow, 3), n(b.outdoor.i - c.leaving.i, 1), n(c.load, 0));
}

QString epsilonText(const std::optional<double> &epsilon, const QLocale &locale)
{
    return epsilon ? formatFixed(*epsilon, 0, locale) : QStringLiteral("—");
}

QString balanceLine(const MoistBalance &b, const QLocale &locale)
{
    // The unit is added only when ε exists, so a missing ε shows a bare dash.
    const QString eps =
        b.epsilon ? epsilonText(b.epsilon, locale) + QStringLiteral(" кДж/кг") : epsilonText(b.epsilon, locale);
    return QStringLiteral("Явные %1 Вт · скрытые %2 Вт · влага %3 г/ч · ε %4 · приток %5 м³/ч")
        .arg(formatFixed(b.sensible, 0, locale), formatFixed(b.latent, 0, locale), formatFixed(b.moisture, 0, locale),
             eps, formatFixed(b.supplyAirflow, 0, locale));
}

}   // namespace kelvara
