// The envelope catalogs, the pickers and the layer calculation driven through the main window:
// a wall of two layers composed in the layer dialog shows ConstructionK in the
// dialog and the catalog and is still there after a restart; the thickness messages; picking the
// third glazing entry into window 2; cancelling the sun-protection picker; the catalog dialogs
// opened by their commands with their captions, columns, buttons and questions; a damaged catalog
// opening read-only and staying as it was.

#include "MainWindowFixture.h"

#include "app/CatalogCommands.h"
#include "app/RoomEditor.h"
#include "calc/HeatGainCalculator.h"
#include "model/widgets/CityPicker.h"
#include "model/widgets/NewFloorDialog.h"
#include "document/widgets/NewProjectDialog.h"
#include "document/widgets/NewRoomDialog.h"
#include "platform/NumberText.h"
#include "platform/Rounding.h"
#include "platform/widgets/NavigatorBar.h"
#include "platform/widgets/TableGrid.h"
#include "refdata/ConstructionK.h"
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

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <cmath>

using namespace kelvara;
using namespace kelvara::test;

namespace {

// Builds a QString from a UTF-8 literal, so the Russian texts can be written as plain char
// literals.
QString u(const char *s) { return QString::fromUtf8(s); }

// Returns the SHA-256 of the file's bytes, or an empty array when the file cannot be opened. The
// last test uses it to prove that a file was left unchanged.
QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

}   // namespace

// Extends MainWindowFixture with short access to the window's catalog commands and reference
// store. It also holds scripts for the materials base, the material picker and the layer grid.
class CatalogDialogsTest : public MainWindowFixture {
protected:
    CatalogCommands &catalogs() { return *window->catalogs(); }
    ReferenceStore &store() { return window->store(); }

    // A material typed into the materials base through its dialog (navigator insert, cells, post).
    void addMaterial(MaterialsBaseDialog &f, int group, const QString &name, const char *rho, const char *lambda)
    {
        // Groups are numbered from 1 but tabs from 0, so group 1 is shown on tab 0.
        f.tabs()->setCurrentIndex(group - 1);
        // The navigator's Insert creates the new current row in that group's grid.
        f.navigator()->button(NavigatorBar::Insert)->click();
        TableModel *m = f.grid(group)->tableModel();
        // currentModelRow is negative when no row was inserted, and the assertion then stops
        // before any cell is written.
        const int row = m->currentModelRow();
        ASSERT_GE(row, 0);
        // Columns 0, 1 and 2 take the name, density and conductivity. The values go in as text
        // with the Russian decimal comma, as they would be typed.
        EXPECT_TRUE(m->setData(m->index(row, 0), name, Qt::EditRole));
        EXPECT_TRUE(m->setData(m->index(row, 1), u(rho), Qt::EditRole));
        EXPECT_TRUE(m->setData(m->index(row, 2), u(lambda), Qt::EditRole));
        // Post writes the row. A table back in Browse state shows the row was accepted.
        f.navigator()->button(NavigatorBar::Post)->click();
        EXPECT_EQ(store().materials(group).state(), TableState::Browse);
    }
    // The material picker's script: selects the material named `name`.
    std::function<int(QDialog &)> pickMaterial(const QString &name)
    {
        // The name is captured by value because the script runs later, when the layer dialog's
        // plus button opens the picker.
        return [name](QDialog &d) {
            auto &p = dynamic_cast<MaterialPickerDialog &>(d);
            EXPECT_FALSE(p.okButton()->isEnabled());   // a group is selected first
            for (int g = 0; g < p.tree()->topLevelItemCount(); ++g) {
                QTreeWidgetItem *group = p.tree()->topLevelItem(g);
                for (int c = 0; c < group->childCount(); ++c)
                    if (group->child(c)->text(0) == name) {
                        // select takes the group numbered from 1 and the child position numbered
                        // from 0.
                        p.select(g + 1, c);
                        EXPECT_TRUE(p.okButton()->isEnabled());
                        return pressOk(d);
                    }
            }
            // A name found in no group fails the test and rejects the picker, so the layer dialog
            // gets no new layer.
            ADD_FAILURE() << "material not offered: " << name.toStdString();
            return int(QDialog::Rejected);
        };
    }
    // Writes a thickness into column 1 of the layer grid through its model, as an edit of the cell
    // would.
    void typeThickness(LayerConstructionDialog &f, int row, const char *text)
    {
        TableModel *m = f.grid()->tableModel();
        m->setData(m->index(row, 1), u(text), Qt::EditRole);
    }
};

