// "Проект › Значения по умолчанию...": with a project open the dialog shows and edits the project's
// defaults (one undo step; the check box keeps them for new projects too), with none the program's;
// a value out of range is refused naming the box; the catalogs offer their entries with K and Kα or
// mass; a room added afterwards takes them, its temperature box proposing the project's. With
// KELVARA_SCREENSHOT_DIR set, the dialog is pictured at 1280x720.

#include "MainWindowFixture.h"

#include "document/UndoJournal.h"
#include "document/widgets/RoomDefaultsDialog.h"
#include "document/widgets/NewRoomDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QUndoStack>

using namespace kelvara;
using namespace kelvara::test;

namespace {

class RoomDefaultsWindowTest : public MainWindowFixture {};

}   // namespace

TEST_F(RoomDefaultsWindowTest, TheProjectsDefaultsAreEditedInOneStepAndANewRoomTakesThem)
{
    makeWindow();
    newProject("Моск");
    QString glazingName;
    dialogs.push_back([&](QDialog &d) {
        auto &f = dynamic_cast<RoomDefaultsDialog &>(d);
        EXPECT_EQ(f.temperatureBox()->text(), QString());
        EXPECT_EQ(f.lightingBox()->count(), 5);   // the levels; "Иное" is typed in the room
        EXPECT_FALSE(f.forNewProjectsBox()->isHidden());
        EXPECT_GT(f.glazingBox()->count(), 1);
        EXPECT_TRUE(f.glazingBox()->itemText(1).contains(QStringLiteral("Kα = ")));
        EXPECT_TRUE(f.wallBox()->itemText(1).contains(QStringLiteral(" кг/м²)")));
        f.temperatureBox()->setText(QStringLiteral("35"));
        f.okButton()->click();
        EXPECT_TRUE(prompt.lastText().startsWith(QStringLiteral("Температура внутреннего воздуха: ")))
            << prompt.lastText().toStdString();
        EXPECT_EQ(d.result(), QDialog::Rejected);
        f.temperatureBox()->setText(QStringLiteral("24"));
        f.peopleBox()->setText(QLocale().toString(0.1));
        f.airBox()->setText(QStringLiteral("60"));
        f.wallColourBox()->setCurrentText(QStringLiteral("Светлая стена"));
        f.lightingBox()->setCurrentText(QStringLiteral("Средняя"));
        f.glazingBox()->setCurrentIndex(1);
        glazingName = f.glazingBox()->currentData().toList().value(0).toString();
        f.okButton()->click();
        return d.result();
    });
    trigger("RoomDefaultsAction");
    EXPECT_EQ(doc().roomDefaults.roomTemp, 24);
    EXPECT_EQ(doc().roomDefaults.peoplePerArea, 0.1);
    ASSERT_TRUE(doc().roomDefaults.glazing);
    EXPECT_EQ(doc().roomDefaults.glazing->name, glazingName);
    EXPECT_EQ(doc().undoJournal().stack().undoText(), QStringLiteral("Значения по умолчанию"));
    // not kept for new projects: the check box was left as it was
    EXPECT_FALSE(doc().programRoomDefaults.roomTemp);

    QString proposed;
    dialogs.push_back([](QDialog &d) {
        d.findChild<QLineEdit *>(QStringLiteral("FloorNameEdit"))->setText(QStringLiteral("1 этаж"));
        return pressOk(d);
    });
    window->addFloorCommand();
    dialogs.push_back([&](QDialog &d) {
        auto &f = dynamic_cast<NewRoomDialog &>(d);
        proposed = f.findChild<QLineEdit *>(QStringLiteral("TemperatureEdit"))->text();
        f.numberBox()->setText(QStringLiteral("7"));
        f.nameBox()->setText(QStringLiteral("Кабинет"));
        return pressOk(d);
    });
    window->addRoomCommand();
    EXPECT_EQ(proposed, QStringLiteral("24"));
    ASSERT_TRUE(doc().isRoomCurrent());
    EXPECT_EQ(rooms().asInt("R_TEMP"), 24);
    EXPECT_EQ(rooms().asString("R_STENA1_TIP"), QStringLiteral("Светлая стена"));
    EXPECT_EQ(rooms().asInt("R_LAMPINT"), 40);
    EXPECT_EQ(rooms().asString("R_OKNO1_NAME"), glazingName);

    // undone, the defaults are those of a new project again
    trigger("UndoAction");   // the room
    trigger("UndoAction");   // the floor
    trigger("UndoAction");   // the defaults
    EXPECT_FALSE(doc().roomDefaults.roomTemp);
}

TEST_F(RoomDefaultsWindowTest, WithNoProjectOpenTheProgramsDefaultsAreEditedAndKept)
{
    makeWindow();
    dialogs.push_back([](QDialog &d) {
        auto &f = dynamic_cast<RoomDefaultsDialog &>(d);
        EXPECT_TRUE(f.forNewProjectsBox()->isHidden());
        f.temperatureBox()->setText(QStringLiteral("21"));
        f.roofKindBox()->setCurrentIndex(1);
        f.okButton()->click();
        return d.result();
    });
    trigger("RoomDefaultsAction");
    EXPECT_EQ(doc().programRoomDefaults.roomTemp, 21);
    window.reset();
    makeWindow();
    newProject("Моск");
    EXPECT_EQ(doc().roomDefaults.roomTemp, 21);
    EXPECT_EQ(doc().roomDefaults.roofKind, QStringLiteral("Чердачная хорошо проветриваемая кровля"));
}

TEST_F(RoomDefaultsWindowTest, Screenshot)
{
    const QString out = qEnvironmentVariable("KELVARA_SCREENSHOT_DIR");
    makeWindow();
    newProject("Моск");
    dialogs.push_back([&](QDialog &d) {
        grabDialog(d, out, "room-defaults", QStringLiteral("1280x720"));
        return int(QDialog::Rejected);
    });
    trigger("RoomDefaultsAction");
}
