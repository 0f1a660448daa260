/*
 * Owns the catalog dialogs and the two pickers. Each is kept in a FirstUse and built by the maker
 * set in the constructor, and the main-window commands and the room editor's "..." buttons are
 * routed to them. Every dialog is shown through run, so the caller's DialogRunner decides how it
 * is shown. The wall and roof catalogs are given the layer dialog, so their first use also creates
 * it. Catalog commands call prepare before every show, and the pickers do nothing unless a room is
 * current.
 */
#include "app/CatalogCommands.h"

#include "app/RoomEditor.h"
#include "document/ProjectDocument.h"
#include "refdata/ReferenceStore.h"
#include "refdata/widgets/SunProtectionPicker.h"
#include "refdata/widgets/EnvelopeKindPicker.h"
#include "refdata/widgets/StandardSurfacesEditor.h"
#include "refdata/widgets/WallCatalogDialog.h"
#include "refdata/widgets/MaterialsBaseDialog.h"
#include "refdata/widgets/LayerConstructionDialog.h"
#include "refdata/widgets/RoofCatalogDialog.h"
#include "refdata/widgets/GlazingCatalogDialog.h"
#include "refdata/widgets/SunProtectionCatalogDialog.h"

#include <QToolButton>
#include <QWidget>

namespace kelvara {

CatalogCommands::CatalogCommands(QWidget &window, DialogRunner runDialog, ProjectDocument &doc, ReferenceStore &store,
                                 UserPrompt *prompt)
    : QObject(&window),
      m_runDialog(std::move(runDialog)),
      m_doc(doc),
      m_store(store),
      m_prompt(prompt),
      m_window(window)
{
    // The dialogs get a runner that calls back into this object, so nested dialogs are shown the
    // same way; the captured this stays valid because the dialogs are destroyed with this object.
    const DialogRunner runner = [this](QDialog &d) { return run(d); };
    // Creating a roof or wall catalog calls m_layers.get(), which creates the layer dialog first
    // if it does not exist yet.
    m_layers.setMaker([this, runner] { return new LayerConstructionDialog(m_store, m_prompt, runner, &m_window); });
    m_roofs.setMaker(
        [this, runner] { return new RoofCatalogDialog(m_store, m_layers.get(), m_prompt, runner, &m_window); });
    m_walls.setMaker(
        [this, runner] { return new WallCatalogDialog(m_store, m_layers.get(), m_prompt, runner, &m_window); });
    m_sun.setMaker([this] { return new SunProtectionCatalogDialog(m_store, m_prompt, &m_window); });
    m_glazing.setMaker([this] { return new GlazingCatalogDialog(m_store, m_prompt, &m_window); });
    m_standard.setMaker([this] { return new StandardSurfacesEditor(m_store, m_prompt, &m_window); });
    m_materials.setMaker([this] { return new MaterialsBaseDialog(m_store, m_prompt, &m_window); });
    m_ograda.setMaker([this] {
        return new EnvelopeKindPicker(m_store.glazing(), m_store.walls(), m_store.roofs(), m_doc.RoomQuery, m_prompt,
                                      &m_window);
    });
    m_vybor.setMaker([this] { return new SunProtectionPicker(m_store.sunProtection(), m_prompt, &m_window); });
}

// the dialogs refer to the store's tables and the document: they go with this object, before them
// (the layer dialog after the wall and roof catalogs that use it: see the declaration order)
CatalogCommands::~CatalogCommands() = default;

int CatalogCommands::run(QDialog &d) { return m_runDialog(d); }

void CatalogCommands::connectCommands(const HandlerSetter &setHandler)
{
    // prepare runs before every show, not only when the dialog is created.
    setHandler(QStringLiteral("Action5"), [this] {
        m_glazing->prepare();
        run(*m_glazing);
    });
    setHandler(QStringLiteral("Action6"), [this] {
        m_walls->prepare();
        run(*m_walls);
    });
    setHandler(QStringLiteral("DialogKrovljaAction"), [this] {
        m_roofs->prepare();
        run(*m_roofs);
    });
    setHandler(QStringLiteral("Action7"), [this] {
        m_sun->prepare();
        run(*m_sun);
    });
    setHandler(QStringLiteral("Action9"), [this] {
        m_standard->prepare();
        run(*m_standard);
    });
    setHandler(QStringLiteral("StroyBaseEdit"), [this] {
        m_materials->prepare();
        run(*m_materials);
    });
}

void CatalogCommands::connectPickers(RoomEditor &editor)
{
    using P = RoomEditor::Picker;
    // A picker the editor has no button for is skipped; each button that exists is enabled and
    // connected here.
    auto wire = [&](P p, std::function<void()> act) {
        QToolButton *b = editor.pickerButton(p);
        if (!b)
            return;
        b->setEnabled(true);
        connect(b, &QToolButton::clicked, this, std::move(act));
    };
    for (int n = 1; n <= 3; ++n) {
        // The picker n - 1 places after Glazing1 (and likewise after Wall1 and SunProtection1)
        // gets target n; for n = 3 that is Glazing1 + 2 with target 3.
        wire(P(int(P::Glazing1) + n - 1), [this, n] { pickEnvelope(EnvelopeKind::Glazing, n); });
        wire(P(int(P::Wall1) + n - 1), [this, n] { pickEnvelope(EnvelopeKind::Walls, n); });
        wire(P(int(P::SunProtection1) + n - 1), [this, n] { pickSunProtection(n); });
    }
    // The roof has a single button, always target 1.
    wire(P::Roof, [this] { pickEnvelope(EnvelopeKind::Roof, 1); });
}

void CatalogCommands::pickEnvelope(EnvelopeKind kind, int target)
{
    // With no current room the button does nothing and gives no message.
    if (!m_doc.isRoomCurrent())
        return;
    m_ograda->prepare(kind, target);
    run(*m_ograda);   // "ОК" copies the entry and posts the room itself
}

void CatalogCommands::pickSunProtection(int window)
{
    if (!m_doc.isRoomCurrent())
        return;
    m_vybor->prepare();
    // Any result other than Accepted leaves the room untouched.
    if (run(*m_vybor) != QDialog::Accepted)
        return;
    try {
        copySunProtection(m_store.sunProtection(), window, m_doc.RoomQuery);
    } catch (const TableAbort &) {
    } catch (const TableError &e) {
        if (m_prompt)
            m_prompt->notify(e.message(), QStringLiteral("Ошибка"), PromptIcon::Error);
    }
}

}   // namespace kelvara
