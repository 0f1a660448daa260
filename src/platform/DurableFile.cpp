#include "platform/DurableFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kelvara {

namespace {

// A temporary this old is stale even when a process of the id it names runs: no save takes hours,
// and the id may have been given to another process since.
constexpr qint64 kStaleAfterSeconds = 6 * 3600;

std::function<int(WriteStep)> &faultHook()
{
    static std::function<int(WriteStep)> hook;
    return hook;
}

// errno of a fault the test hook injects before `step`, or 0.
int injectedFault(WriteStep step) { return faultHook() ? faultHook()(step) : 0; }

const QString kTempSuffix = QStringLiteral(".kelvara-tmp");
// The target's name as it stands in its temporaries: cut so that the whole name stays within the
// 255 bytes a file name may have (prefix dot, dot, id up to 10 digits, dash, 6 letters, suffix).
QString temporaryStem(const QString &targetName)
{
    constexpr int kMaxStemBytes = 255 - 32;
    QString stem = targetName;
    while (stem.toUtf8().size() > kMaxStemBytes) {
        stem.chop(1);
        if (!stem.isEmpty() && stem.back().isHighSurrogate())
            stem.chop(1);
    }
    return QLatin1Char('.') + stem + QLatin1Char('.');
}

Qt::CaseSensitivity fileNameCase()
{
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    return Qt::CaseInsensitive;
#else
    return Qt::CaseSensitive;
#endif
}

// The process id a temporary's name carries, or 0 when the name is not one of `targetName`.
qint64 temporaryOwner(const QString &fileName, const QString &targetName)
{
    const QString stem = temporaryStem(targetName);
    if (!fileName.startsWith(stem, fileNameCase()))
        return 0;
    static const QRegularExpression tail(QStringLiteral("^([0-9]{1,10})-[A-Za-z0-9]{6}\\.kelvara-tmp$"));
    const QRegularExpressionMatch m = tail.match(QStringView(fileName).mid(stem.size()));
    return m.hasMatch() ? m.captured(1).toLongLong() : 0;
}

bool processRuns(qint64 pid)
{
#ifdef Q_OS_WIN
    HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
    if (!h)
        return GetLastError() == ERROR_ACCESS_DENIED;
    const bool running = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
    CloseHandle(h);
    return running;
#else
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
#endif
}

QString native(const QString &path) { return QDir::toNativeSeparators(path); }

[[noreturn]] void fail(FileWriteError::Cause cause, const QString &target, const QString &detail = {})
{
    const QString file = native(target);
    const QString folder = native(QFileInfo(target).absolutePath());
    QString why;
    switch (cause) {
    case FileWriteError::DiskFull:
        why = QStringLiteral("на диске недостаточно места");
        break;
    case FileWriteError::NotWritable:
        why = QStringLiteral("нет права записи в папку \"%1\"").arg(folder);
        break;
    case FileWriteError::ReadOnlyFile:
        why = QStringLiteral("файл доступен только для чтения");
        break;
    case FileWriteError::ReadOnlyDisk:
        why = QStringLiteral("папка \"%1\" находится на диске, доступном только для чтения").arg(folder);
        break;
    case FileWriteError::FolderMissing:
        why = QStringLiteral("папка \"%1\" не существует").arg(folder);
        break;
    case FileWriteError::TargetIsFolder:
        why = QStringLiteral("под этим именем уже есть папка");
        break;
    case FileWriteError::InUse:
        why = QStringLiteral("файл занят другой программой");
        break;
    case FileWriteError::Changed:
        why = QStringLiteral("после чтения файл изменила другая программа; ее файл оставлен, изменения этого "
                             "запуска не записаны");
        break;
    case FileWriteError::Other:
        why = detail;
        break;
    }
    throw FileWriteError(cause, QStringLiteral("Не удается сохранить файл \"%1\": %2.").arg(file, why));
}

FileWriteError::Cause causeOfErrno(int error)
{
    switch (error) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
    case EFBIG:
        return FileWriteError::DiskFull;
    case EACCES:
    case EPERM:
        return FileWriteError::NotWritable;
    case EROFS:
        return FileWriteError::ReadOnlyDisk;
    case ENOENT:
    case ENOTDIR:
        return FileWriteError::FolderMissing;
    case EISDIR:
        return FileWriteError::TargetIsFolder;
    case EBUSY:
#ifdef ETXTBSY
    case ETXTBSY:
#endif
        return FileWriteError::InUse;
    default:
        return FileWriteError::Other;
    }
}

[[noreturn]] void failErrno(int error, const QString &target)
{
    const FileWriteError::Cause cause = causeOfErrno(error);
    fail(cause, target, cause == FileWriteError::Other ? QString::fromLocal8Bit(std::strerror(error)) : QString());
}

