// Crash safety of saving: a child process saving a project is killed (SIGKILL) just before every step
// of the durable write and at random moments; after each kill the file is exactly the old or the
// new project and loads, and the next save leaves nothing behind — neither beside the file nor in
// the temporary folder. kelvara-cli import -o over an existing file never leaves it missing. A full
// disk and a read-only folder give a clear message and keep the old file.
//
// KELVARA_KILLS sets the number of random kills (50 here; scripts/kill-test runs 1,000).

#include "document/ProjectDocument.h"
#include "platform/DurableFile.h"
#include "support/SaveLoopProject.h"
#include "support/ScriptedPrompt.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <map>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

using namespace kelvara;

namespace {

const QString kHelper = QStringLiteral(KELVARA_BIN_DIR "/kelvara_save_loop");

// The bytes of each generation, computed once.
const QByteArray &generation(int gen)
{
    static std::map<int, QByteArray> cache;
    auto it = cache.find(gen);
    if (it == cache.end())
        it = cache.emplace(gen, test::SaveLoopProject::bytesOf(gen)).first;
    return it->second;
}

QStringList entries(const QString &folder)
{
    QStringList list = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    list.sort();
    return list;
}

// The generation the file holds, or -1 when it is none of `candidates`.
int generationOf(const QString &file, std::initializer_list<int> candidates)
{
    const QByteArray bytes = test::readAll(file);
    for (int gen : candidates)
        if (bytes == generation(gen))
            return gen;
    return -1;
}

struct Child {
    QProcess process;
    explicit Child(const QString &tmp)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), tmp);
        process.setProcessEnvironment(env);
    }
    bool run(const QStringList &args, int timeoutMs = 30000)
    {
        process.start(kHelper, args);
        return process.waitForFinished(timeoutMs);
    }
};

bool loads(const QString &file)
{
    test::ScriptedPrompt prompt;
    ProjectDocument doc(&prompt);
    return doc.LoadProject(file) && doc.RoomQuery.rowCount() > 0;
}

// Runs a shell script; its standard output, or nothing when the shell could not run.
struct Shell {
    int code = -1;
    QString out, err;
};

Shell shell(const QStringList &command, const QString &script, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(command.first(), command.mid(1) + QStringList{"sh", "-c", script});
    Shell s;
    if (!p.waitForFinished(60000))
        return s;
    s.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    s.out = QString::fromUtf8(p.readAllStandardOutput());
    s.err = QString::fromUtf8(p.readAllStandardError());
    return s;
}

bool isRoot()
{
#ifdef Q_OS_WIN
    return false;
#else
    return ::geteuid() == 0;
#endif
}

}   // namespace

#ifndef Q_OS_WIN

TEST(SaveKill, KilledBeforeEveryStepTheNextSaveLeavesNothingBehind)
{
    QTemporaryDir dir, tmp;
    const QString file = dir.filePath("p.qtx2");
    Child first(tmp.path());
    ASSERT_TRUE(first.run({"once", file, "1"}));
    ASSERT_EQ(generationOf(file, {1}), 1);

    for (WriteStep step : {WriteStep::RemoveStale, WriteStep::Create, WriteStep::Write, WriteStep::FlushFile,
                           WriteStep::Close, WriteStep::Rename, WriteStep::FlushFolder}) {
        const std::string label = "killed before step " + std::to_string(int(step));
        Child killed(tmp.path());
        ASSERT_TRUE(killed.run({"killat", file, "2", QString::number(int(step))})) << label;
        EXPECT_EQ(killed.process.exitStatus(), QProcess::CrashExit) << label;
        const int expected = step == WriteStep::FlushFolder ? 2 : 1;   // renamed or not yet
        EXPECT_EQ(generationOf(file, {1, 2}), expected) << label;
        EXPECT_TRUE(loads(file)) << label;
        // at most the killed save's own temporary is left, under its recognisable name
        for (const QString &name : entries(dir.path()))
            EXPECT_TRUE(name == "p.qtx2" || isTemporaryOf(name, "p.qtx2")) << label << ": " << name.toStdString();

        Child next(tmp.path());
        ASSERT_TRUE(next.run({"once", file, "1"}));
        EXPECT_EQ(next.process.exitCode(), 0) << label;
        EXPECT_EQ(entries(dir.path()), QStringList{"p.qtx2"}) << label;
        EXPECT_EQ(generationOf(file, {1}), 1) << label;
    }
    EXPECT_TRUE(entries(tmp.path()).isEmpty());
}

