// The shared editing form: titled (two-level) columns from the layout, the nine navigator buttons in
// order with their hints, the delete confirmation (No keeps row and position), post on row change
// and the read-only city table with only the movement buttons.

#include "platform/widgets/MessageBoxPrompt.h"
#include "platform/widgets/TwoLevelHeader.h"
#include "refdata/ReferenceStore.h"
#include "refdata/widgets/ReferenceEditForm.h"
#include "support/ScriptedPrompt.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTimer>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace kelvara;

namespace {

// Fixture that copies every *.xml file directly under the source data folder into Xml_db inside a
// fresh temporary directory, so each test edits and deletes rows in its own copy. The scripted
// prompt answers questions from its answers list, and the tests read what was shown from its
// messages list.
struct FormFixture : ::testing::Test {
    QTemporaryDir dir;
    test::ScriptedPrompt prompt;
    std::unique_ptr<ReferenceStore> store;

    void SetUp() override
    {
        const QString from = test::sourcePath(QStringLiteral("data/Xml_db"));
        const QString to = dir.filePath(QStringLiteral("Xml_db"));
        QDir().mkpath(to);
        for (const QString &f : QDir(from).entryList({QStringLiteral("*.xml")}, QDir::Files))
            QFile::copy(QDir(from).filePath(f), QDir(to).filePath(f));
        // The store is built with the same scripted prompt the forms get, so questions it raises
        // are answered the same way.
        store = std::make_unique<ReferenceStore>(&prompt);
        // Both folders are set before open() reads the tables.
        store->setDataFolder(to);
        store->setFallbackFolder(dir.filePath(QStringLiteral("copy")));
        store->open();
    }
};

// Collects the tooltip of each navigator button from index 0 up to ButtonCount - 1, so a test can
// compare the whole set and order of hints in one check. The lists it is compared against give
// First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, so index 4 is Insert and 7 is
// Post.
QStringList hints(const NavigatorBar &bar)
{
    QStringList out;
    for (int b = 0; b < NavigatorBar::ButtonCount; ++b)
        out << bar.button(NavigatorBar::Button(b))->toolTip();
    return out;
}

}   // namespace

