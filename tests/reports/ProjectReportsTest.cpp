// The room report and the project report with the shipped templates: the text written into every
// named object for a known room and project (Russian number format, units only in the captions),
// the hourly table rounded halves-to-even while the chart keeps the values, the inputs behind the
// numbers and the peak hour, margins of at least 10 mm, the order of the parts, the aggregate order
// of the project report, the design sum printed once and the coincidence of the building, the room
// rows in ascending number, older templates without the new objects, and the commands: the
// question, the windows disabled and restored, the table filtered only while the report is shown,
// failures that name the missing file or object and still restore everything.

#include "document/HourlyLoads.h"
#include "document/ProjectDocument.h"
#include "document/ProjectJson.h"
#include "platform/NumberText.h"
#include "platform/Rounding.h"
#include "reports/ProjectReports.h"
#include "reports/RoomInputs.h"
#include "support/ScriptedPrompt.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kelvara;
using kelvara::test::ScriptedPrompt;

namespace {

// Defines one city row with the climate fields the project reads. Values are set by position, so
// their order must follow setFields. first() leaves the cursor on the row for confirmNewProject.
// These values print on the title as "23,5 °C", "56 °", "55 %" and "1,5 м/с".
void defineCities(Table &t)
{
    t.setFields({FieldDef::text("City", 25), FieldDef::integer("Shirota"), FieldDef::floating("RashetT"),
                 FieldDef::floating("T95"), FieldDef::floating("T98"), FieldDef::floating("ABSMAX"),
                 FieldDef::floating("AMP"), FieldDef::floating("MIDMAX"), FieldDef::integer("Vlaga"),
                 FieldDef::floating("Skorost")});
    t.append();
    const QVariantList r{"Москва", 56, 23.5, 23.0, 26.0, 38.2, 9.5, 24.1, 55, 1.5};
    for (int i = 0; i < r.size(); ++i)
        t.setValue(i, r[i]);
    t.post();
    t.first();
}

// A project in Москва with rooms whose results are written directly (no calculation runs).
struct Fixture {
    // Members initialise in declaration order: the prompt before the document that takes its
    // address, and the document before the reports that refer to it.
    ScriptedPrompt prompt;
    ProjectDocument doc{&prompt};
    Table cities;
    // The reports read their templates from the source data directory.
    ProjectReports reports{doc, kelvara::test::sourcePath("data")};

    // Starts a project in the one city and fills the project fields the title prints: date,
    // address, company and executor.
    Fixture()
    {
        defineCities(cities);
        doc.beginNewProject();
        doc.confirmNewProject(cities, true);
        // Without the hook, values written below post as given and are not recalculated.
        doc.RoomQuery.beforePost = nullptr;   // results below are the report's input as they are
        Table &p = doc.QueryProjectData;
        p.edit();
        p.setValue("Дата", QDate(2026, 3, 5));
        p.setValue("Адрес", "ул. Садовая, 1");
        p.setValue("Компания", "Климат");
        p.setValue("Исполнитель", "Иванов И. И.");
        p.post();
        // Clears the prompt log so each test counts only its own messages.
        prompt.messages.clear();   // no solar tables here: the notice about them is not the report's
    }
    // Adds a floor and returns its R_INC key, read from the row addFloor leaves current; room()
    // later locates the floor by this key.
    int floor(const QString &name)
    {
        doc.addFloor(name);
        return doc.RoomQuery.value("R_INC").toInt();
    }
    // Locates the floor, then adds the room with inner temperature 22, which the report prints as
    // TVn1 "22". Any given result fields are then written directly in one edit and post.
    void room(int floorKey, int number, const QString &name, const QVariantMap &values = {})
    {
        ASSERT_TRUE(doc.RoomQuery.locate("R_INC", floorKey, false, false));
        const auto floorName = doc.beginAddRoom();
        ASSERT_TRUE(floorName);
        ASSERT_TRUE(doc.addRoom(number, name, 22, *floorName).added);
        // Cleared again before editing, so the listed values post unchanged.
        doc.RoomQuery.beforePost = nullptr;
        if (values.isEmpty())
            return;
        doc.RoomQuery.edit();
        for (auto it = values.begin(); it != values.end(); ++it)
            doc.RoomQuery.setValue(it.key(), it.value());
        doc.RoomQuery.post();
    }
    // Makes the room with that number current and clears the prompt log, so a command's question
    // is messages[0].
    void select(int number)
    {
        ASSERT_TRUE(doc.RoomQuery.locate("R_NUM", number, false, false));
        prompt.messages.clear();
    }
};

// The text of every prepared text item, in page order.
QStringList texts(const Report &r)
{
    // Page index and page count are passed so page-number placeholders resolve as printed.
    QStringList out;
    const int n = int(r.pages().size());
    for (int i = 0; i < n; ++i)
        for (const PreparedItem &it : r.pages()[size_t(i)].items)
            if (it.kind == ReportObjectKind::Text)
                out << Report::itemText(it, i, n);
    return out;
}

// Reads the text written into a template object by name, not the prepared output.
QString textOf(Report &r, const QByteArray &name)
{
    return r.object(QString::fromLatin1(name), ReportObjectKind::Text).text;
}

// Records the host callbacks in call order. The preview callback also captures the page count and
// the room table's filter state and row count at the moment the report is shown.
struct Events {
    QStringList log;
    int pagesShown = 0;
    bool filteredDuringPreview = false;
    int rowsDuringPreview = -1;
    // The callbacks capture this, so the Events object must outlive the returned host.
    ReportHost host(UserPrompt *prompt, ProjectDocument *doc)
    {
        ReportHost h;
        h.prompt = prompt;
        h.setMainWindowEnabled = [this](bool on) { log << (on ? "enable" : "disable"); };
        h.showPreparation = [this] { log << "splash"; };
        h.closePreparation = [this] { log << "close splash"; };
        h.lockTree = [this](bool on) { log << (on ? "lock" : "unlock"); };
        h.showPreview = [this, doc](Report &r) {
            log << "preview";
            pagesShown = int(r.pages().size());
            filteredDuringPreview = doc->RoomQuery.isFiltered();
            rowsDuringPreview = doc->RoomQuery.rowCount();
        };
        return h;
    }
};

}   // namespace

