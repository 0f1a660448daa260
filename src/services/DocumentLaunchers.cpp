/*
 * Opens the program's own help material and plug-ins through a Shell. DesktopShell hands documents
 * and addresses to Qt's desktop services; on systems other than Windows and macOS it first asks
 * xdg-mime whether the file's type has a default program. DocumentLaunchers holds the fixed tables
 * of norm pages and lessons, and builds lesson captions and menu texts from a lesson's position.
 * It opens a page by checking that the file exists, then trying the shell, then the optional
 * pageViewer for HTML, and otherwise tells the user through the prompt. Plug-in windows come from
 * shared libraries that are loaded once and kept for the rest of the run.
 */
#include "services/DocumentLaunchers.h"

#include "platform/AppInfo.h"
#include "platform/InstallFolders.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

#include <memory>

namespace kelvara {

// ---- DesktopShell -----------------------------------------------------------------------------------

Shell::Result DesktopShell::openDocument(const QString &path)
{
#if !defined(Q_OS_WIN) && !defined(Q_OS_MACOS)
    // xdg-open starts whatever it finds and reports nothing useful: ask first whether the
    // desktop has a program for the type
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    // Without xdg-mime the check is skipped and openUrl decides alone.
    if (!xdgMime.isEmpty()) {
        const QString type = QMimeDatabase().mimeTypeForFile(path).name();
        QProcess p;
        p.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), type});
        // Only a clean exit with empty output counts as no program; a five-second time-out, a
        // failing query or a named program all let openUrl go ahead.
        if (p.waitForFinished(5000) && p.exitCode() == 0 && p.readAllStandardOutput().trimmed().isEmpty())
            return Result::NoAssociation;
    }
#endif
    // The result of openUrl is the only signal on the other systems.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path)) ? Result::Started : Result::NoAssociation;
}

bool DesktopShell::startProgram(const QString &path)
{
    const QFileInfo fi(path);
    // Folders, missing files and files without execute permission are refused before anything
    // starts.
    if (!fi.isFile() || !fi.isExecutable())
        return false;
    // The program is started detached, with no arguments and its own folder as working directory,
    // so it outlives this call.
    return QProcess::startDetached(fi.absoluteFilePath(), {}, fi.absolutePath());
}

bool DesktopShell::openUrl(const QUrl &url) { return QDesktopServices::openUrl(url); }

// ---- DocumentLaunchers ----------------------------------------------------------------------------

DocumentLaunchers::DocumentLaunchers(const QString &programFolder, UserPrompt &prompt, Shell &shell)
    : m_folder(programFolder), m_prompt(prompt), m_shell(shell)
{}

const QList<NormDocument> &DocumentLaunchers::normDocuments()
{
    // Every file name is placed under Norms/, relative to the program folder; separator asks for a
    // line before the item.
    auto doc = [](const char *name, const char *caption, const char *menu, const char *file, bool separator = false) {
        return NormDocument{QString::fromUtf8(name), QString::fromUtf8(caption), QString::fromUtf8(menu),
                            QStringLiteral("Norms/") + QString::fromUtf8(file), separator};
    };
    // Built once on the first call as a function-local static, so the returned reference stays
    // valid for the whole run; the index is the first row.
    static const QList<NormDocument> docs = {
        doc("NormsIndexAction", "Нормативные документы", "&Нормативные документы", "index.html"),
        doc("SNIP210199Action", "СНиП 23-01-99* / СП 131.13330 \"Строительная климатология\"",
            "СНиП &23-01-99* / СП 131.13330 \"Строительная климатология\"", "sp131.html", true),
        doc("Action19", "Пособие к СНиП 23-01-99 \"Строительная климатология\"",
            "Пособие к СНиП 23-&01-99 \"Строительная климатология\"", "klimat_posobie.html"),
        doc("Action20", "Пособие 2.91  к СНиП 2.04.05-91 \"Отопление, вентиляция и кондиционирование воздуха\"",
            "Пособие 2.&91  к СНиП 2.04.05-91 \"Отопление, вентиляция и кондиционирование воздуха\"",
            "posobie_2_91.html", true),
        doc("NormSnip20405Action", "СНиП 2.04.05-91* \"Отопление, вентиляция и кондиционирование\"",
            "СНиП 2.04.05-91* \"Отопление, вентиляция и кондиционирование\"", "snip_2_04_05_91.html"),
        doc("NormSp60Action", "СП 60.13330 \"Отопление, вентиляция и кондиционирование воздуха\"",
            "СП &60.13330 \"Отопление, вентиляция и кондиционирование воздуха\"", "sp60.html"),
        doc("NormSp50Action", "СП 50.13330 \"Тепловая защита зданий\"", "СП &50.13330 \"Тепловая защита зданий\"",
            "sp50.html", true),
        doc("NormSp23101Action", "СП 23-101-2004 \"Проектирование тепловой защиты зданий\"",
            "СП 23-&101-2004 \"Проектирование тепловой защиты зданий\"", "sp23_101.html"),
        doc("NormGost24866Action", "ГОСТ 24866-99 \"Стеклопакеты клееные строительного назначения\"",
            "ГОСТ 2&4866-99 \"Стеклопакеты клееные строительного назначения\"", "gost24866.html"),
        doc("NormGost30494Action", "ГОСТ 30494-2011 \"Параметры микроклимата в помещениях\"",
            "ГОСТ &30494-2011 \"Параметры микроклимата в помещениях\"", "gost30494.html", true),
        doc("NormSp52Action", "СП 52.13330 \"Естественное и искусственное освещение\"",
            "СП 5&2.13330 \"Естественное и искусственное освещение\"", "sp52.html"),
        doc("NormGost11214Action", "ГОСТ 11214-86 \"Окна и балконные двери деревянные\"",
            "ГОСТ &11214-86 \"Окна и балконные двери деревянные\"", "gost11214.html"),
        doc("NormGost6629Action", "ГОСТ 6629-88 \"Двери деревянные внутренние\"",
            "ГОСТ &6629-88 \"Двери деревянные внутренние\"", "gost6629.html"),
    };
    return docs;
}

