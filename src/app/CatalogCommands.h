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
class SunProtectionPicker;
class EnvelopeKindPicker;
class StandardSurfacesEditor;
class WallCatalogDialog;
class MaterialsBaseDialog;
class LayerConstructionDialog;
class RoofCatalogDialog;
class GlazingCatalogDialog;
class SunProtectionCatalogDialog;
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
    LayerConstructionDialog *layerForm() const { return m_layers.get(); }
    WallCatalogDialog *wallForm() const { return m_walls.get(); }
    RoofCatalogDialog *roofForm() const { return m_roofs.get(); }
    GlazingCatalogDialog *glazingForm() const { return m_glazing.get(); }
    SunProtectionCatalogDialog *sunProtectionForm() const { return m_sun.get(); }
    StandardSurfacesEditor *standardForm() const { return m_standard.get(); }
    MaterialsBaseDialog *materialsForm() const { return m_materials.get(); }
    EnvelopeKindPicker *envelopePicker() const { return m_ograda.get(); }
    SunProtectionPicker *sunProtectionPicker() const { return m_vybor.get(); }

private:
    int run(QDialog &d);

    DialogRunner m_runDialog;
    ProjectDocument &m_doc;
    ReferenceStore &m_store;
    UserPrompt *m_prompt;
    QWidget &m_window;
    FirstUse<LayerConstructionDialog> m_layers;
    FirstUse<WallCatalogDialog> m_walls;
    FirstUse<RoofCatalogDialog> m_roofs;
    FirstUse<GlazingCatalogDialog> m_glazing;
    FirstUse<SunProtectionCatalogDialog> m_sun;
    FirstUse<StandardSurfacesEditor> m_standard;
    FirstUse<MaterialsBaseDialog> m_materials;
    FirstUse<EnvelopeKindPicker> m_ograda;
    FirstUse<SunProtectionPicker> m_vybor;
};

}   // namespace kelvara
