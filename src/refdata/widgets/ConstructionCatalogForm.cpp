/*
 * Shows a construction catalog (walls or roofs) as a read-only grid with its own edit, add and
 * delete buttons in place of the navigator. Editing and adding hand the catalog to the layer
 * dialog, which is prepared and then shown through the DialogRunner. updateButtons enables the
 * buttons from the catalog's read-only flag and current row, and runs again on each current-row or
 * data change. prepare() recomputes the constructions through the store and moves to the first
 * entry.
 */
#include "refdata/widgets/ConstructionCatalogForm.h"

#include "refdata/ReferenceStore.h"
#include "refdata/widgets/LayerConstructionDialog.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace kelvara {

namespace {

std::vector<TableColumn> constructionColumns(const ReferenceTable &t)
{
    std::vector<TableColumn> out;
    // Three columns in this order; a column is titled with the layout's upper title, or the field
    // name when the layout has none; NAME_OGR is 600 wide, the others 190.
    for (const char *f : {"NAME_OGR", "K_TP", "MASSA_UD"}) {
        const QString field = QString::fromLatin1(f);
        const ColumnTitle *title = t.layout().titleOf(field);
        out.push_back({field, title ? title->upper : field, QString(), true, field == u"NAME_OGR" ? 600 : 190});
    }
    return out;
}

void setHint(QWidget *w, const QString &hint)
{
    w->setToolTip(hint);
    w->setStatusTip(hint);
}

}   // namespace

ConstructionCatalogForm::ConstructionCatalogForm(ReferenceStore &store, ReferenceTable &catalog, bool walls,
                                                 LayerConstructionDialog *layers, UserPrompt *prompt,
                                                 DialogRunner runner, QWidget *parent)
    : ReferenceEditForm(&catalog, constructionColumns(catalog), prompt, parent),
      m_store(store),
      m_catalog(catalog),
      m_layers(layers),
      m_prompt(prompt),
      m_runner(std::move(runner))
{
    setObjectName(walls ? QStringLiteral("WallCatalogDialog") : QStringLiteral("RoofCatalogDialog"));
    setWindowTitle(walls ? QStringLiteral("Непрозрачные ограждения. Стены")
                         : QStringLiteral("Непрозрачные ограждения. Кровля"));
    // no navigator: the catalog changes only through the four buttons
    navigator()->hide();
    // The form's own delete confirmation is turned off because deleteEntry asks its own question.
    setDeleteConfirmation(false);

    m_edit = new QPushButton(QStringLiteral("Редактировать..."), this);
    m_edit->setObjectName(QStringLiteral("EditButton"));
    setHint(m_edit, QStringLiteral("Редактировать существующее ограждение"));
    m_add = new QPushButton(QStringLiteral("Добавить..."), this);
    m_add->setObjectName(QStringLiteral("AddButton"));
    setHint(m_add, QStringLiteral("Добавить новое ограждение"));
    m_delete = new QPushButton(QStringLiteral("Удалить..."), this);
    m_delete->setObjectName(QStringLiteral("DeleteButton"));
    setHint(m_delete, QStringLiteral("Удалить существующее ограждение"));
    setHint(closeButton(), QStringLiteral("Закрыть"));
    // The close button is made not the default button.
    closeButton()->setDefault(false);
    QHBoxLayout *row = buttonRow();
    // The three buttons go at the start of the button row, ahead of what it already holds.
    row->insertWidget(0, m_edit);
    row->insertWidget(1, m_add);
    row->insertWidget(2, m_delete);

    connect(m_edit, &QPushButton::clicked, this, &ConstructionCatalogForm::editEntry);
    connect(m_add, &QPushButton::clicked, this, &ConstructionCatalogForm::addEntry);
    connect(m_delete, &QPushButton::clicked, this, &ConstructionCatalogForm::deleteEntry);
    // A double click in the grid edits only when the edit button is enabled.
    connect(grid(), &QAbstractItemView::doubleClicked, this, [this] {
        if (m_edit->isEnabled())
            editEntry();
    });
    connect(&catalog, &Table::currentChanged, this, &ConstructionCatalogForm::updateButtons);
    connect(&catalog, &Table::rowsChanged, this, &ConstructionCatalogForm::updateButtons);
    showLoadFailure(catalog);
    updateButtons();
    resize(1080, 480);
}

QString ConstructionCatalogForm::deleteQuestion()
{
    return QStringLiteral("Вы действительно хотите удалить данное ограждение из базы данных?");
}

void ConstructionCatalogForm::updateButtons()
{
    // a catalog that could not be loaded stays read-only: nothing may be written over its file
    const bool writable = !m_catalog.isReadOnly();
    // Edit and delete need a current row in a catalog that is not empty; add only needs a writable
    // catalog.
    const bool current = m_catalog.hasCurrent() && !m_catalog.isEmpty();
    m_edit->setEnabled(current && writable);
    m_delete->setEnabled(current && writable);
    m_add->setEnabled(writable);
}

void ConstructionCatalogForm::prepare()
{
    try {
        // A pending edit that cannot be posted is cancelled, so the recomputation and first()
        // below work on browse state.
        m_catalog.checkBrowseOrPost();
    } catch (...) {
        m_catalog.cancel();
    }
    m_store.recomputeConstructions(m_catalog);
    m_catalog.first();
    showLoadFailure(m_catalog);
    updateButtons();
}

void ConstructionCatalogForm::editEntry()
{
    if (!m_layers || !m_edit->isEnabled())
        return;
    try {
        // When requestEdit refuses, the method returns before updateButtons.
        if (!m_layers->requestEdit(m_catalog))
            return;
        m_layers->prepare();
        m_runner(*m_layers);
    } catch (const std::exception &) {
        // a failure while preparing or showing the layer dialog leaves the catalog as it was
    }
    updateButtons();
}

void ConstructionCatalogForm::addEntry()
{
    if (!m_layers || !m_add->isEnabled())
        return;
    try {
        m_layers->requestAdd(m_catalog);
        m_layers->prepare();
        m_runner(*m_layers);
    } catch (const TableAbort &) {
    } catch (const TableError &e) {
        if (m_prompt)
            m_prompt->notify(e.message(), windowTitle(), PromptIcon::Error);
    } catch (const std::exception &e) {
        if (m_prompt)
            m_prompt->notify(QString::fromUtf8(e.what()), windowTitle(), PromptIcon::Error);
    }
    updateButtons();
}

void ConstructionCatalogForm::deleteEntry()
{
    if (!m_delete->isEnabled())
        return;
    // Yes is the default answer; with no prompt the entry is removed without asking.
    if (m_prompt && m_prompt->ask({deleteQuestion(), QStringLiteral("Удаление ограждения"), PromptIcon::Question,
                                   PromptButtons::YesNo, PromptAnswer::Yes}) != PromptAnswer::Yes)
        return;
    try {
        m_catalog.remove();
    } catch (const TableError &e) {
        if (m_prompt)
            m_prompt->notify(e.message(), QStringLiteral("Ошибка"), PromptIcon::Error);
    }
}

}   // namespace kelvara