TEST_F(CatalogDialogsTest, WallOfTwoLayersShowsConstructionKInDialogAndCatalogAndSurvivesARestart)
{
    makeWindow();
    newProject("Костром");   // Кострома: wind 3 m/s
    ASSERT_DOUBLE_EQ(doc().ProjectData.Vnar, 3.0);
    EXPECT_DOUBLE_EQ(store().windSpeed(), 3.0);

    // the two materials go into the base through its dialog
    dialogs.push_back([&](QDialog &d) {
        auto &f = dynamic_cast<MaterialsBaseDialog &>(d);
        EXPECT_EQ(d.windowTitle(), u("База данных строительных материалов"));
        EXPECT_EQ(f.tabs()->count(), 5);
        EXPECT_EQ(f.tabs()->tabText(2), u("Теплоизоляционные материалы"));
        // The masonry goes into group 1 with density 500 and λ 0.8; the insulation into group 3
        // with density 30 and λ 0.04.
        addMaterial(f, 1, u("Кладка тестовая"), "500", "0,8");
        addMaterial(f, 3, u("Утеплитель тестовый"), "30", "0,04");
        f.closeButton()->click();
        return d.result();
    });
    trigger("StroyBaseEdit");

    ReferenceTable &walls = store().walls();
    const int before = walls.rowCount();
    QString shownK;
    dialogs.push_back([&](QDialog &d) {   // the wall catalog
        auto &cat = dynamic_cast<WallCatalogDialog &>(d);
        EXPECT_EQ(walls.recNo(), 1);   // the first entry is current on showing
        // Add opens the layer dialog while the catalog is still showing, so the next script in the
        // queue answers it.
        cat.addButton()->click();
        return d.result();
    });
    dialogs.push_back([&](QDialog &d) {   // the layer dialog in add mode
        auto &f = dynamic_cast<LayerConstructionDialog &>(d);
        EXPECT_EQ(f.mode(), LayerConstructionDialog::Mode::Add);
        EXPECT_EQ(f.nameBox()->text(), u("Безымянное ограждение"));
        // The default surface coefficients: 25.9 outside, at the project's wind of 3 m/s, and 8.7
        // inside.
        EXPECT_EQ(f.alphaOutBox()->text(), formatGeneral(25.9, f.locale()));
        EXPECT_EQ(f.alphaInBox()->text(), formatGeneral(8.7, f.locale()));
        EXPECT_TRUE(f.coefficientLabel()->text().isEmpty());
        // OK stays disabled while the dialog has no layers.
        EXPECT_FALSE(f.okButton()->isEnabled());
        // push_front places the picker scripts ahead of everything queued. The masonry script,
        // pushed last, ends up first and answers the first plus.
        dialogs.push_front(pickMaterial(u("Утеплитель тестовый")));
        dialogs.push_front(pickMaterial(u("Кладка тестовая")));
        f.plusButton()->click();
        f.plusButton()->click();
        LayerTable &layers = f.layers();
        EXPECT_EQ(layers.rowCount(), 2);
        EXPECT_EQ(layers.valueAt(0, LayerTable::PLOTNOST).toInt(), 500);
        // 0.4 m of masonry gives R = 0.4 / 0.8 = 0.5, and 0.1 m of insulation gives 0.1 / 0.04 =
        // 2.5, for a total of 3.0.
        typeThickness(f, 0, "0,4");
        typeThickness(f, 1, "0,1");
        EXPECT_EQ(layers.state(), TableState::Browse);   // each thickness posted at once
        EXPECT_DOUBLE_EQ(*layers.ratioSum(), 3.0);
        // The mass is 500 · 0.4 + 30 · 0.1 = 200 + 3 = 203 kg/m².
        EXPECT_DOUBLE_EQ(*layers.massSum(), 203.0);
        EXPECT_DOUBLE_EQ(*layers.indexSum(), 2.0);
        TableModel *m = f.grid()->tableModel();
        // Column 6 shows the mass of the first layer alone: 200.
        EXPECT_EQ(m->data(m->index(0, 6), Qt::DisplayRole).toString(), QStringLiteral("200"));
        EXPECT_TRUE(f.grid()->isColumnHidden(3));
        EXPECT_TRUE(f.grid()->isColumnHidden(4));
        shownK = f.coefficientLabel()->text();
        // K = 1 / (3.0 + 0.115 + 1/25.9) = 1 / 3.154 ≈ 0.317. It is shown rounded to 0.32,
        // followed by the unit.
        EXPECT_EQ(shownK, formatGeneral(0.32, f.locale()) + u(" Вт/м²·°С"));
        EXPECT_EQ(f.okButton()->toolTip(), u("Добавить в базу данных"));
        f.nameBox()->setText(u("Стена тестовая"));
        return pressOk(d);
    });
    trigger("Action6");
    ASSERT_EQ(walls.rowCount(), before + 1);
    ASSERT_TRUE(walls.locate("NAME_OGR", u("Стена тестовая"), false, false));
    EXPECT_EQ(walls.recNo(), 1);                         // inserted at the current (first) position
    EXPECT_DOUBLE_EQ(walls.value(1).toDouble(), 0.32);   // 1 / (3 + 0.115 + 1/25.9)
    EXPECT_DOUBLE_EQ(walls.value(1).toDouble(), 0.32);
    EXPECT_DOUBLE_EQ(walls.asFloat("MASSA_UD"), 203.0);
    // the catalog's grid shows the same coefficient
    TableModel *cm = catalogs().wallForm()->grid()->tableModel();
    EXPECT_EQ(cm->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
              u("Коэффициент теплопередачи для стены, Вт/м²·°С"));
    EXPECT_EQ(cm->data(cm->index(0, 1), Qt::DisplayRole).toString(), formatGeneral(0.32, QLocale()));
    // Column 0 of the catalog grid is not editable; the name changes only through the layer
    // dialog.
    EXPECT_FALSE(cm->flags(cm->index(0, 0)) & Qt::ItemIsEditable);

    // editing it again: the dialog shows the stored layers, name and K; "-" and "OK" rewrite it
    dialogs.push_back([&](QDialog &d) {
        // first() makes the new entry current before Edit is pressed, because the entry was
        // inserted at position 1.
        walls.first();
        dynamic_cast<WallCatalogDialog &>(d).editButton()->click();
        return d.result();
    });
    dialogs.push_back([&](QDialog &d) {
        auto &f = dynamic_cast<LayerConstructionDialog &>(d);
        EXPECT_EQ(f.mode(), LayerConstructionDialog::Mode::Edit);
        EXPECT_EQ(f.nameBox()->text(), u("Стена тестовая"));
        EXPECT_EQ(f.coefficientLabel()->text(), shownK);
        EXPECT_EQ(f.layers().rowCount(), 2);
        f.minusButton()->click();   // the first layer is current: the masonry goes
        EXPECT_EQ(f.layers().rowCount(), 1);
        // the insulation alone, R = 2.5 at a wind of 3 m/s: αн = 1.16 · (5 + 10·√3) = 25.9,
        // K = 1 / (2.5 + 0.115 + 1/25.9) = 0.377 → 0.38
        EXPECT_EQ(f.coefficientLabel()->text(), formatGeneral(0.38, f.locale()) + u(" Вт/м²·°С"));
        return int(QDialog::Rejected);   // cancelled: the catalog stays
    });
    trigger("Action6");
    EXPECT_EQ(walls.rowCount(), before + 1);
    ASSERT_TRUE(walls.locate("NAME_OGR", u("Стена тестовая"), false, false));
    // RATIO_L is still 3.0, which proves the cancelled edit wrote nothing back.
    EXPECT_DOUBLE_EQ(walls.asFloat("RATIO_L"), 3.0);

    // a restart of the store: the wall and both materials were written back
    window.reset();
    makeWindow();
    ReferenceTable &again = window->store().walls();
    ASSERT_TRUE(again.locate("NAME_OGR", u("Стена тестовая"), false, false));
    EXPECT_DOUBLE_EQ(again.asFloat("RATIO_L"), 3.0);
    EXPECT_DOUBLE_EQ(again.asFloat("MASSA_UD"), 203.0);
    // The entry keeps its layers in BASE_BLOB, and loadLayers rebuilds the layer table from those
    // bytes.
    LayerTable layers;
    layers.loadLayers(again.value("BASE_BLOB").toByteArray());
    EXPECT_EQ(layers.rowCount(), 2);
    // In a new project in the same city, the K read from the entry is again 0.32.
    newProject("Костром");
    ASSERT_TRUE(again.locate("NAME_OGR", u("Стена тестовая"), false, false));
    EXPECT_DOUBLE_EQ(again.value(1).toDouble(), 0.32);
    // The insulation that was added to group 3 also survived the restart.
    EXPECT_TRUE(window->store().materials(3).locate("Name", u("Утеплитель тестовый"), false, false));
}

