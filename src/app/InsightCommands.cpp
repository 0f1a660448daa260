/*
 * Wires the main window's commands to the project document: CSV export of results, the
 * building-load and I-d chart dialogs, the input-checks list, undo/redo and the recent-projects
 * menu. The constructor builds the checks dock and the recent-files submenu and subscribes to the
 * document. connectCommands later binds the named commands to handlers and keeps their enabled
 * state and undo tips in step with the undo stack and the project row. The recent list lives in
 * QSettings, either the default store or the window's settings file, and every change to it
 * rebuilds the submenu.
 */
#include "app/InsightCommands.h"

#include "app/CommandTable.h"
#include "app/MainWindow.h"
#include "app/RoomEditor.h"
#include "calc/widgets/BuildingLoadDialog.h"
#include "calc/widgets/IdChartDialog.h"
#include "document/HourlyLoads.h"
#include "document/InputChecks.h"
#include "document/ProjectDocument.h"
#include "document/ResultsCsv.h"
#include "document/UndoJournal.h"
#include "model/widgets/BuildingTreeModel.h"
#include "model/widgets/BuildingTreeView.h"
#include "platform/DurableFile.h"
#include "platform/UserPrompt.h"

#include <QAction>
#include <QDir>
#include <QDockWidget>

#include <algorithm>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QSettings>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QUndoStack>

namespace kelvara {

namespace {

// Rows as high as their texts wrapped at word ends to the width of their columns (a tree view
// asks its delegate for the height without the column's width).
class WrappingDelegate : public QStyledItemDelegate {
public:
    // The view becomes the delegate's parent, so the delegate is deleted along with it.
    explicit WrappingDelegate(QTreeView *view) : QStyledItemDelegate(view), m_view(view) {}

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QSize one = QStyledItemDelegate::sizeHint(option, index);
        // The wrapping width is the column width less 8 px, but at least 20; a 150 px column wraps
        // text at 142 px.
        const int width = std::max(20, m_view->columnWidth(index.column()) - 8);
        // The very tall bounding box lets the text wrap freely, so only the height it actually
        // needs is measured.
        const QRect text = option.fontMetrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap,
                                                           index.data(Qt::DisplayRole).toString());
        // Keeps the base width and never returns less than the base height; wrapped text gets 6 px
        // of padding.
        return QSize(one.width(), std::max(one.height(), text.height() + 6));
    }

private:
    QTreeView *m_view;
};

// Data roles on column 0 of each warning item: the room's bookmark, the editor page index, and the
// inner element tab stored one-based (0 means none).
constexpr int kBookmarkRole = Qt::UserRole;
constexpr int kPageRole = Qt::UserRole + 1;
constexpr int kElementRole = Qt::UserRole + 2;

// Recent paths are stored as absolute native paths, so two spellings of the same file collapse
// into one entry in addRecentFile.
QString nativePath(const QString &path) { return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()); }

}   // namespace

