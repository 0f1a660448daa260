// The CAD link's rules against an in-process drawing: connecting and its failure message, the
// measuring commands offered only by their boxes while connected, DIST and AREA converted, rounded
// halves to even and stored in the current room, a foreign command clearing the sent flag, every
// failed measurement leaving the row as it was, closing the drawing, following the active drawing.

#include "cad/CadLink.h"
#include "model/ProjectModel.h"
#include "platform/Table.h"
#include "support/ScriptedPrompt.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kelvara;
using kelvara::test::ScriptedPrompt;

namespace {

// Converts a UTF-8 literal, so the Cyrillic texts in this file compare equal to the link's QString
// values.
QString u(const char *s) { return QString::fromUtf8(s); }

// Declared ahead because FakeDoc keeps a reference to FakeCad, while FakeCad holds FakeDoc
// pointers.
struct FakeCad;

// A fake drawing. Its path, application, sendCommand and getVariable calls throw CadError while
// cad.answering is false; name, attach and detach never do. The tests emit the document's signals
// on it themselves to act out the drawing's events.
class FakeDoc : public CadDocument {
public:
    FakeDoc(FakeCad &cad, QString path, QString name) : cad(cad), m_path(std::move(path)), m_name(std::move(name)) {}
    QString path() override;
    QString name() override { return m_name; }
    std::shared_ptr<CadApplication> application() override;
    void sendCommand(const QString &line) override;
    QVariant getVariable(const QString &name) override;
    // The attached flag records where the link's event sink currently is. The tests check that it
    // moves from one drawing to the next.
    void attach() override { attached = true; }
    void detach() override { attached = false; }

    FakeCad &cad;
    QString m_path, m_name;
    bool attached = false;
};

// The running application with its drawings; what the link asked is recorded.
struct FakeCad {
    bool running = true;
    bool answering = true;   // false: every call of a document fails
    std::vector<std::shared_ptr<FakeDoc>> docs;
    // activeDocument returns this drawing. The tests reassign it to act out the user switching
    // drawings.
    std::shared_ptr<FakeDoc> active;
    // Held as QVariant so that text, empty, huge and non-finite values can be fed in as the
    // drawing's answers.
    QVariant distance = 0.0;
    QVariant lastPrompt = QStringLiteral("Command:");
    // sent records the command lines and read the variable names, each in the order they were
    // called.
    QStringList sent, read;
    bool visible = false;
    // Only calls carrying handle 77, the value windowHandle returns, are counted, so a call with
    // any other handle is not.
    int notTopmost = 0;

    // Opening a drawing also makes it active, so a later connect or timer tick picks it up.
    std::shared_ptr<FakeDoc> open(const QString &path, const QString &name)
    {
        docs.push_back(std::make_shared<FakeDoc>(*this, path, name));
        active = docs.back();
        return active;
    }
};

// A new FakeApp is made on each call. All its state lives in the shared FakeCad, so which instance
// the link holds does not matter.
class FakeApp : public CadApplication {
public:
    explicit FakeApp(FakeCad &cad) : cad(cad) {}
    // Throws both when the application is not running and when no drawing is open. The connect
    // test expects both cases to give the same message.
    std::shared_ptr<CadDocument> activeDocument() override
    {
        if (!cad.running || !cad.active)
            throw CadError(QStringLiteral("no document"));
        return cad.active;
    }
    void setVisible(bool v) override { cad.visible = v; }
    qint64 windowHandle() override { return 77; }
    // The comparison adds 1 for handle 77 and 0 for any other.
    void setWindowNotTopmost(qint64 h) override { cad.notTopmost += h == 77; }
    FakeCad &cad;
};

QString FakeDoc::path()
{
    if (!cad.answering)
        throw CadError(QStringLiteral("gone"));
    return m_path;
}
std::shared_ptr<CadApplication> FakeDoc::application()
{
    if (!cad.answering)
        throw CadError(QStringLiteral("gone"));
    return std::make_shared<FakeApp>(cad);
}
void FakeDoc::sendCommand(const QString &line)
{
    if (!cad.answering)
        throw CadError(QStringLiteral("gone"));
    cad.sent << line;
}
QVariant FakeDoc::getVariable(const QString &name)
{
    if (!cad.answering)
        throw CadError(QStringLiteral("gone"));
    cad.read << name;
    // Every name except DISTANCE gets lastPrompt. So the LASTPROMPT read the link does before
    // DISTANCE (see the sent-command test) returns the prompt.
    return name == QLatin1String("DISTANCE") ? cad.distance : cad.lastPrompt;
}

class FakeBackend : public CadBackend {
public:
    explicit FakeBackend(FakeCad &cad) : cad(cad) {}
    // Throwing here is the "no application" case of the connect test.
    std::shared_ptr<CadApplication> runningApplication() override
    {
        if (!cad.running)
            throw CadError(QStringLiteral("not running"));
        return std::make_shared<FakeApp>(cad);
    }
    FakeCad &cad;
};

// SetUp makes one floor row (R_PARENT 0) and room 101 under it, and leaves the room as the current
// row. Its window-2 width of 1.5 and roof area of 12.0 are the "unchanged" values the tests look
// for. The floor is reached with first().
struct CadLinkTest : ::testing::Test {
    FakeCad cad;
    ScriptedPrompt prompt;
    Table rooms;
    std::unique_ptr<CadLink> link;
    int lowered = 0;

