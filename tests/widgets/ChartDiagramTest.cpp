// The gain diagram dialog: three series "Окна", "Стены", "Кровля" in their colours with 13 points
// labelled "6ч." .. "18ч.", legend entries that hide and show their series, the "Файл" menu, the
// extension rule of "Сохранить как..." writing readable pictures, and the two clipboard messages.

#include "calc/widgets/GainDiagramDialog.h"
#include "platform/Table.h"
#include "support/ScriptedPrompt.h"

#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace kelvara;

namespace {

HeatGainState sampleState()
{
    HeatGainState s;
    s.WindowHourlyGains = {120, 160, 190, 210, 230, 260, 300, 420, 700, 980, 1150, 1110, 760};
    s.WallHourlyGains = {35, 30, 28, 30, 38, 52, 70, 92, 118, 142, 160, 166, 158};
    s.RoofHourlyGains = {-20, 5, 40, 90, 150, 210, 260, 290, 300, 280, 240, 180, 110};
    return s;
}

// prompt is declared before dialog, so it is constructed first and destroyed last; the dialog is
// handed its address and uses it for file choices and messages throughout each test.
struct DiagramFixture : ::testing::Test {
    test::ScriptedPrompt prompt;
    GainDiagramDialog dialog{&prompt};
    // Each test gets a fresh fixture, so every test body starts with the sample profiles already
    // loaded.
    void SetUp() override { dialog.fill(sampleState()); }
};

}   // namespace

TEST_F(DiagramFixture, ThreeSeriesOfThirteenLabelledHours)
{
    EXPECT_EQ(dialog.windowTitle(), "Диаграмма теплопритоков");
    EXPECT_TRUE(dialog.chart()->title().isEmpty());
    EXPECT_EQ(dialog.chart()->legend()->alignment(), Qt::AlignBottom);
    ASSERT_EQ(dialog.chart()->series().size(), 3);
    const HeatGainState st = sampleState();
    // The pointers follow the series order 0 = windows, 1 = walls, 2 = roof, so series i is
    // compared against arrays[i], titles[i] and colours[i].
    const HourlyProfile *arrays[] = {&st.WindowHourlyGains, &st.WallHourlyGains, &st.RoofHourlyGains};
    const QStringList titles{"Окна", "Стены", "Кровля"};
    const QColor colours[] = {{255, 0, 0}, {128, 0, 128}, {255, 0, 255}};
    for (int i = 0; i < 3; ++i) {
        QLineSeries *s = dialog.series(i);
        EXPECT_EQ(s->name(), titles[i]);
        EXPECT_EQ(s->color().rgb(), colours[i].rgb());
        EXPECT_TRUE(s->pointsVisible());
        ASSERT_EQ(s->count(), 13);
        for (int k = 0; k < 13; ++k)
            EXPECT_EQ(s->at(k).y(), (*arrays[i])[size_t(k)]);
    }
    QStringList hours;
    for (int h = 6; h <= 18; ++h)
        hours << QString::number(h) + "ч.";
    EXPECT_EQ(dialog.hourAxis()->categories(), hours);

    // refilled on every showing: the arrays of the room calculated last
    HeatGainState other;
    // Only the window profile is set. Series 2 reading 0 at hour 6 (it was -20 before) shows that
    // fill replaces every series from the new state rather than keeping earlier values.
    other.WindowHourlyGains.fill(7);
    dialog.fill(other);
    EXPECT_EQ(dialog.series(0)->count(), 13);
    EXPECT_EQ(dialog.series(0)->at(12).y(), 7);
    EXPECT_EQ(dialog.series(2)->at(0).y(), 0);
}

TEST_F(DiagramFixture, LegendEntryHidesAndShowsItsSeries)
{
    // These are the legend markers of series 1 ("Стены") alone, so the click below must leave
    // series 0 untouched.
    const auto markers = dialog.chart()->legend()->markers(dialog.series(1));
    ASSERT_EQ(markers.size(), 1);
    dialog.show();
    ASSERT_TRUE(markers[0]->isVisible());
    // Emitting clicked stands in for a mouse click. The first emit hides the line and strikes out
    // its entry; the second restores both.
    emit markers[0]->clicked();
    EXPECT_FALSE(dialog.series(1)->isVisible());
    EXPECT_TRUE(dialog.series(0)->isVisible());
    EXPECT_TRUE(markers[0]->isVisible());   // the entry stays to bring the line back
    EXPECT_TRUE(markers[0]->font().strikeOut());
    emit markers[0]->clicked();
    EXPECT_TRUE(dialog.series(1)->isVisible());
    EXPECT_FALSE(markers[0]->font().strikeOut());
    dialog.hide();
}

