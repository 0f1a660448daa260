#pragma once
// TFormVyborZashity: " Солнцезащитные устройства ", the sun-protection picker. Its tree
// is rebuilt from the sun-protection catalog at each opening (root "Солнцезащита"). "OK" (enabled
// while an entry is selected) moves the catalog to the chosen entry and closes with the result OK;
// the room editor then copies the entry into the window. "Отмена" closes with cancel.

#include <QDialog>

class QPushButton;

namespace kelvara {

class CatalogTree;
class Table;

class TFormVyborZashity : public QDialog {
    Q_OBJECT
public:
    explicit TFormVyborZashity(Table &catalog, QWidget *parent = nullptr);

    void prepare();
    void confirm();

    CatalogTree *tree() const { return m_tree; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    Table &m_catalog;
    int m_position = -1;
    CatalogTree *m_tree = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace kelvara
