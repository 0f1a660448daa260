#include "calc/MoistAir.h"

#include "platform/NumberText.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace kelvara {

namespace {

constexpr double kRatio = 621.945;         // g/kg: molar mass of water over that of dry air, × 1000
constexpr double kVapourHeat = 2501;       // kJ/kg at 0 °C
constexpr double kVapourCp = 1.86;         // kJ/(kg·K)
constexpr double kAirCp = 1.006;           // kJ/(kg·K)
constexpr double kAirDensity = 1.2;        // kg/m³
constexpr double kAirHeatPerFlow = 0.336;  // W per m³/h and K

} // namespace

double saturationPressure(double t)
{
    // Hyland–Wexler over liquid water, T in K, p in Pa
    constexpr double c8 = -5.8002206e3, c9 = 1.3914993, c10 = -4.8640239e-2, c11 = 4.1764768e-5,
                     c12 = -1.4452093e-8, c13 = 6.5459673;
    const double T = t + 273.15;
    const double lnp = c8 / T + c9 + c10 * T + c11 * T * T + c12 * T * T * T + c13 * std::log(T);
    return std::exp(lnp) / 1000.0;
}

double moistureFromVapour(double pw, double pressure)
{
    if (!(pw > 0))
        return 0;
    if (pw >= pressure)
        return 0;
    return kRatio * pw / (pressure - pw);
}

double moistureContent(double t, double phi, double pressure)
{
    return moistureFromVapour(std::clamp(phi, 0.0, 1.0) * saturationPressure(t), pressure);
}

double enthalpy(double t, double d)
{
    return kAirCp * t + d / 1000.0 * (kVapourHeat + kVapourCp * t);
}

double relativeHumidity(double t, double d, double pressure)
{
    if (!(d > 0))
        return 0;
    const double pw = pressure * d / (kRatio + d);
    return pw / saturationPressure(t);
}

double temperatureOf(double i, double d)
{
    return (i - d / 1000.0 * kVapourHeat) / (kAirCp + d / 1000.0 * kVapourCp);
}

AirState AirState::of(double t, double phi, double pressure)
{
    AirState s;
    s.t = t;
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
QString BalanceSettings::supplyDtRange() { return QStringLiteral("от 1 до 20 К"); }
QString BalanceSettings::pressureRange() { return QStringLiteral("от 60 до 110 кПа"); }

QString BalanceSettings::problem() const
{
    const auto outside = [](double v, double lo, double hi) { return !(v >= lo && v <= hi); };
    if (outside(roomHumidity, kMinRoomHumidity, kMaxRoomHumidity))
        return QStringLiteral("Относительная влажность воздуха в помещении должна быть ") + roomHumidityRange();
    if (outside(supplyDt, kMinSupplyDt, kMaxSupplyDt))
        return QStringLiteral("Перепад температур приточного воздуха должен быть ") + supplyDtRange();
    if (outside(pressure, kMinPressure, kMaxPressure))
        return QStringLiteral("Барометрическое давление должно быть ") + pressureRange();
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
    const double denom = kVapourHeat + kVapourCp * ts - e;
    if (std::abs(denom) < 1e-9)
        return std::nullopt;
    const double ds = 1000.0 * (room.i - e * room.d / 1000.0 - kAirCp * ts) / denom;
    if (!std::isfinite(ds))
        return std::nullopt;
    return AirState::ofMoisture(ts, ds, pressure);
}

namespace {

void settle(MoistBalance &b, const BalanceSettings &s)
{
    b.epsilon = b.moisture > 0 ? std::optional<double>(3600.0 * (b.sensible + b.latent) / b.moisture) : std::nullopt;
    b.supply = supplyState(b.room, b.epsilon, s.supplyDt, s.pressure);
}

} // namespace

MoistBalance roomBalance(const BalanceInputs &in, const BalanceSettings &s)
{
    MoistBalance b;
    b.outdoor = AirState::of(in.supplyTemp, in.outdoorHumidity / 100.0, s.pressure);
    b.room = AirState::of(in.roomTemp, s.roomHumidity / 100.0, s.pressure);
    b.sensible = in.envelope + in.peopleSensible + in.lighting + in.other + in.air;
    b.airMoisture = kAirDensity * in.flow * (b.outdoor.d - b.room.d);
    b.moisture = in.peopleMoisture + b.airMoisture;
    b.latent = (in.peopleFull - in.peopleSensible) + b.airMoisture * kVapourHeat / 3600.0;
    b.supplyAirflow = b.sensible > 0 ? b.sensible / (kAirHeatPerFlow * s.supplyDt) : 0.0;
    settle(b, s);
    return b;
}

MoistBalance buildingBalance(const std::vector<MoistBalance> &rooms, double outdoorTemp, double outdoorHumidity,
                             double roomTemp, const BalanceSettings &s)
{
    MoistBalance b;
    for (const MoistBalance &r : rooms) {
        b.sensible += r.sensible;
        b.latent += r.latent;
        b.moisture += r.moisture;
        b.airMoisture += r.airMoisture;
        b.supplyAirflow += r.supplyAirflow;
    }
    b.outdoor = AirState::of(outdoorTemp, outdoorHumidity / 100.0, s.pressure);
    b.room = AirState::of(roomTemp, s.roomHumidity / 100.0, s.pressure);
    settle(b, s);
    return b;
}

QString epsilonText(const std::optional<double> &epsilon, const QLocale &locale)
{
    return epsilon ? formatFixed(*epsilon, 0, locale) : QStringLiteral("—");
}

QString balanceLine(const MoistBalance &b, const QLocale &locale)
{
    const QString eps = b.epsilon ? epsilonText(b.epsilon, locale) + QStringLiteral(" кДж/кг") : epsilonText(b.epsilon, locale);
    return QStringLiteral("Явные %1 Вт · скрытые %2 Вт · влага %3 г/ч · ε %4 · приток %5 м³/ч")
        .arg(formatFixed(b.sensible, 0, locale), formatFixed(b.latent, 0, locale),
             formatFixed(b.moisture, 0, locale), eps, formatFixed(b.supplyAirflow, 0, locale));
}

} // namespace kelvara