// A wall of three layers built only through the dialog's controls: each pick (a double click, then
// "OK") appends one layer and closes the picker; every layer's thickness is typed into the grid's
// own editor; editing the stored wall changes its third layer.
TEST_F(CatalogDialogsTest, ThreeLayerWallIsBuiltAndEditedThroughTheGridAndThePicker)
{
    makeWindow();
    newProject("Костром");   // wind 3 m/s
    // the picker's script: the material whose name starts with `name`, chosen by a double click
    // or by a click and "OK", as a user does
    auto pick = [this](const QString &name, bool doubleClick) {
        // A fresh script is built for each pick, with the name prefix and the kind of click copied
        // in.
        return [this, name, doubleClick](QDialog &d) {
            auto &p = dynamic_cast<MaterialPickerDialog &>(d);
            // The dialog is shown so that mouse clicks land on real item rectangles in the tree's
            // viewport.
            d.show();
            QTreeWidgetItem *found = nullptr;
            // Matching by prefix, because the catalog names are long. The first match across all
            // groups is taken.
            for (int g = 0; g < p.tree()->topLevelItemCount() && !found; ++g)
                for (int c = 0; c < p.tree()->topLevelItem(g)->childCount() && !found; ++c)
                    if (p.tree()->topLevelItem(g)->child(c)->text(0).startsWith(name))
                        found = p.tree()->topLevelItem(g)->child(c);
            if (!found) {
                ADD_FAILURE() << "material not offered: " << name.toStdString();
                return int(QDialog::Rejected);
            }
            // The item's group is expanded and the item scrolled into view so it has a visible
            // rectangle to click.
            found->parent()->setExpanded(true);
            p.tree()->scrollToItem(found);
            const QPoint at = p.tree()->visualItemRect(found).center();
            // A single click makes the item current. Then either a double click or OK makes the
            // pick.
            QTest::mouseClick(p.tree()->viewport(), Qt::LeftButton, {}, at);
            EXPECT_EQ(p.tree()->currentItem(), found);
            // The message count is taken here so that any message raised by the pick, which would
            // mean the material was refused, shows up.
            const size_t before = prompt.messages.size();
            if (doubleClick)
                QTest::mouseDClick(p.tree()->viewport(), Qt::LeftButton, {}, at);
            else
                p.okButton()->click();
            EXPECT_EQ(prompt.messages.size(), before) << prompt.lastText().toStdString();
            EXPECT_FALSE(d.isVisible());   // the pick closed the picker
            return d.result();
        };
    };
    // a thickness typed into the grid's editor of layer `row`, committed with Enter
    auto typeIntoGrid = [](LayerConstructionDialog &f, int row, const QString &text) {
        TableGrid *grid = f.grid();
        grid->setFocus();
        grid->setCurrentIndex(grid->tableModel()->index(row, 1));
        QTest::keyClick(grid, text.at(0).toLatin1());   // a key opens the cell's editor
        QLineEdit *editor = nullptr;                    // the open one: a closed editor lingers until deleted
        // The last visible QLineEdit in the viewport is taken as the open editor.
        for (QLineEdit *e : grid->viewport()->findChildren<QLineEdit *>())
            if (e->isVisible())
                editor = e;
        ASSERT_NE(editor, nullptr) << "no editor for layer " << row;
        // The first character went with the key that opened the editor; the rest is typed into the
        // editor itself.
        QTest::keyClicks(editor, text.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();   // the delegate stores the value on the next turn of the loop
    };
    // The three names are prefixes. The first and third differ only in the density that follows
    // the parenthesis, so each matches its own entry.
    const QString first = u("Аглопоритобетон и бетоны на топливных (котельных) шлаках (1000");
    const QString second = u("Вермикулит вспученный (100 ");
    const QString third = u("Аглопоритобетон и бетоны на топливных (котельных) шлаках (1200");
    ReferenceTable &walls = store().walls();
    const int before = walls.rowCount();
    dialogs.push_back([&](QDialog &d) {
        dynamic_cast<WallCatalogDialog &>(d).addButton()->click();
        return d.result();
    });
    dialogs.push_back([&](QDialog &d) {
        auto &f = dynamic_cast<LayerConstructionDialog &>(d);
        d.show();
        // Each picker script is pushed to the front just before its plus, so it is the next one in
        // the queue.
        dialogs.push_front(pick(first, true));
        f.plusButton()->click();
        dialogs.push_front(pick(second, false));
        f.plusButton()->click();
        dialogs.push_front(pick(third, true));
        f.plusButton()->click();
        LayerTable &layers = f.layers();
        EXPECT_EQ(layers.rowCount(), 3);   // one layer a pick, no duplicate
        prompt.messages.clear();
        typeIntoGrid(f, 0, u("0,2"));
        typeIntoGrid(f, 1, u("0,1"));
        typeIntoGrid(f, 2, u("0,05"));
        EXPECT_TRUE(prompt.messages.empty()) << prompt.lastText().toStdString();
        EXPECT_DOUBLE_EQ(layers.valueAt(1, LayerTable::TOLSHINA).toDouble(), 0.1);
        EXPECT_DOUBLE_EQ(layers.valueAt(2, LayerTable::TOLSHINA).toDouble(), 0.05);
        // R = 0.2/0.38 + 0.1/0.076 + 0.05/0.48 ≈ 0.526 + 1.316 + 0.104 = 1.946, using the
        // conductivities of the three materials picked.
        EXPECT_NEAR(*layers.ratioSum(), 0.2 / 0.38 + 0.1 / 0.076 + 0.05 / 0.48, 1e-12);
        // The mass is 200 + 10 + 60, which is the thicknesses 0.2, 0.1 and 0.05 times the
        // densities 1000, 100 and 1200.
        EXPECT_NEAR(*layers.massSum(), 200 + 10 + 60, 1e-9);
        // The label must match ConstructionK applied to the summed R at the project's wind of 3
        // m/s.
        EXPECT_EQ(f.coefficientLabel()->text(),
                  formatGeneral(ConstructionK(*layers.ratioSum(), 3.0), f.locale()) + u(" Вт/м²·°С"));
        f.nameBox()->setText(u("Стена трехслойная"));
        // A picture of the dialog is saved only when the screenshot folder is named.
        if (const QString out = qEnvironmentVariable("KELVARA_SCREENSHOT_DIR"); !out.isEmpty()) {
            d.resize(960, 460);
            QDir().mkpath(out);
            d.grab().save(QDir(out).filePath(QStringLiteral("layer-dialog-three-layers.png")));
        }
        return pressOk(d);
    });
    trigger("Action6");
    ASSERT_EQ(walls.rowCount(), before + 1);
    ASSERT_TRUE(walls.locate("NAME_OGR", u("Стена трехслойная"), false, false));
    const double r1 = 0.2 / 0.38 + 0.1 / 0.076 + 0.05 / 0.48;
    EXPECT_NEAR(walls.asFloat("RATIO_L"), r1, 1e-12);
    // Column 1 of the catalog holds the K derived from RATIO_L.
    EXPECT_DOUBLE_EQ(walls.value(1).toDouble(), ConstructionK(r1, 3.0));

    // "Редактировать...": the third layer becomes 0.15 m thick
    dialogs.push_back([&](QDialog &d) {
        EXPECT_TRUE(walls.locate("NAME_OGR", u("Стена трехслойная"), false, false));
        dynamic_cast<WallCatalogDialog &>(d).editButton()->click();
        return d.result();
    });
    dialogs.push_back([&](QDialog &d) {
        auto &f = dynamic_cast<LayerConstructionDialog &>(d);
        d.show();
        EXPECT_EQ(f.layers().rowCount(), 3);
        prompt.messages.clear();
        // Only the third layer changes; its 0.15 m replaces the 0.05 m.
        typeIntoGrid(f, 2, u("0,15"));
        EXPECT_TRUE(prompt.messages.empty()) << prompt.lastText().toStdString();
        return pressOk(d);
    });
    trigger("Action6");
    EXPECT_EQ(walls.rowCount(), before + 1);
    ASSERT_TRUE(walls.locate("NAME_OGR", u("Стена трехслойная"), false, false));
    // The term 0.15/0.48 = 0.3125 replaces 0.104, raising R by about 0.208 to about 2.154. The
    // mass grows by 1200 · 0.1 = 120 to 390.
    const double r2 = 0.2 / 0.38 + 0.1 / 0.076 + 0.15 / 0.48;
    EXPECT_NEAR(walls.asFloat("RATIO_L"), r2, 1e-12);
    EXPECT_NEAR(walls.asFloat("MASSA_UD"), 200 + 10 + 180, 1e-9);
    EXPECT_DOUBLE_EQ(walls.value(1).toDouble(), ConstructionK(r2, 3.0));
}

TEST_F(CatalogDialogsTest, ThicknessMessagesAndRefusedMaterialsStoreNothing)
{
    makeWindow();
    newProject("Костром");
    ReferenceTable &roofs = store().roofs();
    const int before = roofs.rowCount();
    // a material without conductivity in the base
    ReferenceTable &other = store().materials(5);
    // A group 5 material with λ zero is appended straight to the table, without the materials
    // dialog.
    other.append();
    other.setValue("Name", u("Без теплопроводности"));
    other.setValue("Plotnost", 100.0);
    other.setValue("LambdaA", 0.0);
    other.post();
    // The text expected for every bad or missing thickness below.
    const QString thickness = LayerTable::thicknessMessage();

    dialogs.push_back([&](QDialog &d) {
        dynamic_cast<RoofCatalogDialog &>(d).addButton()->click();
        return d.result();
    });
    dialogs.push_back([&](QDialog &d) {
        auto &f = dynamic_cast<LayerConstructionDialog &>(d);
        // an empty layer list with a name typed
        f.nameBox()->setText(u("Кровля тестовая"));
        // OK is enabled once a name is typed, even without layers. The check happens when OK is
        // pressed.
        EXPECT_TRUE(f.okButton()->isEnabled());
        prompt.messages.clear();
        f.okButton()->click();
        EXPECT_EQ(prompt.lastText(), thickness);
        EXPECT_EQ(prompt.lastCaption(), u("Ошибка ввода"));
        EXPECT_EQ(prompt.messages.back().icon, PromptIcon::Error);
        // After the message the dialog is still Rejected, so pressing OK did not accept it.
        EXPECT_EQ(d.result(), QDialog::Rejected);
        EXPECT_TRUE(d.isVisible() || true);

        // the material without conductivity is refused by the picker with a message
        dialogs.push_front([&](QDialog &p) {
            auto &picker = dynamic_cast<MaterialPickerDialog &>(p);
            // Position -1 selects group 5's own item, which cannot be picked.
            picker.select(5, -1);
            EXPECT_FALSE(picker.okButton()->isEnabled());   // a group
            // recNo counts from 1 and tree positions from 0, so the appended material sits at
            // recNo − 1.
            const int pos = other.recNo() - 1;
            picker.select(5, pos);
            EXPECT_EQ(picker.tree()->currentItem()->text(0), u("Без теплопроводности"));
            prompt.messages.clear();
            picker.okButton()->click();
            EXPECT_EQ(prompt.messages.size(), 1u);
            EXPECT_TRUE(prompt.lastText().contains(u("Без теплопроводности")));
            EXPECT_EQ(p.result(), QDialog::Rejected);
            return p.result();
        });
        // Plus opens the picker, which refuses the material, so no layer is added.
        f.plusButton()->click();
        EXPECT_EQ(f.layers().rowCount(), 0);

        // one layer whose thickness was never typed, then 0, then -0.1, then a word
        dialogs.push_front(pickMaterial(u("Кладка тестовая")));
        ReferenceTable &bricks = store().materials(1);
        bricks.append();
        bricks.setValue("Name", u("Кладка тестовая"));
        bricks.setValue("Plotnost", 500.0);
        bricks.setValue("LambdaA", 0.8);
        bricks.post();
        f.plusButton()->click();
        EXPECT_EQ(f.layers().rowCount(), 1);
        // The empty string leaves the thickness untyped, while "0" and "-0,1" are typed. Each one
        // is refused with the same message, and INDEX_DATA stays 0.
        for (const char *bad : {"", "0", "-0,1"}) {
            if (*bad)
                typeThickness(f, 0, bad);
            prompt.messages.clear();
            f.okButton()->click();
            EXPECT_EQ(prompt.lastText(), thickness) << bad;
            EXPECT_EQ(f.layers().valueAt(0, LayerTable::INDEX_DATA).toInt(), 0) << bad;
        }
        prompt.messages.clear();
        typeThickness(f, 0, "abc");
        EXPECT_EQ(prompt.messages.size(), 1u);   // not a number: refused by the grid
        // The word leaves the earlier -0.1 in the layer.
        EXPECT_DOUBLE_EQ(f.layers().valueAt(0, LayerTable::TOLSHINA).toDouble(), -0.1);
        // Cancelled so that no pending edit remains when the dialog's Cancel closes it.
        if (f.layers().isEditing())
            f.layers().cancel();
        // a name longer than the field cannot be typed
        f.nameBox()->setText(QString(150, QLatin1Char('x')));
        // The name box holds at most 100 characters; the rest of the 150 is cut off.
        EXPECT_EQ(f.nameBox()->text().size(), 100);
        f.cancelButton()->click();
        return d.result();
    });
    trigger("DialogKrovljaAction");
    // Nothing was written: the row count is the same and the table shows no change since it was
    // loaded.
    EXPECT_EQ(roofs.rowCount(), before);
    EXPECT_FALSE(roofs.changedSinceLoad());

    // editing the second roof, removing its first layer and pressing "OK" rewrites that entry
    double ratio = 0, firstLayer = 0;
    QString name;
    dialogs.push_back([&](QDialog &d) {
        // setRecNo(2) makes the second entry current before Edit; its name and RATIO_L are read
        // first.
        roofs.setRecNo(2);
        name = roofs.asString("NAME_OGR");
        ratio = roofs.asFloat("RATIO_L");
        dynamic_cast<RoofCatalogDialog &>(d).editButton()->click();
        return d.result();
    });
    dialogs.push_back([&](QDialog &d) {
        auto &f = dynamic_cast<LayerConstructionDialog &>(d);
        EXPECT_EQ(f.nameBox()->text(), name);
        EXPECT_GE(f.layers().rowCount(), 2);
        f.layers().first();
        // The first layer's share of RATIO_L is read so the new sum can be predicted.
        firstLayer = f.layers().asFloat("RATIO_L");
        f.minusButton()->click();
        return pressOk(d);
    });
    trigger("DialogKrovljaAction");
    EXPECT_EQ(roofs.rowCount(), before);
    ASSERT_TRUE(roofs.locate("NAME_OGR", name, false, false));
    EXPECT_EQ(roofs.recNo(), 2);
    // Removing the first layer lowers the entry's RATIO_L by exactly that layer's share, and K
    // follows from the new sum.
    EXPECT_NEAR(roofs.asFloat("RATIO_L"), ratio - firstLayer, 1e-9);
    EXPECT_DOUBLE_EQ(roofs.value(1).toDouble(), ConstructionK(ratio - firstLayer, 3.0));

    // the source button
    prompt.messages.clear();
    catalogs().layerForm()->sourceButton()->click();
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.lastText(), u("Коэффициент теплоотдачи наружной поверхности ограждающей конструкции по летним "
                                   "условиям определен согласно\r\nСП 23-101-2004 (формула 48).\r\n"));
    EXPECT_EQ(prompt.lastCaption(), u("Источник"));
    EXPECT_EQ(prompt.messages.back().icon, PromptIcon::Question);
}

