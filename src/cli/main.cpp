// kelvara-cli: the command line face of Kelvara. Exports a project file as JSON, builds a project
// file from JSON, recalculates the rooms of a project and writes its room and project reports, with
// the rules, reference data and report templates of the program; shows the fields and rows of any
// XML data packet. Exit code 0 on success; otherwise one line on stderr and a non-zero code.

#include "bim/BuildingMapping.h"
#include "bim/GbXmlReader.h"
#include "bim/IfcReader.h"
#include "cli/CliPrompt.h"
#include "model/DataFile.h"
#include "document/BuildingImport.h"
#include "document/HourlyLoads.h"
#include "document/InputChecks.h"
#include "document/ProjectDocument.h"
#include "document/ProjectJson.h"
#include "document/ResultsCsv.h"
#include "platform/AppInfo.h"
#include "platform/DurableFile.h"
#include "platform/EchoText.h"
#include "platform/InstallFolders.h"
#include "platform/InputFile.h"
#include "platform/XmlPacketShow.h"
#include "reports/ProjectReports.h"
#include "reports/ReportExport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kelvara {
namespace {

// A failure of the command: the message is printed as one line.
struct CliFailure {
    QString message;
    int code = 1;
};

const char *kUsage =
    "Использование:\n"
    "  kelvara-cli export FILE.qtx2 [-o OUT.json]   проект в формате JSON (по умолчанию в stdout)\n"
    "  kelvara-cli import IN.json -o FILE.qtx2      файл проекта из JSON; все помещения пересчитываются\n"
    "                                               (-o - : в stdout)\n"
    "  kelvara-cli import MODEL.ifc|MODEL.xml --city NAME -o FILE.qtx2 [--log LOG.json] [--storey NAME]\n"
    "                                               проект из модели здания IFC или gbXML: этажи, помещения,\n"
    "                                               окна, стены и кровля; --log пишет журнал импорта,\n"
    "                                               --storey берет один этаж модели\n"
    "  kelvara-cli recalc FILE.qtx2 [--write]       пересчет всех помещений, результаты в JSON;\n"
    "                                               --write сохраняет их в файл\n"
    "  kelvara-cli report FILE.qtx2 [--room NUMBER] -o OUT   отчет по помещению с номером NUMBER\n"
    "                                               или общий отчет; формат по расширению OUT:\n"
    "                                               .pdf, .html, .odt, .rtf\n"
    "  kelvara-cli results FILE.qtx2 --csv [--hourly] [-o OUT.csv]   результаты помещений в CSV:\n"
    "                                               строка на помещение или, с --hourly, на час\n"
    "  kelvara-cli check FILE.qtx2 [--specific MIN-MAX]   замечания к исходным данным помещений;\n"
    "                                               MIN-MAX: удельная нагрузка, Вт/м² (по умолчанию 20-250)\n"
    "  kelvara-cli table show FILE.xml [--csv]     пакет данных XML: поля и записи в JSON (или CSV)\n"
    "  kelvara-cli --version | --help\n"
    "Параметры:\n"
    "  --data DIR   папка справочных таблиц (по умолчанию Xml_db рядом с программой)\n"
    "  --room-humidity PHI   относительная влажность воздуха в помещении, % (10-90, по умолчанию 50)\n"
    "  --supply-dt DT        перепад температур приточного воздуха, К (1-20, по умолчанию 6)\n"
    "  --pressure P          барометрическое давление, кПа (60-110, по умолчанию 101,325)\n"
    "               (тепловлажностный баланс в recalc, results и report: заданные здесь значения\n"
    "               заменяют значения проекта; проект без своих значений берет эти или значения\n"
    "               по умолчанию)\n";

struct Options {
    QString command;
    QStringList positional;
    QString output;
    QString dataFolder;
    QString room;
    bool write = false;
    bool csv = false;
    bool hourly = false;
    QString specific;
    BalanceSettings balance;
    // the balance values given on the command line: they stand over the project's own
    std::optional<double> roomHumidity, supplyDt, pressure;
    QString city;
    QString log;
    QString storey;
};

// A number of a balance option: "." or "," as the decimal sign; refused outside its range.
double balanceNumber(const QString &option, const QString &text, double lo, double hi, const QString &range)
{
    QString t = text.trimmed();
    t.replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < lo || v > hi)
        throw CliFailure{QStringLiteral("%1: нужно число %2, а не \"%3\"").arg(option, range, text), 2};
    return v;
}