TEST(RoomReport, WritesEveryNamedObjectOfTheTitleAndTheRoomPart)
{
    Fixture f;
    const int fl = f.floor("1 этаж");
    f.room(fl, 7, "Кабинет",
           {{"R_AREA", 18.5},
            {"R_OKNO1_ORIENT", "Ю"},
            {"R_OKNO1_NUM", 2},
            {"R_OKNO1_SHIRINA", 1.5},
            {"R_OKNO1_VYSOTA", 1.2},
            {"R_OKNO1_K", 2.7},
            {"R_STENA1_ORIENT", "З"},
            {"R_STENA1_SHIRINA", 4.0},
            {"R_STENA1_VYSOTA", 3.0},
            {"R_STENA1_K", 0.35},
            {"R_KROV_AREA", 18.5},
            {"R_KROV_K", 0.3},
            {"RES_OKNO", 310.25},
            {"RES_STENA", 40.5},
            {"RES_KROVLJA", 55.75},
            {"RES_PEOPLE", 232.5},
            {"RES_LAMP", 120.0},
            {"RES_DRUGOE", 300.0},
            {"RES_VOZDUX", 12.3}});
    // The outdoor temperature printed as TNar1 and RoomNarMemo, "23,5".
    f.doc.ProjectData.T_nar = 23.5;
    HeatGainState &st = f.doc.CalcState;
    // Slot k of each hourly array prints as hour k + 6, so QM6 shows slot 0. Windows are zero
    // except in the first three slots, walls give 0.5·k, and the roof gives -1.25 in every slot.
    for (int k = 0; k < kHourSlots; ++k) {
        st.WindowHourlyGains[size_t(k)] = 0;
        st.WallHourlyGains[size_t(k)] = 0.5 * k;
        st.RoofHourlyGains[size_t(k)] = -1.25;
    }
    st.WindowHourlyGains[0] = 2.25;
    st.WindowHourlyGains[1] = 2.75;
    st.WindowHourlyGains[2] = 100.05;
    // Only the first design gain of each kind is set; Teplo1 prints it as "155,12".
    st.WindowDesignGains = {155.12, 0, 0};
    st.WallDesignGains = {40.5, 0, 0};

    // Builds the title part and the room part into frxReport1 from the shipped templates.
    f.reports.buildRoomReport();
    Report &r = f.reports.frxReport1;

    // Derived values: AreaOkno1 = 1.5 × 1.2 = 1.8 and AreaStena1 = 4 × 3 = 12. QSolnceMemo =
    // 310.25 + 40.5 + 55.75 = 406.5. The total adds people, lighting, other and air to that: 406.5
    // + 232.5 + 120 + 300 + 12.3 = 1071.3. Hour 7 totals 2.75 + 0.5 − 1.25 = 2. Hour 18 totals 6 −
    // 1.25 = 4.75, printed "4,8". The peak is 99.8 + 664.8 = 764.6.
    const std::pair<const char *, QString> expected[] = {
        {"OknoOrient1", "Ю"},
        {"OknoOrient2", "С"},
        {"StenaOrient1", "З"},
        {"OrientKrov", "Г"},
        {"Okno1Kol", "2"},
        {"Okno2Kol", "0"},
        {"Stena1Kol", "1"},
        {"Stena3Kol", "0"},
        {"KrovKol", "1"},
        {"ShirinaOkno1", "1,5"},
        {"ShirinaOkno3", "0"},
        {"ShirinaStena1", "4"},
        {"ShirinaKrov", "-"},
        {"VysotaOkno1", "1,2"},
        {"VysotaStena1", "3"},
        {"VysotaKrov", "-"},
        {"AreaOkno1", "1,8"},
        {"AreaOkno2", "0"},
        {"AreaStena1", "12"},
        {"AreaKrov", "18,5"},
        {"KOkno1", "2,7"},
        {"KOkno2", "0"},
        {"KStena1", "0,35"},
        {"KKrov", "0,3"},
        {"TNar1", "23,5"},
        {"TVn1", "22"},
        {"Teplo1", "155,12"},
        {"Teplo2", "0"},
        {"Teplo4", "40,5"},
        {"Teplo7", "55,75"},
        // the captions carry the units ("Площадь помещения, м²:"), the values do not
        {"RoomNumReport", "7"},
        {"RoomNameReport", "Кабинет"},
        {"RoomNarMemo", "23,5"},
        {"TVnMemo", "22"},
        {"AreaMemo", "18,5"},
        {"TotalQMemo", "1071,3"},
        {"QTotalMemo", "1071,3"},
        {"QSolnceMemo", "406,5"},
        {"QPeopleMemo", "232,5"},
        {"QOsvMemo", "120"},
        {"QBTMemo", "300"},
        {"QFlowMemo", "12,3"},
        {"QM6", "2,2"},
        {"QM7", "2,8"},
        {"QM8", "100"},
        {"QM9", "0"},
        {"QMS6", "0"},
        {"QMS7", "0,5"},
        {"QMS9", "1,5"},
        {"QMK6", "-1,2"},
        {"QMK18", "-1,2"},
        // the total row adds the three before rounding: 100,05 + 1 - 1,25
        {"QMT6", "1"},
        {"QMT7", "2"},
        {"QMT8", "99,8"},
        {"QMT18", "4,8"},
        // peak: the envelope at 8 h (99,8) and the internal and air gains (664,8) in one hour
        {"PeakHourMemo", "8"},
        {"PeakLoadMemo", "764,6"},
    };
    // Each named object must hold exactly its expected text.
    for (const auto &[name, text] : expected)
        EXPECT_EQ(textOf(r, name), text) << name;
    // the untouched windows and walls print their field defaults
    for (int n = 2; n <= 3; ++n) {
        // Windows 2 and 3 and walls 2 and 3 were never edited, so their numbers print as "0".
        for (const char *pattern : {"Okno%1Kol", "ShirinaOkno%1", "VysotaOkno%1", "AreaOkno%1", "KOkno%1",
                                    "ShirinaStena%1", "VysotaStena%1", "AreaStena%1", "KStena%1"})
            EXPECT_EQ(textOf(r, QString::fromLatin1(pattern).arg(n).toLatin1()), "0") << pattern << n;
        // An untouched window prints "С"; a wall's orientation must match the field's own string.
        EXPECT_EQ(textOf(r, QString("OknoOrient%1").arg(n).toLatin1()), "С");
        EXPECT_EQ(textOf(r, QString("StenaOrient%1").arg(n).toLatin1()),
                  f.doc.RoomQuery.asString(QString("R_STENA%1_ORIENT").arg(n)));
        EXPECT_EQ(textOf(r, QString("Stena%1Kol").arg(n).toLatin1()), "0") << "a wall without an area counts 0";
    }
    for (const char *name : {"Teplo3", "Teplo5", "Teplo6"})
        EXPECT_EQ(textOf(r, name), "0") << name;
    // the wall's hourly gains 0.5 · (h − 6) W, printed to one decimal
    const char *const wallHours[] = {"0", "0,5", "1", "1,5", "2", "2,5", "3", "3,5", "4", "4,5", "5", "5,5", "6"};
    // From hour 9 the window slots are zero. Wall hours follow the table above, and the roof's
    // -1.25 rounds half to even to "-1,2".
    for (int h = 6; h <= 18; ++h) {
        const QByteArray hour = QByteArray::number(h);
        if (h >= 9)
            EXPECT_EQ(textOf(r, "QM" + hour), "0") << h;
        EXPECT_EQ(textOf(r, "QMS" + hour), QString::fromLatin1(wallHours[h - 6])) << h;
        EXPECT_EQ(textOf(r, "QMK" + hour), "-1,2") << h;
    }
    // Slot 12 of the wall series is 0.5 · 12 = 6.
    EXPECT_EQ(textOf(r, "QMS18"), "6");

    // the chart gets the values unrounded, 13 points per series, hours 6 to 18
    const ReportObject &chart = r.object("FxChart", ReportObjectKind::Chart);
    // The chart has three series. The first starts with the window values unrounded, 2.25 rather
    // than the table's "2,2".
    ASSERT_EQ(chart.series.size(), 3);
    EXPECT_EQ(chart.series[0].xSource, "6;7;8;9;10;11;12;13;14;15;16;17;18;");
    EXPECT_TRUE(chart.series[0].ySource.startsWith("2,25;2,75;100,05;0;")) << chart.series[0].ySource.toStdString();
    for (const ChartSeries &s : chart.series) {
        EXPECT_EQ(s.xSource, chart.series[0].xSource);
        // Every series shares the x list and holds 13 points, one per hour from 6 to 18.
        EXPECT_EQ(Report::seriesPoints(s).size(), 13);
    }

    // title part first (one page), then the room part: the room and the inputs portrait, the hours
    // landscape, the heat losses and the heat and moisture balance portrait
    ASSERT_EQ(r.pages().size(), 6u);
    EXPECT_FALSE(r.pages()[4].landscape);
    EXPECT_FALSE(r.pages()[5].landscape);
    EXPECT_FALSE(r.pages()[1].landscape);
    EXPECT_FALSE(r.pages()[2].landscape);
    EXPECT_TRUE(r.pages()[3].landscape);
    // The hours page is landscape, so its width exceeds its height.
    EXPECT_GT(r.pages()[3].sizeMm.width(), r.pages()[3].sizeMm.height());
    // every page keeps at least 10 mm of paper on each side
    for (const PreparedPage &p : r.pages())
        for (const PreparedItem &it : p.items) {
            // The 1e-6 tolerance admits floating-point error on items that touch a margin exactly.
            EXPECT_GE(it.rect.left(), 10 - 1e-6);
            EXPECT_GE(it.rect.top(), 10 - 1e-6);
            EXPECT_LE(it.rect.right(), p.sizeMm.width() - 10 + 1e-6);
            EXPECT_LE(it.rect.bottom(), p.sizeMm.height() - 10 + 1e-6);
        }
    // "Исходные данные": the window and the wall that have an area, then people, lighting, air, other
    QStringList inputs;
    // Page 2 is the inputs page. Only window 1 and wall 1 have an area, so only they get their own
    // blocks. The roof is listed as "Кровля".
    for (const PreparedItem &it : r.pages()[2].items)
        inputs << it.text;
    for (const QString &t :
         {"ИСХОДНЫЕ ДАННЫЕ", "Окно 1", "Остекление", "Теплопропускание окна Kα", "Солнцезащитное устройство",
          "Без затеняющих устройств", "0,84 / 0,9", "1,5 × 1,2", "Стена 1", "4 × 3", "Масса, кг/м²", "Люди",
          "0 / 0 / 0", "Освещение", "Наружный воздух", "Прочие", "300"})
        EXPECT_TRUE(inputs.contains(t)) << t.toStdString() << " in " << inputs.join("|").toStdString();
    for (const QString &t : {"Окно 2", "Окно 3", "Стена 2", "Стена 3"})
        EXPECT_FALSE(inputs.contains(t)) << t.toStdString();
    EXPECT_TRUE(inputs.contains("Кровля")) << inputs.join("|").toStdString();
    const QStringList all = texts(r);
    // Texts of the title page alone; the project values must appear there, formatted.
    const QStringList titleTexts = [&] {
        QStringList t;
        for (const PreparedItem &it : r.pages()[0].items)
            t << it.text;
        return t;
    }();
    for (const QString &t : {"05.03.2026", "ул. Садовая, 1", "Климат", "Иванов И. И.", "Москва", "23,5 °C", "56 °",
                             "23 °C", "26 °C", "38,2 °C", "9,5 °C", "24,1 °C", "1,5 м/с", "55 %",
                             // the room report leaves Memo18 with the template's own text
                             "Отчет почасовых теплопритоков по помещению"})
        EXPECT_TRUE(titleTexts.contains(t)) << t.toStdString();
    // each title object by name: the title template filled alone
    f.reports.fillTitle(nullptr);
    // The same title values, checked object by object after fillTitle has filled the title
    // template alone.
    const std::pair<const char *, QString> title[] = {{"DataMemo", "05.03.2026"},
                                                      {"AdressMemo", "ул. Садовая, 1"},
                                                      {"CompanyMemo", "Климат"},
                                                      {"IspolnitelMemo", "Иванов И. И."},
                                                      {"MemoCity", "Москва"},
                                                      {"MemoTN", "23,5 °C"},
                                                      {"MemoSH", "56 °"},
                                                      {"MemoVL", "55 %"},
                                                      {"MemoV", "1,5 м/с"},
                                                      {"MemoT95", "23 °C"},
                                                      {"MemoT98", "26 °C"},
                                                      {"MemoMAX", "38,2 °C"},
                                                      {"MemoAMPL", "9,5 °C"},
                                                      {"MemoMIDMAX", "24,1 °C"},
                                                      {"Memo18", "Отчет почасовых теплопритоков по помещению"}};
    for (const auto &[name, text] : title)
        EXPECT_EQ(textOf(r, name), text) << name;
    // The project report's title text must not leak into the room report.
    EXPECT_FALSE(all.contains("Отчет теплопритоков по всем помещениям проекта"));
    // page numbers run over both parts
    EXPECT_TRUE(all.contains("4"));
}

