#include "refdata/widgets/TiltCorrectionEditor.h"

#include "refdata/ReferenceStore.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>

namespace kelvara {

namespace {

std::vector<TableColumn> tiltColumns(const ReferenceTable &t)
{
    std::vector<TableColumn> out = ReferenceEditForm::columnsOf(t);
    for (TableColumn &c : out) {
        c.readOnly = true;
        c.width = c.field == u"Ugol" ? 130 : 110;
    }
    return out;
}

}   // namespace

QString TiltCorrectionEditor::sourceText()
{
    return QStringLiteral("Согласно таблице 2.19\r\n"
                          "Коллектив авторов справочника проектировщика\r\n"
                          "Отопление и вентиляция жилых и гражданских зданий.\r\n"
                          "Проектирование. Справочник\r\n");
}

TiltCorrectionEditor::TiltCorrectionEditor(ReferenceStore &store, UserPrompt *prompt, QWidget *parent)
    : ReferenceEditForm(&store.tilt(), tiltColumns(store.tilt()), prompt, parent), m_prompt(prompt)
{
    setObjectName(QStringLiteral("TiltCorrectionEditor"));
    setWindowTitle(QStringLiteral("Коэффициенты коррекции для наклонной поверхности"));
    navigator()->hide();
    setDeleteConfirmation(false);
    m_source = new QPushButton(style()->standardIcon(QStyle::SP_MessageBoxQuestion), QStringLiteral("Источник"), this);
    m_source->setObjectName(QStringLiteral("SourceButton"));
    m_source->setToolTip(QStringLiteral("Источник"));
    m_source->setAutoDefault(false);
    buttonRow()->insertWidget(0, m_source);
    connect(m_source, &QPushButton::clicked, this, [this] {
        if (m_prompt)
            m_prompt->notify(sourceText(), QStringLiteral("Источник"), PromptIcon::Question);
    });
    resize(420, 420);
}

}   // namespace kelvara
