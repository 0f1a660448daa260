/*
 * Shows a prepared report as a zoomable, scrollable column of pages in a modal dialog, and prints
 * or exports it. ReportPageView lays the pages out one under the other at its zoom. It paints only
 * the pages that cross the repaint area, with the same paintReportPage call that printing uses.
 * ReportPreview owns the tool bar, the scroll area and the page spin box. A zoom change goes
 * through the zoom combo box to setZoom, which lays the view out again and scrolls back to the
 * current page. The current page lives in m_current: goToPage sets it, and so does a user scroll,
 * from the page at the middle of the viewport; updatePageBox copies it into the spin box without
 * echoing the change back.
 */
#include "reports/widgets/ReportPreview.h"

#include "platform/UserPrompt.h"
#include "reports/ReportExport.h"
#include "reports/ReportPainter.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace kelvara {

// The pages one under the other at the zoom; only the pages in view are painted.
class ReportPageView : public QWidget {
public:
    // The view holds the report by reference, so the report must outlive it. Pages are laid out at
    // once so the widget has its size before the scroll area takes it.
    explicit ReportPageView(const Report &report, QWidget *parent) : QWidget(parent), m_report(report)
    {
        // paintEvent fills the whole exposed rectangle itself, so Qt does not need to erase the
        // background first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        layoutPages();
    }

    // Scale over the physical size: at 1.0 one millimetre is logicalDpiX/25.4 pixels. A change
    // takes effect only after layoutPages.
    double zoom = 1.0;
    // Pixels above the first page, between pages, below the last page and on each side.
    static constexpr int kGap = 12;

    // Example: at 96 dpi and zoom 1.0 this is 96/25.4 ≈ 3.78, so a 210 mm wide page is about 794
    // px.
    double pixelsPerMm() const { return logicalDpiX() / 25.4 * zoom; }

    // Example: two pages 297 mm high at 3.78 px/mm are 1123 px each, giving tops 12 and 1147 and a
    // total height of 2282. The widget gets a fixed size so the scroll area can size its scroll
    // bars, and at least 100 px so an empty report still shows.
    void layoutPages()
    {
        m_tops.clear();
        const double ppm = pixelsPerMm();
        int y = kGap, w = 0;
        for (const PreparedPage &p : m_report.pages()) {
            m_tops.push_back(y);
            y += int(std::lround(p.sizeMm.height() * ppm)) + kGap;
            w = std::max(w, int(std::lround(p.sizeMm.width() * ppm)));
        }
        m_width = w + 2 * kGap;
        setFixedSize(m_width, std::max(y, 100));
        update();
    }

    // Page i is centred across the widget, and its top comes from m_tops. i must be in range, and
    // layoutPages must have run at the current zoom, because the size is recomputed here while the
    // top is not.
    QRect pageRect(int i) const
    {
        const PreparedPage &p = m_report.pages()[size_t(i)];
        const double ppm = pixelsPerMm();
        const int w = int(std::lround(p.sizeMm.width() * ppm));
        const int h = int(std::lround(p.sizeMm.height() * ppm));
        return QRect((width() - w) / 2, m_tops[size_t(i)], w, h);
    }

    // Returns the last page whose top is at most y + kGap, so a y inside the gap above a page
    // already counts as that page; a y above every page gives 0. Example: with tops 12 and 1147, y
    // = 1140 gives page 1.
    int pageAt(int y) const
    {
        int page = 0;
        for (size_t i = 0; i < m_tops.size(); ++i)
            if (m_tops[i] <= y + kGap)
                page = int(i);
        return page;
    }

protected:
    // The dark fill covers the exposed rectangle first, as the opaque-paint attribute requires.
    // Each page that crosses it then gets a grey shadow offset 3 px, a white sheet and its
    // content.
    void paintEvent(QPaintEvent *e) override
    {
        QPainter p(this);
        p.fillRect(e->rect(), palette().color(QPalette::Dark));
        const int n = int(m_report.pages().size());
        for (int i = 0; i < n; ++i) {
            const QRect r = pageRect(i);
            if (!r.intersects(e->rect()))
                continue;
            p.fillRect(r.translated(3, 3), QColor(70, 70, 70));
            p.fillRect(r, Qt::white);
            paintReportPage(p, m_report.pages()[size_t(i)], i, n, QRectF(r));
        }
    }

private:
    const Report &m_report;
    std::vector<int> m_tops;
    int m_width = 0;
};

namespace {

// Zoom steps in ascending order. They are the first items of the combo box, in the same order, so
// a step's index here is its combo index; zoomBy's searches rely on the ascending order.
const double kZooms[] = {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};

}   // namespace