TEST(RoomReport, HourlyTableRoundsHalvesToEvenAtOneDecimal)
{
    // Half-way values go to the even digit: 2.25 → 2.2, 2.75 → 2.8, 0.25 → 0.2, 1.75 → 1.8, −2.25
    // → −2.2. Zero prints without a decimal.
    const std::pair<double, QString> cases[] = {{2.25, "2,2"},   {2.75, "2,8"},       {0.25, "0,2"}, {1.75, "1,8"},
                                                {-2.25, "-2,2"}, {1234.56, "1234,6"}, {0, "0"}};
    for (const auto &[v, text] : cases)
        EXPECT_EQ(ProjectReports::hourlyText(v), text) << v;
}

TEST(RoomReport, CommandAsksShowsThePreviewAndRestoresTheWindow)
{
    Fixture f;
    const int fl = f.floor("1 этаж");
    f.room(fl, 3, "Холл");
    f.room(fl, 5, "Зал");
    f.select(3);
    Events ev;
    ReportHost host = ev.host(&f.prompt, &f.doc);

    // On Cancel the command returns false after its one question and calls no host callback.
    f.prompt.answers = {PromptAnswer::Cancel};
    EXPECT_FALSE(f.reports.SingleReportActExecute(host));
    ASSERT_EQ(f.prompt.messages.size(), 1u);
    const PromptMessage &q = f.prompt.messages[0];
    EXPECT_EQ(q.text, "Запустить генерацию отчета почасовых теплопритоков для помещения \"3 Холл\"?");
    EXPECT_EQ(q.caption, "Подробный отчет");
    EXPECT_EQ(q.icon, PromptIcon::Question);
    EXPECT_EQ(q.buttons, PromptButtons::OkCancel);
    EXPECT_TRUE(ev.log.isEmpty());

    f.prompt.answers = {PromptAnswer::Ok};
    EXPECT_TRUE(f.reports.SingleReportActExecute(host)) << f.prompt.messages.back().text.toStdString();
    // Confirmed: the splash opens before the window is disabled, and the window is enabled again
    // before the splash closes.
    EXPECT_EQ(ev.log, QStringList({"splash", "disable", "preview", "enable", "close splash"}));
    EXPECT_EQ(ev.pagesShown, 6);   // title, room, inputs, hours, heat losses, balance

    // a second run shows only its own pages
    f.select(5);
    // A second run for room 5 shows six pages again and no "Холл", so pages from the first run are
    // not kept.
    f.prompt.answers = {PromptAnswer::Ok};
    EXPECT_TRUE(f.reports.SingleReportActExecute(host));
    EXPECT_EQ(ev.pagesShown, 6);
    EXPECT_EQ(textOf(f.reports.frxReport1, "RoomNumReport"), "5");
    EXPECT_FALSE(texts(f.reports.frxReport1).contains("Холл"));
}

