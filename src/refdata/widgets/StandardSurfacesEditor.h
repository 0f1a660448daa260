#pragma once
// StandardSurfacesEditor: "Редактирование стандартных поверхностей" — the standard surfaces
// "db_standart_ograda.xml" in the common editing form: nine navigator buttons, the
// columns Nazvanie, Shirina, Dlina, Area, sorted by Nazvanie. The grid also takes the clipboard
// keys: cut, copy, paste, delete and select-all of cells (tab-separated text, one line per row).

#include "refdata/widgets/ReferenceEditForm.h"

namespace kelvara {

class ReferenceStore;

class StandardSurfacesEditor : public ReferenceEditForm {
    Q_OBJECT
public:
    StandardSurfacesEditor(ReferenceStore &store, UserPrompt *prompt, QWidget *parent = nullptr);
    void prepare();

    // The clipboard operations of the grid (also bound to their keys).
    void copyCells();
    void cutCells();
    void pasteCells();
    void deleteCells();
    void selectAllCells();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Sets the cells given as (row bookmark, field position, text); stops at the first refused
    // value with a message. Returns false when something was refused.
    bool writeCells(const std::vector<std::tuple<Bookmark, int, QString>> &cells);

    ReferenceStore &m_store;
    UserPrompt *m_prompt;
};

}   // namespace kelvara
