// How quickly the main window answers the user with the largest project a designer can make (999
// rooms), measured through the real window under the platform in use (offscreen by default):
//   selection  each room selected in turn through the building tree, to the repainted editor,
//              charts and peak line (every selection timed; p50 and p95);
//   edit       a window width typed and the box left, to the repainted result box, chart and pie
//              (the leaving timed; p95);
//   city       a change of city with the progress window shown, from the OK button to the
//              repainted window (total time; the median of a few changes, Сочи and Москва in turn).
// The project file is made by scripts/bench (KELVARA_BENCH_PROJECT); the reference tables are a
// copy of data/Xml_db in a scratch folder, so edits written back at the end touch nothing kept.
// Prints one line per figure, "<name> <ms>" (wall time; "_cpu_" the CPU time of the process), and
// the samples' count:
//   KELVARA_BENCH_PROJECT=big.qtx2 build/bin/bench_responsiveness [--rooms N] [--edits N] [--cities N]

#include "app/MainWindow.h"
#include "app/RoomEditor.h"
#include "app/BoundEditors.h"
#include "document/ProjectDocument.h"
#include "model/widgets/BuildingTreeModel.h"
#include "model/widgets/BuildingTreeView.h"
#include "model/widgets/CityPicker.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFocusEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

using namespace kelvara;