TEST(ProjectReport, WritesTheSumsInTheAggregateOrderAndListsRoomsByNumber)
{
    Fixture f;
    const int f2 = f.floor("2 этаж");
    const int f1 = f.floor("1 этаж");
    // distinct values per kind, so that a swapped aggregate shows
    f.room(f2, 20, "Переговорная",
           {{"R_AREA", 10.0},
            {"RES_OKNO", 1.0},
            {"RES_STENA", 2.0},
            {"RES_KROVLJA", 4.0},
            {"RES_VOZDUX", 8.0},
            {"RES_PEOPLE", 16.0},
            {"RES_LAMP", 32.0},
            {"RES_DRUGOE", 64.0}});
    f.room(f1, 3, "Холл",
           {{"R_AREA", 0.0},
            {"RES_OKNO", 100.0},
            {"RES_STENA", 200.0},
            {"RES_KROVLJA", 400.0},
            {"RES_VOZDUX", 800.0},
            {"RES_PEOPLE", 1600.0},
            {"RES_LAMP", 3200.0},
            {"RES_DRUGOE", 6400.0}});
    f.room(f2, 11, "Кабинет", {{"R_AREA", 4.0}, {"RES_OKNO", 0.5}});
    f.select(11);
    // Saved so the test can check that the command leaves the same room current.
    const Bookmark before = f.doc.RoomQuery.bookmark();

    Events ev;
    ReportHost host = ev.host(&f.prompt, &f.doc);
    f.prompt.answers = {PromptAnswer::Ok};
    ASSERT_TRUE(f.reports.FullReportActExecute(host));
    const PromptMessage &q = f.prompt.messages.at(0);
    EXPECT_EQ(q.text, "Запустить генерацию полного отчета?");
    EXPECT_EQ(q.caption, "Полный отчет");
    EXPECT_EQ(q.buttons, PromptButtons::OkCancel);
    // Unlike the room command, the window is disabled before the splash, and the tree is locked
    // during the preview and unlocked after enabling.
    EXPECT_EQ(ev.log, QStringList({"disable", "splash", "lock", "preview", "enable", "unlock", "close splash"}));
    // During the preview the filter is on and shows only the three rooms, not the floors.
    EXPECT_TRUE(ev.filteredDuringPreview);
    EXPECT_EQ(ev.rowsDuringPreview, 3);

    Report &r = f.reports.frxReport1;
    const std::pair<const char *, QString> expected[] = {
        {"Memo_QOKNO", "101,5 Вт"}, {"Memo_QSTENA", "202 Вт"},    {"Memo_QKROV", "404 Вт"},
        {"Memo_PEOPLE", "1616 Вт"}, {"Memo_LAMP", "3232 Вт"},     {"Memo_VOZDUX", "808 Вт"},
        {"Memo_QADD", "6464 Вт"},   {"Memo_QITOG", "12827,5 Вт"}, {"Memo_FILENAME", f.doc.FFileName},
    };
    for (const auto &[name, text] : expected)
        EXPECT_EQ(textOf(r, name), text) << name;
    EXPECT_FALSE(f.doc.FFileName.isEmpty());

    // title part with its own title, then the rooms in ascending number whatever the floor
    ASSERT_GE(r.pages().size(), 2u);
    QStringList title;
    for (const PreparedItem &it : r.pages()[0].items)
        title << it.text;
    EXPECT_TRUE(title.contains("Отчет теплопритоков по всем помещениям проекта"));
    const QStringList all = texts(r);
    // Rooms appear by ascending number across floors: 3 "Холл", 11 "Кабинет", 20 "Переговорная".
    const qsizetype a = all.indexOf("Холл"), b = all.indexOf("Кабинет"), c = all.indexOf("Переговорная");
    ASSERT_GE(a, 0);
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    // the row: number, name, floor, area, seven gains, total, W/m² of floor area (one decimal)
    EXPECT_EQ(all.at(b - 1), "11");
    EXPECT_EQ(all.at(b + 10), "0,5");
    EXPECT_EQ(all.at(b + 11), "0,1");   // 0.5 W / 4 m² = 0.125
    EXPECT_EQ(all.at(a + 11), "");      // no floor area: no ratio

    // afterwards: filter off, the same room current, the filter text kept
    EXPECT_FALSE(f.doc.RoomQuery.isFiltered());
    EXPECT_EQ(f.doc.RoomQuery.bookmark(), before);
    EXPECT_EQ(f.doc.RoomQuery.asInt("R_NUM"), 11);
    EXPECT_EQ(f.doc.RoomQuery.filterText(), "[R_PARENT] <>  0");
}

