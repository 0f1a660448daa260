// Moist air and the heat and moisture balance: the saturation pressure and the moist-air
// properties against published table values (0.1 %), a room's balance worked by hand (0.01), the
// supply point on the process ray, the building's sums, and the refused settings.

#include "calc/MoistAir.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace kelvara;

namespace {

void expectWithin(double actual, double expected, double relative, const char *what)
{
    EXPECT_NEAR(actual, expected, std::abs(expected) * relative) << what;
}

}   // namespace

// ASHRAE Fundamentals, Psychrometrics, table of saturation pressure of water (over water), kPa.
TEST(MoistAir, SaturationPressureAgreesWithTheTable)
{
    const struct {
        double t, pws;
    } table[] = {{0, 0.6112}, {20, 2.3389}, {26, 3.3633}, {35, 5.6291}};
    for (const auto &row : table)
        expectWithin(saturationPressure(row.t), row.pws, 0.001, QByteArray::number(row.t).constData());
}

// Published states at 101.325 kPa: moist air at 30 °C with a dew point of 15 °C (p_w = p_ws(15 °C)
// = 1.7057 kPa): W = 10.65 g/kg, h = 57.4 kJ/kg (ASHRAE Fundamentals, the worked example of the
// perfect-gas relations); dry air at 20 °C and 35 °C: h_da = 20.121 and 35.212 kJ/kg (its table).
TEST(MoistAir, MoistureContentAndEnthalpyOfTwoStates)
{
    const double d = moistureFromVapour(1.7057);
    expectWithin(d, 10.65, 0.001, "d at 30 °C, dew point 15 °C");
    expectWithin(enthalpy(30, d), 57.4, 0.001, "I at 30 °C, dew point 15 °C");
    const double phi = saturationPressure(15) / saturationPressure(30);
    expectWithin(AirState::of(30, phi).d, 10.65, 0.001, "d from φ");
    expectWithin(AirState::of(30, phi).i, 57.4, 0.001, "I from φ");
    expectWithin(enthalpy(20, 0), 20.121, 0.001, "dry air 20 °C");
    expectWithin(enthalpy(35, 0), 35.212, 0.001, "dry air 35 °C");
    // back and forth
    EXPECT_NEAR(relativeHumidity(26, moistureContent(26, 0.5)), 0.5, 1e-12);
    EXPECT_NEAR(temperatureOf(enthalpy(26, 10.5), 10.5), 26, 1e-12);
    // lower pressure, more moisture for the same φ; none when the vapour would fill the pressure
    EXPECT_GT(moistureContent(26, 0.5, 80), moistureContent(26, 0.5));
    EXPECT_EQ(moistureFromVapour(120, 101.325), 0);
}

