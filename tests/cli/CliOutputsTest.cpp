// What kelvara-cli writes where: "-o -" goes to standard output, an output that is a device or a
// link to one is written into and stays what it was, room names with control characters reach
// the terminal escaped, and text cells of the results CSV cannot start a spreadsheet formula.

#include "document/ProjectDocument.h"
#include "platform/Table.h"
#include "support/ScriptedPrompt.h"
#include "CliRun.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace {

using kelvara::test::cli;
using kelvara::test::CliRun;

const QString kExample = kelvara::test::sourcePath("examples/office.json");

// The example project with the names of its first two rooms replaced.
void renameRooms(const QString &file, const QStringList &names)
{
    kelvara::test::ScriptedPrompt prompt;
    kelvara::ProjectDocument doc(&prompt);
    ASSERT_TRUE(doc.LoadProject(file));
    kelvara::Table &rooms = doc.RoomQuery;
    int n = 0;
    for (rooms.first(); !rooms.eof() && n < names.size(); rooms.next()) {
        if (rooms.asInt(QStringLiteral("R_PARENT")) == 0)
            continue;
        rooms.edit();
        rooms.setValue(QStringLiteral("R_NAME"), names.at(n++));
        rooms.post();
    }
    ASSERT_EQ(n, names.size());
    doc.SaveProject(file);
}

}   // namespace

TEST(CliOutputs, DashIsStandardOutputAndDevicesAreWrittenInto)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("x.qtx2");
    ASSERT_EQ(cli({"import", kExample, "-o", file}).code, 0);

    // import -o -: the project file on standard output, no file named "-"
    const CliRun piped = cli({"import", kExample, "-o", "-"}, QProcessEnvironment::systemEnvironment(), dir.path());
    ASSERT_EQ(piped.code, 0) << piped.err.toStdString();
    EXPECT_EQ(piped.out, kelvara::test::readAll(file).left(piped.out.size()));
    EXPECT_EQ(piped.out.size(), QFileInfo(file).size());
    EXPECT_FALSE(QFile::exists(dir.filePath("-")));
    const CliRun exported = cli({"export", file, "-o", "-"});
    ASSERT_EQ(exported.code, 0);
    EXPECT_TRUE(exported.out.startsWith('{'));

#ifndef Q_OS_WIN
    // a link to the null device stays a link to a character device, whatever command writes
    const QString link = dir.filePath("out.json");
    const QString pdf = dir.filePath("out.pdf");
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), link));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), pdf));
    for (const QStringList &args :
         {QStringList{"export", file, "-o", link}, QStringList{"import", kExample, "-o", link},
          QStringList{"results", file, "--csv", "-o", link}, QStringList{"report", file, "-o", pdf}}) {
        const CliRun r = cli(args);
        EXPECT_EQ(r.code, 0) << args.join(' ').toStdString() << ": " << r.err.toStdString();
        EXPECT_TRUE(QFileInfo(link).isSymLink() && QFileInfo(pdf).isSymLink());
        struct stat st {};
        ASSERT_EQ(::stat("/dev/null", &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(),
              3);
#endif
}

TEST(CliOutputs, ControlCharactersOfNamesAreEscapedAndCsvCellsStartNoFormula)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("x.qtx2");
    ASSERT_EQ(cli({"import", kExample, "-o", file}).code, 0);
    renameRooms(file, {QStringLiteral("=HYPERLINK(\"http://x\")\x1B[2J"), QStringLiteral("@SUM(1)\rЗал")});

    // check: the remarks name the rooms with their control characters escaped
    const CliRun check = cli({"check", file, "--specific", "1000-2000"});
    ASSERT_EQ(check.code, 0) << check.err.toStdString();
    EXPECT_FALSE(check.out.contains('\x1B'));
    EXPECT_FALSE(check.out.contains('\r'));
    EXPECT_TRUE(check.out.contains("=HYPERLINK(\"http://x\")\\x1B[2J")) << check.out.toStdString();
    EXPECT_TRUE(check.out.contains("@SUM(1)\\rЗал")) << check.out.toStdString();

    // results --csv: the names lose their power as formulas, numbers stay numbers
    const CliRun csv = cli({"results", file, "--csv"});
    ASSERT_EQ(csv.code, 0) << csv.err.toStdString();
    const QString text = QString::fromUtf8(csv.out);
    EXPECT_TRUE(text.contains(QStringLiteral("\"'=HYPERLINK(\"\"http://x\"\")"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\"'@SUM(1)\rЗал\""))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral(",=")) || text.contains(QStringLiteral(",@")));
}
