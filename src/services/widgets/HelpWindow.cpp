/*
 * A separate top-level help window: a tool row for back, forward and contents above a browser that
 * opens local HTML pages. showPage() checks that the file exists, splits off an optional
 * "#fragment", and clears the history only when a different page is asked for. Any link to a local
 * picture is wrapped in a small HTML page instead of being shown as raw text. Links outside the
 * help are handed to the system.
 */
#include "services/widgets/HelpWindow.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeySequence>
#include <QShortcut>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace kelvara {

namespace {

// A browser that shows a linked picture (a lesson's screenshot) as a page holding the picture,
// scaled down to the window's width, where QTextBrowser would show the file's bytes as text.
class HelpBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

    // Only HTML requests for local picture files are replaced; all others go to QTextBrowser.
    QVariant loadResource(int type, const QUrl &name) override
    {
        if (type == QTextDocument::HtmlResource && isPicture(name)) {
            const QSize size = QImageReader(name.toLocalFile()).size();
            // room is the viewport width less 40, at least 200. With a 700-pixel viewport, room is
            // 660: a 1000-pixel-wide picture gets width="660", and a 500-pixel one keeps its own
            // size. An unreadable size adds no width.
            const int room = std::max(200, viewport()->width() - 40);
            const QString width =
                size.isValid() && size.width() > room ? QStringLiteral(" width=\"%1\"").arg(room) : QString();
            // The file name and the URL are HTML-escaped before going into the title and the src.
            return QStringLiteral("<html><head><title>%1</title></head><body><p><img src=\"%2\"%3></p></body></html>")
                .arg(name.fileName().toHtmlEscaped(), name.toString(QUrl::FullyEncoded).toHtmlEscaped(), width);
        }
        return QTextBrowser::loadResource(type, name);
    }

private:
    static bool isPicture(const QUrl &url)
    {
        if (!url.isLocalFile())
            return false;
        // The suffix is lower-cased and checked against the formats QImageReader can read, so
        // "shot.PNG" counts when PNG is supported.
        const QString suffix = QFileInfo(url.toLocalFile()).suffix().toLower();
        return QImageReader::supportedImageFormats().contains(suffix.toLatin1());
    }
};

}   // namespace

// Qt::Window makes this a separate top-level window even when it has a parent.
HelpWindow::HelpWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Справка - Kelvara версия 1.2"));

    m_browser = new HelpBrowser(this);
    m_browser->setObjectName(QStringLiteral("HelpBrowser"));
    m_browser->setOpenExternalLinks(true);

    auto button = [this](const QString &text, const QString &tip) {
        auto *b = new QToolButton(this);
        b->setText(text);
        b->setToolTip(tip);
        b->setAutoRaise(true);
        return b;
    };
    QToolButton *back = button(QStringLiteral("◀ Назад"), QStringLiteral("Назад (Alt+Влево)"));
    QToolButton *forward = button(QStringLiteral("Вперед ▶"), QStringLiteral("Вперед (Alt+Вправо)"));
    QToolButton *home = button(QStringLiteral("Содержание"), QStringLiteral("Содержание справки"));
    // Both buttons start disabled; the browser's availability signals then enable and disable
    // them.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(back, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(forward, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
    connect(home, &QToolButton::clicked, this, [this] {
        // Falls back to the browser's home page when m_contents is empty or names no existing
        // file.
        if (m_contents.isEmpty() || !QFileInfo(m_contents).isFile())
            m_browser->home();
        else
            m_browser->setSource(QUrl::fromLocalFile(QFileInfo(m_contents).absoluteFilePath()));
    });
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QWidget::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QWidget::setEnabled);
    new QShortcut(QKeySequence::Close, this, this, &QWidget::close);

    auto *bar = new QHBoxLayout;
    bar->addWidget(back);
    bar->addWidget(forward);
    bar->addWidget(home);
    bar->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(bar);
    layout->addWidget(m_browser, 1);
    resize(820, 640);
}

bool HelpWindow::showPage(const QString &page)
{
    // Only the first '#' splits the page: "help/index.html#start" opens "help/index.html" at
    // "start".
    const qsizetype hash = page.indexOf(QLatin1Char('#'));
    const QString file = hash < 0 ? page : page.left(hash);
    // A missing file returns false without showing the window.
    if (!QFileInfo(file).isFile())
        return false;
    QUrl url = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
    if (hash >= 0)
        url.setFragment(page.mid(hash + 1));
    // m_home holds the whole URL, fragment included. Asking for the same page again keeps the
    // history and the scroll position, and only brings the window forward.
    if (m_home != url.toString()) {
        m_home = url.toString();
        m_browser->clearHistory();
        m_browser->setSource(url);
    }
    show();
    raise();
    activateWindow();
    return true;
}

}   // namespace kelvara