Options parse(const QStringList &args)
{
    Options o;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        auto next = [&]() -> QString {
            if (i + 1 >= args.size())
                throw CliFailure{QStringLiteral("параметру %1 нужно значение").arg(a), 2};
            return args.at(++i);
        };
        if (a == u"-o" || a == u"--output")
            o.output = next();
        else if (a == u"--data")
            o.dataFolder = next();
        else if (a == u"--room")
            o.room = next();
        else if (a == u"--write")
            o.write = true;
        else if (a == u"--csv")
            o.csv = true;
        else if (a == u"--hourly")
            o.hourly = true;
        else if (a == u"--specific")
            o.specific = next();
        else if (a == u"--room-humidity")
            o.roomHumidity = o.balance.roomHumidity =
                balanceNumber(a, next(), BalanceSettings::kMinRoomHumidity, BalanceSettings::kMaxRoomHumidity,
                              BalanceSettings::roomHumidityRange());
        else if (a == u"--supply-dt")
            o.supplyDt = o.balance.supplyDt =
                balanceNumber(a, next(), BalanceSettings::kMinSupplyDt, BalanceSettings::kMaxSupplyDt,
                              BalanceSettings::supplyDtRange());
        else if (a == u"--pressure")
            o.pressure = o.balance.pressure =
                balanceNumber(a, next(), BalanceSettings::kMinPressure, BalanceSettings::kMaxPressure,
                              BalanceSettings::pressureRange());
        else if (a == u"--city")
            o.city = next();
        else if (a == u"--log")
            o.log = next();
        else if (a == u"--storey")
            o.storey = next();
        else if (a.startsWith(u'-') && a.size() > 1)
            throw CliFailure{QStringLiteral("неизвестный параметр: %1").arg(a), 2};
        else if (o.command.isEmpty())
            o.command = a;
        else
            o.positional << a;
    }
    return o;
}

// Line breaks of a message become spaces; control characters it echoes from input are escaped.
QString oneLine(QString s)
{
    s.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return escapeControlCharacters(s.simplified());
}

QString onePath(const Options &o, const QString &what)
{
    if (o.positional.size() != 1)
        throw CliFailure{QStringLiteral("команде %1 нужен один файл: %2").arg(o.command, what), 2};
    return o.positional.first();
}

// The reference tables of the calculation, from --data or Xml_db beside the program.
std::unique_ptr<CalcReferences> loadReferences(const Options &o)
{
    const QString folder = o.dataFolder.isEmpty() ? installDataFolder() + QStringLiteral("/Xml_db") : o.dataFolder;
    try {
        return std::make_unique<CalcReferences>(folder);
    } catch (const TableError &e) {
        throw CliFailure{QStringLiteral("справочные таблицы не загружены: %1").arg(e.message())};
    }
}

void openProject(ProjectDocument &doc, CliPrompt &prompt, const QString &path)
{
    if (!doc.LoadProject(path))
        throw CliFailure{prompt.notices.isEmpty() ? QStringLiteral("не удается открыть файл \"%1\"").arg(path)
                                                  : prompt.notices.first()};
    if (!doc.hasProject())
        throw CliFailure{QStringLiteral("файл \"%1\" не содержит проекта").arg(QDir::toNativeSeparators(path))};
}

// What an output holds: a terminal gets text with its control characters escaped, never raw bytes
// of a project file rewritten.
enum class Output { Binary, Text, Json };

