#pragma once
// kelvara-cad-sim run as a child process on a server name of its own; commands are written to its
// standard input and each waits for the simulator's answer line. However the simulator ends (a
// test kills it to play a crash), its socket file is removed with the object.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QProcess>
#include <QStringList>
#include <QUuid>

namespace kelvara::test {

class CadSimProcess {
public:
    QProcess process;
    QString server = QStringLiteral("kelvara-cad-test-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    QStringList output;   // every line the simulator wrote
    QString socketPath;   // the socket file the simulator serves, from its "listening" line

    // Starts the simulator and waits until it serves; false if it did not come up.
    bool start(const QStringList &arguments)
    {
        process.setProgram(QStringLiteral(KELVARA_BIN_DIR "/kelvara-cad-sim"));
        process.setArguments(QStringList{QStringLiteral("--server"), server, QStringLiteral("--trace")} + arguments);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start();
        if (!process.waitForStarted(5000))
            return false;
        const QString listening = waitFor(QStringLiteral("listening "));
        socketPath = listening.mid(QStringLiteral("listening ").size());
        return !listening.isEmpty();
    }

    // Runs one command of the simulator; its answer ("ok...", "error: ...").
    QString run(const QString &command)
    {
        process.write(command.toUtf8() + '\n');
        return waitFor(QString(), true);
    }

    // Waits for the next line starting with `prefix` (any answer line when `answer` is set: not a
    // "# " note); empty on timeout. The caller's event loop keeps running meanwhile.
    QString waitFor(const QString &prefix, bool answer = false, int timeoutMs = 5000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            while (process.canReadLine()) {
                const QString line = QString::fromUtf8(process.readLine()).trimmed();
                output << line;
                if (answer ? !line.startsWith(QLatin1String("# ")) : line.startsWith(prefix))
                    return line.isEmpty() ? QStringLiteral(" ") : line;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            process.waitForReadyRead(10);
        }
        return QString();
    }

    ~CadSimProcess()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(3000);
        }
        // a killed simulator cannot remove its socket file itself
        if (!socketPath.isEmpty())
            QLocalServer::removeServer(socketPath);
    }
};

}   // namespace kelvara::test
