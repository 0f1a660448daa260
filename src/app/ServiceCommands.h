#pragma once
// ServiceCommands: the application services as the main window carries them — the settings
// dialog "Параметры...", the tip of the day (also at start-up), the customisation of menus and
// tool bar, the update check, the help, the normative documents, the lessons, the solar map,
// "&Подробнее..." and the About box. Each dialog is created the first time it is needed.
// The window that carries them creates and owns them and lends them only what ServiceHost names.

#include "calc/MoistAir.h"
#include "platform/FirstUse.h"
#include "platform/UserPrompt.h"
#include "services/CommandLayout.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QAbstractNativeEventFilter;
class QAction;
class QDialog;
class QWidget;

namespace kelvara {

class AppSettings;
class DocumentLaunchers;
class FileAssociation;
class HelpWindow;
class Shell;
class CustomizeCommandsDialog;
class SettingsDialog;
class TipOfTheDayDialog;
class UpdateOfferDialog;
struct ChartSettings;

// What the service commands need of the window that carries them; the window fills every field.
struct ServiceHost {
    // Parent of the dialogs; on Windows its system menu gets "&Подробнее...".
    QWidget *window = nullptr;
    // Shows a dialog modally, as the window shows its own.
    std::function<int(QDialog &)> runDialog;
    // The commands in table order, for the customisation dialog.
    std::function<QList<QAction *>()> commandActions;
    // The menus and tool bar as they stand, as designed, and a new arrangement applied at once.
    std::function<CommandLayout()> commandLayout;
    std::function<CommandLayout()> designedCommandLayout;
    std::function<void(const CommandLayout &)> applyCommandLayout;
    // The colour and smoothing of the charts the window shows.
    std::function<void(const ChartSettings &)> applyChartLook;
    // The help page of what the user works on ("windows.html"), or empty: "Справка..." (F1) opens it.
    std::function<QString()> helpTopic;
    // The program's settings of the heat and moisture balance were changed in "Параметры...".
    std::function<void()> balanceChanged;
    // The open project's balance settings (nothing: no project open) and their edit.
    std::function<std::optional<BalanceSettings>()> projectBalance;
    std::function<void(const BalanceSettings &)> applyProjectBalance;
};

class ServiceCommands : public QObject {
    Q_OBJECT
public:
    using HandlerSetter = std::function<void(const QString &name, std::function<void()> handler)>;

    // settingsFile empty: the program's settings; shell null: the desktop's.
    ServiceCommands(ServiceHost host, UserPrompt &prompt, const QString &programFolder, const QString &settingsFile,
                    Shell *shell);
    ~ServiceCommands() override;

    void connectCommands(const HandlerSetter &setHandler);
    // When the main window first shows: the chart look.
    void windowShown();
    // The window has painted for the first time: the tip of the day, if the settings want it.
    void windowPainted();

    AppSettings &settings() { return *m_settings; }
    DocumentLaunchers &launchers() { return *m_launchers; }
    FileAssociation &association() { return *m_association; }
    // The dialogs, each made when first asked for.
    SettingsDialog *paramForm() const { return m_paramForm.get(); }
    TipOfTheDayDialog *tipForm() const { return m_tipForm.get(); }
    UpdateOfferDialog *updateForm() const { return m_updForm.get(); }
    CustomizeCommandsDialog *customizeForm() const { return m_customizeForm.get(); }
    HelpWindow *helpWindow() const { return m_help.ifMade(); }

    // The commands.
    void paramsCommand();
    void tipCommand();
    void customizeCommand();
    void updateCommand();
    void helpCommand();

private:
    void applyChartLook(bool colour, bool soft);

    ServiceHost m_host;
    UserPrompt &m_prompt;
    QString m_programFolder;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<Shell> m_ownShell;
    Shell *m_shell = nullptr;
    std::unique_ptr<DocumentLaunchers> m_launchers;
    std::unique_ptr<FileAssociation> m_association;
    FirstUse<SettingsDialog> m_paramForm;
    FirstUse<TipOfTheDayDialog> m_tipForm;
    FirstUse<UpdateOfferDialog> m_updForm;
    FirstUse<CustomizeCommandsDialog> m_customizeForm;
    FirstUse<HelpWindow> m_help;
    // Windows: "&Подробнее..." in the window's system menu
    std::unique_ptr<QAbstractNativeEventFilter> m_systemMenu;
};

}   // namespace kelvara
