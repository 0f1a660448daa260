/*
 * Saves a chart view as a BMP, PNG or SVG picture. formats lists the formats in the order of
 * saveFilter's entries, so the index of the filter picked in saveWithPrompt is also the index of
 * the format. withExtension and formatOf compare the last three characters of a name with those
 * formats. render paints the view into a white raster image, save writes that image or SVG, and
 * saveWithPrompt joins the file dialog, the saving and the notices.
 */
#include "calc/widgets/ChartImage.h"

#include "platform/UserPrompt.h"

#include <QChartView>
#include <QFileInfo>
#include <QLayout>
#include <QPainter>
#include <QSvgGenerator>

namespace kelvara::chartimage {

const QStringList &formats()
{
    // This order must match the entries of saveFilter: bmp, png, svg.
    static const QStringList f{QStringLiteral("bmp"), QStringLiteral("png"), QStringLiteral("svg")};
    return f;
}

QString saveFilter()
{
    return QStringLiteral("Файл растра (*.bmp)|*.bmp|Рисунок PNG (*.png)|*.png|"
                          "Векторный рисунок SVG (*.svg)|*.svg");
}

QString saveTitle() { return QStringLiteral("Сохранить диаграмму как..."); }

QString withExtension(const QString &fileName, const QString &ext)
{
    // Case is ignored, so "plan.PNG" is kept as it is; any other name gets a dot and the extension
    // added.
    if (fileName.right(3).compare(ext, Qt::CaseInsensitive) == 0)
        return fileName;
    return fileName + QLatin1Char('.') + ext;
}

QString formatOf(const QString &fileName)
{
    const QString tail = fileName.right(3);
    for (const QString &f : formats())
        if (tail.compare(f, Qt::CaseInsensitive) == 0)
            return f;
    // An unknown ending falls back to the first format, bmp.
    return formats().first();
}

namespace {

// A chart not yet shown has not been laid out: lay out its window first, so the picture has the
// size the chart is given on screen.
QSize layOut(QChartView *view)
{
    for (QWidget *w = view->parentWidget(); w; w = w->parentWidget())
        if (w->layout())
            w->layout()->activate();
    // A view that still has no size uses its size hint.
    return view->size().isEmpty() ? view->sizeHint() : view->size();
}

}   // namespace

QImage render(QChartView *view)
{
    QSize size = layOut(view);
    QImage image(size, QImage::Format_RGB32);
    // Format_RGB32 has no alpha, so the white fill shows wherever the chart paints nothing.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The whole view is painted into a target of the same size, so the picture is not scaled.
    view->render(&painter, QRectF(QPointF(0, 0), QSizeF(size)), QRect(QPoint(0, 0), size));
    painter.end();
    return image;
}

bool save(QChartView *view, const QString &fileName, const QString &format)
{
    if (format.compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0) {
        const QSize size = layOut(view);
        // QSvgGenerator reports no write error: check the file can be created first.
        QFile probe(fileName);
        if (!probe.open(QIODevice::WriteOnly))
            return false;
        probe.close();
        QSvgGenerator generator;
        generator.setFileName(fileName);
        generator.setSize(size);
        generator.setViewBox(QRect(QPoint(0, 0), size));
        generator.setTitle(QStringLiteral("Диаграмма теплопритоков"));
        QPainter painter;
        if (!painter.begin(&generator))
            return false;
        painter.setRenderHint(QPainter::Antialiasing);
        view->render(&painter, QRectF(QPointF(0, 0), QSizeF(size)), QRect(QPoint(0, 0), size));
        painter.end();
        // A file of zero bytes means the generator wrote nothing.
        return QFileInfo(fileName).size() > 0;
    }
    const QImage image = render(view);
    // The format name is passed in upper case, and the result of image.save is the result of this
    // call.
    return image.save(fileName, format.toUpper().toLatin1().constData());
}

QString saveWithPrompt(QChartView *view, UserPrompt *prompt, const QString &initialName)
{
    // Without a prompt nothing can be asked, so nothing is saved.
    if (!prompt)
        return {};
    FileChoice choice;
    choice.title = saveTitle();
    choice.filter = saveFilter();
    choice.initialName = initialName;   // no default suffix: the chosen filter's extension is added below
    int filter = 0;
    const QString chosen = prompt->chooseSaveFileAndFilter(choice, &filter);
    if (chosen.isEmpty())
        return {};
    // the filter decides the format; its extension is added unless the name already ends in it
    const QString format = formats().value(filter, formats().first());
    const QString fileName = withExtension(chosen, format);
    if (!save(view, fileName, format)) {
        prompt->notify(QStringLiteral("Не удалось сохранить диаграмму в файл %1").arg(fileName),
                       QStringLiteral("Ошибка"), PromptIcon::Error);
        return {};
    }
    // Reported only after save succeeded, with the dialog's title.
    prompt->fileWritten(fileName, choice.title);
    return fileName;
}

}   // namespace kelvara::chartimage