const QList<Lesson> &DocumentLaunchers::lessons()
{
    // The page comes from the lesson number, so lesson n is Tutorial/lesson<n>.html.
    auto lesson = [](const char *name, const char *title, const char *hint, int n) {
        return Lesson{QString::fromUtf8(name), QString::fromUtf8(title), QString::fromUtf8(hint),
                      QStringLiteral("Tutorial/lesson%1.html").arg(n)};
    };
    // Row order is the numbering: row i is lesson i + 1 and must agree with the page number
    // passed.
    static const QList<Lesson> list = {
        lesson("Urok1Action", "Новый проект и город", "Урок №1... | Создание проекта", 1),
        lesson("Action22", "Этажи и помещения", "", 2),
        lesson("Action23", "Окна и каталог остекления", "", 3),
        lesson("Action24", "Стена в диалоге слоев", "", 4),
        lesson("Urok5Action", "Люди, освещение, воздух и оборудование", "", 5),
        lesson("Urok6Action", "Отчеты", "", 6),
        lesson("Urok7Action", "Связь с САПР и симулятор чертежа", "", 7),
    };
    return list;
}

QString DocumentLaunchers::lessonCommand(int n)
{
    // Numbers outside 1..size give an empty string, as in every lesson helper.
    return n >= 1 && n <= lessons().size() ? lessons().at(n - 1).name : QString();
}

QString DocumentLaunchers::lessonCaption(int n)
{
    // Lesson 2 gives "Урок №2. Этажи и помещения".
    return n >= 1 && n <= lessons().size() ? QStringLiteral("Урок №%1. %2").arg(n).arg(lessons().at(n - 1).title)
                                           : QString();
}

// With n = 3 the text is "Урок №&3. Окна и каталог остекления"; from n = 10 on no '&' is inserted.
QString DocumentLaunchers::lessonMenuText(int n)
{
    // the accelerator is the lesson's digit while there are fewer than ten
    return n >= 1 && n <= lessons().size() ? QStringLiteral("Урок №%1%2. %3")
                                                 .arg(n < 10 ? QStringLiteral("&") : QString())
                                                 .arg(n)
                                                 .arg(lessons().at(n - 1).title)
                                           : QString();
}

QString DocumentLaunchers::lessonPage(int n)
{
    // 0 means the lessons' index page; negative numbers and numbers past the list give an empty
    // string, which openLesson reports as a missing lesson.
    if (n == 0)
        return lessonIndex();
    return n >= 1 && n <= lessons().size() ? lessons().at(n - 1).relativePath : QString();
}

// The relative path is joined to the program folder without checking that the result exists.
QString DocumentLaunchers::path(const QString &relative) const { return QDir(m_folder).filePath(relative); }

QString DocumentLaunchers::helpIndex() const { return path(QStringLiteral("Help/index.html")); }

void DocumentLaunchers::OpenNormDocument(const QString &relativePath)
{
    const QString file = path(relativePath);
    // A missing file stops here with the installer hint and never reaches the shell.
    if (!QFileInfo(file).isFile()) {
        m_prompt.notify(QStringLiteral("Не удалось найти исходный файл. Возможно он не был установлен.\r\nДля "
                                       "установки нормативной литературы запустите инсталятор"),
                        QStringLiteral("Ошибка"), PromptIcon::Error);
        return;
    }
    // Only NoAssociation falls through to the fallbacks; Started or Failed end the call without a
    // message.
    if (m_shell.openDocument(file) != Shell::Result::NoAssociation)
        return;
    // The suffix is lower-cased, so "HTML" and "html" take the same path.
    const QString type = QFileInfo(file).suffix().toLower();
    // The program's own viewer is tried only for HTML and only when set; if it returns false, the
    // message below still follows.
    if (type == u"html" && pageViewer && pageViewer(file))
        return;
    // ".doc" files get the word-processor message; every other type names the type and the full
    // native path.
    if (type == u"doc")
        m_prompt.notify(QStringLiteral("Файлам \"doc\" не соответствует ни одна программа на Вашем компьютере.\r\n"
                                       "Для открытия файлов doc на компьютере должен быть установлен Word или "
                                       "OpenOffice."),
                        QStringLiteral("Ошибка"), PromptIcon::Error);
    else
        m_prompt.notify(QStringLiteral("Файлам \"%1\" не соответствует ни одна программа на Вашем компьютере.\r\n"
                                       "Для открытия страниц на компьютере должен быть установлен веб-браузер.\r\n"
                                       "Страница: %2")
                            .arg(type, QDir::toNativeSeparators(file)),
                        QStringLiteral("Ошибка"), PromptIcon::Error);
}

