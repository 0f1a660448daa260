// Element charts, the gain pie and the chart settings: titles per element, 13 points at the hours
// 6..18 with the profile's values, the menu acting on its own chart only, saving by the extension
// rule, the pie's fixed order, colours and exploded largest slice, and IsColor/IsSmooth read back.

#include "calc/widgets/ChartScale.h"
#include "calc/widgets/ChartSettings.h"
#include "calc/widgets/ElementChart.h"
#include "calc/widgets/GainPieChart.h"
#include "support/ScriptedPrompt.h"

#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPieSeries>
#include <QPieSlice>
#include <QSettings>
#include <QLineSeries>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>

#include <gtest/gtest.h>

using namespace kelvara;

namespace {

// A west window: little before noon, the peak at 16-17 h.
const HourlyProfile kWestWindow{40, 55, 70, 85, 100, 115, 140, 260, 520, 780, 940, 905, 610};

QStringList menuTexts(const QMenu *menu)
{
    QStringList out;
    for (QAction *a : menu->actions())
        if (!a->isSeparator())
            out << a->text();
    return out;
}

QAction *menuAction(const ElementChartView &v, const QString &text)
{
    for (QAction *a : v.menu()->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

}   // namespace

TEST(ChartElement, TitlesAndArraysPerElement)
{
    struct Case {
        ElementChart c;
        const char *title;
    };
    const Case cases[] = {
        {ElementChart::Window1, "Теплопоступления через окно 1"},
        {ElementChart::Window2, "Теплопоступления через окно 2"},
        {ElementChart::Window3, "Теплопоступления через окно 3"},
        {ElementChart::Wall1, "Теплопоступления через стену 1"},
        {ElementChart::Wall2, "Теплопоступления через стену 2"},
        {ElementChart::Wall3, "Теплопоступления через стену 3"},
        {ElementChart::Roof, "Теплопоступления через кровлю"},
    };
    HeatGainState state;
    for (int i = 0; i < 3; ++i) {
        state.EachWindowHourlyGains[size_t(i)].fill(10 + i);
        state.EachWallHourlyGains[size_t(i)].fill(20 + i);
    }
    state.RoofHourlyGains.fill(30);
    state.WindowHourlyGains.fill(99);   // the sums are not what the element charts show
    state.WallHourlyGains.fill(99);
    const double expected[] = {10, 11, 12, 20, 21, 22, 30};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].title);
        const ElementChartTitles t = elementChartTitles(cases[i].c);
        EXPECT_EQ(t.title, QString::fromUtf8(cases[i].title));
        EXPECT_EQ(t.axisX, QStringLiteral("Время, ч"));
        EXPECT_EQ(t.axisY, QStringLiteral("Теплопритоки, Вт"));
        EXPECT_EQ(elementChartProfile(state, cases[i].c)[0], expected[i]);

        ElementChartView view(cases[i].c);
        EXPECT_EQ(view.chart()->title(), t.title);
        EXPECT_FALSE(view.chart()->legend()->isVisible());
        const auto h = view.chart()->axes(Qt::Horizontal);
        const auto v = view.chart()->axes(Qt::Vertical);
        ASSERT_EQ(h.size(), 1);
        ASSERT_EQ(v.size(), 1);
        EXPECT_EQ(h[0]->titleText(), t.axisX);
        EXPECT_EQ(v[0]->titleText(), t.axisY);
        EXPECT_TRUE(h[0]->isGridLineVisible());
        EXPECT_TRUE(v[0]->isGridLineVisible());
    }
}

