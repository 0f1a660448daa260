// The heat and moisture balance in the main window over the example project: the line under the
// room editor's pages follows the room (empty on a floor), "I-d диаграмма..." opens the chart of the
// room from the editor and of the building from the "Проект" tab, the chart is written as PNG and
// SVG (a file that cannot be written is reported), and the settings dialog refuses φ_in, Δt and p
// outside their ranges and applies accepted ones at once. With KELVARA_SCREENSHOT_DIR set, the line
// and both charts are pictured at 1280x720.

#include "MainWindowFixture.h"

#include "app/ProjectTab.h"
#include "app/RoomEditor.h"
#include "calc/widgets/IdChartDialog.h"
#include "document/HourlyLoads.h"
#include "document/ProjectJson.h"
#include "document/UndoJournal.h"
#include "services/widgets/SettingsDialog.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTabWidget>
#include <QTest>
#include <QUndoStack>

using namespace kelvara;
using namespace kelvara::test;

namespace {

// Checks, through the main window, the heat and moisture balance line, the I-d chart dialog and
// the balance settings over a saved example project, plus the chart painter alone. SetUp writes
// the example file before every test, and openExample builds the window, opens that file and
// selects room 101. Modal dialogs are answered by handlers pushed onto the fixture's dialogs queue
// before the click or action that opens them; each handler inspects the dialog, drives its buttons
// and returns the result. Message boxes and file dialogs go through the fixture's prompt, whose
// saveFiles supplies the chosen file names and whose recorded texts, captions, folders and written
// files the tests compare.
class MoistBalanceWindowTest : public MainWindowFixture {
protected:
    QString project;

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Written again before every test, so each test opens a file that no earlier test has
        // changed.
        project = saveExampleProject();
    }
    void openExample()
    {
        makeWindow();
        window->openStartupFile(project);
        // ASSERT inside a void helper returns only from the helper; the test is marked failed but
        // the caller keeps running.
        ASSERT_TRUE(rooms().locate(QStringLiteral("R_NUM"), 101, false, false));
    }
    RoomEditor &editor() { return *window->roomEditor(); }
};

}   // namespace

