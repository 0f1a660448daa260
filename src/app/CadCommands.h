#pragma once
// CadCommands: the CAD link as the main window carries it — "Связь с AutoCAD" (a check item ticked
// while connected), "Определить длину" and "Определить площадь" (enabled while their box of the
// room editor has the focus and the link is connected), "АКАД" in status panel 2 while connected.
// The rules live in CadLink; this class only wires them to the actions, the panel and the editor.

#include "cad/CadBackend.h"

#include <QObject>

#include <functional>
#include <memory>

namespace kelvara {

class CadLink;
class MainWindow;
class ProjectDocument;
class RoomEditor;
class UserPrompt;

class CadCommands : public QObject {
    Q_OBJECT
public:
    using HandlerSetter = std::function<void(const QString &name, std::function<void()> handler)>;

    // Without a backend: the bridge named by $KELVARA_CAD_BRIDGE (or the default name).
    CadCommands(MainWindow &window, ProjectDocument &doc, UserPrompt *prompt,
                std::unique_ptr<CadBackend> backend = nullptr);
    ~CadCommands() override;

    void connectCommands(const HandlerSetter &setHandler);
    // The width, height and roof-area boxes offer the measuring commands.
    void connectEditor(RoomEditor &editor);

    CadLink &link() { return *m_link; }

private:
    void showConnected(bool connected);
    void showCommands();

    MainWindow &m_window;
    CadLink *m_link = nullptr;
};

}   // namespace kelvara
