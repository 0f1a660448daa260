#include "services/DocumentLaunchers.h"

#include "platform/AppInfo.h"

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
    if (!xdgMime.isEmpty()) {
        const QString type = QMimeDatabase().mimeTypeForFile(path).name();
        QProcess p;
        p.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), type});
        if (p.waitForFinished(5000) && p.exitCode() == 0 && p.readAllStandardOutput().trimmed().isEmpty())
            return Result::NoAssociation;
    }
#endif
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path)) ? Result::Started : Result::NoAssociation;
}

bool DesktopShell::startProgram(const QString &path)
{
    const QFileInfo fi(path);
    if (!fi.isFile() || !fi.isExecutable())
        return false;
    return QProcess::startDetached(fi.absoluteFilePath(), {}, fi.absolutePath());
}

bool DesktopShell::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

// ---- DocumentLaunchers ----------------------------------------------------------------------------

DocumentLaunchers::DocumentLaunchers(const QString &programFolder, UserPrompt &prompt, Shell &shell)
    : m_folder(programFolder), m_prompt(prompt), m_shell(shell)
{
}

const QList<NormDocument> &DocumentLaunchers::normDocuments()
{
    static const QList<NormDocument> docs = {
        {QStringLiteral("SNIP210199Action"), QStringLiteral("Norms/SNIP_21_01_99.doc")},
        {QStringLiteral("Action19"), QStringLiteral("Norms/POS_SNIP_21_01_99.doc")},
        {QStringLiteral("Action20"), QStringLiteral("Norms/POS2_91_SNIP_2_04_05_91.doc")},
    };
    return docs;
}

QString DocumentLaunchers::lessonCommand(int n)
{
    static const char *names[] = {"Urok1Action", "Action22", "Action23", "Action24"};
    return n >= 1 && n <= 4 ? QString::fromLatin1(names[n - 1]) : QString();
}

QString DocumentLaunchers::lessonProgram(int n)
{
#ifdef Q_OS_WIN
    return QStringLiteral("Tutorial/Tutorial_%1.exe").arg(n);
#else
    return QStringLiteral("Tutorial/Tutorial_%1").arg(n);
#endif
}

QString DocumentLaunchers::path(const QString &relative) const
{
    return QDir(m_folder).filePath(relative);
}

QString DocumentLaunchers::helpIndex() const
{
    return path(QStringLiteral("Help/index.html"));
}

void DocumentLaunchers::OpenNormDocument(const QString &relativePath)
{
    const QString file = path(relativePath);
    if (!QFileInfo(file).isFile()) {
        m_prompt.notify(QStringLiteral("Не удалось найти исходный файл. Возможно он не был установлен.\r\nДля "
                                       "установки нормативной литературы запустите инсталятор"),
                        QStringLiteral("Ошибка"), PromptIcon::Error);
        return;
    }
    if (m_shell.openDocument(file) == Shell::Result::NoAssociation)
        m_prompt.notify(QStringLiteral("Файлам \"doc\" не соответствует ни одна программа на Вашем компьютере.\r\n"
                                       "Для открытия файлов doc на компьютере должен быть установлен Word или "
                                       "OpenOffice."),
                        QStringLiteral("Ошибка"), PromptIcon::Error);
}

void DocumentLaunchers::openLesson(int n)
{
    if (!m_shell.startProgram(path(lessonProgram(n))))
        m_prompt.notify(QStringLiteral("Не удается найти соответствующий урок! Возможно, он не был установлен. "
                                       "Переустановите программу с добавлением уроков. "),
                        programTitle(), PromptIcon::None);
}

void DocumentLaunchers::showAbout()
{
    m_prompt.notify(programTitle() + QStringLiteral("\n\nПрограмма производит расчет теплопритоков от солнечной радиации"),
                    QStringLiteral("О программе"), PromptIcon::Information);
}

QStringList DocumentLaunchers::pluginFolders() const
{
    const QDir dir(m_folder);
    return {dir.absolutePath(), dir.absoluteFilePath(QStringLiteral("plugins"))};
}

bool DocumentLaunchers::callPlugin(const QString &library, const char *entry)
{
    // the libraries stay loaded for the run: the windows they show live on after the call
    static QHash<QString, std::shared_ptr<QLibrary>> loaded;
    std::shared_ptr<QLibrary> lib = loaded.value(library);
    if (!lib) {
        for (const QString &folder : pluginFolders()) {
            auto candidate = std::make_shared<QLibrary>(QDir(folder).filePath(library));
            if (candidate->load()) {
                lib = candidate;
                loaded.insert(library, lib);
                break;
            }
        }
    }
    using Entry = void (*)();
    const auto fn = lib ? reinterpret_cast<Entry>(lib->resolve(entry)) : nullptr;
    if (!fn) {
        m_prompt.notify(QStringLiteral("Не удалось загрузить модуль \"%1\". Возможно, он не был установлен. "
                                       "Переустановите программу.")
                            .arg(library),
                        QStringLiteral("Ошибка"), PromptIcon::Error);
        return false;
    }
    fn();
    return true;
}

bool DocumentLaunchers::showSolarMap()
{
    return callPlugin(QStringLiteral("ornavel"), "ShowKartografy");
}

bool DocumentLaunchers::showMoreInfo()
{
    return callPlugin(QStringLiteral("Tessamar"), "ShowForm");
}

} // namespace kelvara
