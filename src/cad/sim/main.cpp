// kelvara-cad-sim: a drawing simulator that plays the running CAD application for Kelvara's CAD link.
// It serves the bridge protocol on a local socket and takes its own commands from a script file
// and from standard input ("help" lists them).

#include "cad/BridgeBackend.h"
#include "cad/sim/CadSimulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QLocalServer>
#include <QQueue>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

using namespace kelvara;

namespace {

// Runs the simulator's command lines one after the other; "wait MS" pauses between them.
class LineRunner : public QObject {
public:
    explicit LineRunner(CadSimulator &sim) : m_sim(sim) {}
    void add(const QString &line)
    {
        m_lines.enqueue(line);
        if (!m_busy)
            next();
    }

private:
    void next()
    {
        m_busy = false;
        while (!m_lines.isEmpty()) {
            const QString line = m_lines.dequeue().trimmed();
            if (line.startsWith(QLatin1String("wait"), Qt::CaseInsensitive)) {
                m_busy = true;
                QTimer::singleShot(line.section(QLatin1Char(' '), 1).toInt(), this, [this] { next(); });
                return;
            }
            const QString out = m_sim.execute(line);
            if (!out.isEmpty())
                print(out);
        }
    }

public:
    static void print(const QString &text) { std::cout << text.toStdString() << std::endl; }

private:
    CadSimulator &m_sim;
    QQueue<QString> m_lines;
    bool m_busy = false;
};

#ifdef Q_OS_UNIX
// SIGTERM, SIGINT and SIGHUP end the event loop as "quit" does, so the socket file is removed on the
// way out; the handler only writes a byte the loop reads (all it may do).
int g_signalPipe[2] = {-1, -1};

void onTerminate(int)
{
    const char b = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &b, 1);
}

void quitOnTerminate(QCoreApplication &app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] {
        char b;
        [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[0], &b, 1);
        app.quit();
    });
    struct sigaction sa {};
    sa.sa_handler = onTerminate;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int s : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(s, &sa, nullptr);
}
#endif

}   // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kelvara-cad-sim"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Drawing simulator for Kelvara's CAD link. Commands on standard input:\n") +
        CadSimulator::help());
    parser.addHelpOption();
    const QCommandLineOption server({QStringLiteral("s"), QStringLiteral("server")},
                                    QStringLiteral("Local socket name to serve (default: $KELVARA_CAD_BRIDGE or "
                                                   "kelvara-cad-bridge); a name without a folder is placed in "
                                                   "$XDG_RUNTIME_DIR (or a private folder of the temporary one)."),
                                    QStringLiteral("name"), defaultBridgeServerName());
    const QCommandLineOption drawing({QStringLiteral("d"), QStringLiteral("drawing")},
                                     QStringLiteral("Open a drawing (repeatable; the last is active)."),
                                     QStringLiteral("path"));
    const QCommandLineOption dist(QStringLiteral("dist"),
                                  QStringLiteral("Answer the next DIST with this length (repeatable)."),
                                  QStringLiteral("length"));
    const QCommandLineOption area(QStringLiteral("area"),
                                  QStringLiteral("Answer the next AREA with this area text (repeatable)."),
                                  QStringLiteral("area"));
    const QCommandLineOption script(QStringLiteral("script"), QStringLiteral("Run the commands of this file first."),
                                    QStringLiteral("file"));
    const QCommandLineOption trace(QStringLiteral("trace"), QStringLiteral("Print every protocol line."));
    parser.addOptions({server, drawing, dist, area, script, trace});
    parser.process(app);

    CadSimulator sim;
    for (const QString &d : parser.values(drawing))
        sim.execute(QStringLiteral("open ") + d);
    sim.distQueue = parser.values(dist);
    sim.areaQueue = parser.values(area);
    sim.trace = parser.isSet(trace);
    QObject::connect(&sim, &CadSimulator::note, &app,
                     [](const QString &t) { LineRunner::print(QStringLiteral("# ") + t); });
    QObject::connect(&sim, &CadSimulator::quitRequested, &app, &QCoreApplication::quit, Qt::QueuedConnection);

    QString error;
    if (!sim.listen(parser.value(server), &error)) {
        std::cerr << "kelvara-cad-sim: cannot serve " << parser.value(server).toStdString() << ": "
                  << error.toStdString() << std::endl;
        return 1;
    }
    LineRunner::print(QStringLiteral("listening ") + sim.serverName());
#ifdef Q_OS_UNIX
    quitOnTerminate(app);
#endif

    LineRunner runner(sim);
    if (parser.isSet(script)) {
        QFile f(parser.value(script));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            std::cerr << "kelvara-cad-sim: cannot read " << f.fileName().toStdString() << std::endl;
            return 1;
        }
        QTextStream in(&f);
        while (!in.atEnd())
            runner.add(in.readLine());
    }

    // standard input is read on its own thread; each line is run on the main one
    std::thread([&app, &runner] {
        std::string line;
        while (std::getline(std::cin, line)) {
            const QString text = QString::fromStdString(line);
            QMetaObject::invokeMethod(
                &app, [&runner, text] { runner.add(text); }, Qt::QueuedConnection);
        }
    }).detach();

    const int rc = app.exec();
    // the reading thread may still wait on standard input: end without unwinding it
    std::cout.flush();
    QLocalServer::removeServer(sim.serverName());
    std::_Exit(rc);
}
