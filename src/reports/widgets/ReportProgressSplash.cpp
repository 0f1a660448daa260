/*
 * Builds a fixed-size tool window holding an icon and a greyed group box with a wait message.
 * showCentred places it on a screen, shows it and paints it at once.
 */
#include "reports/widgets/ReportProgressSplash.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QStyle>

namespace kelvara {

ReportProgressSplash::ReportProgressSplash(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("SplashWndForm"));
    setWindowTitle(QStringLiteral(" Подготовка отчета..."));
    setFixedSize(415, 72);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 6, 4);
    auto *picture = new QLabel(this);
    picture->setFixedSize(64, 64);
    picture->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(48, 48));
    picture->setAlignment(Qt::AlignCenter);
    row->addWidget(picture);
    auto *box = new QGroupBox(QStringLiteral("  Информация  "), this);
    // Disabling the box greys it and its label.
    box->setEnabled(false);
    auto *boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(8, 2, 8, 4);
    boxRow->addWidget(new QLabel(QStringLiteral("Подождите. Происходит подготовка отчета..."), box));
    row->addWidget(box, 1);
}

void ReportProgressSplash::showCentred()
{
    // Uses the parent's screen, or else the primary screen; if neither exists, the window shows
    // where it already is.
    if (QScreen *s = (parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen())) {
        const QRect a = s->availableGeometry();
        move(a.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
    // Runs the event loop once so the window paints before the caller goes on, while clicks and
    // keys are left queued.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}   // namespace kelvara