TEST(SaveKill, RandomKillsNeverDamageTheProject)
{
    const int kills = qEnvironmentVariableIsSet("KELVARA_KILLS") ? qEnvironmentVariableIntValue("KELVARA_KILLS") : 50;
    QTemporaryDir dir, tmp;
    const QString file = dir.filePath("p.qtx2");
    {
        Child first(tmp.path());
        ASSERT_TRUE(first.run({"once", file, "0"}));
    }
    int current = 0;   // the generation on disk
    int midSave = 0;   // kills that found a temporary beside the file: the kill hit a save
    QRandomGenerator random(20261212);
    for (int k = 0; k < kills; ++k) {
        Child child(tmp.path());
        child.process.start(kHelper, {"loop", file, QString::number(current + 1)});
        ASSERT_TRUE(child.process.waitForStarted());
        // from the start of the process to a few saves into the loop
        QThread::usleep(random.bounded(60000));
        child.process.kill();
        child.process.waitForFinished();
        int confirmed = current;   // the last save the child reported finished
        for (const QByteArray &line : child.process.readAllStandardOutput().split('\n'))
            if (line.startsWith("saved "))
                confirmed = line.mid(6).toInt();
        const int found = generationOf(file, {confirmed, confirmed + 1});
        ASSERT_NE(found, -1) << "kill " << k << ": the file is neither generation " << confirmed << " nor the next";
        EXPECT_TRUE(loads(file)) << "kill " << k;
        for (const QString &name : entries(dir.path())) {
            ASSERT_TRUE(name == "p.qtx2" || isTemporaryOf(name, "p.qtx2")) << name.toStdString();
            midSave += name != "p.qtx2";
        }
        EXPECT_LE(entries(dir.path()).size(), 2) << "kill " << k << ": leftovers pile up";
        current = found;
    }
    Child last(tmp.path());
    ASSERT_TRUE(last.run({"once", file, QString::number(current + 1)}));
    EXPECT_EQ(entries(dir.path()), QStringList{"p.qtx2"});
    EXPECT_EQ(generationOf(file, {current + 1}), current + 1);
    EXPECT_TRUE(entries(tmp.path()).isEmpty());
    std::printf("%d kills, %d of them during a write\n", kills, midSave);
}

TEST(SaveKill, ImportOverAnExistingFileNeverLeavesItMissing)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("office.qtx2");
    const QString example = test::sourcePath("examples/office.json");
    const QString data = test::sourcePath("data/Xml_db");
    QProcess first;
    first.start(QStringLiteral(KELVARA_BIN_DIR "/kelvara-cli"), {"import", example, "-o", file, "--data", data});
    ASSERT_TRUE(first.waitForFinished(60000));
    ASSERT_EQ(first.exitCode(), 0);
    const QByteArray good = test::readAll(file);
    QElapsedTimer timer;
    timer.start();
    QProcess timed;
    timed.start(QStringLiteral(KELVARA_BIN_DIR "/kelvara-cli"), {"import", example, "-o", file, "--data", data});
    ASSERT_TRUE(timed.waitForFinished(60000));
    const int runMs = std::max<int>(1, int(timer.elapsed()));

    QRandomGenerator random(14);
    for (int k = 0; k < 10; ++k) {
        QProcess cli;
        cli.start(QStringLiteral(KELVARA_BIN_DIR "/kelvara-cli"), {"import", example, "-o", file, "--data", data});
        ASSERT_TRUE(cli.waitForStarted());
        QThread::usleep(random.bounded(runMs * 1000));
        cli.kill();
        cli.waitForFinished();
        ASSERT_TRUE(QFile::exists(file)) << "kill " << k;
        EXPECT_EQ(test::readAll(file), good) << "kill " << k;   // the same import: the same bytes
    }
}