// The line runs straight between the computed values: a smoothed curve would draw gains past the
// peak (1481 W drawn near 1510), and the end hours are drawn whole inside the plot.
TEST(ChartElement, ProfileIsOneStraightLineOfThirteenHoursThatNeverPassesAValue)
{
    ElementChartView view(ElementChart::Window1);
    for (const HourlyProfile &p : {kWestWindow, HourlyProfile{}}) {
        view.setProfile(p);
        // a redraw replaces the series, it never adds a second one
        ASSERT_EQ(view.chart()->series().size(), 1);
        auto *s = qobject_cast<QLineSeries *>(view.chart()->series().first());
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->type(), QAbstractSeries::SeriesTypeLine) << "not a spline";
        EXPECT_EQ(s, view.series());
        EXPECT_EQ(s->name(), QStringLiteral("Теплопритоки от солнечной радиации"));
        ASSERT_EQ(s->count(), 13);
        for (int k = 0; k < 13; ++k) {
            EXPECT_EQ(s->at(k).x(), 6 + k);
            EXPECT_EQ(s->at(k).y(), p[size_t(k)]);
        }
        // every point lies inside the value axis
        auto *axisY = qobject_cast<QValueAxis *>(view.chart()->axes(Qt::Vertical).first());
        auto *axisX = qobject_cast<QValueAxis *>(view.chart()->axes(Qt::Horizontal).first());
        const auto [lo, hi] = std::minmax_element(p.begin(), p.end());
        EXPECT_LE(axisY->min(), std::min(0.0, *lo));
        EXPECT_GE(axisY->max(), *hi);
        EXPECT_GT(axisY->max(), axisY->min());   // a flat line at 0 still has a scale
        EXPECT_LT(axisX->min(), 6);
        EXPECT_GT(axisX->max(), 18);
        EXPECT_EQ(axisX->tickType(), QValueAxis::TicksDynamic);
        EXPECT_EQ(axisX->tickAnchor(), 6);
        EXPECT_EQ(axisX->tickInterval(), 1);
    }
}

TEST(ChartElement, ScaleHasRoundStepsAndCoversZero)
{
    struct Case {
        double lo, hi, min, max, step;
    };
    const Case cases[] = {
        {-12, 80, -20, 80, 20},                        // a small dip below zero costs one interval, not half the height
        {40, 977.6, 0, 1000, 200}, {0, 0, 0, 10, 2},   // flat line at 0
        {0, 0.4, 0, 0.4, 0.1},     {-300, -20, -300, 0, 50}, {0, 1234, 0, 1250, 250},
    };
    for (const Case &c : cases) {
        const NiceScale s = niceScale(c.lo, c.hi);
        EXPECT_DOUBLE_EQ(s.min, c.min) << c.lo << ".." << c.hi;
        EXPECT_DOUBLE_EQ(s.max, c.max) << c.lo << ".." << c.hi;
        EXPECT_DOUBLE_EQ(s.step, c.step) << c.lo << ".." << c.hi;
        EXPECT_LE(s.intervals, 6);
    }
}

TEST(ChartElement, SetRedrawsOnlyTheRequestedChart)
{
    ElementChartView w1(ElementChart::Window1), roof(ElementChart::Roof);
    ElementChartSet set;
    set.place(ElementChart::Window1, &w1);
    set.place(ElementChart::Roof, &roof);
    HeatGainState state;
    state.EachWindowHourlyGains[0] = kWestWindow;
    state.RoofHourlyGains.fill(5);
    set.redraw(state, ElementChart::Window1);
    set.redraw(state, ElementChart::Wall2);   // not placed: nothing happens
    EXPECT_EQ(w1.series()->at(10).y(), 940);
    EXPECT_EQ(roof.series()->at(10).y(), 0);
    set.redrawAll(state);
    EXPECT_EQ(roof.series()->at(10).y(), 5);
}