    void SetUp() override
    {
        defineRoomQuery(rooms);
        rooms.append();
        rooms.setValue("R_PARENT", 0);
        rooms.setValue("R_NUMNAME", u("1 этаж"));
        // R_INC is read before post, so the floor's key already exists in insert state and can
        // serve as the room's parent.
        const int floor = rooms.value("R_INC").toInt();
        rooms.post();
        rooms.append();
        rooms.setValue("R_PARENT", floor);
        rooms.setValue("R_NUM", 101);
        rooms.setValue("R_OKNO2_SHIRINA", 1.5);
        rooms.setValue("R_KROV_AREA", 12.0);
        rooms.post();
        link = std::make_unique<CadLink>(std::make_unique<FakeBackend>(cad), rooms, &prompt);
        // The C locale fixes '.' as the decimal separator for the link's number reading.
        link->setLocale(QLocale::c());
        // The hook only counts calls, so the tests can check how many times the main window was
        // lowered.
        link->lowerMainWindow = [this] { ++lowered; };
    }

    // The drawing is opened first so that GetAcadActionExecute finds an active document to attach
    // to.
    void connectTo(const QString &path = u("C:\\proj"), const QString &name = u("plan.dwg"))
    {
        cad.open(path, name);
        link->GetAcadActionExecute();
        ASSERT_TRUE(link->isConnected());
    }
    // This is the drawing the link attached to, as long as the test has not switched drawings
    // since it connected.
    FakeDoc &attached() { return *cad.active; }
    // the user measures in the drawing and the command ends
    void measureLength(int box, const QVariant &distance)
    {
        // Order matters here. The box is focused so it becomes the target, the command is sent,
        // and the value is set before endCommand, because the link reads DISTANCE when the command
        // ends.
        link->editorEntered(box);
        link->LineActExecute();
        cad.distance = distance;
        emit attached().endCommand(QStringLiteral("DIST"));
    }
    void measureArea(const QString &lastPrompt)
    {
        link->editorEntered(8);
        link->AreaActExecute();
        cad.lastPrompt = lastPrompt;
        emit attached().endCommand(QStringLiteral("AREA"));
    }
    // Reads from whatever row is current in the room table.
    double field(const char *name) { return rooms.value(QString::fromLatin1(name)).toDouble(); }
};

}   // namespace

