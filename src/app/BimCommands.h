#pragma once
// BimCommands: the import of a building model and the assignment of one construction to many
// rooms, as the main window carries them.
//
// "Импорт модели здания (IFC, gbXML)...": the model file (IFC told by its ISO-10303-21 header, else gbXML), then the city dialog, then the summary of
// what the model gives (rooms, floors, warnings); "Открыть проект" replaces the open project (after
// the question whether to save it) by the imported one, new and not saved. A model that cannot be
// read is refused with its reason and the open project stays.
// "Назначить конструкцию..." (both pop-up menus of the tree): the rooms selected in the tree, a
// selected floor meaning its rooms, get the chosen catalog entry in one undo step.

#include "platform/FirstUse.h"

#include <QObject>
#include <QString>

#include <functional>

class QDialog;

namespace kelvara {

class AssignConstructionDialog;
class ImportSummaryDialog;
class MainWindow;
class ProjectDocument;
class ReferenceStore;
class TImportCityForm;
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

    // The dialogs, each made when first asked for.
    TImportCityForm *cityForm() const { return m_city.get(); }
    ImportSummaryDialog *summaryDialog() const { return m_summary.get(); }
    AssignConstructionDialog *assignDialog() const { return m_assign.get(); }

private:
    int run(QDialog &d);
    void error(const QString &text);

    MainWindow &m_window;
    ProjectDocument &m_doc;
    ReferenceStore &m_store;
    UserPrompt *m_prompt;
    FirstUse<TImportCityForm> m_city;
    FirstUse<ImportSummaryDialog> m_summary;
    FirstUse<AssignConstructionDialog> m_assign;
};

} // namespace kelvara