InsightCommands::InsightCommands(MainWindow &window, ProjectDocument &doc, UserPrompt *prompt)
    : QObject(&window), m_window(window), m_doc(doc), m_prompt(prompt)
{
    // Both dialogs are built by makers that give them the main window as their parent.
    m_buildingDialog.setMaker([this] { return new BuildingLoadDialog(&m_window); });
    m_idChart.setMaker([this] { return new IdChartDialog(m_prompt, &m_window); });

    // The checks list: a dock under the editor, hidden until asked for.
    m_dock = new QDockWidget(QStringLiteral("Замечания к исходным данным"), &window);
    m_dock->setObjectName(QStringLiteral("InputChecksDock"));
    m_list = new QTreeWidget(m_dock);
    m_list->setObjectName(QStringLiteral("InputChecksList"));
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({QStringLiteral("Помещение"), QStringLiteral("Замечание")});
    m_list->setRootIsDecorated(false);
    // the column under the tree is narrow: the room's name and the remark wrap at word ends
    // instead of running off to the right
    m_list->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    // The first column starts as wide as a sample room label plus a 12 px margin.
    m_list->header()->resizeSection(0, m_list->fontMetrics().horizontalAdvance(QStringLiteral("102 Кабинет")) + 12);
    m_list->header()->setStretchLastSection(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setWordWrap(true);
    m_list->setUniformRowHeights(false);
    m_list->setTextElideMode(Qt::ElideNone);
    m_list->setItemDelegate(new WrappingDelegate(m_list));
    // a narrower or wider column: the rows take their new heights
    connect(m_list->header(), &QHeaderView::sectionResized, m_list, [this] { m_list->doItemsLayout(); });
    m_dock->setWidget(m_list);
    // a panel under the tree: floating it would cover the editor's pages, docked under the editor
    // it would take their height on a 1280×720 screen
    m_dock->setFeatures(QDockWidget::DockWidgetClosable);
    m_dock->setFloating(false);
    window.placeUnderTree(m_dock);
    // The dock stays hidden until showInputChecks opens it.
    m_dock->hide();
    connect(m_list, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) { goToWarning(item); });

    // The list follows the rooms while it is shown; a burst of changes is checked once.
    m_refresh = new QTimer(this);
    // Each change restarts the 250 ms single-shot timer, so ten room changes within that time run
    // refreshChecks only once.
    m_refresh->setSingleShot(true);
    m_refresh->setInterval(250);
    connect(m_refresh, &QTimer::timeout, this, &InsightCommands::refreshChecks);
    // While the dock is hidden nothing is scheduled; the visibilityChanged handler below starts a
    // refresh when it is shown again.
    const auto later = [this] {
        if (!m_dock->isHidden())
            m_refresh->start();
    };
    connect(&doc.RoomQuery, &Table::rowsChanged, this, later);
    connect(&doc, &ProjectDocument::projectOpened, this, later);
    // Closing the project empties the list instead of checking it again.
    connect(&doc, &ProjectDocument::projectClosed, this, [this] { m_list->clear(); });
    connect(m_dock, &QDockWidget::visibilityChanged, this, [this](bool shown) {
        if (shown)
            m_refresh->start();
    });

    // The last projects: the submenu of "Последние проекты", wherever the layout puts that command;
    // a new layout builds new menus, so the submenu is hooked again.
    m_recentMenu = new QMenu(QStringLiteral("Последние проекты"), &window);
    m_recentMenu->setObjectName(QStringLiteral("RecentFilesMenu"));
    // The submenu is attached to the current command now, and again after every layout change.
    hookRecentMenu();
    connect(&window, &MainWindow::commandLayoutApplied, this, &InsightCommands::hookRecentMenu);
    rebuildRecentMenu();
    // A project counts once it is on disk: opened, or saved (a "Сохранить как" or the first save of
    // a new project names the file before writing it, so the save's end is what adds it).
    const auto remember = [this] {
        // Skips a repeat of the last remembered file and any relative or missing path; several
        // signals fire for one save or open, and this keeps them from adding the same entry each
        // time.
        const QString file = m_doc.FFileName;
        if (file == m_lastFile || !QFileInfo(file).isAbsolute() || !QFileInfo::exists(file))
            return;
        addRecentFile(file);
        m_lastFile = file;
    };
    connect(&doc, &ProjectDocument::projectOpened, this, remember);
    connect(&doc, &ProjectDocument::captionChanged, this, remember);
    connect(&doc, &ProjectDocument::projectSaved, this, remember);
    // Forgetting the last file lets a reopened project move back to the top of the list.
    connect(&doc, &ProjectDocument::projectClosed, this, [this] { m_lastFile.clear(); });
}

InsightCommands::~InsightCommands() = default;

void InsightCommands::connectCommands(const HandlerSetter &setHandler)
{
    setHandler(QStringLiteral("ExportCsvAction"), [this] { exportCsv(); });
    setHandler(QStringLiteral("BuildingLoadAction"), [this] { showBuildingLoad(); });
    setHandler(QStringLiteral("CheckInputsAction"), [this] { showInputChecks(); });
    setHandler(QStringLiteral("RecentFilesAction"), [] {});   // a submenu: its items open the files
    // Rebuilding here sets the freshly bound command's enabled state to match the stored list.
    rebuildRecentMenu();
    setHandler(QStringLiteral("UndoAction"), [this] { undoOrRedo(true); });
    setHandler(QStringLiteral("RedoAction"), [this] { undoOrRedo(false); });
    QUndoStack &stack = m_doc.undoJournal().stack();
    connect(&stack, &QUndoStack::indexChanged, this, &InsightCommands::enableCommands);
    connect(&stack, &QUndoStack::canUndoChanged, this, &InsightCommands::enableCommands);
    connect(&stack, &QUndoStack::canRedoChanged, this, &InsightCommands::enableCommands);
    enableCommands();
    connect(&m_doc.QueryProjectData, &Table::currentChanged, this, &InsightCommands::enableCommands);
    connect(&m_doc.QueryProjectData, &Table::rowsChanged, this, &InsightCommands::enableCommands);
}

