/*
 * Builds the reference editors lazily and wires them to the main window's commands, the room
 * editor's other-gains button and the project tab's address-book buttons. The constructor only
 * records a maker for each dialog; connectCommands registers named handlers that call prepare and
 * then show the dialog through the injected DialogRunner. connectRoomEditor and connectProjectTab
 * hook the buttons to openHeatGains, openAddressBook and addToAddressBook. addToAddressBook reads
 * the project tab's executor, company and address boxes, so it does nothing until
 * connectProjectTab has stored the tab.
 */
#include "app/ReferenceCommands.h"

#include "app/ProjectTab.h"
#include "app/RoomEditor.h"
#include "document/ProjectDocument.h"
#include "document/UndoJournal.h"
#include "platform/AppInfo.h"
#include "refdata/AddressBook.h"
#include "refdata/ReferenceStore.h"
#include "refdata/widgets/AddressBookDialog.h"
#include "refdata/widgets/ApplianceGainsDialog.h"
#include "refdata/widgets/CitiesEditor.h"
#include "refdata/widgets/HeatSourcesEditor.h"
#include "refdata/widgets/RoofEquivalentTempEditor.h"
#include "refdata/widgets/WallEquivalentTempEditor.h"
#include "refdata/widgets/SolarRatioEditor.h"
#include "refdata/widgets/RoomNamesEditor.h"
#include "refdata/widgets/SolarHeatEditor.h"
#include "refdata/widgets/FloorTemplatesEditor.h"
#include "refdata/widgets/TiltCorrectionEditor.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

