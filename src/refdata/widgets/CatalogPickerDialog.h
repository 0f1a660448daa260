#pragma once
// CatalogPickerDialog: what the two catalog pickers share — a search box ("Поиск:") over a
// CatalogTree that fills the dialog, the OK button enabled only while an entry (not the root) is
// selected, a double click on an entry (or Enter in the search box) standing for OK, and "Отмена".
// The selected entry's position is kept for confirm(). The search starts empty at each opening;
// the root is open or closed as the user left it for that catalog (PickerSearch).

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace kelvara {

class CatalogTree;
class PickerSearch;

class CatalogPickerDialog : public QDialog {
    Q_OBJECT
public:
    CatalogTree *tree() const { return m_tree; }
    QLineEdit *searchBox() const { return m_search; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }
    // The OK button: the picker's own use of the selected entry.
    virtual void confirm() = 0;

protected:
    CatalogPickerDialog(const QString &objectName, const QString &caption, const QString &okText, int height,
                        QWidget *parent);
    int selectedPosition() const { return m_position; }
    // Rebuilds the tree from the catalog (the first entry selected) and gives it the focus.
    void rebuildTree(class Table &catalog, const QString &rootCaption);

private:
    int m_position = -1;
    CatalogTree *m_tree = nullptr;
    QLineEdit *m_search = nullptr;
    PickerSearch *m_searcher = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};

}   // namespace kelvara
