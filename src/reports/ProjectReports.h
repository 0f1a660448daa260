#pragma once
// ProjectReports: the room report and the project report of the open project.
//
// Both fill the title template (project data and the city's climate values) and then the room or
// the project template, and prepare the pages in that order into the one report object. Nothing
// is computed here: the room part reads the current RoomQuery row and the hourly arrays the
// calculation left for the room calculated last (its peak hour is their sum with the internal and
// air gains at the largest hour) and lists the row's inputs for the "Исходные данные" band; the
// project part lets the template's data band walk the room rows of RoomQuery and writes the seven
// aggregates, their total and the building's coincident load.
//
// The commands ask, show the preparation window, disable the main window, freeze and filter the
// room table (project report), show the preview and restore everything afterwards, also when a
// template or one of its named objects is missing. What they need of the windows comes through
// ReportHost, so the whole road runs without widgets in tests and in kelvara-cli.

#include "calc/HeatGainState.h"
#include "document/HourlyLoads.h"
#include "platform/Table.h"
#include "reports/Report.h"

#include <QLocale>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace kelvara {

class ProjectDocument;
class UserPrompt;

// Template names appended to the program folder.
inline constexpr const char *kTitleTemplate = "Report/tp_report_cr.fr3";
inline constexpr const char *kRoomTemplate = "Report/tp_roomreport_cr.fr3";
inline constexpr const char *kProjectTemplate = "Report/db.fr3";
// The data set the project template's data band walks.
inline constexpr const char *kReportDataset = "frxDBDataset1";
// The rooms' heat and moisture balance, one row per room in the order of frxDBDataset1: R_NUM,
// R_NAME, R_TEMP, SENSIBLE, LATENT, MOISTURE, EPSILON, AIRFLOW, and the gains at the room's peak
// hour SENSIBLE_PEAK, LATENT_PEAK, TOTAL_PEAK (RoomLoadEntry::peakSplit; texts as printed). A band
// over frxDBDataset1 may print them: its row n reads row n here.
inline constexpr const char *kBalanceDataset = "frxBalance";

// What the report commands need of the windows. Every member may be left empty.
struct ReportHost {
    UserPrompt *prompt = nullptr;
    std::function<void(bool enabled)> setMainWindowEnabled;
    std::function<void()> showPreparation;
    std::function<void()> closePreparation;
    std::function<void(bool locked)> lockTree;
    // Shows the prepared report modally; returns when the preview closes.
    std::function<void(Report &report)> showPreview;
    // Called now and then while pages are prepared: keeps the windows painted.
    std::function<void()> keepPainted;
};

class ProjectReports {
public:
    ProjectReports(ProjectDocument &doc, QString programFolder);

    // The report object, reused by every report.
    Report frxReport1;
    // The logo shown in Picture5 of the title part when the file can be read; empty: none.
    QString logoPath;

    QString templatePath(const char *name) const;

    // The title part (steps of both reports): Picture5, then Memo18 when a title is given, then
    // the fourteen texts of the title table. Throws ReportError.
    void fillTitle(const QString *memo18Text);
    // The room report of the current row into frxReport1: title part, then the room part.
    void buildRoomReport();
    // The project report into frxReport1. RoomQuery must be filtered to room rows by the caller
    // (the command does it between the title part and the preparation of its pages).
    void buildProjectTitle();
    void buildProjectPart();

    // The main window's commands "Отчет по помещению..." and "Общий отчет...". False when the
    // user declined or a template failed (then the user was told which file or object).
    bool SingleReportActExecute(ReportHost &host);
    bool FullReportActExecute(ReportHost &host);

    // The hourly table's text of one value: rounded to 0.1 (halves to even), general format.
    static QString hourlyText(double value, const QLocale &locale = QLocale());

private:
    // A row of the room report's hourly table: objects prefix + hour (QM6..QM18), each the value
    // of the hour rounded to 0.1. A template must have the required rows; the others print where
    // it has them.
    struct HourlyRow {
        QString prefix;
        bool required;
        std::function<double(const HeatGainState &, int slot)> value;
    };
    static std::vector<HourlyRow> hourlyRows();
    void writeRoomPeak(Report &r);
    void writeCoincidentLoad(Report &r, const QString &designSum);
    // The heat and moisture balance where the template has its objects (optional).
    void writeRoomBalance(Report &r);
    void writeProjectBalance(Report &r);
    // The project's loads, formed once per project report; none when they cannot be formed.
    const std::optional<ProjectLoads> &projectLoadsOnce();
    void reportFailure(ReportHost &host, const QString &message);

    ProjectDocument &m_doc;
    QString m_programFolder;
    Table m_roomInputs;   // the lines of "Исходные данные" of the room report last built
    std::optional<std::optional<ProjectLoads>> m_loads;
    std::unique_ptr<Table> m_balanceRows;
    Table m_heatLossLines;   // the heat-loss lines of the report last built
};

// The logo path chosen in the settings (ImagePath), or empty.
QString settingsLogoPath();

}   // namespace kelvara