// The file a save of `path` really replaces: a symbolic link is followed, so the link stays.
QString resolvedTarget(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return info.absoluteFilePath();
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

#ifndef Q_OS_WIN
// A link in a world-writable sticky folder (such as /tmp) that belongs neither to the user nor to
// the folder's owner is another user's: following it would let them choose which file the save
// replaces (a root-owned one, for a superuser). Every link of the chain is refused so, as the
// kernel's protected-symlinks rule refuses it.
void refuseForeignLinkInSharedFolder(const QString &path)
{
    QString hop = QFileInfo(path).absoluteFilePath();
    for (int i = 0; i < 40; ++i) {
        const QByteArray name = QFile::encodeName(hop);
        struct stat link {};
        if (::lstat(name.constData(), &link) != 0 || !S_ISLNK(link.st_mode))
            return;
        const QString folder = QFileInfo(hop).absolutePath();
        struct stat dir {};
        if (::stat(QFile::encodeName(folder).constData(), &dir) == 0 && (dir.st_mode & S_ISVTX) &&
            (dir.st_mode & S_IWOTH) && link.st_uid != ::geteuid() && link.st_uid != dir.st_uid)
            fail(FileWriteError::Other, hop,
                 QStringLiteral("это ссылка другого пользователя в общей папке \"%1\", по ней не сохраняется")
                     .arg(native(folder)));
        const QString to = QFile::symLinkTarget(hop);
        if (to.isEmpty())
            return;
        hop = to;
    }
}
#endif

QString newTemporaryName(const QString &target)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString random;
    for (int i = 0; i < 6; ++i)
        random += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
    const QFileInfo info(target);
    return info.absolutePath() + QLatin1Char('/') + temporaryStem(info.fileName()) +
           QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-') + random + kTempSuffix;
}

#ifndef Q_OS_WIN

// Removes the temporary file on every way out unless released.
struct TemporaryGuard {
    QByteArray path;
    int fd = -1;
    ~TemporaryGuard()
    {
        if (fd >= 0)
            ::close(fd);
        if (!path.isEmpty())
            ::unlink(path.constData());
    }
};

int flushDescriptor(int fd)
{
#if defined(Q_OS_MACOS)
    if (::fcntl(fd, F_FULLFSYNC) == 0)
        return 0;
    return ::fsync(fd) == 0 ? 0 : errno;
#elif defined(Q_OS_LINUX)
    return ::fdatasync(fd) == 0 ? 0 : errno;
#else
    return ::fsync(fd) == 0 ? 0 : errno;
#endif
}

// Writes the whole block to `fd`, again after an interrupted or partial write; a failure names `target`.
void writeAllBytes(int fd, const QByteArray &bytes, const QString &target)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            failErrno(n < 0 ? errno : ENOSPC, target);
        p += n;
        left -= n;
    }
}

// A device, a FIFO or a socket is written into as it stands: replacing it with a regular file would
// destroy it (a save as root to /dev/null), and a FIFO's reader waits for the data.
void writeDirectly(const QString &target, const QByteArray &bytes)
{
    if (int e = injectedFault(WriteStep::Create))
        failErrno(e, target);
    TemporaryGuard out;   // closes; there is no temporary to remove
    out.fd = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (out.fd < 0) {
        const int e = errno;
        fail(e == EACCES || e == EPERM ? FileWriteError::ReadOnlyFile : causeOfErrno(e), target,
             QString::fromLocal8Bit(std::strerror(e)));
    }
    writeAllBytes(out.fd, bytes, target);
    const int fd = out.fd;
    out.fd = -1;
    if (::close(fd) != 0 && errno != EINTR)
        failErrno(errno, target);
}

