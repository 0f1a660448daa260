/*
 * Shows the tips from tipsOfTheDay(), read once at construction, one at a time in a white panel
 * beside a drawn bulb. The index persists between openings, so each prepare(), which also ticks
 * the start-up box, moves to the tip after the last one shown. "Далее" steps through the list and
 * wraps at the end. done() covers accept, reject and closing from the window frame alike, and
 * writes the box's state as the tips start-up switch.
 */
#include "services/widgets/TipOfTheDayDialog.h"

#include "services/AppSettings.h"
#include "services/TipsOfTheDay.h"

#include <QCheckBox>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvara {

namespace {

// The picture on the left: a lit bulb, drawn so that nothing outside the program is needed.
QPixmap bulbPicture()
{
    // A 64×96 picture inside an 80-pixel-wide label, which leaves a margin around the bulb.
    QPixmap pm(64, 96);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xd0, 0x9a, 0x00), 2));
    p.setBrush(QColor(0xff, 0xd8, 0x4d));
    p.drawEllipse(QRectF(10, 8, 44, 44));
    p.drawRect(QRectF(22, 50, 20, 14));
    p.setBrush(QColor(0x90, 0x90, 0x90));
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(22, 64, 20, 4));
    p.drawRect(QRectF(22, 70, 20, 4));
    p.drawRect(QRectF(26, 76, 12, 5));
    return pm;
}

}   // namespace

TipOfTheDayDialog::TipOfTheDayDialog(AppSettings &settings, QWidget *parent)
    : QDialog(parent), m_settings(settings), m_tips(tipsOfTheDay())
{
    setObjectName(QStringLiteral("TipDialog"));
    setWindowTitle(QStringLiteral("Диалог \"Совет дня\""));
    setModal(true);

    auto *page = new QFrame(this);
    page->setObjectName(QStringLiteral("TipPage"));
    page->setFrameShape(QFrame::StyledPanel);
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    page->setPalette(pal);

    auto *picture = new QLabel(page);
    picture->setPixmap(bulbPicture());
    picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    picture->setFixedWidth(80);
    auto *heading = new QLabel(QStringLiteral("Знаете ли Вы, что..."), page);
    QFont big = heading->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.4);
    heading->setFont(big);
    m_text = new QLabel(page);
    m_text->setObjectName(QStringLiteral("TipText"));
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_text->setMinimumHeight(110);
    auto *textColumn = new QVBoxLayout;
    textColumn->addWidget(heading);
    textColumn->addSpacing(8);
    textColumn->addWidget(m_text, 1);
    auto *pageLayout = new QHBoxLayout(page);
    pageLayout->addWidget(picture);
    pageLayout->addLayout(textColumn, 1);

    m_startUp = new QCheckBox(QStringLiteral("&Показывать диалог при загрузке"), this);
    m_startUp->setObjectName(QStringLiteral("StartUpBox"));
    m_next = new QPushButton(QStringLiteral("&Далее"), this);
    m_next->setObjectName(QStringLiteral("NextButton"));
    m_close = new QPushButton(QStringLiteral("&Закрыть"), this);
    m_close->setObjectName(QStringLiteral("CloseButton"));
    m_close->setDefault(true);
    connect(m_next, &QPushButton::clicked, this, &TipOfTheDayDialog::next);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    auto *row = new QHBoxLayout;
    row->addWidget(m_startUp);
    row->addStretch(1);
    row->addWidget(m_next);
    row->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(page, 1);
    layout->addLayout(row);
    resize(480, 260);
}

QString TipOfTheDayDialog::tipText() const
{
    // The index is -1 before the first next(), and stays -1 with an empty list, so in both cases
    // this returns an empty string.
    return m_index >= 0 && m_index < m_tips.size() ? m_tips.at(m_index) : QString();
}

void TipOfTheDayDialog::prepare()
{
    // Ticked on every opening whatever was stored, so closing without unticking turns the start-up
    // tips back on.
    m_startUp->setChecked(true);
    next();
}

void TipOfTheDayDialog::next()
{
    // With no tips the index stays -1 and the text stays empty.
    if (m_tips.isEmpty())
        return;
    // Cycles through the list. With 3 tips, -1 becomes 0, 0 becomes 1, and 2 wraps back to 0.
    m_index = (m_index + 1) % int(m_tips.size());
    m_text->setText(m_tips.at(m_index));
}

void TipOfTheDayDialog::done(int r)
{
    // Written before the base done(), on every way of closing, since accept, reject and the
    // frame's close all end here.
    m_settings.writeAutoRunTips(m_startUp->isChecked());
    QDialog::done(r);
}

}   // namespace kelvara
