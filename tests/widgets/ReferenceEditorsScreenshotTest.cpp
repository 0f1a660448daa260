// The climate and solar editors, the gain dialog and the address book each fit a 1280×720 screen
// (checked offscreen in every run). With KELVARA_SCREENSHOT_DIR naming a folder they are also
// pictured there for review; the file names carry the screen size (run under Xvfb at 1366×768
// and 1280×720, where the real screen's available area is the bound).

#include "MainWindowFixture.h"

#include "app/ProjectTab.h"
#include "app/RoomEditor.h"
#include "model/widgets/CityPicker.h"
#include "document/widgets/NewProjectDialog.h"
#include "document/widgets/NewRoomDialog.h"
#include "refdata/AddressBook.h"
#include "refdata/ReferenceStore.h"
#include "refdata/widgets/AddressBookDialog.h"
#include "refdata/widgets/ApplianceGainsDialog.h"
#include "refdata/widgets/SolarHeatEditor.h"

#include <QDoubleSpinBox>
#include <QLinearGradient>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

using namespace kelvara;
using namespace kelvara::test;

class ReferenceEditorsScreenshotTest : public MainWindowFixture {};

TEST_F(ReferenceEditorsScreenshotTest, EditorsGainDialogAndAddressBook)
{
    // without KELVARA_SCREENSHOT_DIR only the fit of every dialog into 1280×720 is checked
    const QString out = qEnvironmentVariable("KELVARA_SCREENSHOT_DIR");
    makeWindow();
    QString size;
    if (out.isEmpty()) {
        window->resize(1280, 680);
        window->show();
    } else {
        size = showForScreenshots();
    }
    auto grab = [&](QDialog &d, const char *name) { grabDialog(d, out, name, size); };
    newProject("моск");

    const struct {
        const char *command;
        const char *name;
    } editors[] = {
        {"CityBase", "editor-cities"},        {"TableIntAction", "editor-solar"}, {"SolnNaprAction", "editor-ratios"},
        {"Action10", "editor-roof-eqt"},      {"Action15", "editor-wall-eqt"},    {"Action16", "editor-tilt"},
        {"dopistokAction", "editor-sources"}, {"Action4", "editor-room-names"},   {"Action8", "editor-templates"}};
    for (const auto &e : editors) {
        dialogs.push_back([&, e](QDialog &d) {
            if (auto *solar = dynamic_cast<SolarHeatEditor *>(&d))
                solar->tabs()->setCurrentIndex(7);
            grab(d, e.name);
            return int(QDialog::Accepted);
        });
        trigger(e.command);
    }

    // the gain dialog over a room
    addFloorAndRoom();
    dialogs.push_back([&](QDialog &d) {
        auto &f = dynamic_cast<ApplianceGainsDialog &>(d);
        f.setCount(2, 1);
        f.setCount(3, 4);
        f.setLocalisation(3, 1);
        f.setCount(10, 6);
        f.coefficientBox()->setValue(0.8);
        grab(d, "gain-dialog");
        return int(QDialog::Rejected);
    });
    window->roomEditor()->pickerButton(RoomEditor::Picker::HeatSources)->click();

    // the address book with a photograph
    QImage photo(640, 480, QImage::Format_RGB888);
    QPainter p(&photo);
    QLinearGradient sky(0, 0, 0, 480);
    sky.setColorAt(0, QColor(120, 170, 230));
    sky.setColorAt(1, QColor(230, 240, 250));
    p.fillRect(photo.rect(), sky);
    p.fillRect(QRect(160, 140, 320, 340), QColor(180, 120, 90));
    for (int y = 170; y < 440; y += 60)
        for (int x = 190; x < 450; x += 70)
            p.fillRect(QRect(x, y, 40, 35), QColor(60, 90, 130));
    p.end();
    const QString file = dir.filePath(QStringLiteral("house.bmp"));
    ASSERT_TRUE(photo.save(file, "BMP"));
    ProjectTab &tab = *window->projectTab();
    tab.executorBox()->setText(QString::fromUtf8("Петрова А. В."));
    tab.companyBox()->setText(QString::fromUtf8("ООО Климат-Проект"));
    tab.addressBox()->setText(QString::fromUtf8("г. Москва, ул. Примерная, д. 12"));
    tab.addToAddressBookButton()->click();
    tab.executorBox()->setText(QString::fromUtf8("Сидоров И. П."));
    tab.addToAddressBookButton()->click();
    dialogs.push_back([&](QDialog &d) {
        auto &f = dynamic_cast<AddressBookDialog &>(d);
        window->store().addressBook().first();
        prompt.openFiles = {file};
        f.choosePhoto();
        window->store().addressBook().post();
        grab(d, "address-book");
        return int(QDialog::Rejected);
    });
    tab.addressBookButton()->click();
}