void InsightCommands::enableCommands()
{
    const bool project = m_doc.hasProject();
    // Export, building load and input checks are enabled only while a project is open.
    for (const char *name : {"ExportCsvAction", "BuildingLoadAction", "CheckInputsAction"})
        m_window.setCommandEnabled(QString::fromLatin1(name), project);
    // the tip names the step that would be undone or redone
    const QUndoStack &stack = m_doc.undoJournal().stack();
    const auto describe = [this](const char *name, bool can, const QString &what) {
        const QString command = QString::fromLatin1(name);
        m_window.setCommandEnabled(command, can);
        QAction *a = m_window.action(command);
        const CommandSpec *spec = findCommand(command);
        if (!a || !spec)
            return;
        const QString tip = shortHint(spec->hint);
        // With the hint "Отменить" and the step "правка", the tip reads "Отменить: правка"; when
        // the action is disabled or no step is named, the hint stands alone.
        a->setToolTip(can && !what.isEmpty() ? tip.trimmed() + QStringLiteral(": ") + what : tip);
    };
    describe("UndoAction", stack.canUndo(), stack.undoText());
    describe("RedoAction", stack.canRedo(), stack.redoText());
}

void InsightCommands::undoOrRedo(bool undo)
{
    UndoJournal &journal = m_doc.undoJournal();
    try {
        // a pending edit of the current room is stored first: it is the step undone then
        m_doc.RoomQuery.checkBrowseOrPost();
    } catch (const std::exception &) {
        return;   // the row cannot be stored: nothing is undone behind it
    }
    if (undo)
        journal.undo();
    else
        journal.redo();
}

// ---- CSV ------------------------------------------------------------------------------------------

bool InsightCommands::exportCsv()
{
    if (!m_doc.hasProject())
        return false;
    const QString caption = QStringLiteral("Экспорт результатов");
    ProjectLoads loads;
    try {
        // Loads are computed before the file dialog opens, so a failed calculation is reported
        // without asking for a path.
        loads = projectLoads(m_doc);
    } catch (const std::exception &e) {
        m_prompt->notify(QStringLiteral("Результаты не записаны: %1.").arg(QString::fromUtf8(e.what())), caption,
                         PromptIcon::Error);
        return false;
    }
    FileChoice choice;
    choice.title = caption;
    // The two entries share *.csv; the chosen index selects per-room rows (0) or per-room-and-hour
    // rows (1), which the code passes on as filter == 1.
    choice.filter = QStringLiteral("Результаты по помещениям (*.csv)|*.csv|"
                                   "Результаты по помещениям и часам (*.csv)|*.csv");
    choice.defaultSuffix = QStringLiteral("csv");
    const QFileInfo project(m_doc.FFileName);
    // For a saved project at "C:/p/office.qtx2" the suggested name is "C:/p/office.csv"; an
    // unsaved project suggests "Результаты.csv".
    choice.initialName =
        project.isAbsolute()
            ? QDir(project.absolutePath()).filePath(project.completeBaseName() + QStringLiteral(".csv"))
            : QStringLiteral("Результаты.csv");
    int filter = 0;
    const QString path = m_prompt->chooseSaveFileAndFilter(choice, &filter);
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return false;
    try {
        // writeFileDurably reports failure by throwing FileWriteError, whose message is shown to
        // the user.
        writeFileDurably(path, resultsCsv(loads, filter == 1));
    } catch (const FileWriteError &e) {
        m_prompt->notify(e.message(), caption, PromptIcon::Error);
        return false;
    }
    m_window.showFileWritten(path);
    m_prompt->fileWritten(path, caption);
    return true;
}

// ---- Building load --------------------------------------------------------------------------------

std::optional<ProjectLoads> InsightCommands::buildingLoads(const QString &refusal, const QString &caption)
{
    // Shared by the building-load view and the building I-d chart: returns nothing without a
    // project, and reports any calculation exception with the caller's own wording.
    if (!m_doc.hasProject())
        return std::nullopt;
    try {
        return projectLoads(m_doc);
    } catch (const std::exception &e) {
        m_prompt->notify(QStringLiteral("%1: %2.").arg(refusal, QString::fromUtf8(e.what())), caption,
                         PromptIcon::Error);
        return std::nullopt;
    }
}

