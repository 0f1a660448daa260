// The climate and solar editors, the equipment gains and the project lists driven through the main
// window: the commands open their dialogs with captions, columns and buttons; an edited solar
// table reaches the window gains at the next load and is gone after a restart; the gain dialog
// writes sourcesGain into RES_DRUGOE and the room total follows; the equipment list refuses empty
// cells; the address book exchanges its rows with the project and stores photographs; the
// room-name and template lists refuse duplicates, and a new template is offered at once.

#include "MainWindowFixture.h"

#include "app/ProjectTab.h"
#include "app/ReferenceCommands.h"
#include "app/RoomEditor.h"
#include "model/widgets/CityPicker.h"
#include "document/widgets/ChangeCityDialog.h"
#include "model/widgets/NewFloorDialog.h"
#include "document/widgets/NewProjectDialog.h"
#include "document/widgets/NewRoomDialog.h"
#include "platform/NumberText.h"
#include "platform/widgets/NavigatorBar.h"
#include "platform/widgets/TableGrid.h"
#include "document/UndoJournal.h"
#include "model/RoomEquipment.h"
#include "refdata/AddressBook.h"
#include "refdata/ReferenceStore.h"
#include "refdata/widgets/AddressBookDialog.h"
#include "refdata/widgets/ApplianceGainsDialog.h"
#include "refdata/widgets/CitiesEditor.h"
#include "refdata/widgets/HeatSourcesEditor.h"
#include "refdata/widgets/RoofEquivalentTempEditor.h"
#include "refdata/widgets/WallEquivalentTempEditor.h"
#include "refdata/widgets/SolarRatioEditor.h"
#include "refdata/widgets/RoomNamesEditor.h"
#include "refdata/widgets/SolarHeatEditor.h"
#include "refdata/widgets/FloorTemplatesEditor.h"
#include "refdata/widgets/TiltCorrectionEditor.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

using namespace kelvara;
using namespace kelvara::test;

namespace {

// Shorthand that turns a UTF-8 literal into a QString, used for all the Russian texts below.
QString u(const char *s) { return QString::fromUtf8(s); }

}   // namespace

// Adds accessors to the window's reference commands and store. Both dereference window, so they
// can only be used after makeWindow().
class ReferenceEditorsTest : public MainWindowFixture {
protected:
    ReferenceCommands &refs() { return *window->references(); }
    ReferenceStore &store() { return window->store(); }

    // A row typed through a form's navigator and grid: insert, the cells, post.
    void typeRow(ReferenceEditForm &f, const QStringList &cells)
    {
        // Clicks Insert and fills the cells of the current model row. A null QString cell is
        // skipped, so a test can leave a cell empty on purpose. Post is clicked even if a setData
        // failed, which lets the form itself refuse the row.
        f.navigator()->button(NavigatorBar::Insert)->click();
        TableModel *m = f.grid()->tableModel();
        const int row = m->currentModelRow();
        // An ASSERT in this void helper ends only the helper; the calling test carries on.
        ASSERT_GE(row, 0);
        for (int c = 0; c < cells.size(); ++c)
            if (!cells[c].isNull())
                EXPECT_TRUE(m->setData(m->index(row, c), cells[c], Qt::EditRole)) << cells[c].toStdString();
        f.navigator()->button(NavigatorBar::Post)->click();
    }
    // Joins each column's upper and lower titles with "/". A one-level column therefore reads like
    // "Часы суток/", with an empty part after the slash.
    QStringList headers(const TableModel *m)
    {
        QStringList out;
        for (int c = 0; c < m->columnCount(); ++c)
            out << m->headerData(c, Qt::Horizontal, TableModel::UpperTitleRole).toString() + u("/") +
                       m->headerData(c, Qt::Horizontal, TableModel::LowerTitleRole).toString();
        return out;
    }
};

