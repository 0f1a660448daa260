// A durable save leaves its target as the old file or the new one whatever step fails, leaves no
// temporary file beside it or in the temporary folder, says why it failed, removes what killed
// saves left behind (and nothing else), and keeps the target's permissions and links.

#include "platform/DurableFile.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#ifdef Q_OS_LINUX
#include <sys/sysmacros.h>
#endif
#include <sys/types.h>
#include <unistd.h>
#endif

using namespace kelvara;

namespace {

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Every fault hook set by a test is gone when it ends.
struct FaultScope {
    explicit FaultScope(std::function<int(WriteStep)> hook) { setWriteFaultHook(std::move(hook)); }
    ~FaultScope() { setWriteFaultHook({}); }
};

const WriteStep kSteps[] = {WriteStep::RemoveStale, WriteStep::Create, WriteStep::Write,      WriteStep::FlushFile,
                            WriteStep::Close,       WriteStep::Rename, WriteStep::FlushFolder};

QString errorOf(const QString &path, const QByteArray &bytes)
{
    try {
        writeFileDurably(path, bytes);
    } catch (const FileWriteError &e) {
        return e.message();
    }
    return {};
}

// The process id of a process that has ended.
qint64 endedProcessId()
{
    QProcess p;
    p.start(QStringLiteral(KELVARA_BIN_DIR "/kelvara-cli"), {QStringLiteral("--version")});
    if (!p.waitForStarted(30000))
        return 0;
    const qint64 pid = p.processId();
    p.waitForFinished(30000);
    return pid;
}

}   // namespace

TEST(DurableFile, AFaultAtEveryStepLeavesTheOldOrTheNewFileAndNoTemporary)
{
    QTemporaryDir dir, tmp;
    const QString target = dir.filePath("p.qtx2");
    // nothing of a save may go to the temporary folder
    const QByteArray oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));

    for (bool existing : {true, false}) {
        for (WriteStep failing : kSteps) {
            for (bool thrown : {false, true}) {
                QFile::remove(target);
                if (existing)
                    test::writeAll(target, "old");
                FaultScope fault([&](WriteStep s) -> int {
                    if (s != failing)
                        return 0;
                    if (thrown)
                        throw std::runtime_error("interrupted");
                    return EIO;
                });
                bool failed = false;
                try {
                    writeFileDurably(target, "new content");
                } catch (const std::exception &) {
                    failed = true;
                }
                const std::string label = "step " + std::to_string(int(failing)) + (thrown ? " thrown" : " EIO") +
                                          (existing ? ", over a file" : ", new file");
                const QByteArray now = test::readAll(target);
                if (!failed || failing == WriteStep::FlushFolder)
                    EXPECT_EQ(now, "new content") << label;
                else if (existing)
                    EXPECT_EQ(now, "old") << label;
                else
                    EXPECT_FALSE(QFile::exists(target)) << label;
                // a save whose stale-file cleanup is refused still saves
                EXPECT_EQ(failed, failing != WriteStep::RemoveStale || thrown) << label;
                EXPECT_EQ(filesIn(dir.path()), QFile::exists(target) ? QStringList{"p.qtx2"} : QStringList{}) << label;
            }
        }
    }
    EXPECT_TRUE(filesIn(tmp.path()).isEmpty());
    qputenv("TMPDIR", oldTmp);
}

TEST(DurableFile, MessagesNameTheCause)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("p.qtx2");
    test::writeAll(target, "old");
    const QString folder = QDir::toNativeSeparators(dir.path());
    const struct {
        WriteStep step;
        int error;
        FileWriteError::Cause cause;
        QString text;
    } cases[] = {
        {WriteStep::Write, ENOSPC, FileWriteError::DiskFull, "на диске недостаточно места"},
        {WriteStep::Close, EDQUOT, FileWriteError::DiskFull, "на диске недостаточно места"},
        {WriteStep::FlushFile, ENOSPC, FileWriteError::DiskFull, "на диске недостаточно места"},
        {WriteStep::Create, EACCES, FileWriteError::NotWritable, "нет права записи в папку \"" + folder + "\""},
        {WriteStep::Create, EROFS, FileWriteError::ReadOnlyDisk, "доступном только для чтения"},
        {WriteStep::Rename, EBUSY, FileWriteError::InUse, "файл занят другой программой"},
        {WriteStep::Rename, ENOENT, FileWriteError::Other, "временный файл сохранения удален другой программой"},
        {WriteStep::Write, EIO, FileWriteError::Other, QString::fromLocal8Bit(strerror(EIO))},
    };
    for (const auto &c : cases) {
        FaultScope fault([&](WriteStep s) { return s == c.step ? c.error : 0; });
        try {
            writeFileDurably(target, "new");
            ADD_FAILURE() << "no error for " << c.error;
        } catch (const FileWriteError &e) {
            EXPECT_EQ(e.cause(), c.cause) << c.error;
            EXPECT_TRUE(
                e.message().startsWith("Не удается сохранить файл \"" + QDir::toNativeSeparators(target) + "\": "))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(c.text)) << e.message().toStdString();
        }
        EXPECT_EQ(test::readAll(target), "old");
    }
    // real causes, without injected faults
    EXPECT_TRUE(errorOf(dir.filePath("nowhere/p.qtx2"), "x").contains("не существует"));
    QDir(dir.path()).mkdir("sub");
    EXPECT_TRUE(errorOf(dir.filePath("sub"), "x").contains("под этим именем уже есть папка"));
    EXPECT_EQ(filesIn(dir.path()), QStringList{"p.qtx2"});

    // a file the user made read-only is not replaced behind their back, also when the user is the
    // superuser (whom the system lets write it)
    const QString locked = dir.filePath("locked.qtx2");
    test::writeAll(locked, "kept");
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    EXPECT_TRUE(errorOf(locked, "new").contains("файл доступен только для чтения"));
    EXPECT_EQ(test::readAll(locked), "kept");
}

