#pragma once
// MainWindow: the program's only top-level window (TMainForm). It owns the open project
// (ProjectDocument) and the reference store, carries the command set (QActions built from
// CommandTable: caption, short hint as tool tip, long hint as status tip, category property,
// shortcut), the menu bar, the tool bar, the status bar with its six panels, the "Проект" and
// "Помещения" tabs and the dialogs of the project and the building tree, each created once.
//
// Commands only forward to the project document; the window shows the state the document and
// the tables announce: the caption, the enabling of the commands, the status panels, the tabs and
// which pop-up menu the tree carries. A command without a handler shows as disabled.

#include "calc/widgets/ChartSettings.h"
#include "platform/FirstUse.h"
#include "platform/UserPrompt.h"
#include "services/CommandLayout.h"

#include <QHash>
#include <QMainWindow>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QDialog;
class QGridLayout;
class QLabel;
class QMenu;
class QSplitter;
class QTabWidget;
class QToolBar;

namespace kelvara {

class BuildingTreeModel;
class BuildingTreeView;
class ProjectDocument;
class ProjectReports;
class ProjectTab;
class ReferenceStore;
class Shell;
class RenameFloorDialog;
class ChangeCityDialog;
class RenumberRoomDialog;
class NewFloorDialog;
class NewProjectDialog;
class NewRoomDialog;
class ReportProgressSplash;

struct MainWindowOptions {
    UserPrompt *prompt = nullptr;   // null: message boxes and file dialogs
    QString programFolder;          // empty: the installed data folder (InstallFolders.h)
    QString dataFolder;             // empty: "Xml_db" in the program folder
    QString layoutFile;             // empty: the user's config folder, the user name and ".dat"
    QStringList arguments;          // command-line arguments after the program name
    QString settingsFile;           // empty: the program's settings (QSettings of the application)
    Shell *shell = nullptr;         // null: documents and addresses open on the desktop
};

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(const MainWindowOptions &options = {}, QWidget *parent = nullptr);
    ~MainWindow() override;

    ProjectDocument &document() { return *m_doc; }
    ReferenceStore &store() { return *m_store; }
    UserPrompt &prompt() { return *m_prompt; }
    const MainWindowOptions &options() const { return m_options; }

    // ---- Commands -------------------------------------------------------------------------------
    QAction *action(const QString &name) const;
    QList<QAction *> commandActions() const;   // in table order
    bool hasHandler(const QString &name) const;
    // The state the window wants for a command; the action shows enabled only with a handler too.
    void setCommandEnabled(const QString &name, bool enabled);
    QMenu *floorMenu() const { return m_floorMenu; }
    QMenu *roomMenu() const { return m_roomMenu; }
    QMenu *treeMenu() const { return m_treeMenu; }
    QToolBar *toolBar() const { return m_toolBar; }

    // ---- Layout ---------------------------------------------------------------------------------
    QString statusPanelText(int panel) const;
    // Tells in the status bar that an export wrote `path`.
    void showFileWritten(const QString &path);
    QLabel *statusPanel(int panel) const { return m_panels[size_t(panel)]; }
    QTabWidget *projectTabs() const { return m_tabs; }
    ProjectTab *projectTab() const { return m_projectTab; }
    BuildingTreeView *buildingTree() const { return m_tree; }
    QWidget *roomEditorPanel() const { return m_roomPanel; }
    // A panel under the building tree on the "Помещения" tab (the checks list): it takes neither
    // the editor's height nor covers its pages.
    void placeUnderTree(QWidget *panel);
    void showRoomsPage();
    // The room editor's tabs; shown only while a room is current.
    // The room editor, made when a room is first current (or when first asked for).
    QTabWidget *roomEditorTabs() const;
    class RoomEditor *roomEditor() const { return m_roomEditor.get(); }
    QString nameBox() const;
    QString numberBox() const;
    QString layoutFilePath() const { return m_layoutFile; }
    // The menus and tool bar as they stand, as designed, and a new arrangement applied at once.
    CommandLayout commandLayout() const;
    CommandLayout designedCommandLayout() const;
    void applyCommandLayout(const CommandLayout &layout);

    // The help page of what the window shows ("windows.html" for the windows page of the room
    // editor), or empty for the contents: F1 opens it.
    QString helpTopic() const;

    // The dialogs, each made when first asked for.
    NewProjectDialog *newProjectForm() const { return m_newProjForm.get(); }
    NewFloorDialog *newFloorForm() const { return m_newFloorForm.get(); }
    NewRoomDialog *newRoomForm() const { return m_newRoomForm.get(); }
    RenameFloorDialog *changeForm() const { return m_changeForm.get(); }
    ChangeCityDialog *changeCityForm() const { return m_chgCityForm.get(); }
    RenumberRoomDialog *changeNumberForm() const { return m_chgNumForm.get(); }
    ReportProgressSplash *splashForm() const { return m_splash.get(); }
    ProjectReports &reports() { return *m_reports; }
    // The envelope catalogs, the materials base and the pickers.
    class CatalogCommands *catalogs() const { return m_catalogs.get(); }
    // The building load, the input checks, the CSV export and the last projects.
    class InsightCommands *insight() const { return m_insight.get(); }
    // The CAD link and its three commands.
    class CadCommands *cadCommands() const { return m_cad.get(); }
    // The climate, solar and list editors, the gain dialog and the address book.
    class ReferenceCommands *references() const { return m_references.get(); }
    // Settings, tips, customisation, update check, help and documents.
    class ServiceCommands *services() const { return m_services.get(); }

