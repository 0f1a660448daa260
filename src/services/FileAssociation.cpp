/*
 * Registers the program's document type with the desktop and removes it again. On Windows, the
 * extension and its class, with icon and open command, are written under HKEY_CLASSES_ROOT through
 * QSettings. Elsewhere, the MIME type file, the desktop entry with its Exec line rewritten for
 * this executable, and the icons are copied from the source folder into the user's data home, and
 * the desktop databases are then refreshed. registerType and unregisterType return the paths or
 * keys they could not write, and an empty list on success.
 */
#include "services/FileAssociation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <QSettings>
#endif

namespace kelvara {

namespace {

// Order matters: entry i of iconFiles has size kIconSizes[i], and the SVG path follows all of
// them.
const int kIconSizes[] = {16, 32, 48, 64, 128, 256};

bool writeFile(const QString &path, const QByteArray &bytes)
{
    // Missing parent folders are created first; QSaveFile writes a temporary file and replaces the
    // target only on commit, so a failed write leaves an old file as it was.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(bytes);
    return f.commit();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // An unreadable file and an empty one both give empty bytes, which callers treat as absent.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void runQuietly(const QString &tool, const QStringList &args)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return;   // the desktop picks the files up at its next scan
    QProcess p;
    // Output is merged and never read; the tool gets five seconds to start and thirty to finish,
    // and its result is ignored.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (p.waitForStarted(5000))
        p.waitForFinished(30000);
}

#ifdef Q_OS_WIN
const QString kClassesRoot = QStringLiteral("HKEY_CLASSES_ROOT");
#endif

}   // namespace

// An empty dataHome means the user's own XDG data folder.
FileAssociation::FileAssociation(const QString &executable, const QString &sourceFolder, const QString &dataHome)
    : m_executable(executable), m_sourceFolder(sourceFolder), m_dataHome(dataHome.isEmpty() ? userDataHome() : dataHome)
{}

QString FileAssociation::userDataHome()
{
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as the XDG base directory rules require, and
    // ~/.local/share is used instead.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::home().filePath(QStringLiteral(".local/share"));
}

QString FileAssociation::typeFile() const
{
    return QDir(m_dataHome).filePath(QStringLiteral("mime/packages/") + kTypeFileName);
}

QString FileAssociation::desktopFile() const
{
    return QDir(m_dataHome).filePath(QStringLiteral("applications/") + kDesktopFileName);
}

QStringList FileAssociation::iconFiles() const
{
    QStringList out;
    const QDir home(m_dataHome);
    for (int size : kIconSizes)
        out << home.filePath(QStringLiteral("icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(kIconName));
    out << home.filePath(QStringLiteral("icons/hicolor/scalable/apps/%1.svg").arg(kIconName));
    return out;
}

// For /opt/a b/$x the first loop gives /opt/a b/\$x, the second doubles that backslash to /opt/a
// b/\\$x, and the line becomes Exec="/opt/a b/\\$x" %f.
QByteArray FileAssociation::desktopEntryFor(const QByteArray &entry, const QString &executable)
{
    // Exec quoting, in two layers as desktop entries read it: the path in double quotes with '"',
    // '`', '$' and '\' escaped by a backslash and '%' doubled; then the escapes of every string
    // value, so each of those backslashes is itself written doubled ("\\" for a backslash of the
    // path) and a line break or tab becomes "\n" or "\t". A folder with blanks or such characters
    // still starts the program.
    QString inner;
    for (QChar c : executable) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            inner += u'\\';
        if (c == u'%')
            inner += u'%';
        inner += c;
    }
    QString quoted;
    for (QChar c : inner) {
        if (c == u'\\')
            quoted += QStringLiteral("\\\\");
        else if (c == u'\n')
            quoted += QStringLiteral("\\n");
        else if (c == u'\t')
            quoted += QStringLiteral("\\t");
        else if (c == u'\r')
            quoted += QStringLiteral("\\r");
        else
            quoted += c;
    }
    const QByteArray exec = "Exec=\"" + quoted.toUtf8() + "\" %f";
    // Every line starting with Exec= is replaced, in any group; an entry without such a line comes
    // back unchanged.
    QList<QByteArray> lines = entry.split('\n');
    for (QByteArray &line : lines)
        if (line.startsWith("Exec="))
            line = exec;
    return lines.join('\n');
}

#ifdef Q_OS_WIN

bool FileAssociation::isRegistered() const
{
    QSettings root(kClassesRoot, QSettings::NativeFormat);
    // The type counts as registered when the extension key exists, whatever it points to.
    return root.childGroups().contains(QStringLiteral(".qtx2"), Qt::CaseInsensitive);
}

QStringList FileAssociation::registerType()
{
    QSettings root(kClassesRoot, QSettings::NativeFormat);
    const QString exe = QDir::toNativeSeparators(m_executable);
    // A key name ending in "/." sets that key's default value in QSettings' native Windows format.
    root.setValue(QStringLiteral(".qtx2/."), QStringLiteral("Kelvara 1.2"));
    root.setValue(QStringLiteral("Kelvara 1.2/."), QStringLiteral("Документ Kelvara 1.2"));
    root.setValue(QStringLiteral("Kelvara 1.2/DefaultIcon/."), exe + QStringLiteral(", 1"));
    // the path quoted, so that a program folder with blanks still opens the file
    root.setValue(QStringLiteral("Kelvara 1.2/Shell/Open/Command/."), u'"' + exe + QStringLiteral("\" \"%1\""));
    root.sync();
    // Write errors show only after sync, so the status is checked there.
    if (root.status() != QSettings::NoError)
        return {QStringLiteral("раздел реестра HKEY_CLASSES_ROOT\\.qtx2: нет прав на запись")};
    return {};
}

QStringList FileAssociation::unregisterType()
{
    QSettings root(kClassesRoot, QSettings::NativeFormat);
    root.remove(QStringLiteral(".qtx2"));
    root.remove(QStringLiteral("Kelvara 1.2"));
    root.sync();
    if (root.status() != QSettings::NoError)
        return {QStringLiteral("раздел реестра HKEY_CLASSES_ROOT\\.qtx2: нет прав на запись")};
    return {};
}

// Windows needs no database refresh.
void FileAssociation::refreshDatabases() const {}

#else

// Only the type file is checked; the desktop entry and icons may still be missing.
bool FileAssociation::isRegistered() const { return QFileInfo::exists(typeFile()); }

QStringList FileAssociation::registerType()
{
    const QDir source(m_sourceFolder);
    const QByteArray type = readFile(source.filePath(kTypeFileName));
    const QByteArray entry = readFile(source.filePath(kDesktopFileName));
    // Both the type file and the desktop entry must be present before anything is written.
    if (type.isEmpty() || entry.isEmpty())
        return {QStringLiteral("%1: нет файлов %2 и %3")
                    .arg(QDir::toNativeSeparators(m_sourceFolder), kTypeFileName, kDesktopFileName)};
    QStringList failed;
    // A failed file is recorded and the remaining files are still written.
    const auto write = [&failed](const QString &path, const QByteArray &bytes) {
        if (!writeFile(path, bytes))
            failed << QDir::toNativeSeparators(path);
    };
    write(typeFile(), type);
    write(desktopFile(), desktopEntryFor(entry, m_executable));
    const QStringList icons = iconFiles();
    for (int i = 0; i < int(std::size(kIconSizes)); ++i) {
        const QByteArray png = readFile(source.filePath(QStringLiteral("%1-%2.png").arg(kIconName).arg(kIconSizes[i])));
        // A size with no source picture is skipped without counting as a failure.
        if (!png.isEmpty())
            write(icons.at(i), png);
    }
    const QByteArray svg = readFile(source.filePath(kIconName + QStringLiteral(".svg")));
    if (!svg.isEmpty())
        write(icons.constLast(), svg);
    refreshDatabases();
    return failed;
}

QStringList FileAssociation::unregisterType()
{
    QStringList failed;
    // Files that are already gone are not failures.
    for (const QString &file : QStringList{typeFile(), desktopFile()} + iconFiles())
        if (QFileInfo::exists(file) && !QFile::remove(file))
            failed << QDir::toNativeSeparators(file);
    refreshDatabases();
    return failed;
}

void FileAssociation::refreshDatabases() const
{
    const QString mime = QDir(m_dataHome).filePath(QStringLiteral("mime"));
    // Each tool runs only if its folder exists, so unregistering on a clean home starts nothing.
    if (QFileInfo::exists(mime + QStringLiteral("/packages")))
        runQuietly(QStringLiteral("update-mime-database"), {mime});
    const QString apps = QDir(m_dataHome).filePath(QStringLiteral("applications"));
    if (QFileInfo::exists(apps))
        runQuietly(QStringLiteral("update-desktop-database"), {apps});
}

#endif

}   // namespace kelvara
