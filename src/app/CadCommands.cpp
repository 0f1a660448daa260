/*
 * Wires a CadLink to the main window. The constructor builds the link over the document's room
 * query and follows its connectedChanged and commandsChanged signals. connectCommands registers
 * the three command handlers, and connectEditor forwards the room editor's measuring boxes being
 * entered and left to the link. showConnected and showCommands only copy the link's state onto the
 * check item, the status panel and the enabling of the commands.
 */
#include "app/CadCommands.h"

#include "app/MainWindow.h"
#include "app/RoomEditor.h"
#include "cad/BridgeBackend.h"
#include "cad/CadLink.h"
#include "document/ProjectDocument.h"

#include <QAction>
#include <QLabel>

namespace kelvara {

CadCommands::CadCommands(MainWindow &window, ProjectDocument &doc, UserPrompt *prompt,
                         std::unique_ptr<CadBackend> backend)
    : QObject(&window), m_window(window)
{
    // When no backend is given, a BridgeBackend is used.
    if (!backend)
        backend = std::make_unique<BridgeBackend>();
    m_link = new CadLink(std::move(backend), doc.RoomQuery, prompt, this);
    m_link->lowerMainWindow = [this] {
        // a window kept on top goes back into the ordinary order; its place and size stay
        if (m_window.windowFlags() & Qt::WindowStaysOnTopHint) {
            // Changing a window flag hides a visible Qt window, so show() is needed to bring it
            // back.
            m_window.setWindowFlag(Qt::WindowStaysOnTopHint, false);
            m_window.show();
        }
    };
    connect(m_link, &CadLink::connectedChanged, this, &CadCommands::showConnected);
    connect(m_link, &CadLink::commandsChanged, this, &CadCommands::showCommands);
}

CadCommands::~CadCommands() = default;

void CadCommands::connectCommands(const HandlerSetter &setHandler)
{
    setHandler(QStringLiteral("GetAcadAction"), [this] { m_link->GetAcadActionExecute(); });
    setHandler(QStringLiteral("LineAct"), [this] { m_link->LineActExecute(); });
    setHandler(QStringLiteral("AreaAct"), [this] { m_link->AreaActExecute(); });
    // The link's signals fire only on a change, so the state at wiring time is shown once here.
    showConnected(m_link->isConnected());
    showCommands();
}

void CadCommands::connectEditor(RoomEditor &editor)
{
    // The bool the editor sends with the target is not used; the link gets only the target.
    connect(&editor, &RoomEditor::measureBoxEntered, m_link,
            [this](int target, bool) { m_link->editorEntered(target); });
    connect(&editor, &RoomEditor::measureBoxLeft, m_link, [this](int target, bool) { m_link->editorLeft(target); });
}

void CadCommands::showConnected(bool connected)
{
    // the check item follows the link, also when choosing it toggled the tick by itself
    if (QAction *a = m_window.action(QStringLiteral("GetAcadAction")))
        a->setChecked(connected);
    m_window.statusPanel(1)->setText(connected ? QStringLiteral("АКАД") : QString());
}

void CadCommands::showCommands()
{
    // Each command is enabled exactly as far as the link allows; nothing here adds its own
    // condition.
    m_window.setCommandEnabled(QStringLiteral("LineAct"), m_link->lineCommandEnabled());
    m_window.setCommandEnabled(QStringLiteral("AreaAct"), m_link->areaCommandEnabled());
}

}   // namespace kelvara
