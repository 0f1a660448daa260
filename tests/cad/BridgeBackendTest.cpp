// The bridge backend against kelvara-cad-sim through the real socket: no bridge, a drawing's
// path and name, a command sent and its events in order, variables, malformed lines and unknown
// events ignored, a bridge that never answers dropped after the timeout, a bridge that goes away
// reported as lost; the socket private to the user (0700 folder, 0600 socket) and a bridge served by
// another user refused with a message.

#include "cad/BridgeBackend.h"
#include "cad/CadLink.h"
#include "model/ProjectModel.h"
#include "platform/Table.h"
#include "support/ScriptedPrompt.h"
#include "support/CadSimProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace kelvara;
using kelvara::test::CadSimProcess;

TEST(BridgeBackend, NoBridgeIsAnError)
{
    BridgeBackend backend(QStringLiteral("kelvara-cad-test-nobody-here"), 500);
    EXPECT_THROW(backend.runningApplication(), CadError);
}

TEST(BridgeBackend, DrawingsCommandsEventsAndBadLinesThroughTheSimulator)
{
    CadSimProcess sim;
    ASSERT_TRUE(sim.start({QStringLiteral("--drawing"), QStringLiteral("C:\\proj\\plan.dwg"), QStringLiteral("--dist"),
                           QStringLiteral("875")}));
    BridgeBackend backend(sim.server, 3000);
    auto app = backend.runningApplication();
    auto doc = app->activeDocument();
    EXPECT_EQ(doc->path(), QStringLiteral("C:\\proj"));
    EXPECT_EQ(doc->name(), QStringLiteral("plan.dwg"));
    EXPECT_EQ(doc->application()->windowHandle(), 4242);
    EXPECT_NO_THROW(app->setVisible(true));
    EXPECT_EQ(doc->getVariable(QStringLiteral("LASTPROMPT")).toString(), QStringLiteral("Command:"));
    EXPECT_THROW(doc->getVariable(QStringLiteral("NOSUCHVAR")), CadError);

    QStringList events;
    QObject::connect(doc.get(), &CadDocument::beginCommand,
                     [&](const QString &n) { events << QStringLiteral("B") + n; });
    QObject::connect(doc.get(), &CadDocument::endCommand, [&](const QString &n) {
        events << QStringLiteral("E") + n;
        // a call from inside an event handler is answered
        events << doc->getVariable(QStringLiteral("DISTANCE")).toString();
    });
    QObject::connect(doc.get(), &CadDocument::beginClose, [&] { events << QStringLiteral("close"); });
    doc->attach();
    doc->sendCommand(QStringLiteral("_dist\r"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return events.size() >= 3; }, 5000));
    EXPECT_EQ(events, (QStringList{QStringLiteral("BDIST"), QStringLiteral("EDIST"), QStringLiteral("875")}));

    // lines the link does not understand are ignored; the connection goes on
    for (const char *bad : {"raw garbage", R"(raw {"event":"Explode","doc":1})", R"(raw {"id":99999,"result":{}})",
                            R"(raw {"event":"EndCommand","doc":1})"})
        EXPECT_EQ(sim.run(QString::fromUtf8(bad)), QStringLiteral("ok"));
    // an over-long line is dropped whole, up to its end
    EXPECT_EQ(sim.run(QStringLiteral("raw {\"event\":\"BeginClose\",\"doc\":1,\"pad\":\"") + QString(100000, u'x') +
                      QStringLiteral("\"}")),
              QStringLiteral("ok"));
    EXPECT_EQ(sim.run(QStringLiteral("run LINE")), QStringLiteral("ok"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return events.size() >= 6; }, 5000));
    EXPECT_EQ(events.mid(3, 2), (QStringList{QStringLiteral("BLINE"), QStringLiteral("ELINE")}));
    EXPECT_EQ(doc->name(), QStringLiteral("plan.dwg"));

    // a detached drawing sends nothing more: the events of the line drawn while detached would
    // come before the close that follows on the same connection, and none do
    doc->detach();
    EXPECT_EQ(sim.run(QStringLiteral("run LINE")), QStringLiteral("ok"));
    doc->attach();
    EXPECT_EQ(sim.run(QStringLiteral("close")), QStringLiteral("ok: closed plan.dwg"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return events.last() == QStringLiteral("close"); }, 5000));
    EXPECT_EQ(events.size(), 7) << events.join(u' ').toStdString();
    EXPECT_THROW(app->activeDocument(), CadError);
    EXPECT_THROW(doc->name(), CadError);

    // the bridge goes away: the attached drawing is lost and calls fail at once
    QSignalSpy lost(doc.get(), &CadDocument::lost);
    sim.process.kill();
    EXPECT_TRUE(QTest::qWaitFor([&] { return lost.count() == 1; }, 5000));
    EXPECT_THROW(doc->name(), CadError);
    EXPECT_THROW(backend.runningApplication(), CadError);
}

