// ornavel: the window of the maps of mean long-term total solar radiation. The maps are pictures
// in the "Maps" folder beside the program (PNG, JPEG, BMP or SVG); without them the window says so.

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#if defined(_WIN32)
#define KELVARA_EXPORT extern "C" __declspec(dllexport)
#else
#define KELVARA_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

QPointer<QDialog> mapWindow;

QDialog *makeWindow()
{
    auto *w = new QDialog(QApplication::activeWindow());
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setWindowTitle(QStringLiteral("Карта средней среднемноголетней суммарной солнечной радиации"));
    const QDir maps(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Maps")));
    const QStringList files = maps.entryList({QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"),
                                              QStringLiteral("*.bmp"), QStringLiteral("*.svg")},
                                             QDir::Files, QDir::Name);
    auto *layout = new QHBoxLayout(w);
    if (files.isEmpty()) {
        auto *text = new QLabel(QStringLiteral("Карты солнечной радиации не установлены.\n"
                                               "Поместите изображения карт в папку \"%1\".")
                                    .arg(QDir::toNativeSeparators(maps.absolutePath())),
                                w);
        text->setAlignment(Qt::AlignCenter);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(text);
        w->resize(520, 160);
        return w;
    }
    auto *list = new QListWidget(w);
    for (const QString &f : files)
        list->addItem(QFileInfo(f).completeBaseName());
    list->setMaximumWidth(220);
    auto *area = new QScrollArea(w);
    auto *picture = new QLabel(area);
    picture->setAlignment(Qt::AlignCenter);
    area->setWidget(picture);
    area->setWidgetResizable(true);
    QObject::connect(list, &QListWidget::currentRowChanged, picture, [picture, maps, files](int row) {
        if (row >= 0 && row < files.size())
            picture->setPixmap(QPixmap(maps.filePath(files.at(row))));
    });
    layout->addWidget(list);
    layout->addWidget(area, 1);
    list->setCurrentRow(0);
    w->resize(1000, 700);
    return w;
}

} // namespace

KELVARA_EXPORT void ShowKartografy()
{
    if (!mapWindow)
        mapWindow = makeWindow();
    mapWindow->show();
    mapWindow->raise();
    mapWindow->activateWindow();
}
