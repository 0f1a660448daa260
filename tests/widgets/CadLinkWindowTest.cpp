// The CAD link end to end: the main window over the example project and kelvara-cad-sim through
// the real socket. Connecting ticks "Связь с AutoCAD" and shows "АКАД"; the focused width box of
// window 2 offers "Определить длину", whose measurement is stored as typing it would be (rounded
// halves to even, the room recalculated); the roof area box offers "Определить площадь"; a foreign
// command, bad lines from the bridge and a closed drawing store nothing; the link follows the
// active drawing; a command chosen from the menu finds its box still focused. Without a bridge,
// connecting is refused with the message of the link.
// With KELVARA_SCREENSHOT_DIR set, the connected window is pictured at 1280x720.

#include "MainWindowFixture.h"

#include "app/BoundEditors.h"
#include "app/CadCommands.h"
#include "app/RoomEditor.h"
#include "cad/CadLink.h"
#include "document/ProjectJson.h"
#include "support/CadSimProcess.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTest>

using namespace kelvara;
using namespace kelvara::test;

namespace {

QString u(const char *s) { return QString::fromUtf8(s); }

class CadLinkWindowTest : public MainWindowFixture {
protected:
    CadSimProcess sim;
    QByteArray oldBridge = qgetenv("KELVARA_CAD_BRIDGE");

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ScriptedPrompt p;
        ProjectDocument d(&p);
        CalcReferences refs(dir.filePath(QStringLiteral("Xml_db")));
        refs.attach(d);
        importProject(parseProjectJson(readAll(sourcePath(QStringLiteral("examples/office.json")))), d, &refs.cities());
        d.SaveProject(dir.filePath(QStringLiteral("office.qtx2")));
        qputenv("KELVARA_CAD_BRIDGE", sim.server.toUtf8());
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        qputenv("KELVARA_CAD_BRIDGE", oldBridge);
    }

    void openRoom201()
    {
        makeWindow();
        window->openStartupFile(dir.filePath(QStringLiteral("office.qtx2")));
        ASSERT_TRUE(rooms().locate(QStringLiteral("R_NUM"), 201, false, false));
    }
    CadLink &link() { return window->cadCommands()->link(); }
    BoundLineEdit *box(const char *field)
    {
        return window->roomEditor()->findChild<BoundLineEdit *>(QString::fromLatin1(field));
    }
    static void focus(QWidget *w, QEvent::Type type, Qt::FocusReason why = Qt::TabFocusReason)
    {
        QFocusEvent e(type, why);
        QApplication::sendEvent(w, &e);
    }
    double value(const char *field) { return rooms().value(QString::fromLatin1(field)).toDouble(); }
    // Waits until the field holds the value (the bridge's events come through the event loop).
    bool becomes(const char *field, double v)
    {
        return QTest::qWaitFor([&] { return value(field) == v; }, 5000);
    }
    // The user picks the points in the drawing after the window sent the command.
    void measure(const char *command, const QString &simCommand)
    {
        trigger(command);
        ASSERT_TRUE(QTest::qWaitFor([&] { return link().isCommandSent(); }, 2000));
        ASSERT_EQ(sim.run(simCommand), QStringLiteral("ok"));
    }
};

}   // namespace

