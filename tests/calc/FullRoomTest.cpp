// One whole room (three windows, three walls, roof, people, lighting, air, other sources) computed
// from small tables through the posting hook: every stored result and every hourly array equals the
// values derived by hand below.

#include "CalcFixture.h"

#include <gtest/gtest.h>

using namespace kelvara;
using namespace kelvara::test;

namespace {

using P = HourlyProfile;

// Solar heat at 40° by slot k (hours 6..18):
const P kEast{300, 400, 500, 400, 300, 200, 100, 50, 50, 50, 50, 50, 50};          // IntV
const P kWest{50, 50, 50, 50, 50, 50, 100, 200, 300, 400, 500, 400, 300};          // IntZ
const P kHoriz{100, 150, 200, 250, 300, 350, 400, 350, 300, 250, 200, 150, 100};   // IntG

int solar40(int o, int k)
{
    switch (o) {
    case 2:
        return int(kEast[size_t(k)]);
    case 6:
        return int(kWest[size_t(k)]);
    case 8:
        return int(kHoriz[size_t(k)]);
    case 7:
        return 999;   // north-west, stored before west: must not be taken for west
    default:
        return 10 + o;
    }
}

// Ratio µ of row 40 (4th row): С 0.75, СВ 0.8, В 1.0, ЮВ 0.9, Ю 1.25, ЮЗ 0.9, З 1.5, СЗ 0.8, Г 0.5.
double ratio(int lat, int o)
{
    static const double row40[9] = {0.75, 0.8, 1.0, 0.9, 1.25, 0.9, 1.5, 0.8, 0.5};
    return lat == 40 ? row40[o] : 9.0;
}

void expectProfile(const P &actual, const P &expected, const char *what)
{
    for (int k = 0; k < kHourSlots; ++k)
        EXPECT_NEAR(actual[size_t(k)], expected[size_t(k)], 1e-9) << what << " slot " << k;
}

}   // namespace