TEST(DurableFile, StaleTemporariesOfTheTargetGoAndNothingElse)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("Проект [1].qtx2");
    test::writeAll(target, "old");
    const qint64 dead = endedProcessId();
    ASSERT_GT(dead, 0);
    const QString self = QString::number(QCoreApplication::applicationPid());
    const QString alive = QStringLiteral("1");   // process 1 always runs
    const QString killed = ".Проект [1].qtx2." + QString::number(dead) + "-aB3xYz.kelvara-tmp";
    const QString oldLive = ".Проект [1].qtx2." + alive + "-Old123.kelvara-tmp";     // from before this run
    const QString freshLive = ".Проект [1].qtx2." + alive + "-New123.kelvara-tmp";   // a save running now
    const QString mine = ".Проект [1].qtx2." + self + "-Mine12.kelvara-tmp";
    const QStringList others = {
        ".Проект [1].qtx2.backup", ".Другой.qtx2." + QString::number(dead) + "-aB3xYz.kelvara-tmp",
        ".Проект [1].qtx2." + QString::number(dead) + "-toolong.kelvara-tmp", "Проект [1].qtx2~"};
    for (const QString &name : QStringList{killed, oldLive, freshLive, mine} + others)
        test::writeAll(dir.filePath(name), "left");
    {
        QFile f(dir.filePath(oldLive));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(QDateTime::currentDateTimeUtc().addDays(-1), QFileDevice::FileModificationTime);
    }
    EXPECT_TRUE(isTemporaryOf(killed, "Проект [1].qtx2"));
    EXPECT_FALSE(isTemporaryOf(killed, "Другой.qtx2"));

    QStringList stale = staleTemporaries(target);
    std::sort(stale.begin(), stale.end());
    QStringList expected{dir.filePath(killed), dir.filePath(oldLive)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(stale, expected);

    // a save of the same file running in another process, begun before this one started
    const QString parallel = ".Проект [1].qtx2." + alive + "-Par123.kelvara-tmp";
    test::writeAll(dir.filePath(parallel), "left");
    {
        QFile f(dir.filePath(parallel));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-600), QFileDevice::FileModificationTime);
    }
    EXPECT_FALSE(staleTemporaries(target).contains(dir.filePath(parallel)));

    writeFileDurably(target, "new");
    QStringList left = filesIn(dir.path());
    std::sort(left.begin(), left.end());
    QStringList kept = QStringList{"Проект [1].qtx2", freshLive, mine, parallel} + others;
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(left, kept);
}

TEST(DurableFile, KeepsPermissionsAndFollowsLinks)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("p.qtx2");
    test::writeAll(target, "old");
    const auto mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(target, mode));
    writeFileDurably(target, "new");
    EXPECT_EQ(QFile::permissions(target) & 0x7077, mode & 0x7077);   // owner, group, others

    const QString fresh = dir.filePath("fresh.qtx2");
    writeFileDurably(fresh, "new");
    EXPECT_TRUE(QFile::permissions(fresh) & QFileDevice::ReadOwner);
    EXPECT_TRUE(QFile::permissions(fresh) & QFileDevice::WriteOwner);

#ifndef Q_OS_WIN
    const QString link = dir.filePath("link.qtx2");
    ASSERT_TRUE(QFile::link(target, link));
    writeFileDurably(link, "through the link");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(test::readAll(target), "through the link");
#endif
}

