/*
 * Shows the room's hourly gains through windows, walls and roof as three lines in a modal dialog.
 * Its File menu saves the picture, copies it to the clipboard or closes the dialog. showFor takes
 * the room name from the table's current row, fill puts the three profiles on one shared value
 * scale, and exec shows the dialog. Clicking a legend entry hides or shows its line while the
 * entry stays, dimmed. Saving goes through the chart-image functions with the room name as the
 * initial file name. Copying puts a bitmap and an SVG picture on the clipboard and reports the
 * outcome through the prompt.
 */
#include "calc/widgets/GainDiagramDialog.h"

#include "calc/widgets/ChartImage.h"
#include "calc/widgets/ChartScale.h"
#include "platform/AppInfo.h"
#include "platform/Table.h"
#include "platform/UserPrompt.h"

#include <QBarCategoryAxis>
#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QGraphicsLayout>
#include <QGuiApplication>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QSvgGenerator>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kelvara {

const QString GainDiagramDialog::kCopied = QStringLiteral("Диаграмма скопирована в буфер обмена");
const QString GainDiagramDialog::kCopyFailed = QStringLiteral("Не удалось скопировать в буфер обмена");

namespace {

// A square point marker in the colour of the series.
QImage squareMarker(const QColor &colour)
{
    // 9 by 9 pixels, the marker size the series are given; the rectangle 0..8 runs along the
    // outermost pixels in a darker shade.
    QImage image(9, 9, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    QPainter p(&image);
    p.setPen(colour.darker(150));
    p.drawRect(0, 0, 8, 8);
    return image;
}

// Renders the view at its current size into an SVG document held in memory, the vector copy
// copyToClipboard offers.
QByteArray svgOf(QChartView *view)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(view->size());
    generator.setViewBox(view->rect());
    generator.setTitle(QStringLiteral("Диаграмма теплопритоков"));
    QPainter painter(&generator);
    view->render(&painter, QRectF(view->rect()), view->rect());
    painter.end();
    return bytes;
}

}   // namespace

QString GainDiagramDialog::seriesTitle(int i)
{
    // i must lie in 0..kSeriesCount-1; the order of windows, walls and roof matches the colours
    // and the arrays in fill.
    static const QString titles[kSeriesCount] = {QStringLiteral("Окна"), QStringLiteral("Стены"),
                                                 QStringLiteral("Кровля")};
    return titles[i];
}

QColor GainDiagramDialog::seriesColour(int i)
{
    static const QColor colours[kSeriesCount] = {QColor(255, 0, 0), QColor(128, 0, 128), QColor(255, 0, 255)};
    return colours[i];
}

// Example: hourLabel(6) gives "6ч."; the category labels and the axis range use the same text.
QString GainDiagramDialog::hourLabel(int hour) { return QString::number(hour) + QStringLiteral("ч."); }

