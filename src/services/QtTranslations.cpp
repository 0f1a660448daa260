#include "services/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

#include <cstring>

namespace kelvara {

namespace {

struct Text {
    const char *context;
    const char *source;
    const char *russian;
};

// The type column of the file dialog (QFileSystemModel asks the icon provider).
constexpr Text kSupplement[] = {
    {"QAbstractFileIconProvider", "Folder", "Папка"},        {"QAbstractFileIconProvider", "Drive", "Диск"},
    {"QAbstractFileIconProvider", "File", "Файл"},           {"QAbstractFileIconProvider", "%1 File", "Файл %1"},
    {"QAbstractFileIconProvider", "Alias", "Ярлык"},         {"QAbstractFileIconProvider", "Shortcut", "Ярлык"},
    {"QAbstractFileIconProvider", "Unknown", "Неизвестный"},
};

}   // namespace

QString QtRussianSupplement::translate(const char *context, const char *sourceText, const char *, int) const
{
    if (!context || !sourceText)
        return {};
    for (const Text &t : kSupplement)
        if (std::strcmp(t.context, context) == 0 && std::strcmp(t.source, sourceText) == 0)
            return QString::fromUtf8(t.russian);
    return {};
}

std::vector<std::unique_ptr<QTranslator>> installQtRussianTranslations(QCoreApplication &app, const QString &folder)
{
    const QString from = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    std::vector<std::unique_ptr<QTranslator>> installed;
    // the supplement first: translators installed later are asked first, so a catalog that has
    // the text wins over ours
    installed.push_back(std::make_unique<QtRussianSupplement>());
    app.installTranslator(installed.back().get());
    // every module of the program whose texts Qt translates (the others have no catalog)
    for (const char *module : {"qtbase", "qtcharts", "qtsvg"}) {
        auto catalog = std::make_unique<QTranslator>();
        if (catalog->load(QLocale(QLocale::Russian), QString::fromLatin1(module), QStringLiteral("_"), from)) {
            app.installTranslator(catalog.get());
            installed.push_back(std::move(catalog));
        }
    }
    return installed;
}

}   // namespace kelvara