// A room worked by hand. Envelope 1500 W, four men at light work (Qsence 70, Qfull 145 W,
// Wlaga 107 g/h each), lighting 300 W, other sources 200 W, 100 m³/h of outdoor air at 28 °C and
// 60 % into a room at 24 °C and 50 %, so RES_VOZDUX = (28 − 24) · 0.336 · 100 = 134.4 W:
//   p_ws(24) = 2.98513 kPa, d_in = 621.945 · 1.49256 ⁄ (101.325 − 1.49256) = 9.29851 g/kg
//   p_ws(28) = 3.78221 kPa, d_out = 621.945 · 2.26932 ⁄ (101.325 − 2.26932) = 14.24850 g/kg
//   sensible = 1500 + 4 · 70 + 300 + 200 + 134.4 = 2414.40 W
//   air moisture = 1.2 · 100 · (14.24850 − 9.29851) = 593.999 g/h; W = 4 · 107 + 594.00 = 1022.00 g/h
//   latent = 4 · (145 − 70) + 593.999 · 2501 ⁄ 3600 = 300 + 412.66 = 712.66 W
//   ε = 3600 · (2414.40 + 712.66) ⁄ 1022.00 = 11015.11 kJ/kg; L = 2414.4 ⁄ (0.336 · 6) = 1197.62 m³/h
TEST(MoistAir, RoomBalanceWorkedByHand)
{
    BalanceInputs in;
    in.envelope = 1500;
    in.peopleSensible = 4 * 70;
    in.peopleFull = 4 * 145;
    in.peopleMoisture = 4 * 107;
    in.lighting = 300;
    in.other = 200;
    in.air = 134.4;
    in.flow = 100;
    in.supplyTemp = 28;
    in.roomTemp = 24;
    in.outdoorHumidity = 60;
    const MoistBalance b = roomBalance(in, BalanceSettings{});
    EXPECT_NEAR(b.room.d, 9.29851, 0.00001);
    EXPECT_NEAR(b.outdoor.d, 14.24850, 0.00001);
    EXPECT_NEAR(b.sensible, 2414.40, 0.01);
    EXPECT_NEAR(b.moisture, 1022.00, 0.01);
    EXPECT_NEAR(b.latent, 712.66, 0.01);
    ASSERT_TRUE(b.epsilon);
    EXPECT_NEAR(*b.epsilon, 11015.11, 0.01);
    EXPECT_NEAR(b.supplyAirflow, 1197.62, 0.01);
    // the supply point: on the ray (its enthalpy follows ε) at t_in − Δt = 18 °C
    ASSERT_TRUE(b.supply);
    EXPECT_DOUBLE_EQ(b.supply->t, 18);
    EXPECT_NEAR(b.supply->i - b.room.i, *b.epsilon * (b.supply->d - b.room.d) / 1000, 1e-9);
    EXPECT_LT(b.supply->d, b.room.d);

    EXPECT_EQ(balanceLine(b, QLocale::c()),
              QStringLiteral("Явные 2414 Вт · скрытые 713 Вт · влага 1022 г/ч · ε 11015 кДж/кг · приток 1198 м³/ч"));
}

TEST(MoistAir, NoMoistureGivesNoEpsilonAndADrySensibleRay)
{
    BalanceInputs in;
    in.envelope = 600;
    in.roomTemp = 24;
    in.supplyTemp = 28;
    in.outdoorHumidity = 50;
    const MoistBalance b = roomBalance(in, BalanceSettings{});
    EXPECT_EQ(b.moisture, 0);
    EXPECT_FALSE(b.epsilon);
    ASSERT_TRUE(b.supply);
    EXPECT_DOUBLE_EQ(b.supply->d, b.room.d);   // cooling at constant moisture content
    EXPECT_EQ(balanceLine(b, QLocale::c()).section(QStringLiteral(" · "), 3, 3), QStringLiteral("ε —"));

    // a room that loses heat needs no supply air for it
    in.envelope = -900;
    EXPECT_EQ(roomBalance(in, BalanceSettings{}).supplyAirflow, 0);
    // drier outdoor air takes moisture away: W not positive, no ε
    in.envelope = 600;
    in.flow = 500;
    in.outdoorHumidity = 10;
    const MoistBalance dry = roomBalance(in, BalanceSettings{});
    EXPECT_LT(dry.moisture, 0);
    EXPECT_FALSE(dry.epsilon);
}

TEST(MoistAir, BuildingSumsTheRoomsAndTakesEpsilonFromTheSums)
{
    MoistBalance a, b;
    a.sensible = 1000, a.latent = 200, a.moisture = 300, a.supplyAirflow = 496;
    b.sensible = 500, b.latent = 100, b.moisture = 0, b.supplyAirflow = 248;
    const MoistBalance s = buildingBalance({a, b}, 28, 45, 23, BalanceSettings{});
    EXPECT_DOUBLE_EQ(s.sensible, 1500);
    EXPECT_DOUBLE_EQ(s.latent, 300);
    EXPECT_DOUBLE_EQ(s.moisture, 300);
    EXPECT_DOUBLE_EQ(s.supplyAirflow, 744);
    ASSERT_TRUE(s.epsilon);
    EXPECT_DOUBLE_EQ(*s.epsilon, 3600.0 * 1800 / 300);
    EXPECT_DOUBLE_EQ(s.room.t, 23);
    EXPECT_NEAR(s.outdoor.phi, 0.45, 1e-12);
}