// Printed numbers follow the user's locale: its decimal separator, never grouped, whatever the machine's
// locale is (Russian, US English, C).
TEST(ProjectReport, PrintsNumbersInTheUsersLocaleUngrouped)
{
    // The default locale is saved so it can be restored after each case.
    const QLocale russian = QLocale();
    const struct {
        QLocale locale;
        const char *total, *window, *ratio;
    } cases[] = {
        {QLocale(QLocale::Russian, QLocale::Russia), "12701,5 Вт", "101,5 Вт", "0,4"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "12701.5 Вт", "101.5 Вт", "0.4"},
        {QLocale::c(), "12701.5 Вт", "101.5 Вт", "0.4"},
    };
    // Each case sets the default locale and builds inside an inner scope, so the fixture is gone
    // before the locale is restored. The total is 12700 + 1.5 = 12701.5, with no group separator
    // in any locale.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        QLocale::setDefault(c.locale);
        {
            Fixture f;
            const int floor = f.floor("1 этаж");
            f.room(floor, 3, "Холл",
                   {{"R_AREA", 0.0},
                    {"RES_OKNO", 100.0},
                    {"RES_STENA", 200.0},
                    {"RES_KROVLJA", 400.0},
                    {"RES_VOZDUX", 800.0},
                    {"RES_PEOPLE", 1600.0},
                    {"RES_LAMP", 3200.0},
                    {"RES_DRUGOE", 6400.0}});
            f.room(floor, 11, "Кабинет", {{"R_AREA", 4.0}, {"RES_OKNO", 1.5}});
            Events ev;
            ReportHost host = ev.host(&f.prompt, &f.doc);
            f.prompt.answers = {PromptAnswer::Ok};
            ASSERT_TRUE(f.reports.FullReportActExecute(host));
            Report &r = f.reports.frxReport1;
            EXPECT_EQ(textOf(r, "Memo_QITOG"), QString::fromUtf8(c.total));
            EXPECT_EQ(textOf(r, "Memo_QOKNO"), QString::fromUtf8(c.window));
            const QStringList all = texts(r);
            const qsizetype row = all.indexOf("Кабинет");
            ASSERT_GE(row, 0);
            EXPECT_EQ(all.at(row + 11), QString::fromUtf8(c.ratio));   // 1.5 W / 4 m² = 0.375
        }
        // Restores the locale that was default before the loop, for the next case and later tests.
        QLocale::setDefault(russian);
    }
}

TEST(ProjectReport, FloorsWithoutRoomsAndAnEmptyTablePrintZeroSums)
{
    // Runs with one floor and no rooms, then with no rows at all; both print "0 Вт" sums, show no
    // rows and close the splash last.
    for (bool withFloor : {true, false}) {
        Fixture f;
        if (withFloor)
            f.floor("1 этаж");
        Events ev;
        ReportHost host = ev.host(&f.prompt, &f.doc);
        f.prompt.answers = {PromptAnswer::Ok};
        ASSERT_TRUE(f.reports.FullReportActExecute(host)) << withFloor;
        for (const char *name : {"Memo_QOKNO", "Memo_QSTENA", "Memo_QKROV", "Memo_PEOPLE", "Memo_LAMP", "Memo_VOZDUX",
                                 "Memo_QADD", "Memo_QITOG"})
            EXPECT_EQ(textOf(f.reports.frxReport1, name), "0 Вт") << name;
        EXPECT_EQ(ev.rowsDuringPreview, 0);
        EXPECT_EQ(ev.log.last(), "close splash");
    }
}

