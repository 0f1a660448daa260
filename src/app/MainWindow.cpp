#include "app/MainWindow.h"

#include "app/BimCommands.h"
#include "app/CadCommands.h"
#include "app/CatalogCommands.h"
#include "app/CommandTable.h"
#include "app/DefaultsCommands.h"
#include "app/InsightCommands.h"
#include "app/HeatLossStatus.h"
#include "app/ProjectTab.h"
#include "app/ReferenceCommands.h"
#include "app/RoomEditor.h"
#include "app/RoomInputsCommands.h"
#include "app/ServiceCommands.h"
#include "calc/widgets/ChartSettings.h"
#include "calc/widgets/GainDiagramDialog.h"
#include "calc/BuildingTotal.h"
#include "calc/HeatGainCalculator.h"
#include "document/ProjectDocument.h"
#include "document/ProjectSettings.h"
#include "model/widgets/BuildingTreeModel.h"
#include "model/widgets/BuildingTreeView.h"
#include "model/widgets/RenameFloorDialog.h"
#include "document/widgets/ChangeCityDialog.h"
#include "document/widgets/RenumberRoomDialog.h"
#include "model/widgets/NewFloorDialog.h"
#include "document/widgets/NewProjectDialog.h"
#include "document/widgets/NewRoomDialog.h"
#include "platform/AppInfo.h"
#include "platform/InstallFolders.h"
#include "platform/widgets/MessageBoxPrompt.h"
#include "document/CalcBinding.h"
#include "refdata/ReferenceStore.h"
#include "services/AppSettings.h"
#include "services/widgets/SettingsDialog.h"
#include "reports/ProjectReports.h"
#include "reports/widgets/ReportPreview.h"
#include "reports/widgets/ReportProgressSplash.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSaveFile>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>

namespace kelvara {

namespace {

const QString kNoHint = QStringLiteral("Для справки нажмите F1");
constexpr int kPanelWidths[6] = {450, 70, 200, 200, 200, 200};

// The user's name as it goes into the layout file's name.
QString userName()
{
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("USERNAME");
    if (name.isEmpty())
        name = QStringLiteral("user");
    for (QChar &c : name)
        if (QStringLiteral("/\\:*?\"<>|").contains(c) || c.unicode() < 32)
            c = QLatin1Char('_');
    return name;
}

// Tool tips of the tool bar's buttons as the layout options want them: none, or with the shortcut.
class ToolTipFilter : public QObject {
public:
    using QObject::QObject;
    bool showTips = true;
    bool withShortcuts = false;

    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() != QEvent::ToolTip)
            return false;
        if (!showTips)
            return true;
        auto *button = qobject_cast<QToolButton *>(watched);
        if (!withShortcuts || !button || !button->defaultAction())
            return false;
        const QAction *a = button->defaultAction();
        QString tip = a->toolTip();
        if (!a->shortcut().isEmpty())
            tip += QStringLiteral(" (%1)").arg(a->shortcut().toString(QKeySequence::NativeText));
        QToolTip::showText(static_cast<QHelpEvent *>(e)->globalPos(), tip, button);
        return true;
    }
};

}   // namespace

MainWindow::MainWindow(const MainWindowOptions &options, QWidget *parent) : QMainWindow(parent), m_options(options)
{
    setObjectName(QStringLiteral("TMainForm"));
    setWindowTitle(programTitle());
    resize(1024, 720);
    runDialog = [](QDialog &d) { return d.exec(); };

    // the folder of the installed data: beside the executable, or ../share/kelvara when installed
    m_programFolder = options.programFolder.isEmpty() ? installDataFolder() : options.programFolder;
    // the layout is the user's: it lives in the user's config folder (an installed program's folder
    // is not writable)
    m_layoutFile = options.layoutFile.isEmpty()
                       ? QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
                             .filePath(userName() + QStringLiteral(".dat"))
                       : options.layoutFile;
    if (options.prompt) {
        m_prompt = options.prompt;
    } else {
        m_ownPrompt = std::make_unique<MessageBoxPrompt>(this);
        m_prompt = m_ownPrompt.get();
    }

    m_doc = new ProjectDocument(m_prompt, this);
    // file dialogs start in the folder of the open project (a project never saved has none)
    m_prompt->setStartFolder([doc = QPointer<ProjectDocument>(m_doc)]() -> QString {
        if (!doc)
            return {};
        const QFileInfo file(doc->FFileName);
        return file.isAbsolute() ? file.absolutePath() : QString();
    });
    m_store = new ReferenceStore(m_prompt, this);
    m_store->setDataFolder(options.dataFolder.isEmpty() ? QDir(m_programFolder).filePath(QStringLiteral("Xml_db"))
                                                        : options.dataFolder);
    // the program's tables are templates: the user's changes go to the user's copies, never into
    // the program's own folder (installed or not)
    if (options.dataFolder.isEmpty() && options.programFolder.isEmpty())
        m_store->setUserFolder(userTablesFolder());

    createActions();
    createMenus();
    createStatusBar();
    createCentralWidget();
    loadLayout();
    setAcceptDrops(true);

    // The reference tables load when first needed: those the calculation reads when a project
    // gets its climate, a catalog when its dialog or picker first opens. The dialogs are made on
    // first use too.
    m_store->openOnDemand();
    bindCalculation(*m_store, *m_doc);
    createDialogs();

    connect(m_doc, &ProjectDocument::captionChanged, this, &QWidget::setWindowTitle);
    connect(m_doc, &ProjectDocument::projectOpened, this, [this] {
        showProjectTabs(true);
        refreshTotal();
        m_tree->resetExpansion();
    });
    connect(m_doc, &ProjectDocument::projectClosed, this, [this] {
        showProjectTabs(false);
        m_panels[2]->clear();   // no project, no building total
    });
    connectRoomQuery();
    Table &project = m_doc->QueryProjectData;
    connect(&project, &Table::currentChanged, this, &MainWindow::onProjectDataChanged);
    connect(&project, &Table::fieldChanged, this, &MainWindow::onProjectDataChanged);

    // The state at start-up: no project.
    showProjectTabs(false);
    onRoomQueryChanged();
    onProjectDataChanged();
    setCommandEnabled(QStringLiteral("SingleReportAct"), false);
    setCommandEnabled(QStringLiteral("LineAct"), false);
    setCommandEnabled(QStringLiteral("AreaAct"), false);
    setCommandEnabled(QStringLiteral("Action14"), false);
    showLongHint(QString());
}

