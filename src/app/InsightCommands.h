#pragma once
// InsightCommands: views of what the calculation already computed, as the main window carries
// them — the building's coincident load by hour ("Нагрузка здания по часам..."), the list of input
// checks (a dock; a double click selects the room and the page of the value), the results as CSV
// ("Экспорт результатов (CSV)..."), the I-d chart of a room or of the building ("I-d диаграмма..."), the list of the last eight projects in the "Файл" menu, and
// "Отменить" / "Повторить" of the building's changes.

#include "document/HourlyLoads.h"
#include "platform/FirstUse.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QDockWidget;
class QMenu;
class QSettings;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace kelvara {

class BuildingLoadDialog;
class IdChartDialog;
class MainWindow;
class ProjectDocument;
class UserPrompt;

class InsightCommands : public QObject {
    Q_OBJECT
public:
    using HandlerSetter = std::function<void(const QString &name, std::function<void()> handler)>;
    static constexpr int kMaxRecent = 8;
    static QString recentKey() { return QStringLiteral("RecentFiles"); }

    InsightCommands(MainWindow &window, ProjectDocument &doc, UserPrompt *prompt);
    ~InsightCommands() override;

    void connectCommands(const HandlerSetter &setHandler);

    // "Экспорт результатов (CSV)...": a file dialog, then the file; false if nothing was written.
    bool exportCsv();
    // Computes the building's load and shows it through the window's runDialog.
    void showBuildingLoad();
    BuildingLoadDialog *buildingLoadDialog() const { return m_buildingDialog.get(); }   // made when first asked for
    // "I-d диаграмма..." of the current room (room editor) and of the building ("Проект" tab).
    void showRoomIdChart();
    void showBuildingIdChart();
    IdChartDialog *idChartDialog() const { return m_idChart.get(); }   // made when first asked for

    // The input checks: shows the dock and fills it; the list follows later changes of the rooms.
    void showInputChecks();
    void refreshChecks();
    QDockWidget *checksDock() const { return m_dock; }
    QTreeWidget *checksList() const { return m_list; }
    // What a double click on a line does: the room in the tree, its page in the editor.
    void goToWarning(QTreeWidgetItem *item);

    // The last projects opened or saved, newest first, kept in the settings.
    QStringList recentFiles() const;
    void addRecentFile(const QString &path);
    void openRecent(const QString &path);
    QMenu *recentMenu() const { return m_recentMenu; }

private:
    // The loads of the open project for a building view; none, with `refusal` told, when they
    // cannot be formed.
    std::optional<ProjectLoads> buildingLoads(const QString &refusal, const QString &caption);
    std::unique_ptr<QSettings> settings() const;
    void rebuildRecentMenu();
    void hookRecentMenu();
    void setRecentFiles(const QStringList &files);
    void enableCommands();
    void undoOrRedo(bool undo);

    MainWindow &m_window;
    ProjectDocument &m_doc;
    UserPrompt *m_prompt;
    FirstUse<BuildingLoadDialog> m_buildingDialog;
    FirstUse<IdChartDialog> m_idChart;
    QDockWidget *m_dock = nullptr;
    QTreeWidget *m_list = nullptr;
    QTimer *m_refresh = nullptr;
    QMenu *m_recentMenu = nullptr;
    QString m_lastFile;
};

}   // namespace kelvara