// Lengths are divided by 1000 and rounded to hundredths, with ties going to the even digit. 875
// gives 0.875, a tie between 0.87 and 0.88, so 0.88; 125 gives 0.12 and 375 gives 0.38. Text that
// parses is accepted; text that does not, an empty value or a non-finite value gives nullopt.
// EXPECT_EQ on the optional demands the exact double.
TEST(CadConversions, LengthsAndAreasConvertedAndRoundedHalfToEven)
{
    struct Length {
        QVariant in;
        std::optional<double> metres;
    };
    const Length lengths[] = {
        {875.0, 0.88},
        {125.0, 0.12},
        {375.0, 0.38},
        {1500.0, 1.5},
        {0.0, 0.0},
        {QStringLiteral("875"), 0.88},
        {QStringLiteral("1234.5"), 1.23},
        {QStringLiteral("abc"), std::nullopt},
        {QVariant(), std::nullopt},
        {std::numeric_limits<double>::infinity(), std::nullopt},
        {std::nan(""), std::nullopt},
    };
    for (const Length &c : lengths)
        EXPECT_EQ(distanceInMetres(c.in, QLocale::c()), c.metres) << qPrintable(c.in.toString());
    // text of a number in the user's format
    EXPECT_EQ(distanceInMetres(QStringLiteral("875,5"), QLocale(QLocale::Russian)), 0.88);

    struct Area {
        const char *prompt;
        std::optional<double> squareMetres;
    };
    // The integer part after the first "Area = " is divided by 1,000,000. 999999.9876 keeps
    // 999999, which is 0.999999 and rounds to 1.00. A prompt without "Area = " gives 0 rather than
    // failing. A non-number, or an overflowing number before the fraction, gives nullopt.
    const Area areas[] = {
        {"Area = 999999.9876, Perimeter = 4000.0000", 1.0},   // fraction dropped first, 0.999999 -> 1.00
        {"Area = 1500000.7500, Perimeter = 5000.0000", 1.5},
        {"Area = 1500000", 1.5},      // no fraction at all
        {"Command: *Cancel*", 0.0},   // no "Area = ": 0
        {"", 0.0},
        {"Total Area = 20000000.5", 20.0},   // the first "Area = "
        {"Area = garbage.00", std::nullopt},
        {"Area = 1e400.0", std::nullopt},
    };
    // Where a value is expected it must be present and lie within 0.0051. Where none is expected,
    // presence alone must match.
    for (const Area &c : areas) {
        const auto got = areaInSquareMetres(u(c.prompt), QLocale::c());
        if (c.squareMetres)
            ASSERT_TRUE(got.has_value()) << c.prompt;
        if (got && c.squareMetres)
            EXPECT_NEAR(*got, *c.squareMetres, 0.0051) << c.prompt;
        else
            EXPECT_EQ(got.has_value(), c.squareMetres.has_value()) << c.prompt;
    }
    // exact halves of a hundredth go to the even one
    EXPECT_EQ(areaInSquareMetres(u("Area = 125000.3"), QLocale::c()), 0.12);
    // 375000.9 drops to 375000, which is 0.375, a tie rounded to 0.38. The line above likewise
    // turns 125000.3 into 0.125 and then 0.12.
    EXPECT_EQ(areaInSquareMetres(u("Area = 375000.9"), QLocale::c()), 0.38);
}

// Box numbers 1 to 20 each name a room field, and 0 and 21 lie outside the range. Box 1 has a
// field even though it offers no command.
TEST(CadTargets, NumbersSelectTheirRoomFields)
{
    EXPECT_STREQ(cadTarget(8)->field, "R_KROV_AREA");
    EXPECT_STREQ(cadTarget(9)->field, "R_OKNO1_SHIRINA");
    EXPECT_STREQ(cadTarget(12)->field, "R_OKNO2_VYSOTA");
    EXPECT_STREQ(cadTarget(20)->field, "R_STENA3_VYSOTA");
    EXPECT_STREQ(cadTarget(1)->field, "R_AREA");
    EXPECT_EQ(cadTarget(0), nullptr);
    EXPECT_EQ(cadTarget(21), nullptr);
}

TEST_F(CadLinkTest, ConnectFailsWithTheMessageWhenNoApplicationOrNoDrawing)
{
    QSignalSpy shown(link.get(), &CadLink::connectedChanged);
    // Each pass clears the messages, so exactly one message is expected from each failed connect.
    for (bool running : {false, true}) {   // no application; an application without a drawing
        cad.running = running;
        prompt.messages.clear();
        link->GetAcadActionExecute();
        ASSERT_EQ(prompt.messages.size(), 1u);
        EXPECT_EQ(prompt.messages[0].text, u("Не удалось найти открытый чертеж AutoCAD\r\n"));
        EXPECT_EQ(prompt.messages[0].caption, u("Ошибка соединения с AutoCAD"));
        EXPECT_EQ(prompt.messages[0].icon, PromptIcon::Error);
        EXPECT_FALSE(link->isConnected());
        EXPECT_FALSE(link->checkTimer().isActive());
        EXPECT_FALSE(link->hasApplication());
        // connectedChanged is emitted with false even though the link was never connected.
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_FALSE(shown.last().at(0).toBool());
    }
    // no command is offered
    link->editorEntered(11);
    link->editorEntered(8);
    EXPECT_FALSE(link->lineCommandEnabled());
    EXPECT_FALSE(link->areaCommandEnabled());
}