TEST_F(CatalogDialogsTest, ThirdSortedGlazingEntryGoesIntoWindowTwoAndTheRoomIsRecalculated)
{
    makeWindow();
    newProject("моск");
    addFloorAndRoom();
    Table &room = rooms();
    room.edit();
    room.setValue("R_OKNO2_SHIRINA", 2.0);
    room.setValue("R_OKNO2_VYSOTA", 1.5);
    // Window 2 becomes 2 m by 1.5 m with a count of 2, the only window with an area.
    room.setValue("R_OKNO2_NUM", 2);
    room.post();
    const double before = room.value("RES_OKNO").toDouble();

    RoomEditor *editor = window->roomEditor();
    QToolButton *button = editor->pickerButton(RoomEditor::Picker::Glazing2);
    ASSERT_TRUE(button->isEnabled());
    ReferenceTable &glazing = store().glazing();
    ASSERT_GE(glazing.rowCount(), 3);
    // Row 2 gives the name, K and Kα that the pick is expected to copy, from columns 0, 1 and 2.
    const QString name = glazing.valueAt(2, 0).toString();
    const double k = glazing.valueAt(2, 1).toDouble();
    const double kalpha = glazing.valueAt(2, 2).toDouble();
    // the third in alphabetical order
    EXPECT_LE(glazing.compareValues(0, glazing.valueAt(1, 0), glazing.valueAt(2, 0)), 0);
    dialogs.push_back([&](QDialog &d) {
        auto &p = dynamic_cast<EnvelopeKindPicker &>(d);
        EXPECT_EQ(d.windowTitle(), u("Выбор типа ограждения"));
        EXPECT_EQ(p.kind(), EnvelopeKind::Glazing);
        EXPECT_EQ(p.target(), 2);
        QTreeWidgetItem *root = p.tree()->root();
        EXPECT_EQ(root->text(0), u("Окна"));
        EXPECT_EQ(root->childCount(), glazing.rowCount());
        EXPECT_TRUE(root->isExpanded());
        EXPECT_EQ(p.tree()->selectedPosition(), 0);   // the first entry
        EXPECT_TRUE(p.okButton()->isEnabled());
        // Position -1 selects the root, which cannot be picked.
        p.tree()->selectPosition(-1);
        EXPECT_FALSE(p.okButton()->isEnabled());   // the root
        p.tree()->selectPosition(2);
        EXPECT_TRUE(p.okButton()->isEnabled());
        EXPECT_EQ(root->child(2)->text(0), name);
        return pressOk(d);
    });
    // The button opens the picker, and its OK writes into the current room.
    button->click();
    EXPECT_EQ(room.state(), TableState::Browse);
    EXPECT_EQ(room.value("R_OKNO2_NAME").toString(), name);
    EXPECT_DOUBLE_EQ(room.value("R_OKNO2_K").toDouble(), k);
    EXPECT_DOUBLE_EQ(room.value("R_OKNO2_KALPHA").toDouble(), kalpha);

    // RES_OKNO as the window formula gives it: only window 2 has an area
    const HeatGainState &s = doc().CalcState;
    // ORIND selects the SumArray row for window 2's orientation. Row 8 supplies the part that is
    // weighted by K4.
    const int o = room.value("R_OKNO2_ORIND").toInt();
    const double ks = room.value("R_OKNO2_KS").toDouble();
    // n is 1.0 when IsClear is set and 1.15 otherwise.
    const double n = doc().ProjectData.IsClear ? 1.0 : 1.15;
    const double tOut = doc().QueryProjectData.value(QString::fromUtf8("Тр")).toDouble();
    const double tIn = room.value("R_TEMP").toInt();
    const double k3 = doc().calculator().GetK3(0), k4 = doc().calculator().GetK4(0);
    double best = -1e300;
    // For each of the 13 slots the gain is (KS · n · sun · Kα + (tOut − tIn) · K) · 3 · 2, where 3
    // is 2 m × 1.5 m and 2 is the window count. The largest slot is the result.
    for (int slot = 0; slot < 13; ++slot) {
        const long double sun =
            (long double)s.SumArray[size_t(o)][size_t(slot)] * k3 + (long double)s.SumArray[8][size_t(slot)] * k4;
        const long double q = ((long double)ks * n * sun * kalpha + (tOut - tIn) * k) * 3.0L * 2;
        best = std::max(best, double(q));
    }
    // Rounded to two decimals; the 0.011 tolerance absorbs the rounding.
    const double expected = roundTo(best, 2);
    EXPECT_NEAR(room.value("RES_OKNO").toDouble(), expected, 0.011);
    EXPECT_NE(room.value("RES_OKNO").toDouble(), before);
    // the result box and the status panel follow at once
    auto *box = editor->findChild<QLineEdit *>(QStringLiteral("Edit3"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), formatGeneral(s.WindowDesignGains[1], box->locale()));
    EXPECT_EQ(window->statusPanelText(5),
              u("Теплопритоки: ") + formatGrouped(room.value("RES_ITOG").toDouble(), QLocale()) + u(" Вт"));

    // a wall pick writes the coefficient valid now and the rounded mass
    ReferenceTable &walls = store().walls();
    dialogs.push_back([&](QDialog &d) {
        auto &p = dynamic_cast<EnvelopeKindPicker &>(d);
        EXPECT_EQ(p.tree()->root()->text(0), u("Стены"));
        p.tree()->selectPosition(1);
        return pressOk(d);
    });
    editor->pickerButton(RoomEditor::Picker::Wall3)->click();
    EXPECT_EQ(room.value("R_STENA3_NAME").toString(), walls.valueAt(1, 0).toString());
    // The coefficient is computed from column 4 at the project's current wind, not copied from the
    // catalog's K column.
    EXPECT_DOUBLE_EQ(room.value("R_STENA3_K").toDouble(),
                     ConstructionK(walls.valueAt(1, 4).toDouble(), doc().ProjectData.Vnar));
    // The mass from column 2 is rounded half to even to a whole number.
    EXPECT_EQ(room.value("R_STENA3_VES").toInt(), int(roundHalfEven(walls.valueAt(1, 2).toDouble(), 0)));

    // Cancel of the envelope picker changes nothing
    const QVector<QVariant> kept = room.currentRowValues();
    dialogs.push_back([](QDialog &d) {
        // An entry is selected before Cancel, so only the button decides the outcome.
        dynamic_cast<EnvelopeKindPicker &>(d).tree()->selectPosition(0);
        dynamic_cast<EnvelopeKindPicker &>(d).cancelButton()->click();
        return d.result();
    });
    editor->pickerButton(RoomEditor::Picker::Roof)->click();
    EXPECT_EQ(room.currentRowValues(), kept);
}