// A chart on a page not open keeps the profiles it is given and draws the last one when its page
// opens; a chart drawn again keeps its series and draws as a chart given only the last profile.
TEST(ChartElement, LaterAndRepeatedDrawingLooksAsADrawingOfTheLastProfile)
{
    auto page = [](QTabWidget &tabs, bool chartFirst) {
        auto *chart = new ElementChartView(ElementChart::Window1);
        if (chartFirst)
            tabs.addTab(chart, "b");
        tabs.addTab(new QWidget, "a");
        if (!chartFirst)
            tabs.addTab(chart, "b");
        tabs.resize(520, 380);
        tabs.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&tabs));
        return chart;
    };
    HourlyProfile high;
    high.fill(12000);
    const HourlyProfile dip{-30, -10, 5, 20, 35, 50, 65, 80, 95, 110, 125, 140, 155};

    QTabWidget freshTabs;
    ElementChartView *fresh = page(freshTabs, true);
    QTabWidget laterTabs;
    ElementChartView *later = page(laterTabs, false);
    for (const HourlyProfile &p : {high, dip, kWestWindow}) {
        fresh->setProfile(p);
        later->setProfile(p);   // its page is not open
    }
    laterTabs.setCurrentWidget(later);
    QCoreApplication::processEvents();
    QTabWidget singleTabs;
    ElementChartView *single = page(singleTabs, true);
    single->setProfile(kWestWindow);
    QCoreApplication::processEvents();
    const QImage expected = single->grab().toImage();
    EXPECT_TRUE(QTest::qWaitFor([&] { return later->grab().toImage() == expected; }, 2000))
        << "the page opened after the profiles were set";
    EXPECT_TRUE(QTest::qWaitFor([&] { return fresh->grab().toImage() == expected; }, 2000))
        << "the chart drawn three times over";
    EXPECT_EQ(later->series()->count(), 13);
    EXPECT_EQ(later->chart()->series().size(), 1);
}

TEST(ChartElement, MenuActsOnItsOwnChart)
{
    ElementChartView w1(ElementChart::Window1), wall2(ElementChart::Wall2), roof(ElementChart::Roof);
    EXPECT_EQ(menuTexts(wall2.menu()), (QStringList{"Монохромная диаграмма", "Цветная диаграмма", "Резкие цвета",
                                                    "Мягкие цвета", "Сохранить диаграмму как рисунок..."}));
    // start: colour drawing, soft colours
    EXPECT_TRUE(wall2.colourMode());
    EXPECT_TRUE(wall2.softColours());
    const QColor softColour = wall2.lineColour();

    menuAction(wall2, "Монохромная диаграмма")->trigger();
    EXPECT_FALSE(wall2.colourMode());
    EXPECT_TRUE(w1.colourMode());
    EXPECT_TRUE(roof.colourMode());
    EXPECT_EQ(wall2.lineColour().saturation(), 0);
    EXPECT_EQ(wall2.series()->color(), wall2.lineColour());
    EXPECT_GT(w1.lineColour().saturation(), 0);

    menuAction(wall2, "Цветная диаграмма")->trigger();
    EXPECT_TRUE(wall2.colourMode());
    EXPECT_EQ(wall2.lineColour(), softColour);

    menuAction(wall2, "Резкие цвета")->trigger();
    EXPECT_FALSE(wall2.softColours());
    EXPECT_NE(wall2.lineColour(), softColour);
    EXPECT_TRUE(w1.softColours());
    menuAction(wall2, "Мягкие цвета")->trigger();
    EXPECT_EQ(wall2.lineColour(), softColour);

    // the look survives a redraw
    menuAction(roof, "Монохромная диаграмма")->trigger();
    roof.setProfile(kWestWindow);
    EXPECT_EQ(roof.series()->color(), roof.lineColour());
    EXPECT_EQ(roof.lineColour().saturation(), 0);
}

TEST(ChartElement, StartUpLookFromSettings)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ini = dir.filePath("kelvara.ini");
    {
        QSettings s(ini, QSettings::IniFormat);
        EXPECT_TRUE(ChartSettings::load(s).colour);   // missing values read as ticked
        EXPECT_TRUE(ChartSettings::load(s).soft);
    }
    struct Case {
        QVariant isColor, isSmooth;
        bool colour, soft;
    };
    const Case cases[] = {
        {QStringLiteral("false"), QStringLiteral("true"), false, true},
        {QStringLiteral("0"), QStringLiteral("1"), false, true},
        {1, 0, true, false},
        {true, false, true, false},
    };
    for (const Case &c : cases) {
        {
            QSettings s(ini, QSettings::IniFormat);
            s.setValue("IsColor", c.isColor);
            s.setValue("IsSmooth", c.isSmooth);
        }
        QSettings s(ini, QSettings::IniFormat);
        const ChartSettings cs = ChartSettings::load(s);
        EXPECT_EQ(cs.colour, c.colour) << c.isColor.toString().toStdString();
        EXPECT_EQ(cs.soft, c.soft) << c.isSmooth.toString().toStdString();

        ElementChartView a(ElementChart::Wall1), b(ElementChart::Roof);
        ElementChartSet set;
        set.place(ElementChart::Wall1, &a);
        set.place(ElementChart::Roof, &b);
        set.applySettings(cs);
        EXPECT_EQ(a.colourMode(), c.colour);
        EXPECT_EQ(b.softColours(), c.soft);
    }
    {
        QSettings s(ini, QSettings::IniFormat);
        ChartSettings{false, true}.save(s);
    }
    QSettings s(ini, QSettings::IniFormat);
    EXPECT_EQ(s.value("IsColor").toString(), "0");
    EXPECT_FALSE(ChartSettings::load(s).colour);
}