TEST_F(CadLinkTest, ConnectAttachesToTheActiveDrawingAndChoosingAgainReconnects)
{
    QSignalSpy shown(link.get(), &CadLink::connectedChanged);
    // first.dwg is opened before connectTo opens plan.dwg, so plan.dwg is the active drawing when
    // the link connects.
    cad.open(u("C:\\proj"), u("first.dwg"));
    connectTo();
    EXPECT_TRUE(prompt.messages.empty());
    EXPECT_TRUE(link->checkTimer().isActive());
    EXPECT_EQ(link->checkTimer().interval(), 1000);
    EXPECT_TRUE(link->hasApplication());
    EXPECT_TRUE(cad.visible);
    // lastDoc joins the drawing's path and name with a backslash.
    EXPECT_EQ(link->lastDoc(), u("C:\\proj\\plan.dwg"));
    EXPECT_TRUE(cad.active->attached);
    EXPECT_TRUE(shown.last().at(0).toBool());

    const auto plan = cad.active;
    // Making first.dwg active and choosing connect again moves the sink to it.
    cad.active = cad.docs[0];
    link->GetAcadActionExecute();
    EXPECT_FALSE(plan->attached);   // one sink, attached to one drawing
    EXPECT_TRUE(cad.docs[0]->attached);
    EXPECT_EQ(link->lastDoc(), u("C:\\proj\\first.dwg"));
    EXPECT_TRUE(shown.last().at(0).toBool());
}

TEST_F(CadLinkTest, BoxesOfferTheirCommandOnlyWhileConnected)
{
    QSignalSpy changed(link.get(), &CadLink::commandsChanged);
    // Focusing boxes before connecting emits no commandsChanged at all.
    for (int box = 1; box <= 20; ++box)
        link->editorEntered(box);
    EXPECT_FALSE(link->lineCommandEnabled());
    EXPECT_FALSE(link->areaCommandEnabled());
    EXPECT_EQ(changed.count(), 0);

    connectTo();
    link->editorEntered(11);   // width of window 2
    EXPECT_TRUE(link->lineCommandEnabled());
    EXPECT_FALSE(link->areaCommandEnabled());
    EXPECT_EQ(link->lineTargetTag(), 11);
    link->editorLeft(11);
    EXPECT_FALSE(link->lineCommandEnabled());
    // Leaving the box clears only the enabled flag. The target number stays, so a command that
    // ends after the focus has moved still lands in that box's field.
    EXPECT_EQ(link->lineTargetTag(), 11);   // the number stays

    link->editorEntered(8);
    EXPECT_TRUE(link->areaCommandEnabled());
    EXPECT_EQ(link->areaTargetTag(), 8);
    link->editorLeft(8);
    EXPECT_FALSE(link->areaCommandEnabled());

    // the room and element area boxes carry numbers but offer nothing
    for (int box = 1; box <= 7; ++box)
        link->editorEntered(box);
    EXPECT_FALSE(link->areaCommandEnabled());
    EXPECT_EQ(link->areaTargetTag(), 8);
}

TEST_F(CadLinkTest, MeasuredLengthsAndAreasAreStoredInTheFocusedBoxesField)
{
    connectTo();
    link->editorEntered(11);
    link->LineActExecute();
    // The command goes out with a trailing carriage return, which submits it in the drawing.
    EXPECT_EQ(cad.sent, QStringList{QStringLiteral("_dist\r")});
    EXPECT_TRUE(link->isCommandSent());
    emit attached().beginCommand(QStringLiteral("DIST"));
    // Beginning the sent DIST makes one setWindowNotTopmost call with the application's handle.
    EXPECT_EQ(cad.notTopmost, 1);
    cad.distance = 875.0;
    emit attached().endCommand(QStringLiteral("DIST"));
    EXPECT_DOUBLE_EQ(field("R_OKNO2_SHIRINA"), 0.88);
    // The link posts the row itself, so the table is back in Browse state.
    EXPECT_EQ(rooms.state(), TableState::Browse);   // posted
    // LASTPROMPT is read before DISTANCE, even for a length.
    EXPECT_EQ(cad.read, (QStringList{QStringLiteral("LASTPROMPT"), QStringLiteral("DISTANCE")}));
    EXPECT_FALSE(link->isCommandSent());
    EXPECT_EQ(lowered, 1);

    measureLength(20, 125.0);
    EXPECT_DOUBLE_EQ(field("R_STENA3_VYSOTA"), 0.12);
    measureLength(20, 375.0);
    EXPECT_DOUBLE_EQ(field("R_STENA3_VYSOTA"), 0.38);

    // 999999.999 keeps 999999, which is 0.999999 square metres and rounds to 1.0.
    measureArea(u("Area = 999999.9990, Perimeter = 4000.0000"));
    EXPECT_DOUBLE_EQ(field("R_KROV_AREA"), 1.0);
    EXPECT_EQ(cad.sent.last(), QStringLiteral("_area\r"));
    // A prompt without "Area = " stores 0, overwriting the 1.0 stored before it.
    measureArea(u("Отменено"));
    EXPECT_DOUBLE_EQ(field("R_KROV_AREA"), 0.0);

    // whichever of DIST and AREA ends first is evaluated into its own target
    link->editorEntered(8);
    link->editorEntered(9);
    link->LineActExecute();
    cad.lastPrompt = u("Area = 2500000.0, Perimeter = 1.0");
    emit attached().endCommand(QStringLiteral("AREA"));
    EXPECT_DOUBLE_EQ(field("R_KROV_AREA"), 2.5);
    EXPECT_DOUBLE_EQ(field("R_OKNO1_SHIRINA"), 0.0);
}

