// The project report of a 999-room project (ten floors, every room with results): preparing the
// pages from the shipped templates, and preparing them and writing the PDF. Run by hand:
//   build/bin/bench_reports [--benchmark_repetitions=3]

#include "document/ProjectDocument.h"
#include "document/ProjectJson.h"
#include "reports/ProjectReports.h"
#include "reports/ReportExport.h"
#include "reports/ReportPainter.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace kelvara;

namespace {

// Nobody answers: every question takes its default answer.
class SilentPrompt : public UserPrompt {
public:
    // Every question takes its default answer silently, and each file choice returns an empty
    // path.
    PromptAnswer ask(const PromptMessage &m) override { return m.defaultAnswer; }
    QString chooseOpenFile(const FileChoice &) override { return {}; }
    QString chooseSaveFile(const FileChoice &) override { return {}; }
};

// A 999-room project built in memory, with results filled in, and shared by both benchmarks. The
// reports object is made last, after every room holds its values.
struct BigProject {
    SilentPrompt prompt;
    std::unique_ptr<CalcReferences> refs;
    ProjectDocument doc{&prompt};
    std::unique_ptr<ProjectReports> reports;

    BigProject()
    {
        refs = std::make_unique<CalcReferences>(QStringLiteral(KELVARA_SOURCE_DIR "/data/Xml_db"));
        refs->attach(doc);
        // cities() returns a const table; the cast gives the non-const one that confirmNewProject
        // takes, and first() makes its first row current.
        Table &cities = const_cast<Table &>(refs->cities());
        cities.first();
        doc.beginNewProject();
        doc.confirmNewProject(cities, true);
        for (int f = 0; f < 10; ++f) {
            doc.addFloor(QStringLiteral("%1 этаж").arg(f + 1));
            // The floor name the rooms are added under is the dereferenced result of beginAddRoom.
            const QString floorName = *doc.beginAddRoom();
            // Floors 1 to 9 hold 100 rooms each, e.g. f = 2 gives rooms 201 to 300; the tenth
            // holds rooms 901 to 999, for 999 rooms in all.
            const int first = f * 100 + 1, last = f == 9 ? 999 : f * 100 + 100;
            for (int n = first; n <= last; ++n)
                doc.addRoom(n, QStringLiteral("Помещение %1").arg(n), 22, floorName);
            doc.RoomQuery.locate(QStringLiteral("R_NUM"), first, false, false);
        }
        // results written as they are, without the calculation
        Table &rooms = doc.RoomQuery;
        rooms.beforePost = nullptr;
        for (rooms.first(); !rooms.eof(); rooms.next()) {
            // Rows with R_PARENT 0 are left untouched; only rows with a parent get values.
            if (rooms.asInt(QStringLiteral("R_PARENT")) == 0)
                continue;
            const int n = rooms.asInt(QStringLiteral("R_NUM"));
            rooms.edit();
            // Every value follows from the room number. For room 57, the area is 10 + 57 % 40 =
            // 27, RES_OKNO is 157.25, and RES_STENA is 20.5 + 1 = 21.5.
            rooms.setValue(QStringLiteral("R_AREA"), 10.0 + n % 40);
            rooms.setValue(QStringLiteral("RES_OKNO"), 100.25 + n);
            rooms.setValue(QStringLiteral("RES_STENA"), 20.5 + n % 7);
            rooms.setValue(QStringLiteral("RES_PEOPLE"), 232.5);
            rooms.setValue(QStringLiteral("RES_LAMP"), 120.0);
            rooms.setValue(QStringLiteral("RES_VOZDUX"), 12.3);
            rooms.post();
        }
        reports = std::make_unique<ProjectReports>(doc, QStringLiteral(KELVARA_SOURCE_DIR "/data"));
    }

    // The filter is on only around the room part and off again after it, so RoomQuery stays
    // unfiltered between calls.
    void prepare()
    {
        reports->buildProjectTitle();
        doc.RoomQuery.setFilterText(QString::fromLatin1(kRoomFilter));
        doc.RoomQuery.setFiltered(true);
        reports->buildProjectPart();
        doc.RoomQuery.setFiltered(false);
    }
};

// A function-local static, so the whole setup runs once, on first use, before any timed iteration.
BigProject &project()
{
    static BigProject p;
    return p;
}

void BM_ProjectReportPrepare999Rooms(benchmark::State &state)
{
    BigProject &p = project();
    for (auto _ : state) {
        p.prepare();
        benchmark::DoNotOptimize(p.reports->frxReport1.pages().size());
    }
    state.counters["pages"] = double(p.reports->frxReport1.pages().size());
}

void BM_ProjectReportToPdf999Rooms(benchmark::State &state)
{
    BigProject &p = project();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("project.pdf"));
    for (auto _ : state) {
        p.prepare();
        exportReport(p.reports->frxReport1.pages(), path, ReportFormat::Pdf, QStringLiteral("Общий отчет"));
    }
    state.counters["pages"] = double(p.reports->frxReport1.pages().size());
    // Read after the loop, while the temporary folder still holds the last file written.
    state.counters["kB"] = double(QFileInfo(path).size()) / 1024.0;
}

BENCHMARK(BM_ProjectReportPrepare999Rooms)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectReportToPdf999Rooms)->Unit(benchmark::kMillisecond);

}   // namespace

int main(int argc, char **argv)
{
    // Uses the offscreen platform unless one is set; unlike the project bench, this program needs
    // no environment variable, because the project is built in memory.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