TEST_F(ReferenceEditorsTest, CommandsOpenTheClimateAndSolarEditorsWithTheirCaptionsColumnsAndButtons)
{
    makeWindow();
    // All nine commands are enabled in a fresh window, before any project is open.
    for (const char *name : {"CityBase", "Action4", "dopistokAction", "Action8", "TableIntAction", "SolnNaprAction",
                             "Action10", "Action15", "Action16"})
        EXPECT_TRUE(enabled(name)) << name;
    // The commands are triggered in a different order from the check above; dialogTitles records
    // the captions in the order the dialogs opened, which is the order compared below.
    for (const char *name : {"CityBase", "TableIntAction", "SolnNaprAction", "Action10", "Action15", "Action16",
                             "dopistokAction", "Action4", "Action8"})
        trigger(name);
    const int cities = store().cities().rowCount();
    // The cities caption embeds the current row count, so the expected title is built from it.
    ASSERT_GT(cities, 100);
    EXPECT_EQ(dialogTitles, (QStringList{u("Редактирование базы данных городов. Количество городов в базе: ") +
                                             QString::number(cities),
                                         u("Количество тепла от солнечной радиации, Вт на 1 м² остекления"),
                                         u("Отношения максимальных напряжений солнечной радиации"),
                                         u("Исходные эквивалентные расчетные разности температур "),
                                         u("Эквивалентные расчетные разности темеператур для наружных стен здания"),
                                         u("Коэффициенты коррекции для наклонной поверхности"), u("Другие источники"),
                                         u("Редактирование базы данных помещений"), u("Шаблоны этажей")}));

    // the cities: read-only, MIDMAX before AMP, only the movement buttons
    CitiesEditor &city = *refs().cityForm();
    TableModel *cm = city.grid()->tableModel();
    // MIDMAX sits at column 6 ahead of AMP at column 7.
    EXPECT_EQ(cm->columns()[6].field, u("MIDMAX"));
    EXPECT_EQ(cm->columns()[7].field, u("AMP"));
    EXPECT_FALSE(cm->flags(cm->index(0, 2)) & Qt::ItemIsEditable);
    NavigatorBar *nav = city.navigator();
    EXPECT_FALSE(nav->button(NavigatorBar::First)->isEnabled());   // at the first city
    EXPECT_TRUE(nav->button(NavigatorBar::Next)->isEnabled());
    for (auto b :
         {NavigatorBar::Insert, NavigatorBar::Delete, NavigatorBar::Edit, NavigatorBar::Post, NavigatorBar::Cancel})
        EXPECT_FALSE(nav->button(b)->isEnabled()) << b;
    EXPECT_EQ(nav->button(NavigatorBar::Insert)->toolTip(), u("Вставить запись"));
    // Insert throws on the cities table itself, so it is read-only below the grid too.
    EXPECT_THROW(store().cities().insert(), TableError);

    // the solar tables: nine tabs, the columns in the handbook's order under two-level titles
    SolarHeatEditor &solar = *refs().solarForm();
    // Nine latitude bands, from "24°" on tab 0 through "48°" on tab 4 to "64°" on tab 8.
    ASSERT_EQ(solar.tabs()->count(), 9);
    EXPECT_EQ(solar.tabs()->tabText(0), u("24°"));
    EXPECT_EQ(solar.tabs()->tabText(4), u("48°"));
    EXPECT_EQ(solar.tabs()->tabText(8), u("64°"));
    EXPECT_EQ(solar.tabs()->currentIndex(), 0);
    const QStringList h = headers(solar.grid(0)->tableModel());
    // The 18 columns are the hour, eight vertical orientations (1 to 8), the horizontal surface
    // (9) and eight shaded orientations (10 to 17).
    ASSERT_EQ(h.size(), 18);
    EXPECT_EQ(h[0], u("Часы суток/"));
    EXPECT_EQ(h[1], u("Вертикальные поверхности/С"));
    EXPECT_EQ(h[7], u("Вертикальные поверхности/З"));
    // Column 7 is the west ("З") vertical column, stored in field IntZ.
    EXPECT_EQ(solar.grid(0)->tableModel()->columns()[7].field, u("IntZ"));
    EXPECT_EQ(h[8], u("Вертикальные поверхности/СЗ"));
    EXPECT_EQ(h[9], u("Горизонтальные поверхности/"));
    EXPECT_EQ(h[10], u("Тень/С"));
    EXPECT_EQ(h[17], u("Тень/СЗ"));
    solar.tabs()->setCurrentIndex(4);
    // Selecting a tab rebinds the shared navigator to that band's table, here the 48° one.
    EXPECT_EQ(solar.navigator()->table(), store().solarTable(48));
    // deleting asks the common question; No keeps the row
    const int solarRows = store().solarTable(48)->rowCount();
    prompt.messages.clear();
    // The single queued No answers the delete question; exactly one message is shown and the row
    // count does not change.
    prompt.answers = {PromptAnswer::No};
    solar.navigator()->button(NavigatorBar::Delete)->click();
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.lastCaption(), u("Удаление записи"));
    EXPECT_EQ(store().solarTable(48)->rowCount(), solarRows);

    // the ratios
    EXPECT_EQ(headers(refs().ratioForm()->grid()->tableModel())[7],
              u("Отношение µ для стен, ориентированных на страны света/З"));

    // the roof tables: "Только чтение", no question on the sunlit table, one on the shaded
    RoofEquivalentTempEditor &roof = *refs().roofProfileForm();
    EXPECT_EQ(roof.tabs()->tabText(0), u("Освещенные солнцем покрытия"));
    EXPECT_EQ(roof.tabs()->tabText(1), u("Затененные покрытия"));
    // The close button is the default button.
    EXPECT_TRUE(roof.closeButton()->isDefault());
    EXPECT_EQ(headers(roof.grid(0)->tableModel())[2], u("Часы суток, ч/6"));
    EXPECT_FALSE(roof.readOnlyBox()->isChecked());
    // With the read-only box checked, edits are refused on both tabs and Insert is disabled.
    // Unchecking it enables Insert again.
    roof.readOnlyBox()->setChecked(true);
    for (int i = 0; i < 2; ++i) {
        TableModel *m = roof.grid(i)->tableModel();
        EXPECT_FALSE(m->setData(m->index(0, 3), u("99"), Qt::EditRole)) << i;
    }
    EXPECT_FALSE(roof.navigator()->button(NavigatorBar::Insert)->isEnabled());
    roof.readOnlyBox()->setChecked(false);
    EXPECT_TRUE(roof.navigator()->button(NavigatorBar::Insert)->isEnabled());
    TableModel *shadeModel = roof.grid(1)->tableModel();
    // Once unchecked, edits are accepted again. cancel() throws this one away before the row
    // counts are taken.
    EXPECT_TRUE(shadeModel->setData(shadeModel->index(0, 3), u("99"), Qt::EditRole));
    roof.table(1)->cancel();
    const int sunRows = store().roofSun().rowCount(), shadeRows = store().roofShade().rowCount();
    prompt.messages.clear();
    prompt.answers = {PromptAnswer::No};
    roof.tabs()->setCurrentIndex(1);
    // The shaded tab asks, and the queued No keeps its rows. The sunlit tab asks nothing: the
    // message count stays at 1 and the sunlit table loses one row.
    roof.navigator()->button(NavigatorBar::Delete)->click();
    EXPECT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(store().roofShade().rowCount(), shadeRows);
    roof.tabs()->setCurrentIndex(0);
    roof.navigator()->button(NavigatorBar::Delete)->click();
    EXPECT_EQ(prompt.messages.size(), 1u) << "the sunlit table deletes without a question";
    EXPECT_EQ(store().roofSun().rowCount(), sunRows - 1);

    // the wall tables
    WallEquivalentTempEditor &wall = *refs().wallProfileForm();
    EXPECT_EQ(wall.tabs()->tabText(0), u("Легкое"));
    EXPECT_EQ(wall.tabs()->tabText(1), u("Средней тяжести"));
    EXPECT_EQ(wall.tabs()->tabText(2), u("Тяжелое"));
    // Column 13 of the heavy-mass tab is the 18 h column under the shared "Часы суток" title.
    EXPECT_EQ(headers(wall.grid(2)->tableModel())[13], u("Часы суток/18"));

    // the tilt corrections: view only, the source message
    TiltCorrectionEditor &tilt = *refs().tiltForm();
    // The tilt editor hides its navigator; isVisibleTo checks this against the form even when the
    // form is not on screen.
    EXPECT_FALSE(tilt.navigator()->isVisibleTo(&tilt));
    TableModel *tm = tilt.grid()->tableModel();
    EXPECT_FALSE(tm->flags(tm->index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_EQ(headers(tm)[2], u("Корректирующий коэффициент/k4"));
    prompt.messages.clear();
    // The source button shows a Question message. Its text ends in "\r\n", so splitting gives five
    // parts with the last one empty; the second line is not checked.
    tilt.sourceButton()->click();
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.lastCaption(), u("Источник"));
    EXPECT_EQ(prompt.messages.back().icon, PromptIcon::Question);
    const QStringList lines = prompt.lastText().split(u("\r\n"));
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], u("Согласно таблице 2.19"));
    EXPECT_EQ(lines[2], u("Отопление и вентиляция жилых и гражданских зданий."));
    EXPECT_EQ(lines[3], u("Проектирование. Справочник"));
    EXPECT_TRUE(lines[4].isEmpty());
}