TEST(FullRoom, EveryResultAndHourlyArray)
{
    // Project: Тр = 30 °C, clean atmosphere (N = 1), Ampl = 9, band 40; room at 22 °C, d = 8.
    // Δ: light 0; medium 8 − 0.25 · 9 − 5.5 = 0.25; heavy 8 − 0.5 · 9 − 2.75 = 0.75.
    Project p(30.0);
    p.data.IsClear = true;
    p.data.Ampl = 9;
    p.data.CShirota = 40;

    auto sumrad40 = solarTable(solar40);
    auto ratios = ratioTable(kRatioLatitudes, ratio);
    auto tilt = tiltTable({{0, 1, 0}, {15, 0.96, 0.25}, {30, 0.875, 0.5}, {45, 0.7, 0.7}, {60, 0.5, 0.85}, {90, 0, 1}});
    auto people =
        peopleTable({{20, 80, 140, 90}, {21, 75, 142, 95}, {22, 70, 145, 100}, {23, 65, 147, 105}, {24, 60, 150, 110}});
    auto other = [](double base) { return profile([=](int k) { return base + k; }); };
    // Walls: light Ю = 2k; medium З = k; heavy С = 4 (8 at 11 h); every other row far off.
    auto wallRows = [&](const char *used, const P &usedProfile, double base) {
        std::vector<NamedProfile> r;
        for (const char *n : {"ЮЗ", "ЮВ", "Ю", "СЗ", "СВ", "С", "З", "В", "0 Горизонт."})
            r.push_back(
                {QString::fromUtf8(n), QString::fromUtf8(n) == QString::fromUtf8(used) ? usedProfile : other(base)});
        return r;
    };
    auto light = wallTable(wallRows("Ю", profile([](int k) { return 2.0 * k; }), 100));
    auto medium = wallTable(wallRows("З", profile([](int k) { return double(k); }), 200));
    auto heavy = wallTable(wallRows("С", profile([](int k) { return k == 5 ? 8.0 : 4.0; }), 300));
    // Roofs: sunlit medium 4k, shaded medium 2; light and heavy rows far off.
    auto sun = roofTable(
        {{"3 Тяжелое", other(300)}, {"2 Среднее", profile([](int k) { return 4.0 * k; })}, {"1 Легкое", other(100)}});
    auto shade = roofTable({{"1 Легкое", constant(50)}, {"3 Тяжелое", constant(60)}, {"2 Среднее", constant(2)}});

    HeatGainCalculator &calc = p.calc;
    calc.tables().setSolarTable(40, sumrad40.get());
    calc.tables().ratio = ratios.get();
    calc.tables().tilt = tilt.get();
    calc.tables().people = people.get();
    calc.tables().peopleLoaded = true;
    calc.fillRoofProfiles(sun.get(), shade.get());
    calc.fillWallProfiles(light.get(), medium.get(), heavy.get());
    calc.loadSolarBand(p.data.CShirota);
    calc.installPostingHook(p.rooms);

    p.appendRoom(101, 22);
    Table &r = p.rooms;
    auto window = [&](int g, const char *orient, double w, double h, int n, int ugol, double ks, double kalpha,
                      double k) {
        const QString pre = QStringLiteral("R_OKNO%1_").arg(g);
        setChoice(r, pre + "ORIENT", QString::fromUtf8(orient));
        p.set(pre + "SHIRINA", w);
        p.set(pre + "VYSOTA", h);
        p.set(pre + "NUM", n);
        p.set(pre + "UGOL", ugol);
        p.set(pre + "KS", ks);
        p.set(pre + "KALPHA", kalpha);
        p.set(pre + "K", k);
    };
    auto wall = [&](int g, const char *orient, double w, double h, double k, int ves, const char *type) {
        const QString pre = QStringLiteral("R_STENA%1_").arg(g);
        setChoice(r, pre + "ORIENT", QString::fromUtf8(orient));
        p.set(pre + "SHIRINA", w);
        p.set(pre + "VYSOTA", h);
        p.set(pre + "K", k);
        p.set(pre + "VES", ves);
        setChoice(r, pre + "TIP", QString::fromUtf8(type));
    };
    window(1, "В", 2, 1.5, 2, 0, 0.5, 0.75, 2.5);
    window(2, "З", 1, 2, 1, 30, 1.0, 0.5, 3.0);
    window(3, "Г", 1, 1, 1, 17, 0.25, 1.0, 4.0);
    wall(1, "Ю", 4, 2.5, 0.5, 30, "Темная стена");
    wall(2, "З", 2, 2, 1.0, 100, "Светлая стена");
    wall(3, "С", 3, 1, 2.0, 400, "Стена из натурального бетона");
    setChoice(r, "R_KROV_POKR", "Темная кровля");
    setChoice(r, "R_KROV_TIP", "Бесчердачная кровля");
    p.set("R_KROV_K", 0.5);
    p.set("R_KROV_AREA", 5.0);
    p.set("R_KROV_VES", 100);
    p.set("R_MAN", 3);
    p.set("R_WOMAN", 2);
    p.set("R_CHILD", 4);
    setChoice(r, "R_TIPLAMP", "Люминисцентные лампы");
    setChoice(r, "R_LAMPPLACE", "В вентилируемом потолке с вытяжкой через плафон");
    setChoice(r, "R_LAMPNAGRUZKA", "Средняя");
    p.set("R_AREA", 20.0);
    p.set("R_FLOW", 300);
    p.set("R_FLOWTEMP", 30.0);
    p.set("RES_DRUGOE", 150.0);
    ASSERT_TRUE(calc.recalcAir(r));   // the flow boxes' trigger: RES_VOZDUX
    r.post();
    const HeatGainState &st = p.state;

    // ---- Windows: q = [KS · N · (I_o · k3 + I_G · k4) · Kα + (t_out − t_in) · K] · A · n
    // 1 east, A = 3, n = 2, 0° (k3 1, k4 0): [0.5 · V · 0.75 + 8 · 2.5] · 6 = 2.25 · V + 120
    const P w1{795, 1020, 1245, 1020, 795, 570, 345, 232.5, 232.5, 232.5, 232.5, 232.5, 232.5};
    // 2 west, A = 2, n = 1, 30° (k3 0.875, k4 0.5): [(0.875 · Z + 0.5 · G) · 0.5 + 24] · 2
    //   = 0.875 · Z + 0.5 · G + 48
    const P w2{141.75, 166.75, 191.75, 216.75, 241.75, 266.75, 335.5, 398, 460.5, 523, 585.5, 473, 360.5};
    // 3 horizontal, A = 1, n = 1 (tilt not applied): 0.25 · G · 1 + 8 · 4 = 0.25 · G + 32
    const P w3{57, 69.5, 82, 94.5, 107, 119.5, 132, 119.5, 107, 94.5, 82, 69.5, 57};
    // Sum of the three, slot by slot; its maximum 1518.75 at 8 h is below 1245 + 585.5 + 132.
    const P wSum{993.75, 1256.25, 1518.75, 1331.25, 1143.75, 956.25, 812.5, 750, 800, 850, 900, 775, 650};
    expectProfile(st.EachWindowHourlyGains[0], w1, "window 1");
    expectProfile(st.EachWindowHourlyGains[1], w2, "window 2");
    expectProfile(st.EachWindowHourlyGains[2], w3, "window 3");
    expectProfile(st.WindowHourlyGains, wSum, "windows");
    EXPECT_EQ(st.WindowDesignGains, (std::array<double, 3>{1245, 585.5, 132}));
    EXPECT_EQ(p.get("RES_OKNO"), 1518.75);

    // ---- Walls: q = K · A · (µ_o · W_o + µ_o + Δ) · ω, W from the wall's own mass class
    // 1 Ю light, K 0.5, A 10, ω 1, µ 1.25, Δ 0: 5 · (2.5k + 1.25) = 12.5k + 6.25
    const P s1{6.25, 18.75, 31.25, 43.75, 56.25, 68.75, 81.25, 93.75, 106.25, 118.75, 131.25, 143.75, 156.25};
    // 2 З medium, K 1, A 4, ω 0.63, µ 1.5, Δ 0.25: 4 · (1.5k + 1.75) · 0.63 = (6k + 7) · 0.63
    const P s2{4.41, 8.19, 11.97, 15.75, 19.53, 23.31, 27.09, 30.87, 34.65, 38.43, 42.21, 45.99, 49.77};
    // 3 С heavy, K 2, A 3, ω 0.8, µ 0.75, Δ 0.75: 6 · (0.75 · W + 1.5) · 0.8 = 21.6 (W 4), 36 (W 8)
    const P s3{21.6, 21.6, 21.6, 21.6, 21.6, 36, 21.6, 21.6, 21.6, 21.6, 21.6, 21.6, 21.6};
    const P sSum{32.26, 48.54, 64.82, 81.1, 97.38, 128.06, 129.94, 146.22, 162.5, 178.78, 195.06, 211.34, 227.62};
    expectProfile(st.EachWallHourlyGains[0], s1, "wall 1");
    expectProfile(st.EachWallHourlyGains[1], s2, "wall 2");
    expectProfile(st.EachWallHourlyGains[2], s3, "wall 3");
    expectProfile(st.WallHourlyGains, sSum, "walls");
    EXPECT_EQ(st.WallDesignGains, (std::array<double, 3>{156.25, 49.77, 36}));
    EXPECT_EQ(p.get("RES_STENA"), 227.62);

    // ---- Roof, medium (Ves 100), χ 1, γ 1, K 0.5, A 5, µ_G 0.5, Δ 0.25:
    // T3 = 2 + 1 · 0.5 · (4k − 2) = 2k + 1; gain = 0.5 · 5 · 1 · (0.25 + 2k + 1) = 5k + 3.125
    expectProfile(st.T3Array, profile([](int k) { return 2.0 * k + 1; }), "T3");
    const P roof{3.125, 8.125, 13.125, 18.125, 23.125, 28.125, 33.125, 38.125, 43.125, 48.125, 53.125, 58.125, 63.125};
    expectProfile(st.RoofHourlyGains, roof, "roof");
    EXPECT_EQ(p.get("RES_KROVLJA"), 63.12);   // 63.125: the half goes to the even hundredth

    // ---- People at 22 °C: n = 3 + 0.85 · 2 + 0.75 · 4 = 7.7; 7.7 · 145 = 1116.5 W
    EXPECT_DOUBLE_EQ(p.get("RES_PEOPLE"), 1116.5);
    EXPECT_DOUBLE_EQ(calc.boxes().people.sensible, 539);   // 7.7 · 70
    EXPECT_DOUBLE_EQ(calc.boxes().people.moisture, 770);   // 7.7 · 100
    // ---- Lighting: 40 · 0.55 · 20 · 0.5 = 220 W; air: (30 − 22) · 0.336 · 300 = 806.4 W
    EXPECT_DOUBLE_EQ(p.get("RES_LAMP"), 220);
    EXPECT_EQ(p.get("RES_VOZDUX"), 806.4);
    EXPECT_EQ(p.get("RES_DRUGOE"), 150);

    // ---- Total: 1518.75 + 227.62 + 63.12 + 1116.5 + 220 + 806.4 + 150 = 4102.39
    EXPECT_NEAR(p.get("RES_ITOG"), 4102.39, 1e-9);
    EXPECT_EQ(HeatGainCalculator::buildingTotal(p.rooms), 4102.39);
    EXPECT_EQ(calc.boxes().roof, 63.12);
    EXPECT_EQ(calc.boxes().windows, st.WindowDesignGains);
    EXPECT_EQ(calc.boxes().walls, st.WallDesignGains);
}
