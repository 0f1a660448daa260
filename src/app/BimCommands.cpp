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
#include <QEventLoop>
#include <QInputDialog>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <exception>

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
BuildingModel readBuildingModelFile(const QString &path, ImportControl &control)
{
    if (QFileInfo(path).isFile()) {
        QFile probe(path);
        if (probe.open(QIODevice::ReadOnly) && looksLikeIfc(probe.peek(4096)))
            return readIfcFile(path, &control);
    }
    return readGbXmlFile(path, &control);
}

}   // namespace

BimCommands::BimCommands(MainWindow &window, ProjectDocument &doc, ReferenceStore &store, UserPrompt *prompt)
    : QObject(&window), m_window(window), m_doc(doc), m_store(store), m_prompt(prompt)
{
    m_city.setMaker([this] {
        return new ImportModelDialog(
            m_store.newProjectCities(), [this] { return m_store.reopenNewProjectCities(); }, &m_window);
    });
    m_summary.setMaker([this] { return new ImportSummaryDialog(&m_window); });
    m_assign.setMaker([this] {
        return new AssignConstructionDialog(
            [this](AssignKind kind) -> Table & {
                switch (kind) {
                case AssignKind::Glazing:
                    return m_store.glazing();
                case AssignKind::SunProtection:
                    return m_store.sunProtection();
                case AssignKind::Walls:
                    return m_store.walls();
                case AssignKind::Roof:
                    break;
                }
                return m_store.roofs();
            },
            &m_window);
    });
}

BimCommands::~BimCommands()
{
    // a cancelled reading still running stops at its next piece; the dialogs, which read the store's
    // tables, go with this object, before them
    for (auto &[thread, control] : m_workers) {
        control->cancel = true;
        thread->wait();
        delete thread;
    }
}

void BimCommands::connectCommands(const HandlerSetter &setHandler)
{
    setHandler(QStringLiteral("ImportGbXmlAction"), [this] { importModelCommand(); });
    setHandler(QStringLiteral("AssignConstructionItem"), [this] { assignConstructionCommand(); });
}

template <class Result>
std::optional<Result> BimCommands::runInWorker(const QString &label, std::function<Result(ImportControl &)> work)
{
    // threads of readings that ended since the last one
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        if (it->first->isFinished()) {
            delete it->first;
            it = m_workers.erase(it);
        } else {
            ++it;
        }
    }
    // what the work gives is kept by the thread too: a cancelled work may end after this returns
    struct Outcome {
        std::optional<Result> result;
        std::exception_ptr error;
    };
    auto control = std::make_shared<ImportControl>();
    auto outcome = std::make_shared<Outcome>();
    QThread *thread = QThread::create([work = std::move(work), control, outcome] {
        try {
            outcome->result = work(*control);
        } catch (...) {
            outcome->error = std::current_exception();
        }
    });
    m_workers.emplace_back(thread, control);

    QProgressDialog progress(label, QStringLiteral("Отмена"), 0, 0, &m_window);
    progress.setObjectName(QStringLiteral("ImportProgress"));
    progress.setWindowTitle(kImportCaption);
    progress.setWindowModality(Qt::WindowModal);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setMinimumDuration(300);
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(100);
    connect(&tick, &QTimer::timeout, &progress, [&] {
        const qint64 total = control->total.load(), done = control->done.load();
        if (total > 0) {
            progress.setMaximum(1000);
            progress.setValue(int(std::min<qint64>(1000, done * 1000 / total)));
        } else {
            progress.setValue(0);   // how far is unknown: the bar runs to and fro
        }
    });
    connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    connect(&progress, &QProgressDialog::canceled, &loop, &QEventLoop::quit);
    thread->start();
    tick.start();
    if (onProgress)
        onProgress(progress);
    if (!progress.wasCanceled() && !thread->isFinished())
        loop.exec();
    tick.stop();
    if (progress.wasCanceled()) {
        control->cancel = true;
        return std::nullopt;
    }
    thread->wait();
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    return std::move(outcome->result);
}

int BimCommands::run(QDialog &d) { return m_window.runDialog ? m_window.runDialog(d) : d.exec(); }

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
    MapOptions options;
    const QString label = QStringLiteral("Импорт модели «%1»...").arg(name);
    // the model and the options are the worker's as well: a cancelled one may still be reading
    auto mapped = [this, &label](std::shared_ptr<const BuildingModel> m, MapOptions o) {
        return runInWorker<MappedBuilding>(label, [m, o](ImportControl &) { return mapBuilding(*m, o); });
    };
    std::shared_ptr<const BuildingModel> shared;
    try {
        std::optional<BuildingModel> read = runInWorker<BuildingModel>(
            label, [path](ImportControl &control) { return readBuildingModelFile(path, control); });
        if (!read)
            return false;
        shared = std::make_shared<const BuildingModel>(std::move(*read));
        const BuildingModel &model = *shared;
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
        std::optional<MappedBuilding> map = mapped(shared, options);
        if (!map)
            return false;
        building = std::move(*map);
    } catch (const BimCancelled &) {
        return false;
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
            std::optional<MappedBuilding> map = mapped(shared, options);
            if (!map)
                return false;
            building = std::move(*map);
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
            m_prompt->notify(QStringLiteral("Выделите в дереве помещения или этаж"), kAssignCaption,
                             PromptIcon::Warning);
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

}   // namespace kelvara