void InsightCommands::showBuildingLoad()
{
    const auto loads =
        buildingLoads(QStringLiteral("Нагрузка здания не рассчитана"), QStringLiteral("Нагрузка здания по часам"));
    if (!loads)
        return;
    m_buildingDialog->fill(loads->building, int(loads->rooms.size()));
    // The window's runDialog hook shows the dialog when it is set; otherwise the dialog runs
    // modally through exec.
    if (m_window.runDialog)
        m_window.runDialog(*m_buildingDialog);
    else
        m_buildingDialog->exec();
}

void InsightCommands::showRoomIdChart()
{
    // The chart needs a current room and a computed balance; without either, nothing is shown.
    if (!m_doc.isRoomCurrent())
        return;
    const std::optional<MoistBalance> balance = currentRoomBalance(m_doc);
    if (!balance)
        return;
    m_idChart->fill({QStringLiteral("помещение %1").arg(m_doc.RoomQuery.asString(QStringLiteral("R_NUMNAME"))),
                     *balance, m_doc.balanceSettings, outdoorHumidityNote(m_doc.ProjectData)});
    if (m_window.runDialog)
        m_window.runDialog(*m_idChart);
    else
        m_idChart->exec();
}

void InsightCommands::showBuildingIdChart()
{
    const auto loads =
        buildingLoads(QStringLiteral("Тепловлажностный баланс здания не рассчитан"), QStringLiteral("I-d диаграмма"));
    if (!loads)
        return;
    m_idChart->fill({QStringLiteral("здание (%1 помещ.)").arg(loads->rooms.size()), loads->buildingBalance,
                     m_doc.balanceSettings, outdoorHumidityNote(m_doc.ProjectData)});
    if (m_window.runDialog)
        m_window.runDialog(*m_idChart);
    else
        m_idChart->exec();
}

// ---- Input checks ---------------------------------------------------------------------------------

void InsightCommands::showInputChecks()
{
    // The rooms page is shown first, so the dock appears beside the tree its entries point into.
    m_window.showRoomsPage();
    m_dock->show();
    m_dock->raise();
    // Refreshes at once instead of waiting for the timer.
    refreshChecks();
    m_list->setFocus();
}

void InsightCommands::refreshChecks()
{
    // The timer is stopped because this call already does the pending refresh.
    m_refresh->stop();
    // The selection is remembered by column 0's room text; after the rebuild the first exact match
    // is selected, so a room with several remarks returns to its first one.
    const QString current = m_list->currentItem() ? m_list->currentItem()->text(0) : QString();
    m_list->clear();
    // the range of rooms of no listed kind may be set in the settings
    CheckLimits limits;
    const auto stored = settings();
    // Settings override the default limits only when a value is stored.
    limits.minSpecific = stored->value(QStringLiteral("InputChecks/MinSpecific"), limits.minSpecific).toDouble();
    limits.maxSpecific = stored->value(QStringLiteral("InputChecks/MaxSpecific"), limits.maxSpecific).toDouble();
    const std::vector<InputWarning> warnings = checkInputs(m_doc, limits);
    for (const InputWarning &w : warnings) {
        auto *item = new QTreeWidgetItem(m_list, {w.room, w.reason});
        item->setData(0, kBookmarkRole, QVariant::fromValue(w.bookmark));
        item->setData(0, kPageRole, int(w.page));
        item->setData(0, kElementRole, w.element);
        item->setToolTip(0, w.room);
        item->setToolTip(1, w.reason);
    }
    // The "Замечаний нет" row appears only with an open project. It cannot be selected and carries
    // no bookmark, so goToWarning ignores it.
    if (warnings.empty() && m_doc.hasProject()) {
        auto *none = new QTreeWidgetItem(m_list, {QString(), QStringLiteral("Замечаний нет")});
        none->setFlags(Qt::ItemIsEnabled);
    }
    // The title shows the count, for example "(3)" for three warnings.
    m_dock->setWindowTitle(warnings.empty() ? QStringLiteral("Замечания к исходным данным")
                                            : QStringLiteral("Замечания к исходным данным (%1)").arg(warnings.size()));
    if (!current.isEmpty()) {
        const auto found = m_list->findItems(current, Qt::MatchExactly, 0);
        if (!found.isEmpty())
            m_list->setCurrentItem(found.first());
    }
}