MainWindow::~MainWindow()
{
    // the window no longer follows the project's tables while its parts go
    disconnect(&m_doc->RoomQuery, nullptr, this, nullptr);
    disconnect(&m_doc->QueryProjectData, nullptr, this, nullptr);
    // the widgets showing the project go first; then the members (see MainWindow.h), each with its
    // owner; the document and the store, children of the window, last (the store writes back the
    // tables it kept)
    delete takeCentralWidget();
    delete m_treeModel;
}

// ---- Commands -------------------------------------------------------------------------------------

void MainWindow::createActions()
{
    const QStyle *s = style();
    const QHash<QString, QIcon> icons = {
        {QStringLiteral("NewProjAction"), s->standardIcon(QStyle::SP_FileIcon)},
        {QStringLiteral("OpenProjAction"), s->standardIcon(QStyle::SP_DialogOpenButton)},
        {QStringLiteral("SaveAction"), s->standardIcon(QStyle::SP_DialogSaveButton)},
        {QStringLiteral("CloseAction"), s->standardIcon(QStyle::SP_DialogCloseButton)},
        {QStringLiteral("GetAcadAction"), s->standardIcon(QStyle::SP_DriveNetIcon)},
        {QStringLiteral("LineAct"), s->standardIcon(QStyle::SP_ArrowRight)},
        {QStringLiteral("AreaAct"), s->standardIcon(QStyle::SP_TitleBarNormalButton)},
        {QStringLiteral("StroyBaseEdit"), s->standardIcon(QStyle::SP_DirIcon)},
        {QStringLiteral("Action1"), s->standardIcon(QStyle::SP_DialogHelpButton)},
        {QStringLiteral("HelpAction"), s->standardIcon(QStyle::SP_MessageBoxInformation)},
    };
    auto make = [&](const CommandSpec &c) {
        auto *a = new QAction(c.menuText, this);
        a->setObjectName(c.name);
        a->setProperty("category", c.category);
        a->setProperty("caption", c.caption);
        a->setProperty("hint", c.hint);
        a->setToolTip(shortHint(c.hint).isEmpty() ? QString(c.caption).remove(QLatin1Char('&')) : shortHint(c.hint));
        a->setStatusTip(longHint(c.hint));
        if (!c.shortcut.isEmpty())
            a->setShortcut(QKeySequence(c.shortcut, QKeySequence::PortableText));
        a->setIcon(icons.value(c.name));
        // the tool bar shows images only; its buttons name the command in their tool tips
        a->setIconVisibleInMenu(false);
        a->setEnabled(false);   // no handler yet
        m_commands.insert(c.name, Command{a, false, true});
        m_commandOrder << c.name;
        return a;
    };
    for (const CommandSpec &c : commandTable())
        addAction(make(c));
    for (const CommandSpec &c : treeCommandTable())
        make(c);
    action(QStringLiteral("GetAcadAction"))->setCheckable(true);

    // The commands built so far; the others come with their Parts and stay disabled until then.
    setHandler(QStringLiteral("NewProjAction"), [this] {
        if (!m_doc->beginNewProject())
            return;
        m_newProjForm->prepare();
        runDialog(*m_newProjForm);
    });
    setHandler(QStringLiteral("OpenProjAction"), [this] { m_doc->openProjectCommand(); });
    setHandler(QStringLiteral("CloseAction"), [this] { m_doc->closeCommand(nameBox(), numberBox()); });
    setHandler(QStringLiteral("SaveAction"), [this] { m_doc->saveCommand(nameBox(), numberBox()); });
    setHandler(QStringLiteral("SaveProjAction"), [this] { m_doc->saveAsCommand(nameBox(), numberBox()); });
    setHandler(QStringLiteral("ExitAction"), [this] { close(); });
    // heads of submenus: they open their submenu and do nothing themselves
    for (const char *head : {"ReportAction", "Action18", "Action17"})
        setHandler(QString::fromLatin1(head), [] {});

    setHandler(QStringLiteral("AddFloorItem"), [this] { addFloorCommand(); });
    setHandler(QStringLiteral("AddFloorAction"), [this] { addFloorCommand(); });
    setHandler(QStringLiteral("AddRoomAction"), [this] { addRoomCommand(); });
    setHandler(QStringLiteral("RenameFloorItem"), [this] { renameFloorCommand(); });
    setHandler(QStringLiteral("DeleteFloorItem"), [this] { m_doc->deleteFloor(); });
    setHandler(QStringLiteral("AddRoomItem"), [this] { addRoomCommand(); });
    setHandler(QStringLiteral("RenameRoomItem"), [this] { renameRoomCommand(); });
    setHandler(QStringLiteral("RenumberRoomItem"), [this] { renumberRoomCommand(); });
    setHandler(QStringLiteral("CopyRoomItem"), [this] { m_doc->copyRoom(); });
    setHandler(QStringLiteral("DeleteRoomItem"), [this] {
        const QList<int> rooms = selectedRoomKeys();
        if (rooms.size() > 1)
            m_doc->deleteRooms(rooms);
        else
            m_doc->deleteRoom();
    });
    // Ctrl+PgDn / Ctrl+PgUp: the next or previous room, the editor staying on its page
    for (const auto &[name, step] : {std::pair{"NextRoomAction", 1}, std::pair{"PrevRoomAction", -1}})
        setHandler(QString::fromLatin1(name), [this, step = step] {
            if (!m_tree->moveToRoom(step))
                m_prompt->beep();   // no room further that way
        });
    setHandler(QStringLiteral("SingleReportAct"), [this] { roomReportCommand(); });
    setHandler(QStringLiteral("FullReportAct"), [this] { projectReportCommand(); });
    setHandler(QStringLiteral("DiagramItem"), [this] {
        if (m_doc->isRoomCurrent())
            m_diagram->showFor(m_doc->CalcState, m_doc->RoomQuery);
    });
}

