// The bridge backend against kelvara-cad-sim through the real socket: no bridge, a drawing's
// path and name, a command sent and its events in order, variables, malformed lines and unknown
// events ignored, a bridge that never answers dropped after the timeout, a bridge that goes away
// reported as lost.

#include "cad/BridgeBackend.h"
#include "support/CadSimProcess.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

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
    QObject::connect(doc.get(), &CadDocument::beginCommand, [&](const QString &n) { events << QStringLiteral("B") + n; });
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
    EXPECT_EQ(sim.run(QStringLiteral("raw {\"event\":\"BeginClose\",\"doc\":1,\"pad\":\"") + QString(100000, u'x')
                      + QStringLiteral("\"}")),
              QStringLiteral("ok"));
    EXPECT_EQ(sim.run(QStringLiteral("run LINE")), QStringLiteral("ok"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return events.size() >= 6; }, 5000));
    EXPECT_EQ(events.mid(3, 2), (QStringList{QStringLiteral("BLINE"), QStringLiteral("ELINE")}));
    EXPECT_EQ(doc->name(), QStringLiteral("plan.dwg"));

    // a detached drawing sends nothing more
    doc->detach();
    EXPECT_EQ(sim.run(QStringLiteral("run LINE")), QStringLiteral("ok"));
    QTest::qWait(200);
    EXPECT_EQ(events.size(), 6);
    doc->attach();
    EXPECT_EQ(sim.run(QStringLiteral("close")), QStringLiteral("ok: closed plan.dwg"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return events.last() == QStringLiteral("close"); }, 5000));
    EXPECT_THROW(app->activeDocument(), CadError);
    EXPECT_THROW(doc->name(), CadError);

    // the bridge goes away: the attached drawing is lost and calls fail at once
    QSignalSpy lost(doc.get(), &CadDocument::lost);
    sim.process.kill();
    EXPECT_TRUE(QTest::qWaitFor([&] { return lost.count() == 1; }, 5000));
    EXPECT_THROW(doc->name(), CadError);
    EXPECT_THROW(backend.runningApplication(), CadError);
}

TEST(BridgeBackend, ABridgeThatDoesNotAnswerIsDroppedAfterTheTimeout)
{
    QLocalServer silent;
    const QString name = QStringLiteral("kelvara-cad-test-silent-%1").arg(QCoreApplication::applicationPid());
    QLocalServer::removeServer(name);
    ASSERT_TRUE(silent.listen(name));
    BridgeBackend backend(name, 300);
    QElapsedTimer t;
    t.start();
    EXPECT_THROW(backend.runningApplication(), CadError);
    EXPECT_LT(t.elapsed(), 3000);
}
