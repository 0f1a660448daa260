/*
 * Lets the user pick one building material from the store's five material tables and append it as
 * a layer of the shared LayerTable. prepare() asks PickerSearch to rebuild the tree, with fill()
 * as the builder. fill() creates one top-level node per group and one child per table row, in
 * table order. selectedMaterial() turns the current node back into a group number and a child
 * index, and confirm() uses that pair to move the group's table to the same row and read the
 * values it passes to appendMaterial(). This works because child order and row order are the same.
 */
#include "refdata/widgets/MaterialPickerDialog.h"

#include "platform/NumberText.h"
#include "platform/UserPrompt.h"
#include "refdata/LayerTable.h"
#include "refdata/ReferenceStore.h"
#include "refdata/widgets/PickerSearch.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kelvara {

MaterialPickerDialog::MaterialPickerDialog(ReferenceStore &store, LayerTable &layers, UserPrompt *prompt,
                                           QWidget *parent)
    : QDialog(parent), m_store(store), m_layers(layers), m_prompt(prompt)
{
    setObjectName(QStringLiteral("MaterialPickerDialog"));
    setWindowTitle(QStringLiteral("Список строительных материалов"));
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("TreeView"));
    // The tree only selects; its cells are never edited.
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setUniformRowHeights(true);
    // the name, then what a material is chosen by: its conductivity and its density
    m_tree->setColumnCount(3);
    m_tree->setHeaderLabels(
        {QStringLiteral("Материал"), QStringLiteral("λ А, Вт/(м·К)"), QStringLiteral("Плотность, кг/м³")});
    m_tree->headerItem()->setToolTip(1, QStringLiteral("Теплопроводность в условиях эксплуатации А, Вт/(м·К)"));
    for (int c = 1; c < 3; ++c)
        m_tree->headerItem()->setTextAlignment(c, Qt::AlignCenter);
    m_tree->header()->setStretchLastSection(false);
    m_tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_tree->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_tree->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("SearchEdit"));
    m_search->setClearButtonEnabled(true);
    m_search->setPlaceholderText(QStringLiteral("часть названия"));
    m_search->setToolTip(QStringLiteral("Показать только материалы, в названии которых есть этот текст"));
    m_searcher = new PickerSearch(m_tree, m_search, false);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("OkButton"));
    m_ok->setDefault(true);
    // OK starts disabled and is enabled only while selectedMaterial() finds a material node.
    m_ok->setEnabled(false);
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    m_cancel->setObjectName(QStringLiteral("CancelButton"));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ok, &QPushButton::clicked, this, &MaterialPickerDialog::confirm);
    // The out values are thrown away; only the boolean matters for OK.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] {
        int g = 0, p = 0;
        m_ok->setEnabled(selectedMaterial(&g, &p));
    });
    // A double click on a group node, which has no parent, is ignored. On a material it acts as
    // OK, but only if OK is enabled.
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        if (item && item->parent() && m_ok->isEnabled())
            m_ok->click();
    });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *searchRow = new QHBoxLayout;
    auto *searchLabel = new QLabel(QStringLiteral("Поиск:"), this);
    searchLabel->setBuddy(m_search);
    searchRow->addWidget(searchLabel);
    searchRow->addWidget(m_search, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addWidget(m_tree, 1);
    layout->addLayout(buttons);
    resize(780, 560);
}

void MaterialPickerDialog::prepare()
{
    // The tree is rebuilt through the searcher rather than by calling fill() directly, so the
    // searcher can redo its state around the rebuild.
    m_searcher->rebuild([this] { fill(); });
    // Disabled again because after the rebuild the current node is a group node or none.
    m_ok->setEnabled(false);
    m_search->setFocus();
}

void MaterialPickerDialog::fill()
{
    m_tree->clear();
    const QIcon groupIcon = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon materialIcon = style()->standardIcon(QStyle::SP_FileIcon);
    const QLocale locale;
    // A null cell shows as empty text instead of 0.
    auto number = [&](const QVariant &v) { return v.isNull() ? QString() : formatGeneral(v.toDouble(), locale); };
    // The groups are fixed at 1 to 5, which is why selectedMaterial() can add 1 to the top-level
    // index.
    for (int g = 1; g <= 5; ++g) {
        auto *group = new QTreeWidgetItem(m_tree, {materialGroupCaption(g)});
        group->setIcon(0, groupIcon);
        group->setFirstColumnSpanned(true);
        const ReferenceTable &t = m_store.materials(g);
        // The field indexes are looked up once per table, not once per row.
        const int name = t.fieldIndex(QStringLiteral("Name"));
        const int lambda = t.fieldIndex(QStringLiteral("LambdaA"));
        const int density = t.fieldIndex(QStringLiteral("Plotnost"));
        // Row r becomes child r, which is the match that confirm() relies on when it moves the
        // table by the child index.
        for (int r = 0; r < t.rowCount(); ++r) {
            const QString text = t.valueAt(r, name).toString();
            auto *m = new QTreeWidgetItem(group, {text, number(t.valueAt(r, lambda)), number(t.valueAt(r, density))});
            m->setIcon(0, materialIcon);
            m->setToolTip(0, text);
            m->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
            m->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        }
        group->setExpanded(false);
    }
    // The first group node is made current, which is not a material, so OK stays disabled.
    m_tree->setCurrentItem(m_tree->topLevelItem(0));
}

// Returns false for no current node or a group node. For a material that is the third child of the
// second group, it gives group 2 and position 2.
bool MaterialPickerDialog::selectedMaterial(int *group, int *position) const
{
    QTreeWidgetItem *item = m_tree->currentItem();
    if (!item || !item->parent())
        return false;
    *group = m_tree->indexOfTopLevelItem(item->parent()) + 1;
    *position = item->parent()->indexOfChild(item);
    // If the parent is not a top-level item, indexOfTopLevelItem gives -1, the group becomes 0,
    // and the result is false.
    return *group >= 1;
}

// A group outside 1 to 5 does nothing. A position out of range selects the group node itself, so
// -1 selects the group.
void MaterialPickerDialog::select(int group, int position)
{
    QTreeWidgetItem *g = m_tree->topLevelItem(group - 1);
    if (!g)
        return;
    if (position < 0 || position >= g->childCount()) {
        m_tree->setCurrentItem(g);
        return;
    }
    // The group is expanded so that the chosen child can be seen.
    g->setExpanded(true);
    m_tree->setCurrentItem(g->child(position));
}

void MaterialPickerDialog::confirm()
{
    int group = 0, position = 0;
    // Checking OK's state too means that a direct call cannot bypass the enabling rule.
    if (!m_ok->isEnabled() || !selectedMaterial(&group, &position))
        return;
    ReferenceTable &t = m_store.materials(group);
    try {
        // Called before the cursor moves. first() then moveBy(position) lands on row position, so
        // position 0 stays on the first row.
        t.checkBrowseOrPost();
        t.first();
        t.moveBy(position);
        m_layers.appendMaterial(t.asString(QStringLiteral("Name")), t.value(QStringLiteral("Plotnost")),
                                t.value(QStringLiteral("LambdaA")));
    } catch (const TableError &e) {
        if (m_prompt)
            m_prompt->notify(e.message(), QStringLiteral("Ошибка ввода"), PromptIcon::Error);
        return;   // the picker stays open; nothing was appended
    }
    accept();
}

}   // namespace kelvara
