/*
 * Lets the user pick a glazing, wall or roof entry and copies it into the room through
 * copyEnvelope. prepare() must run first: it stores the kind and target, sets the tree's columns
 * for that kind and rebuilds the tree from the matching catalog. confirm() uses the stored kind,
 * target and selected position, then closes the picker.
 */
#include "refdata/widgets/EnvelopeKindPicker.h"

#include "platform/Table.h"
#include "platform/UserPrompt.h"
#include "refdata/widgets/CatalogTree.h"

#include <QPushButton>

namespace kelvara {

EnvelopeKindPicker::EnvelopeKindPicker(Table &glazing, Table &walls, Table &roofs, Table &room, UserPrompt *prompt,
                                       QWidget *parent)
    : CatalogPickerDialog(QStringLiteral("EnvelopeKindPicker"), QStringLiteral("Выбор типа ограждения"),
                          QStringLiteral("ОК"), 480, parent),
      m_glazing(glazing),
      m_walls(walls),
      m_roofs(roofs),
      m_room(room),
      m_prompt(prompt)
{}

// A kind outside the three gives an empty caption.
QString EnvelopeKindPicker::rootCaption(EnvelopeKind kind)
{
    switch (kind) {
    case EnvelopeKind::Glazing:
        return QStringLiteral("Окна");
    case EnvelopeKind::Walls:
        return QStringLiteral("Стены");
    case EnvelopeKind::Roof:
        return QStringLiteral("Кровля");
    }
    return QString();
}

// Roof, and any value not matched above, selects the roof catalog.
Table &EnvelopeKindPicker::catalog() const
{
    switch (m_kind) {
    case EnvelopeKind::Glazing:
        return m_glazing;
    case EnvelopeKind::Walls:
        return m_walls;
    case EnvelopeKind::Roof:
        break;
    }
    return m_roofs;
}

// A glazing gets three value columns; walls and roofs share K_TP and MASSA_UD, whose tool tips
// differ only in naming the wall or the roof.
std::vector<CatalogColumn> EnvelopeKindPicker::columns(EnvelopeKind kind)
{
    const QString k = QStringLiteral("K, Вт/(м²·°C)");
    switch (kind) {
    case EnvelopeKind::Glazing:
        return {{QStringLiteral("Teploperedacha"), k,
                 QStringLiteral("Коэффициент теплопередачи для остекления, Вт/(м²·°C)")},
                {QStringLiteral("Teplopropuskanie"), QStringLiteral("Kα"),
                 QStringLiteral("Коэффициент теплопропускания заполнения светового проема Kα относительно "
                                "одинарного прозрачного остекления (из g стеклопакета: g ⁄ 0,87)")},
                {QStringLiteral("Kzatenenija"), QStringLiteral("Затенение"),
                 QStringLiteral("Коэффициент затенения стекол переплетами рам")}};
    case EnvelopeKind::Walls:
    case EnvelopeKind::Roof:
        break;
    }
    const bool walls = kind == EnvelopeKind::Walls;
    return {{QStringLiteral("K_TP"), k,
             walls ? QStringLiteral("Коэффициент теплопередачи стены, Вт/(м²·°C), при ветре проекта")
                   : QStringLiteral("Коэффициент теплопередачи кровли, Вт/(м²·°C), при ветре проекта")},
            {QStringLiteral("MASSA_UD"), QStringLiteral("Масса, кг/м²"),
             walls ? QStringLiteral("Удельный вес конструкции стены, кг/м²")
                   : QStringLiteral("Удельный вес конструкции кровли, кг/м²")}};
}

// The kind is stored before rebuildTree because catalog() chooses the table from m_kind.
void EnvelopeKindPicker::prepare(EnvelopeKind kind, int target)
{
    m_kind = kind;
    m_target = target;
    tree()->setColumns(kind == EnvelopeKind::Glazing ? QStringLiteral("Заполнение светового проема")
                                                     : QStringLiteral("Наименование ограждения"),
                       columns(kind));
    rebuildTree(catalog(), rootCaption(kind));
}

void EnvelopeKindPicker::confirm()
{
    // Guarded again because confirm() can be called without the button.
    if (!okButton()->isEnabled() || selectedPosition() < 0)
        return;
    try {
        // A TableAbort is ignored and a TableError is reported, and in both cases accept() still
        // closes the picker; any other exception leaves before accept().
        copyEnvelope(catalog(), selectedPosition(), m_kind, m_target, m_room);
    } catch (const TableAbort &) {
    } catch (const TableError &e) {
        if (m_prompt)
            m_prompt->notify(e.message(), QStringLiteral("Ошибка"), PromptIcon::Error);
    }
    accept();
}

}   // namespace kelvara
