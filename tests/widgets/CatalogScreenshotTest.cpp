// The envelope catalogs, the pickers and the layer dialog each fit a 1280×720 screen (checked
// offscreen in every run). With KELVARA_SCREENSHOT_DIR naming a folder they are also pictured
// there for review; the file names carry the screen size (run under Xvfb at 1366×768 and
// 1280×720, where the real screen's available area is the bound).

#include "MainWindowFixture.h"

#include "app/CatalogCommands.h"
#include "app/RoomEditor.h"
#include "model/widgets/CityPicker.h"
#include "document/widgets/NewProjectDialog.h"
#include "document/widgets/NewRoomDialog.h"
#include "platform/widgets/TableGrid.h"
#include "refdata/LayerTable.h"
#include "refdata/ReferenceStore.h"
#include "refdata/widgets/CatalogTree.h"
#include "refdata/widgets/SunProtectionPicker.h"
#include "refdata/widgets/EnvelopeKindPicker.h"
#include "refdata/widgets/StandardSurfacesEditor.h"
#include "refdata/widgets/WallCatalogDialog.h"
#include "refdata/widgets/MaterialsBaseDialog.h"
#include "refdata/widgets/MaterialPickerDialog.h"
#include "refdata/widgets/LayerConstructionDialog.h"
#include "refdata/widgets/RoofCatalogDialog.h"
#include "refdata/widgets/GlazingCatalogDialog.h"
#include "refdata/widgets/SunProtectionCatalogDialog.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace kelvara;
using namespace kelvara::test;

class CatalogScreenshotTest : public MainWindowFixture {};

TEST_F(CatalogScreenshotTest, CatalogsPickersAndLayerDialog)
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
    newProject("Костром");

    CatalogCommands &c = *window->catalogs();
    for (const char *cmd : {"Action5", "Action7", "Action9", "DialogKrovljaAction", "StroyBaseEdit"}) {
        dialogs.push_back([&, cmd](QDialog &d) {
            grab(d, std::string(cmd) == "Action5"               ? "catalog-glazing"
                    : std::string(cmd) == "Action7"             ? "catalog-sun-protection"
                    : std::string(cmd) == "Action9"             ? "catalog-standard-surfaces"
                    : std::string(cmd) == "DialogKrovljaAction" ? "catalog-roofs"
                                                                : "materials-base");
            return int(QDialog::Accepted);
        });
        trigger(cmd);
    }

    // the wall catalog, then the layer dialog editing its first wall, with the material picker
    dialogs.push_back([&](QDialog &d) {
        grab(d, "catalog-walls");
        dynamic_cast<WallCatalogDialog &>(d).editButton()->click();
        return int(QDialog::Accepted);
    });
    dialogs.push_back([&](QDialog &d) {
        auto &f = dynamic_cast<LayerConstructionDialog &>(d);
        grab(d, "layer-dialog");
        dialogs.push_front([&](QDialog &p) {
            auto &picker = dynamic_cast<MaterialPickerDialog &>(p);
            picker.select(3, 4);
            grab(p, "material-picker");
            picker.searchBox()->setText(QString::fromUtf8("пено"));
            grab(p, "material-picker-search");
            return int(QDialog::Rejected);
        });
        f.plusButton()->click();
        return int(QDialog::Rejected);
    });
    trigger("Action6");

    // the two pickers over a room
    addFloorAndRoom();
    dialogs.push_back([&](QDialog &d) {
        dynamic_cast<EnvelopeKindPicker &>(d).tree()->selectPosition(2);
        grab(d, "picker-glazing");
        dynamic_cast<EnvelopeKindPicker &>(d).searchBox()->setText(QString::fromUtf8("аргон"));
        grab(d, "picker-glazing-search");
        return int(QDialog::Rejected);
    });
    window->roomEditor()->pickerButton(RoomEditor::Picker::Glazing1)->click();
    dialogs.push_back([&](QDialog &d) {
        grab(d, "picker-walls");
        return int(QDialog::Rejected);
    });
    window->roomEditor()->pickerButton(RoomEditor::Picker::Wall1)->click();
    dialogs.push_back([&](QDialog &d) {
        dynamic_cast<SunProtectionPicker &>(d).tree()->selectPosition(1);
        grab(d, "picker-sun-protection");
        return int(QDialog::Rejected);
    });
    window->roomEditor()->pickerButton(RoomEditor::Picker::SunProtection1)->click();
    (void)c;
}
