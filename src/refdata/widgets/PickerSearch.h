#pragma once
// PickerSearch: the search box over a picker's two-level tree (a root or groups at the top, the
// entries below them).
//
// Typing filters the entries: an entry stays while its name (column 0) contains the text,
// ignoring case and surrounding blanks; a top node without such an entry is hidden, one with them
// is opened; when the current node is no longer shown, the first entry shown becomes current, so
// Enter in the box picks it. Emptying the box shows every entry again with the top nodes opened
// or closed as the user had them. Up, Down, Page Up and Page Down in the box move through the
// tree, so a pick needs no mouse.
//
// Entries are hidden, never removed: an entry's position among its top node's children stays the
// position of its catalog row, which is how the pickers find the row again.
//
// The top nodes the user opens and closes are remembered by caption across rebuilds of the tree,
// so a picker reopens with its groups as they were left; a caption never seen takes the picker's
// default (the envelope pickers open their root, the material picker keeps its groups closed).

#include <QHash>
#include <QObject>

#include <functional>

class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace kelvara {

class PickerSearch : public QObject {
    Q_OBJECT
public:
    PickerSearch(QTreeWidget *tree, QLineEdit *box, bool openByDefault);

    // Empties the box, runs `fill` (which rebuilds the tree) and opens or closes every top node as
    // remembered. An entry left current inside a closed top node gives way to that node.
    void rebuild(const std::function<void()> &fill);
    // Whether the top node with this caption is remembered open.
    bool rememberedOpen(const QString &caption) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void filter(const QString &text);
    void applyRemembered();
    void noteExpansion(QTreeWidgetItem *item, bool open);

    QTreeWidget *m_tree;
    QLineEdit *m_box;
    bool m_openByDefault;
    QHash<QString, bool> m_open;   // top node caption -> opened by the user
    bool m_applying = false;       // our own opening and closing is not the user's
};

}   // namespace kelvara