TEST(MoistAir, SettingsOutsideTheirRangesAreNamed)
{
    EXPECT_TRUE(BalanceSettings{}.problem().isEmpty());
    const struct {
        double phi, dt, p;
        const char *word;
    } cases[] = {{9.9, 6, 101.325, "влажность"},         {90.1, 6, 101.325, "влажность"}, {50, 0.5, 101.325, "Перепад"},
                 {50, 21, 101.325, "Перепад"},           {50, 6, 59, "давление"},         {50, 6, 111, "давление"},
                 {std::nan(""), 6, 101.325, "влажность"}};
    for (const auto &c : cases) {
        BalanceSettings s;
        s.roomHumidity = c.phi;
        s.supplyDt = c.dt;
        s.pressure = c.p;
        EXPECT_TRUE(s.problem().contains(QString::fromUtf8(c.word))) << c.phi << ' ' << c.dt << ' ' << c.p;
    }
    BalanceSettings edge;
    edge.roomHumidity = 10, edge.supplyDt = 20, edge.pressure = 60;
    EXPECT_TRUE(edge.problem().isEmpty());
}

TEST(MoistAir, PressureFollowsTheAltitudeAndNamesItsSource)
{
    EXPECT_NEAR(pressureAtAltitude(0), 101.325, 1e-12);
    // 101.325 · (1 − 2.25577e-5 · 1000)^5.25588 = 101.325 · 0.977442^5.25588 = 101.325 · 0.886993
    EXPECT_NEAR(pressureAtAltitude(1000), 89.875, 0.001);
    BalanceSettings s;
    EXPECT_EQ(s.pressureSource(QLocale::c()), "задано");
    s.setAltitude(1000);
    EXPECT_DOUBLE_EQ(s.pressure, pressureAtAltitude(1000));
    EXPECT_EQ(s.pressureSource(QLocale::c()), "по высоте города, 1000 м");
    s.setAltitude(4500);   // p below 60 kPa: the altitude is named
    EXPECT_TRUE(s.problem().contains("Высота")) << s.problem().toStdString();
    BalanceSettings bypass;
    bypass.bypassFactor = 0.6;
    EXPECT_TRUE(bypass.problem().contains("обвода"));
}

