#pragma once
// CatalogTree: the read-only tree of the two pickers — a root node with the picker's
// caption and one child per catalog row, in the catalog's order, with the row's position-0 field
// as its text (and as its tool tip, for a name wider than the column). Beside the name, columns
// show the values a designer chooses an entry by (coefficients, mass), read by field name; a
// column whose field the catalog lacks is hidden. A child's position among the root's children is
// the row's position in the catalog.

#include <QTreeWidget>

#include <vector>

namespace kelvara {

class Table;

// A value column: the catalog field, the column's short title and its full title (tool tip).
struct CatalogColumn {
    QString field;
    QString title;
    QString toolTip;
};

class CatalogTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit CatalogTree(QWidget *parent = nullptr);

    // The columns of the next rebuild: the name column's title and the value columns.
    void setColumns(const QString &nameTitle, std::vector<CatalogColumn> values);

    // Clears the tree, adds the root and the entries, expands all and selects the first entry.
    // A failure while reading the catalog ends the build: the tree keeps what was added.
    void rebuild(Table &catalog, const QString &rootCaption);
    // The position of the selected entry among the root's children; -1 for the root or nothing.
    int selectedPosition() const;
    QTreeWidgetItem *root() const { return topLevelItemCount() > 0 ? topLevelItem(0) : nullptr; }
    // Selects the entry at `position` (-1: the root).
    void selectPosition(int position);

signals:
    // The selection moved: true when an entry (not the root) is selected.
    void entrySelected(bool entry);

private:
    std::vector<CatalogColumn> m_values;
};

}   // namespace kelvara