namespace {

// Nobody answers: every question takes its default answer and is told on stderr.
class SilentPrompt : public UserPrompt {
public:
    PromptAnswer ask(const PromptMessage &m) override
    {
        std::fprintf(stderr, "bench_responsiveness: %s\n", qPrintable(m.text));
        return m.defaultAnswer;
    }
    QString chooseOpenFile(const FileChoice &) override { return {}; }
    QString chooseSaveFile(const FileChoice &) override { return {}; }
};

// Counts the paints of the widgets, so that the events are run until a pass paints nothing more.
class PaintCounter : public QObject {
public:
    using QObject::QObject;
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

PaintCounter *g_paints = nullptr;

// Runs what the last action queued (deferred lines, layout, update requests) until the window is
// painted and a pass paints nothing more.
void settle()
{
    for (int pass = 0; pass < 50; ++pass) {
        const int before = g_paints->paints;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (pass >= 1 && g_paints->paints == before)
            return;
    }
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const double pos = p * double(v.size() - 1);
    const size_t lo = size_t(pos);
    const size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (pos - double(lo));
}

double msSince(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// The CPU time of the process in ms: on a machine shared with other work the wall time of an
// answer waits for the CPU, its CPU time does not.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

int intArg(int argc, char **argv, const char *name, int fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], name) == 0)
            return std::atoi(argv[i + 1]);
    return fallback;
}

}   // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QApplication app(argc, argv);
    const QString project = qEnvironmentVariable("KELVARA_BENCH_PROJECT");
    if (project.isEmpty()) {
        std::fprintf(stderr,
                     "bench_responsiveness: set KELVARA_BENCH_PROJECT to a project file (scripts/bench makes one)\n");
        return 2;
    }
    const int edits = intArg(argc, argv, "--edits", 200);
    const int cities = intArg(argc, argv, "--cities", 3);
    // fewer selections for a profile of the rest; every room by default
    const int maxRooms = intArg(argc, argv, "--rooms", 1 << 30);

    QTemporaryDir dir;
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, dir.filePath(QStringLiteral("settings")));
    const QString settingsFile = dir.filePath(QStringLiteral("settings.conf"));
    QSettings(settingsFile, QSettings::IniFormat).setValue(QStringLiteral("IsAutoRunTips"), 0);
    const QDir source(QStringLiteral(KELVARA_SOURCE_DIR "/data/Xml_db"));
    QDir().mkpath(dir.filePath(QStringLiteral("Xml_db")));
    for (const QString &f : source.entryList({QStringLiteral("*.xml")}, QDir::Files))
        QFile::copy(source.filePath(f), dir.filePath(QStringLiteral("Xml_db/") + f));

    SilentPrompt prompt;
    MainWindowOptions o;
    o.prompt = &prompt;
    o.programFolder = dir.path();
    o.dataFolder = dir.filePath(QStringLiteral("Xml_db"));
    o.layoutFile = dir.filePath(QStringLiteral("layout.dat"));
    o.settingsFile = settingsFile;
    MainWindow window(o);
    g_paints = new PaintCounter(&app);
    app.installEventFilter(g_paints);

    window.resize(1280, 720);
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    if (!window.document().LoadProject(project)) {
        std::fprintf(stderr, "bench_responsiveness: cannot open %s\n", qPrintable(project));
        return 1;
    }
    window.projectTabs()->setCurrentIndex(1);   // "Помещения"
    settle();

    // Every room node of the tree, in tree order.
    BuildingTreeView *tree = window.buildingTree();
    BuildingTreeModel *model = tree->treeModel();
    std::vector<QPersistentModelIndex> roomNodes;
    for (int f = 0; f < model->rowCount(); ++f) {
        const QModelIndex floor = model->index(f, 0);
        for (int r = 0; r < model->rowCount(floor); ++r)
            roomNodes.emplace_back(model->index(r, 0, floor));
    }
    if (roomNodes.empty()) {
        std::fprintf(stderr, "bench_responsiveness: the tree shows no rooms\n");
        return 1;
    }
    // one untimed round first: what is built on the first showing is not what a selection costs
    tree->setCurrentIndex(roomNodes.back());
    settle();

    // ---- Selection ------------------------------------------------------------------------------
    std::vector<double> selection, selectionCpu;
    for (const QPersistentModelIndex &node : roomNodes) {
        if (int(selection.size()) >= maxRooms)
            break;
        QElapsedTimer t;
        t.start();
        const double cpu = cpuMs();
        tree->setCurrentIndex(node);
        settle();
        selection.push_back(msSince(t));
        selectionCpu.push_back(cpuMs() - cpu);
    }
    if (!window.document().isRoomCurrent())
        std::fprintf(stderr, "bench_responsiveness: the last selection left no room current\n");

    // ---- Edit -----------------------------------------------------------------------------------
    RoomEditor *editor = window.roomEditor();
    auto *width = editor->findChild<BoundLineEdit *>(QStringLiteral("R_OKNO1_SHIRINA"));
    QWidget *windowPage = editor->findChild<QWidget *>(QStringLiteral("WindowPage1"));
    if (!width || !windowPage) {
        std::fprintf(stderr, "bench_responsiveness: no window width box\n");
        return 1;
    }
    std::vector<double> edit, editCpu;
    for (int i = 0; i < edits; ++i) {
        tree->setCurrentIndex(roomNodes[size_t(i) % roomNodes.size()]);
        window.roomEditorTabs()->setCurrentWidget(windowPage);
        settle();
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(width, &in);
        width->selectAll();
        QTest::keyClicks(width, i % 2 ? QStringLiteral("1,5") : QStringLiteral("2,5"));
        settle();
        QElapsedTimer t;
        t.start();
        const double cpu = cpuMs();
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(width, &out);
        settle();
        edit.push_back(msSince(t));
        editCpu.push_back(cpuMs() - cpu);
    }

    // ---- Change of city -------------------------------------------------------------------------
    std::vector<double> city, cityCpu;
    QString target;
    QElapsedTimer cityTimer;
    double cityCpuStart = 0;
    window.runDialog = [&](QDialog &d) {
        auto *picker = d.findChild<CityPicker *>();
        auto *ok = d.findChild<QPushButton *>(QStringLiteral("OkButton"));
        if (d.objectName() != QLatin1String("ChangeCityDialog") || !picker || !ok) {
            std::fprintf(stderr, "bench_responsiveness: not the change-of-city dialog\n");
            return int(QDialog::Rejected);
        }
        d.setResult(QDialog::Rejected);
        d.show();
        (void)QTest::qWaitForWindowExposed(&d);
        picker->searchBox()->setText(target);
        settle();
        cityTimer.start();
        cityCpuStart = cpuMs();
        ok->click();
        d.hide();
        return d.result();
    };
    for (int i = 0; i < cities; ++i) {
        target = i % 2 ? QStringLiteral("Москва") : QStringLiteral("Сочи");
        window.changeCityCommand();
        settle();
        city.push_back(msSince(cityTimer));
        cityCpu.push_back(cpuMs() - cityCpuStart);
        const QString now = window.document().QueryProjectData.asString(QStringLiteral("Город"));
        if (now != target)
            std::fprintf(stderr, "bench_responsiveness: the city is %s, not %s\n", qPrintable(now), qPrintable(target));
    }

    std::printf("rooms %zu\nedits %zu\ncities %zu\n", selection.size(), edit.size(), city.size());
    std::printf("selection_p50 %.3f\nselection_p95 %.3f\nselection_max %.3f\n", percentile(selection, 0.5),
                percentile(selection, 0.95), percentile(selection, 1.0));
    std::printf("edit_p50 %.3f\nedit_p95 %.3f\nedit_max %.3f\n", percentile(edit, 0.5), percentile(edit, 0.95),
                percentile(edit, 1.0));
    std::printf("city_median %.3f\ncity_max %.3f\n", percentile(city, 0.5), percentile(city, 1.0));
    std::printf("selection_cpu_p50 %.3f\nselection_cpu_p95 %.3f\nedit_cpu_p95 %.3f\ncity_cpu_median %.3f\n",
                percentile(selectionCpu, 0.5), percentile(selectionCpu, 0.95), percentile(editCpu, 0.95),
                percentile(cityCpu, 0.5));
    std::fflush(stdout);
    // nothing of the run is kept: the edited project is dropped unsaved
    window.document().SetModified(false);
    return 0;
}
