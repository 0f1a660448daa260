#include "refdata/widgets/TStroyTreeForm.h"

#include "platform/UserPrompt.h"
#include "refdata/LayerTable.h"
#include "refdata/ReferenceStore.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kelvara {

TStroyTreeForm::TStroyTreeForm(ReferenceStore &store, LayerTable &layers, UserPrompt *prompt, QWidget *parent)
    : QDialog(parent), m_store(store), m_layers(layers), m_prompt(prompt)
{
    setObjectName(QStringLiteral("TStroyTreeForm"));
    setWindowTitle(QStringLiteral("Список строительных материалов"));
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("TreeView"));
    m_tree->setHeaderHidden(true);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->header()->setStretchLastSection(true);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("OkButton"));
    m_ok->setDefault(true);
    m_ok->setEnabled(false);
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    m_cancel->setObjectName(QStringLiteral("CancelButton"));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ok, &QPushButton::clicked, this, &TStroyTreeForm::confirm);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] {
        int g = 0, p = 0;
        m_ok->setEnabled(selectedMaterial(&g, &p));
    });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        if (item && item->parent() && m_ok->isEnabled())
            m_ok->click();
    });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tree, 1);
    layout->addLayout(buttons);
    resize(720, 560);
}

void TStroyTreeForm::prepare()
{
    m_tree->clear();
    const QIcon groupIcon = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon materialIcon = style()->standardIcon(QStyle::SP_FileIcon);
    for (int g = 1; g <= 5; ++g) {
        auto *group = new QTreeWidgetItem(m_tree, {materialGroupCaption(g)});
        group->setIcon(0, groupIcon);
        const ReferenceTable &t = m_store.materials(g);
        const int name = t.fieldIndex(QStringLiteral("Name"));
        const int lambda = t.fieldIndex(QStringLiteral("LambdaA"));
        for (int r = 0; r < t.rowCount(); ++r) {
            auto *m = new QTreeWidgetItem(group, {materialNodeText(t.valueAt(r, name).toString(),
                                                                    lambda >= 0 ? t.valueAt(r, lambda) : QVariant())});
            m->setIcon(0, materialIcon);
        }
        group->setExpanded(false);
    }
    m_tree->setCurrentItem(m_tree->topLevelItem(0));
    m_ok->setEnabled(false);
    m_tree->setFocus();
}

bool TStroyTreeForm::selectedMaterial(int *group, int *position) const
{
    QTreeWidgetItem *item = m_tree->currentItem();
    if (!item || !item->parent())
        return false;
    *group = m_tree->indexOfTopLevelItem(item->parent()) + 1;
    *position = item->parent()->indexOfChild(item);
    return *group >= 1;
}

void TStroyTreeForm::select(int group, int position)
{
    QTreeWidgetItem *g = m_tree->topLevelItem(group - 1);
    if (!g)
        return;
    if (position < 0 || position >= g->childCount()) {
        m_tree->setCurrentItem(g);
        return;
    }
    g->setExpanded(true);
    m_tree->setCurrentItem(g->child(position));
}

void TStroyTreeForm::confirm()
{
    int group = 0, position = 0;
    if (!m_ok->isEnabled() || !selectedMaterial(&group, &position))
        return;
    ReferenceTable &t = m_store.materials(group);
    try {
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

} // namespace kelvara
