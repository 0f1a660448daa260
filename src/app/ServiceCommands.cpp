/*
 * Wires the application's service commands to the window that carries them. The constructor makes
 * the settings, the shell (the one given or its own DesktopShell), the document launchers and the
 * file association, and registers makers so each dialog and the help window is built on first use.
 * connectCommands binds command names to handlers; windowShown applies the stored chart look and
 * windowPainted opens the tip of the day when the settings ask for it. On Windows the constructor
 * appends "&Подробнее..." to the window's system menu and installs a native event filter that
 * catches that item. Layouts, chart look, help topic and balance settings reach the window only
 * through the ServiceHost callbacks.
 */
#include "app/ServiceCommands.h"

#include "calc/widgets/ChartSettings.h"
#include "platform/InstallFolders.h"
#include "services/AppSettings.h"
#include "services/DocumentLaunchers.h"
#include "services/FileAssociation.h"
#include "services/UpdateCommand.h"
#include "services/widgets/HelpWindow.h"
#include "services/widgets/CustomizeCommandsDialog.h"
#include "services/widgets/SettingsDialog.h"
#include "services/widgets/TipOfTheDayDialog.h"
#include "services/widgets/UpdateOfferDialog.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace kelvara {

namespace {

#ifdef Q_OS_WIN
// The id AppendMenuW gives the menu item and the filter compares with wParam.
constexpr UINT_PTR kMoreInfoCommand = 99;

// Watches every message the program dispatches: the system command 99 of the window menu shows
// the "Подробнее" window, and the message then takes its normal course.
class SystemMenuFilter : public QAbstractNativeEventFilter {
public:
    explicit SystemMenuFilter(std::function<void()> onMoreInfo) : m_onMoreInfo(std::move(onMoreInfo)) {}
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        // Only generic Windows messages carry a MSG; other types are passed over.
        if (type == "windows_generic_MSG") {
            const MSG *msg = static_cast<const MSG *>(message);
            if (msg->message == WM_SYSCOMMAND && msg->wParam == kMoreInfoCommand)
                m_onMoreInfo();
        }
        // Returning false lets Qt and the system still handle every message, this one included.
        return false;
    }

private:
    std::function<void()> m_onMoreInfo;
};
#endif

}   // namespace

ServiceCommands::ServiceCommands(ServiceHost host, UserPrompt &prompt, const QString &programFolder,
                                 const QString &settingsFile, Shell *shell)
    : QObject(host.window),
      m_host(std::move(host)),
      m_prompt(prompt),
      m_programFolder(programFolder),
      m_settings(std::make_unique<AppSettings>(settingsFile))
{
    // A given shell is used but not owned; otherwise an owned DesktopShell is made, before the
    // launchers that take it by reference.
    if (shell) {
        m_shell = shell;
    } else {
        m_ownShell = std::make_unique<DesktopShell>();
        m_shell = m_ownShell.get();
    }
    m_launchers = std::make_unique<DocumentLaunchers>(programFolder, prompt, *m_shell);
    // pages the desktop cannot open are shown in the help window
    m_help.setMaker([] { return new HelpWindow(nullptr); });
    // The launchers' page viewer creates the help window on its first call through m_help.
    m_launchers->pageViewer = [this](const QString &file) { return m_help->showPage(file); };
    m_association = std::make_unique<FileAssociation>(QCoreApplication::applicationFilePath(),
                                                      QDir(programFolder).filePath(QStringLiteral("desktop")));

    m_paramForm.setMaker([this] {
        auto *form = new SettingsDialog(*m_settings, m_prompt, m_association.get(), m_host.window);
        connect(form, &SettingsDialog::chartLookChosen, this, &ServiceCommands::applyChartLook);
        connect(form, &SettingsDialog::customizeRequested, this, [this] {
            // after the settings dialog has closed
            QTimer::singleShot(0, this, &ServiceCommands::customizeCommand);
        });
        connect(form, &SettingsDialog::resetLayoutRequested, this,
                [this] { m_host.applyCommandLayout(m_host.designedCommandLayout()); });
        connect(form, &SettingsDialog::balanceChanged, this, [this] {
            // Host callbacks may be left empty, so each is checked before it is called.
            if (m_host.balanceChanged)
                m_host.balanceChanged();
        });
        // The form gets the host's function itself, so it reads the open project's balance each
        // time it calls it.
        form->projectBalance = m_host.projectBalance;
        connect(form, &SettingsDialog::projectBalanceChosen, this, [this](const BalanceSettings &b) {
            if (m_host.applyProjectBalance)
                m_host.applyProjectBalance(b);
        });
        return form;
    });
    m_tipForm.setMaker([this] { return new TipOfTheDayDialog(*m_settings, m_host.window); });
    m_updForm.setMaker([this] { return new UpdateOfferDialog(m_prompt, *m_shell, m_host.window); });
    m_customizeForm.setMaker([this] {
        auto *form = new CustomizeCommandsDialog(m_host.commandActions(), m_host.window);
        form->currentLayout = [this] { return m_host.commandLayout(); };
        form->designedLayout = [this] { return m_host.designedCommandLayout(); };
        form->applyLayout = [this](const CommandLayout &l) { m_host.applyCommandLayout(l); };
        return form;
    });

#ifdef Q_OS_WIN
    // winId gives the window a native handle; GetSystemMenu with FALSE returns its system menu for
    // changing.
    if (HMENU menu = GetSystemMenu(reinterpret_cast<HWND>(m_host.window->winId()), FALSE)) {
        const QString text = QStringLiteral("&Подробнее...");
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        // text is alive for the whole call, so its UTF-16 buffer can be passed as the item's text.
        AppendMenuW(menu, MF_STRING, kMoreInfoCommand, reinterpret_cast<LPCWSTR>(text.utf16()));
    }
    m_systemMenu = std::make_unique<SystemMenuFilter>([this] { m_launchers->showMoreInfo(); });
    // The filter is application-wide, so it sees messages for every window the program dispatches.
    QCoreApplication::instance()->installNativeEventFilter(m_systemMenu.get());
#endif
}

