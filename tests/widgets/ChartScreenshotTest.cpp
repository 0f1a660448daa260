// Pictures for review, taken only when KELVARA_SCREENSHOT_DIR names a folder: an element chart in
// each look, the gain pie at two widths and the gain diagram with and without a hidden series.

#include "calc/widgets/ElementChart.h"
#include "calc/widgets/GainDiagramDialog.h"
#include "calc/widgets/GainPieChart.h"

#include <QApplication>
#include <QPixmap>

#include <gtest/gtest.h>

using namespace kelvara;

// Saves a PNG of each chart widget into the folder named by KELVARA_SCREENSHOT_DIR; each save is
// an expectation, so only a failed write fails the test. Every widget is sized, shown and given
// one pass of the event loop before grab(), so its layout and painting are done. The element
// charts go through five looks from a table; the pie is grabbed again after narrowing, and the
// diagram again after series 1 is hidden.
TEST(ChartScreenshot, ElementChartsPieAndDiagram)
{
    const QString out = qEnvironmentVariable("KELVARA_SCREENSHOT_DIR");
    if (out.isEmpty())
        GTEST_SKIP() << "pictures for review, not a check: set KELVARA_SCREENSHOT_DIR to take them";
    // Each profile has thirteen hourly values; the wall profile starts below zero.
    const HourlyProfile west{40, 55, 70, 85, 100, 115, 140, 260, 520, 780, 940, 905, 610};
    const HourlyProfile wall{-12, -8, -3, 4, 12, 22, 35, 48, 61, 72, 79, 80, 74};
    struct Shot {
        ElementChart c;
        HourlyProfile p;
        bool colour, soft;
        const char *name;
    };
    const Shot shots[] = {{ElementChart::Window1, west, true, true, "chart_window_soft"},
                          {ElementChart::Window1, west, true, false, "chart_window_sharp"},
                          {ElementChart::Wall2, wall, false, true, "chart_wall_mono_soft"},
                          {ElementChart::Wall2, wall, false, false, "chart_wall_mono_sharp"},
                          {ElementChart::Roof, HourlyProfile{}, true, true, "chart_roof_zero"}};
    for (const Shot &s : shots) {
        ElementChartView v(s.c);
        v.resize(420, 260);
        v.setColourMode(s.colour);
        v.setSoftColours(s.soft);
        v.setProfile(s.p);
        v.show();
        // Without this pass, the grab could show the widget before the new size and profile have
        // been applied.
        QApplication::processEvents();
        EXPECT_TRUE(v.grab().save(out + "/" + s.name + ".png"));
    }

    GainPieChart pie;
    pie.resize(420, 300);
    pie.setGains(2456.3, 612.4, 310, 845.2, 1120, 540, 180);
    pie.show();
    QApplication::processEvents();
    EXPECT_TRUE(pie.grab().save(out + "/chart_pie.png"));
    // A narrower width, to picture how the same gains lay out when space is tight.
    pie.resize(300, 260);
    QApplication::processEvents();
    EXPECT_TRUE(pie.grab().save(out + "/chart_pie_narrow.png"));

    GainDiagramDialog d(nullptr);
    HeatGainState st;
    st.WindowHourlyGains = {120, 160, 190, 210, 230, 260, 300, 420, 700, 980, 1150, 1110, 760};
    st.WallHourlyGains = {35, 30, 28, 30, 38, 52, 70, 92, 118, 142, 160, 166, 158};
    st.RoofHourlyGains = {-20, 5, 40, 90, 150, 210, 260, 290, 300, 280, 240, 180, 110};
    d.fill(st);
    d.resize(900, 560);
    d.show();
    QApplication::processEvents();
    EXPECT_TRUE(d.grab().save(out + "/chart_diagram.png"));
    // Index 1 is the series that the saved file's name calls walls.
    d.setSeriesShown(1, false);
    QApplication::processEvents();
    EXPECT_TRUE(d.grab().save(out + "/chart_diagram_walls_hidden.png"));
}