TEST(Reports, AMissingTemplateOrObjectIsNamedAndEverythingIsRestored)
{
    // A temporary template root with a Report subfolder; at first only the title template is
    // copied.
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("Report");
    // Copies a shipped template into the temporary root. It can replace one byte sequence first,
    // which renames an object so the code no longer finds it.
    auto copy = [&](const char *name, const QByteArray &from = {}, const QByteArray &to = {}) {
        QByteArray t = kelvara::test::readAll(kelvara::test::sourcePath(QString("data/") + name));
        if (!from.isEmpty())
            t.replace(from, to);
        kelvara::test::writeAll(dir.filePath(name), t);
    };
    copy(kTitleTemplate);

    struct Case {
        const char *what;
        std::function<void()> setup;
        bool full;
        QString message;
    };
    const QString roomPath = QDir::toNativeSeparators(dir.filePath(kRoomTemplate));
    const QString dbPath = QDir::toNativeSeparators(dir.filePath(kProjectTemplate));
    // Cases run in order on the same directory. The first two run before any room or project
    // template is copied. The third copies only the room template, and the fourth adds the project
    // template.
    const Case cases[] = {
        {"no room template", [] {}, false, QString("Не найден шаблон отчета \"%1\".").arg(roomPath)},
        {"no project template", [] {}, true, QString("Не найден шаблон отчета \"%1\".").arg(dbPath)},
        {"room template without QMK18", [&] { copy(kRoomTemplate, "name=\"QMK18\"", "name=\"QMK_18\""); }, false,
         QString("В шаблоне отчета \"%1\" нет объекта \"QMK18\".").arg(roomPath)},
        {"project template without Memo_QITOG", [&] { copy(kProjectTemplate, "name=\"Memo_QITOG\"", "name=\"X\""); },
         true, QString("В шаблоне отчета \"%1\" нет объекта \"Memo_QITOG\".").arg(dbPath)},
    };
    for (const Case &c : cases) {
        c.setup();
        Fixture f;
        ProjectReports reports(f.doc, dir.path());
        const int fl = f.floor("1 этаж");
        f.room(fl, 1, "Холл");
        f.room(fl, 2, "Зал");
        f.select(2);
        Events ev;
        ReportHost host = ev.host(&f.prompt, &f.doc);
        f.prompt.answers = {PromptAnswer::Ok};
        // Every failure returns false after the question. The second message names the missing
        // file or object by its native path.
        EXPECT_FALSE(c.full ? reports.FullReportActExecute(host) : reports.SingleReportActExecute(host)) << c.what;
        ASSERT_EQ(f.prompt.messages.size(), 2u) << c.what;
        EXPECT_EQ(f.prompt.messages[1].text, c.message) << c.what;
        EXPECT_EQ(f.prompt.messages[1].caption, "Ошибка");
        EXPECT_EQ(f.prompt.messages[1].icon, PromptIcon::Error);
        EXPECT_FALSE(ev.log.contains("preview")) << c.what;
        // Even on failure the window is enabled exactly once, the splash closes last, the filter
        // is off and room 2 stays current.
        EXPECT_EQ(ev.log.count("enable"), 1) << c.what;
        EXPECT_EQ(ev.log.last(), "close splash") << c.what;
        EXPECT_FALSE(f.doc.RoomQuery.isFiltered());
        EXPECT_EQ(f.doc.RoomQuery.asInt("R_NUM"), 2);
    }
}

namespace {

// A project imported with the program's reference data, so that the coincident load can be formed.
struct Imported {
    ScriptedPrompt prompt;
    ProjectDocument doc{&prompt};
    // Reference data from the program's XML database. The constructor attaches it to the document
    // before importing, and the import takes its cities from it.
    CalcReferences refs{kelvara::test::sourcePath("data/Xml_db")};
    ProjectReports reports{doc, kelvara::test::sourcePath("data")};

    explicit Imported(const QJsonObject &json)
    {
        refs.attach(doc);
        importProject(json, doc, &refs.cities());
    }
    // The command's build steps without a host: the title, then the project part with the room
    // filter on, then the filter off.
    void build()
    {
        reports.buildProjectTitle();
        doc.RoomQuery.setFilterText(QString::fromLatin1(kRoomFilter));
        doc.RoomQuery.setFiltered(true);
        reports.buildProjectPart();
        doc.RoomQuery.setFiltered(false);
    }
};

// Parses the example office project from the source tree.
QJsonObject exampleProject()
{
    return parseProjectJson(kelvara::test::readAll(kelvara::test::sourcePath("examples/office.json")));
}

}   // namespace