TEST_F(ReferenceEditorsTest, EditedSolarTableReachesTheWindowGainAtTheNextLoadAndIsGoneAfterARestart)
{
    makeWindow();
    newProject("моск");
    addFloorAndRoom();
    Table &room = rooms();
    room.edit();
    // 2.0 × 1.5 m with one window gives the 3 m² of glazing that the check after the city change
    // relies on.
    room.setValue("R_OKNO1_SHIRINA", 2.0);
    room.setValue("R_OKNO1_VYSOTA", 1.5);
    room.setValue("R_OKNO1_NUM", 1);
    room.setValue("R_OKNO1_KALPHA", 0.8);
    room.setValue("R_OKNO1_K", 2.0);
    room.post();
    // Orientation index 0 is north, matching grid column 1, whose values are read through field
    // IntS.
    ASSERT_EQ(room.value("R_OKNO1_ORIND").toInt(), 0);   // north
    const double before = room.value("RES_OKNO").toDouble();
    // The band is the project's latitude band. The editor tab for it is the band's position in
    // kSolarBands.
    const int band = doc().ProjectData.CShirota;
    ReferenceTable *table = store().solarTable(band);
    ASSERT_NE(table, nullptr);
    const int intS = table->fieldIndex("IntS");
    std::vector<int> original;
    // The original north values are kept so the raised values, and later their return after the
    // restart, can be checked row by row.
    for (int r = 0; r < table->rowCount(); ++r)
        original.push_back(table->valueAt(r, intS).toInt());

    // Queued before trigger() so it acts on the editor that the command opens.
    dialogs.push_back([&](QDialog &d) {
        auto &f = dynamic_cast<SolarHeatEditor &>(d);
        const int tab =
            int(std::find(std::begin(ReferenceLayouts::kSolarBands), std::end(ReferenceLayouts::kSolarBands), band) -
                std::begin(ReferenceLayouts::kSolarBands));
        f.tabs()->setCurrentIndex(tab);
        EXPECT_EQ(f.navigator()->table(), table);
        TableModel *m = f.grid(tab)->tableModel();
        for (int r = 0; r < m->rowCount(); ++r)   // every hour of the north column, 200 W more
            EXPECT_TRUE(m->setData(m->index(r, 1), QString::number(original[size_t(r)] + 200), Qt::EditRole));
        f.closeButton()->click();
        return d.result();
    });
    trigger("TableIntAction");
    // Closing the editor posted the edits: the table is in Browse and row 0 holds the raised
    // value.
    EXPECT_EQ(table->state(), TableState::Browse);
    EXPECT_EQ(table->valueAt(0, intS).toInt(), original[0] + 200);
    // Editing the table does not recalculate the room, so RES_OKNO keeps its stored value.
    EXPECT_DOUBLE_EQ(room.value("RES_OKNO").toDouble(), before) << "stored results wait for the next load";

    // the next load of the solar tables: a change of city (to the same city) recalculates the rooms
    dialogs.push_back([](QDialog &d) {
        dynamic_cast<ChangeCityDialog &>(d).picker()->searchBox()->setText(u("моск"));
        return pressOk(d);
    });
    window->changeCityCommand();
    ASSERT_TRUE(doc().isRoomCurrent());
    // 3 m² of north glazing with 200 W/m² more sun at every hour
    EXPECT_GT(room.value("RES_OKNO").toDouble(), before + 100);

    // a restart reads the file again: the edit is gone
    window.reset();
    makeWindow();
    ReferenceTable *again = store().solarTable(band);
    for (int r = 0; r < again->rowCount(); ++r)
        EXPECT_EQ(again->valueAt(r, intS).toInt(), original[size_t(r)]) << r;
}