TEST(BridgeBackend, ASimulatorOfTheTestsLeavesNoSocketBehindWhenKilled)
{
    QString path;
    {
        CadSimProcess sim;
        ASSERT_TRUE(sim.start({}));
        path = bridgeSocketPath(sim.server);
        EXPECT_EQ(sim.socketPath, path);
        ASSERT_TRUE(QFileInfo::exists(path));
        sim.process.kill();
        sim.process.waitForFinished(3000);
    }
    EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
}

TEST(BridgeBackend, ABridgeThatDoesNotAnswerIsDroppedAfterTheTimeout)
{
    QLocalServer silent;
    const QString name = QStringLiteral("kelvara-cad-test-silent-%1").arg(QCoreApplication::applicationPid());
    const QString path = bridgeSocketPath(name);
    ASSERT_FALSE(path.isEmpty());
    QLocalServer::removeServer(path);
    ASSERT_TRUE(silent.listen(path));
    BridgeBackend backend(name, 300);
    QElapsedTimer t;
    t.start();
    EXPECT_THROW(backend.runningApplication(), CadError);
    EXPECT_LT(t.elapsed(), 3000);
}

#ifdef Q_OS_UNIX
TEST(BridgeBackend, TheSocketIsPrivateToTheUser)
{
    // a runtime folder open to others is not taken; the private folder of the temporary one is
    QTemporaryDir open;
    ASSERT_TRUE(QFile::setPermissions(open.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                       QFile::ReadOther | QFile::WriteOther | QFile::ExeOther));
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(open.path()));
    const QString folder = bridgeSocketFolder();
    EXPECT_NE(folder, open.path());
    qputenv("XDG_RUNTIME_DIR", saved);
    if (saved.isEmpty())
        qunsetenv("XDG_RUNTIME_DIR");

    CadSimProcess sim;
    ASSERT_TRUE(sim.start({QStringLiteral("--drawing"), QStringLiteral("C:\\proj\\plan.dwg")}));
    const QString path = bridgeSocketPath(sim.server);
    EXPECT_TRUE(sim.output.first().endsWith(path)) << sim.output.first().toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_uid, ::geteuid());
    ASSERT_EQ(::stat(QFile::encodeName(bridgeSocketFolder()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
    EXPECT_EQ(st.st_uid, ::geteuid());
    // and the program talks to it
    BridgeBackend backend(sim.server, 3000);
    EXPECT_EQ(backend.runningApplication()->activeDocument()->name(), QStringLiteral("plan.dwg"));
}

// A peer that sends a line without end, or requests without reading the replies, is dropped before
// it costs memory; a simulator told to end (SIGTERM) removes its socket file.
TEST(BridgeBackend, TheSimulatorBoundsWhatAPeerCostsAndRemovesItsSocketOnTerminate)
{
    CadSimProcess sim;
    ASSERT_TRUE(sim.start({}));
    const QString path = bridgeSocketPath(sim.server);
    {
        QLocalSocket flood;
        flood.connectToServer(path);
        ASSERT_TRUE(flood.waitForConnected(3000));
        const QByteArray chunk(16 * 1024, 'x');   // no newline, ever
        for (int i = 0; i < 64 && flood.state() == QLocalSocket::ConnectedState; ++i) {
            flood.write(chunk);
            flood.waitForBytesWritten(1000);
            QCoreApplication::processEvents();
        }
        EXPECT_FALSE(sim.waitFor(QStringLiteral("# client dropped: a line longer than 65536 bytes")).isEmpty());
        EXPECT_TRUE(flood.state() == QLocalSocket::UnconnectedState || flood.waitForDisconnected(3000));
    }
    {
        QLocalSocket deaf;   // asks and never reads
        deaf.connectToServer(path);
        ASSERT_TRUE(deaf.waitForConnected(3000));
        const QByteArray request = R"({"id":1,"method":"getVariable","params":{"name":"DWGNAME"}})"
                                   "\n";
        QByteArray many;
        for (int i = 0; i < 2000; ++i)
            many += request;
        for (int round = 0; round < 40 && deaf.state() == QLocalSocket::ConnectedState; ++round) {
            deaf.write(many);
            deaf.waitForBytesWritten(1000);
            QCoreApplication::processEvents();
        }
        EXPECT_FALSE(sim.waitFor(QStringLiteral("# client dropped: more than")).isEmpty());
    }
    ASSERT_TRUE(QFileInfo::exists(path));
    sim.process.terminate();   // SIGTERM
    ASSERT_TRUE(sim.process.waitForFinished(5000));
    EXPECT_EQ(sim.process.exitStatus(), QProcess::NormalExit);
    EXPECT_FALSE(QFileInfo::exists(path));
}

// Without a runtime folder, a fallback name another user took first gives a private folder of a
// random name, the same one for the program and the bridge. Needs the superuser to play the other user.
TEST(BridgeBackend, AFallbackFolderTakenByAnotherUserGivesAPrivateOneOfItsOwn)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a folder of another user needs the superuser";
    QTemporaryDir tmp;
    const QByteArray savedTmp = qgetenv("TMPDIR"), savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    qunsetenv("XDG_RUNTIME_DIR");
    const QString squatted = tmp.path() + QStringLiteral("/kelvara-runtime-") + QString::number(::geteuid());
    ASSERT_TRUE(QDir().mkdir(squatted));
    ASSERT_EQ(::chown(QFile::encodeName(squatted).constData(), 65534, 65534), 0);
    const QString folder = bridgeSocketFolder();
    const QString again = bridgeSocketFolder();
    qputenv("TMPDIR", savedTmp);
    if (savedTmp.isEmpty())
        qunsetenv("TMPDIR");
    if (!savedRuntime.isEmpty())
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(folder.startsWith(squatted + QLatin1Char('-'))) << folder.toStdString();
    EXPECT_EQ(again, folder);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
    EXPECT_EQ(st.st_uid, ::geteuid());
}

TEST(BridgeBackend, ABridgeOfAnotherUserIsRefusedWithAMessage)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "serving as another user needs the superuser";
    // the simulator as user "nobody", in a folder it may write
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther));
    const QString path = dir.filePath(QStringLiteral("bridge"));
    QProcess other;
    other.start(QStringLiteral("setpriv"),
                {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                 QStringLiteral(KELVARA_BIN_DIR "/kelvara-cad-sim"), QStringLiteral("--server"), path,
                 QStringLiteral("--drawing"), QStringLiteral("C:\\proj\\plan.dwg")});
    if (!other.waitForStarted(5000))
        GTEST_SKIP() << "setpriv is not installed";
    bool listening = false;
    for (int i = 0; i < 500 && !listening && other.state() == QProcess::Running; ++i) {
        other.waitForReadyRead(10);
        listening = other.readAllStandardOutput().contains("listening");
    }
    ASSERT_TRUE(listening) << other.readAllStandardError().toStdString();

    Table rooms;
    defineRoomQuery(rooms);
    kelvara::test::ScriptedPrompt prompt;
    CadLink link(std::make_unique<BridgeBackend>(path, 3000), rooms, &prompt);
    link.GetAcadActionExecute();
    EXPECT_FALSE(link.isConnected());
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.messages[0].text,
              QStringLiteral("Связь с AutoCAD отклонена: сокет \"%1\" обслуживает программа другого пользователя "
                             "(nobody). Чертеж может быть подменен.\r\n")
                  .arg(path));
    EXPECT_EQ(prompt.messages[0].caption, QStringLiteral("Ошибка соединения с AutoCAD"));
    EXPECT_EQ(prompt.messages[0].icon, PromptIcon::Error);
    other.kill();
    other.waitForFinished(3000);
}
#endif
