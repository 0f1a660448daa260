#pragma once
// CatalogCommands: the envelope catalogs, the materials base and the two pickers as the main
// window carries them — each dialog created the first time it is needed; the main-window commands
// "Светопрозрачные ограждения", "Непрозрачные ограждения", "Кровля", "Солнцезащитные устройства",
// "Стандартные поверхности" and "База данных строительных материалов"; and the "..." buttons of
// the room editor, whose picks copy a catalog entry into the current room and post it, so the
// room is recalculated.

#include "platform/FirstUse.h"
#include "refdata/EnvelopePick.h"
#include "refdata/widgets/DialogRunner.h"

#include <QObject>

#include <functional>

class QDialog;
class QWidget;

namespace kelvara {

class ProjectDocument;
class ReferenceStore;
class RoomEditor;
class TFormVyborZashity;
class TOgradaForm;
class TStandartForm;
class TStenyForm;
class TStroyBaseForm;
class TTeplotexForm;
class TTipKrovliForm;
class TTipOsteklenijaForm;
class TZashitaForm;
class UserPrompt;

class CatalogCommands : public QObject {
    Q_OBJECT
public:
    using HandlerSetter = std::function<void(const QString &name, std::function<void()> handler)>;

    // window: the parent of the dialogs; runDialog shows them modally.
    CatalogCommands(QWidget &window, DialogRunner runDialog, ProjectDocument &doc, ReferenceStore &store,
                    UserPrompt *prompt);
    ~CatalogCommands() override;

    // The commands of the main window.
    void connectCommands(const HandlerSetter &setHandler);
    // The "..." buttons of the room editor (enabled from now on).
    void connectPickers(RoomEditor &editor);

    // The acts of the buttons.
    void pickEnvelope(EnvelopeKind kind, int target);
    void pickSunProtection(int window);

    // The dialogs, each made when first asked for.
    TTeplotexForm *layerForm() const { return m_layers.get(); }
    TStenyForm *wallForm() const { return m_walls.get(); }
    TTipKrovliForm *roofForm() const { return m_roofs.get(); }
    TTipOsteklenijaForm *glazingForm() const { return m_glazing.get(); }
    TZashitaForm *sunProtectionForm() const { return m_sun.get(); }
    TStandartForm *standardForm() const { return m_standard.get(); }
    TStroyBaseForm *materialsForm() const { return m_materials.get(); }
    TOgradaForm *envelopePicker() const { return m_ograda.get(); }
    TFormVyborZashity *sunProtectionPicker() const { return m_vybor.get(); }

private:
    int run(QDialog &d);

    DialogRunner m_runDialog;
    ProjectDocument &m_doc;
    ReferenceStore &m_store;
    UserPrompt *m_prompt;
    QWidget &m_window;
    FirstUse<TTeplotexForm> m_layers;
    FirstUse<TStenyForm> m_walls;
    FirstUse<TTipKrovliForm> m_roofs;
    FirstUse<TTipOsteklenijaForm> m_glazing;
    FirstUse<TZashitaForm> m_sun;
    FirstUse<TStandartForm> m_standard;
    FirstUse<TStroyBaseForm> m_materials;
    FirstUse<TOgradaForm> m_ograda;
    FirstUse<TFormVyborZashity> m_vybor;
};

} // namespace kelvara