TEST_F(CadLinkTest, AForeignOrUnsentCommandStoresNothing)
{
    connectTo();
    // an AREA ends after the length command while no area box was ever focused: no target, the
    // row the user is typing in stays in edit state
    rooms.edit();
    rooms.setValue("R_OKNO1_SHIRINA", 3.0);
    link->editorEntered(11);
    link->LineActExecute();
    cad.lastPrompt = u("Area = 2500000.0");
    emit attached().endCommand(QStringLiteral("AREA"));
    EXPECT_TRUE(rooms.isEditing());
    EXPECT_DOUBLE_EQ(field("R_KROV_AREA"), 12.0);
    EXPECT_FALSE(link->isCommandSent());
    rooms.cancel();
    lowered = 0;
    cad.read.clear();

    // This DIST was not sent by the link, so nothing is read (cad.read stays empty) and the field
    // keeps 1.5.
    cad.distance = 875.0;
    // a DIST the user started in the drawing
    emit attached().endCommand(QStringLiteral("DIST"));
    EXPECT_DOUBLE_EQ(field("R_OKNO2_SHIRINA"), 1.5);
    EXPECT_TRUE(cad.read.isEmpty());

    link->editorEntered(11);
    link->LineActExecute();
    // The LINE ending clears the sent flag, so the DIST that follows stores nothing.
    emit attached().endCommand(QStringLiteral("LINE"));
    EXPECT_FALSE(link->isCommandSent());
    emit attached().endCommand(QStringLiteral("DIST"));
    EXPECT_DOUBLE_EQ(field("R_OKNO2_SHIRINA"), 1.5);
    // After the reset to 0, the DIST, LINE and DIST endings make 3.
    EXPECT_EQ(lowered, 3);   // every ending command puts the window back into the order
}

TEST_F(CadLinkTest, AFailedMeasurementLeavesTheRowAsItWas)
{
    connectTo();
    // A snapshot of the current room row, compared after every failed attempt.
    const QVector<QVariant> before = rooms.currentRowValues();
    // values the box would refuse, values that are no number, a drawing that does not answer
    for (const QVariant &bad : {QVariant(2000000.0), QVariant(-50.0), QVariant(QStringLiteral("garbage")),
                                QVariant(1e308), QVariant(std::numeric_limits<double>::infinity())}) {
        // None of these values is stored. The row stays in Browse state and the sent flag is
        // cleared.
        measureLength(11, bad);
        EXPECT_EQ(rooms.currentRowValues(), before) << qPrintable(bad.toString());
        EXPECT_EQ(rooms.state(), TableState::Browse);
        EXPECT_FALSE(link->isCommandSent());
    }
    for (const char *bad : {"Area = 99999999999999.0", "Area = -.5", "Area = 12abc.0", "Area = 1e300."}) {
        measureArea(u(bad));
        EXPECT_EQ(rooms.currentRowValues(), before) << bad;
    }
    // With a number in place of a prompt text, no area is stored. Area target 8 is still set from
    // measureArea.
    cad.lastPrompt = 1500000.0;   // not a text
    link->AreaActExecute();
    emit attached().endCommand(QStringLiteral("AREA"));
    EXPECT_EQ(rooms.currentRowValues(), before);

    // the user's own unposted typing survives a failed measurement
    rooms.edit();
    rooms.setValue("R_OKNO1_SHIRINA", 3.0);
    measureLength(11, 5000000.0);
    EXPECT_TRUE(rooms.isEditing());
    EXPECT_DOUBLE_EQ(field("R_OKNO1_SHIRINA"), 3.0);
    EXPECT_DOUBLE_EQ(field("R_OKNO2_SHIRINA"), 1.5);
    rooms.cancel();

    link->editorEntered(11);
    link->LineActExecute();
    // Once the command has been sent the drawing stops answering. Reading its variables throws,
    // the error is swallowed, the row is untouched and the flag is cleared.
    cad.answering = false;
    emit attached().endCommand(QStringLiteral("DIST"));
    EXPECT_EQ(rooms.currentRowValues(), before);
    EXPECT_FALSE(link->isCommandSent());
    cad.answering = true;

    // a floor row is never written
    rooms.first();
    ASSERT_EQ(rooms.value("R_PARENT").toInt(), 0);
    const QVector<QVariant> floor = rooms.currentRowValues();
    measureLength(11, 875.0);
    EXPECT_EQ(rooms.currentRowValues(), floor);
    EXPECT_EQ(rooms.state(), TableState::Browse);
}

