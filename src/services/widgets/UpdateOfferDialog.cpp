/*
 * Shows an update offer in read-only fields. The caller passes an UpdateOffer to fill(), which
 * copies the versions, source address and change list. "Загрузить с сайта" runs openSource(),
 * which parses the source address strictly and opens it through Shell only when
 * HttpTransfer::isWebAddress accepts it. Any other source is quoted to the user in a warning. The
 * dialog stays open either way. "Отменить" rejects.
 */
#include "services/widgets/UpdateOfferDialog.h"

#include "services/DocumentLaunchers.h"
#include "services/HttpTransfer.h"
#include "services/UpdateCommand.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvara {

UpdateOfferDialog::UpdateOfferDialog(UserPrompt &prompt, Shell &shell, QWidget *parent)
    : QDialog(parent), m_prompt(prompt), m_shell(shell)
{
    setObjectName(QStringLiteral("UpdateOfferDialog"));
    setWindowTitle(QStringLiteral("Обновление"));
    setWindowFlag(Qt::Tool);
    setModal(true);

    auto valueField = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        e->setContextMenuPolicy(Qt::NoContextMenu);   // no standard edit menu on the values
        return e;
    };
    auto *heading = new QLabel(QStringLiteral("Обнаружена новая версия программы"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    m_current = valueField("CurrentVersion");
    m_new = valueField("NewVersion");
    m_source = valueField("Source");
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Текущая версия программы:"), m_current);
    form->addRow(QStringLiteral("Новая версия программы:"), m_new);
    form->addRow(QStringLiteral("Источник обновления:"), m_source);

    auto *group = new QGroupBox(QStringLiteral(" Изменения "), this);
    m_changes = new QPlainTextEdit(group);
    m_changes->setObjectName(QStringLiteral("Changes"));
    m_changes->setReadOnly(true);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_changes);

    m_download = new QPushButton(QStringLiteral("Загрузить с сайта"), this);
    m_download->setObjectName(QStringLiteral("DownloadButton"));
    m_cancel = new QPushButton(QStringLiteral("Отменить"), this);
    m_cancel->setObjectName(QStringLiteral("CancelButton"));
    connect(m_download, &QPushButton::clicked, this, &UpdateOfferDialog::openSource);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(m_download);
    row->addWidget(m_cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(form);
    layout->addWidget(group, 1);
    layout->addLayout(row);
    resize(480, 360);
}

void UpdateOfferDialog::fill(const UpdateOffer &offer)
{
    m_current->setText(offer.currentVersion);
    m_new->setText(offer.newVersion);
    m_source->setText(offer.source);
    // Moves the cursor back to the start so a long address shows its scheme and host rather than
    // its tail.
    m_source->setCursorPosition(0);
    m_changes->setPlainText(offer.changes);
}

void UpdateOfferDialog::openSource()
{
    const QString text = m_source->text().trimmed();
    // In strict mode, malformed text gives an invalid URL, and isWebAddress then decides whether
    // it may be opened.
    const QUrl url(text, QUrl::StrictMode);
    if (HttpTransfer::isWebAddress(url)) {
        m_shell.openUrl(url);
        return;
    }
    // The rejected address is quoted exactly as trimmed from the field, so the user sees what was
    // refused.
    m_prompt.notify(QStringLiteral("Источник обновления не является адресом сайта (http или https) и не будет "
                                   "открыт:\n%1")
                        .arg(text),
                    QStringLiteral("Обновление"), PromptIcon::Warning);
}

}   // namespace kelvara
