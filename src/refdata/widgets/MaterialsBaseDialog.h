#pragma once
// MaterialsBaseDialog: "База данных строительных материалов" — five tabs, one per material
// group, each with a grid of its table; one navigator bar above the tabs that always works on the
// visible tab's table; "Закрыть". Each showing re-opens the five tables from their files, writing
// back the changes of the previous showing first; deleting asks the common confirmation.

#include <QDialog>

#include <array>

class QPushButton;
class QTabWidget;

namespace kelvara {

class NavigatorBar;
class ReferenceStore;
class TableGrid;
class UserPrompt;

class MaterialsBaseDialog : public QDialog {
    Q_OBJECT
public:
    MaterialsBaseDialog(ReferenceStore &store, UserPrompt *prompt, QWidget *parent = nullptr);

    // The showing routine: the five tables closed (written back) and opened again.
    void prepare();

    QTabWidget *tabs() const { return m_tabs; }
    NavigatorBar *navigator() const { return m_navigator; }
    TableGrid *grid(int group) const { return m_grids[size_t(group - 1)]; }
    QPushButton *closeButton() const { return m_close; }

private:
    void bindGrids();
    void tabChanged(int index);
    void showError(const QString &message);

    ReferenceStore &m_store;
    UserPrompt *m_prompt;
    QTabWidget *m_tabs = nullptr;
    NavigatorBar *m_navigator = nullptr;
    std::array<TableGrid *, 5> m_grids{};
    QPushButton *m_close = nullptr;
};

}   // namespace kelvara
