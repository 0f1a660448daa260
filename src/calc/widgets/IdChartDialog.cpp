/*
 * Shows the I-d chart and saves it as PNG or SVG. The canvas keeps a copy of the chart data and
 * paints it with paintIdChart on every paint event, and fill puts new data and the subject into
 * the title. Each export asks the UserPrompt for a file and renders the stored data at 1600 × 1100
 * into memory. The bytes then go through writeFileDurably, and any failure is reported through the
 * prompt.
 */
#include "calc/widgets/IdChartDialog.h"

#include "platform/DurableFile.h"
#include "platform/UserPrompt.h"

#include <QBuffer>
#include <QDialogButtonBox>
#include <QDir>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QSvgGenerator>
#include <QVBoxLayout>

namespace kelvara {

IdChartCanvas::IdChartCanvas(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("IdChartCanvas"));
    setMinimumSize(640, 440);
    // Qt does not erase the widget before paintEvent, so what paintIdChart draws over rect() is
    // the canvas's whole picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void IdChartCanvas::setData(const IdChartData &data)
{
    // Stores a copy and schedules a repaint; savePng and saveSvg later read this same stored data
    // through data().
    m_data = data;
    update();
}

void IdChartCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintIdChart(p, QRectF(rect()), m_data);
}

IdChartDialog::IdChartDialog(UserPrompt *prompt, QWidget *parent) : QDialog(parent), m_prompt(prompt)
{
    setObjectName(QStringLiteral("IdChartDialog"));
    setWindowTitle(QStringLiteral("I-d диаграмма"));
    setSizeGripEnabled(true);
    m_canvas = new IdChartCanvas(this);
    m_png = new QPushButton(QStringLiteral("Сохранить PNG..."), this);
    m_png->setObjectName(QStringLiteral("SavePngButton"));
    m_svg = new QPushButton(QStringLiteral("Сохранить SVG..."), this);
    m_svg->setObjectName(QStringLiteral("SaveSvgButton"));
    auto *close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("CloseButton"));
    // Enter in the dialog closes it rather than starting an export.
    close->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_png);
    buttons->addWidget(m_svg);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_canvas, 1);
    layout->addLayout(buttons);
    connect(m_png, &QPushButton::clicked, this, &IdChartDialog::exportPng);
    connect(m_svg, &QPushButton::clicked, this, &IdChartDialog::exportSvg);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    resize(960, 600);
}

void IdChartDialog::fill(const IdChartData &data)
{
    // The subject also ends up in the SVG's title, which saveSvg takes from windowTitle().
    setWindowTitle(QStringLiteral("I-d диаграмма: %1").arg(data.subject));
    m_canvas->setData(data);
}

void IdChartDialog::failed(const QString &path, const QString &why)
{
    // Without a prompt the failure goes unreported, and the caller still gets false.
    if (m_prompt)
        m_prompt->notify(
            QStringLiteral("Не удалось сохранить диаграмму в файл \"%1\": %2").arg(QDir::toNativeSeparators(path), why),
            QStringLiteral("Ошибка"), PromptIcon::Error);
}

bool IdChartDialog::write(const QString &path, const QByteArray &bytes)
{
    // Only FileWriteError becomes a notice and false; any other exception passes on to the caller.
    try {
        writeFileDurably(path, bytes);
    } catch (const FileWriteError &e) {
        failed(path, e.message());
        return false;
    }
    return true;
}

bool IdChartDialog::savePng(const QString &path)
{
    // Rendered at the fixed export size, not the on-screen size, and encoded in memory, so a
    // failed encoding never touches the target file.
    const QImage image = renderIdChart(m_canvas->data(), QSize(kPngWidth, kPngHeight));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        failed(path, QStringLiteral("изображение не сформировано"));
        return false;
    }
    return write(path, bytes);
}

bool IdChartDialog::saveSvg(const QString &path)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(QSize(kPngWidth, kPngHeight));
    svg.setViewBox(QRect(0, 0, kPngWidth, kPngHeight));
    svg.setTitle(windowTitle());
    svg.setDescription(QStringLiteral("Kelvara"));
    {
        QPainter p(&svg);
        paintIdChart(p, QRectF(0, 0, kPngWidth, kPngHeight), m_canvas->data());
    }
    buffer.close();
    return write(path, bytes);
}

QString IdChartDialog::chooseFile(const QString &filter, const QString &suffix)
{
    // With no prompt there is no file dialog, so the exports do nothing; it also means m_prompt is
    // set whenever exportPng or exportSvg gets a path.
    if (!m_prompt)
        return {};
    return m_prompt->chooseSaveFile({QStringLiteral("Сохранить диаграмму"), filter, suffix,
                                     defaultFileName(m_canvas->data().subject) + u'.' + suffix});
}

QString IdChartDialog::defaultFileName(const QString &subject)
{
    QString name = QStringLiteral("I-d диаграмма");
    // A blank subject gives just the base name; otherwise runs of whitespace collapse to one
    // space, so "  101   Офис " becomes "I-d диаграмма - 101 Офис".
    if (!subject.trimmed().isEmpty())
        name += QStringLiteral(" - ") + subject.simplified();
    for (QChar &ch : name)   // characters a file name cannot hold
        if (QStringLiteral("/\\:*?\"<>|").contains(ch) || ch.category() == QChar::Other_Control)
            ch = u'_';
    return name;
}

void IdChartDialog::exportPng()
{
    const QString path = chooseFile(QStringLiteral("Изображение PNG (*.png)|*.png"), QStringLiteral("png"));
    // fileWritten is reached only after the file has been written successfully.
    if (!path.isEmpty() && savePng(path))
        m_prompt->fileWritten(path, QStringLiteral("Сохранить диаграмму"));
}

void IdChartDialog::exportSvg()
{
    const QString path = chooseFile(QStringLiteral("Рисунок SVG (*.svg)|*.svg"), QStringLiteral("svg"));
    if (!path.isEmpty() && saveSvg(path))
        m_prompt->fileWritten(path, QStringLiteral("Сохранить диаграмму"));
}

}   // namespace kelvara