TEST(ProjectReport, PrintsTheDesignSumOnceAndTheCoincidenceOfTheBuilding)
{
    Imported ex(exampleProject());
    ex.build();
    Report &r = ex.reports.frxReport1;
    // The building's hourly loads computed from the document; the printed texts are compared
    // against them.
    const ProjectLoads loads = projectLoads(ex.doc);
    const HourlyLoad &b = loads.building;
    ASSERT_TRUE(b.hasPeak());
    EXPECT_LE(b.coincidence(), 1.0);
    // Coincidence is peak over design sum and diversity its inverse, so their product is 1.
    EXPECT_NEAR(b.coincidence() * b.diversity(), 1.0, 1e-12);
    // The coincidence prints with two decimals in the default locale.
    EXPECT_EQ(textOf(r, "Memo_COINCIDENCE"), QLocale().toString(b.peakValue / b.designSum, 'f', 2));
    EXPECT_EQ(textOf(r, "Memo_PEAK"),
              QString("%1 Вт в %2 ч").arg(formatGeneral(roundTo(b.peakValue, 1))).arg(b.peakHour));
    // the building's outdoor air cooled in the coil, with its load as the balance computes it
    const std::optional<CoilProcess> coil = coilProcess(loads.buildingBalance, ex.doc.balanceSettings);
    ASSERT_TRUE(coil);
    EXPECT_TRUE(textOf(r, "Memo_BALCOIL").startsWith("Охлаждение наружного воздуха здания: О t = "));
    EXPECT_TRUE(textOf(r, "Memo_BALCOIL").endsWith(QString(" = %1 Вт").arg(formatGeneral(roundTo(coil->load, 1)))))
        << textOf(r, "Memo_BALCOIL").toStdString();
    // the sum of the rooms' design gains is the building total, printed once
    const QString total = textOf(r, "Memo_QITOG");
    // The building total appears once among all prepared texts. The shipped template has no
    // Memo_DESIGNSUM object, so it cannot print the total a second time.
    EXPECT_EQ(texts(r).count(total), 1) << total.toStdString();
    EXPECT_EQ(r.findObject("Memo_DESIGNSUM", ReportObjectKind::Text), nullptr);

    // an older template with the sum and the diversity of its own: the same sum, the ratio it was made for
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("Report");
    for (const char *name : {kTitleTemplate, kRoomTemplate})
        QFile::copy(kelvara::test::sourcePath(QString("data/") + name), dir.filePath(name));
    QByteArray db = kelvara::test::readAll(kelvara::test::sourcePath(QString("data/") + kProjectTemplate));
    // Makes an older template: the coincidence object is renamed to Memo_DIVERSITY, and a title
    // band with Memo_DESIGNSUM is inserted before the page footer band.
    db.replace("name=\"Memo_COINCIDENCE\"", "name=\"Memo_DIVERSITY\"");
    db.replace(
        "<band kind=\"pagefooter\"",
        "<band kind=\"title\" height=\"6\"><text name=\"Memo_DESIGNSUM\" x=\"0\" y=\"0\" w=\"50\" h=\"6\"/></band>"
        "<band kind=\"pagefooter\"");
    kelvara::test::writeAll(dir.filePath(kProjectTemplate), db);
    ProjectReports old(ex.doc, dir.path());
    old.buildProjectTitle();
    // The filter text set by build() is kept, so turning the filter on again selects the same
    // rooms.
    ex.doc.RoomQuery.setFiltered(true);
    old.buildProjectPart();
    ex.doc.RoomQuery.setFiltered(false);
    EXPECT_EQ(textOf(old.frxReport1, "Memo_DESIGNSUM"), total);
    // An older template gets the total in its own object and the ratio design sum / peak in
    // Memo_DIVERSITY.
    EXPECT_EQ(textOf(old.frxReport1, "Memo_DIVERSITY"), QLocale().toString(b.designSum / b.peakValue, 'f', 2));
}

TEST(ProjectReport, AProjectWithoutRoomsShowsNoPeakHour)
{
    QJsonObject json = exampleProject();
    QJsonArray floorsOnly;
    // Rows with R_PARENT 0 are floors; keeping only them leaves a project without rooms.
    for (const QJsonValue &row : json["rooms"].toArray())
        if (row.toObject()["R_PARENT"].toInt() == 0)
            floorsOnly.append(row);
    json["rooms"] = floorsOnly;
    Imported ex(json);
    ex.build();
    Report &r = ex.reports.frxReport1;
    EXPECT_EQ(textOf(r, "Memo_PEAK"), "—");
    EXPECT_EQ(textOf(r, "Memo_COINCIDENCE"), "—");
    EXPECT_EQ(textOf(r, "Memo_QITOG"), "0 Вт");
    // No line may claim a peak at the first hour, which empty data would otherwise suggest.
    for (const QString &t : texts(r))
        EXPECT_FALSE(t.contains(" в 6 ч")) << t.toStdString();
}

TEST(RoomReport, AnOlderTemplateWithoutTheNewObjectsStillPrints)
{
    // a room template as it was: no inputs band, no peak, no total row of the hourly table
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("Report");
    QFile::copy(kelvara::test::sourcePath(QString("data/") + kTitleTemplate), dir.filePath(kTitleTemplate));
    QByteArray room = kelvara::test::readAll(kelvara::test::sourcePath(QString("data/") + kRoomTemplate));
    // Removes the Inputs page, from its start up to the start of the Hours page.
    const qsizetype a = room.indexOf("  <page name=\"Inputs\""), b = room.indexOf("  <page name=\"Hours\"");
    ASSERT_GT(b, a);
    room.remove(a, b - a);
    const qsizetype winter = room.indexOf("  <page name=\"HeatLoss\"");
    ASSERT_GT(winter, 0);
    // Removes the HeatLoss page up to and including its "</page>". The 8 covers the 7 characters
    // of the tag and the character after it.
    room.remove(winter, room.indexOf("</page>", winter) + 8 - winter);
    // Renaming the total row and the peak objects hides them from the code, as in a template made
    // before they existed.
    room.replace("name=\"QMT", "name=\"OldQMT").replace("name=\"Peak", "name=\"OldPeak");
    kelvara::test::writeAll(dir.filePath(kRoomTemplate), room);

    Fixture f;
    ProjectReports reports(f.doc, dir.path());
    const int fl = f.floor("1 этаж");
    f.room(fl, 1, "Холл", {{"R_AREA", 12.0}});
    f.select(1);
    reports.buildRoomReport();
    // Without the inputs and heat-loss pages, four pages remain.
    EXPECT_EQ(reports.frxReport1.pages().size(), 4u);   // title, room, hours, balance
    EXPECT_EQ(textOf(reports.frxReport1, "AreaMemo"), "12");
}

TEST(RoomReport, ARoomWithoutGainsHasNoPeakHour)
{
    Fixture f;
    const int fl = f.floor("1 этаж");
    f.room(fl, 1, "Кладовая");
    f.select(1);
    // A default HeatGainState has no hourly gains, so no hour can be the peak.
    f.doc.CalcState = HeatGainState{};
    f.reports.buildRoomReport();
    EXPECT_EQ(textOf(f.reports.frxReport1, "PeakHourMemo"), "—");
    EXPECT_EQ(textOf(f.reports.frxReport1, "PeakLoadMemo"), "—");
    HourlyLoad none;
    none.settle();
    // A settled empty load formats with a dash for the hour and zero load.
    EXPECT_EQ(peakLine(none, QLocale()), "Пиковый час: —, совпадающая нагрузка 0,0 Вт");
}