// Whether the output goes to a terminal (standard output or a character device such as /dev/tty).
bool goesToTerminal(const QString &path)
{
#ifdef Q_OS_WIN
    return (path.isEmpty() || path == u"-") && _isatty(_fileno(stdout));
#else
    if (path.isEmpty() || path == u"-")
        return ::isatty(STDOUT_FILENO) != 0;
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISCHR(st.st_mode);
#endif
}

void writeOutput(const QString &path, QByteArray bytes, Output kind = Output::Text)
{
    if (kind == Output::Json)
        bytes = escapeJsonControlCharacters(bytes);
    if (kind != Output::Binary && goesToTerminal(path))
        bytes = escapeControlCharactersKeepingLines(QString::fromUtf8(bytes)).toUtf8();
    if (path.isEmpty() || path == u"-") {
        fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        fflush(stdout);
        return;
    }
    try {
        writeFileDurably(path, bytes);
    } catch (const FileWriteError &e) {
        throw CliFailure{e.message()};
    }
}

void save(ProjectDocument &doc, const QString &path, const FileStamp *unchangedSince = nullptr)
{
    try {
        doc.SaveProject(path, unchangedSince);
    } catch (const DataFileError &e) {
        throw CliFailure{e.message()};
    } catch (const TableError &e) {
        throw CliFailure{e.message()};
    }
}