TEST(ChartElement, SaveAsPictureByTheExtensionRule)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    test::ScriptedPrompt prompt;
    ElementChartView view(ElementChart::Window1);
    view.resize(420, 260);
    view.setProfile(kWestWindow);

    auto *save = menuAction(view, "Сохранить диаграмму как рисунок...");
    EXPECT_FALSE(save->isEnabled());   // no prompt, no file choice
    view.setPrompt(&prompt);
    EXPECT_TRUE(save->isEnabled());

    struct Case {
        QString chosen;
        int filter;
        QString written, format;
    };
    const Case cases[] = {
        {"okno", 0, "okno.bmp", "BMP"},
        {"okno2.PNG", 1, "okno2.PNG", "PNG"},
        {"oknoBMP", 0, "oknoBMP", "BMP"},   // the last three characters decide, as in the dialog
    };
    for (const Case &c : cases) {
        prompt.saveFiles.push_back(dir.filePath(c.chosen));
        prompt.saveFilters.push_back(c.filter);
        EXPECT_EQ(view.saveAsPicture(), dir.filePath(c.written));
        const FileChoice &fc = prompt.fileDialogs.back();
        EXPECT_EQ(fc.title, "Сохранить диаграмму как...");
        EXPECT_TRUE(fc.filter.startsWith("Файл растра (*.bmp)|*.bmp|"));
        EXPECT_TRUE(fc.filter.contains("*.png") && fc.filter.contains("*.svg"));
        QImage image;
        ASSERT_TRUE(image.load(dir.filePath(c.written), c.format.toLatin1())) << c.chosen.toStdString();
        EXPECT_EQ(image.size(), QSize(420, 260));
    }
    prompt.saveFiles.push_back(dir.filePath("okno.svg"));
    prompt.saveFilters.push_back(2);
    view.saveAsPicture();
    const QByteArray svg = [&] {
        QFile f(dir.filePath("okno.svg"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    EXPECT_TRUE(svg.contains("<svg"));
    EXPECT_TRUE(svg.contains("</svg>"));

    // cancelled: nothing written, nothing said
    const auto before = QDir(dir.path()).entryList(QDir::Files).size();
    EXPECT_TRUE(view.saveAsPicture().isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), before);
    EXPECT_TRUE(prompt.messages.empty());

    // a folder that does not exist: the failure is reported, not passed over
    prompt.saveFiles.push_back(dir.filePath("missing/okno.png"));
    prompt.saveFilters.push_back(1);
    EXPECT_TRUE(view.saveAsPicture().isEmpty());
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.messages[0].caption, "Ошибка");
    EXPECT_EQ(prompt.messages[0].icon, PromptIcon::Error);
    EXPECT_TRUE(prompt.messages[0].text.contains("missing/okno.png"));
}