// The room's heat and moisture balance: filled where the room template has its section (figures,
// states and the I-d chart drawn to the picture's frame); a template without the section prints the
// rest as before.
TEST(RoomReport, BalanceSectionIsFilledWhereTheTemplateHasItAndOldTemplatesStillPrint)
{
    Fixture f;
    const int fl = f.floor("1 этаж");
    // no people table here: the people gain counts as sensible heat; no outdoor air: no moisture
    f.room(fl, 7, "Кабинет",
           {{"RES_OKNO", 310.25},
            {"RES_STENA", 40.5},
            {"RES_KROVLJA", 55.75},
            {"RES_PEOPLE", 232.5},
            {"RES_LAMP", 120.0},
            {"RES_DRUGOE", 300.0},
            {"RES_VOZDUX", 0.0}});
    f.select(7);
    f.reports.buildRoomReport();
    Report &r = f.reports.frxReport1;
    const size_t withSection = r.pages().size();
    // With no people table and no outdoor air, every gain counts as sensible heat and moisture
    // stays zero.
    EXPECT_EQ(textOf(r, "BalanceSensible"), "1059 Вт");   // 310.25 + 40.5 + 55.75 + 232.5 + 120 + 300
    EXPECT_EQ(textOf(r, "BalanceLatent"), "0 Вт");
    EXPECT_EQ(textOf(r, "BalanceMoisture"), "0 г/ч");
    EXPECT_EQ(textOf(r, "BalanceEpsilon"), "—");
    // The airflow is 1059 / (0.336 · 6) = 525.30, from the 6 K difference printed in
    // BalanceParams.
    EXPECT_EQ(textOf(r, "BalanceAirflow"), "525,3 м³/ч");   // 1059 / (0.336 · 6) = 525.30
    EXPECT_TRUE(textOf(r, "BalanceParams").contains("Δt = 6 К"));
    EXPECT_TRUE(textOf(r, "BalanceRoom").startsWith("t = 22,0 °C; φ = 50 %"));
    EXPECT_TRUE(textOf(r, "BalanceSupply").startsWith("t = 16,0 °C; φ = "));
    EXPECT_TRUE(textOf(r, "BalanceParams").contains("кПа (задано); коэффициент обвода охладителя β = 0"))
        << textOf(r, "BalanceParams").toStdString();
    // no outdoor air: no coil
    EXPECT_EQ(textOf(r, "BalanceCoil"), "—");
    EXPECT_EQ(textOf(r, "BalanceCoilLoad"), "не требуется или точка П недостижима");
    const QImage chart = r.object("IdChartPicture", ReportObjectKind::Picture).image;
    // 190 mm and 139 mm at 200 dots per inch give 1496.06 and 1094.49, truncated to 1496 × 1094
    // pixels.
    EXPECT_EQ(chart.size(), QSize(1496, 1094));   // 190 × 139 mm at 200 dots per inch
    bool painted = false;
    // The chart picture must reach a prepared item on the last page.
    for (const PreparedItem &it : r.pages().back().items)
        painted = painted || (it.kind == ReportObjectKind::Picture && !it.image.isNull());
    EXPECT_TRUE(painted);

    // the room template as it was before the section
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("Report");
    kelvara::test::writeAll(dir.filePath(kTitleTemplate),
                            kelvara::test::readAll(kelvara::test::sourcePath(QString("data/") + kTitleTemplate)));
    QByteArray old = kelvara::test::readAll(kelvara::test::sourcePath(QString("data/") + kRoomTemplate));
    // Removes the Balance page up to and including its "</page>" and the character after it.
    const qsizetype from = old.indexOf("  <page name=\"Balance\"");
    ASSERT_GT(from, 0);
    old.remove(from, old.indexOf("</page>", from) + 8 - from);
    kelvara::test::writeAll(dir.filePath(kRoomTemplate), old);
    ProjectReports reports(f.doc, dir.path());
    reports.buildRoomReport();
    // The old template prints one page fewer and has no balance objects to fill.
    EXPECT_EQ(reports.frxReport1.pages().size(), withSection - 1);
    EXPECT_FALSE(reports.frxReport1.findObject("BalanceSensible", ReportObjectKind::Text));
}

TEST(RoomInputs, LightingGivesTheSpecificLoadAndTheGainPerSquareMetreOfFloor)
{
    // the gain per m² is the specific load times the type and placement factors; a placement
    // stored with the misspelling of earlier versions keeps its factor
    const struct {
        const char *type, *place;
        int load;
        const char *perMetre;
    } cases[] = {
        {"Люминисцентные лампы", "В подвесном невентилируемом потолке", 40, "22"},
        {"Лампы накаливания", "В вентилируемом потолке с вытяжкой через плафон", 70, "32,9"},
        {"Люминисцентные лампы", "Лампы установлены вне пределов помещения", 10, "2,2"},
        {"Люминисцентные лампы", "Лампы установленны вне пределов помещения ", 10, "2,2"},
    };
    for (const auto &c : cases) {
        Table room;
        defineRoomQuery(room);
        room.append();
        room.setValue("R_TIPLAMP", QString::fromUtf8(c.type));
        room.setValue("R_LAMPPLACE", QString::fromUtf8(c.place));
        room.setValue("R_LAMPINT", c.load);
        room.setValue("R_AREA", 24.0);
        room.post();
        QMap<QString, QString> lines;
        for (const InputLine &l : roomInputLines(room))
            lines.insert(l.name, l.value);
        EXPECT_EQ(lines.value("Удельная мощность светильников, Вт/м²"), QString::number(c.load)) << c.place;
        EXPECT_EQ(lines.value("Теплопритоки от освещения на 1 м² пола, Вт/м²"), QString::fromUtf8(c.perMetre))
            << c.place;
        // The lighting gain is the 24 m² floor area times the specific gain per m².
        EXPECT_NEAR(HeatGainCalculator::lampOf(room), 24 * HeatGainCalculator::lampSpecificOf(room), 1e-9);
    }
}