GainDiagramDialog::GainDiagramDialog(UserPrompt *prompt, QWidget *parent) : QDialog(parent), m_prompt(prompt)
{
    setWindowTitle(QStringLiteral("Диаграмма теплопритоков"));
    resize(900, 560);

    m_menuBar = new QMenuBar(this);
    QMenu *file = m_menuBar->addMenu(QStringLiteral("Файл"));
    m_saveAction = file->addAction(QStringLiteral("Сохранить как..."));
    m_copyAction = file->addAction(QStringLiteral("Копировать в буфер обмена"));
    file->addSeparator();
    m_closeAction = file->addAction(QStringLiteral("Закрыть"));
    connect(m_saveAction, &QAction::triggered, this, [this] { saveAs(); });
    connect(m_copyAction, &QAction::triggered, this, [this] { copyToClipboard(); });
    connect(m_closeAction, &QAction::triggered, this, &QDialog::reject);

    auto *chart = new QChart;
    chart->setBackgroundRoundness(0);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setLocalizeNumbers(true);
    chart->setMargins(QMargins(6, 6, 12, 6));

    // A category axis places points by index, not by hour, so fill uses x = k.
    m_axisX = new QBarCategoryAxis;
    QStringList hours;
    for (int k = 0; k < kHourSlots; ++k)
        hours << hourLabel(kFirstHour + k);
    m_axisX->append(hours);
    m_axisY = new QValueAxis;
    m_axisY->setTitleText(QStringLiteral("Теплопритоки, Вт"));
    m_axisY->setLabelFormat(QStringLiteral("%.0f"));
    m_axisX->setGridLineColor(QColor(225, 225, 225));
    m_axisY->setGridLineColor(QColor(215, 215, 215));
    chart->addAxis(m_axisX, Qt::AlignBottom);
    chart->addAxis(m_axisY, Qt::AlignLeft);

    for (int i = 0; i < kSeriesCount; ++i) {
        auto *s = new QLineSeries;
        s->setName(seriesTitle(i));
        QColor ribbon = seriesColour(i);
        ribbon.setAlpha(190);   // partly transparent, so crossing lines stay visible
        s->setPen(QPen(ribbon, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        s->setColor(seriesColour(i));
        s->setPointsVisible(true);
        // The light marker replaces the default round point with the square image.
        s->setLightMarker(squareMarker(seriesColour(i)));
        s->setMarkerSize(9);
        chart->addSeries(s);
        s->attachAxis(m_axisX);
        s->attachAxis(m_axisY);
        m_series[i] = s;
    }

    QLegend *legend = chart->legend();
    legend->setAlignment(Qt::AlignBottom);
    legend->setMarkerShape(QLegend::MarkerShapeRectangle);
    QFont legendFont = legend->font();
    legendFont.setPointSizeF(10);
    legend->setFont(legendFont);
    legend->setToolTip(QStringLiteral("Щелчок по названию скрывает или показывает линию"));
    for (int i = 0; i < kSeriesCount; ++i) {
        const auto markers = legend->markers(m_series[i]);
        // Each marker toggles its own series; i is captured by value, one per series.
        for (QLegendMarker *m : markers)
            connect(m, &QLegendMarker::clicked, this, [this, i] { setSeriesShown(i, !m_series[i]->isVisible()); });
    }

    m_view = new QChartView(chart, this);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setFrameShape(QFrame::NoFrame);
    chart->layout()->setContentsMargins(0, 0, 0, 0);

    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(m_menuBar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}

GainDiagramDialog::~GainDiagramDialog() = default;

QChart *GainDiagramDialog::chart() const { return m_view->chart(); }

void GainDiagramDialog::showFor(const HeatGainState &state, const Table &room)
{
    // Cleared first, so a room without a current row or an R_NAME field keeps no name from an
    // earlier call.
    m_roomName.clear();
    if (room.hasCurrent() && room.hasField(QStringLiteral("R_NAME")))
        m_roomName = room.asString(QStringLiteral("R_NAME")).trimmed();
    fill(state);
    // exec blocks until the dialog is closed.
    exec();
}

void GainDiagramDialog::fill(const HeatGainState &state)
{
    const HourlyProfile *arrays[kSeriesCount] = {&state.WindowHourlyGains, &state.WallHourlyGains,
                                                 &state.RoofHourlyGains};
    // One lo/hi pair over all three profiles, starting at 0, so the lines share a scale that
    // includes zero, with up to eight intervals.
    double lo = 0;
    double hi = 0;
    for (int i = 0; i < kSeriesCount; ++i) {
        QList<QPointF> points;
        for (int k = 0; k < kHourSlots; ++k) {
            const double v = (*arrays[i])[size_t(k)];
            points.append(QPointF(k, v));
            if (std::isfinite(v)) {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        }
        m_series[i]->replace(points);
    }
    applyNiceScale(m_axisY, lo, hi, 8);
    // A category axis takes its range as labels: the first and last hour.
    m_axisX->setRange(hourLabel(kFirstHour), hourLabel(kFirstHour + kHourSlots - 1));
}

void GainDiagramDialog::setSeriesShown(int i, bool shown)
{
    m_series[i]->setVisible(shown);
    // The legend entry stays and reads as unticked: dimmed and struck through.
    for (QLegendMarker *m : chart()->legend()->markers(m_series[i])) {
        // Kept visible so the entry can be clicked again to show the line.
        m->setVisible(true);
        QFont f = m->font();
        f.setStrikeOut(!shown);
        m->setFont(f);
        QColor text = chart()->legend()->labelColor();
        // Label alpha 0.45 and fill alpha 0.2 dim a hidden entry; shown restores full alpha and a
        // darker outline.
        text.setAlphaF(shown ? 1.0 : 0.45);
        m->setLabelBrush(text);
        QColor fill = seriesColour(i);
        fill.setAlphaF(shown ? 1.0 : 0.2);
        m->setBrush(fill);
        m->setPen(QPen(shown ? seriesColour(i).darker(130) : QColor(160, 160, 160)));
    }
}

QString GainDiagramDialog::saveAs() { return chartimage::saveWithPrompt(m_view, m_prompt, m_roomName); }

bool GainDiagramDialog::copyToClipboard()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // A missing clipboard or a null image skips the copy and reports failure.
    const QImage image = chartimage::render(m_view);
    bool ok = clipboard && !image.isNull();
    if (ok) {
        // A bitmap for every program, and the vector picture for those that take SVG.
        auto *data = new QMimeData;
        data->setImageData(image);
        data->setData(QStringLiteral("image/svg+xml"), svgOf(m_view));
        // The clipboard takes ownership of the mime data.
        clipboard->setMimeData(data);
        // Reading back confirms the clipboard holds an image before success is reported.
        const QMimeData *back = clipboard->mimeData();
        ok = back && back->hasImage();
    }
    // Without a prompt the outcome is only returned.
    if (m_prompt)
        m_prompt->notify(ok ? kCopied : kCopyFailed, programName(), ok ? PromptIcon::Information : PromptIcon::Warning);
    return ok;
}

QString GainDiagramDialog::withExtension(const QString &fileName, const QString &ext)
{
    // Bound to this dialog's view, the same rule the save dialog uses.
    return chartimage::withExtension(fileName, ext);
}

bool GainDiagramDialog::saveImage(const QString &fileName, const QString &format) const
{
    return chartimage::save(m_view, fileName, format);
}

}   // namespace kelvara