TEST(ChartPie, SevenSlicesInOrderWithTheirColoursAndTheLargestPulledOut)
{
    GainPieChart pie;
    // argument order: windows, walls, roof, air, people, lighting, other
    pie.setGains(1200, 300, 150, 410, 800, 350, 90);
    QPieSeries *s = pie.series();
    ASSERT_EQ(s->count(), 7);
    const QStringList labels{"Окна", "Стены", "Кровля", "Люди", "Освещение", "С воздухом", "Прочее"};
    const QColor colours[] = {{205, 92, 92}, {135, 206, 235}, {255, 127, 80}, {0, 128, 128},
                              {255, 165, 0}, {160, 82, 45},   {205, 133, 63}};
    const double values[] = {1200, 300, 150, 800, 350, 410, 90};
    for (int i = 0; i < 7; ++i) {
        QPieSlice *slice = s->slices().at(i);
        EXPECT_EQ(slice->label(), labels[i]);
        EXPECT_EQ(slice->color(), colours[i]) << i;
        EXPECT_EQ(slice->value(), values[i]) << i;
        EXPECT_FALSE(slice->isLabelVisible());
        EXPECT_EQ(slice->isExploded(), i == 0) << i;
    }
    EXPECT_DOUBLE_EQ(s->slices().at(0)->explodeDistanceFactor(), 0.3);
    EXPECT_EQ(pie.legendText(0), "Окна 36,4%");   // 1200 of 3300, Russian decimal comma
    EXPECT_EQ(pie.sliceHint(3), "Люди: 800 Вт (24,2%)");

    // a new room's gains: the largest slice moves
    pie.setGains(100, 200, 0, 0, 50, 0, 0);
    ASSERT_EQ(s->count(), 7);
    EXPECT_FALSE(s->slices().at(0)->isExploded());
    EXPECT_TRUE(s->slices().at(1)->isExploded());
    // a slice of nothing draws no border line across the pie; the others keep theirs
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(s->slices().at(i)->pen().style() == Qt::NoPen, s->slices().at(i)->value() == 0) << i;
}

// A pie that takes another room's gains (the largest slice elsewhere, a slice emptied) draws as a
// pie made for that room.
TEST(ChartPie, NewGainsDrawAsAPieMadeForThem)
{
    GainPieChart again, single;
    for (GainPieChart *pie : {&again, &single}) {
        pie->resize(420, 320);
        pie->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pie));
    }
    again.setGains(1200, 300, 150, 410, 800, 350, 90);
    QCoreApplication::processEvents();
    again.setGains(100, 0, 40, 0, 500, 80, 0);
    single.setGains(100, 0, 40, 0, 500, 80, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return again.grab().toImage() == single.grab().toImage(); }, 2000));
    EXPECT_EQ(again.legendText(3), single.legendText(3));
}

TEST(ChartPie, EmptyAndNegativeGains)
{
    GainPieChart pie;
    pie.resize(420, 320);
    pie.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pie));
    const QImage blank = pie.chartView()->grab().toImage();
    pie.setGains(0, 0, 0, 0, 0, 0, 0);
    ASSERT_EQ(pie.series()->count(), 7);
    for (QPieSlice *slice : pie.series()->slices())
        EXPECT_FALSE(slice->isExploded());
    EXPECT_EQ(pie.legendText(0), "Окна");
    // no gain at all: no disc in the colour of "Прочее", the note instead
    EXPECT_FALSE(pie.series()->isVisible());
    EXPECT_TRUE(pie.emptyNote()->isVisible());
    EXPECT_EQ(pie.emptyNote()->text(), "нет теплопритоков");
    const QImage empty = pie.chartView()->grab().toImage();
    const QRgb other = gainCategories()[6].colour.rgb();
    int otherPixels = 0;
    for (int y = 0; y < empty.height(); y += 4)
        for (int x = 0; x < empty.width(); x += 4)
            otherPixels += empty.pixel(x, y) == other;
    EXPECT_EQ(otherPixels, 0);
    EXPECT_NE(empty, blank) << "the note is drawn";

    // a wall giving off heat cannot be a slice: drawn empty, the others share the whole
    pie.setGains(300, -50, 0, 0, 100, 0, 0);
    EXPECT_TRUE(pie.series()->isVisible());
    EXPECT_FALSE(pie.emptyNote()->isVisible());
    EXPECT_EQ(pie.series()->slices().at(1)->value(), 0);
    EXPECT_EQ(pie.legendText(0), "Окна 75,0%");
    EXPECT_TRUE(pie.sliceHint(1).startsWith("Стены: -50 Вт"));

    pie.clear();
    EXPECT_EQ(pie.series()->count(), 0);
}