    // Shows a dialog modally; tests replace it to fill the dialog and press its buttons.
    std::function<int(QDialog &)> runDialog;

    // ---- Operations -----------------------------------------------------------------------------
    // What a file dropped on the window or given on the command line does.
    void openDroppedFile(const QString &path);
    void openStartupFile(const QString &path);
    // The tree commands, as their menu items run them.
    void addFloorCommand();
    void renameFloorCommand();
    void addRoomCommand();
    void renameRoomCommand();
    void renumberRoomCommand();
    void changeCityCommand();
    // "Отчет по помещению..." and "Общий отчет...": the preview is shown through runDialog.
    void roomReportCommand();
    void projectReportCommand();

    // Names of the files dropped: only the first counts.
    void handleDrop(const QStringList &paths);

signals:
    // The menus and the tool bar were built anew from a layout (start-up, customisation, reset).
    void commandLayoutApplied();

protected:
    bool event(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dropEvent(QDropEvent *e) override;

private:
    void createActions();
    void createMenus();
    void createStatusBar();
    void createCentralWidget();
    void createDialogs();
    void connectRoomQuery();
    class RoomEditor *makeRoomEditor();
    void setHandler(const QString &name, std::function<void()> handler);
    QMenu *buildMenu(QMenu *menu, const QStringList &items, int &pos);

    void onRoomQueryChanged();
    // The "Помещения" tab with the current (new) floor or room selected in the tree.
    void showNewNode();
    // The rooms selected in the tree (R_INC, tree order); the current room alone when one node is.
    QList<int> selectedRoomKeys() const;
    void onTreeSelectionChanged();
    // The name of the current floor, or of the current room's floor ("" with no row).
    QString currentFloorName() const;
    void onProjectDataChanged();
    void refreshBuildingCommands();
    void refreshTotal();
    void showProjectTabs(bool shown);
    void showLongHint(const QString &hint);
    void loadLayout();
    void saveLayout();

    MainWindowOptions m_options;
    std::unique_ptr<UserPrompt> m_ownPrompt;
    UserPrompt *m_prompt = nullptr;
    ProjectDocument *m_doc = nullptr;
    ReferenceStore *m_store = nullptr;
    QString m_programFolder;
    QString m_layoutFile;

    struct Command {
        QAction *action = nullptr;
        bool handled = false;
        bool wanted = true;
    };
    QHash<QString, Command> m_commands;
    QStringList m_commandOrder;

    QMenu *m_floorMenu = nullptr;
    QMenu *m_roomMenu = nullptr;
    QMenu *m_treeMenu = nullptr;
    QToolBar *m_toolBar = nullptr;
    std::array<QLabel *, 6> m_panels{};

    QTabWidget *m_tabs = nullptr;
    QWidget *m_roomsPage = nullptr;
    ProjectTab *m_projectTab = nullptr;
    BuildingTreeModel *m_treeModel = nullptr;
    BuildingTreeView *m_tree = nullptr;
    QSplitter *m_splitter = nullptr;
    QSplitter *m_leftColumn = nullptr;
    QWidget *m_roomPanel = nullptr;
    QGridLayout *m_roomPanelLayout = nullptr;
    QLabel *m_selectionNote = nullptr;
    FirstUse<class RoomEditor> m_roomEditor;    // in the room panel: it goes with the window's widgets
    std::optional<ChartSettings> m_chartLook;   // applied to the room editor when it is made

    // The parts that refer to the document and the store, each with its one owner. Members go in the
    // reverse order of their declaration, after the window's widgets (~MainWindow) and before the
    // document and the store (children of the window): the service commands first, then the window's
    // dialogs, then the command classes with their dialogs.
    std::unique_ptr<class ReferenceCommands> m_references;
    std::unique_ptr<class CatalogCommands> m_catalogs;
    std::unique_ptr<class BimCommands> m_bim;
    std::unique_ptr<class RoomInputsCommands> m_roomInputs;
    std::unique_ptr<class InsightCommands> m_insight;
    std::unique_ptr<class CadCommands> m_cad;   // the link writes into the document's rooms
    FirstUse<ProjectReports> m_reports;
    FirstUse<ReportProgressSplash> m_splash;
    FirstUse<class GainDiagramDialog> m_diagram;
    FirstUse<RenumberRoomDialog> m_chgNumForm;
    FirstUse<ChangeCityDialog> m_chgCityForm;
    FirstUse<RenameFloorDialog> m_changeForm;
    FirstUse<NewRoomDialog> m_newRoomForm;
    FirstUse<NewFloorDialog> m_newFloorForm;
    FirstUse<NewProjectDialog> m_newProjForm;
    std::unique_ptr<class ServiceCommands> m_services;
    // it refers to the settings of the service commands: it goes before them
    std::unique_ptr<class DefaultsCommands> m_defaults;
    CommandLayout m_layout;
    QList<QMenu *> m_menus;   // the menus of the menu bar, rebuilt with the layout

    bool m_shownOnce = false;
};

}   // namespace kelvara
