#pragma once
// RoomInputsCommands: "Применить к выделенным помещениям..." as the main window carries it (the
// room pop-up menu of the tree and the "Редактирование" menu). The current room is the source; the
// dialog chooses the groups of its inputs and the rooms — those selected in the tree (a selected
// floor meaning its rooms) or every room of a floor; the rooms take them in one undo step and the
// summary tells how many changed.

#include "platform/FirstUse.h"
#include "refdata/widgets/DialogRunner.h"

#include <QObject>

#include <functional>

class QDialog;
class QWidget;

namespace kelvara {

class ApplyRoomInputsDialog;
class BuildingTreeView;
class ProjectDocument;
class UserPrompt;

class RoomInputsCommands : public QObject {
    Q_OBJECT
public:
    using HandlerSetter = std::function<void(const QString &name, std::function<void()> handler)>;

    // `window` parents the dialog; `tree` gives the selected rooms.
    RoomInputsCommands(QWidget *window, DialogRunner run, BuildingTreeView *tree, ProjectDocument &doc,
                       UserPrompt *prompt);
    ~RoomInputsCommands() override;

    void connectCommands(const HandlerSetter &setHandler);
    void applyCommand();

    ApplyRoomInputsDialog *applyDialog() const { return m_dialog.get(); }

private:
    QWidget *m_window;
    DialogRunner m_run;
    BuildingTreeView *m_tree;
    ProjectDocument &m_doc;
    UserPrompt *m_prompt;
    FirstUse<ApplyRoomInputsDialog> m_dialog;
};

}   // namespace kelvara