// A new project file: none of the records of a file it replaces survive. The container is built in
// memory and replaces the target in one step, so an existing target is never missing.
// Earlier versions built an import in a folder ".kelvara-cli-XXXXXX" beside the target and moved the
// old file into it; a killed import left the folder behind. Once the target is written again, such
// a folder holding nothing but copies of it ("old" and the target's name) is removed.
void removeOldImportFolders(const QString &path)
{
    const QFileInfo target(path);
    const QFileInfoList folders = target.absoluteDir().entryInfoList(
        {QStringLiteral(".kelvara-cli-??????")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo &folder : folders) {
        QDir dir(folder.absoluteFilePath());
        const QStringList inside = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        const bool copiesOnly = std::all_of(inside.cbegin(), inside.cend(), [&](const QString &name) {
            return (name == u"old" || name == target.fileName()) && QFileInfo(dir.filePath(name)).isFile();
        });
        if (copiesOnly)
            dir.removeRecursively();
    }
}

void saveFresh(ProjectDocument &doc, const QString &path)
{
    try {
        QByteArray bytes;
        doc.writeProject(bytes);
        if (path == u"-") {
            writeOutput(path, bytes, Output::Binary);
            return;
        }
        writeFileDurably(path, bytes);
        removeOldImportFolders(path);
    } catch (const FileWriteError &e) {
        throw CliFailure{e.message()};
    } catch (const DataFileError &e) {
        throw CliFailure{e.message()};
    } catch (const TableError &e) {
        throw CliFailure{e.message()};
    }
}

// import of a building model (IFC or gbXML): read, map onto floors and rooms, build the project in
// the city
void importModel(ProjectDocument &doc, const Options &o, const QString &path, bool ifc)
{
    if (o.city.trimmed().isEmpty())
        throw CliFailure{ifc ? QStringLiteral("для модели IFC укажите город: --city NAME")
                             : QStringLiteral("для модели gbXML укажите город: --city NAME"),
                         2};
    // the log and the project are two files: one name for both would leave only the log, and a log
    // that cannot be written must not leave a project behind as if the run had succeeded
    const bool toStdout = o.output == u"-";
    if (!o.log.isEmpty()) {
        if (o.log == o.output || (!toStdout && o.log != u"-" &&
                                  QFileInfo(o.log).absoluteFilePath() == QFileInfo(o.output).absoluteFilePath()))
            throw CliFailure{QStringLiteral("журнал импорта (--log) и файл проекта (-o) должны быть разными файлами"),
                             2};
        if (o.log != u"-" && !QFileInfo(QFileInfo(o.log).absolutePath()).isDir())
            throw CliFailure{
                QStringLiteral("Не удается записать журнал импорта \"%1\": папка \"%2\" не существует.")
                    .arg(QDir::toNativeSeparators(o.log), QDir::toNativeSeparators(QFileInfo(o.log).absolutePath()))};
    }
    MappedBuilding building;
    try {
        MapOptions options;
        options.storey = o.storey;
        building = mapBuilding(ifc ? readIfcFile(path) : readGbXmlFile(path), options);
    } catch (const BimError &e) {
        throw CliFailure{e.message()};
    }
    auto refs = loadReferences(o);
    const int cityRow = findCity(refs->cities(), o.city);
    refs->attach(doc);
    importBuilding(building, doc, refs->cities(), cityRow);
    const bool projectExisted = !toStdout && QFileInfo::exists(o.output);
    saveFresh(doc, o.output);
    if (!o.log.isEmpty()) {
        QJsonObject log = importLogJson(building, QDir::toNativeSeparators(path));
        log.insert(QStringLiteral("city"), refs->cities().valueAt(cityRow, 0).toString());
        log.insert(QStringLiteral("project"), QDir::toNativeSeparators(o.output));
        try {
            writeOutput(o.log, QJsonDocument(log).toJson(QJsonDocument::Indented));
        } catch (const CliFailure &) {
            if (!toStdout && !projectExisted && QFileInfo(o.output).isFile())
                QFile::remove(o.output);   // a failing run leaves no project it made
            throw;
        }
    }
    // the summary is text for the user: where the project itself goes to standard output, it goes
    // to standard error, so the project's bytes stay whole
    FILE *summary = toStdout || o.log == u"-" ? stderr : stdout;
    const QByteArray line = QStringLiteral("Импортировано помещений: %1, этажей: %2, замечаний: %3\n")
                                .arg(building.roomCount())
                                .arg(building.floors.size())
                                .arg(building.warnings.size() + building.leftOut.size())
                                .toUtf8();
    fwrite(line.constData(), 1, size_t(line.size()), summary);
    fflush(summary);
}

int run(const QStringList &args)
{
    QTextStream out(stdout);
    if (args.isEmpty() || args.first() == u"--help" || args.first() == u"-h") {
        out << QString::fromUtf8(kUsage);
        return 0;
    }
    if (args.first() == u"--version") {
        out << programName() << ' ' << programVersion() << '\n';
        return 0;
    }
    const Options o = parse(args);
    CliPrompt prompt;
    ProjectDocument doc(&prompt);
    doc.programBalance = o.balance;
    doc.balanceSettings = o.balance;
    // a project opened or imported brings its own balance settings; those given here stand over them
    QObject::connect(&doc, &ProjectDocument::balanceSettingsChanged, &doc, [&doc, &o] {
        BalanceSettings &b = doc.balanceSettings;
        if (o.roomHumidity)
            b.roomHumidity = *o.roomHumidity;
        if (o.supplyDt)
            b.supplyDt = *o.supplyDt;
        if (o.pressure) {
            b.pressure = *o.pressure;
            b.altitude.reset();
        }
    });

    if (o.command == u"export") {
        const QString path = onePath(o, QStringLiteral("FILE.qtx2"));
        openProject(doc, prompt, path);
        writeOutput(o.output, QJsonDocument(exportProject(doc)).toJson(QJsonDocument::Indented), Output::Json);
        return 0;
    }
    if (o.command == u"import") {
        const QString path = onePath(o, QStringLiteral("IN.json"));
        if (o.output.isEmpty())
            throw CliFailure{QStringLiteral("укажите файл проекта: -o FILE.qtx2"), 2};
        // a building model is told by its first bytes: IFC by its ISO-10303-21 header, gbXML as
        // XML (only an ordinary file is looked into: a FIFO would wait for a writer); its reader
        // checks the file itself
        if (QFileInfo(path).isFile()) {
            QFile probe(path);
            if (probe.open(QIODevice::ReadOnly)) {
                const QByteArray head = probe.peek(4096);
                probe.close();
                if (looksLikeIfc(head) || looksLikeXml(head)) {
                    importModel(doc, o, path, looksLikeIfc(head));
                    return 0;
                }
            }
        }
        if (!o.city.isEmpty() || !o.log.isEmpty() || !o.storey.isEmpty()) {
            // a model was meant: say why this file is none (a device, a FIFO, a folder, or bytes
            // that are neither an IFC header nor XML in UTF-8)
            if (!QFileInfo(path).isFile())
                readInputFile(path);   // refuses it naming the cause
            throw CliFailure{QStringLiteral("файл \"%1\" не является моделью здания: нет заголовка IFC "
                                            "(ISO-10303-21) и это не XML в кодировке UTF-8 (gbXML)")
                                 .arg(QDir::toNativeSeparators(path)),
                             2};
        }
        const QJsonObject json = parseProjectJson(readInputFile(path));
        auto refs = loadReferences(o);
        refs->attach(doc);
        importProject(json, doc, &refs->cities());
        saveFresh(doc, o.output);
        return 0;
    }
    if (o.command == u"recalc") {
        const QString path = onePath(o, QStringLiteral("FILE.qtx2"));
        auto refs = loadReferences(o);
        refs->attach(doc);
        // the results go back into the file only if nobody replaced it while it was recalculated
        const FileStamp read = fileStamp(path);
        openProject(doc, prompt, path);
        const QJsonObject results = recalcProject(doc);
        if (o.write)
            save(doc, path, &read);
        writeOutput(o.output, QJsonDocument(results).toJson(QJsonDocument::Indented), Output::Json);
        return 0;
    }
    if (o.command == u"results") {
        const QString path = onePath(o, QStringLiteral("FILE.qtx2"));
        if (!o.csv)
            throw CliFailure{
                QStringLiteral("использование: kelvara-cli results FILE.qtx2 --csv [--hourly] [-o OUT.csv]"), 2};
        auto refs = loadReferences(o);
        refs->attach(doc);
        openProject(doc, prompt, path);
        recalcProject(doc);   // the same results recalc prints
        writeOutput(o.output, resultsCsv(projectLoads(doc), o.hourly));
        return 0;
    }
    if (o.command == u"check") {
        const QString path = onePath(o, QStringLiteral("FILE.qtx2"));
        CheckLimits limits;
        if (!o.specific.isEmpty()) {
            const QStringList range = o.specific.split(u'-');
            bool okLo = false, okHi = false;
            const double lo = range.value(0).toDouble(&okLo), hi = range.value(1).toDouble(&okHi);
            // "nan" and "inf" read as numbers: a range of them would pass every room silently
            if (range.size() != 2 || !okLo || !okHi || !std::isfinite(lo) || !std::isfinite(hi) || lo < 0 || hi < lo)
                throw CliFailure{QStringLiteral("--specific: нужен диапазон MIN-MAX, например 20-250"), 2};
            limits.minSpecific = lo;
            limits.maxSpecific = hi;
        }
        openProject(doc, prompt, path);
        QByteArray text;
        for (const InputWarning &w : checkInputs(doc, limits))
            text += QStringLiteral("Помещение %1: %2\n")
                        .arg(escapeControlCharacters(w.room), escapeControlCharacters(w.reason))
                        .toUtf8();
        if (text.isEmpty())
            text = QStringLiteral("Замечаний нет\n").toUtf8();
        writeOutput(o.output, text);
        return 0;
    }
    if (o.command == u"table") {
        if (o.positional.size() != 2 || o.positional.first() != u"show")
            throw CliFailure{QStringLiteral("использование: kelvara-cli table show FILE.xml [--csv]"), 2};
        const QString path = o.positional.at(1);
        const ShownPacket packet = readAnyXmlPacket(readInputFile(path), QFileInfo(path).fileName());
        if (o.csv)
            writeOutput(o.output, shownPacketToCsv(packet));
        else
            writeOutput(o.output, shownPacketToJson(packet, path), Output::Json);
        return 0;
    }
    if (o.command == u"report") {
        const QString path = onePath(o, QStringLiteral("FILE.qtx2"));
        if (o.output.isEmpty())
            throw CliFailure{QStringLiteral("укажите файл отчета: -o OUT.pdf, .html, .odt или .rtf"), 2};
        const std::optional<ReportFormat> format = reportFormatOf(o.output);
        if (!format)
            throw CliFailure{QStringLiteral("неизвестный формат отчета \"%1\": нужен .pdf, .html, .odt или .rtf")
                                 .arg(QFileInfo(o.output).suffix())};
        auto refs = loadReferences(o);
        refs->attach(doc);
        openProject(doc, prompt, path);
        ProjectReports reports(doc, installDataFolder());
        reports.logoPath = settingsLogoPath();
        QString title;
        try {
            if (!o.room.isEmpty()) {
                bool ok = false;
                const int number = o.room.toInt(&ok);
                Table &rooms = doc.RoomQuery;
                bool found = false;
                if (ok) {
                    for (rooms.first(); !rooms.eof(); rooms.next())
                        if (rooms.asInt(QStringLiteral("R_PARENT")) != 0 &&
                            rooms.asInt(QStringLiteral("R_NUM")) == number) {
                            found = true;
                            break;
                        }
                }
                if (!found)
                    throw CliFailure{QStringLiteral("в проекте нет помещения с номером %1").arg(o.room)};
                // what selecting the room in the building tree computes
                doc.loadPeopleForCurrentRoom();
                doc.calculator().roomSelected(rooms);
                doc.calculator().roomChanged(rooms);
                reports.buildRoomReport();
                title = QStringLiteral("Отчет по помещению %1").arg(rooms.asString(QStringLiteral("R_NUMNAME")));
            } else {
                reports.buildProjectTitle();
                doc.RoomQuery.setFilterText(QString::fromLatin1(kRoomFilter));
                doc.RoomQuery.setFiltered(true);
                reports.buildProjectPart();
                title = QStringLiteral("Общий отчет");
            }
            exportReport(reports.frxReport1.pages(), o.output, *format, title);
        } catch (const ReportError &e) {
            throw CliFailure{e.message()};
        }
        return 0;
    }
    if (o.command.isEmpty())
        throw CliFailure{QStringLiteral("не указана команда"), 2};
    throw CliFailure{QStringLiteral("неизвестная команда: %1").arg(o.command), 2};
}

}   // namespace
}   // namespace kelvara