void writeDurably(const QString &target, const QByteArray &bytes)
{
    const QByteArray targetPath = QFile::encodeName(target);
    struct stat old {};
    const bool exists = ::stat(targetPath.constData(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        fail(FileWriteError::TargetIsFolder, target);
    if (exists && !S_ISREG(old.st_mode)) {
        writeDirectly(target, bytes);
        return;
    }
    // no write permission bit at all: read-only also for the superuser, whom access() lets write
    if (exists && ((old.st_mode & 0222) == 0 || (::access(targetPath.constData(), W_OK) != 0 && errno == EACCES)))
        fail(FileWriteError::ReadOnlyFile, target);

    TemporaryGuard temp;
    const QByteArray tempPath = QFile::encodeName(newTemporaryName(target));
    if (int e = injectedFault(WriteStep::Create))
        failErrno(e, target);
    // private while it is written; the target's permissions are given before it takes its place
    temp.fd = ::open(tempPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666);
    if (temp.fd < 0)
        failErrno(errno, target);
    temp.path = tempPath;

    if (int e = injectedFault(WriteStep::Write))
        failErrno(e, target);
    writeAllBytes(temp.fd, bytes, target);
    if (exists) {
        ::fchmod(temp.fd, old.st_mode & 07777);
        // a shared folder's group stays; only possible where the user belongs to it
        if (::fchown(temp.fd, uid_t(-1), old.st_gid) != 0) {
        }
    }

    if (int e = injectedFault(WriteStep::FlushFile))
        failErrno(e, target);
    if (int e = flushDescriptor(temp.fd))
        failErrno(e, target);

    if (int e = injectedFault(WriteStep::Close))
        failErrno(e, target);
    const int fd = temp.fd;
    temp.fd = -1;
    if (::close(fd) != 0 && errno != EINTR)
        failErrno(errno, target);

    int renamed = injectedFault(WriteStep::Rename);
    if (!renamed && ::rename(tempPath.constData(), targetPath.constData()) != 0)
        renamed = errno;
    // the folder is there but the temporary is not: another program removed it during the save
    if (renamed == ENOENT && QFileInfo(QFileInfo(target).absolutePath()).isDir())
        fail(FileWriteError::Other, target, QStringLiteral("временный файл сохранения удален другой программой"));
    if (renamed)
        failErrno(renamed, target);
    temp.path.clear();   // it is the target now

    // The rename reaches the disk with its folder. A folder that cannot be flushed (some file
    // systems refuse) keeps the new file all the same; an I/O error is reported.
    int e = injectedFault(WriteStep::FlushFolder);
    if (!e) {
        const int dir =
            ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            if (::fsync(dir) != 0)
                e = errno;
            ::close(dir);
        }
    }
    if (e == EIO || e == ENOSPC)
        failErrno(e, target);
}

#else   // Q_OS_WIN

FileWriteError::Cause causeOfWin32(DWORD error)
{
    switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return FileWriteError::DiskFull;
    case ERROR_ACCESS_DENIED:
        return FileWriteError::NotWritable;
    case ERROR_WRITE_PROTECT:
        return FileWriteError::ReadOnlyDisk;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND:
        return FileWriteError::FolderMissing;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return FileWriteError::InUse;
    default:
        return FileWriteError::Other;
    }
}

[[noreturn]] void failWin32(DWORD error, const QString &target)
{
    const FileWriteError::Cause cause = causeOfWin32(error);
    fail(cause, target, cause == FileWriteError::Other ? qt_error_string(int(error)) : QString());
}

struct TemporaryGuard {
    std::wstring path;
    HANDLE handle = INVALID_HANDLE_VALUE;
    ~TemporaryGuard()
    {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
        if (!path.empty())
            DeleteFileW(path.c_str());
    }
};