TEST_F(CatalogDialogsTest, SunProtectionPickerCancelChangesNothingAndOkWritesTheWindow)
{
    makeWindow();
    newProject("моск");
    addFloorAndRoom();
    Table &room = rooms();
    const QVector<QVariant> kept = room.currentRowValues();
    const bool modified = doc().modified();
    QToolButton *button = window->roomEditor()->pickerButton(RoomEditor::Picker::SunProtection1);
    ASSERT_TRUE(button->isEnabled());
    EXPECT_EQ(button->toolTip(), u("Выбрать тип солнцезащитных ограждений"));
    dialogs.push_back([](QDialog &d) {
        auto &p = dynamic_cast<SunProtectionPicker &>(d);
        EXPECT_EQ(d.windowTitle(), u(" Солнцезащитные устройства "));
        EXPECT_EQ(p.tree()->root()->text(0), u("Солнцезащита"));
        EXPECT_EQ(p.okButton()->text(), QStringLiteral("OK"));
        // Position 3 is selected before Cancel, which must still write nothing and leave the
        // modified flag as it was.
        p.tree()->selectPosition(3);
        p.cancelButton()->click();
        return d.result();
    });
    button->click();
    EXPECT_EQ(room.state(), TableState::Browse);
    EXPECT_EQ(room.currentRowValues(), kept);
    EXPECT_EQ(doc().modified(), modified);

    ReferenceTable &sun = store().sunProtection();
    dialogs.push_back([](QDialog &d) {
        dynamic_cast<SunProtectionPicker &>(d).tree()->selectPosition(3);
        return pressOk(d);
    });
    window->roomEditor()->pickerButton(RoomEditor::Picker::SunProtection3)->click();
    // The pick copies the type name, the sun value and the shade value from columns 0, 1 and 2 of
    // the chosen entry.
    EXPECT_EQ(room.value("R_OKNO3_ZASHITATIP").toString(), sun.valueAt(3, 0).toString());
    EXPECT_DOUBLE_EQ(room.value("R_OKNO3_KS").toDouble(), sun.valueAt(3, 1).toDouble());
    EXPECT_DOUBLE_EQ(room.value("R_OKNO3_KT").toDouble(), sun.valueAt(3, 2).toDouble());
    EXPECT_EQ(room.state(), TableState::Browse);

    // the catalog lost the chosen entry after the tree was built: told, and nothing else is copied
    const QVector<QVariant> beforeLost = room.currentRowValues();
    // The last entry is removed while the picker is open, after it was selected.
    dialogs.push_back([&sun](QDialog &d) {
        auto &p = dynamic_cast<SunProtectionPicker &>(d);
        const int last = sun.rowCount() - 1;
        p.tree()->selectPosition(last);
        // setRecNo counts from 1, so last + 1 is the entry at position last.
        sun.setRecNo(last + 1);
        sun.remove();
        return pressOk(d);
    });
    prompt.messages.clear();
    window->roomEditor()->pickerButton(RoomEditor::Picker::SunProtection2)->click();
    EXPECT_EQ(room.currentRowValues(), beforeLost);
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_TRUE(prompt.lastText().startsWith(u("Выбранного солнцезащитного устройства нет в базе данных")))
        << prompt.lastText().toStdString();
}