TEST_F(DiagramFixture, FileMenuAndShowFor)
{
    const auto menus = dialog.menuBar()->actions();
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(menus[0]->text(), "Файл");
    QStringList items;
    for (QAction *a : menus[0]->menu()->actions())
        if (!a->isSeparator())
            items << a->text();
    EXPECT_EQ(items, (QStringList{"Сохранить как...", "Копировать в буфер обмена", "Закрыть"}));

    // modal: "Закрыть" ends it; the series are those of the state handed in
    Table room("RoomQuery");
    HeatGainState st;
    st.RoofHourlyGains.fill(42);
    // showFor runs modally and does not return until the dialog closes. The zero-delay timer fires
    // inside that loop, checks that the dialog is showing and closes it; without it the test would
    // block.
    QTimer::singleShot(0, &dialog, [this] {
        EXPECT_TRUE(dialog.isVisible());
        dialog.closeAction()->trigger();
    });
    dialog.showFor(st, room);
    EXPECT_FALSE(dialog.isVisible());
    // Index 5 is hour 11 (6 + 5). The 42 there comes from the state given to showFor, not from
    // sampleState.
    EXPECT_EQ(dialog.series(2)->at(5).y(), 42);
}

TEST(ChartDiagram, ExtensionRule)
{
    struct Case {
        const char *name, *ext, *result;
    };
    // Reading the cases: "/tmp/dbmp" already ends in "bmp" and is left as is, even without a dot;
    // "bm" is shorter than three characters and gets ".bmp" appended; a different extension such
    // as "png" is appended after the existing one.
    const Case cases[] = {
        {"/tmp/d", "bmp", "/tmp/d.bmp"},     {"/tmp/d.BMP", "bmp", "/tmp/d.BMP"},   // last three characters, any case
        {"/tmp/dbmp", "bmp", "/tmp/dbmp"},   {"/tmp/d.bmp", "png", "/tmp/d.bmp.png"},
        {"/tmp/d.Svg", "svg", "/tmp/d.Svg"}, {"bm", "bmp", "bm.bmp"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GainDiagramDialog::withExtension(c.name, c.ext), QString(c.result)) << c.name;
}

TEST_F(DiagramFixture, SaveAsWritesReadablePictures)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The 900-pixel width is what lets the raster check below expect an image wider than 500
    // pixels.
    dialog.resize(900, 560);
    struct Case {
        QString chosen;
        int filter;
        QString written, format;
    };
    const Case cases[] = {
        {"room", 0, "room.bmp", "bmp"},           {"room2.BMP", 0, "room2.BMP", "bmp"},
        {"room3.png", 1, "room3.png", "png"},     {"room4.svg", 2, "room4.svg", "svg"},
        {"room5.png", 0, "room5.png.bmp", "bmp"},   // the chosen filter decides, not the name
    };
    for (const Case &c : cases) {
        // Each saveAs call consumes one queued file name and one filter index. Here 0 writes BMP,
        // 1 PNG and 2 SVG.
        prompt.saveFiles.push_back(dir.filePath(c.chosen));
        prompt.saveFilters.push_back(c.filter);
        EXPECT_EQ(dialog.saveAs(), dir.filePath(c.written));
        EXPECT_EQ(prompt.fileDialogs.back().title, "Сохранить диаграмму как...");
        QFile f(dir.filePath(c.written));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.written.toStdString();
        const QByteArray bytes = f.readAll();
        // SVG output is checked only for its opening and closing tags. Raster files must decode in
        // the expected format.
        if (c.format == "svg") {
            EXPECT_TRUE(bytes.contains("<svg") && bytes.contains("</svg>"));
        } else {
            QImage image;
            ASSERT_TRUE(image.loadFromData(bytes, c.format.toLatin1()));
            EXPECT_GT(image.width(), 500);
        }
    }
    // Successful saves show no message, unlike the clipboard copy.
    EXPECT_TRUE(prompt.messages.empty());
}

TEST_F(DiagramFixture, CopyToClipboardSaysSo)
{
    // The clipboard is cleared first, so the data read afterwards can only come from the copy
    // action.
    QGuiApplication::clipboard()->clear();
    dialog.resize(900, 560);
    dialog.copyAction()->trigger();
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.messages[0].text, "Диаграмма скопирована в буфер обмена");
    EXPECT_EQ(prompt.messages[0].caption, "Kelvara");
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasImage());
    // A single copy places both a raster image and SVG text on the clipboard.
    EXPECT_TRUE(data->data("image/svg+xml").contains("<svg"));
    EXPECT_FALSE(qvariant_cast<QImage>(data->imageData()).isNull());
    // The failure text is compared as a constant only; this test does not reach the failing path.
    EXPECT_EQ(GainDiagramDialog::kCopyFailed, "Не удалось скопировать в буфер обмена");
}