ReportPreview::ReportPreview(const Report &report, UserPrompt *prompt, const QString &title, QWidget *parent)
    : QDialog(parent), m_report(report), m_prompt(prompt), m_title(title)
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(QStringLiteral("Предварительный просмотр - %1").arg(title));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setModal(true);

    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QAction *printAct = bar->addAction(QIcon::fromTheme(QStringLiteral("document-print")), QStringLiteral("Печать..."),
                                       this, &ReportPreview::print);
    printAct->setShortcut(QKeySequence::Print);
    printAct->setToolTip(QStringLiteral("Печать (Ctrl+P)"));
    QAction *exportAct = bar->addAction(style()->standardIcon(QStyle::SP_DriveFDIcon), QStringLiteral("Экспорт..."),
                                        this, [this] { exportReport(); });
    exportAct->setShortcut(QKeySequence::Save);
    exportAct->setToolTip(QStringLiteral("Экспорт в PDF, HTML, ODT или RTF (Ctrl+S)"));
    bar->addSeparator();

    QAction *zoomOut = bar->addAction(QStringLiteral("−"), this, [this] { zoomBy(-1); });
    zoomOut->setShortcut(QKeySequence::ZoomOut);
    zoomOut->setToolTip(QStringLiteral("Уменьшить"));
    m_zoomBox = new QComboBox(bar);
    for (double z : kZooms)
        m_zoomBox->addItem(QStringLiteral("%1 %").arg(int(z * 100)), z);
    m_zoomBox->addItem(QStringLiteral("По ширине страницы"), -1.0);
    m_zoomBox->addItem(QStringLiteral("Страница целиком"), -2.0);
    m_zoomBox->setToolTip(QStringLiteral("Масштаб"));
    m_zoomBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    bar->addWidget(m_zoomBox);
    QAction *zoomIn = bar->addAction(QStringLiteral("+"), this, [this] { zoomBy(1); });
    zoomIn->setShortcuts({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    zoomIn->setToolTip(QStringLiteral("Увеличить"));
    bar->addSeparator();

    // Adds an icon-only action with a tool tip, connected to fn, and returns it so the caller can
    // set its shortcut.
    auto nav = [&](QStyle::StandardPixmap icon, const QString &tip, auto fn) {
        QAction *a = bar->addAction(style()->standardIcon(icon), QString(), this, fn);
        a->setToolTip(tip);
        return a;
    };
    nav(QStyle::SP_MediaSkipBackward, QStringLiteral("Первая страница (Home)"), [this] {
        goToPage(0);
    })->setShortcut(Qt::Key_Home);
    nav(QStyle::SP_MediaSeekBackward, QStringLiteral("Предыдущая страница (Ctrl+PgUp)"), [this] {
        goToPage(currentPage() - 1);
    })->setShortcut(Qt::CTRL | Qt::Key_PageUp);
    m_pageBox = new QSpinBox(bar);
    // The upper bound is at least 1 so the range stays valid for an empty report.
    m_pageBox->setRange(1, std::max(1, pageCount()));
    m_pageBox->setToolTip(QStringLiteral("Номер страницы"));
    bar->addWidget(m_pageBox);
    m_pageCount = new QLabel(QStringLiteral(" из %1 ").arg(pageCount()), bar);
    bar->addWidget(m_pageCount);
    nav(QStyle::SP_MediaSeekForward, QStringLiteral("Следующая страница (Ctrl+PgDn)"), [this] {
        goToPage(currentPage() + 1);
    })->setShortcut(Qt::CTRL | Qt::Key_PageDown);
    nav(QStyle::SP_MediaSkipForward, QStringLiteral("Последняя страница (End)"), [this] {
        goToPage(pageCount() - 1);
    })->setShortcut(Qt::Key_End);
    bar->addSeparator();
    QAction *closeAct = bar->addAction(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("Закрыть"),
                                       this, &QDialog::reject);
    closeAct->setToolTip(QStringLiteral("Закрыть (Esc)"));

    m_view = new ReportPageView(report, this);
    m_view->setBackgroundRole(QPalette::Dark);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_view);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setFocusPolicy(Qt::StrongFocus);
    // The filter on the viewport sees Ctrl+wheel before the scroll area scrolls with it.
    m_scroll->viewport()->installEventFilter(this);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(bar);
    lay->addWidget(m_scroll, 1);

    // Selected before the handler is connected, so this does not call setZoom; the view already
    // starts at zoom 1.0.
    m_zoomBox->setCurrentIndex(3);   // 100 %
    connect(m_zoomBox, &QComboBox::currentIndexChanged, this, [this](int i) {
        const double z = m_zoomBox->itemData(i).toDouble();
        if (z > 0) {
            setZoom(z);
            return;
        }
        if (pageCount() == 0)
            return;
        // fit the current page to the width or the whole page into the view
        const PreparedPage &p = m_report.pages()[size_t(currentPage())];
        const double ppm100 = m_view->logicalDpiX() / 25.4;
        const QSize vp = m_scroll->viewport()->size() - QSize(2 * ReportPageView::kGap + 4, 2 * ReportPageView::kGap);
        double fit = vp.width() / (p.sizeMm.width() * ppm100);
        if (z < -1.5)
            fit = std::min(fit, vp.height() / (p.sizeMm.height() * ppm100));
        // The 0.1 floor keeps the zoom positive when the viewport is tiny.
        setZoom(std::max(0.1, fit));
    });
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int v) {
        // The spin box counts from 1. The check skips the jump when the box already shows the
        // current page.
        if (v - 1 != currentPage())
            goToPage(v - 1);
    });
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // goToPage sets m_scrolling around its own scroll, so that scroll does not work out the
        // page again from the middle of the view, which could land on a neighbouring page.
        if (m_scrolling || pageCount() == 0)
            return;
        // the page in the middle of the view, once the user scrolls
        m_current = m_view->pageAt(value + m_scroll->viewport()->height() / 2);
        updatePageBox();
    });

    // 1000×760 is used without a parent. With a parent, the dialog is 40 px smaller than the
    // parent's window each way, but not below 640×480.
    resize(1000, 760);
    if (parent) {
        const QRect pg = parent->window()->geometry();
        resize(std::max(640, pg.width() - 40), std::max(480, pg.height() - 40));
    }
    // The scroll area gets focus so PgUp and PgDn scroll the pages.
    m_scroll->setFocus();
}