TEST_F(ReferenceEditorsTest, EquipmentListRefusesEmptyCellsAndTheGainDialogWritesItsResultIntoTheRoom)
{
    makeWindow();
    newProject("моск");
    addFloorAndRoom();

    // two kinds typed into the equipment list; a row with an empty cell is refused
    ReferenceTable &kinds = store().heatSources();
    const int before = kinds.rowCount();
    dialogs.push_back([&](QDialog &d) {
        auto &f = dynamic_cast<HeatSourcesEditor &>(d);
        NavigatorBar *nav = f.navigator();
        // This editor hides Prior and Next but shows Post.
        EXPECT_FALSE(nav->button(NavigatorBar::Prior)->isVisibleTo(&f));
        EXPECT_FALSE(nav->button(NavigatorBar::Next)->isVisibleTo(&f));
        EXPECT_TRUE(nav->button(NavigatorBar::Post)->isVisibleTo(&f));
        EXPECT_EQ(f.grid()->tableModel()->headerData(0, Qt::Horizontal, Qt::ToolTipRole).toString(),
                  u("Введите наименование тепловыделяющего оборудования"));
        EXPECT_EQ(f.grid()->tableModel()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), u("Kτ"));
        prompt.messages.clear();
        // The heat cell is left empty as a null QString. Post is refused, the row stays in Insert,
        // and the first of at least two messages is the empty-cell warning.
        typeRow(f, {u("Аааа тестовый прибор"), QString(), u("1")});
        EXPECT_EQ(kinds.state(), TableState::Insert) << "the row stays in editing";
        EXPECT_GE(prompt.messages.size(), 2u);
        EXPECT_EQ(prompt.messages.front().text, u("Пустые ячейки недопустимы!\r\n"));
        EXPECT_EQ(prompt.messages.front().caption, u("Ошибка редактирования"));
        EXPECT_EQ(prompt.messages.front().icon, PromptIcon::Warning);
        // not a number is refused by the cell
        prompt.messages.clear();
        TableModel *m = f.grid()->tableModel();
        // Text that is not a number is refused by the cell with a single message.
        EXPECT_FALSE(m->setData(m->index(m->currentModelRow(), 1), u("много"), Qt::EditRole));
        EXPECT_EQ(prompt.messages.size(), 1u);
        // Cancel drops the refused insert, so the count is back to before.
        nav->button(NavigatorBar::Cancel)->click();
        EXPECT_EQ(kinds.rowCount(), before);
        // These two kinds feed the arithmetic below: 50 W per unit with Kτ 1, and 60 W per unit
        // with Kτ 0.5.
        typeRow(f, {u("Тест пятьдесят"), u("50"), u("1")});
        typeRow(f, {u("Тест шестьдесят"), u("60"), u("0,5")});
        f.closeButton()->click();
        return d.result();
    });
    trigger("dopistokAction");
    ASSERT_EQ(kinds.rowCount(), before + 2);

    Table &room = rooms();
    // The totals are taken before the dialog so the change it makes can be checked.
    const double totalBefore = room.value("RES_ITOG").toDouble();
    const double otherBefore = room.value("RES_DRUGOE").toDouble();
    QToolButton *button = window->roomEditor()->pickerButton(RoomEditor::Picker::HeatSources);
    ASSERT_TRUE(button->isEnabled());
    EXPECT_EQ(button->toolTip(), u("Дополнительные источники выделений тепла"));
    // Finds a kind by the text of its Name cell and returns -1 when none matches. "Тест пятьдесят"
    // sorts just before "Тест шестьдесят", so b is expected to be a + 1.
    auto rowOf = [&](ApplianceGainsDialog &f, const char *name) {
        for (int r = 0; r < f.grid()->rowCount(); ++r)
            if (f.grid()->item(r, ApplianceGainsDialog::Name)->text() == u(name))
                return r;
        return -1;
    };
    dialogs.push_back([&](QDialog &d) {
        auto &f = dynamic_cast<ApplianceGainsDialog &>(d);
        EXPECT_EQ(d.windowTitle(), u("Дополнительные теплопритоки"));
        QTableWidget *g = f.grid();
        EXPECT_EQ(g->rowCount(), kinds.rowCount());
        // every factor of the result is shown
        for (int c : {ApplianceGainsDialog::PerUnit, ApplianceGainsDialog::LocalisationK, ApplianceGainsDialog::Kt,
                      ApplianceGainsDialog::DesignHeat})
            EXPECT_FALSE(g->isColumnHidden(c)) << c;
        EXPECT_EQ(g->horizontalHeaderItem(ApplianceGainsDialog::Kt)->text(), u("Kτ"));
        const int a = rowOf(f, "Тест пятьдесят"), b = rowOf(f, "Тест шестьдесят");
        EXPECT_EQ(b, a + 1) << "kinds in name order";
        // Leaves early when a kind is absent, since item() with row -1 returns null.
        if (a < 0 || b < 0)
            return int(QDialog::Rejected);
        EXPECT_EQ(g->item(a, ApplianceGainsDialog::Count)->text(), u("0"));
        EXPECT_EQ(g->item(a, ApplianceGainsDialog::Localisation)->text(), u("Без локализации"));
        EXPECT_EQ(f.resultBox()->text(), u("0"));
        // The result box is display only; it changes only through the grid and the coefficient.
        EXPECT_FALSE(f.resultBox()->isEnabled());
        // 3 units through the spin editor, localisation through the drop-down
        g->setCurrentCell(a, ApplianceGainsDialog::Count);
        // edit() opens the cell's delegate editor inside the viewport, and findChild fetches it
        // there.
        g->edit(g->currentIndex());
        auto *spin = g->viewport()->findChild<QSpinBox *>();
        if (!spin) {
            ADD_FAILURE() << "no spin editor";
            return int(QDialog::Rejected);
        }
        EXPECT_EQ(spin->maximum(), 1000);
        // 3 units of the 50 W kind give a row heat of 150.
        spin->setValue(3);
        EXPECT_EQ(g->item(a, ApplianceGainsDialog::RowHeat)->text(), u("150"));
        g->setCurrentCell(a, ApplianceGainsDialog::Localisation);
        g->edit(g->currentIndex());
        auto *combo = g->viewport()->findChild<QComboBox *>();
        if (!combo) {
            ADD_FAILURE() << "no drop-down editor";
            return int(QDialog::Rejected);
        }
        EXPECT_EQ(combo->count(), 4);
        combo->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, so the signal is emitted by hand to commit the
        // choice the way a click would.
        emit combo->activated(1);
        EXPECT_EQ(g->item(a, ApplianceGainsDialog::Localisation)->text(), u("Общеобменной вентиляцией"));
        // The ventilation localisation carries the factor 0.25.
        EXPECT_EQ(g->item(a, ApplianceGainsDialog::LocalisationK)->text(), formatGeneral(0.25, QLocale()));
        // 2 units of the 60 W kind give 120 W, and this row keeps the unlocalised factor.
        f.setCount(b, 2);
        EXPECT_EQ(g->item(b, ApplianceGainsDialog::RowHeat)->text(), u("120"));
        EXPECT_EQ(f.resultBox()->text(), formatGeneral(97.5, QLocale()));
        // 97.5 × 0.8 gives 78.
        f.coefficientBox()->setValue(0.8);
        EXPECT_EQ(f.resultBox()->text(), u("78"));
        // the figures shown add up to the result: 150 × 0,25 × 1 + 120 × 1 × 0,5 = 97,5; × 0,8 = 78
        EXPECT_EQ(g->item(b, ApplianceGainsDialog::Kt)->text(), formatGeneral(0.5, QLocale()));
        EXPECT_EQ(g->item(a, ApplianceGainsDialog::DesignHeat)->text(), formatGeneral(37.5, QLocale()));
        EXPECT_EQ(g->item(b, ApplianceGainsDialog::DesignHeat)->text(), u("60"));
        double shown = 0;
        // Re-derives every row from the figures shown: row heat must be per-unit heat × count, and
        // design heat must be row heat × localisation factor × Kτ, within 0.005 to allow for
        // rounded display. Rows with count 0 add nothing, so the sum must be exactly 97.5.
        for (int r = 0; r < g->rowCount(); ++r) {
            bool ok = false;
            const double perUnit = parseNumber(g->item(r, ApplianceGainsDialog::PerUnit)->text(), &ok);
            const double count = parseNumber(g->item(r, ApplianceGainsDialog::Count)->text(), &ok);
            const double heat = parseNumber(g->item(r, ApplianceGainsDialog::RowHeat)->text(), &ok);
            const double lk = parseNumber(g->item(r, ApplianceGainsDialog::LocalisationK)->text(), &ok);
            const double kt = parseNumber(g->item(r, ApplianceGainsDialog::Kt)->text(), &ok);
            const double design = parseNumber(g->item(r, ApplianceGainsDialog::DesignHeat)->text(), &ok);
            EXPECT_DOUBLE_EQ(heat, perUnit * count) << r;
            EXPECT_NEAR(design, heat * lk * kt, 0.005) << r;
            shown += design;
        }
        EXPECT_DOUBLE_EQ(shown, 97.5);
        // The sum label spells out the sum of design heats and the coefficient that together give
        // the result.
        EXPECT_EQ(f.sumLabel()->text(), u("= ") + formatGeneral(97.5, QLocale()) + u(" Вт (сумма расчетных) × ") +
                                            formatGeneral(0.8, QLocale()) + u(" (коэффициент неодновременности)"));
        // the grid reads in the order of the arithmetic
        const QHeaderView *h = g->horizontalHeader();
        EXPECT_LT(h->visualIndex(ApplianceGainsDialog::PerUnit), h->visualIndex(ApplianceGainsDialog::Count));
        EXPECT_LT(h->visualIndex(ApplianceGainsDialog::Localisation),
                  h->visualIndex(ApplianceGainsDialog::LocalisationK));
        EXPECT_LT(h->visualIndex(ApplianceGainsDialog::Kt), h->visualIndex(ApplianceGainsDialog::DesignHeat));
        // OK writes the result into the room.
        return pressOk(d);
    });
    button->click();
    EXPECT_EQ(room.state(), TableState::Browse);
    // RES_DRUGOE becomes 78. RES_ITOG changes by 78 - otherBefore, so the new gain replaces the
    // old one in the total instead of being added to it.
    EXPECT_DOUBLE_EQ(room.value("RES_DRUGOE").toDouble(), 78.0);
    EXPECT_NEAR(room.value("RES_ITOG").toDouble(), totalBefore + 78.0 - otherBefore, 1e-6);
    // Status panel 5 shows the new total in grouped form.
    EXPECT_EQ(window->statusPanelText(5),
              u("Теплопритоки: ") + formatGrouped(room.value("RES_ITOG").toDouble(), QLocale()) + u(" Вт"));

    // reopened: the room's counts, localisations and coefficient are back, and "ОК" keeps its gain
    dialogs.push_back([&](QDialog &d) {
        auto &f = dynamic_cast<ApplianceGainsDialog &>(d);
        const int a = rowOf(f, "Тест пятьдесят"), b = rowOf(f, "Тест шестьдесят");
        EXPECT_EQ(f.grid()->item(a, ApplianceGainsDialog::Count)->text(), u("3"));
        EXPECT_EQ(f.grid()->item(a, ApplianceGainsDialog::Localisation)->text(), u("Общеобменной вентиляцией"));
        EXPECT_EQ(f.grid()->item(b, ApplianceGainsDialog::Count)->text(), u("2"));
        EXPECT_EQ(f.grid()->item(b, ApplianceGainsDialog::RowHeat)->text(), u("120"));
        EXPECT_DOUBLE_EQ(f.coefficientBox()->value(), 0.8);
        EXPECT_EQ(f.resultBox()->text(), u("78"));
        return pressOk(d);
    });
    button->click();
    EXPECT_DOUBLE_EQ(room.value("RES_DRUGOE").toDouble(), 78.0);

    // Cancel changes nothing
    dialogs.push_back([&](QDialog &d) {
        auto &f = dynamic_cast<ApplianceGainsDialog &>(d);
        const int a = rowOf(f, "Тест пятьдесят");
        f.setCount(a, 10);
        EXPECT_EQ(f.resultBox()->text(), u("148"));   // (500 × 0,25 + 120 × 0,5) × 0,8
        // a coefficient left blank counts as 1
        f.coefficientBox()->findChild<QLineEdit *>()->clear();
        QTest::keyClick(f.coefficientBox(), Qt::Key_Return);
        EXPECT_DOUBLE_EQ(f.coefficientBox()->value(), 1.0);
        f.cancelButton()->click();
        return d.result();
    });
    button->click();
    // Cancel leaves the gain at 78, and the room's equipment list, keyed by R_INC, still holds the
    // two kinds.
    EXPECT_DOUBLE_EQ(room.value("RES_DRUGOE").toDouble(), 78.0);
    EXPECT_EQ(equipmentOf(doc().RoomEquipment, room.value("R_INC").toInt()).items.size(), 2u);

    // one "ОК" is one undo step: the gain and the list go back together
    doc().undoJournal().undo();
    EXPECT_DOUBLE_EQ(room.value("RES_DRUGOE").toDouble(), otherBefore);
    EXPECT_TRUE(equipmentOf(doc().RoomEquipment, room.value("R_INC").toInt()).isEmpty());
    doc().undoJournal().redo();
    EXPECT_DOUBLE_EQ(room.value("RES_DRUGOE").toDouble(), 78.0);
    EXPECT_EQ(equipmentOf(doc().RoomEquipment, room.value("R_INC").toInt()).items.size(), 2u);
}