// The room editor's name and number boxes, which save and close check; blank while no room is
// current (the editor is hidden then).
QString MainWindow::nameBox() const
{
    return m_roomEditor.ifMade() && m_doc->isRoomCurrent() ? m_roomEditor->nameBoxText() : QString();
}

QString MainWindow::numberBox() const
{
    return m_roomEditor.ifMade() && m_doc->isRoomCurrent() ? m_roomEditor->numberBoxText() : QString();
}

void MainWindow::setHandler(const QString &name, std::function<void()> handler)
{
    auto it = m_commands.find(name);
    if (it == m_commands.end())
        return;
    it->handled = true;
    connect(it->action, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
    it->action->setEnabled(it->wanted);
}

QAction *MainWindow::action(const QString &name) const
{
    const auto it = m_commands.constFind(name);
    return it == m_commands.constEnd() ? nullptr : it->action;
}

QList<QAction *> MainWindow::commandActions() const
{
    QList<QAction *> out;
    for (const CommandSpec &c : commandTable())
        out << action(c.name);
    return out;
}

bool MainWindow::hasHandler(const QString &name) const
{
    const auto it = m_commands.constFind(name);
    return it != m_commands.constEnd() && it->handled;
}

void MainWindow::setCommandEnabled(const QString &name, bool enabled)
{
    auto it = m_commands.find(name);
    if (it == m_commands.end())
        return;
    it->wanted = enabled;
    it->action->setEnabled(enabled && it->handled);
}

QMenu *MainWindow::buildMenu(QMenu *menu, const QStringList &items, int &pos)
{
    while (pos < items.size()) {
        const QString item = items.at(pos++);
        if (item == QLatin1String("<"))
            break;
        if (item == QLatin1String("-")) {
            menu->addSeparator();
        } else if (item.endsWith(QLatin1Char('>'))) {
            QAction *head = action(item.chopped(1));
            auto *sub = new QMenu(head->text(), menu);
            sub->setObjectName(head->objectName() + QStringLiteral("Menu"));
            buildMenu(sub, items, pos);
            head->setMenu(sub);
            menu->addAction(head);
        } else {
            menu->addAction(action(item));
        }
    }
    return menu;
}

void MainWindow::createMenus()
{
    m_toolBar = addToolBar(QStringLiteral("Панель инструментов"));
    m_toolBar->setObjectName(QStringLiteral("ActionToolBar"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    applyCommandLayout(designedCommandLayout());

    m_floorMenu = new QMenu(this);
    m_floorMenu->setObjectName(QStringLiteral("FloorPopupMenu"));
    int pos = 0;
    buildMenu(m_floorMenu, floorMenuLayout(), pos);
    m_roomMenu = new QMenu(this);
    m_roomMenu->setObjectName(QStringLiteral("RoomPopupMenu"));
    pos = 0;
    buildMenu(m_roomMenu, roomMenuLayout(), pos);
    m_treeMenu = m_floorMenu;
}

CommandLayout MainWindow::designedCommandLayout() const
{
    CommandLayout l;
    for (const MenuSpec &m : mainMenuLayout())
        l.menus.append({m.title, m.items});
    l.toolBar = toolBarLayout();
    return l;
}

CommandLayout MainWindow::commandLayout() const { return m_layout; }

void MainWindow::applyCommandLayout(const CommandLayout &layout)
{
    CommandLayout l = layout;
    if (l.menus.isEmpty()) {
        // a layout without menus (an older file): the designed menus and tool bar
        const CommandLayout designed = designedCommandLayout();
        l.menus = designed.menus;
        l.toolBar = designed.toolBar;
    }
    // the old menus go, their submenus unhooked from the commands that head them
    for (const CommandSpec &c : commandTable())
        if (QAction *a = action(c.name); a && a->menu())
            a->setMenu(static_cast<QMenu *>(nullptr));
    menuBar()->clear();
    qDeleteAll(m_menus);
    m_menus.clear();
    for (const CommandLayout::Menu &m : std::as_const(l.menus)) {
        QMenu *menu = menuBar()->addMenu(m.title);
        m_menus << menu;
        int pos = 0;
        buildMenu(menu, m.items, pos);
    }

    m_toolBar->clear();
    for (const QString &item : std::as_const(l.toolBar)) {
        if (item == QLatin1String("-"))
            m_toolBar->addSeparator();
        else if (QAction *a = action(item))
            m_toolBar->addAction(a);
    }
    const int small = style()->pixelMetric(QStyle::PM_ToolBarIconSize);
    m_toolBar->setIconSize(l.largeIcons ? QSize(small * 3 / 2, small * 3 / 2) : QSize(small, small));
    m_toolBar->setToolButtonStyle(l.captionOptions == 2 ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    m_toolBar->setVisible(l.toolBarVisible);
    // found by name: the filter has no meta-object of its own for a typed search
    auto *filter = static_cast<ToolTipFilter *>(
        m_toolBar->findChild<QObject *>(QStringLiteral("ToolTipFilter"), Qt::FindDirectChildrenOnly));
    if (!filter) {
        filter = new ToolTipFilter(m_toolBar);
        filter->setObjectName(QStringLiteral("ToolTipFilter"));
    }
    filter->showTips = l.showTips;
    filter->withShortcuts = l.shortcutsInTips;
    for (QAction *a : m_toolBar->actions())
        if (QWidget *w = m_toolBar->widgetForAction(a))
            w->installEventFilter(filter);
    m_layout = l;
    m_layout.windowState.clear();
    emit commandLayoutApplied();
}

// ---- Layout ---------------------------------------------------------------------------------------

void MainWindow::createStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setSizeGripEnabled(true);
    auto *row = new QWidget(bar);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (int i = 0; i < 6; ++i) {
        auto *panel = new QLabel(row);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setFixedWidth(kPanelWidths[i]);
        panel->setTextFormat(Qt::PlainText);
        if (i == 1)
            panel->setAlignment(Qt::AlignCenter);
        layout->addWidget(panel);
        m_panels[size_t(i)] = panel;
    }
    layout->insertWidget(3, new HeatLossStatus(*m_doc, row));   // the winter total beside the summer one
    layout->addStretch(1);
    bar->addWidget(row, 1);
    m_panels[3]->setText(QStringLiteral("Этаж:"));
}

void MainWindow::showFileWritten(const QString &path)
{
    statusBar()->showMessage(QStringLiteral("Файл сохранен: %1").arg(QDir::toNativeSeparators(path)), 10000);
}

QString MainWindow::statusPanelText(int panel) const { return m_panels[size_t(panel)]->text(); }

void MainWindow::showLongHint(const QString &hint) { m_panels[0]->setText(hint.isEmpty() ? kNoHint : hint); }

void MainWindow::createCentralWidget()
{
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl"));

    m_projectTab = new ProjectTab(*m_doc, m_tabs);
    m_tabs->addTab(m_projectTab, QStringLiteral("Проект"));
    connect(m_projectTab, &ProjectTab::changeCityRequested, this, &MainWindow::changeCityCommand);

    auto *roomsPage = new QWidget(m_tabs);
    roomsPage->setObjectName(QStringLiteral("RoomsTab"));
    m_splitter = new QSplitter(Qt::Horizontal, roomsPage);
    m_splitter->setObjectName(QStringLiteral("Splitter"));
    m_splitter->setChildrenCollapsible(false);

    m_treeModel = new BuildingTreeModel(m_doc->RoomQuery, this);
    // the icons of the commands "Новый проект" and "База данных строительных материалов" (the style
    // reads every size of an icon's images each time it is asked for one)
    m_treeModel->setNodeIcons(action(QStringLiteral("NewProjAction"))->icon(),
                              action(QStringLiteral("StroyBaseEdit"))->icon());
    // the left column: the tree, and under it the checks list when it is shown
    m_leftColumn = new QSplitter(Qt::Vertical, m_splitter);
    m_leftColumn->setObjectName(QStringLiteral("TreeColumn"));
    m_leftColumn->setChildrenCollapsible(false);
    m_tree = new BuildingTreeView(m_treeModel, m_leftColumn);
    m_tree->setMinimumWidth(10);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { m_treeMenu->exec(m_tree->viewport()->mapToGlobal(p)); });
    connect(m_tree, &BuildingTreeView::nodeSelected, this, [this] {
        // the result boxes of the room editor follow the selected node; errors are ignored
        try {
            if (m_doc->isRoomCurrent())
                m_doc->calculator().roomSelected(m_doc->RoomQuery);
        } catch (...) {
            // display only: the boxes keep what they showed; storing the room names a failure
        }
    });

    // The room editor: a panel captioned "Kelvara 1.2" behind the editor's tabs.
    m_roomPanel = new QFrame(m_splitter);
    m_roomPanel->setObjectName(QStringLiteral("RoomEditorPanel"));
    static_cast<QFrame *>(m_roomPanel)->setFrameShape(QFrame::StyledPanel);
    m_roomPanel->setMinimumWidth(10);
    m_roomPanelLayout = new QGridLayout(m_roomPanel);
    auto *caption = new QLabel(QStringLiteral("Kelvara 1.2"), m_roomPanel);
    caption->setObjectName(QStringLiteral("RoomEditorCaption"));
    caption->setAlignment(Qt::AlignCenter);
    m_roomPanelLayout->addWidget(caption, 0, 0);
    // several rooms chosen in the tree: the panel says so instead of showing one of them
    m_selectionNote = new QLabel(m_roomPanel);
    m_selectionNote->setObjectName(QStringLiteral("SelectedRoomsNote"));
    m_selectionNote->setAlignment(Qt::AlignCenter);
    m_selectionNote->setWordWrap(true);
    m_selectionNote->setAutoFillBackground(true);
    m_selectionNote->hide();
    m_roomPanelLayout->addWidget(m_selectionNote, 0, 0);
    connect(m_tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainWindow::onTreeSelectionChanged);
    // The editor itself is made when a room is first current: a project opens with its floors
    // shown and no room chosen, so start-up builds none of its pages and charts.
    m_roomEditor.setMaker([this] { return makeRoomEditor(); });

    m_leftColumn->addWidget(m_tree);
    m_splitter->addWidget(m_leftColumn);
    m_splitter->addWidget(m_roomPanel);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({230, 1050});   // the editor's pages fit beside the tree at 1280 pixels
    auto *roomsLayout = new QHBoxLayout(roomsPage);
    roomsLayout->setContentsMargins(2, 2, 2, 2);
    roomsLayout->addWidget(m_splitter);
    m_tabs->addTab(roomsPage, QStringLiteral("Помещения"));
    m_tabs->setCurrentWidget(roomsPage);
    m_roomsPage = roomsPage;

    setCentralWidget(m_tabs);
}

// The window follows the rooms' table after the room editor and its boxes do (they show the new
// row before the window calculates it): connected again when the editor is made.
void MainWindow::connectRoomQuery()
{
    Table &rooms = m_doc->RoomQuery;
    disconnect(&rooms, nullptr, this, nullptr);
    connect(&rooms, &Table::currentChanged, this, &MainWindow::onRoomQueryChanged);
    connect(&rooms, &Table::fieldChanged, this, &MainWindow::onRoomQueryChanged);
    connect(&rooms, &Table::rowsChanged, this, &MainWindow::refreshTotal);
    connect(&rooms, &Table::rowsChanged, this, &MainWindow::refreshBuildingCommands);
}

RoomEditor *MainWindow::makeRoomEditor()
{
    auto *editor = new RoomEditor(*m_doc, m_prompt, m_roomPanel);
    editor->setVisible(false);
    m_roomPanelLayout->addWidget(editor, 0, 0);
    if (m_chartLook)
        editor->applyChartSettings(*m_chartLook);
    m_catalogs->connectPickers(*editor);
    connect(editor, &RoomEditor::idChartRequested, m_insight.get(), &InsightCommands::showRoomIdChart);
    m_cad->connectEditor(*editor);
    m_references->connectRoomEditor(*editor);
    connectRoomQuery();
    return editor;
}

QTabWidget *MainWindow::roomEditorTabs() const { return roomEditor()->tabs(); }

void MainWindow::createDialogs()
{
    // Each dialog is made the first time its command runs (start-up builds none of them), and reads
    // its reference tables then.
    m_newProjForm.setMaker([this] {
        return new NewProjectDialog(
            *m_doc, *m_prompt, m_store->newProjectCities(), [this] { return m_store->reopenNewProjectCities(); }, this);
    });
    m_newFloorForm.setMaker([this] {
        auto *form = new NewFloorDialog(this);
        form->setTemplateTable(&m_store->floorTemplates());
        return form;
    });
    m_newRoomForm.setMaker([this] {
        return new NewRoomDialog(
            *m_doc, *m_prompt, m_store->newRoomNames(), [this] { return m_store->reopenNewRoomNames(); }, this);
    });
    m_changeForm.setMaker([this] { return new RenameFloorDialog(this); });
    m_chgCityForm.setMaker([this] {
        return new ChangeCityDialog(
            *m_doc, *m_prompt, m_store->changeCityCities(), [this] { return m_store->reopenChangeCityCities(); }, this);
    });
    m_chgNumForm.setMaker([this] { return new RenumberRoomDialog(*m_doc, this); });
    m_diagram.setMaker([this] { return new GainDiagramDialog(m_prompt, this); });
    m_splash.setMaker([this] { return new ReportProgressSplash(this); });
    m_reports.setMaker([this] { return new ProjectReports(*m_doc, m_programFolder); });
    // the command classes show their dialogs through runDialog as it stands at each call (tests
    // replace it after the window is built)
    const DialogRunner windowRunner = [this](QDialog &d) { return runDialog ? runDialog(d) : d.exec(); };
    m_catalogs = std::make_unique<CatalogCommands>(*this, windowRunner, *m_doc, *m_store, m_prompt);
    m_catalogs->connectCommands(
        [this](const QString &name, std::function<void()> handler) { setHandler(name, std::move(handler)); });
    m_insight = std::make_unique<InsightCommands>(*this, *m_doc, m_prompt);
    m_insight->connectCommands(
        [this](const QString &name, std::function<void()> handler) { setHandler(name, std::move(handler)); });
    connect(m_projectTab, &ProjectTab::buildingLoadRequested, m_insight.get(), &InsightCommands::showBuildingLoad);
    connect(m_projectTab, &ProjectTab::buildingIdChartRequested, m_insight.get(),
            &InsightCommands::showBuildingIdChart);
    m_cad = std::make_unique<CadCommands>(*this, *m_doc, m_prompt);
    m_cad->connectCommands(
        [this](const QString &name, std::function<void()> handler) { setHandler(name, std::move(handler)); });
    m_references = std::make_unique<ReferenceCommands>(*this, windowRunner, *m_doc, *m_store, m_prompt);
    m_references->connectCommands(
        [this](const QString &name, std::function<void()> handler) { setHandler(name, std::move(handler)); });
    m_references->connectProjectTab(*m_projectTab);
    ServiceHost host;
    host.window = this;
    host.runDialog = windowRunner;
    host.commandActions = [this] { return commandActions(); };
    host.commandLayout = [this] { return commandLayout(); };
    host.designedCommandLayout = [this] { return designedCommandLayout(); };
    host.applyCommandLayout = [this](const CommandLayout &l) { applyCommandLayout(l); };
    host.applyChartLook = [this](const ChartSettings &look) {
        m_chartLook = look;
        if (RoomEditor *editor = m_roomEditor.ifMade())
            editor->applyChartSettings(look);
    };
    host.helpTopic = [this] { return helpTopic(); };
    host.balanceChanged = [this] {
        // what new projects take; with no project open it is what the window shows
        m_doc->programBalance = m_services->settings().balanceSettings();
        if (!m_doc->hasProject()) {
            m_doc->balanceSettings = m_doc->programBalance;
            emit m_doc->balanceSettingsChanged();
        }
    };
    host.projectBalance = [this]() -> std::optional<BalanceSettings> {
        if (!m_doc->hasProject())
            return std::nullopt;
        return m_doc->balanceSettings;
    };
    host.applyProjectBalance = [this](const BalanceSettings &b) { setProjectBalance(*m_doc, b); };
    m_services = std::make_unique<ServiceCommands>(std::move(host), *m_prompt, m_programFolder, m_options.settingsFile,
                                                   m_options.shell);
    m_services->connectCommands(
        [this](const QString &name, std::function<void()> handler) { setHandler(name, std::move(handler)); });
    // a new project, and an older one without its own, take the program's balance settings
    m_doc->programBalance = m_services->settings().balanceSettings();
    if (!m_doc->hasProject())
        m_doc->balanceSettings = m_doc->programBalance;
    // the balance line follows the project's settings (an edit, its undo, another project)
    connect(m_doc, &ProjectDocument::balanceSettingsChanged, this, [this] {
        if (RoomEditor *editor = m_roomEditor.ifMade())
            editor->showBalanceLine();
    });
    // the defaults of new rooms
    m_defaults =
        std::make_unique<DefaultsCommands>(*this, windowRunner, *m_doc, *m_store, *m_prompt, m_services->settings());
    m_defaults->connectCommands(
        [this](const QString &name, std::function<void()> handler) { setHandler(name, std::move(handler)); });
    // the import of a building model and the assignment of a construction to many rooms (a child
    // of the window, found by findChild)
    m_bim = std::make_unique<BimCommands>(*this, *m_doc, *m_store, m_prompt);
    m_bim->connectCommands(
        [this](const QString &name, std::function<void()> handler) { setHandler(name, std::move(handler)); });
    // one room's inputs given to many (a child of the window, found by findChild)
    m_roomInputs = std::make_unique<RoomInputsCommands>(this, windowRunner, m_tree, *m_doc, m_prompt);
    m_roomInputs->connectCommands(
        [this](const QString &name, std::function<void()> handler) { setHandler(name, std::move(handler)); });
}

QString MainWindow::helpTopic() const
{
    if (!m_doc->hasProject())
        return {};
    if (m_tabs->currentWidget() == m_projectTab)
        return QStringLiteral("project.html");
    if (m_tabs->currentWidget() != m_roomsPage)
        return {};
    if (RoomEditor *editor = m_roomEditor.ifMade(); editor && editor->isVisibleTo(m_roomPanel))
        return editor->helpTopic();
    return QStringLiteral("building.html");
}

// ---- Reports --------------------------------------------------------------------------------------

namespace {

ReportHost windowReportHost(MainWindow &w, ReportProgressSplash *splash, const QString &title)
{
    ReportHost h;
    h.prompt = &w.prompt();
    h.setMainWindowEnabled = [&w](bool on) { w.setEnabled(on); };
    h.showPreparation = [splash] { splash->showCentred(); };
    h.closePreparation = [splash] { splash->close(); };
    h.lockTree = [&w](bool locked) { w.buildingTree()->setEnabled(!locked); };
    // the report is built on this thread: keep the windows painted while it prepares
    h.keepPainted = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    h.showPreview = [&w, splash, title](Report &r) {
        // the preparation is over once the preview appears: it must not stay on top of the preview
        // or of the export's file dialog
        splash->close();
        ReportPreview preview(r, &w.prompt(), title, &w);
        QObject::connect(&preview, &ReportPreview::exported, &w, &MainWindow::showFileWritten);
        w.runDialog(preview);
    };
    return h;
}

}   // namespace

void MainWindow::roomReportCommand()
{
    m_reports->logoPath = m_services->settings().imagePath();
    const QString room = m_doc->isRoomCurrent() ? m_doc->RoomQuery.asString(QStringLiteral("R_NUMNAME")) : QString();
    ReportHost host =
        windowReportHost(*this, m_splash.get(), QStringLiteral("Отчет по помещению %1").arg(room).trimmed());
    m_reports->SingleReportActExecute(host);
}

void MainWindow::projectReportCommand()
{
    m_reports->logoPath = m_services->settings().imagePath();
    ReportHost host = windowReportHost(*this, m_splash.get(), QStringLiteral("Общий отчет"));
    m_reports->FullReportActExecute(host);
}

void MainWindow::showProjectTabs(bool shown)
{
    m_tabs->setVisible(shown);
    if (!shown)
        if (RoomEditor *editor = m_roomEditor.ifMade())
            editor->setVisible(false);
}

void MainWindow::loadLayout()
{
    // a missing or damaged file: the designed layout stays
    QFile f(m_layoutFile);
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return;
    QSet<QString> known;
    for (const CommandSpec &c : commandTable())
        known.insert(c.name);
    const std::optional<CommandLayout> layout = CommandLayout::parse(f.read(4 * 1024 * 1024), known);
    if (!layout)
        return;
    applyCommandLayout(*layout);
    if (!layout->windowState.isEmpty()) {
        restoreState(layout->windowState);
        // a layout of an earlier version may hold the checks list as a dock of the window: it goes
        // back under the tree
        for (QDockWidget *dock : findChildren<QDockWidget *>())
            if (dock->parentWidget() != m_leftColumn && m_leftColumn->indexOf(dock) < 0 &&
                dockWidgetArea(dock) != Qt::NoDockWidgetArea) {
                removeDockWidget(dock);
                dock->setFloating(false);
                placeUnderTree(dock);
                dock->hide();
            }
    }
}

void MainWindow::saveLayout()
{
    CommandLayout l = m_layout;
    l.toolBarVisible = !m_toolBar->isHidden();
    l.windowState = saveState();
    QDir().mkpath(QFileInfo(m_layoutFile).absolutePath());
    QSaveFile f(m_layoutFile);
    if (f.open(QIODevice::WriteOnly) && f.write(l.serialize()) >= 0 && f.commit())
        return;
    // the menus and the tool bar of the next start would silently be the old ones
    m_prompt->notify(QStringLiteral("Не удалось сохранить расположение меню и панели инструментов в файле %1: %2")
                         .arg(QDir::toNativeSeparators(m_layoutFile), f.errorString()),
                     programTitle(), PromptIcon::Warning);
}

// ---- Reactions ------------------------------------------------------------------------------------

void MainWindow::onRoomQueryChanged()
{
    Table &rooms = m_doc->RoomQuery;
    for (const char *name : {"ApplyRoomInputsAction", "ApplyRoomInputsItem"})
        setCommandEnabled(QString::fromLatin1(name), m_doc->isRoomCurrent());
    if (m_doc->isRoomCurrent()) {
        m_treeMenu = m_roomMenu;
        setCommandEnabled(QStringLiteral("SingleReportAct"), true);
        m_roomEditor->setVisible(selectedRoomKeys().size() < 2);
        m_panels[4]->setText(HeatGainCalculator::roomNumberStatus(rooms));
        m_panels[5]->setText(HeatGainCalculator::roomGainsStatus(rooms, QLocale()));
        try {
            m_doc->calculator().roomChanged(rooms);
        } catch (...) {
            // display only: the roof box keeps its value; storing the room names a failure
        }
    } else {
        setCommandEnabled(QStringLiteral("SingleReportAct"), false);
        if (RoomEditor *editor = m_roomEditor.ifMade())
            editor->setVisible(false);
        m_panels[4]->clear();
        m_panels[5]->clear();
        m_treeMenu = m_floorMenu;
    }
    m_panels[3]->setText((QStringLiteral("Этаж: ") + currentFloorName()).trimmed());
    setCommandEnabled(QStringLiteral("CloseAction"), rooms.hasCurrent());
    const bool project = m_doc->QueryProjectData.hasCurrent();
    for (const char *name : {"FullReportAct", "SaveAction", "SaveProjAction"})
        setCommandEnabled(QString::fromLatin1(name), project);
    refreshBuildingCommands();
    refreshTotal();
}

QList<int> MainWindow::selectedRoomKeys() const
{
    const QList<int> nodes = m_tree->selectedKeys();
    QList<int> rooms;
    if (nodes.size() < 2)
        return nodes.size() == 1 && m_doc->isRoomCurrent() ? nodes : rooms;
    const Table &t = m_doc->RoomQuery;
    const int key = t.fieldIndex(QStringLiteral("R_INC"));
    const int parent = t.fieldIndex(QStringLiteral("R_PARENT"));
    for (int i = 0; i < t.rowCount(); ++i)
        if (t.valueAt(i, parent).toInt() != 0 && nodes.contains(t.valueAt(i, key).toInt()))
            rooms << t.valueAt(i, key).toInt();
    return rooms;
}

void MainWindow::onTreeSelectionChanged()
{
    const qsizetype rooms = selectedRoomKeys().size();
    const bool several = rooms > 1;
    // the commands of one room are off while several are chosen; "Удалить помещение",
    // "Назначить конструкцию..." and "Применить к выделенным помещениям..." work on all of them
    for (const char *name : {"RenameRoomItem", "RenumberRoomItem", "CopyRoomItem", "DiagramItem"})
        setCommandEnabled(QString::fromLatin1(name), !several);
    if (several) {
        m_selectionNote->setText(QStringLiteral("Выбрано помещений: %1\n\nКоманды \"Удалить помещение\" и \"Назначить "
                                                "конструкцию...\" контекстного меню действуют на все выбранные "
                                                "помещения, \"Применить к выделенным помещениям...\" переносит в них "
                                                "данные текущего помещения. Чтобы изменить одно помещение, выберите "
                                                "его в дереве.")
                                     .arg(rooms));
        m_selectionNote->raise();
    }
    m_selectionNote->setVisible(several);
    if (RoomEditor *editor = m_roomEditor.ifMade())
        editor->setVisible(!several && m_doc->isRoomCurrent());
}

QString MainWindow::currentFloorName() const
{
    const Table &rooms = m_doc->RoomQuery;
    if (!rooms.hasCurrent())
        return {};
    const int parent = rooms.value(QStringLiteral("R_PARENT")).toInt();
    if (parent == 0)
        return rooms.asString(QStringLiteral("R_NUMNAME"));
    // the floor row of the current room
    const int key = rooms.fieldIndex(QStringLiteral("R_INC"));
    const int name = rooms.fieldIndex(QStringLiteral("R_NUMNAME"));
    for (int i = 0; i < rooms.rowCount(); ++i)
        if (rooms.valueAt(i, key).toInt() == parent)
            return rooms.valueAt(i, name).toString();
    return rooms.asString(QStringLiteral("R_ETAZH"));   // a filtered view without the floor
}

void MainWindow::onProjectDataChanged()
{
    const bool project = m_doc->QueryProjectData.hasCurrent();
    for (const char *name : {"SaveAction", "SaveProjAction", "CloseAction", "ReportAction", "FullReportAct"})
        setCommandEnabled(QString::fromLatin1(name), project);
    refreshBuildingCommands();
}

// A floor can be added to an open project; a room once there is a floor to put it on. An empty
// building says how to begin.
void MainWindow::refreshBuildingCommands()
{
    const bool project = m_doc->QueryProjectData.hasCurrent();
    const bool floor = project && m_doc->RoomQuery.rowCount() > 0;
    setCommandEnabled(QStringLiteral("AddFloorAction"), project);
    setCommandEnabled(QStringLiteral("AddRoomAction"), floor);
    setCommandEnabled(QStringLiteral("AddRoomItem"), floor);
    const Table &rows = m_doc->RoomQuery;
    const int parent = rows.fieldIndex(QStringLiteral("R_PARENT"));
    bool rooms = false;
    for (int i = 0; project && !rooms && i < rows.rowCount(); ++i)
        rooms = rows.valueAt(i, parent).toInt() != 0;
    setCommandEnabled(QStringLiteral("NextRoomAction"), rooms);
    setCommandEnabled(QStringLiteral("PrevRoomAction"), rooms);
    m_tree->setEmptyHint(
        project && !floor
            ? QStringLiteral("Начните с этажа: Редактирование › Добавить этаж (%1)")
                  .arg(action(QStringLiteral("AddFloorAction"))->shortcut().toString(QKeySequence::NativeText))
            : QString());
}

void MainWindow::refreshTotal()
{
    const Table &rooms = m_doc->RoomQuery;
    try {
        if (const auto text = m_doc->buildingTotal().status(QLocale())) {
            m_panels[2]->setText(*text);
            return;
        }
        // no room has a result yet: the building total is 0
        const int parent = rooms.fieldIndex(QStringLiteral("R_PARENT"));
        for (int i = 0; i < rooms.rowCount(); ++i)
            if (rooms.valueAt(i, parent).toInt() != 0)
                return;
        m_panels[2]->setText(QStringLiteral("Итого: 0 Вт"));
    } catch (...) {
        // the panel keeps its text
    }
}

// ---- Tree commands --------------------------------------------------------------------------------

void MainWindow::addFloorCommand()
{
    m_newFloorForm->prepare();
    if (runDialog(*m_newFloorForm) != QDialog::Accepted)
        return;
    try {
        m_doc->addFloor(m_newFloorForm->name());
    } catch (const TableError &e) {
        m_prompt->notify(e.message(), QStringLiteral("Ошибка"), PromptIcon::Error);
        return;
    }
    showNewNode();
}

void MainWindow::placeUnderTree(QWidget *panel)
{
    m_leftColumn->addWidget(panel);
    m_leftColumn->setStretchFactor(0, 3);
    m_leftColumn->setStretchFactor(1, 2);
}

void MainWindow::showRoomsPage() { m_tabs->setCurrentWidget(m_roomsPage); }

void MainWindow::showNewNode()
{
    // added from the "Проект" tab too: the new floor or room is shown selected in the tree
    m_tabs->setCurrentWidget(m_roomsPage);
    m_tree->selectCurrentRow();
    if (m_tree->currentIndex().isValid())
        m_tree->scrollTo(m_tree->currentIndex());
}

void MainWindow::renameFloorCommand()
{
    m_changeForm->setWindowTitle(QStringLiteral("Переименовать этаж"));
    m_changeForm->setMaxLength(ProjectDocument::kFloorNameLength);
    m_changeForm->prepare();
    if (runDialog(*m_changeForm) != QDialog::Accepted)
        return;
    m_doc->renameFloor(m_changeForm->text());
}

void MainWindow::addRoomCommand()
{
    const std::optional<QString> floor = m_doc->beginAddRoom();
    if (!floor)
        return;
    m_newRoomForm->prepare(*floor);
    if (runDialog(*m_newRoomForm) == QDialog::Accepted)
        showNewNode();
}

void MainWindow::renameRoomCommand()
{
    m_changeForm->setWindowTitle(QStringLiteral("Переименовать помещение"));
    m_changeForm->setMaxLength(ProjectDocument::kRoomNameLength);
    m_changeForm->prepare();
    if (runDialog(*m_changeForm) != QDialog::Accepted)
        return;
    m_doc->renameRoom(m_changeForm->text());
}

void MainWindow::renumberRoomCommand()
{
    m_chgNumForm->setNumber(m_doc->RoomQuery.asString(QStringLiteral("R_NUM")));
    m_chgNumForm->prepare();
    runDialog(*m_chgNumForm);
}

void MainWindow::changeCityCommand()
{
    m_chgCityForm->prepare();
    runDialog(*m_chgCityForm);
}

// ---- Files from outside ---------------------------------------------------------------------------

void MainWindow::openStartupFile(const QString &path)
{
    if (!m_doc->AskSaveChanges())
        return;
    m_doc->LoadProject(path);
}

void MainWindow::openDroppedFile(const QString &path)
{
    if (QFileInfo(path).suffix().toLower() == QLatin1String("qtx2")) {
        if (!m_doc->AskSaveChanges())
            return;
        m_doc->LoadProject(path);
        return;
    }
    m_prompt->notify(QStringLiteral("К сожалению данный формат файла не поддерживается. Следует выбрать файл с "
                                    "расширением \".qtx2\""),
                     QStringLiteral("Ошибка открытия файла"), PromptIcon::Error);
}

void MainWindow::handleDrop(const QStringList &paths)
{
    if (!paths.isEmpty())
        openDroppedFile(paths.constFirst());
}

void MainWindow::dragEnterEvent(QDragEnterEvent *e)
{
    if (e->mimeData()->hasUrls())
        e->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *e)
{
    QStringList paths;
    for (const QUrl &url : e->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    e->acceptProposedAction();
    // the drop is released before the file is opened: the load may ask questions
    QTimer::singleShot(0, this, [this, paths] { handleDrop(paths); });
}

// ---- Window events --------------------------------------------------------------------------------

bool MainWindow::event(QEvent *e)
{
    if (e->type() == QEvent::StatusTip) {
        // the long hint of whatever is under the mouse goes to panel 0, never over the panels
        showLongHint(static_cast<QStatusTipEvent *>(e)->tip());
        return true;
    }
    return QMainWindow::event(e);
}

void MainWindow::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // every window exists by now: a project given on the command line opens
    if (!m_options.arguments.isEmpty()) {
        const QString path = m_options.arguments.constFirst();
        QTimer::singleShot(0, this, [this, path] { openStartupFile(path); });
    }
    m_services->windowShown();   // the chart look
    // the tip of the day comes over the painted window (and after the project of the command line):
    // the status bar, always shown, tells when the window first painted
    statusBar()->installEventFilter(this);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == statusBar() && e->type() == QEvent::Paint) {
        statusBar()->removeEventFilter(this);
        QTimer::singleShot(0, m_services.get(), &ServiceCommands::windowPainted);
    }
    return QMainWindow::eventFilter(watched, e);
}

void MainWindow::closeEvent(QCloseEvent *e)
{
    if (!m_doc->AskSaveChanges()) {
        e->ignore();
        return;
    }
    saveLayout();
    if (m_store->isOpen())
        m_store->closeAndReport();
    e->accept();
}

}   // namespace kelvara