bool ReportPreview::eventFilter(QObject *watched, QEvent *event)
{
    // Ctrl+wheel zooms one step per event, whatever the size of the delta. The event is swallowed
    // even when the vertical delta is zero, so the scroll area never scrolls on Ctrl+wheel; any
    // other wheel event passes on.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        auto *w = static_cast<QWheelEvent *>(event);
        if (w->modifiers() & Qt::ControlModifier) {
            if (w->angleDelta().y() != 0)
                zoomBy(w->angleDelta().y() > 0 ? 1 : -1);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

double ReportPreview::zoom() const { return m_view->zoom; }

// The page is read before the layout changes, because every top moves with the zoom; goToPage then
// scrolls back to it. The combo box is not updated here.
void ReportPreview::setZoom(double zoom)
{
    const int page = currentPage();
    m_view->zoom = zoom;
    m_view->layoutPages();
    goToPage(page);
}

// Moves to the nearest step above or below the current zoom, with a tolerance of 1e-6; past either
// end the zoom stays as it is. Example: from a fitted 1.22, +1 gives 1.25 and -1 gives 1.0. find
// matches exactly, because z was copied from the array. When z is a step, selecting its item
// applies it through the combo handler; otherwise setZoom applies it directly.
void ReportPreview::zoomBy(int steps)
{
    double z = zoom();
    if (steps > 0) {
        for (double k : kZooms)
            if (k > z + 1e-6) {
                z = k;
                break;
            }
    } else {
        for (auto it = std::rbegin(kZooms); it != std::rend(kZooms); ++it)
            if (*it < z - 1e-6) {
                z = *it;
                break;
            }
    }
    const int idx = int(std::find(std::begin(kZooms), std::end(kZooms), z) - std::begin(kZooms));
    if (idx < int(std::size(kZooms)))
        m_zoomBox->setCurrentIndex(idx);
    else
        setZoom(z);
}

int ReportPreview::pageCount() const { return int(m_report.pages().size()); }

// Clamped into 0..pageCount()-1, and 0 for an empty report, so a caller that has checked pageCount
// can index pages() with it.
int ReportPreview::currentPage() const { return pageCount() == 0 ? 0 : std::clamp(m_current, 0, pageCount() - 1); }

void ReportPreview::goToPage(int page)
{
    if (pageCount() == 0)
        return;
    // Clamping keeps the first, last, previous and next actions in place at the ends. The scroll
    // value puts the viewport's top kGap above the page, so page 0 maps to 0; the scroll bar
    // limits the value to its own range.
    m_current = std::clamp(page, 0, pageCount() - 1);
    m_scrolling = true;
    m_scroll->verticalScrollBar()->setValue(m_view->pageRect(m_current).top() - ReportPageView::kGap);
    m_scrolling = false;
    updatePageBox();
}

void ReportPreview::updatePageBox()
{
    // Blocking valueChanged stops the spin box handler from calling goToPage again.
    const QSignalBlocker block(m_pageBox);
    m_pageBox->setValue(currentPage() + 1);
}

// Returns false when there is no prompt, when the user cancels, or when the export throws
// ReportError.
bool ReportPreview::exportReport()
{
    if (!m_prompt)
        return false;
    static const ReportFormat formats[] = {ReportFormat::Pdf, ReportFormat::Html, ReportFormat::Odt, ReportFormat::Rtf};
    static const char *suffixes[] = {"pdf", "html", "odt", "rtf"};
    FileChoice c;
    c.title = QStringLiteral("Экспорт отчета");
    c.filter = QStringLiteral("Документ PDF (*.pdf)|*.pdf|Веб-страница HTML (*.html)|*.html|"
                              "Текст OpenDocument (*.odt)|*.odt|Документ RTF (*.rtf)|*.rtf");
    c.defaultSuffix = QStringLiteral("pdf");
    // The title becomes the suggested file name, with every character from the list replaced by
    // '_'. Example: "Отчет 1/2" becomes "Отчет 1_2.pdf".
    QString name = m_title;
    for (QChar &ch : name)   // characters a file name cannot hold
        if (QStringLiteral("/\\:*?\"<>|").contains(ch))
            ch = u'_';
    c.initialName = name + QStringLiteral(".pdf");
    int filter = 0;
    QString path = m_prompt->chooseSaveFileAndFilter(c, &filter);
    if (path.isEmpty())
        return false;
    // The filter index is clamped so it can index formats and suffixes. An extension that
    // reportFormatOf recognises decides the format; otherwise the chosen filter's suffix is
    // appended and its format is used.
    filter = std::clamp(filter, 0, 3);
    std::optional<ReportFormat> format = reportFormatOf(path);
    if (!format) {
        path += u'.' + QLatin1String(suffixes[filter]);
        format = formats[filter];
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        kelvara::exportReport(m_report.pages(), path, *format, m_title);
    } catch (const ReportError &e) {
        QApplication::restoreOverrideCursor();
        m_prompt->notify(e.message(), QStringLiteral("Ошибка"), PromptIcon::Error);
        return false;
    }
    QApplication::restoreOverrideCursor();
    // Emitted only after a successful export, before the prompt reports the written file.
    emit exported(path);
    m_prompt->fileWritten(path, c.title);
    return true;
}

void ReportPreview::print()
{
    if (pageCount() == 0)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_title);
    printer.setFullPage(true);
    // Starts the dialog with every page selected.
    printer.setFromTo(1, pageCount());
    QPrintDialog dlg(&printer, this);
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dlg.exec() != QDialog::Accepted)
        return;
    int from = 1, to = pageCount();
    // A fromPage of 0 means no range was entered. The last page is capped at pageCount.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = printer.fromPage();
        to = std::min(printer.toPage(), pageCount());
    }
    // QPageSize takes the portrait dimensions, so a landscape page's size is transposed and the
    // orientation given separately. Zero margins with a full-page printer let each page cover the
    // whole sheet.
    auto layoutOf = [](const PreparedPage &pg) {
        const QSizeF portrait = pg.landscape ? pg.sizeMm.transposed() : pg.sizeMm;
        return QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
                           pg.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
    };
    // The first page's layout is set before begin opens the first sheet. Each later page sets its
    // layout before newPage, so mixed orientations print correctly.
    printer.setPageLayout(layoutOf(m_report.pages()[size_t(from - 1)]));
    QPainter p;
    if (!p.begin(&printer)) {
        if (m_prompt)
            m_prompt->notify(QStringLiteral("Не удается начать печать."), QStringLiteral("Ошибка"), PromptIcon::Error);
        return;
    }
    for (int i = from - 1; i < to; ++i) {
        if (i > from - 1) {
            printer.setPageLayout(layoutOf(m_report.pages()[size_t(i)]));
            printer.newPage();
        }
        // The target is the full sheet in device pixels at the printer's resolution, with its
        // origin at 0,0.
        const QRectF paper = printer.pageLayout().fullRectPixels(printer.resolution());
        paintReportPage(p, m_report.pages()[size_t(i)], i, pageCount(), QRectF(QPointF(0, 0), paper.size()));
    }
    p.end();
}

}   // namespace kelvara