// A read, change and write back replaces the file only while it is the one it read: a save of another
// writer in between (even of the same size, within the same second) keeps its file and the late
// writer is told so.
TEST(DurableFile, AWriteBackOfWhatWasReadLosesToAWriterInBetween)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("p.qtx2");
    test::writeAll(target, "read");
    const FileStamp read = fileStamp(target);
    EXPECT_TRUE(read.exists);
    writeFileDurablyIfUnchanged(target, "back", read);   // nobody came between
    EXPECT_EQ(test::readAll(target), "back");

    const FileStamp again = fileStamp(target);
    EXPECT_NE(again, read);
    writeFileDurably(target, "imp!");   // another writer: same size
    try {
        writeFileDurablyIfUnchanged(target, "late", again);
        ADD_FAILURE() << "the other writer's file was replaced";
    } catch (const FileWriteError &e) {
        EXPECT_EQ(e.cause(), FileWriteError::Changed);
        EXPECT_TRUE(e.message().contains("после чтения файл изменила другая программа")) << e.message().toStdString();
    }
    EXPECT_EQ(test::readAll(target), "imp!");

    // a file that was missing when read and exists now is another writer's too
    const QString fresh = dir.filePath("fresh.qtx2");
    const FileStamp none = fileStamp(fresh);
    EXPECT_FALSE(none.exists);
    writeFileDurably(fresh, "theirs");
    EXPECT_THROW(writeFileDurablyIfUnchanged(fresh, "mine", none), FileWriteError);
    EXPECT_EQ(test::readAll(fresh), "theirs");
}

#ifndef Q_OS_WIN
// In a world-writable sticky folder a link of another user is not followed (it could point a save of
// the superuser at any file); the user's own link there, and another user's link in a private folder,
// are. Needs the superuser to give a link another owner.
TEST(DurableFile, AnotherUsersLinkInASharedFolderIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a link another owner needs the superuser";
    QTemporaryDir dir;
    const QString shared = dir.filePath("shared");
    ASSERT_TRUE(QDir().mkdir(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QString victim = dir.filePath("victim.conf");
    test::writeAll(victim, "root's");
    const QString trap = shared + "/out.json";
    ASSERT_TRUE(QFile::link(victim, trap));
    ASSERT_EQ(::lchown(QFile::encodeName(trap).constData(), 65534, 65534), 0);
    try {
        writeFileDurably(trap, "payload");
        ADD_FAILURE() << "the link was followed";
    } catch (const FileWriteError &e) {
        EXPECT_TRUE(e.message().contains("ссылка другого пользователя в общей папке")) << e.message().toStdString();
    }
    EXPECT_EQ(test::readAll(victim), "root's");
    EXPECT_TRUE(QFileInfo(trap).isSymLink());

    // a chain whose second link is the foreign one is refused too
    const QString own = dir.filePath("own-link.json");
    ASSERT_TRUE(QFile::link(trap, own));
    EXPECT_THROW(writeFileDurably(own, "payload"), FileWriteError);
    EXPECT_EQ(test::readAll(victim), "root's");

    // the user's own link in the shared folder, and the foreign link in a private folder, are followed
    ASSERT_EQ(::lchown(QFile::encodeName(trap).constData(), 0, 0), 0);
    writeFileDurably(trap, "mine");
    EXPECT_EQ(test::readAll(victim), "mine");
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0755), 0);
    ASSERT_EQ(::lchown(QFile::encodeName(trap).constData(), 65534, 65534), 0);
    writeFileDurably(trap, "private");
    EXPECT_EQ(test::readAll(victim), "private");
}

// A device, a FIFO or a link to a device is written into, never replaced by a regular file; a
// regular file beside it is untouched and no temporary is left.
TEST(DurableFile, TargetsThatAreNotRegularFilesAreWrittenInto)
{
    QTemporaryDir dir;
    // the null device: a node of our own where we may make one (as the superuser, who could also
    // replace the system's), else the system's, which an ordinary user cannot replace
    QString device = dir.filePath("null");
    if (::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        device = QStringLiteral("/dev/null");
    const QString link = dir.filePath("link.qtx2");
    ASSERT_TRUE(QFile::link(device, link));
    for (const QString &target : {device, link}) {
        writeFileDurably(target, "into the device");
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode)) << target.toStdString();
    }
    EXPECT_TRUE(QFileInfo(link).isSymLink());

    const QString fifo = dir.filePath("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QByteArray received;
    std::thread reader([&] {
        QFile in(fifo);
        if (in.open(QIODevice::ReadOnly))
            received = in.readAll();
    });
    writeFileDurably(fifo, QByteArray(200000, 'p'));   // more than the pipe holds at once
    reader.join();
    EXPECT_EQ(received, QByteArray(200000, 'p'));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    QStringList left = filesIn(dir.path());
    std::sort(left.begin(), left.end());
    QStringList expected{"link.qtx2", "pipe"};
    if (device != QStringLiteral("/dev/null"))
        expected.prepend("null");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
}
#endif