// The coil of a worked example, by hand at p = 101.325 kPa (saturation pressures of the
// Hyland–Wexler equation, as the program uses), 500 m³/h of outdoor air: G = 1.2 · 500 ⁄ 3600 =
// 0.16667 kg/s.
//   Н: t = 28 °C, φ = 55 %: p_ws = 3.7822 kPa, p_w = 2.0802 kPa,
//      d_Н = 621.945 · 2.0802 ⁄ (101.325 − 2.0802) = 13.036 g/kg,
//      I_Н = 1.006 · 28 + 0.013036 · (2501 + 1.86 · 28) = 61.451 kJ/kg.
//   П: t = 16 °C, d_П = 8.000 g/kg.
//   β = 0: О is the dew point of the supply air: p_w = 101.325 · 8 ⁄ (621.945 + 8) = 1.28678 kPa,
//      saturated at t_О = 10.70 °C; I_О = 1.006 · 10.70 + 0.008 · (2501 + 1.86 · 10.70) = 30.931;
//      Q = 0.16667 · (61.451 − 30.931) = 5.087 kW.
//   β = 0.1: d_А = (8 − 0.1 · 13.036) ⁄ 0.9 = 7.4404 g/kg, saturated at t_А = 9.63 °C,
//      I_А = 28.429; I_О = 28.429 + 0.1 · (61.451 − 28.429) = 31.731, d_О = 8.000, t_О = 11.48 °C;
//      Q = 0.16667 · (61.451 − 31.731) = 4.953 kW.
//   Dry outdoor air, t = 30 °C, φ = 20 %: d_Н = 5.2566 < d_П, cooled along d = const to 16 °C:
//      I_Н = 43.620, I_О = 29.399, Q = 0.16667 · 14.221 = 2.370 kW.
TEST(MoistAir, CoilOfTheWorkedExample)
{
    MoistBalance b;
    b.outdoor = AirState::of(28, 0.55);
    b.supply = AirState::ofMoisture(16, 8.0);
    b.outdoorFlow = 500;
    EXPECT_NEAR(b.outdoor.d, 13.036, 0.001);
    EXPECT_NEAR(b.outdoor.i, 61.451, 0.001);

    BalanceSettings s;
    const std::optional<CoilProcess> c = coilProcess(b, s);
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->dry);
    EXPECT_NEAR(c->leaving.t, 10.70, 0.005);
    EXPECT_NEAR(c->leaving.d, 8.0, 1e-9);
    EXPECT_NEAR(c->leaving.i, 30.931, 0.001);
    EXPECT_NEAR(c->leaving.phi, 1.0, 1e-6);
    EXPECT_NEAR(c->apparatus.t, c->leaving.t, 1e-9);
    EXPECT_NEAR(c->massFlow, 0.16667, 0.00001);
    EXPECT_NEAR(c->load, 5087, 1);

    s.bypassFactor = 0.1;
    const std::optional<CoilProcess> bypassed = coilProcess(b, s);
    ASSERT_TRUE(bypassed);
    EXPECT_NEAR(bypassed->apparatus.d, 7.4404, 0.0001);
    EXPECT_NEAR(bypassed->apparatus.t, 9.63, 0.005);
    EXPECT_NEAR(bypassed->leaving.d, 8.0, 1e-9);
    EXPECT_NEAR(bypassed->leaving.t, 11.48, 0.005);
    EXPECT_NEAR(bypassed->leaving.i, 31.731, 0.001);
    EXPECT_NEAR(bypassed->load, 4953, 1);
    EXPECT_EQ(coilLine(bypassed, b, QLocale::c()),
              "Охладитель: О t = 11.5 °C, d = 8.00 г/кг, I = 31.7 кДж/кг; точка росы аппарата 9.6 °C; "
              "Q = G·(I_Н − I_О) = 0.167 кг/с × 29.7 кДж/кг = 4953 Вт");

    MoistBalance dry = b;
    dry.outdoor = AirState::of(30, 0.2);
    const std::optional<CoilProcess> d = coilProcess(dry, BalanceSettings{});
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->dry);
    EXPECT_NEAR(d->leaving.t, 16, 1e-9);
    EXPECT_NEAR(d->leaving.d, 5.2566, 0.0001);
    EXPECT_NEAR(d->load, 2370, 1);

    // no process: a supply beyond saturation (its dew point 10.7 °C above its 10 °C), no outdoor
    // air, outdoor air no warmer than the supply, no supply point
    MoistBalance fog = b;
    fog.supply = AirState::ofMoisture(10, 8.0);
    EXPECT_FALSE(coilProcess(fog, BalanceSettings{}));
    MoistBalance closed = b;
    closed.outdoorFlow = 0;
    EXPECT_FALSE(coilProcess(closed, BalanceSettings{}));
    MoistBalance cool = b;
    cool.outdoor = AirState::of(14, 0.5);
    EXPECT_FALSE(coilProcess(cool, BalanceSettings{}));
    MoistBalance none = b;
    none.supply.reset();
    EXPECT_FALSE(coilProcess(none, BalanceSettings{}));
    EXPECT_EQ(coilLine(std::nullopt, none, QLocale::c()),
              "Охлаждение наружного воздуха: не требуется или точка П недостижима");
}
