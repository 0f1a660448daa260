// The file work of the largest project a designer can make (999 rooms), each beside its baseline:
// open, recalculation of every room and save against reading the file's bytes; the project report
// to PDF against a one-page PDF. The project file is made by scripts/bench (KELVARA_BENCH_PROJECT).
//   KELVARA_BENCH_PROJECT=big.qtx2 build/bin/bench_project [--benchmark_filter=...]

#include "document/ProjectDocument.h"
#include "document/ProjectJson.h"
#include "reports/ProjectReports.h"
#include "reports/ReportExport.h"

#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace kelvara;

namespace {

class SilentPrompt : public UserPrompt {
public:
    PromptAnswer ask(const PromptMessage &m) override
    {
        std::fprintf(stderr, "bench_project: %s\n", qPrintable(m.text));
        return m.defaultAnswer;
    }
    QString chooseOpenFile(const FileChoice &) override { return {}; }
    QString chooseSaveFile(const FileChoice &) override { return {}; }
};

QString projectPath() { return qEnvironmentVariable("KELVARA_BENCH_PROJECT"); }

struct OpenProject {
    SilentPrompt prompt;
    CalcReferences refs{QStringLiteral(KELVARA_SOURCE_DIR "/data/Xml_db")};
    ProjectDocument doc{&prompt};

    OpenProject()
    {
        refs.attach(doc);
        if (!doc.LoadProject(projectPath())) {
            std::fprintf(stderr, "bench_project: cannot open %s\n", qPrintable(projectPath()));
            std::exit(1);
        }
    }
};

OpenProject &project()
{
    static OpenProject p;
    return p;
}

void BM_ReadFileBytes(benchmark::State &state)
{
    qint64 size = 0;
    for (auto _ : state) {
        QFile f(projectPath());
        if (!f.open(QIODevice::ReadOnly))
            state.SkipWithError("cannot read the project file");
        const QByteArray bytes = f.readAll();
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.constData());
    }
    state.counters["kB"] = double(size) / 1024.0;
}

void BM_OpenProject(benchmark::State &state)
{
    OpenProject &p = project();
    for (auto _ : state)
        if (!p.doc.LoadProject(projectPath()))
            state.SkipWithError("the project does not open");
    state.counters["rows"] = double(p.doc.RoomQuery.rowCount());
}

void BM_RecalcEveryRoom(benchmark::State &state)
{
    OpenProject &p = project();
    for (auto _ : state)
        benchmark::DoNotOptimize(recalcProject(p.doc));
}

void BM_SaveProject(benchmark::State &state)
{
    OpenProject &p = project();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saved.qtx2"));
    for (auto _ : state)
        p.doc.SaveProject(path);
}

void BM_OnePagePdf(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("one.pdf"));
    for (auto _ : state) {
        QPdfWriter writer(path);
        QPainter painter(&writer);
        painter.drawText(QPointF(100, 100), QStringLiteral("Общий отчет"));
    }
}

void BM_ProjectReportPdf(benchmark::State &state)
{
    OpenProject &p = project();
    ProjectReports reports(p.doc, QStringLiteral(KELVARA_SOURCE_DIR "/data"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("project.pdf"));
    for (auto _ : state) {
        reports.buildProjectTitle();
        p.doc.RoomQuery.setFilterText(QString::fromLatin1(kRoomFilter));
        p.doc.RoomQuery.setFiltered(true);
        reports.buildProjectPart();
        p.doc.RoomQuery.setFiltered(false);
        exportReport(reports.frxReport1.pages(), path, ReportFormat::Pdf, QStringLiteral("Общий отчет"));
    }
    state.counters["pages"] = double(reports.frxReport1.pages().size());
}

BENCHMARK(BM_ReadFileBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenProject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecalcEveryRoom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OnePagePdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectReportPdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (projectPath().isEmpty()) {
        std::fprintf(stderr, "bench_project: set KELVARA_BENCH_PROJECT to a project file (scripts/bench makes one)\n");
        return 2;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