TEST_F(CadLinkWindowTest, MeasuringIntoTheRoomThroughTheSimulator)
{
    ASSERT_TRUE(sim.start(
        {QStringLiteral("--drawing"), u("C:\\proj\\roof.dwg"), QStringLiteral("--drawing"), u("C:\\proj\\plan.dwg")}));
    openRoom201();
    EXPECT_EQ(window->statusPanelText(1), QString());
    EXPECT_FALSE(window->action(QStringLiteral("GetAcadAction"))->isChecked());
    BoundLineEdit *width = box("R_OKNO2_SHIRINA");
    BoundLineEdit *roof = box("R_KROV_AREA");
    ASSERT_TRUE(width && roof);

    // before connecting the boxes offer nothing
    focus(width, QEvent::FocusIn);
    EXPECT_FALSE(enabled("LineAct"));
    focus(width, QEvent::FocusOut);

    trigger("GetAcadAction");
    EXPECT_TRUE(prompt.messages.empty());
    EXPECT_EQ(window->statusPanelText(1), u("АКАД"));
    EXPECT_TRUE(window->action(QStringLiteral("GetAcadAction"))->isChecked());
    EXPECT_EQ(link().lastDoc(), u("C:\\proj\\plan.dwg"));

    const double before = value("RES_OKNO");
    focus(width, QEvent::FocusIn);
    EXPECT_TRUE(enabled("LineAct"));
    EXPECT_FALSE(enabled("AreaAct"));
    // a menu opening over the box leaves the command enabled for the menu's item
    focus(width, QEvent::FocusOut, Qt::PopupFocusReason);
    EXPECT_TRUE(enabled("LineAct"));

    measure("LineAct", QStringLiteral("dist 875"));
    ASSERT_TRUE(becomes("R_OKNO2_SHIRINA", 0.88));
    EXPECT_EQ(rooms().state(), TableState::Browse);
    const double measured = value("RES_OKNO");
    EXPECT_NE(measured, before);   // recalculated
    EXPECT_EQ(width->text(), QLocale().toString(0.88));
    EXPECT_FALSE(link().isCommandSent());
    measure("LineAct", QStringLiteral("dist 125"));
    ASSERT_TRUE(becomes("R_OKNO2_SHIRINA", 0.12));
    measure("LineAct", QStringLiteral("dist 375"));
    ASSERT_TRUE(becomes("R_OKNO2_SHIRINA", 0.38));
    // the same width typed and posted gives the same result
    rooms().edit();
    rooms().setValue("R_OKNO2_SHIRINA", 0.88);
    rooms().post();
    EXPECT_DOUBLE_EQ(value("RES_OKNO"), measured);

    // a foreign command ends first: nothing stored, and the DIST after it is not taken either
    int ended = 0;   // every command that ends in the drawing lowers the main window
    link().lowerMainWindow = [&ended, lower = link().lowerMainWindow] {
        ++ended;
        lower();
    };
    measure("LineAct", QStringLiteral("run LINE"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended == 1; }, 5000));
    EXPECT_FALSE(link().isCommandSent());
    ASSERT_EQ(sim.run(QStringLiteral("dist 999")), QStringLiteral("ok"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended == 2; }, 5000));
    EXPECT_DOUBLE_EQ(value("R_OKNO2_SHIRINA"), 0.88);

    // malformed lines and unknown events from the bridge change nothing
    const QVector<QVariant> kept = rooms().currentRowValues();
    trigger("LineAct");
    for (const char *bad :
         {"raw garbage", R"(raw {"event":"EndCommand","doc":2})", R"(raw {"event":"Explode","doc":2})",
          R"(raw {"id":1e300,"result":{"value":1e300}})", R"(raw {"event":"EndCommand","doc":2,"command":"DIST")"})
        ASSERT_EQ(sim.run(QString::fromUtf8(bad)), QStringLiteral("ok"));
    // the lines come in order: once the measured width arrives, every bad line before it was read,
    // and the width (with the window's gain) is all that changed
    ASSERT_EQ(sim.run(QStringLiteral("dist 500")), QStringLiteral("ok"));
    ASSERT_TRUE(becomes("R_OKNO2_SHIRINA", 0.5));
    EXPECT_TRUE(link().isConnected());
    const QVector<QVariant> now = rooms().currentRowValues();
    for (int i = 0; i < now.size(); ++i) {
        const QString name = rooms().fieldDef(i).name;
        if (name != u"R_OKNO2_SHIRINA" && name != u"RES_OKNO")
            EXPECT_EQ(now[i], kept[i]) << name.toStdString();
    }

    // the roof area box offers the area command
    focus(width, QEvent::FocusOut);
    EXPECT_FALSE(enabled("LineAct"));
    focus(roof, QEvent::FocusIn);
    EXPECT_TRUE(enabled("AreaAct"));
    measure("AreaAct", QStringLiteral("area 999999.9876"));
    ASSERT_TRUE(becomes("R_KROV_AREA", 1.0));
    trigger("AreaAct");
    ASSERT_EQ(sim.run(u("prompt *Отмена*")), QStringLiteral("ok"));
    ASSERT_EQ(sim.run(QStringLiteral("run AREA")), QStringLiteral("ok"));
    ASSERT_TRUE(becomes("R_KROV_AREA", 0.0));
    // garbage after "Area = " stores nothing
    measure("AreaAct", QStringLiteral("area 12abc.5"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !link().isCommandSent(); }, 5000));
    EXPECT_DOUBLE_EQ(value("R_KROV_AREA"), 0.0);
    focus(roof, QEvent::FocusOut);

    // another drawing becomes active: the link follows within about a second
    ASSERT_EQ(sim.run(QStringLiteral("activate roof.dwg")), u("ok: active roof.dwg"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return link().lastDoc() == u("C:\\proj\\roof.dwg"); }, 2500));
    focus(width, QEvent::FocusIn);
    measure("LineAct", QStringLiteral("dist 2400"));
    ASSERT_TRUE(becomes("R_OKNO2_SHIRINA", 2.4));

    // closing the attached drawing clears the tick and the panel
    ASSERT_EQ(sim.run(QStringLiteral("close")), u("ok: closed roof.dwg"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !link().isConnected(); }, 5000));
    EXPECT_EQ(window->statusPanelText(1), QString());
    EXPECT_FALSE(window->action(QStringLiteral("GetAcadAction"))->isChecked());
    EXPECT_TRUE(enabled("LineAct"));   // until the box loses the focus
    focus(width, QEvent::FocusOut);
    focus(width, QEvent::FocusIn);
    EXPECT_FALSE(enabled("LineAct"));

    // choosing the command again attaches to the drawing now active
    trigger("GetAcadAction");
    EXPECT_EQ(window->statusPanelText(1), u("АКАД"));
    EXPECT_EQ(link().lastDoc(), u("C:\\proj\\plan.dwg"));

    // the bridge goes away in the middle of a measurement
    focus(width, QEvent::FocusOut);
    focus(width, QEvent::FocusIn);
    trigger("LineAct");
    sim.process.kill();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !link().isConnected(); }, 5000));
    EXPECT_FALSE(link().isCommandSent());
    EXPECT_EQ(window->statusPanelText(1), QString());
    EXPECT_DOUBLE_EQ(value("R_OKNO2_SHIRINA"), 2.4);
    EXPECT_TRUE(prompt.messages.empty());

    // connecting again without a bridge is refused
    trigger("GetAcadAction");
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.messages[0].text, u("Не удалось найти открытый чертеж AutoCAD\r\n"));
    EXPECT_EQ(prompt.messages[0].caption, u("Ошибка соединения с AutoCAD"));
    EXPECT_EQ(prompt.messages[0].icon, PromptIcon::Error);
    EXPECT_FALSE(window->action(QStringLiteral("GetAcadAction"))->isChecked());
}