void InsightCommands::goToWarning(QTreeWidgetItem *item)
{
    // Rows without a bookmark, such as the "Замечаний нет" row, lead nowhere.
    if (!item || !item->data(0, kBookmarkRole).isValid())
        return;
    const Bookmark b = item->data(0, kBookmarkRole).value<Bookmark>();
    BuildingTreeView *tree = m_window.buildingTree();
    auto *model = qobject_cast<BuildingTreeModel *>(tree->model());
    const QModelIndex index = model ? model->indexOfBookmark(b) : QModelIndex();
    if (!index.isValid())
        return;   // the room is gone; the list is refreshed on the next change
    m_window.projectTabs()->setCurrentIndex(1);
    tree->setCurrentIndex(index);
    // The editor's current row is compared with the target after the move, so pages change only if
    // the tree really went there.
    if (m_doc.RoomQuery.bookmark() != b)
        return;   // the tree refused the move (the row being left could not be stored)
    QTabWidget *pages = m_window.roomEditorTabs();
    const int page = item->data(0, kPageRole).toInt();
    pages->setCurrentIndex(page);
    const int element = item->data(0, kElementRole).toInt();
    // An element of 3 opens inner tab index 2; 0 leaves the inner tabs as they are.
    if (element > 0)
        if (auto *inner = qobject_cast<QTabWidget *>(pages->widget(page)))
            inner->setCurrentIndex(element - 1);
}

// ---- Recent files ---------------------------------------------------------------------------------

// The program's settings, or the file the window was started with.
std::unique_ptr<QSettings> InsightCommands::settings() const
{
    const QString file = m_window.options().settingsFile;
    return file.isEmpty() ? std::make_unique<QSettings>() : std::make_unique<QSettings>(file, QSettings::IniFormat);
}

QStringList InsightCommands::recentFiles() const { return settings()->value(recentKey()).toStringList(); }

void InsightCommands::setRecentFiles(const QStringList &files)
{
    // The stored list is cut to kMaxRecent entries, newest first, and the menu is rebuilt from it.
    settings()->setValue(recentKey(), files.mid(0, kMaxRecent));
    rebuildRecentMenu();
}

void InsightCommands::addRecentFile(const QString &path)
{
    const QString file = nativePath(path);
    QStringList files = recentFiles();
    // Removing the path first and then prepending it moves an existing entry to the top instead of
    // duplicating it.
    files.removeAll(file);
    files.prepend(file);
    setRecentFiles(files);
}

void InsightCommands::openRecent(const QString &path)
{
    // A file that no longer exists is dropped from the list and the user is told, without opening
    // anything.
    if (!QFileInfo::exists(path)) {
        QStringList files = recentFiles();
        files.removeAll(path);
        setRecentFiles(files);
        m_prompt->notify(QStringLiteral("Файл \"%1\" не найден. Он удален из списка последних проектов.").arg(path),
                         QStringLiteral("Последние проекты"), PromptIcon::Warning);
        return;
    }
    // If the user cancels the save prompt, the current project stays open.
    if (!m_doc.AskSaveChanges())
        return;
    m_doc.LoadProject(path);
}

void InsightCommands::hookRecentMenu()
{
    // A layout without this command simply leaves the submenu unattached.
    if (QAction *head = m_window.action(QStringLiteral("RecentFilesAction")))
        head->setMenu(m_recentMenu);
}

void InsightCommands::rebuildRecentMenu()
{
    m_recentMenu->clear();
    const QStringList files = recentFiles();
    int n = 0;
    for (const QString &file : files) {
        ++n;
        // "&1 office.qtx2" with the whole path as its tip; '&' of a name is shown, not an accelerator
        QString shown = QFileInfo(file).fileName();
        // Doubling '&' makes the menu show the character itself instead of treating it as an
        // accelerator.
        shown.replace(u'&', QStringLiteral("&&"));
        // Entries are numbered from 1, so "&1" makes the digit the keyboard accelerator.
        QAction *a = m_recentMenu->addAction(QStringLiteral("&%1 %2").arg(n).arg(shown));
        a->setToolTip(file);
        a->setStatusTip(file);
        connect(a, &QAction::triggered, this, [this, file] { openRecent(file); });
    }
    if (!files.isEmpty()) {
        m_recentMenu->addSeparator();
        m_recentMenu->addAction(QStringLiteral("Очистить список"), this, [this] { setRecentFiles({}); });
    }
    m_recentMenu->setToolTipsVisible(true);
    // An empty list disables both the submenu and its command.
    m_recentMenu->setEnabled(!files.isEmpty());
    m_window.setCommandEnabled(QStringLiteral("RecentFilesAction"), !files.isEmpty());
}

}   // namespace kelvara