void DocumentLaunchers::openLesson(int n)
{
    // An out-of-range n gives an empty page and goes straight to the lesson-not-found message.
    const QString page = lessonPage(n);
    if (!page.isEmpty() && QFileInfo(path(page)).isFile()) {
        // The order matches the norm pages: the desktop program first, then the viewer, then the
        // no-program message.
        if (m_shell.openDocument(path(page)) != Shell::Result::NoAssociation)
            return;
        if (pageViewer && pageViewer(path(page)))
            return;
        m_prompt.notify(QStringLiteral("Файлам \"html\" не соответствует ни одна программа на Вашем компьютере.\r\n"
                                       "Для открытия уроков на компьютере должен быть установлен веб-браузер.\r\n"
                                       "Урок: %1")
                            .arg(QDir::toNativeSeparators(path(page))),
                        QStringLiteral("Ошибка"), PromptIcon::Error);
        return;
    }
    // Reached both for an unknown lesson number and for a page missing on disk.
    m_prompt.notify(QStringLiteral("Не удается найти соответствующий урок! Возможно, он не был установлен. "
                                   "Переустановите программу с добавлением уроков. "),
                    programTitle(), PromptIcon::None);
}

void DocumentLaunchers::showAbout()
{
    // The program title heads the text, followed by a blank line.
    m_prompt.notify(programTitle() + QStringLiteral("\n\nПрограмма рассчитывает летние теплопритоки в помещения здания "
                                                    "по часам с 6 до 18 ч: от солнечной радиации через окна, через "
                                                    "наружные стены и кровлю, от людей, освещения, наружного воздуха "
                                                    "и других источников."),
                    QStringLiteral("О программе"), PromptIcon::Information);
}

QStringList DocumentLaunchers::pluginFolders() const
{
    // beside the data (a build tree); for the installed data also beside the program and in
    // ../lib/kelvara
    const QDir dir(m_folder);
    // The folder itself and its plugins subfolder are always searched first, in that order.
    QStringList out{dir.absolutePath(), dir.absoluteFilePath(QStringLiteral("plugins"))};
    // canonicalFilePath resolves links and relative parts, so the install folders are added only
    // when m_folder is the installed data folder; duplicates are skipped.
    if (QFileInfo(m_folder).canonicalFilePath() == QFileInfo(installDataFolder()).canonicalFilePath())
        for (const QString &f : kelvara::pluginFolders())
            if (!out.contains(f))
                out << f;
    return out;
}

bool DocumentLaunchers::callPlugin(const QString &library, const char *entry)
{
    // the libraries stay loaded for the run: the windows they show live on after the call
    static QHash<QString, std::shared_ptr<QLibrary>> loaded;
    // The cache is keyed by the name passed in, so a library is loaded at most once after it
    // succeeds; a failed search is not cached and is repeated on the next call.
    std::shared_ptr<QLibrary> lib = loaded.value(library);
    if (!lib) {
        for (const QString &folder : pluginFolders()) {
            // QLibrary also tries the platform's usual prefix and suffix, so a bare name such as
            // "ornavel" can still match a real library file.
            auto candidate = std::make_shared<QLibrary>(QDir(folder).filePath(library));
            // The first folder, in pluginFolders order, where loading succeeds wins.
            if (candidate->load()) {
                lib = candidate;
                loaded.insert(library, lib);
                break;
            }
        }
    }
    using Entry = void (*)();
    // The entry is looked up by its exported name and called as a function with no arguments and
    // no result.
    const auto fn = lib ? reinterpret_cast<Entry>(lib->resolve(entry)) : nullptr;
    // A library found nowhere and a library without the entry both end in this same message.
    if (!fn) {
        m_prompt.notify(QStringLiteral("Не удалось загрузить модуль \"%1\". Возможно, он не был установлен. "
                                       "Переустановите программу.")
                            .arg(library),
                        QStringLiteral("Ошибка"), PromptIcon::Error);
        return false;
    }
    // The entry runs synchronously on the caller's thread.
    fn();
    return true;
}

// Each of the two commands maps to one library and one entry name.
bool DocumentLaunchers::showSolarMap() { return callPlugin(QStringLiteral("ornavel"), "ShowKartografy"); }

bool DocumentLaunchers::showMoreInfo() { return callPlugin(QStringLiteral("Tessamar"), "ShowForm"); }

}   // namespace kelvara