TEST_F(CadLinkTest, ClosingTheDrawingDisconnectsButKeepsTheTimerAndTheOfferedCommand)
{
    QSignalSpy shown(link.get(), &CadLink::connectedChanged);
    connectTo();
    link->editorEntered(11);
    // Closing the drawing drops the connection, but the timer and the application are kept.
    emit attached().beginClose();
    EXPECT_FALSE(link->isConnected());
    EXPECT_FALSE(shown.last().at(0).toBool());
    EXPECT_TRUE(link->checkTimer().isActive());
    EXPECT_TRUE(link->hasApplication());
    EXPECT_TRUE(link->lineCommandEnabled());   // until its box loses the focus
    link->editorLeft(11);
    // Focusing the box again while disconnected no longer offers the command.
    link->editorEntered(11);
    EXPECT_FALSE(link->lineCommandEnabled());

    // choosing the command again attaches to the drawing then active
    cad.open(u("C:\\proj"), u("next.dwg"));
    link->GetAcadActionExecute();
    EXPECT_TRUE(link->isConnected());
    EXPECT_EQ(link->lastDoc(), u("C:\\proj\\next.dwg"));
}

TEST_F(CadLinkTest, TheTimerFollowsTheActiveDrawingAndSwallowsErrors)
{
    connectTo();
    const auto plan = cad.active;
    // A tick on the same drawing leaves the attachment as it was.
    link->AcadCheckTimerTimer();   // the same drawing: nothing happens
    EXPECT_TRUE(plan->attached);

    // Opening roof.dwg makes it active, and the next tick moves the sink to it.
    const auto roof = cad.open(u("C:\\proj"), u("roof.dwg"));
    link->AcadCheckTimerTimer();
    EXPECT_FALSE(plan->attached);
    EXPECT_TRUE(roof->attached);
    EXPECT_EQ(link->lastDoc(), u("C:\\proj\\roof.dwg"));
    EXPECT_TRUE(link->isConnected());

    // the events of the drawing left behind count no more; the new one's do
    link->editorEntered(11);
    link->LineActExecute();
    cad.distance = 875.0;
    // An event from the drawing left behind is ignored, so the sent flag survives until roof ends
    // its DIST.
    emit plan->endCommand(QStringLiteral("DIST"));
    EXPECT_TRUE(link->isCommandSent());
    emit roof->endCommand(QStringLiteral("DIST"));
    EXPECT_DOUBLE_EQ(field("R_OKNO2_SHIRINA"), 0.88);

    // Errors during the tick are swallowed, and the connection and lastDoc stay as they were.
    cad.answering = false;   // the application was closed
    link->AcadCheckTimerTimer();
    EXPECT_EQ(link->lastDoc(), u("C:\\proj\\roof.dwg"));
    EXPECT_TRUE(link->isConnected());
}

TEST_F(CadLinkTest, ALostConnectionDropsToNotConnectedAndForgetsTheSentCommand)
{
    QSignalSpy shown(link.get(), &CadLink::connectedChanged);
    connectTo();
    link->editorEntered(11);
    link->LineActExecute();
    // A lost drawing drops the connection and forgets the command that was sent.
    emit attached().lost();
    EXPECT_FALSE(link->isConnected());
    EXPECT_FALSE(link->isCommandSent());
    EXPECT_FALSE(shown.last().at(0).toBool());
}