TEST_F(MoistBalanceWindowTest, LineFollowsTheRoomAndTheChartOpensForTheRoomAndTheBuilding)
{
    openExample();
    QLabel *line = editor().balanceLine();
    // Expected layout: sensible heat in W, latent moisture in g/h, ε, then airflow in m³/h,
    // separated by " · ".
    EXPECT_TRUE(line->text().startsWith(QStringLiteral("Явные "))) << line->text().toStdString();
    EXPECT_TRUE(line->text().contains(QStringLiteral(" Вт · скрытые ")));
    EXPECT_TRUE(line->text().contains(QStringLiteral(" г/ч · ε ")));
    EXPECT_TRUE(line->text().endsWith(QStringLiteral(" м³/ч")));
    EXPECT_TRUE(editor().idChartButton()->isEnabled());
    const QString room101 = line->text();
    // Room 202 must give a different line; its ε shows a dash because the room gains no moisture.
    ASSERT_TRUE(rooms().locate(QStringLiteral("R_NUM"), 202, false, false));
    EXPECT_NE(line->text(), room101);
    EXPECT_TRUE(line->text().contains(QStringLiteral(" · ε — · "))) << "the server room gains no moisture";
    // A row with R_PARENT 0 is a floor: the line empties and the chart button is disabled.
    ASSERT_TRUE(rooms().locate(QStringLiteral("R_PARENT"), 0, false, false));
    EXPECT_TRUE(line->text().isEmpty());
    EXPECT_FALSE(editor().idChartButton()->isEnabled());

    ASSERT_TRUE(rooms().locate(QStringLiteral("R_NUM"), 101, false, false));
    IdChartData room;
    // Copies the room's chart data out before closing, so the checks after the click can read it.
    dialogs.push_back([&](QDialog &d) {
        auto &chart = dynamic_cast<IdChartDialog &>(d);
        room = chart.canvas()->data();
        // the dialog proposes a name after the room in the project's folder; the writing is confirmed
        const QString png = dir.filePath(QStringLiteral("room.png"));
        // The next file dialog answers with room.png; the dialog's proposed folder and name are
        // still recorded in dialogFolders.
        prompt.saveFiles = {png};
        chart.pngButton()->click();
        EXPECT_EQ(
            prompt.dialogFolders.last(),
            QDir(QFileInfo(project).absolutePath()).filePath(IdChartDialog::defaultFileName(room.subject) + ".png"));
        EXPECT_EQ(prompt.writtenFiles, QStringList{png});
        // Rejected closes the chart; the file has already been written by the button.
        return int(QDialog::Rejected);
    });
    editor().idChartButton()->click();
    EXPECT_TRUE(IdChartDialog::defaultFileName(room.subject).startsWith(QStringLiteral("I-d диаграмма - ")));
    EXPECT_TRUE(IdChartDialog::defaultFileName(room.subject).contains(QStringLiteral("101")));
    EXPECT_TRUE(room.subject.contains(QStringLiteral("101"))) << room.subject.toStdString();
    ASSERT_TRUE(room.balance.epsilon);
    ASSERT_TRUE(room.balance.supply);
    // The supply point is 6 °C below the room, the default supply Δt that the settings test reads
    // as "6".
    EXPECT_DOUBLE_EQ(room.balance.supply->t, room.balance.room.t - 6);

    IdChartData building;
    dialogs.push_back([&](QDialog &d) {
        auto &chart = dynamic_cast<IdChartDialog &>(d);
        building = chart.canvas()->data();
        // the files: a PNG of the chart's size, an SVG with its texts; a folder that is missing is told
        const QString png = dir.filePath(QStringLiteral("chart.png")), svg = dir.filePath(QStringLiteral("chart.svg"));
        // savePng is called directly here, while the SVG below goes through the button and the
        // file prompt.
        EXPECT_TRUE(chart.savePng(png));
        EXPECT_EQ(QImage(png).size(), QSize(IdChartDialog::kPngWidth, IdChartDialog::kPngHeight));
        prompt.saveFiles = {svg};
        chart.svgButton()->click();
        const QString text = QString::fromUtf8(readAll(svg));
        EXPECT_TRUE(text.contains(QStringLiteral("<svg")));
        EXPECT_TRUE(text.contains(QStringLiteral("<text")));   // texts stay texts, lines stay lines
        EXPECT_TRUE(text.contains(QStringLiteral("<polyline")) || text.contains(QStringLiteral("<path")));
        // A folder that does not exist makes savePng return false and raises an "Ошибка" message
        // box with the file-save text.
        EXPECT_FALSE(chart.savePng(dir.filePath(QStringLiteral("no such folder/chart.png"))));
        EXPECT_TRUE(prompt.lastText().startsWith(QStringLiteral("Не удалось сохранить диаграмму в файл ")));
        EXPECT_EQ(prompt.lastCaption(), QStringLiteral("Ошибка"));
        return int(QDialog::Rejected);
    });
    window->projectTab()->buildingIdChartButton()->click();
    EXPECT_TRUE(building.subject.startsWith(QStringLiteral("здание")));
    // The building's totals must exceed room 101's alone, both in sensible heat and in supply
    // airflow.
    EXPECT_GT(building.balance.sensible, room.balance.sensible);
    EXPECT_GT(building.balance.supplyAirflow, room.balance.supplyAirflow);
}