TEST_F(CadLinkWindowTest, ChoosingFromTheMenuLeavesTheFocusInTheBox)
{
    ASSERT_TRUE(sim.start(
        {QStringLiteral("--drawing"), u("C:\\proj\\plan.dwg"), QStringLiteral("--dist"), QStringLiteral("1250")}));
    openRoom201();
    window->show();
    QApplication::setActiveWindow(window.get());
    trigger("GetAcadAction");
    BoundLineEdit *height = box("R_OKNO2_VYSOTA");
    for (QTabWidget *tabs : window->roomEditor()->findChildren<QTabWidget *>())
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(height))
                tabs->setCurrentIndex(i);
    height->setFocus(Qt::MouseFocusReason);
    if (!QTest::qWaitFor([&] { return QApplication::focusWidget() == height; }, 1000))
        GTEST_SKIP() << "the platform gives no keyboard focus";
    EXPECT_TRUE(enabled("LineAct"));

    QMenu *extra = nullptr;
    for (QAction *a : window->menuBar()->actions())
        if (a->text() == u("Дополнительно"))
            extra = a->menu();
    ASSERT_NE(extra, nullptr);
    extra->popup(window->mapToGlobal(QPoint(200, 30)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(extra));
    QCoreApplication::processEvents();   // the focus moves to the menu
    EXPECT_TRUE(enabled("LineAct"));     // the box lost the focus to the menu only for a while
    window->action(QStringLiteral("LineAct"))->trigger();
    extra->close();
    ASSERT_TRUE(becomes("R_OKNO2_VYSOTA", 1.25));
    EXPECT_EQ(QApplication::focusWidget(), height);
    EXPECT_TRUE(enabled("LineAct"));
}

