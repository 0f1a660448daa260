// Every value box of the dialogs around the project whose caption names no unit shows its unit
// beside it: the city values of the new-project and change-of-city dialogs, the inner temperature
// of a new room, the text height of the settings and the surface coefficients of the layer dialog.

#include "MainWindowFixture.h"

#include "app/ProjectTab.h"
#include "document/widgets/ChangeCityDialog.h"
#include "refdata/widgets/WallCatalogDialog.h"
#include "refdata/widgets/LayerConstructionDialog.h"
#include "services/widgets/SettingsDialog.h"

#include <QLabel>
#include <QLayout>
#include <QToolButton>

using namespace kelvara;
using namespace kelvara::test;

namespace {

QString u(const char *s) { return QString::fromUtf8(s); }

// The layout item index of `w` in `l` or in a layout nested in it, with the layout holding it.
QLayout *holder(QLayout *l, QWidget *w, int *index)
{
    for (int i = 0; l && i < l->count(); ++i) {
        QLayoutItem *item = l->itemAt(i);
        if (item->widget() == w) {
            *index = i;
            return l;
        }
        if (QLayout *found = holder(item->layout(), w, index))
            return found;
    }
    return nullptr;
}

// The unit shown beside the box named `box` in the dialog: the text of "<box>Unit", which must be
// the next item of the box's own row.
QString unitOf(QDialog &d, const char *box)
{
    auto *edit = d.findChild<QWidget *>(QString::fromLatin1(box));
    auto *label = d.findChild<QLabel *>(QString::fromLatin1(box) + u("Unit"));
    if (!edit || !label)
        return u("<none>");
    int at = -1;
    QLayout *row = holder(edit->parentWidget()->layout(), edit, &at);
    if (!row || row->indexOf(label) != at + 1)
        return u("<not beside the box>");
    return label->text();
}

}   // namespace

class DialogUnitsTest : public MainWindowFixture {};

TEST_F(DialogUnitsTest, ValueBoxesWithoutAUnitInTheirCaptionShowItBeside)
{
    makeWindow();
    const std::vector<std::pair<const char *, const char *>> city = {
        {"TemperatureEdit", "°C"}, {"LatitudeEdit", "°"}, {"HumidityEdit", "%"}, {"WindEdit", "м/с"}};
    dialogs.push_back([&](QDialog &d) {
        auto &f = dynamic_cast<NewProjectDialog &>(d);
        f.picker()->searchBox()->setText(u("моск"));
        EXPECT_FALSE(f.picker()->windBox()->text().isEmpty());
        for (const auto &[box, unit] : city)
            EXPECT_EQ(unitOf(d, box), u(unit)) << box;
        return pressOk(d);
    });
    trigger("NewProjAction");
    ASSERT_TRUE(doc().hasProject());

    dialogs.push_back([&](QDialog &d) {
        EXPECT_NE(dynamic_cast<ChangeCityDialog *>(&d), nullptr);
        for (const auto &[box, unit] : city)
            EXPECT_EQ(unitOf(d, box), u(unit)) << "change of city: " << box;
        return int(QDialog::Rejected);
    });
    window->projectTab()->changeCityButton()->click();

    dialogs.push_back([&](QDialog &d) {
        d.findChild<QLineEdit *>(QStringLiteral("FloorNameEdit"))->setText(u("1 этаж"));
        return pressOk(d);
    });
    window->addFloorCommand();
    dialogs.push_back([&](QDialog &d) {
        EXPECT_NE(dynamic_cast<NewRoomDialog *>(&d), nullptr);
        EXPECT_EQ(unitOf(d, "TemperatureEdit"), u("°C"));
        return int(QDialog::Rejected);
    });
    window->addRoomCommand();

    dialogs.push_back([&](QDialog &d) {
        EXPECT_NE(dynamic_cast<SettingsDialog *>(&d), nullptr);
        EXPECT_EQ(unitOf(d, "TextHeight"), u("мм"));
        return int(QDialog::Rejected);
    });
    trigger("Action2");

    // the layer dialog, through "Добавить..." of the wall catalog
    dialogs.push_back([&](QDialog &d) {
        dynamic_cast<WallCatalogDialog &>(d).addButton()->click();
        return int(QDialog::Rejected);
    });
    dialogs.push_back([&](QDialog &d) {
        EXPECT_NE(dynamic_cast<LayerConstructionDialog *>(&d), nullptr);
        EXPECT_EQ(unitOf(d, "AlphaInBox"), u("Вт/(м²·°C)"));
        EXPECT_EQ(unitOf(d, "AlphaOutBox"), u("Вт/(м²·°C)"));
        return int(QDialog::Rejected);
    });
    trigger("Action6");
    EXPECT_TRUE(dialogs.empty()) << "every dialog was opened";
}