TEST_F(MoistBalanceWindowTest, SettingsRefuseValuesOutOfRangeAndApplyTheOthersToTheProjectAtOnce)
{
    openExample();
    const QString before = editor().balanceLine()->text();
    // Taken before the change; with the same sensible load, airflow scales as 6/8 when Δt goes
    // from 6 to 8, e.g. 600 m³/h becomes 450.
    const double airflow = currentRoomBalance(doc())->supplyAirflow;
    dialogs.push_back([&](QDialog &d) {
        auto &f = dynamic_cast<SettingsDialog &>(d);
        EXPECT_EQ(f.roomHumidityBox()->text(), QStringLiteral("50"));
        EXPECT_EQ(f.supplyDtBox()->text(), QStringLiteral("6"));
        EXPECT_EQ(f.pressureSourceLabel()->text(), QStringLiteral("задано"));
        EXPECT_FALSE(f.forNewProjectsBox()->isHidden());
        // 95 % is above the 10–90 % range: Close shows an "Ошибка ввода" box and the dialog stays
        // open with result Rejected.
        f.roomHumidityBox()->setText(QStringLiteral("95"));
        f.closeButton()->click();
        EXPECT_EQ(prompt.lastText(),
                  QStringLiteral("Относительная влажность воздуха в помещении должна быть от 10 до 90 %"));
        EXPECT_EQ(prompt.lastCaption(), QStringLiteral("Ошибка ввода"));
        EXPECT_EQ(d.result(), QDialog::Rejected);
        f.roomHumidityBox()->setText(QStringLiteral("40"));
        // A Δt of 0 is refused in the same way, so the final Close below happens only after both
        // fields hold valid values.
        f.supplyDtBox()->setText(QStringLiteral("0"));
        f.closeButton()->click();
        EXPECT_TRUE(prompt.lastText().startsWith(QStringLiteral("Перепад температур приточного воздуха")));
        f.supplyDtBox()->setText(QStringLiteral("8"));
        // the pressure follows a typed altitude
        f.altitudeBox()->setText(QStringLiteral("1000"));
        EXPECT_TRUE(f.pressureBox()->isReadOnly());
        EXPECT_EQ(f.pressureBox()->text(), QLocale().toString(pressureAtAltitude(1000), 'f', 3));
        EXPECT_EQ(f.pressureSourceLabel()->text(),
                  QStringLiteral("по высоте города, %1 м").arg(QLocale().toString(1000.0, 'f', 0)));
        f.closeButton()->click();
        // Returns the result set by the accepted Close, so the trigger below applies the new
        // settings.
        return d.result();
    });
    trigger("Action2");
    EXPECT_EQ(doc().balanceSettings.roomHumidity, 40);
    EXPECT_EQ(doc().balanceSettings.supplyDt, 8);
    EXPECT_EQ(doc().balanceSettings.altitude, 1000);
    EXPECT_NEAR(currentRoomBalance(doc())->supplyAirflow, airflow * 6 / 8, 1e-6);
    EXPECT_NE(editor().balanceLine()->text(), before);
    EXPECT_TRUE(doc().modified());
    // one step: undone, the line shows the earlier settings again
    EXPECT_EQ(doc().undoJournal().stack().undoText(), QStringLiteral("Параметры влажного воздуха"));
    trigger("UndoAction");
    EXPECT_EQ(doc().balanceSettings.supplyDt, 6);
    EXPECT_EQ(editor().balanceLine()->text(), before);
    trigger("RedoAction");
    EXPECT_EQ(doc().balanceSettings.supplyDt, 8);
    // the project keeps them; the program's settings, which new projects take, stay
    window.reset();
    makeWindow();
    EXPECT_EQ(doc().balanceSettings.supplyDt, 6);
    // with no project open the dialog edits the program's settings
    dialogs.push_back([&](QDialog &d) {
        auto &f = dynamic_cast<SettingsDialog &>(d);
        // With no project, the for-new-projects box is hidden and the dialog edits the program's
        // settings.
        EXPECT_TRUE(f.forNewProjectsBox()->isHidden());
        f.supplyDtBox()->setText(QStringLiteral("7"));
        f.closeButton()->click();
        return d.result();
    });
    trigger("Action2");
    EXPECT_EQ(doc().programBalance.supplyDt, 7);
    window.reset();
    makeWindow();
    // Recreating the window keeps 7, so the program setting outlives the window.
    EXPECT_EQ(doc().programBalance.supplyDt, 7);
}