TEST(SaveKill, FullDiskGivesAClearMessageAndKeepsTheOldFile)
{
    if (QStandardPaths::findExecutable("unshare").isEmpty())
        GTEST_SKIP() << "no unshare: a small tmpfs cannot be mounted here";
    QTemporaryDir disk, other, tmp;
    const QString old = tmp.filePath("old.qtx2");
    test::writeAll(old, generation(1));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("D", disk.path());
    env.insert("OLD", old);
    env.insert("HELPER", kHelper);
    env.insert("OTHER", other.path());
    // inside a private mount namespace: a 256 KiB tmpfs, the old project on it, the rest filled
    const QString script =
        QStringLiteral("mount -t tmpfs -o size=256k kelvara-full \"$D\" || exit 77\n"
                       "cp \"$OLD\" \"$D/p.qtx2\" && dd if=/dev/zero of=\"$D/fill\" bs=1k 2>/dev/null\n"
                       "\"$HELPER\" once \"$D/p.qtx2\" 2; echo \"save=$?\"\n"
                       "cmp -s \"$OLD\" \"$D/p.qtx2\" && echo unchanged\n"
                       "echo \"left=$(ls -A \"$D\" | tr '\\n' ' ')\"\n"
                       // the full disk as the temporary folder does not stop a save elsewhere
                       "TMPDIR=\"$D\" \"$HELPER\" once \"$OTHER/q.qtx2\" 2; echo \"elsewhere=$?\"\n");
    const Shell s = shell({"unshare", "-rm"}, script, env);
    if (s.code == 77 || s.code == -1 || !s.out.contains("save="))
        GTEST_SKIP() << "no tmpfs could be mounted here: " << s.err.toStdString();
    EXPECT_TRUE(s.out.contains("save=1")) << s.out.toStdString();
    EXPECT_TRUE(s.err.contains("Не удается сохранить файл") && s.err.contains("на диске недостаточно места"))
        << s.err.toStdString();
    EXPECT_TRUE(s.out.contains("unchanged")) << s.out.toStdString();
    EXPECT_TRUE(s.out.contains("left=fill p.qtx2 \n")) << s.out.toStdString();
    EXPECT_TRUE(s.out.contains("elsewhere=0")) << s.out.toStdString();
    EXPECT_EQ(generationOf(other.filePath("q.qtx2"), {2}), 2);
}

TEST(SaveKill, ReadOnlyFolderGivesAClearMessageAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("p.qtx2");
    test::writeAll(file, generation(1));
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                      QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                                      QFileDevice::ReadOther | QFileDevice::ExeOther));
    // the superuser writes anywhere: the save runs without the right to override permissions
    QStringList command;
    if (isRoot()) {
        if (QStandardPaths::findExecutable("setpriv").isEmpty()) {
            QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            GTEST_SKIP() << "running as root without setpriv: a read-only folder cannot be made";
        }
        command = {"setpriv", "--bounding-set=-dac_override,-dac_read_search,-fowner"};
    } else {
        command = {"env"};
    }
    const Shell s = shell(command, QStringLiteral("\"$0\" once \"$1\" 2").replace("$0", kHelper).replace("$1", file),
                          QProcessEnvironment::systemEnvironment());
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (isRoot() && s.code != 1 && s.err.contains("setpriv"))
        GTEST_SKIP() << "the right to override permissions cannot be dropped here: " << s.err.toStdString();
    EXPECT_EQ(s.code, 1) << s.err.toStdString();
    EXPECT_TRUE(s.err.contains("нет права записи в папку \"" + QDir::toNativeSeparators(dir.path()) + "\""))
        << s.err.toStdString();
    EXPECT_EQ(generationOf(file, {1}), 1);
    EXPECT_EQ(entries(dir.path()), QStringList{"p.qtx2"});
}

#endif
