/*
 * Handles the "RoomDefaultsAction" command, which edits what a new room gets. With a project open
 * it edits that project's defaults; with none open it edits the program's defaults, which are
 * stored in the settings. The constructor loads the program's defaults from the settings into the
 * document and, when no project is open, uses them as the current defaults too. editDefaults fills
 * the lazily made dialog, runs it, and writes back only on Accepted.
 */
#include "app/DefaultsCommands.h"

#include "document/ProjectDocument.h"
#include "document/ProjectSettings.h"
#include "document/widgets/RoomDefaultsDialog.h"
#include "refdata/ReferenceStore.h"
#include "services/AppSettings.h"

namespace kelvara {

DefaultsCommands::DefaultsCommands(QWidget &window, DialogRunner runDialog, ProjectDocument &doc, ReferenceStore &store,
                                   UserPrompt &prompt, AppSettings &settings)
    : m_window(window),
      m_runDialog(std::move(runDialog)),
      m_doc(doc),
      m_store(store),
      m_prompt(prompt),
      m_settings(settings)
{
    m_dialog.setMaker([this] {
        return new RoomDefaultsDialog(m_prompt, m_store.glazing(), m_store.walls(), m_store.roofs(), &m_window);
    });
    // a new project and an older file take the program's defaults
    m_doc.programRoomDefaults = m_settings.roomDefaults();
    if (!m_doc.hasProject())
        m_doc.roomDefaults = m_doc.programRoomDefaults;
}

DefaultsCommands::~DefaultsCommands() = default;

void DefaultsCommands::connectCommands(const HandlerSetter &setHandler)
{
    setHandler(QStringLiteral("RoomDefaultsAction"), [this] { editDefaults(); });
}

void DefaultsCommands::editDefaults()
{
    const bool project = m_doc.hasProject();
    RoomDefaultsDialog &d = *m_dialog;
    // The second argument tells the dialog whether a project is open, and so which set of defaults
    // it is editing.
    d.prepare(project ? m_doc.roomDefaults : m_doc.programRoomDefaults, project);
    if (m_runDialog(d) != QDialog::Accepted)
        return;
    if (project)
        setProjectRoomDefaults(m_doc, d.values());
    // With no project open, an accepted dialog always writes the settings. With a project open, it
    // writes them only if alsoForNewProjects is checked. The in-memory programRoomDefaults is kept
    // equal to what was written.
    if (!project || d.alsoForNewProjects()) {
        m_settings.writeRoomDefaults(d.values());
        m_doc.programRoomDefaults = d.values();
        if (!project)
            m_doc.roomDefaults = d.values();
    }
}

}   // namespace kelvara
