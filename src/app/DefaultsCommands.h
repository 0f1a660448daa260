#pragma once
// DefaultsCommands: "Проект › Значения по умолчанию..." as the main window carries it — the dialog
// of what a new room gets, the open project's defaults (one undo step) or, with no project open,
// the program's that new projects take (kept in the settings). The dialog is made when first needed.

#include "platform/FirstUse.h"
#include "refdata/widgets/DialogRunner.h"

#include <QObject>

#include <functional>

class QWidget;

namespace kelvara {

class AppSettings;
class ProjectDocument;
class ReferenceStore;
class RoomDefaultsDialog;
class UserPrompt;

class DefaultsCommands : public QObject {
    Q_OBJECT
public:
    using HandlerSetter = std::function<void(const QString &name, std::function<void()> handler)>;

    DefaultsCommands(QWidget &window, DialogRunner runDialog, ProjectDocument &doc, ReferenceStore &store,
                     UserPrompt &prompt, AppSettings &settings);
    ~DefaultsCommands() override;

    void connectCommands(const HandlerSetter &setHandler);
    void editDefaults();
    RoomDefaultsDialog *dialog() const { return m_dialog.get(); }

private:
    QWidget &m_window;
    DialogRunner m_runDialog;
    ProjectDocument &m_doc;
    ReferenceStore &m_store;
    UserPrompt &m_prompt;
    AppSettings &m_settings;
    FirstUse<RoomDefaultsDialog> m_dialog;
};

}   // namespace kelvara
