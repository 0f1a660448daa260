/*
 * Builds the room and project reports from template files into the one Report frxReport1, writing
 * texts, chart series and data sets from the project document. SingleReportActExecute and
 * FullReportActExecute are the entry points: each may ask the user through the host, builds, shows
 * a preview and turns any ReportError or std::exception into a message. The room report prepares
 * the title, then loads the room template and prepares again with false. The project report does
 * the same with a filtered room table, and ProjectReportGuard restores the table and windows
 * afterwards. Project loads are computed at most once per project build and shared by the
 * coincident load and balance sections.
 */
#include "reports/ProjectReports.h"

#include "calc/HeatGainCalculator.h"
#include "calc/IdChart.h"
#include "document/HourlyLoads.h"
#include "document/ProjectDocument.h"
#include "platform/NumberText.h"
#include "platform/Rounding.h"
#include "platform/UserPrompt.h"
#include "reports/HeatLossReport.h"
#include "reports/RoomInputs.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSettings>

#include <optional>
#include <utility>

namespace kelvara {
namespace {

using Kind = ReportObjectKind;

// Units carry their own leading space, so 1250 with kWatt reads "1250 Вт".
const QString kWatt = QStringLiteral(" Вт");
const QString kDegree = QStringLiteral(" °C");

// Locates every name first, so that a missing object is reported before anything is written.
std::vector<ReportObject *> locateTexts(Report &r, const QStringList &names)
{
    std::vector<ReportObject *> out;
    out.reserve(size_t(names.size()));
    for (const QString &n : names)
        out.push_back(&r.object(n, Kind::Text));
    return out;
}

// Expands a one-argument pattern over an inclusive range. numbered("Okno%1Kol", 1, 3) gives
// Okno1Kol, Okno2Kol and Okno3Kol, and `from` above `to` gives an empty list.
QStringList numbered(const QString &pattern, int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << pattern.arg(i);
    return out;
}

// The chart's series: three are needed; a template that defines fewer gets the missing ones.
void ensureSeries(ReportObject &chart)
{
    // Defaults are taken by position: a template with one series gets the second and third
    // defaults, never the first.
    static const std::pair<const char *, QColor> defaults[3] = {
        {"Окна", QColor(Qt::red)}, {"Стены", QColor(128, 0, 128)}, {"Кровля", QColor(255, 0, 255)}};
    while (chart.series.size() < 3) {
        // Indexed by the current count, so each added series takes the default of the slot it
        // fills.
        const auto &d = defaults[chart.series.size()];
        chart.series.push_back({QString::fromUtf8(d.first), d.second, {}, {}});
    }
}

// Restores the room table and the windows when the project report ends, however it ends.
class ProjectReportGuard {
public:
    // Disables the main window, shows the preparation notice, locks the tree and disables the room
    // table's controls. Each host callback is optional and is skipped when empty.
    ProjectReportGuard(ProjectDocument &doc, ReportHost &host) : m_doc(doc), m_host(host)
    {
        // Taken before the filter changes the table, so the destructor can return the cursor to
        // the room that was current.
        m_bookmark = doc.RoomQuery.bookmark();
        if (m_host.setMainWindowEnabled)
            m_host.setMainWindowEnabled(false);
        if (m_host.showPreparation)
            m_host.showPreparation();
        if (m_host.lockTree)
            m_host.lockTree(true);
        doc.RoomQuery.disableControls();
    }
    ~ProjectReportGuard()
    {
        Table &rooms = m_doc.RoomQuery;
        // Unfiltering runs first and may throw. The exception is swallowed so that the windows,
        // controls and bookmark are still restored.
        try {
            rooms.setFiltered(false);
        } catch (const std::exception &) {
            // a destructor must not throw; the report's own failure is the one told
        }
        if (m_host.setMainWindowEnabled)
            m_host.setMainWindowEnabled(true);
        rooms.enableControls();
        if (m_host.lockTree)
            m_host.lockTree(false);
        // The bookmark is restored only after unfiltering, so it points into the full table again.
        if (m_bookmark != 0)
            rooms.gotoBookmark(m_bookmark);
        if (m_host.closePreparation)
            m_host.closePreparation();
    }

private:
    ProjectDocument &m_doc;
    ReportHost &m_host;
    // Zero means no bookmark was taken, and the destructor then leaves the cursor where the report
    // put it.
    Bookmark m_bookmark = 0;
};

}   // namespace

ProjectReports::ProjectReports(ProjectDocument &doc, QString programFolder)
    : m_doc(doc), m_programFolder(std::move(programFolder))
{}

QString ProjectReports::templatePath(const char *name) const
{
    // A slash is added only when the folder ends in neither separator. An empty folder yields "/"
    // followed by the name.
    QString folder = m_programFolder;
    if (!folder.endsWith(u'/') && !folder.endsWith(u'\\'))
        folder += u'/';
    return folder + QString::fromLatin1(name);
}

// Hourly values print rounded to 0.1 in the shortest form, e.g. 123.456 as 123.5.
QString ProjectReports::hourlyText(double value, const QLocale &locale)
{
    return formatGeneral(roundTo(value, 1), locale);
}

// Loads the title template and writes the project data into it. When memo18Text is given, Memo18
// must exist in the template and receives that text.
void ProjectReports::fillTitle(const QString *memo18Text)
{
    Report &r = frxReport1;
    r.loadFromFile(templatePath(kTitleTemplate));
    // The picture, the fourteen texts and Memo18 are all located before any write, so a template
    // missing one fails with nothing set.
    ReportObject &picture = r.object(QStringLiteral("Picture5"), Kind::Picture);
    const std::vector<ReportObject *> t =
        locateTexts(r, {QStringLiteral("DataMemo"), QStringLiteral("AdressMemo"), QStringLiteral("CompanyMemo"),
                        QStringLiteral("IspolnitelMemo"), QStringLiteral("MemoCity"), QStringLiteral("MemoTN"),
                        QStringLiteral("MemoSH"), QStringLiteral("MemoT95"), QStringLiteral("MemoT98"),
                        QStringLiteral("MemoMAX"), QStringLiteral("MemoAMPL"), QStringLiteral("MemoMIDMAX"),
                        QStringLiteral("MemoV"), QStringLiteral("MemoVL")});
    ReportObject *memo18 = memo18Text ? &r.object(QStringLiteral("Memo18"), Kind::Text) : nullptr;

    // A logo replaces the template's picture only if the path names an existing file that loads as
    // an image.
    if (!logoPath.isEmpty() && QFileInfo(logoPath).isFile()) {
        QImage logo(logoPath);
        if (!logo.isNull())
            picture.image = logo;
    }
    if (memo18)
        memo18->setText(*memo18Text);

    const Table &project = m_doc.QueryProjectData;
    const TProjectData &pd = m_doc.ProjectData;
    // Without a current project row, every project field reads as an empty string.
    auto field = [&](const char *name) {
        return project.hasCurrent() ? project.asString(QString::fromUtf8(name)) : QString();
    };
    const QLocale loc;
    // t follows the order of the names above: t[0] is DataMemo, t[5] is MemoTN filled from Тр, and
    // t[13] is MemoVL.
    t[0]->setText(field("Дата"));
    t[1]->setText(field("Адрес"));
    t[2]->setText(field("Компания"));
    t[3]->setText(field("Исполнитель"));
    t[4]->setText(field("Город"));
    t[5]->setText(field("Тр") + kDegree);
    // Latitude and humidity go through QString::number, which ignores the locale, unlike the
    // climate figures beside them.
    t[6]->setText(QString::number(pd.CShirota) + QStringLiteral(" °"));
    t[7]->setText(formatGeneral(pd.T_nar95, loc) + kDegree);
    t[8]->setText(formatGeneral(pd.T_nar98, loc) + kDegree);
    t[9]->setText(formatGeneral(pd.T_absMax, loc) + kDegree);
    t[10]->setText(formatGeneral(pd.Ampl, loc) + kDegree);
    t[11]->setText(formatGeneral(pd.T_midMax, loc) + kDegree);
    t[12]->setText(formatGeneral(pd.Vnar, loc) + QStringLiteral(" м/с"));
    t[13]->setText(QString::number(pd.Vlazhnost) + QStringLiteral(" %"));
}

// The title page is prepared first. The room template is then loaded into the same Report, and
// every object is written before the final prepare with false.
void ProjectReports::buildRoomReport()
{
    fillTitle(nullptr);
    Report &r = frxReport1;
    r.prepare(true);

    r.loadFromFile(templatePath(kRoomTemplate));
    // The chart and every required text are located up front, so a template lacking one fails
    // before anything is written.
    ReportObject &chart = r.object(QStringLiteral("FxChart"), Kind::Chart);
    QStringList envelopeNames;
    envelopeNames << numbered(QStringLiteral("OknoOrient%1"), 1, 3) << numbered(QStringLiteral("StenaOrient%1"), 1, 3)
                  << QStringLiteral("OrientKrov") << numbered(QStringLiteral("Okno%1Kol"), 1, 3)
                  << numbered(QStringLiteral("Stena%1Kol"), 1, 3) << QStringLiteral("KrovKol")
                  << numbered(QStringLiteral("ShirinaOkno%1"), 1, 3) << numbered(QStringLiteral("ShirinaStena%1"), 1, 3)
                  << QStringLiteral("ShirinaKrov") << numbered(QStringLiteral("VysotaOkno%1"), 1, 3)
                  << numbered(QStringLiteral("VysotaStena%1"), 1, 3) << QStringLiteral("VysotaKrov")
                  << numbered(QStringLiteral("AreaOkno%1"), 1, 3) << numbered(QStringLiteral("AreaStena%1"), 1, 3)
                  << QStringLiteral("AreaKrov") << numbered(QStringLiteral("KOkno%1"), 1, 3)
                  << numbered(QStringLiteral("KStena%1"), 1, 3) << QStringLiteral("KKrov") << QStringLiteral("TNar1")
                  << QStringLiteral("TVn1") << numbered(QStringLiteral("Teplo%1"), 1, 7);
    const QStringList roomNames{
        QStringLiteral("RoomNumReport"), QStringLiteral("RoomNameReport"), QStringLiteral("RoomNarMemo"),
        QStringLiteral("TVnMemo"),       QStringLiteral("AreaMemo"),       QStringLiteral("TotalQMemo"),
        QStringLiteral("QTotalMemo"),    QStringLiteral("QSolnceMemo"),    QStringLiteral("QPeopleMemo"),
        QStringLiteral("QOsvMemo"),      QStringLiteral("QBTMemo"),        QStringLiteral("QFlowMemo")};
    // Only required rows must exist in the template. Their names, the prefix plus each hour from
    // kFirstHour over kHourSlots slots, join the located list.
    const std::vector<HourlyRow> rows = hourlyRows();
    QStringList hourNames;
    for (const HourlyRow &row : rows)
        if (row.required)
            hourNames << numbered(row.prefix + QStringLiteral("%1"), kFirstHour, kFirstHour + kHourSlots - 1);
    QStringList all = envelopeNames;
    all << roomNames << hourNames;
    std::vector<ReportObject *> located = locateTexts(r, all);
    // Maps each located name to its object. set() must only be given names from this list, since
    // value() of an absent key yields null.
    QHash<QString, ReportObject *> obj;
    for (qsizetype i = 0; i < all.size(); ++i)
        obj.insert(all.at(i), located[size_t(i)]);
    auto set = [&](const QString &name, const QString &text) { obj.value(name)->setText(text); };

    const HeatGainState &st = m_doc.CalcState;
    const QLocale loc;

    // chart: the hours and the unrounded hourly values, each followed by ";"
    QString hours, windows, walls, roof;
    // One entry per slot in each string; with kFirstHour 6, the hours string begins "6;7;8;". The
    // gains are unrounded, unlike the hourly table.
    for (int k = 0; k < kHourSlots; ++k) {
        hours += QString::number(kFirstHour + k) + u';';
        windows += formatGeneral(st.WindowHourlyGains[size_t(k)], loc) + u';';
        walls += formatGeneral(st.WallHourlyGains[size_t(k)], loc) + u';';
        roof += formatGeneral(st.RoofHourlyGains[size_t(k)], loc) + u';';
    }
    // Called before indexing, so series 0 to 2 always exist.
    ensureSeries(chart);
    chart.series[0].xSource = hours;
    chart.series[0].ySource = windows;
    chart.series[1].xSource = hours;
    chart.series[1].ySource = walls;
    chart.series[2].xSource = hours;
    chart.series[2].ySource = roof;

    const Table &room = m_doc.RoomQuery;
    // Without a current room, text fields read empty and numbers read 0, so every wall count then
    // reads 0.
    auto f = [&](const QString &name) { return room.hasCurrent() ? room.asString(name) : QString(); };
    auto number = [&](const QString &name) { return room.hasCurrent() ? room.asFloat(name) : 0.0; };
    // Three window and three wall slots. Teplo1 to Teplo3 take the window design gains and Teplo4
    // to Teplo6 the wall gains, while Teplo7 takes the roof result below.
    for (int n = 1; n <= 3; ++n) {
        const QString okno = QStringLiteral("R_OKNO%1_").arg(n);
        const QString stena = QStringLiteral("R_STENA%1_").arg(n);
        set(QStringLiteral("OknoOrient%1").arg(n), f(okno + QStringLiteral("ORIENT")));
        set(QStringLiteral("StenaOrient%1").arg(n), f(stena + QStringLiteral("ORIENT")));
        set(QStringLiteral("Okno%1Kol").arg(n), f(okno + QStringLiteral("NUM")));
        // a wall without an area is no wall: its count reads 0, as that of an empty window
        set(QStringLiteral("Stena%1Kol").arg(n),
            number(stena + QStringLiteral("AREA")) > 0 ? QStringLiteral("1") : QStringLiteral("0"));
        set(QStringLiteral("ShirinaOkno%1").arg(n), f(okno + QStringLiteral("SHIRINA")));
        set(QStringLiteral("ShirinaStena%1").arg(n), f(stena + QStringLiteral("SHIRINA")));
        set(QStringLiteral("VysotaOkno%1").arg(n), f(okno + QStringLiteral("VYSOTA")));
        set(QStringLiteral("VysotaStena%1").arg(n), f(stena + QStringLiteral("VYSOTA")));
        set(QStringLiteral("AreaOkno%1").arg(n), f(okno + QStringLiteral("AREA")));
        set(QStringLiteral("AreaStena%1").arg(n), f(stena + QStringLiteral("AREA")));
        set(QStringLiteral("KOkno%1").arg(n), f(okno + QStringLiteral("K")));
        set(QStringLiteral("KStena%1").arg(n), f(stena + QStringLiteral("K")));
        set(QStringLiteral("Teplo%1").arg(n), formatGeneral(st.WindowDesignGains[size_t(n - 1)], loc));
        set(QStringLiteral("Teplo%1").arg(n + 3), formatGeneral(st.WallDesignGains[size_t(n - 1)], loc));
    }
    set(QStringLiteral("OrientKrov"), QStringLiteral("Г"));
    set(QStringLiteral("KrovKol"), QStringLiteral("1"));
    set(QStringLiteral("ShirinaKrov"), QStringLiteral("-"));
    set(QStringLiteral("VysotaKrov"), QStringLiteral("-"));
    set(QStringLiteral("AreaKrov"), f(QStringLiteral("R_KROV_AREA")));
    set(QStringLiteral("KKrov"), f(QStringLiteral("R_KROV_K")));
    set(QStringLiteral("TNar1"), formatGeneral(m_doc.ProjectData.T_nar, loc));
    set(QStringLiteral("TVn1"), f(QStringLiteral("R_TEMP")));
    set(QStringLiteral("Teplo7"), f(QStringLiteral("RES_KROVLJA")));

    // the captions of these values carry the unit ("Площадь помещения, м²:"): the values do not
    const QString tp =
        m_doc.QueryProjectData.hasCurrent() ? m_doc.QueryProjectData.asString(QStringLiteral("Тр")) : QString();
    set(QStringLiteral("RoomNumReport"), f(QStringLiteral("R_NUM")));
    set(QStringLiteral("RoomNameReport"), f(QStringLiteral("R_NAME")));
    set(QStringLiteral("RoomNarMemo"), tp);
    set(QStringLiteral("TVnMemo"), f(QStringLiteral("R_TEMP")));
    set(QStringLiteral("AreaMemo"), f(QStringLiteral("R_AREA")));
    set(QStringLiteral("TotalQMemo"), f(QStringLiteral("RES_ITOG")));
    set(QStringLiteral("QTotalMemo"), f(QStringLiteral("RES_ITOG")));

    set(QStringLiteral("QPeopleMemo"), f(QStringLiteral("RES_PEOPLE")));
    set(QStringLiteral("QOsvMemo"), f(QStringLiteral("RES_LAMP")));
    set(QStringLiteral("QBTMemo"), f(QStringLiteral("RES_DRUGOE")));
    set(QStringLiteral("QFlowMemo"), f(QStringLiteral("RES_VOZDUX")));
    // The solar gain is the sum of the room's window, wall and roof results, with 0 for each when
    // there is no current room.
    const double solar = number(QStringLiteral("RES_OKNO")) + number(QStringLiteral("RES_STENA")) +
                         number(QStringLiteral("RES_KROVLJA"));
    set(QStringLiteral("QSolnceMemo"), formatGeneral(solar, loc));

    // the hourly table: the rows a template must have, and those it may have
    for (const HourlyRow &row : rows) {
        // Required rows reuse the objects located above. Optional rows are looked up now and
        // skipped where the template lacks the object.
        for (int k = 0; k < kHourSlots; ++k) {
            const QString name = row.prefix + QString::number(kFirstHour + k);
            if (ReportObject *o = row.required ? obj.value(name) : r.findObject(name, Kind::Text))
                o->setText(hourlyText(row.value(st, k), loc));
        }
    }
    // Written after the hourly table and before the input band; it only touches the two peak
    // objects.
    writeRoomPeak(r);

    // the inputs behind the numbers, for the template's "Исходные данные" band where it has one
    fillInputTable(m_roomInputs,
                   roomInputLines(room, equipmentOf(m_doc.RoomEquipment, room.value(QStringLiteral("R_INC")).toInt())));
    // Registered whether or not the template has a band for it, so the band can be added without
    // code changes.
    r.registerDataset(QString::fromLatin1(kRoomInputsDataset), &m_roomInputs);
    writeRoomBalance(r);
    // The room's heat loss lines go into the member m_heatLossLines, because the report holds the
    // data set by pointer until it is prepared.
    writeRoomHeatLoss(r, m_doc, m_heatLossLines);
    r.prepare(false);
}

// Each row gives the object name prefix, whether the template must have the row, and the value at
// slot k.
std::vector<ProjectReports::HourlyRow> ProjectReports::hourlyRows()
{
    // windows, walls and roof as the calculation left them; the total is their sum at each hour
    return {
        {QStringLiteral("QM"), true, [](const HeatGainState &s, int k) { return s.WindowHourlyGains[size_t(k)]; }},
        {QStringLiteral("QMS"), true, [](const HeatGainState &s, int k) { return s.WallHourlyGains[size_t(k)]; }},
        {QStringLiteral("QMK"), true, [](const HeatGainState &s, int k) { return s.RoofHourlyGains[size_t(k)]; }},
        {QStringLiteral("QMT"), false,
         [](const HeatGainState &s, int k) {
             // Summed in long double and narrowed once, so the total row is the sum of the three
             // rows shown.
             return double(static_cast<long double>(s.WindowHourlyGains[size_t(k)]) + s.WallHourlyGains[size_t(k)] +
                           s.RoofHourlyGains[size_t(k)]);
         }},
    };
}

// The room's coincident peak, where the template has its objects: the hour, and the load of all
// kinds of gain at that hour ("—" for a room that takes no heat in at any hour).
void ProjectReports::writeRoomPeak(Report &r)
{
    // Both objects are optional. With neither, the room's hourly load is not computed at all.
    ReportObject *hour = r.findObject(QStringLiteral("PeakHourMemo"), Kind::Text);
    ReportObject *load = r.findObject(QStringLiteral("PeakLoadMemo"), Kind::Text);
    if (!hour && !load)
        return;
    const QLocale loc;
    QString hourText = QStringLiteral("—"), loadText = QStringLiteral("—");
    // Without a current room, or without a peak, both objects print a dash.
    if (m_doc.RoomQuery.hasCurrent()) {
        const HourlyLoad l = hourlyLoadOf(m_doc.CalcState, m_doc.RoomQuery);
        if (l.hasPeak()) {
            hourText = QString::number(l.peakHour);
            // The peak load rounds to 0.1; the hour prints as a whole number.
            loadText = formatGeneral(roundTo(l.peakValue, 1), loc);
        }
    }
    if (hour)
        hour->setText(hourText);
    if (load)
        load->setText(loadText);
}

// Writes a fixed caption into Memo18, so the title template must have that object for the project
// report.
void ProjectReports::buildProjectTitle()
{
    const QString title = QStringLiteral("Отчет теплопритоков по всем помещениям проекта");
    fillTitle(&title);
    frxReport1.prepare(true);
}

void ProjectReports::buildProjectPart()
{
    Report &r = frxReport1;
    // Cleared so this build computes the project loads afresh; writeCoincidentLoad and
    // writeProjectBalance then share the one result.
    m_loads.reset();
    r.loadFromFile(templatePath(kProjectTemplate));
    const std::vector<ReportObject *> t =
        locateTexts(r, {QStringLiteral("Memo_QOKNO"), QStringLiteral("Memo_QSTENA"), QStringLiteral("Memo_QKROV"),
                        QStringLiteral("Memo_PEOPLE"), QStringLiteral("Memo_LAMP"), QStringLiteral("Memo_VOZDUX"),
                        QStringLiteral("Memo_QADD"), QStringLiteral("Memo_QITOG"), QStringLiteral("Memo_FILENAME")});
    const Table &rooms = m_doc.RoomQuery;
    const QLocale loc;
    // an aggregate without a value (no rows at all) counts as 0
    auto agg = [&](int i) { return i < rooms.aggregateCount() ? rooms.aggregateValue(i).toDouble() : 0.0; };
    auto watts = [&](double v) { return formatGeneral(v, loc) + kWatt; };
    // Aggregates do not follow the text order: Memo_VOZDUX takes index 3, Memo_PEOPLE 4 and
    // Memo_LAMP 5.
    t[0]->setText(watts(agg(0)));
    t[1]->setText(watts(agg(1)));
    t[2]->setText(watts(agg(2)));
    t[3]->setText(watts(agg(4)));
    t[4]->setText(watts(agg(5)));
    t[5]->setText(watts(agg(3)));
    t[6]->setText(watts(agg(6)));
    double total = 0;
    // The total adds aggregates 0 to 6, each once, whichever text shows it.
    for (int i = 0; i <= 6; ++i)
        total += agg(i);
    // the building total, rounded to 0.01 W as everywhere it is shown
    const QString designSum = watts(roundTo(total, 2));
    t[7]->setText(designSum);
    t[8]->setText(m_doc.FFileName);
    writeCoincidentLoad(r, designSum);
    writeProjectBalance(r);
    writeProjectHeatLoss(r, m_doc, m_heatLossLines);

    // The filtered room table itself becomes the report's data set, registered after the sections
    // that read it.
    r.registerDataset(QString::fromLatin1(kReportDataset), &m_doc.RoomQuery);
    r.prepare(false);
}

// The building's coincident load, where the template has its objects (a template of its own
// without them prints the rest as before): peak hour and value, the coincidence ratio (the peak
// over the sum of the rooms' design gains) and the hourly totals Memo_QB6..Memo_QB18. The sum of
// the design gains is the building total Memo_QITOG: an older template's Memo_DESIGNSUM repeats
// that text, so the report prints the one sum in one rounding; its Memo_DIVERSITY keeps the
// inverse ratio it was made for.
void ProjectReports::writeCoincidentLoad(Report &r, const QString &designSum)
{
    // Every object here is optional and looked up by name on each call.
    const auto text = [&r](const QString &name) { return r.findObject(name, ReportObjectKind::Text); };
    if (ReportObject *o = text(QStringLiteral("Memo_DESIGNSUM")))
        o->setText(designSum);
    ReportObject *peak = text(QStringLiteral("Memo_PEAK"));
    ReportObject *coincidence = text(QStringLiteral("Memo_COINCIDENCE"));
    ReportObject *diversity = text(QStringLiteral("Memo_DIVERSITY"));
    // With none of the three, nothing further is written, not even the hourly totals, and the
    // loads are not computed.
    if (!peak && !coincidence && !diversity)
        return;
    const QLocale loc;
    // none: the windows cannot be computed; the section says so rather than print a wrong sum
    const std::optional<ProjectLoads> &loads = projectLoadsOnce();
    if (!loads) {
        const QString why = QStringLiteral("не рассчитана: нет таблицы солнечной радиации");
        // Memo_PEAK gives the reason, and the two ratios print a dash.
        for (ReportObject *o : {peak, coincidence, diversity})
            if (o)
                o->setText(o == peak ? why : QStringLiteral("—"));
        return;
    }
    const HourlyLoad &b = loads->building;
    const QString none = QStringLiteral("—");
    if (peak)
        peak->setText(
            b.hasPeak()
                ? QStringLiteral("%1 Вт в %2 ч").arg(formatGeneral(roundTo(b.peakValue, 1), loc)).arg(b.peakHour)
                : none);
    if (coincidence)
        coincidence->setText(b.coincidence() > 0 ? formatFixed(b.coincidence(), 2, loc, Grouping::Plain) : none);
    if (diversity)
        diversity->setText(b.diversity() > 0 ? formatFixed(b.diversity(), 2, loc, Grouping::Plain) : none);
    // Each hourly total is optional on its own, so a template may show only some hours.
    for (int s = 0; s < kHourSlots; ++s)
        if (ReportObject *o = text(QStringLiteral("Memo_QB%1").arg(kFirstHour + s)))
            o->setText(formatGeneral(roundTo(b.total[size_t(s)], 1), loc));
}

// m_loads nests two optionals. An empty outer value means not computed yet, and an empty inner
// value means computing threw. A failure is therefore cached like a result and is not retried
// until buildProjectPart resets m_loads.
const std::optional<ProjectLoads> &ProjectReports::projectLoadsOnce()
{
    if (!m_loads) {
        try {
            m_loads = std::optional<ProjectLoads>(projectLoads(m_doc));
        } catch (const std::exception &) {
            m_loads = std::optional<ProjectLoads>();
        }
    }
    return *m_loads;
}

namespace {

// Only the pressure is rounded, to 0.001 kPa; the other settings print unrounded in the shortest
// form.
QString balanceSettingsText(const BalanceSettings &s, const QLocale &loc)
{
    return QStringLiteral("φ в помещении %1 %; перепад температур притока Δt = %2 К; барометрическое давление %3 кПа "
                          "(%4); коэффициент обвода охладителя β = %5")
        .arg(formatGeneral(s.roomHumidity, loc), formatGeneral(s.supplyDt, loc),
             formatGeneral(roundTo(s.pressure, 3), loc), s.pressureSource(loc), formatGeneral(s.bypassFactor, loc));
}

// The state after the coil and the coil's load, or "—" without a cooling of the outdoor air.
QString coilStateText(const std::optional<CoilProcess> &c, const QLocale &loc)
{
    if (!c)
        return QStringLiteral("—");
    // φ is held as a fraction and printed as a whole percentage, so 0.553 reads 55.
    QString text = QStringLiteral("t = %1 °C; φ = %2 %; d = %3 г/кг; I = %4 кДж/кг")
                       .arg(loc.toString(c->leaving.t, 'f', 1), loc.toString(c->leaving.phi * 100, 'f', 0),
                            loc.toString(c->leaving.d, 'f', 2), loc.toString(c->leaving.i, 'f', 1));
    // The text ends with either dry cooling or the apparatus dew point, never both.
    return text + (c->dry ? QStringLiteral("; сухое охлаждение")
                          : QStringLiteral("; точка росы аппарата %1 °C").arg(loc.toString(c->apparatus.t, 'f', 1)));
}

QString coilLoadText(const std::optional<CoilProcess> &c, const MoistBalance &b, const QLocale &loc)
{
    // Without a coil process, the text explains rather than printing a formula.
    if (!c)
        return QStringLiteral("не требуется или точка П недостижима");
    // Shows the mass flow times the enthalpy drop from the outdoor air to the coil's leaving
    // state, then the coil's own computed load rounded to 0.1.
    return QStringLiteral("%1 кг/с × %2 кДж/кг = %3 Вт")
        .arg(loc.toString(c->massFlow, 'f', 3), loc.toString(b.outdoor.i - c->leaving.i, 'f', 1),
             formatGeneral(roundTo(c->load, 1), loc));
}

// Figures of the balance as the reports print numbers: shortest form, rounded to 0.1; ε whole.
QString tenth(double v, const QLocale &loc) { return formatGeneral(roundTo(v, 1), loc); }
// ε is rounded to a whole number, and a balance without ε prints a dash.
QString epsilonOf(const MoistBalance &b, const QLocale &loc)
{
    return b.epsilon ? formatGeneral(roundTo(*b.epsilon, 0), loc) : QStringLiteral("—");
}

// Uses the same layout as coilStateText, but through formatFixed with no digit grouping.
QString stateLine(const AirState &s, const QLocale &loc)
{
    return QStringLiteral("t = %1 °C; φ = %2 %; d = %3 г/кг; I = %4 кДж/кг")
        .arg(formatFixed(s.t, 1, loc, Grouping::Plain), formatFixed(s.phi * 100, 0, loc, Grouping::Plain),
             formatFixed(s.d, 2, loc, Grouping::Plain), formatFixed(s.i, 1, loc, Grouping::Plain));
}

}   // namespace

// The room's heat and moisture balance and its I-d chart: an optional section of the room
// template (a template without its objects prints as before).
void ProjectReports::writeRoomBalance(Report &r)
{
    // Every object of the section is optional and looked up on each use.
    const auto text = [&r](const char *name) {
        return r.findObject(QString::fromLatin1(name), ReportObjectKind::Text);
    };
    ReportObject *picture = r.findObject(QStringLiteral("IdChartPicture"), ReportObjectKind::Picture);
    static const char *const names[] = {"BalanceSensible", "BalanceLatent", "BalanceMoisture", "BalanceEpsilon",
                                        "BalanceAirflow",  "BalanceParams", "BalanceOutdoor",  "BalanceRoom",
                                        "BalanceSupply",   "BalanceCoil",   "BalanceCoilLoad"};
    // Any single object of the section, text or picture, is enough to compute the balance.
    bool any = picture != nullptr;
    for (const char *n : names)
        any = any || text(n);
    if (!any)
        return;
    const std::optional<MoistBalance> balance = currentRoomBalance(m_doc);
    // Without a balance for the current room, the section's objects keep their template text.
    if (!balance)
        return;
    const MoistBalance &b = *balance;
    const QLocale loc;
    const auto put = [&](const char *name, const QString &value) {
        if (ReportObject *o = text(name))
            o->setText(value);
    };
    put("BalanceSensible", tenth(b.sensible, loc) + kWatt);
    put("BalanceLatent", tenth(b.latent, loc) + kWatt);
    put("BalanceMoisture", tenth(b.moisture, loc) + QStringLiteral(" г/ч"));
    // The unit follows only a numeric ε, so the dash stands alone.
    put("BalanceEpsilon", b.epsilon ? epsilonOf(b, loc) + QStringLiteral(" кДж/кг") : epsilonOf(b, loc));
    put("BalanceAirflow", tenth(b.supplyAirflow, loc) + QStringLiteral(" м³/ч"));
    put("BalanceParams", balanceSettingsText(m_doc.balanceSettings, loc) + QStringLiteral("; ") +
                             outdoorHumidityNote(m_doc.ProjectData));
    put("BalanceOutdoor", stateLine(b.outdoor, loc));
    put("BalanceRoom", stateLine(b.room, loc));
    put("BalanceSupply", b.supply ? stateLine(*b.supply, loc) : QStringLiteral("—"));
    const std::optional<CoilProcess> coil = coilProcess(b, m_doc.balanceSettings);
    put("BalanceCoil", coilStateText(coil, loc));
    put("BalanceCoilLoad", coilLoadText(coil, b, loc));
    if (picture) {
        // 200 dots per inch of the picture's frame
        const QSize pixels(int(picture->rect.width() / 25.4 * 200), int(picture->rect.height() / 25.4 * 200));
        const QString subject =
            QStringLiteral("помещение %1").arg(m_doc.RoomQuery.asString(QStringLiteral("R_NUMNAME")));
        // A frame under one pixel in either direction keeps the template's image.
        if (pixels.width() > 0 && pixels.height() > 0)
            picture->image =
                renderIdChart({subject, b, m_doc.balanceSettings, outdoorHumidityNote(m_doc.ProjectData)}, pixels, loc);
    }
}

// The rooms' balance as the data set frxBalance and the building's line, where the template has
// them (optional).
void ProjectReports::writeProjectBalance(Report &r)
{
    // A fresh table on each run, so no rows carry over from an earlier report. It is registered
    // before the check below, even when the section is absent.
    m_balanceRows = std::make_unique<Table>(QString::fromLatin1(kBalanceDataset));
    Table &t = *m_balanceRows;
    t.setFields({FieldDef::integer(QStringLiteral("R_NUM")), FieldDef::text(QStringLiteral("R_NAME"), 50),
                 FieldDef::text(QStringLiteral("R_TEMP"), 10), FieldDef::text(QStringLiteral("SENSIBLE"), 20),
                 FieldDef::text(QStringLiteral("LATENT"), 20), FieldDef::text(QStringLiteral("MOISTURE"), 20),
                 FieldDef::text(QStringLiteral("EPSILON"), 20), FieldDef::text(QStringLiteral("AIRFLOW"), 20),
                 FieldDef::text(QStringLiteral("SENSIBLE_PEAK"), 20), FieldDef::text(QStringLiteral("LATENT_PEAK"), 20),
                 FieldDef::text(QStringLiteral("TOTAL_PEAK"), 20)});
    r.registerDataset(QString::fromLatin1(kBalanceDataset), &t);
    const auto text = [&r](const char *name) {
        return r.findObject(QString::fromLatin1(name), ReportObjectKind::Text);
    };
    static const char *const names[] = {"Memo_BALPARAMS",   "Memo_BALSENSIBLE", "Memo_BALLATENT",
                                        "Memo_BALMOISTURE", "Memo_BALEPSILON",  "Memo_BALAIRFLOW"};
    // a band over the data set, or its fields printed beside the rooms of frxDBDataset1 (row by row)
    bool usesDataset = false;
    // A field reference reads "[" plus the data set name plus "."; any object whose text contains
    // that opening counts as use.
    const QString fieldMacro = QStringLiteral("[%1.").arg(QString::fromLatin1(kBalanceDataset));
    for (const ReportPage &page : r.templatePages())
        for (const ReportBand &band : page.bands) {
            usesDataset = usesDataset || band.dataset == QLatin1String(kBalanceDataset);
            for (const ReportObject &o : band.objects)
                usesDataset = usesDataset || o.text.contains(fieldMacro);
        }
    bool any = usesDataset;
    for (const char *n : names)
        any = any || text(n);
    // With no band, field reference or named text, the table stays empty and the loads are not
    // computed.
    if (!any)
        return;
    const QLocale loc;
    const auto put = [&](const char *name, const QString &value) {
        if (ReportObject *o = text(name))
            o->setText(value);
    };
    // Written first, then overwritten with the reason if the loads cannot be computed.
    put("Memo_BALPARAMS", balanceSettingsText(m_doc.balanceSettings, loc) + QStringLiteral("; ") +
                              outdoorHumidityNote(m_doc.ProjectData));
    const std::optional<ProjectLoads> &loads = projectLoadsOnce();
    if (!loads) {
        put("Memo_BALPARAMS", QStringLiteral("Баланс не рассчитан: нет таблицы солнечной радиации"));
        return;
    }
    // One row per room entry of the loads, in their order; R_TEMP is rounded to whole degrees.
    for (const RoomLoadEntry &e : loads->rooms) {
        const MoistBalance &b = e.balance;
        t.append();
        t.setValue(QStringLiteral("R_NUM"), e.number);
        t.setValue(QStringLiteral("R_NAME"), e.name);
        t.setValue(QStringLiteral("R_TEMP"), formatFixed(b.room.t, 0, loc, Grouping::Plain));
        t.setValue(QStringLiteral("SENSIBLE"), tenth(b.sensible, loc));
        t.setValue(QStringLiteral("LATENT"), tenth(b.latent, loc));
        t.setValue(QStringLiteral("MOISTURE"), tenth(b.moisture, loc));
        t.setValue(QStringLiteral("EPSILON"), epsilonOf(b, loc));
        t.setValue(QStringLiteral("AIRFLOW"), tenth(b.supplyAirflow, loc));
        const PeakSplit peak = e.peakSplit();
        t.setValue(QStringLiteral("SENSIBLE_PEAK"), tenth(peak.sensible, loc));
        t.setValue(QStringLiteral("LATENT_PEAK"), tenth(peak.latent, loc));
        t.setValue(QStringLiteral("TOTAL_PEAK"), tenth(peak.total, loc));
        t.post();
    }
    // Returns the cursor to the first row so printing starts there.
    t.first();
    const MoistBalance &b = loads->buildingBalance;
    put("Memo_BALSENSIBLE", tenth(b.sensible, loc));
    put("Memo_BALLATENT", tenth(b.latent, loc));
    put("Memo_BALMOISTURE", tenth(b.moisture, loc));
    put("Memo_BALEPSILON", epsilonOf(b, loc));
    put("Memo_BALAIRFLOW", tenth(b.supplyAirflow, loc));
    // The building balance gets the same coil treatment as a room, joined into one line.
    const std::optional<CoilProcess> coil = coilProcess(b, m_doc.balanceSettings);
    put("Memo_BALCOIL", coil ? QStringLiteral("Охлаждение наружного воздуха здания: О %1; Q = G·(I_Н − I_О) = %2")
                                   .arg(coilStateText(coil, loc), coilLoadText(coil, b, loc))
                             : QStringLiteral("Охлаждение наружного воздуха здания: ") + coilLoadText(coil, b, loc));
}

// Without a prompt, the failure is not shown anywhere.
void ProjectReports::reportFailure(ReportHost &host, const QString &message)
{
    if (host.prompt)
        host.prompt->notify(message, QStringLiteral("Ошибка"), PromptIcon::Error);
}

bool ProjectReports::SingleReportActExecute(ReportHost &host)
{
    // Without a current room, nothing runs and the call returns false.
    if (!m_doc.isRoomCurrent())
        return false;
    // Without a prompt, the report runs without asking.
    if (host.prompt) {
        const QString text = QStringLiteral("Запустить генерацию отчета почасовых теплопритоков для помещения \"%1\"?")
                                 .arg(m_doc.RoomQuery.asString(QStringLiteral("R_NUMNAME")).trimmed());
        if (host.prompt->ask({text, QStringLiteral("Подробный отчет"), PromptIcon::Question, PromptButtons::OkCancel,
                              PromptAnswer::Ok}) != PromptAnswer::Ok)
            return false;
    }
    if (host.showPreparation)
        host.showPreparation();
    if (host.setMainWindowEnabled)
        host.setMainWindowEnabled(false);
    // keepPainted serves as the report's progress callback only for this build and is cleared
    // afterwards.
    frxReport1.progress = host.keepPainted;
    // The message is held back until the window is enabled again and the notice is closed, so it
    // shows over a usable main window.
    std::optional<QString> failure;
    try {
        if (host.keepPainted)
            host.keepPainted();
        buildRoomReport();
        if (host.showPreview)
            host.showPreview(frxReport1);
    } catch (const ReportError &e) {
        failure = e.message();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    frxReport1.progress = nullptr;
    if (host.setMainWindowEnabled)
        host.setMainWindowEnabled(true);
    if (host.closePreparation)
        host.closePreparation();
    if (failure) {
        reportFailure(host, *failure);
        return false;
    }
    return true;
}

bool ProjectReports::FullReportActExecute(ReportHost &host)
{
    if (!m_doc.hasProject())
        return false;
    if (host.prompt &&
        host.prompt->ask({QStringLiteral("Запустить генерацию полного отчета?"), QStringLiteral("Полный отчет"),
                          PromptIcon::Question, PromptButtons::OkCancel, PromptAnswer::Ok}) != PromptAnswer::Ok)
        return false;
    // a pending edit of the room row is posted first: the filter needs the table in browse state
    try {
        // A failed post ends the report quietly with false.
        m_doc.RoomQuery.checkBrowseOrPost();
    } catch (const std::exception &) {
        return false;
    }
    frxReport1.progress = host.keepPainted;
    std::optional<QString> failure;
    {
        // The guard's scope ends before the failure is told, so the table, the tree and the main
        // window are restored first.
        ProjectReportGuard guard(m_doc, host);
        try {
            if (host.keepPainted)
                host.keepPainted();
            buildProjectTitle();
            // Set inside the guard, so the destructor unfilters the table on every path, thrown or
            // not.
            m_doc.RoomQuery.setFilterText(QString::fromLatin1(kRoomFilter));
            m_doc.RoomQuery.setFiltered(true);
            buildProjectPart();
            if (host.showPreview)
                host.showPreview(frxReport1);
        } catch (const ReportError &e) {
            failure = e.message();
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
    }
    frxReport1.progress = nullptr;
    if (failure) {
        reportFailure(host, *failure);
        return false;
    }
    return true;
}

// Reads the ImagePath key of the application's default settings; an absent key yields an empty
// string.
QString settingsLogoPath() { return QSettings().value(QStringLiteral("ImagePath")).toString(); }

}   // namespace kelvara