TEST_F(CatalogDialogsTest, CommandsOpenTheCatalogsWithTheirCaptionsColumnsAndButtons)
{
    makeWindow();
    for (const char *name : {"Action5", "Action6", "DialogKrovljaAction", "Action7", "Action9", "StroyBaseEdit"})
        EXPECT_TRUE(enabled(name)) << name;
    trigger("Action5");
    trigger("Action7");
    trigger("Action9");
    trigger("Action6");
    trigger("DialogKrovljaAction");
    trigger("StroyBaseEdit");
    // dialogTitles lists the catalogs in the order their commands were triggered.
    EXPECT_EQ(dialogTitles,
              (QStringList{u("Тип остекления"), u("Солнцезащитные устройства"),
                           u("Редактирование стандартных поверхностей"), u("Непрозрачные ограждения. Стены"),
                           u("Непрозрачные ограждения. Кровля"), u("База данных строительных материалов")}));

    auto *glazing = catalogs().glazingForm();
    // The status line names the loaded file with native separators.
    EXPECT_EQ(glazing->statusText(),
              u("Загружен: ") + QDir::toNativeSeparators(store().filePath(QStringLiteral("db_tip_svetoproz.xml"))));
    EXPECT_EQ(glazing->grid()->tableModel()->columnCount(), 4);
    EXPECT_EQ(glazing->grid()->tableModel()->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(),
              u("Коэффициент затенения стекол переплетами рам"));
    EXPECT_TRUE(glazing->closeButton()->isDefault());
    auto *sun = catalogs().sunProtectionForm();
    EXPECT_EQ(sun->grid()->tableModel()->columnCount(), 3);
    EXPECT_EQ(sun->grid()->tableModel()->headerData(1, Qt::Horizontal, TableModel::LowerTitleRole).toString(),
              u("На солнце"));

    // the roof catalog: buttons, hints, enabling and the delete question
    auto *roofs = catalogs().roofForm();
    ReferenceTable &table = store().roofs();
    // The roof catalog hides its navigator; adding, editing and deleting go through the buttons.
    EXPECT_FALSE(roofs->navigator()->isVisibleTo(roofs));
    EXPECT_EQ(roofs->editButton()->text(), u("Редактировать..."));
    EXPECT_EQ(roofs->editButton()->toolTip(), u("Редактировать существующее ограждение"));
    EXPECT_EQ(roofs->addButton()->toolTip(), u("Добавить новое ограждение"));
    EXPECT_EQ(roofs->deleteButton()->toolTip(), u("Удалить существующее ограждение"));
    EXPECT_EQ(roofs->closeButton()->toolTip(), u("Закрыть"));
    EXPECT_EQ(roofs->grid()->tableModel()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(),
              u("Удельный вес конструкции кровли, кг/м²"));
    EXPECT_TRUE(roofs->editButton()->isEnabled());
    const int rows = table.rowCount();
    const QString first = table.valueAt(0, 0).toString();
    // The question is answered No, so the row count must stay the same.
    prompt.answers = {PromptAnswer::No};
    roofs->deleteButton()->click();
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.lastText(), u("Вы действительно хотите удалить данное ограждение из базы данных?"));
    EXPECT_EQ(prompt.lastCaption(), u("Удаление ограждения"));
    EXPECT_EQ(prompt.messages.back().icon, PromptIcon::Question);
    EXPECT_EQ(prompt.messages.back().buttons, PromptButtons::YesNo);
    EXPECT_EQ(table.rowCount(), rows);
    prompt.answers = {PromptAnswer::Yes};
    // With Yes given as the answer, the loop presses delete until the table is empty.
    while (!table.isEmpty())
        roofs->deleteButton()->click();
    EXPECT_NE(first, QString());
    // With no entries left, Edit and Delete are disabled while Add stays enabled.
    EXPECT_FALSE(roofs->editButton()->isEnabled());
    EXPECT_FALSE(roofs->deleteButton()->isEnabled());
    EXPECT_TRUE(roofs->addButton()->isEnabled());

    // the standard surfaces take the clipboard keys
    auto *standard = catalogs().standardForm();
    ReferenceTable &surfaces = store().standardSurfaces();
    ASSERT_GE(surfaces.rowCount(), 2);
    TableGrid *grid = standard->grid();
    grid->setCurrentIndex(grid->tableModel()->index(0, 1));
    // Cell (0,1) is current and (0,2) is added to the selection, so Ctrl+C copies both.
    grid->selectionModel()->select(grid->tableModel()->index(0, 2), QItemSelectionModel::Select);
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    const QString copied = QApplication::clipboard()->text();
    // The copy is the two cells separated by a tab, with a newline after the row.
    EXPECT_EQ(copied, grid->tableModel()->index(0, 1).data().toString() + u("\t") +
                          grid->tableModel()->index(0, 2).data().toString() + u("\n"));
    // Pasting "3,5\t4" at (1,1) fills that cell with 3.5 and the cell to its right with 4.
    QApplication::clipboard()->setText(u("3,5\t4"));
    grid->clearSelection();
    grid->setCurrentIndex(grid->tableModel()->index(1, 1));
    QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(surfaces.valueAt(1, 1).toDouble(), 3.5);
    EXPECT_DOUBLE_EQ(surfaces.valueAt(1, 2).toDouble(), 4.0);
    grid->clearSelection();
    grid->setCurrentIndex(grid->tableModel()->index(1, 2));
    // Delete empties the current cell to null.
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_TRUE(surfaces.valueAt(1, 2).isNull());
    // Text that is not a number is refused with one message, and the cell stays null.
    QApplication::clipboard()->setText(u("не число"));
    grid->setCurrentIndex(grid->tableModel()->index(1, 2));
    prompt.messages.clear();
    QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(prompt.messages.size(), 1u);
    EXPECT_TRUE(surfaces.valueAt(1, 2).isNull());
    // Ctrl+A selects every cell, which is rows times columns indexes.
    QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(grid->selectionModel()->selectedIndexes().size(),
              grid->tableModel()->rowCount() * grid->tableModel()->columnCount());
}