TEST_F(ReferenceEditorsTest, AddressBookExchangesRowsWithTheProjectAndStoresPhotographs)
{
    makeWindow();
    newProject("моск");
    ProjectTab &tab = *window->projectTab();
    ASSERT_TRUE(tab.addressBookButton()->isEnabled());
    ASSERT_TRUE(tab.addToAddressBookButton()->isEnabled());
    ReferenceTable &book = store().addressBook();
    // The copied address book file starts with no rows.
    ASSERT_EQ(book.rowCount(), 0);

    // "Добавить в адресную книгу" with an empty executor, twice: two rows
    tab.companyBox()->setText(u("ООО Проект"));
    tab.addressBox()->setText(u("ул. Тестовая, 1"));
    // Two clicks with the same data give two rows. The executor was left empty and the date is
    // null in both.
    tab.addToAddressBookButton()->click();
    tab.addToAddressBookButton()->click();
    ASSERT_EQ(book.rowCount(), 2);
    EXPECT_EQ(book.state(), TableState::Browse);
    EXPECT_TRUE(book.valueAt(0, book.fieldIndex(AddressBook::kExecutor)).toString().isEmpty());
    EXPECT_EQ(book.valueAt(1, book.fieldIndex(AddressBook::kCompany)).toString(), u("ООО Проект"));
    EXPECT_TRUE(book.valueAt(1, book.fieldIndex(AddressBook::kDate)).isNull());

    // a company of 30 characters goes into the project cut to 20
    const QString company = u("Проектный институт теплоснаб 1");
    ASSERT_EQ(company.size(), 30);
    book.first();
    book.edit();
    book.setValue(AddressBook::kCompany, company);
    book.setValue(AddressBook::kExecutor, u("Иванова"));
    book.setValue(AddressBook::kDate, QDate(2026, 3, 14));
    book.post();

    // Three files for the photo cases: a valid small BMP, a text file with a .bmp name, and a 3000
    // × 2000 PNG whose aspect ratio is 1.5.
    const QString bmp = dir.filePath(QStringLiteral("photo.bmp"));
    QImage small(64, 48, QImage::Format_RGB888);
    small.fill(Qt::darkGreen);
    ASSERT_TRUE(small.save(bmp, "BMP"));
    const QString text = dir.filePath(QStringLiteral("not-an-image.bmp"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("это не картинка");
    }
    const QString large = dir.filePath(QStringLiteral("large.png"));
    QImage big(3000, 2000, QImage::Format_RGB888);
    big.fill(Qt::blue);
    ASSERT_TRUE(big.save(large, "PNG"));

    dialogs.push_back([&](QDialog &d) {
        auto &f = dynamic_cast<AddressBookDialog &>(d);
        EXPECT_EQ(d.windowTitle(), u("Адресная книга проектов"));
        EXPECT_EQ(f.navigator()->button(NavigatorBar::Post)->toolTip(), u("Постредактирование"));
        EXPECT_EQ(f.executorBox()->text(), u("Иванова"));
        EXPECT_EQ(f.companyBox()->text(), company);
        EXPECT_EQ(f.dateBox()->date(), QDate(2026, 3, 14));
        // The photograph is in grid column 4.
        EXPECT_EQ(f.photoColumn(), 4);

        // a chosen bitmap is stored and shown
        prompt.openFiles = {bmp};
        f.choosePhoto();
        EXPECT_EQ(prompt.fileDialogs.size(), 1u);
        EXPECT_EQ(prompt.fileDialogs.back().title, u("Фото проекта"));
        EXPECT_EQ(prompt.fileDialogs.back().filter, u("Изображения формата BMP (*.bmp)|*.bmp"));
        // Choosing a photo puts the row in Edit holding the file's exact bytes, and post() then
        // commits it.
        EXPECT_EQ(book.state(), TableState::Edit);
        QFile raw(bmp);
        raw.open(QIODevice::ReadOnly);
        EXPECT_EQ(book.value(AddressBook::kPhoto).toByteArray(), raw.readAll());
        EXPECT_FALSE(f.photoBox()->pixmap().isNull());
        book.post();

        // a file that is not an image, a missing file and a cancelled dialog change nothing
        const QByteArray kept = book.value(AddressBook::kPhoto).toByteArray();
        // A non-image and a nonexistent file each give one "Ошибка" message naming the file. The
        // row stays in Browse with the previously stored bytes.
        for (const QString &bad : {text, dir.filePath(QStringLiteral("missing.bmp"))}) {
            prompt.messages.clear();
            prompt.openFiles = {bad};
            f.choosePhoto();
            EXPECT_EQ(prompt.messages.size(), 1u) << bad.toStdString();
            EXPECT_EQ(prompt.lastCaption(), u("Ошибка"));
            EXPECT_TRUE(prompt.lastText().contains(QFileInfo(bad).fileName()));
            EXPECT_EQ(book.state(), TableState::Browse);
            EXPECT_EQ(book.value(AddressBook::kPhoto).toByteArray(), kept);
        }
        // No edit starts here, so the row stays in Browse.
        f.choosePhoto();   // cancelled
        EXPECT_EQ(book.state(), TableState::Browse);

        // a very large image is reduced to what the book stores, and the user is told
        prompt.messages.clear();
        prompt.openFiles = {large};
        // The large image is stored re-encoded as a BMP within kMaxPhotoBytes. It is narrower than
        // 3000 pixels, keeps the 1.5 ratio within 0.01, and the user gets an Information message.
        f.choosePhoto();
        EXPECT_EQ(prompt.messages.size(), 1u);
        EXPECT_EQ(prompt.messages.back().icon, PromptIcon::Information);
        const QByteArray stored = book.value(AddressBook::kPhoto).toByteArray();
        EXPECT_LE(stored.size(), AddressBook::kMaxPhotoBytes);
        const QImage back = QImage::fromData(stored, "BMP");
        EXPECT_FALSE(back.isNull());
        EXPECT_LT(back.width(), 3000);
        if (!back.isNull())
            EXPECT_NEAR(double(back.width()) / back.height(), 1.5, 0.01);
        book.post();

        // "Очистить фото..." by Del on the photo column: no photograph, the row in editing
        f.grid()->setCurrentIndex(f.grid()->tableModel()->index(0, f.photoColumn()));
        // Del on the photo column clears the photo and leaves the row in Edit. cancel() brings the
        // photo back before the row is added to the project.
        QTest::keyClick(f.grid(), Qt::Key_Delete);
        EXPECT_TRUE(book.value(AddressBook::kPhoto).isNull());
        EXPECT_EQ(book.state(), TableState::Edit);
        EXPECT_EQ(f.clearPhotoAction()->text(), u("Очистить фото..."));
        book.cancel();

        // Copies the current row, the first one, into the project's fields.
        f.addToProjectButton()->click();
        return d.result();
    });
    tab.addressBookButton()->click();
    EXPECT_EQ(dialogTitles.back(), u("Адресная книга проектов"));
    Table &project = doc().QueryProjectData;
    // The project row is left in Edit. Company is cut to 20 characters, while executor, address
    // and date come over unchanged.
    EXPECT_EQ(project.state(), TableState::Edit) << "left for the project panel to post";
    EXPECT_EQ(project.value(QStringLiteral("Компания")).toString(), company.left(20));
    EXPECT_EQ(project.value(QStringLiteral("Исполнитель")).toString(), u("Иванова"));
    EXPECT_EQ(project.value(QStringLiteral("Адрес")).toString(), u("ул. Тестовая, 1"));
    EXPECT_EQ(project.value(QStringLiteral("Дата")).toDate(), QDate(2026, 3, 14));
    EXPECT_EQ(tab.companyBox()->text(), company.left(20));

    // the book goes to its file at the end and comes back with the photograph
    QFile photo(bmp);
    ASSERT_TRUE(photo.open(QIODevice::ReadOnly));
    book.first();
    book.edit();
    // The photo bytes are posted now. After the restart the row still decodes as an image, with
    // QImage::fromData guessing the format from the data.
    book.setValue(AddressBook::kPhoto, photo.readAll());
    book.post();
    window.reset();
    makeWindow();
    ReferenceTable &again = window->store().addressBook();
    ASSERT_EQ(again.rowCount(), 2);
    again.first();
    EXPECT_EQ(again.asString(AddressBook::kCompany), company);
    EXPECT_FALSE(QImage::fromData(again.value(AddressBook::kPhoto).toByteArray()).isNull());
}

TEST_F(ReferenceEditorsTest, RoomNamesAndTemplatesRefuseDuplicatesAndANewTemplateIsOfferedAtOnce)
{
    makeWindow();
    ReferenceTable &names = store().roomNames();
    ASSERT_GT(names.rowCount(), 1);
    const QString existing = names.valueAt(0, 0).toString();
    const int namesBefore = names.rowCount();
    dialogs.push_back([&](QDialog &d) {
        auto &f = dynamic_cast<RoomNamesEditor &>(d);
        EXPECT_FALSE(f.navigator()->button(NavigatorBar::Prior)->isVisibleTo(&f));
        EXPECT_EQ(f.navigator()->button(NavigatorBar::Insert)->toolTip(), u("Вставить запись"));
        prompt.messages.clear();
        // An existing name typed in upper case is refused, so duplicates are found regardless of
        // case. The message quotes the typed name and the row stays in Insert.
        typeRow(f, {existing.toUpper(), u("22"), u("15")});
        EXPECT_EQ(prompt.messages.size(), 1u);
        EXPECT_TRUE(prompt.lastText().contains(existing.toUpper()));
        EXPECT_EQ(names.state(), TableState::Insert);
        f.navigator()->button(NavigatorBar::Cancel)->click();
        EXPECT_EQ(names.rowCount(), namesBefore);
        typeRow(f, {u("Ааа тестовое помещение"), u("23"), u("12")});
        EXPECT_EQ(names.state(), TableState::Browse);
        // changing a row to its own name is no duplicate
        names.first();
        names.edit();
        names.setValue("RoomTemp", 21);
        EXPECT_NO_THROW(names.post());
        f.closeButton()->click();
        return d.result();
    });
    trigger("Action4");
    EXPECT_EQ(names.rowCount(), namesBefore + 1);
    // the change is in the file at once: the new-room dialog's own copy offers it at its next showing
    ASSERT_TRUE(store().reopenNewRoomNames());
    EXPECT_TRUE(store().newRoomNames().locate("RoomName", u("Ааа тестовое помещение"), false, false));

    ReferenceTable &templates = store().floorTemplates();
    const int templatesBefore = templates.rowCount();
    const QString firstTemplate = templates.valueAt(0, 0).toString();
    dialogs.push_back([&](QDialog &d) {
        auto &f = dynamic_cast<FloorTemplatesEditor &>(d);
        NavigatorBar *nav = f.navigator();
        // This editor shows Prior but hides Post and Edit, so a row is posted only by leaving it
        // or closing.
        EXPECT_TRUE(nav->button(NavigatorBar::Prior)->isVisibleTo(&f));
        EXPECT_FALSE(nav->button(NavigatorBar::Post)->isVisibleTo(&f));
        EXPECT_FALSE(nav->button(NavigatorBar::Edit)->isVisibleTo(&f));
        // a duplicate is refused when the row is left
        nav->button(NavigatorBar::Insert)->click();
        TableModel *m = f.grid()->tableModel();
        int row = m->currentModelRow();
        m->setData(m->index(row, 0), firstTemplate, Qt::EditRole);
        m->setData(m->index(row, 1), u("77"), Qt::EditRole);
        prompt.messages.clear();
        // Closing with a duplicate pending shows one message, does not accept the dialog and
        // leaves the row in Insert. The test then cancels it by hand.
        f.closeButton()->click();
        EXPECT_EQ(prompt.messages.size(), 1u);
        EXPECT_EQ(d.result(), QDialog::Rejected) << "the dialog stays open";
        EXPECT_EQ(templates.state(), TableState::Insert);
        templates.cancel();
        nav->button(NavigatorBar::Insert)->click();
        row = m->currentModelRow();
        m->setData(m->index(row, 0), u("Антресоль"), Qt::EditRole);
        m->setData(m->index(row, 1), u("0"), Qt::EditRole);
        prompt.messages.clear();
        // A unique name closes without any message, posting the row.
        f.closeButton()->click();
        EXPECT_TRUE(prompt.messages.empty()) << prompt.lastText().toStdString();
        return d.result();
    });
    trigger("Action8");
    EXPECT_EQ(templates.rowCount(), templatesBefore + 1);

    newProject("моск");
    dialogs.push_back([](QDialog &d) {
        auto &f = dynamic_cast<NewFloorDialog &>(d);
        // The menu is rebuilt from the templates table. Its first entry is expected to be the new
        // "Антресоль", and triggering it fills the name box.
        f.rebuildTemplateMenu();
        const QList<QAction *> items = f.templateMenu()->actions();
        EXPECT_FALSE(items.isEmpty());
        if (!items.isEmpty()) {
            EXPECT_EQ(items.first()->text(), u("Антресоль"));
            items.first()->trigger();
        }
        EXPECT_EQ(f.nameBox()->text(), u("Антресоль"));
        return pressOk(d);
    });
    window->addFloorCommand();
}

TEST_F(ReferenceEditorsTest, ARowWhoseNameTheListAlreadyHoldsTwiceCanStillBeEdited)
{
    // a room-name list as a file may hold it: "Архив" twice
    const QString path = dir.filePath(QStringLiteral("Xml_db/db_roomname.xml"));
    QByteArray text = test::readAll(path);
    // The exact row text must be in the copied file; replacing it with itself twice gives two
    // adjacent "Архив" rows.
    const QByteArray row = "<ROW RoomName=\"Архив\" RoomTemp=\"24\" RoomLightInt=\"4\"/>";
    ASSERT_TRUE(text.contains(row));
    text.replace(row, row + row);
    QFile::remove(path);
    test::writeAll(path, text);
    makeWindow();
    ReferenceTable &names = store().roomNames();
    std::vector<int> twins;
    for (int r = 0; r < names.rowCount(); ++r)
        if (names.valueAt(r, 0).toString() == u("Архив"))
            twins.push_back(r);
    ASSERT_EQ(twins.size(), 2u);
    // The row after the second twin is not one of the two exact "Архив" rows, so it can test a
    // genuine duplicate.
    const int other = twins[1] + 1;
    ASSERT_LT(other, names.rowCount());

    dialogs.push_back([&](QDialog &d) {
        auto &f = dynamic_cast<RoomNamesEditor &>(d);
        TableModel *m = f.grid()->tableModel();
        // Types one cell and clicks Post, as a user would after editing.
        auto typeInto = [&](int r, int c, const QString &v) {
            EXPECT_TRUE(m->setData(m->index(r, c), v, Qt::EditRole));
            f.navigator()->button(NavigatorBar::Post)->click();
        };
        // either twin's temperature and light, and the name's own spelling, can be changed
        struct Case {
            int row;
            int column;
            const char *value;
        };
        // Both twins can change their temperature and light, and one can change its name's case,
        // without being counted as a duplicate of the other.
        for (const Case &c : {Case{twins[1], 1, "18"}, Case{twins[0], 2, "6"}, Case{twins[1], 0, "архив"}}) {
            prompt.messages.clear();
            typeInto(c.row, c.column, u(c.value));
            EXPECT_TRUE(prompt.messages.empty()) << c.row << ": " << prompt.lastText().toStdString();
            EXPECT_EQ(names.state(), TableState::Browse);
        }
        // another row typed to that name is still refused
        prompt.messages.clear();
        const QString before = names.valueAt(other, 0).toString();
        // The other row typed as "АРХИВ" is refused with "уже есть". Any edit left open is
        // cancelled, and the name must be unchanged.
        typeInto(other, 0, u("АРХИВ"));
        EXPECT_EQ(prompt.messages.size(), 1u);
        EXPECT_TRUE(prompt.lastText().contains(u("уже есть")));
        if (names.isEditing())
            names.cancel();
        EXPECT_EQ(names.valueAt(other, 0).toString(), before);
        f.closeButton()->click();
        return d.result();
    });
    trigger("Action4");
    // After the editor closes, the rows are matched without regard to case. Exactly one holds
    // temperature 18 and exactly one holds light 6, so each twin kept its own edit.
    int archive18 = 0, archive6 = 0;
    for (int r = 0; r < names.rowCount(); ++r) {
        const QString name = names.valueAt(r, 0).toString();
        if (name.compare(u("архив"), Qt::CaseInsensitive) != 0)
            continue;
        archive18 += names.valueAt(r, 1).toInt() == 18;
        archive6 += names.valueAt(r, 2).toInt() == 6;
    }
    EXPECT_EQ(archive18, 1);
    EXPECT_EQ(archive6, 1);
}

TEST_F(ReferenceEditorsTest, DamagedAddressBookTakesNoRowAndIsNotOverwritten)
{
    const QString path = dir.filePath(QStringLiteral("Xml_db/db_addressbook.xml"));
    // The file is cut off in the middle of the field list, so it cannot be read as a table.
    const QByteArray damaged = "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(damaged);
    }
    makeWindow();
    newProject("моск");
    ProjectTab &tab = *window->projectTab();
    tab.executorBox()->setText(u("Иванов"));
    prompt.messages.clear();
    tab.addToAddressBookButton()->click();
    ASSERT_EQ(prompt.messages.size(), 1u);
    // Adding to a book that could not be read gives one "только для чтения" message and stores no
    // row.
    EXPECT_TRUE(prompt.lastText().contains(u("только для чтения")));
    EXPECT_EQ(store().addressBook().rowCount(), 0);
    dialogs.push_back([&](QDialog &d) {
        auto &f = dynamic_cast<AddressBookDialog &>(d);
        // Insert is disabled in the address book dialog for such a book.
        EXPECT_FALSE(f.navigator()->button(NavigatorBar::Insert)->isEnabled());
        return int(QDialog::Rejected);
    });
    tab.addressBookButton()->click();
    // Closing the window does not write the book back; the damaged bytes are unchanged.
    window.reset();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), damaged);
}