namespace {

// Qt's own notices (such as a missing runtime folder of the offscreen platform) are not the
// command's output: only our one line goes to stderr.
void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        fprintf(stderr, "%s\n", qPrintable(message));
}

}   // namespace

int main(int argc, char **argv)
{
    // Reports lay out text with fonts and paint pictures: they need the GUI application object,
    // which runs without a screen on the offscreen platform.
    const bool report = argc > 1 && qstrcmp(argv[1], "report") == 0;
    if (report && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietMessages);
    std::unique_ptr<QCoreApplication> app =
        report ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Ostrand"));
    QCoreApplication::setApplicationName(QStringLiteral("Kelvara1.2"));
    QTextStream err(stderr);
    try {
        return kelvara::run(QCoreApplication::arguments().mid(1));
    } catch (const kelvara::CliFailure &f) {
        err << "kelvara-cli: " << kelvara::oneLine(f.message) << '\n';
        return f.code;
    } catch (const kelvara::ProjectJsonError &e) {
        err << "kelvara-cli: " << kelvara::oneLine(e.message()) << '\n';
        return 1;
    } catch (const kelvara::TableError &e) {
        err << "kelvara-cli: " << kelvara::oneLine(e.message()) << '\n';
        return 1;
    } catch (const kelvara::InputFileError &e) {
        err << "kelvara-cli: " << kelvara::oneLine(e.message()) << '\n';
        return 1;
    } catch (const std::exception &e) {
        err << "kelvara-cli: " << kelvara::oneLine(QString::fromLocal8Bit(e.what())) << '\n';
        return 1;
    }
}