void writeDurably(const QString &target, const QByteArray &bytes)
{
    const std::wstring targetPath = QDir::toNativeSeparators(target).toStdWString();
    const DWORD attributes = GetFileAttributesW(targetPath.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        fail(FileWriteError::TargetIsFolder, target);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        fail(FileWriteError::ReadOnlyFile, target);

    TemporaryGuard temp;
    const std::wstring tempPath = QDir::toNativeSeparators(newTemporaryName(target)).toStdWString();
    if (int e = injectedFault(WriteStep::Create))
        failErrno(e, target);
    temp.handle = CreateFileW(tempPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (temp.handle == INVALID_HANDLE_VALUE)
        failWin32(GetLastError(), target);
    temp.path = tempPath;

    if (int e = injectedFault(WriteStep::Write))
        failErrno(e, target);
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        DWORD written = 0;
        const DWORD chunk = DWORD(std::min<qsizetype>(left, 1 << 30));
        if (!WriteFile(temp.handle, p, chunk, &written, nullptr) || written == 0)
            failWin32(GetLastError(), target);
        p += written;
        left -= written;
    }
    if (int e = injectedFault(WriteStep::FlushFile))
        failErrno(e, target);
    if (!FlushFileBuffers(temp.handle))
        failWin32(GetLastError(), target);
    if (int e = injectedFault(WriteStep::Close))
        failErrno(e, target);
    CloseHandle(temp.handle);
    temp.handle = INVALID_HANDLE_VALUE;
    // the new file is an ordinary visible one
    SetFileAttributesW(tempPath.c_str(), FILE_ATTRIBUTE_ARCHIVE);

    if (int e = injectedFault(WriteStep::Rename))
        failErrno(e, target);
    if (!MoveFileExW(tempPath.c_str(), targetPath.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        failWin32(GetLastError(), target);
    temp.path.clear();
    // MOVEFILE_WRITE_THROUGH has flushed the rename; the folder needs no flush of its own
    if (int e = injectedFault(WriteStep::FlushFolder); e == EIO || e == ENOSPC)
        failErrno(e, target);
}

#endif

}   // namespace

bool isTemporaryOf(const QString &fileName, const QString &targetName)
{
    return temporaryOwner(fileName, targetName) != 0;
}

QStringList staleTemporaries(const QString &path)
{
    const QFileInfo target(resolvedTarget(path));
    const QDir folder = target.absoluteDir();
    const qint64 self = QCoreApplication::applicationPid();
    QStringList stale;
    // every hidden file: the target's name may hold characters a name filter reads as wildcards
    const QFileInfoList entries =
        folder.entryInfoList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo &entry : entries) {
        const qint64 owner = temporaryOwner(entry.fileName(), target.fileName());
        if (owner == 0 || owner == self)
            continue;
        // another save of the same file may be running right now: its temporary stays
        const bool old = entry.lastModified().secsTo(QDateTime::currentDateTime()) > kStaleAfterSeconds;
        if (!processRuns(owner) || old)
            stale << entry.absoluteFilePath();
    }
    return stale;
}

int removeStaleTemporaries(const QString &path)
{
    int removed = 0;
    for (const QString &file : staleTemporaries(path))
        removed += QFile::remove(file) ? 1 : 0;
    return removed;
}

FileStamp fileStamp(const QString &path)
{
    FileStamp s;
#ifndef Q_OS_WIN
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return s;
    s.exists = true;
    s.device = quint64(st.st_dev);
    s.inode = quint64(st.st_ino);
    s.size = qint64(st.st_size);
    s.changedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
#else
    const QFileInfo info(path);
    if (!info.exists())
        return s;
    s.exists = true;
    s.size = info.size();
    s.changedNs = info.lastModified().toMSecsSinceEpoch() * 1000000;
#endif
    return s;
}

namespace {

#ifndef Q_OS_WIN
// An exclusive advisory lock on the target's folder while one save checks and replaces its target:
// the program's writers of that folder take turns. A writer that cannot get it within the wait
// is told that another program is saving there; a folder that cannot be opened is not locked.
struct FolderLock {
    int fd = -1;
    FolderLock(const QString &target)
    {
        fd =
            ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return;
        const QDateTime until = QDateTime::currentDateTimeUtc().addSecs(30);
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR) {
                ::close(fd);   // a file system without locks
                fd = -1;
                return;
            }
            if (QDateTime::currentDateTimeUtc() > until) {
                ::close(fd);
                fd = -1;
                fail(FileWriteError::InUse, target);
            }
            ::usleep(20000);
        }
    }
    ~FolderLock()
    {
        if (fd >= 0)
            ::close(fd);   // releases the lock
    }
};
#endif

void writeChecked(const QString &path, const QByteArray &bytes, const FileStamp *expected)
{
#ifndef Q_OS_WIN
    refuseForeignLinkInSharedFolder(path);
#endif
    const QString target = resolvedTarget(path);
    try {
        if (!QFileInfo(target).absoluteDir().exists())
            fail(FileWriteError::FolderMissing, target);
        // a stale temporary that cannot be removed does not stop the save; a device or a FIFO,
        // written into directly, has none (and is written without the folder's lock: its reader
        // may keep it waiting)
        const QFileInfo info(target);
        const bool regularOrNew = !info.exists() || info.isFile() || info.isDir();
#ifndef Q_OS_WIN
        std::optional<FolderLock> lock;
        if (regularOrNew)
            lock.emplace(target);
#endif
        if (expected && fileStamp(target) != *expected)
            fail(FileWriteError::Changed, target);
        if (regularOrNew && !injectedFault(WriteStep::RemoveStale))
            removeStaleTemporaries(target);
        writeDurably(target, bytes);
    } catch (const FileWriteError &e) {
        if (target == QFileInfo(path).absoluteFilePath())
            throw;
        // a link is saved through: the message names the link the user chose
        QString message = e.message();
        message.replace(QDir::toNativeSeparators(target), QDir::toNativeSeparators(path));
        throw FileWriteError(e.cause(), message);
    }
}

}   // namespace

void writeFileDurably(const QString &path, const QByteArray &bytes) { writeChecked(path, bytes, nullptr); }

void writeFileDurablyIfUnchanged(const QString &path, const QByteArray &bytes, const FileStamp &expected)
{
    writeChecked(path, bytes, &expected);
}

void setWriteFaultHook(std::function<int(WriteStep)> hook) { faultHook() = std::move(hook); }

}   // namespace kelvara