ServiceCommands::~ServiceCommands()
{
    // The filter is removed before m_systemMenu deletes it; off Windows it was never made and
    // stays null.
    if (m_systemMenu)
        QCoreApplication::instance()->removeNativeEventFilter(m_systemMenu.get());
    // the help window and the dialogs refer to the settings and the shell: they are declared after
    // them and so go first
}

void ServiceCommands::connectCommands(const HandlerSetter &setHandler)
{
    setHandler(QStringLiteral("Action2"), [this] { paramsCommand(); });
    setHandler(QStringLiteral("CustomizeActionBars1"), [this] { customizeCommand(); });
    setHandler(QStringLiteral("Action11"), [this] { tipCommand(); });
    setHandler(QStringLiteral("Action21"), [this] { updateCommand(); });
    setHandler(QStringLiteral("Action1"), [this] { helpCommand(); });
    setHandler(QStringLiteral("HelpAction"), [this] { m_launchers->showAbout(); });
    setHandler(QStringLiteral("KartaRFAction"), [this] { m_launchers->showSolarMap(); });
    setHandler(QStringLiteral("MoreInfoAction"), [this] { m_launchers->showMoreInfo(); });
    // Each normative document's name is its command name; its path is captured by value for the
    // handler.
    for (const NormDocument &d : DocumentLaunchers::normDocuments()) {
        const QString path = d.relativePath;
        setHandler(d.name, [this, path] { m_launchers->OpenNormDocument(path); });
    }
    setHandler(QStringLiteral("LessonsIndexAction"), [this] { m_launchers->openLesson(0); });
    // Lessons are numbered from 1; 0 opens their index.
    for (int n = 1; n <= DocumentLaunchers::lessons().size(); ++n)
        setHandler(DocumentLaunchers::lessonCommand(n), [this, n] { m_launchers->openLesson(n); });
}

// Colour and smoothing are read from the settings each time.
void ServiceCommands::windowShown() { applyChartLook(m_settings->isColor(), m_settings->isSmooth()); }

void ServiceCommands::windowPainted()
{
    if (m_settings->isAutoRunTips())
        tipCommand();
}

void ServiceCommands::applyChartLook(bool colour, bool soft)
{
    ChartSettings look;
    look.colour = colour;
    look.soft = soft;
    m_host.applyChartLook(look);
}

void ServiceCommands::paramsCommand()
{
    // Each dialog command calls prepare before the host shows the dialog modally.
    m_paramForm->prepare();
    m_host.runDialog(*m_paramForm);
}

void ServiceCommands::tipCommand()
{
    m_tipForm->prepare();
    m_host.runDialog(*m_tipForm);
}

void ServiceCommands::customizeCommand()
{
    m_customizeForm->prepare();
    m_host.runDialog(*m_customizeForm);
}

void ServiceCommands::updateCommand()
{
    UpdateCommandSetup setup;
    setup.url = m_settings->updateUrl();
    // the update file goes beside the executable (an installed one's data lies elsewhere)
    const QString exeFolder = isSystemInstall() && m_programFolder == installDataFolder()
                                  ? QCoreApplication::applicationDirPath()
                                  : m_programFolder;
    setup.executable = QDir(exeFolder).filePath(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    // Without a writable download location the update falls back to the application data folder.
    setup.fallbackFolder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (setup.fallbackFolder.isEmpty())
        setup.fallbackFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    setup.timeoutMs = m_settings->updateTimeoutMs();
    setup.maxFileBytes = m_settings->updateMaxBytes();
    // An empty result ends the command with no dialog.
    const std::optional<UpdateOffer> offer = runUpdateCommand(setup, m_prompt);
    if (!offer)
        return;
    m_updForm->fill(*offer);
    m_host.runDialog(*m_updForm);
}

void ServiceCommands::helpCommand()
{
    const QString index = m_launchers->helpIndex();
    // The contents page is set on each call, before any page is shown.
    m_help->setContentsPage(index);
    // the page of what the user works on, where it is installed
    if (const QString topic = m_host.helpTopic ? m_host.helpTopic() : QString(); !topic.isEmpty())
        if (m_help->showPage(QFileInfo(index).dir().filePath(topic)))
            return;
    // Only when even the index cannot be shown does an error name the file, with native
    // separators.
    if (!m_help->showPage(index))
        m_prompt.notify(QStringLiteral("Не удалось найти файл справки \"%1\". Возможно, он не был установлен. "
                                       "Переустановите программу.")
                            .arg(QDir::toNativeSeparators(index)),
                        QStringLiteral("Ошибка"), PromptIcon::Error);
}

}   // namespace kelvara