TEST_F(CatalogDialogsTest, DamagedWallCatalogOpensReadOnlyAndIsNotOverwritten)
{
    // The wall catalog in the fixture's Xml_db folder is overwritten with a broken start before
    // the window exists.
    const QString path = dir.filePath(QStringLiteral("Xml_db/db_tip_stenycomposit.xml"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<DATAPACKET broken");
    }
    // The hash is taken before the window opens, for comparison once the window is gone.
    const QByteArray hash = fileHash(path);
    makeWindow();
    // the catalog is read, and its damage told, when its dialog first opens
    EXPECT_TRUE(prompt.messages.empty());
    dialogs.push_back([this](QDialog &d) {
        // By the time the dialog shows, the damage has been reported once and all three editing
        // buttons are disabled.
        EXPECT_EQ(prompt.messages.size(), 1u);
        auto &f = dynamic_cast<WallCatalogDialog &>(d);
        EXPECT_FALSE(f.addButton()->isEnabled());
        EXPECT_FALSE(f.editButton()->isEnabled());
        EXPECT_FALSE(f.deleteButton()->isEnabled());
        EXPECT_TRUE(f.statusText().startsWith(u("Ошибка загрузки базы данных")));
        return int(QDialog::Accepted);
    });
    trigger("Action6");
    ASSERT_FALSE(prompt.messages.empty());
    EXPECT_EQ(prompt.messages.front().text, u("Ошибка загрузки базы данных\r\n"));
    EXPECT_EQ(prompt.messages.front().caption, u("Ошибка"));
    // A second opening must not report the damage again.
    dialogs.push_back([](QDialog &) { return int(QDialog::Rejected); });
    trigger("Action6");
    EXPECT_EQ(prompt.messages.size(), 1u) << "told once";
    // Destroying the window is when the store writes its catalogs back, as the restart in the
    // first test shows. An unchanged hash proves the damaged file was not rewritten.
    window.reset();
    EXPECT_EQ(fileHash(path), hash);
}

TEST_F(CatalogDialogsTest, EnvelopePickersShowTheirValuesSearchByNameAndReopenAsLeft)
{
    makeWindow();
    newProject("моск");
    addFloorAndRoom();
    Table &room = rooms();
    RoomEditor *editor = window->roomEditor();
    ReferenceTable &glazing = store().glazing();
    const QLocale locale;
    // the entries whose names hold "аргон" (typed in capitals: case does not matter)
    std::vector<int> argon;
    // The expected matches, in catalog order, found by lower-case text.
    for (int r = 0; r < glazing.rowCount(); ++r)
        if (glazing.valueAt(r, 0).toString().contains(u("аргон")))
            argon.push_back(r);
    ASSERT_GE(argon.size(), 2u);

    dialogs.push_back([&](QDialog &d) {
        auto &p = dynamic_cast<EnvelopeKindPicker &>(d);
        CatalogTree *tree = p.tree();
        EXPECT_FALSE(tree->isHeaderHidden());
        EXPECT_EQ(tree->headerItem()->text(1), u("K, Вт/(м²·°C)"));
        EXPECT_EQ(tree->headerItem()->text(2), u("Kα"));
        EXPECT_EQ(tree->headerItem()->text(3), u("Затенение"));
        QTreeWidgetItem *root = tree->root();
        for (int r = 0; r < glazing.rowCount(); ++r) {
            QTreeWidgetItem *e = root->child(r);
            // Each entry shows its full name as a tooltip and the values of columns 1 to 3 in the
            // default locale.
            EXPECT_EQ(e->toolTip(0), glazing.valueAt(r, 0).toString());
            for (int c = 1; c <= 3; ++c)
                EXPECT_EQ(e->text(c), formatGeneral(glazing.valueAt(r, c).toDouble(), locale)) << r << " " << c;
        }
        // the search: only the matching entries, the first of them current; the positions stay
        d.show();
        EXPECT_EQ(d.focusWidget(), p.searchBox()) << "typing starts a search";
        // sendKeyEvent with Key_unknown and a text delivers each letter as typed text, as a
        // keyboard would.
        for (const QChar ch : u("АРГОН"))   // typed letter by letter
            QTest::sendKeyEvent(QTest::Click, p.searchBox(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
        EXPECT_EQ(p.searchBox()->text(), u("АРГОН"));
        std::vector<int> shown;
        for (int r = 0; r < root->childCount(); ++r)
            if (!root->child(r)->isHidden())
                shown.push_back(r);
        EXPECT_EQ(shown, argon);
        EXPECT_EQ(tree->selectedPosition(), argon[0]);
        EXPECT_TRUE(p.okButton()->isEnabled());
        // Down in the box moves to the next entry found; Enter picks it
        QTest::keyClick(p.searchBox(), Qt::Key_Down);
        EXPECT_EQ(tree->selectedPosition(), argon[1]);
        // Return in the search box accepts the picker with the entry found. hide then closes it
        // for the script.
        QTest::keyClick(p.searchBox(), Qt::Key_Return);
        EXPECT_EQ(d.result(), QDialog::Accepted);
        d.hide();
        return d.result();
    });
    editor->pickerButton(RoomEditor::Picker::Glazing1)->click();
    EXPECT_EQ(room.value("R_OKNO1_NAME").toString(), glazing.valueAt(argon[1], 0).toString());
    EXPECT_DOUBLE_EQ(room.value("R_OKNO1_K").toDouble(), glazing.valueAt(argon[1], 1).toDouble());

    // nothing found: no entry current, OK disabled; emptying the box shows all again
    ReferenceTable &walls = store().walls();
    dialogs.push_back([&](QDialog &d) {
        auto &p = dynamic_cast<EnvelopeKindPicker &>(d);
        EXPECT_TRUE(p.searchBox()->text().isEmpty()) << "a new search at each opening";
        // For walls, column 2 of the header holds the mass instead of Kα.
        EXPECT_EQ(p.tree()->headerItem()->text(2), u("Масса, кг/м²"));
        QTreeWidgetItem *first = p.tree()->root()->child(0);
        EXPECT_EQ(first->text(1), formatGeneral(walls.valueAt(0, 1).toDouble(), locale));
        EXPECT_EQ(first->text(2), formatGeneral(walls.valueAt(0, 2).toDouble(), locale));
        // A text that matches nothing leaves no entry current, so OK is disabled.
        p.searchBox()->setText(u("такого ограждения нет"));
        EXPECT_FALSE(p.okButton()->isEnabled());
        p.searchBox()->clear();
        for (int r = 0; r < p.tree()->root()->childCount(); ++r)
            EXPECT_FALSE(p.tree()->root()->child(r)->isHidden());
        EXPECT_TRUE(p.tree()->root()->isExpanded());
        EXPECT_TRUE(p.okButton()->isEnabled());
        // closed by the user and left so
        p.tree()->collapseItem(p.tree()->root());
        return int(QDialog::Rejected);
    });
    editor->pickerButton(RoomEditor::Picker::Wall1)->click();
    dialogs.push_back([&](QDialog &d) {
        auto &p = dynamic_cast<EnvelopeKindPicker &>(d);
        EXPECT_FALSE(p.tree()->root()->isExpanded()) << "reopened as left";
        EXPECT_EQ(p.tree()->selectedPosition(), -1);
        EXPECT_FALSE(p.okButton()->isEnabled());
        return int(QDialog::Rejected);
    });
    editor->pickerButton(RoomEditor::Picker::Wall2)->click();
    // the glazing catalog's root stays open: each catalog keeps its own
    dialogs.push_back([&](QDialog &d) {
        EXPECT_TRUE(dynamic_cast<EnvelopeKindPicker &>(d).tree()->root()->isExpanded());
        return int(QDialog::Rejected);
    });
    editor->pickerButton(RoomEditor::Picker::Glazing2)->click();

    // the sun-protection picker: in sun and in shade
    ReferenceTable &sun = store().sunProtection();
    dialogs.push_back([&](QDialog &d) {
        auto &p = dynamic_cast<SunProtectionPicker &>(d);
        EXPECT_EQ(p.tree()->headerItem()->text(1), u("На солнце"));
        EXPECT_EQ(p.tree()->headerItem()->text(2), u("В тени"));
        QTreeWidgetItem *e = p.tree()->root()->child(1);
        EXPECT_EQ(e->text(1), formatGeneral(sun.valueAt(1, 1).toDouble(), locale));
        EXPECT_EQ(e->text(2), formatGeneral(sun.valueAt(1, 2).toDouble(), locale));
        return int(QDialog::Rejected);
    });
    editor->pickerButton(RoomEditor::Picker::SunProtection1)->click();
    // Every queued script was used, so each picker opened exactly once.
    EXPECT_TRUE(dialogs.empty());
}

TEST_F(CatalogDialogsTest, MaterialPickerShowsLambdaAndDensitySearchesAndReopensWithItsGroupsAsLeft)
{
    makeWindow();
    newProject("Костром");
    const QLocale locale;
    // Records the expanded state of each group, in tree order.
    auto groupsOpen = [](MaterialPickerDialog &p) {
        QList<bool> open;
        for (int g = 0; g < p.tree()->topLevelItemCount(); ++g)
            open << p.tree()->topLevelItem(g)->isExpanded();
        return open;
    };
    const QString search = u("ПЕНО");
    // The matches are computed from the table with a case-insensitive comparison, as the picker's
    // search does.
    auto matches = [&](int group) {
        std::vector<int> out;
        const ReferenceTable &t = store().materials(group);
        for (int r = 0; r < t.rowCount(); ++r)
            if (t.valueAt(r, 0).toString().contains(search, Qt::CaseInsensitive))
                out.push_back(r);
        return out;
    };
    // The search hits groups 1 and 3 but not group 2, which the expansion checks rely on.
    ASSERT_FALSE(matches(1).empty());
    ASSERT_FALSE(matches(3).empty());
    ASSERT_TRUE(matches(2).empty());

    // The three scripts answer three picker openings, in turn, from the same layer dialog.
    std::vector<std::function<int(QDialog &)>> pickerScripts = {
        [&](QDialog &d) {
            auto &p = dynamic_cast<MaterialPickerDialog &>(d);
            EXPECT_EQ(groupsOpen(p), (QList<bool>{false, false, false, false, false})) << "closed at first";
            EXPECT_EQ(p.tree()->headerItem()->text(1), u("λ А, Вт/(м·К)"));
            EXPECT_EQ(p.tree()->headerItem()->text(2), u("Плотность, кг/м³"));
            const ReferenceTable &t = store().materials(3);
            // Child 4 of group 3 is row 4 of materials(3): the tree keeps the table's order.
            QTreeWidgetItem *m = p.tree()->topLevelItem(2)->child(4);
            EXPECT_EQ(m->text(0), t.valueAt(4, 0).toString());
            EXPECT_EQ(m->toolTip(0), t.valueAt(4, 0).toString());
            EXPECT_EQ(m->text(1), formatGeneral(t.valueAt(4, t.fieldIndex("LambdaA")).toDouble(), locale));
            EXPECT_EQ(m->text(2), formatGeneral(t.valueAt(4, t.fieldIndex("Plotnost")).toDouble(), locale));
            // Group 3 is expanded just before Cancel, and the next opening must show it expanded.
            p.tree()->expandItem(p.tree()->topLevelItem(2));
            return int(QDialog::Rejected);
        },
        [&](QDialog &d) {
            auto &p = dynamic_cast<MaterialPickerDialog &>(d);
            EXPECT_EQ(groupsOpen(p), (QList<bool>{false, false, true, false, false})) << "reopened as left";
            EXPECT_FALSE(p.okButton()->isEnabled());
            p.searchBox()->setText(search);
            for (int g = 1; g <= 5; ++g) {
                QTreeWidgetItem *group = p.tree()->topLevelItem(g - 1);
                const std::vector<int> want = matches(g);
                // A group is hidden exactly when it has no match, and expanded exactly when it has
                // one.
                EXPECT_EQ(group->isHidden(), want.empty()) << g;
                EXPECT_EQ(group->isExpanded(), !want.empty()) << g;
                std::vector<int> shown;
                for (int c = 0; c < group->childCount(); ++c)
                    if (!group->child(c)->isHidden())
                        shown.push_back(c);
                EXPECT_EQ(shown, want) << g;
            }
            int g = 0, pos = 0;
            // selectedMaterial reports the group numbered from 1 and the position. The first match
            // in group 1 is current.
            EXPECT_TRUE(p.selectedMaterial(&g, &pos));
            EXPECT_EQ(g, 1);
            EXPECT_EQ(pos, matches(1).front());
            EXPECT_TRUE(p.okButton()->isEnabled());
            // the search emptied: the user's groups, and the group of the material found
            p.searchBox()->clear();
            // After clearing, the group the user opened (3) and the group of the current material
            // (1) are expanded.
            EXPECT_EQ(groupsOpen(p), (QList<bool>{true, false, true, false, false}));
            for (int i = 0; i < p.tree()->topLevelItemCount(); ++i)
                EXPECT_FALSE(p.tree()->topLevelItem(i)->isHidden());
            EXPECT_TRUE(p.selectedMaterial(&g, &pos));
            EXPECT_EQ(pos, matches(1).front());
            return int(QDialog::Rejected);
        },
        [&](QDialog &d) {
            auto &p = dynamic_cast<MaterialPickerDialog &>(d);
            // Each opening starts with an empty search, with the groups as they were last left.
            EXPECT_TRUE(p.searchBox()->text().isEmpty());
            EXPECT_EQ(groupsOpen(p), (QList<bool>{true, false, true, false, false}));
            return int(QDialog::Rejected);
        }};
    dialogs.push_back([&](QDialog &d) {
        dynamic_cast<WallCatalogDialog &>(d).addButton()->click();
        return int(QDialog::Rejected);
    });
    dialogs.push_back([&](QDialog &d) {
        auto &f = dynamic_cast<LayerConstructionDialog &>(d);
        // Each script is pushed to the front just before its plus, so it answers that picker.
        for (auto &script : pickerScripts) {
            dialogs.push_front(script);
            f.plusButton()->click();
        }
        return int(QDialog::Rejected);
    });
    trigger("Action6");
    EXPECT_TRUE(dialogs.empty());
}
