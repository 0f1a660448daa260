#include "app/BimCommands.h"

#include "app/MainWindow.h"
#include "bim/GbXmlReader.h"
#include "bim/IfcReader.h"
#include "bim/widgets/BimImportDialogs.h"
#include "document/BuildingImport.h"
#include "document/ConstructionAssign.h"
#include "document/ProjectDocument.h"
#include "document/ProjectJson.h"
#include "model/widgets/BuildingTreeView.h"
#include "refdata/ReferenceStore.h"
#include "document/widgets/AssignConstructionDialog.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>

#include <algorithm>

namespace kelvara {

namespace {

const QString kImportCaption = QStringLiteral("Импорт модели здания");
const QString kAssignCaption = QStringLiteral("Назначить конструкцию");

// The wait cursor while a long step runs.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The model in the file: IFC when it begins with the ISO-10303-21 header, else gbXML (whose reader
// names what else it is).
BuildingModel readBuildingModelFile(const QString &path)
{
    if (QFileInfo(path).isFile()) {
        QFile probe(path);
        if (probe.open(QIODevice::ReadOnly) && looksLikeIfc(probe.peek(4096)))
            return readIfcFile(path);
    }
    return readGbXmlFile(path);
}

} // namespace

BimCommands::BimCommands(MainWindow &window, ProjectDocument &doc, ReferenceStore &store, UserPrompt *prompt)
    : QObject(&window), m_window(window), m_doc(doc), m_store(store), m_prompt(prompt)
{
    m_city.setMaker([this] {
        return new TImportCityForm(m_store.newProjectCities(), [this] { return m_store.reopenNewProjectCities(); },
                                   &m_window);
    });
    m_summary.setMaker([this] { return new ImportSummaryDialog(&m_window); });
    m_assign.setMaker([this] {
        return new AssignConstructionDialog(
            [this](AssignKind kind) -> Table & {
                switch (kind) {
                case AssignKind::Glazing: return m_store.glazing();
                case AssignKind::SunProtection: return m_store.sunProtection();
                case AssignKind::Walls: return m_store.walls();
                case AssignKind::Roof: break;
                }
                return m_store.roofs();
            },
            &m_window);
    });
}

BimCommands::~BimCommands()
{
    // the dialogs read the store's tables: they go before them
    m_assign.destroy();
    m_summary.destroy();
    m_city.destroy();
}

void BimCommands::connectCommands(const HandlerSetter &setHandler)
{
    setHandler(QStringLiteral("ImportGbXmlAction"), [this] { importModelCommand(); });
    setHandler(QStringLiteral("AssignConstructionItem"), [this] { assignConstructionCommand(); });
}

int BimCommands::run(QDialog &d)
{
    return m_window.runDialog ? m_window.runDialog(d) : d.exec();
}

void BimCommands::error(const QString &text)
{
    if (m_prompt)
        m_prompt->notify(text, QStringLiteral("Ошибка"), PromptIcon::Error);
}

void BimCommands::importModelCommand()
{
    if (!m_prompt)
        return;
    const QString path = m_prompt->chooseOpenFile(
        {QStringLiteral("Импорт модели здания (IFC, gbXML)"),
         QStringLiteral("Модели зданий (*.ifc *.xml)|*.ifc *.IFC *.xml *.XML|Модель здания IFC (*.ifc)|*.ifc *.IFC|"
                        "Модель здания gbXML (*.xml)|*.xml *.XML|Все файлы (*.*)|*"),
         QStringLiteral("ifc"), QString()});
    if (!path.isEmpty())
        importModelFile(path);
}

bool BimCommands::importModelFile(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    MappedBuilding building;
    BuildingModel model;
    MapOptions options;
    try {
        {
            WaitCursor wait;
            model = readBuildingModelFile(path);
        }
        // a model larger than a project holds is imported one storey at a time
        if (int(model.spaces.size()) > kMaxImportedRooms && !model.storeys.empty()) {
            QStringList storeys;
            for (const BimStorey &st : model.storeys) {
                const int count = int(std::count_if(model.spaces.cbegin(), model.spaces.cend(),
                                                    [&](const BimSpace &sp) { return sp.storeyRef == st.id; }));
                if (count > 0)
                    storeys << (st.name.isEmpty() ? st.id : st.name);
            }
            QInputDialog choice(&m_window);
            choice.setObjectName(QStringLiteral("StoreyChoice"));
            choice.setWindowTitle(kImportCaption);
            choice.setLabelText(QStringLiteral("В модели %1 помещений, в проекте может быть не более %2.\n"
                                               "Выберите этаж для импорта:")
                                    .arg(model.spaces.size())
                                    .arg(kMaxImportedRooms));
            choice.setComboBoxItems(storeys);
            choice.setComboBoxEditable(false);
            if (run(choice) != QDialog::Accepted)
                return false;
            options.storey = choice.textValue();
        }
        WaitCursor wait;
        building = mapBuilding(model, options);
    } catch (const BimError &e) {
        error(e.message());
        return false;
    }
    if (!m_city->prepare(name)) {
        error(QStringLiteral("Ошибка загрузки базы данных городов\r\n"));
        return false;
    }
    if (run(*m_city) != QDialog::Accepted)
        return false;
    // the walls and roofs without layers take the mass class chosen in the dialog
    if (m_city->massClass() != options.defaultMass) {
        options.defaultMass = m_city->massClass();
        try {
            WaitCursor wait;
            building = mapBuilding(model, options);
        } catch (const BimError &e) {
            error(e.message());
            return false;
        }
    }
    Table &cities = m_store.newProjectCities();
    const int cityRow = m_city->cityRow();
    const QString city = cities.valueAt(cityRow, 0).toString();
    m_summary->show(building, name, city);
    if (run(*m_summary) != QDialog::Accepted)
        return false;
    if (!m_doc.AskSaveChanges())
        return false;
    try {
        WaitCursor wait;
        importBuilding(building, m_doc, cities, cityRow, std::nullopt, m_city->isClear());
        // the construction catalogs show the coefficients at the new city's wind speed, as after a
        // new project
        m_store.setWindSpeed(m_doc.ProjectData.Vnar);
        m_store.recomputeWalls();
        m_store.recomputeRoofs();
    } catch (const ProjectJsonError &e) {
        error(e.message());
        return false;
    } catch (const TableError &e) {
        error(e.message());
        return false;
    }
    return true;
}

void BimCommands::assignConstructionCommand()
{
    if (!m_doc.hasProject())
        return;
    BuildingTreeView *tree = m_window.buildingTree();
    QList<int> nodes = tree ? tree->selectedKeys() : QList<int>();
    if (nodes.isEmpty() && m_doc.RoomQuery.hasCurrent())
        nodes << m_doc.RoomQuery.asInt(QStringLiteral("R_INC"));
    const QList<int> rooms = roomsOfNodes(m_doc, nodes);
    if (rooms.isEmpty()) {
        if (m_prompt)
            m_prompt->notify(QStringLiteral("Выделите в дереве помещения или этаж"), kAssignCaption, PromptIcon::Warning);
        return;
    }
    m_assign->prepare(rooms.size());
    if (run(*m_assign) != QDialog::Accepted || m_assign->position() < 0)
        return;
    const AssignKind kind = m_assign->kind();
    Table &catalog = kind == AssignKind::Glazing         ? static_cast<Table &>(m_store.glazing())
                     : kind == AssignKind::SunProtection ? static_cast<Table &>(m_store.sunProtection())
                     : kind == AssignKind::Walls         ? static_cast<Table &>(m_store.walls())
                                                         : static_cast<Table &>(m_store.roofs());
    try {
        WaitCursor wait;
        assignConstruction(m_doc, catalog, m_assign->position(), kind, rooms);
    } catch (const TableError &e) {
        error(e.message());
    }
    if (tree)
        tree->selectKeys(nodes);
}

} // namespace kelvara