TEST_F(CadLinkWindowTest, NoBridgeRefusesToConnect)
{
    openRoom201();
    trigger("GetAcadAction");
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.messages[0].text, u("Не удалось найти открытый чертеж AutoCAD\r\n"));
    EXPECT_EQ(prompt.messages[0].caption, u("Ошибка соединения с AutoCAD"));
    EXPECT_FALSE(window->action(QStringLiteral("GetAcadAction"))->isChecked());
    EXPECT_EQ(window->statusPanelText(1), QString());
    EXPECT_FALSE(link().checkTimer().isActive());
    focus(box("R_OKNO2_SHIRINA"), QEvent::FocusIn);
    EXPECT_FALSE(enabled("LineAct"));
}

TEST_F(CadLinkWindowTest, ScreenshotOfTheConnectedWindow)
{
    // also the pictures of the CAD lesson (KELVARA_LESSON_DIR, scripts/lesson-pictures)
    const bool lesson = qEnvironmentVariableIsSet("KELVARA_LESSON_DIR");
    const QString out =
        lesson ? qEnvironmentVariable("KELVARA_LESSON_DIR") : qEnvironmentVariable("KELVARA_SCREENSHOT_DIR");
    if (out.isEmpty())
        GTEST_SKIP() << "pictures for review, not a check: set KELVARA_SCREENSHOT_DIR to take them";
    ASSERT_TRUE(sim.start({QStringLiteral("--drawing"), u("C:\\proj\\plan.dwg")}));
    openRoom201();
    window->resize(1280, 720);
    window->show();
    trigger("GetAcadAction");
    BoundLineEdit *width = box("R_OKNO2_SHIRINA");
    // the page of window 2
    for (QTabWidget *tabs : window->roomEditor()->findChildren<QTabWidget *>())
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(width))
                tabs->setCurrentIndex(i);
    width->setFocus();
    focus(width, QEvent::FocusIn);
    measure("LineAct", QStringLiteral("dist 875"));
    ASSERT_TRUE(becomes("R_OKNO2_SHIRINA", 0.88));
    focus(width, QEvent::FocusIn);
    QTest::qWait(100);
    window->grab().save(
        QDir(out).filePath(lesson ? QStringLiteral("lesson7-measured.png") : QStringLiteral("cad-link.png")));
    // the "Дополнительно" menu with the three commands
    QMenu *extra = nullptr;
    for (QAction *a : window->menuBar()->actions())
        if (a->text() == u("Дополнительно"))
            extra = a->menu();
    ASSERT_NE(extra, nullptr);
    extra->popup(window->mapToGlobal(QPoint(200, 30)));
    QTest::qWait(100);
    extra->grab().save(
        QDir(out).filePath(lesson ? QStringLiteral("lesson7-menu.png") : QStringLiteral("cad-link-menu.png")));
    extra->close();
}
