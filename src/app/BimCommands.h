#pragma once
// BimCommands: the import of a building model and the assignment of one construction to many
// rooms, as the main window carries them.
//
// "Импорт модели здания (IFC, gbXML)...": the model file (IFC told by its ISO-10303-21 header, else gbXML), then the city dialog, then the summary of
// what the model gives (rooms, floors, warnings); "Открыть проект" replaces the open project (after
// the question whether to save it) by the imported one, new and not saved. A model that cannot be
// read is refused with its reason and the open project stays. Reading and mapping the model run in
// a thread of their own behind the progress window "Импорт модели здания" (the window stays
// painted; "Отмена" stops the reading and leaves everything as it was); the tables and the
// document are touched only here, on the window's thread, after the summary is accepted.
// "Назначить конструкцию..." (both pop-up menus of the tree): the rooms selected in the tree, a
// selected floor meaning its rooms, get the chosen catalog entry in one undo step.

#include "platform/FirstUse.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QDialog;
class QProgressDialog;
class QThread;

namespace kelvara {

class AssignConstructionDialog;
struct ImportControl;
class ImportSummaryDialog;
class MainWindow;
class ProjectDocument;
class ReferenceStore;
class ImportModelDialog;
class UserPrompt;

class BimCommands : public QObject {
    Q_OBJECT
public:
    using HandlerSetter = std::function<void(const QString &name, std::function<void()> handler)>;

    BimCommands(MainWindow &window, ProjectDocument &doc, ReferenceStore &store, UserPrompt *prompt);
    ~BimCommands() override;

    void connectCommands(const HandlerSetter &setHandler);

    void importModelCommand();
    // The steps after the file choice; true when the imported project was opened.
    bool importModelFile(const QString &path);
    void assignConstructionCommand();

    // Called when the progress window of a reading is set up (a test may press its Cancel).
    std::function<void(QProgressDialog &)> onProgress;

    // The dialogs, each made when first asked for.
    ImportModelDialog *cityForm() const { return m_city.get(); }
    ImportSummaryDialog *summaryDialog() const { return m_summary.get(); }
    AssignConstructionDialog *assignDialog() const { return m_assign.get(); }

private:
    // Runs `work` in a thread of its own behind the progress window; its result, or nothing when
    // the user cancelled. An exception of the work is thrown here.
    template <class Result>
    std::optional<Result> runInWorker(const QString &label, std::function<Result(ImportControl &)> work);
    int run(QDialog &d);
    void error(const QString &text);

    MainWindow &m_window;
    ProjectDocument &m_doc;
    ReferenceStore &m_store;
    UserPrompt *m_prompt;
    FirstUse<ImportModelDialog> m_city;
    FirstUse<ImportSummaryDialog> m_summary;
    FirstUse<AssignConstructionDialog> m_assign;
    // the readings still running (one that was cancelled ends on its own), each with its control
    std::vector<std::pair<QThread *, std::shared_ptr<ImportControl>>> m_workers;
};

}   // namespace kelvara