TEST_F(ReferenceEditorsTest, LightWallEditReachesTheNorthWallProfileFromTheNextStartOn)
{
    makeWindow();
    newProject("моск");   // the profiles are taken when a project first needs them
    ReferenceTable &light = store().wallLight();
    int north = -1;
    for (int r = 0; r < light.rowCount(); ++r)
        if (light.valueAt(r, 0).toString() == u("С"))
            north = r;
    ASSERT_GE(north, 0);
    // The 14 h column of the table is checked by the ASSERT to match entry 8 of the light north
    // profile.
    const int hour14 = light.fieldIndex(QStringLiteral("14"));
    const double was = light.valueAt(north, hour14).toDouble();
    const double profile = doc().CalcState.wallProfile(MassClass::Light, 0)[8];
    ASSERT_DOUBLE_EQ(profile, was);
    dialogs.push_back([&](QDialog &d) {
        auto &f = dynamic_cast<WallEquivalentTempEditor &>(d);
        EXPECT_EQ(f.navigator()->table(), &light);
        TableModel *m = f.grid(0)->tableModel();
        EXPECT_EQ(m->columns()[size_t(hour14)].field, QStringLiteral("14"));
        // The new value is typed in the default locale's number format.
        EXPECT_TRUE(m->setData(m->index(north, hour14), formatGeneral(was + 5, QLocale()), Qt::EditRole));
        f.closeButton()->click();
        return d.result();
    });
    trigger("Action15");
    EXPECT_DOUBLE_EQ(light.valueAt(north, hour14).toDouble(), was + 5);
    // This run keeps the profile it already loaded, even though the table now holds the edited
    // value.
    EXPECT_DOUBLE_EQ(doc().CalcState.wallProfile(MassClass::Light, 0)[8], profile) << "filled once per run";

    // After a restart the profile holds the edited value. Unlike the solar edit above, the wall
    // edit was written to its file.
    window.reset();
    makeWindow();
    newProject("моск");
    EXPECT_DOUBLE_EQ(doc().CalcState.wallProfile(MassClass::Light, 0)[8], was + 5);
}