TEST_F(FormFixture, CityTableShowsTitledColumnsAndOnlyMovement)
{
    ReferenceTable &cities = store->cities();
    ReferenceEditForm form(&cities, &prompt);
    form.setWindowTitle(store->cityEditorCaption());
    // The InsertPostVariant hint set gives Insert the hint "Вставить запись" and Post
    // "Постредактирование". The glazing test below leaves the standard hints, which are "Добавить
    // запись" and "Применить".
    form.navigator()->setHints(NavigatorBar::Hints::InsertPostVariant);
    form.resize(1100, 480);
    form.show();

    const TableModel *m = form.grid()->tableModel();
    ASSERT_EQ(m->columnCount(), 18);   // the warm period, the coordinates, the cold period and the humidity at 15 h
    EXPECT_EQ(m->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Город"));
    // A two-level column answers UpperTitleRole with its group title and LowerTitleRole with the
    // title under it; column 2 carries both.
    EXPECT_EQ(m->headerData(2, Qt::Horizontal, TableModel::UpperTitleRole).toString(),
              QStringLiteral("Температура,  °С"));
    EXPECT_EQ(m->headerData(2, Qt::Horizontal, TableModel::LowerTitleRole).toString(),
              QStringLiteral("Расчетная по параметрам Б"));
    EXPECT_EQ(m->rowCount(), cities.rowCount());
    // Cells are not editable because the cities table is read-only.
    EXPECT_FALSE(m->flags(m->index(0, 0)) & Qt::ItemIsEditable);

    EXPECT_EQ(hints(*form.navigator()),
              (QStringList{"К первой записи", "К предыдущей записи", "К следующей записи", "К последней записи",
                           "Вставить запись", "Удалить запись", "Редактировать запись", "Постредактирование",
                           "Отменить редактирование"}));
    auto enabled = [&](NavigatorBar::Button b) { return form.navigator()->button(b)->isEnabled(); };
    // The navigator follows the table's position. At the first record First is disabled and Next
    // enabled, while the five editing buttons stay disabled for a read-only table.
    cities.first();
    EXPECT_FALSE(enabled(NavigatorBar::First));
    EXPECT_TRUE(enabled(NavigatorBar::Next));
    for (auto b :
         {NavigatorBar::Insert, NavigatorBar::Delete, NavigatorBar::Edit, NavigatorBar::Post, NavigatorBar::Cancel})
        EXPECT_FALSE(enabled(b)) << b;
    form.navigator()->button(NavigatorBar::Last)->click();
    // recNo is one-based, so at the last row it equals rowCount(), while the grid's index is
    // zero-based. With 120 rows, for example, recNo is 120 and the grid row is 119.
    EXPECT_EQ(cities.recNo(), cities.rowCount());
    EXPECT_EQ(form.grid()->currentIndex().row(), cities.rowCount() - 1);
    EXPECT_FALSE(enabled(NavigatorBar::Next));
    // Moving the table, not the grid, also moves the grid's current row back to 0.
    cities.first();
    EXPECT_EQ(form.grid()->currentIndex().row(), 0);

    // The form is always rendered. The picture is written only when KELVARA_SCREENSHOT_DIR names a
    // folder.
    const QImage shot = form.grab().toImage();
    EXPECT_FALSE(shot.isNull());
    const QString out = qEnvironmentVariable("KELVARA_SCREENSHOT_DIR");
    if (!out.isEmpty())
        shot.save(QDir(out).filePath(QStringLiteral("reference-form-cities.png")));
}

TEST_F(FormFixture, StandardHintsAndTypingPostsOnRowChangeAtTheSortedPlace)
{
    ReferenceTable &g = store->glazing();
    ReferenceEditForm form(&g, &prompt);
    form.show();
    EXPECT_EQ(hints(*form.navigator())[4], QStringLiteral("Добавить запись"));
    EXPECT_EQ(hints(*form.navigator())[7], QStringLiteral("Применить"));
    ASSERT_EQ(form.grid()->tableModel()->columnCount(), 4);   // Kzatenenija shown: the file has it

    const int before = g.rowCount();
    // setRecNo is one-based, so recNo 3 is model row 2. Insert places the new row there, which is
    // why currentModelRow() is expected to be 2.
    g.setRecNo(3);
    form.navigator()->button(NavigatorBar::Insert)->click();
    EXPECT_EQ(g.state(), TableState::Insert);
    TableModel *m = form.grid()->tableModel();
    EXPECT_EQ(m->rowCount(), before + 1);
    EXPECT_EQ(m->currentModelRow(), 2);   // shown where it was inserted
    EXPECT_TRUE(m->setData(m->index(2, 0), QStringLiteral("ААА первое по алфавиту"), Qt::EditRole));
    // A number typed with a comma is accepted and shown back unchanged; after posting it reads as
    // 2.5.
    EXPECT_TRUE(m->setData(m->index(2, 1), QStringLiteral("2,5"), Qt::EditRole));
    EXPECT_EQ(m->data(m->index(2, 1), Qt::DisplayRole).toString(), QStringLiteral("2,5"));
    // leaving the row posts it; it then sits at its sorted place
    form.grid()->setCurrentIndex(m->index(5, 0));
    EXPECT_EQ(g.state(), TableState::Browse);
    EXPECT_EQ(g.rowCount(), before + 1);
    EXPECT_EQ(g.valueAt(0, 0).toString(), QStringLiteral("ААА первое по алфавиту"));
    EXPECT_DOUBLE_EQ(g.valueAt(0, 1).toDouble(), 2.5);

    // a bad number is refused with a message, the row keeps its value
    EXPECT_FALSE(m->setData(m->index(0, 1), QStringLiteral("abc"), Qt::EditRole));
    ASSERT_FALSE(prompt.messages.empty());
    EXPECT_EQ(prompt.messages.back().icon, PromptIcon::Error);
    // After cancel() the posted value 2.5 is still there, so the refused text never reached the
    // table.
    g.cancel();
    EXPECT_DOUBLE_EQ(g.valueAt(0, 1).toDouble(), 2.5);
}

TEST_F(FormFixture, DeleteAsksAndNoKeepsRowAndPosition)
{
    ReferenceTable &t = store->sunProtection();
    ReferenceEditForm form(&t, &prompt);
    form.show();
    t.setRecNo(2);
    const QString name = t.asString(QStringLiteral("Konsrukcia"));
    const int rows = t.rowCount();
    // The queued No answers the confirmation. The question's text, caption, icon and buttons are
    // checked, and then row count, position and the current name are all unchanged.
    prompt.answers = {PromptAnswer::No};
    form.navigator()->button(NavigatorBar::Delete)->click();
    ASSERT_EQ(prompt.messages.size(), 1u);
    const PromptMessage &msg = prompt.messages[0];
    // The expected text ends in "\r\n".
    EXPECT_EQ(msg.text, QStringLiteral("Вы действительно хотите удалить данную запись?\r\n"));
    EXPECT_EQ(msg.caption, QStringLiteral("Удаление записи"));
    EXPECT_EQ(msg.icon, PromptIcon::Warning);
    EXPECT_EQ(msg.buttons, PromptButtons::YesNo);
    EXPECT_EQ(t.rowCount(), rows);
    EXPECT_EQ(t.recNo(), 2);
    EXPECT_EQ(t.asString(QStringLiteral("Konsrukcia")), name);

    // With Yes the row is removed, and searching for its name finds nothing.
    prompt.answers = {PromptAnswer::Yes};
    form.navigator()->button(NavigatorBar::Delete)->click();
    EXPECT_EQ(t.rowCount(), rows - 1);
    EXPECT_FALSE(t.locate(QStringLiteral("Konsrukcia"), name, true, false));

    // With confirmation off, no message is recorded and the next delete removes a second row at
    // once, giving rows - 2.
    form.setDeleteConfirmation(false);   // the address book deletes at once
    prompt.messages.clear();
    form.navigator()->button(NavigatorBar::Delete)->click();
    EXPECT_TRUE(prompt.messages.empty());
    EXPECT_EQ(t.rowCount(), rows - 2);
}

TEST_F(FormFixture, CloseButtonPostsAndRequiredFieldsAreReported)
{
    ReferenceTable &t = store->heatSources();
    ReferenceEditForm form(&t, &prompt);
    EXPECT_EQ(form.closeButton()->text(), QStringLiteral("Закрыть"));
    form.show();
    form.navigator()->button(NavigatorBar::Insert)->click();
    t.setValue(QStringLiteral("Naimenovanie"), QStringLiteral("Кофемашина"));
    // A Post with required fields still empty is refused: the table stays in Insert and exactly
    // one message is shown.
    form.navigator()->button(NavigatorBar::Post)->click();   // Teplopritok and Num are empty
    EXPECT_EQ(t.state(), TableState::Insert);
    ASSERT_EQ(prompt.messages.size(), 1u);
    t.setValue(QStringLiteral("Teplopritok"), 1200);
    t.setValue(QStringLiteral("Num"), 1);
    // The close button posts the pending insert, so the state is Browse and the row can be found,
    // and it accepts the dialog.
    form.closeButton()->click();
    EXPECT_EQ(t.state(), TableState::Browse);
    EXPECT_TRUE(t.locate(QStringLiteral("Naimenovanie"), QStringLiteral("Кофемашина")));
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST(MessageBoxPromptFilter, PairsBecomeQtFilters)
{
    // A single "description|patterns" pair whose description already holds the pattern comes back
    // as the description alone.
    EXPECT_EQ(MessageBoxPrompt::qtFilter(QStringLiteral("Изображения формата BMP (*.bmp)|*.bmp")),
              QStringLiteral("Изображения формата BMP (*.bmp)"));
    // Pairs are joined with ";;", each pattern list goes in parentheses, and ';' between patterns
    // becomes a space, so "*.a;*.b" turns into "(*.a *.b)".
    EXPECT_EQ(MessageBoxPrompt::qtFilter(QStringLiteral("Проекты|*.qtx2|Все|*.a;*.b")),
              QStringLiteral("Проекты (*.qtx2);;Все (*.a *.b)"));
}

// The save dialog leaves the overwrite question to the program, which asks "Перезаписать файл ...".
TEST(MessageBoxPromptFilter, SaveDialogAsksNoOverwriteQuestionOfItsOwn)
{
    MessageBoxPrompt prompt(nullptr);
    bool seen = false;
    bool confirms = true;
    // The zero-delay timer fires once an event loop runs while chooseSaveFile waits on its dialog.
    // It finds the visible QFileDialog, records whether overwrite confirmation is on, and rejects
    // the dialog.
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QFileDialog *>(w); d && d->isVisible()) {
                seen = true;
                confirms = !d->testOption(QFileDialog::DontConfirmOverwrite);
                d->reject();
            }
    });
    // A rejected dialog yields an empty file name.
    EXPECT_TRUE(prompt
                    .chooseSaveFile({QStringLiteral("Сохранить проект - Kelvara"),
                                     QStringLiteral("Файл программы расчета теплопритоков|*.qtx2"),
                                     QStringLiteral("qtx2"), QStringLiteral("Безымянный.qtx2")})
                    .isEmpty());
    EXPECT_TRUE(seen);
    // confirms is false when DontConfirmOverwrite was set on the dialog.
    EXPECT_FALSE(confirms);
}