TEST_F(MoistBalanceWindowTest, Screenshots)
{
    const QString out = qEnvironmentVariable("KELVARA_SCREENSHOT_DIR");
    if (out.isEmpty())
        GTEST_SKIP() << "pictures for review, not a check: set KELVARA_SCREENSHOT_DIR to take them";
    // Creates the folder if needed before anything is saved.
    QDir().mkpath(out);
    openExample();
    const QSize size(1280, 720);
    window->resize(size);
    window->show();
    window->projectTabs()->setCurrentIndex(1);
    QTest::qWait(80);
    window->grab().save(out + QStringLiteral("/balance-line-1280x720.png"));
    // name is copied into the handler because the handler runs later, inside the click, after grab
    // has returned; out and size are captured by reference and live until the end of the test.
    const auto grab = [&](const char *name) {
        dialogs.push_back([&, name](QDialog &d) {
            // The dialog is shrunk, never grown, to at most 1240x660 so it fits the 1280x720
            // frame.
            d.resize(d.size().boundedTo(size - QSize(40, 60)));
            d.show();
            QTest::qWait(80);
            d.grab().save(out + QStringLiteral("/%1-1280x720.png").arg(QString::fromLatin1(name)));
            return int(QDialog::Rejected);
        });
    };
    grab("id-chart-room");
    editor().idChartButton()->click();
    grab("id-chart-building");
    window->projectTab()->buildingIdChartButton()->click();
    window->projectTabs()->setCurrentIndex(0);
    QTest::qWait(80);
    window->grab().save(out + QStringLiteral("/balance-project-tab-1280x720.png"));
    dialogs.push_back([&](QDialog &d) {
        auto &f = dynamic_cast<SettingsDialog &>(d);
        // The settings dialog is pictured on its last tab.
        f.tabs()->setCurrentIndex(f.tabs()->count() - 1);
        grabDialog(d, out, "balance-settings", QStringLiteral("1280x720"));
        return int(QDialog::Rejected);
    });
    trigger("Action2");
}

// Draws the chart without a window for four climates at three sizes, twelve drawings in all. In
// each one, every pair of label rectangles is checked for overlap, a "100 %" saturation label must
// be present, and the legend must describe the outdoor line.
TEST(IdChartLabels, NoLabelCoversAnotherAndTheOutdoorLineHasItsLegend)
{
    // rooms of several climates, drawn at the dialog's and at the file's sizes: the label "100 %"
    // of the saturation curve and the enthalpy labels beside it never overlap
    const struct {
        double outdoorT, outdoorPhi, roomT;
    } cases[] = {{26, 0.45, 22}, {33, 0.35, 24}, {23.5, 0.55, 20}, {38, 0.25, 26}};
    for (const auto &c : cases)
        for (const QSize size : {QSize(1000, 650), QSize(1600, 1100), QSize(800, 520)}) {
            IdChartData data;
            data.subject = QStringLiteral("Помещение 101 Офис");
            BalanceInputs in;
            in.envelope = 1500;
            in.peopleSensible = 300;
            in.peopleFull = 500;
            in.peopleMoisture = 250;
            in.flow = 100;
            in.supplyTemp = c.outdoorT;
            in.roomTemp = c.roomT;
            // The cases give outdoor humidity as a fraction, so 0.45 becomes 45 %.
            in.outdoorHumidity = c.outdoorPhi * 100;
            data.balance = roomBalance(in, data.settings);
            // Only the label rectangles and legend reported by paintIdChart are checked, so the
            // image's pixels are never read.
            QImage image(size, QImage::Format_RGB32);
            QPainter p(&image);
            IdChartTexts texts;
            paintIdChart(p, QRectF(QPointF(0, 0), QSizeF(size)), data, QLocale(), &texts);
            p.end();
            bool saturationLabel = false;
            // Each unordered pair is compared once, since b starts after a; n labels give n(n-1)/2
            // checks.
            for (size_t a = 0; a < texts.labels.size(); ++a) {
                saturationLabel = saturationLabel || texts.labels[a].text == QStringLiteral("100 %");
                for (size_t b = a + 1; b < texts.labels.size(); ++b)
                    EXPECT_FALSE(texts.labels[a].rect.intersects(texts.labels[b].rect))
                        << texts.labels[a].text.toStdString() << " / " << texts.labels[b].text.toStdString() << " at "
                        << c.outdoorT << " °C, " << size.width() << " px";
            }
            EXPECT_TRUE(saturationLabel);
            EXPECT_TRUE(texts.legend.contains(QStringLiteral("Н–В — наружный воздух, поступающий в помещение")));
        }
}
