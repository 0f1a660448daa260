#include "refdata/widgets/StandardSurfacesEditor.h"

#include "platform/AppInfo.h"
#include "refdata/ReferenceStore.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>

#include <algorithm>
#include <map>

namespace kelvara {

namespace {

std::vector<TableColumn> standardColumns(const ReferenceTable &t)
{
    std::vector<TableColumn> out = ReferenceEditForm::columnsOf(t);
    for (TableColumn &c : out)
        c.width = c.field == u"Nazvanie" ? 320 : 110;
    return out;
}

}   // namespace

StandardSurfacesEditor::StandardSurfacesEditor(ReferenceStore &store, UserPrompt *prompt, QWidget *parent)
    : ReferenceEditForm(&store.standardSurfaces(), standardColumns(store.standardSurfaces()), prompt, parent),
      m_store(store),
      m_prompt(prompt)
{
    setObjectName(QStringLiteral("StandardSurfacesEditor"));
    setWindowTitle(QStringLiteral("Редактирование стандартных поверхностей"));
    grid()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid()->installEventFilter(this);
    showLoadFailure(store.standardSurfaces());
    resize(700, 460);
}

void StandardSurfacesEditor::prepare()
{
    ReferenceTable &t = m_store.standardSurfaces();
    try {
        t.checkBrowseOrPost();
    } catch (...) {
        t.cancel();
    }
    showLoadFailure(t);
}

bool StandardSurfacesEditor::eventFilter(QObject *watched, QEvent *event)
{
    // while a cell is being typed into, the keys go to the cell's editor, not here
    if (watched == grid() && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Copy)) {
            copyCells();
            return true;
        }
        if (key->matches(QKeySequence::Cut)) {
            cutCells();
            return true;
        }
        if (key->matches(QKeySequence::Paste)) {
            pasteCells();
            return true;
        }
        if (key->matches(QKeySequence::SelectAll)) {
            selectAllCells();
            return true;
        }
        if (key->matches(QKeySequence::Delete) || key->key() == Qt::Key_Delete) {
            deleteCells();
            return true;
        }
    }
    return ReferenceEditForm::eventFilter(watched, event);
}

void StandardSurfacesEditor::selectAllCells() { grid()->selectAll(); }

void StandardSurfacesEditor::copyCells()
{
    const QModelIndexList cells = grid()->selectionModel()->selectedIndexes();
    QModelIndexList list = cells;
    if (list.isEmpty() && grid()->currentIndex().isValid())
        list << grid()->currentIndex();
    if (list.isEmpty())
        return;
    std::map<int, std::map<int, QString>> byRow;
    int minCol = INT_MAX, maxCol = -1;
    for (const QModelIndex &i : list) {
        byRow[i.row()][i.column()] = i.data(Qt::DisplayRole).toString();
        minCol = std::min(minCol, i.column());
        maxCol = std::max(maxCol, i.column());
    }
    QStringList lines;
    for (const auto &[row, cols] : byRow) {
        QStringList parts;
        for (int c = minCol; c <= maxCol; ++c) {
            const auto it = cols.find(c);
            parts << (it == cols.end() ? QString() : it->second);
        }
        lines << parts.join(QLatin1Char('\t'));
    }
    QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

void StandardSurfacesEditor::cutCells()
{
    copyCells();
    deleteCells();
}

bool StandardSurfacesEditor::writeCells(const std::vector<std::tuple<Bookmark, int, QString>> &cells)
{
    Table &t = m_store.standardSurfaces();
    if (t.isReadOnly())
        return false;
    const Bookmark keep = t.bookmark();
    bool ok = true;
    try {
        t.checkBrowseOrPost();
        Bookmark current = 0;
        for (const auto &[row, pos, text] : cells) {
            if (row != current) {
                if (t.isEditing())
                    t.post();
                if (!t.gotoBookmark(row))
                    continue;
                current = row;
                t.edit();
            }
            t.setValue(pos, text.trimmed().isEmpty() ? QVariant() : QVariant(text.trimmed()));
        }
        if (t.isEditing())
            t.post();
    } catch (const TableAbort &) {
        ok = false;
    } catch (const TableError &e) {
        ok = false;
        if (t.isEditing())
            t.cancel();
        if (m_prompt)
            m_prompt->notify(e.message(), programName(), PromptIcon::Error);
    }
    if (keep)
        t.gotoBookmark(keep);
    return ok;
}

void StandardSurfacesEditor::deleteCells()
{
    TableModel *m = grid()->tableModel();
    QModelIndexList list = grid()->selectionModel()->selectedIndexes();
    if (list.isEmpty() && grid()->currentIndex().isValid())
        list << grid()->currentIndex();
    std::sort(list.begin(), list.end(), [](const QModelIndex &a, const QModelIndex &b) {
        return a.row() != b.row() ? a.row() < b.row() : a.column() < b.column();
    });
    std::vector<std::tuple<Bookmark, int, QString>> cells;
    Table &t = m_store.standardSurfaces();
    for (const QModelIndex &i : list) {
        if (!(m->flags(i) & Qt::ItemIsEditable) || i.row() >= t.rowCount())
            continue;
        cells.emplace_back(t.bookmarkAt(i.row()), m->fieldPos(i.column()), QString());
    }
    writeCells(cells);
}

void StandardSurfacesEditor::pasteCells()
{
    TableModel *m = grid()->tableModel();
    const QModelIndex start = grid()->currentIndex();
    if (!start.isValid())
        return;
    QString text = QApplication::clipboard()->text();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    Table &t = m_store.standardSurfaces();
    std::vector<std::tuple<Bookmark, int, QString>> cells;
    for (int r = 0; r < lines.size(); ++r) {
        const int row = start.row() + r;
        if (row >= t.rowCount())
            break;
        const QStringList parts = lines.at(r).split(QLatin1Char('\t'));
        for (int c = 0; c < parts.size(); ++c) {
            const QModelIndex i = m->index(row, start.column() + c);
            if (!i.isValid() || !(m->flags(i) & Qt::ItemIsEditable))
                continue;
            cells.emplace_back(t.bookmarkAt(row), m->fieldPos(i.column()), parts.at(c));
        }
    }
    writeCells(cells);
}

}   // namespace kelvara
