/*
 * Filters a two-level QTreeWidget from a line edit and remembers which top nodes the user opened.
 * Typing runs filter, which hides the entries that do not match and then shows, hides, opens or
 * closes each top node. rebuild and applyRemembered restore the user's open state after the tree
 * is refilled. The m_applying flag marks the object's own setExpanded calls, so noteExpansion, fed
 * by the tree's expanded and collapsed signals, records only the user's clicks on top nodes. The
 * event filter forwards arrow and page keys typed in the box to the tree.
 */
#include "refdata/widgets/PickerSearch.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidget>

namespace kelvara {

namespace {

// True only when the item and every ancestor are unhidden; an unhidden entry under a hidden top
// node counts as not shown.
bool shown(const QTreeWidgetItem *item)
{
    for (; item; item = item->parent())
        if (item->isHidden())
            return false;
    return true;
}

}   // namespace

PickerSearch::PickerSearch(QTreeWidget *tree, QLineEdit *box, bool openByDefault)
    : QObject(tree), m_tree(tree), m_box(box), m_openByDefault(openByDefault)
{
    connect(m_box, &QLineEdit::textChanged, this, &PickerSearch::filter);
    // These signals also fire for this object's own setExpanded calls; noteExpansion drops those
    // through m_applying.
    connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *i) { noteExpansion(i, true); });
    connect(m_tree, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *i) { noteExpansion(i, false); });
    m_box->installEventFilter(this);
}

// A caption that was never recorded falls back to the picker's default.
bool PickerSearch::rememberedOpen(const QString &caption) const { return m_open.value(caption, m_openByDefault); }

void PickerSearch::noteExpansion(QTreeWidgetItem *item, bool open)
{
    // while a search is shown its opened groups are the search's, not the user's
    if (m_applying || item->parent() || !m_box->text().trimmed().isEmpty())
        return;
    // Keyed by caption, so top nodes that share a caption share one remembered state.
    m_open[item->text(0)] = open;
}

void PickerSearch::rebuild(const std::function<void()> &fill)
{
    // When the box held text, clearing it emits textChanged, so filter first runs with empty text
    // over the old tree, before fill replaces it.
    m_box->clear();   // the old tree shown whole again, the box's clear button gone
    // Held across fill so that the expansions made while the tree is refilled are not recorded as
    // the user's.
    m_applying = true;
    fill();
    applyRemembered();
    m_applying = false;
}

void PickerSearch::applyRemembered()
{
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = m_tree->topLevelItem(i);
        top->setExpanded(rememberedOpen(top->text(0)));
    }
    QTreeWidgetItem *current = m_tree->currentItem();
    // The current entry moves up to its group when that group is closed, so the selection stays in
    // sight.
    if (current && current->parent() && !current->parent()->isExpanded())
        m_tree->setCurrentItem(current->parent());
}

void PickerSearch::filter(const QString &text)
{
    m_applying = true;
    const QString t = text.trimmed();
    QTreeWidgetItem *firstShown = nullptr;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = m_tree->topLevelItem(i);
        int count = 0;
        for (int c = 0; c < top->childCount(); ++c) {
            QTreeWidgetItem *entry = top->child(c);
            // Empty text matches every entry; only child entries are tested, never a top node's
            // own caption. For example, "кирп" matches "Кирпич глиняный" regardless of case.
            const bool match = t.isEmpty() || entry->text(0).contains(t, Qt::CaseInsensitive);
            entry->setHidden(!match);
            // count holds the matches within this group; firstShown takes the first match of the
            // first group that has one.
            if (match && ++count == 1 && !firstShown)
                firstShown = entry;
        }
        top->setHidden(!t.isEmpty() && count == 0);
        // During a search a group is shown and opened only if it has a match; with an empty box
        // every group is shown and takes its remembered state.
        top->setExpanded(t.isEmpty() ? rememberedOpen(top->text(0)) : count > 0);
    }

    QTreeWidgetItem *current = m_tree->currentItem();
    if (!t.isEmpty()) {
        // an entry shown stays current; otherwise the first entry found, so Enter picks it
        if (!current || !current->parent() || !shown(current))
            m_tree->setCurrentItem(firstShown);
    } else if (!current) {
        QTreeWidgetItem *top = m_tree->topLevelItem(0);
        // Empty box and nothing current: the first top node's first child is chosen if that node
        // is open and has children, otherwise the node itself; an empty tree leaves nothing
        // current.
        if (top)
            m_tree->setCurrentItem(top->isExpanded() && top->childCount() > 0 ? top->child(0) : top);
    } else if (current->parent() && !current->parent()->isExpanded()) {
        // the entry found stays in sight: its group is opened, as the user sees it now
        current->parent()->setExpanded(true);
        // Recorded here directly because m_applying keeps noteExpansion from recording this
        // opening.
        m_open[current->parent()->text(0)] = true;
    }
    if (QTreeWidgetItem *c = m_tree->currentItem())
        m_tree->scrollToItem(c);
    m_applying = false;
}

bool PickerSearch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_box && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // The tree handles the key and moves its current item; returning true keeps the box
            // from handling it. Other keys, Enter among them, reach the box as usual.
            QCoreApplication::sendEvent(m_tree, event);
            return true;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

}   // namespace kelvara
