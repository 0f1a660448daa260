#pragma once
// Qt's own texts in Russian: the standard buttons, the file, print and colour dialogs, the context
// menus of the edit boxes. Qt ships its Russian catalogs per module ("qtbase_ru.qm" holds Core,
// Gui, Widgets, Network and PrintSupport; Charts and Svg show no texts of their own); a few texts
// of those modules are missing from the catalogs of older Qt releases (the file dialog's "Folder"
// in its type column), and a small supplement of ours gives them.

#include <QString>
#include <QTranslator>

#include <memory>
#include <vector>

class QCoreApplication;

namespace kelvara {

// Texts the Qt catalogs lack, looked up by context, source text and disambiguation.
class QtRussianSupplement : public QTranslator {
public:
    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }
};

// Installs the Russian catalogs of the Qt modules the program uses that are found in `folder`
// (default: Qt's translations folder) and the supplement; returns the translators installed,
// which must live as long as the application uses them.
std::vector<std::unique_ptr<QTranslator>> installQtRussianTranslations(QCoreApplication &app,
                                                                       const QString &folder = {});

}   // namespace kelvara