namespace kelvara {

// The window becomes this object's QObject parent, so the window deletes it. The same window is
// also the parent of every dialog the makers build.
ReferenceCommands::ReferenceCommands(QWidget &window, DialogRunner runDialog, ProjectDocument &doc,
                                     ReferenceStore &store, UserPrompt *prompt)
    : QObject(&window),
      m_runDialog(std::move(runDialog)),
      m_doc(doc),
      m_store(store),
      m_prompt(prompt),
      m_window(window)
{
    // Each maker captures this and only records how to build its editor. No dialog is constructed
    // here, so startup does not pay for editors that are never opened.
    m_ratios.setMaker([this] { return new SolarRatioEditor(m_store, m_prompt, &m_window); });
    m_solar.setMaker([this] { return new SolarHeatEditor(m_store, m_prompt, &m_window); });
    m_templates.setMaker([this] { return new FloorTemplatesEditor(m_store, m_prompt, &m_window); });
    m_wallProfiles.setMaker([this] { return new WallEquivalentTempEditor(m_store, m_prompt, &m_window); });
    m_roofProfiles.setMaker([this] { return new RoofEquivalentTempEditor(m_store, m_prompt, &m_window); });
    // Unlike the other editors, the gains dialog works on the heat-source table and the document's
    // room query, and it is given the room-equipment lists to store into.
    m_gains.setMaker([this] {
        auto *form = new ApplianceGainsDialog(m_store.heatSources(), m_doc.RoomQuery, m_prompt, &m_window);
        form->setEquipmentLists(&m_doc.RoomEquipment);
        return form;
    });
    // The address book dialog also receives the project-data query alongside the store.
    m_book.setMaker([this] { return new AddressBookDialog(m_store, m_doc.QueryProjectData, m_prompt, &m_window); });
    m_sources.setMaker([this] { return new HeatSourcesEditor(m_store, m_prompt, &m_window); });
    m_tilt.setMaker([this] { return new TiltCorrectionEditor(m_store, m_prompt, &m_window); });
    m_cities.setMaker([this] { return new CitiesEditor(m_store, m_prompt, &m_window); });
    m_roomNames.setMaker([this] { return new RoomNamesEditor(m_store, m_prompt, &m_window); });
}

// the dialogs refer to the store's tables and the document: they go with this object, before them
ReferenceCommands::~ReferenceCommands() = default;

// The dialog's result code comes straight from the injected runner.
int ReferenceCommands::run(QDialog &d) { return m_runDialog(d); }

// The names are the main-window command names. Each handler calls prepare before the dialog is
// shown, so it opens on the store's current contents rather than on what it showed last time.
void ReferenceCommands::connectCommands(const HandlerSetter &setHandler)
{
    setHandler(QStringLiteral("CityBase"), [this] {
        m_cities->prepare();
        run(*m_cities);
    });
    setHandler(QStringLiteral("Action4"), [this] {
        m_roomNames->prepare();
        run(*m_roomNames);
    });
    setHandler(QStringLiteral("dopistokAction"), [this] {
        m_sources->prepare();
        run(*m_sources);
    });
    setHandler(QStringLiteral("Action8"), [this] {
        m_templates->prepare();
        run(*m_templates);
    });
    setHandler(QStringLiteral("TableIntAction"), [this] {
        m_solar->prepare();
        run(*m_solar);
    });
    setHandler(QStringLiteral("SolnNaprAction"), [this] {
        m_ratios->prepare();
        run(*m_ratios);
    });
    setHandler(QStringLiteral("Action10"), [this] {
        m_roofProfiles->prepare();
        run(*m_roofProfiles);
    });
    setHandler(QStringLiteral("Action15"), [this] {
        m_wallProfiles->prepare();
        run(*m_wallProfiles);
    });
    // The tilt-correction editor is shown without a prepare call.
    setHandler(QStringLiteral("Action16"), [this] { run(*m_tilt); });
}

void ReferenceCommands::connectRoomEditor(RoomEditor &editor)
{
    // The room editor creates its pickers disabled. Without a heat-sources picker the button stays
    // disabled and nothing is connected.
    QToolButton *b = editor.pickerButton(RoomEditor::Picker::HeatSources);
    if (!b)
        return;
    b->setEnabled(true);
    connect(b, &QToolButton::clicked, this, &ReferenceCommands::openHeatGains);
}

void ReferenceCommands::connectProjectTab(ProjectTab &tab)
{
    // Kept for addToAddressBook, which reads the tab's boxes.
    m_projectTab = &tab;
    tab.setAddressBookAvailable(true);
    connect(tab.addressBookButton(), &QPushButton::clicked, this, &ReferenceCommands::openAddressBook);
    connect(tab.addToAddressBookButton(), &QPushButton::clicked, this, &ReferenceCommands::addToAddressBook);
}

void ReferenceCommands::openHeatGains()
{
    // Nothing opens while the current row is not a room, for example a floor row.
    if (!m_doc.isRoomCurrent())
        return;
    m_gains->prepare();
    // "ОК" stores the room's list, writes RES_DRUGOE and posts the room itself: one undo step
    UndoJournal::Step step(m_doc.undoJournal(), QStringLiteral("Дополнительные источники"));
    // The step object lives until the function returns, so it spans the whole modal run.
    run(*m_gains);
}

void ReferenceCommands::openAddressBook()
{
    m_book->prepare();
    run(*m_book);
}

void ReferenceCommands::addToAddressBook()
{
    // Without a connected project tab there is nothing to read the entry from.
    if (!m_projectTab)
        return;
    ReferenceTable &book = m_store.addressBook();
    if (book.isReadOnly()) {
        // a book whose file could not be read is never written over
        if (m_prompt)
            m_prompt->notify(QStringLiteral("Адресная книга открыта только для чтения: ее файл \"%1\" не удалось "
                                            "прочитать. Запись не добавлена.")
                                 .arg(book.fileName()),
                             programName(), PromptIcon::Error);
        return;
    }
    try {
        // A pending edit of the book is settled before adding. If settling throws, the edit is
        // cancelled so the add starts from a browsing table.
        book.checkBrowseOrPost();
    } catch (...) {
        book.cancel();
    }
    try {
        // addFromProject returns the names of the fields it had to shorten. With two such fields
        // the message reads them joined as: a", "b.
        const QStringList cut =
            AddressBook::addFromProject(book, m_projectTab->executorBox()->text(), m_projectTab->companyBox()->text(),
                                        m_projectTab->addressBox()->text());
        if (!cut.isEmpty() && m_prompt)
            m_prompt->notify(QStringLiteral("Текст поля \"%1\" длиннее, чем может хранить адресная книга, и сохранен "
                                            "в ней сокращенным.")
                                 .arg(cut.join(QStringLiteral("\", \""))),
                             programName(), PromptIcon::Information);
    } catch (const TableError &e) {
        if (m_prompt)
            m_prompt->notify(e.message(), programName(), PromptIcon::Error);
    }
}

}   // namespace kelvara
