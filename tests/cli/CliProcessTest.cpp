// kelvara-cli as a process: exit code 0 and the documented output on success; on any failure a
// non-zero code, exactly one line on stderr, and no file written. The recalculation of the example
// project matches the reviewed results kept in tests/data/office_recalc.json, number by number
// within a relative 1e-9 (the last bits of a sum may differ between compilers and flags; a fault
// moves a result far more). After a reviewed change of the results, write the file anew with
//     KELVARA_REGENERATE=1 ctest -R Cli.ImportThenRecalcTheExampleMatchesTheReviewedResults
// and review its diff. The golden file checks that nothing moved; that the numbers are right is
// checked independently by the room worked by hand in tests/calc/FullRoomTest.cpp.

#include "CliRun.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QXmlStreamReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using kelvara::test::cli;
using kelvara::test::CliRun;

// The example project as JSON, the input of most tests below; each test imports it into its own
// temporary folder, so no test reads a file another test wrote.
const QString kExample = kelvara::test::sourcePath("examples/office.json");
// The folder of reference tables passed with --data; runs that omit the option rely on the program
// finding its tables beside itself.
const QString kData = kelvara::test::sourcePath("data/Xml_db");

// Invalid JSON, or a top level that is an array, gives an empty object rather than an error, so a
// failed parse shows up as a mismatch or as an empty golden file.
QJsonObject json(const QByteArray &bytes) { return QJsonDocument::fromJson(bytes).object(); }

// The first place where `got` differs from `want` ("" when they agree): same keys, same array
// lengths, same texts, numbers within a relative `tolerance`.
QString firstDifference(const QJsonValue &got, const QJsonValue &want, double tolerance, const QString &where = "$")
{
    // Numbers are compared before the type check, with a tolerance relative to the larger
    // magnitude. Example: 21394.589999999997 against 21394.59 differ by about 4e-12, under the
    // bound 1e-9 × 21394.59 ≈ 2.1e-5, so they agree. Two zeros agree, since 0 ≤ 0.
    if (got.isDouble() && want.isDouble()) {
        const double a = got.toDouble(), b = want.toDouble();
        // Being relative, the bound grows with the result: a total near 20000 may move by about
        // 2e-5, a value near 1 only by about 1e-9.
        return std::fabs(a - b) <= tolerance * std::max(std::fabs(a), std::fabs(b))
                   ? QString()
                   : QStringLiteral("%1: %2 instead of %3").arg(where).arg(a, 0, 'g', 17).arg(b, 0, 'g', 17);
    }
    // Any other pairing of kinds counts as a difference at this path, e.g. a number against null
    // or a string.
    if (got.type() != want.type())
        return where + ": another type";
    // The lengths are compared first, so the element loop stays in range for both arrays.
    if (got.isArray()) {
        const QJsonArray a = got.toArray(), b = want.toArray();
        if (a.size() != b.size())
            return QStringLiteral("%1: %2 items instead of %3").arg(where).arg(a.size()).arg(b.size());
        // Recursion extends the path, e.g. "$.rooms[3].RES_OKNO". Only the first difference is
        // returned, and later ones are not looked at.
        for (int i = 0; i < a.size(); ++i)
            if (QString d = firstDifference(a[i], b[i], tolerance, QStringLiteral("%1[%2]").arg(where).arg(i));
                !d.isEmpty())
                return d;
        // An empty string means the arrays agree element by element.
        return {};
    }
    if (got.isObject()) {
        const QJsonObject a = got.toObject(), b = want.toObject();
        // QJsonObject keeps its keys sorted, so equal key lists mean the same set of keys,
        // whatever order the JSON text used.
        if (a.keys() != b.keys())
            return where + ": other keys";
        // The key sets are equal at this point, so walking the golden object's keys visits every
        // key of both objects.
        for (const QString &k : b.keys())
            if (QString d = firstDifference(a[k], b[k], tolerance, where + "." + k); !d.isEmpty())
                return d;
        // An empty string means every member agreed.
        return {};
    }
    // Strings, booleans and null remain, and they must match exactly, so any change in a text
    // counts as a difference.
    return got == want ? QString() : where + ": another value";
}

}   // namespace

// The golden-file test. The recalculated JSON is compared with the reviewed results, and the
// tolerance rule is then checked on small cases.
TEST(Cli, ImportThenRecalcTheExampleMatchesTheReviewedResults)
{
    // A fresh temporary folder keeps the written project apart from every other test.
    QTemporaryDir dir;
    const QString file = dir.filePath("x.qtx2");
    const CliRun imported = cli({"import", kExample, "-o", file});   // Xml_db beside the program
    // The import must succeed before anything else is checked.
    ASSERT_EQ(imported.code, 0) << imported.err.toStdString();
    // A successful import to a file prints nothing on standard output.
    EXPECT_TRUE(imported.out.isEmpty());
    // A successful import prints nothing on standard error either.
    EXPECT_TRUE(imported.err.isEmpty());

    // recalc prints its results as JSON on standard output and leaves the project file as it was.
    const CliRun r = cli({"recalc", file});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Parse the printed results into the object compared with the golden file.
    const QJsonObject got = json(r.out);
    // The golden file sits among the test data, not in the temporary folder.
    const QString goldenFile = kelvara::test::dataPath("office_recalc.json");
    // Only the exact value 1 regenerates. The current output becomes the golden file, and the test
    // is skipped, so a regeneration run never counts as a passed comparison.
    if (qEnvironmentVariableIntValue("KELVARA_REGENERATE") == 1) {
        QFile::remove(goldenFile);
        kelvara::test::writeAll(goldenFile, QJsonDocument(got).toJson(QJsonDocument::Indented));
        GTEST_SKIP() << "written anew: " << goldenFile.toStdString();
    }
    // A missing or unreadable golden file parses to an empty object. The assertion then stops the
    // test instead of reporting every key as different.
    const QJsonObject golden = json(kelvara::test::readAll(goldenFile));
    ASSERT_FALSE(golden.isEmpty());
    // A non-empty result names the path and both numbers to 17 significant digits.
    EXPECT_EQ(firstDifference(got, golden, 1e-9), QString()) << "a result moved; see the head of this file";
    // the comparison itself: a change in the tenth significant digit is a difference, one in the
    // last bits of a double is not
    EXPECT_EQ(firstDifference(QJsonObject{{"x", 21394.589999999997}}, QJsonObject{{"x", 21394.59}}, 1e-9), QString());
    // 21394.61 against 21394.59 differ by 0.02, far above the bound of about 2.1e-5, so a change
    // in the seventh significant digit is caught.
    EXPECT_NE(firstDifference(QJsonObject{{"x", 21394.61}}, QJsonObject{{"x", 21394.59}}, 1e-9), QString());
    // The same value under another key is a difference, because key sets must match.
    EXPECT_NE(firstDifference(QJsonObject{{"x", 1}}, QJsonObject{{"y", 1}}, 1e-9), QString());
    // the totals name the seven aggregates and the building total
    for (const char *f :
         {"RES_OKNO", "RES_STENA", "RES_KROVLJA", "RES_VOZDUX", "RES_PEOPLE", "RES_LAMP", "RES_DRUGOE", "total"})
        EXPECT_TRUE(got["totals"][f].isDouble()) << f;
}

// Round trips through export and import. recalc without --write must leave the file's bytes
// untouched, and with --write it must store results that change no exported value.
TEST(Cli, ExportOfAnImportKeepsTheInputAndRecalcWriteSavesResults)
{
    // A fresh folder for this test's files.
    QTemporaryDir dir;
    const QString file = dir.filePath("x.qtx2");
    // The tables are given explicitly here, so the test does not depend on the program's own
    // folder.
    ASSERT_EQ(cli({"import", kExample, "-o", file, "--data", kData}).code, 0);
    const CliRun exported = cli({"export", file});
    // The export must succeed before its output is parsed.
    ASSERT_EQ(exported.code, 0) << exported.err.toStdString();
    const QJsonObject input = json(kelvara::test::readAll(kExample));
    const QJsonObject out = json(exported.out);
    // The project header must come back identical. The rooms are compared only by count.
    EXPECT_EQ(out["project"], input["project"]);
    // The exported rooms must be as many as the input's.
    EXPECT_EQ(out["rooms"].toArray().size(), input["rooms"].toArray().size());

    // -o writes the same document to a file
    ASSERT_EQ(cli({"export", file, "-o", dir.filePath("e.json")}).code, 0);
    // Written to a file or printed, the export is the same document once parsed.
    EXPECT_EQ(json(kelvara::test::readAll(dir.filePath("e.json"))), out);

    // import over an existing file replaces it whole
    ASSERT_EQ(cli({"import", dir.filePath("e.json"), "-o", file, "--data", kData}).code, 0);
    // Importing the exported JSON over the existing project and exporting again gives the same
    // document, so the round trip is stable.
    EXPECT_EQ(json(cli({"export", file}).out), out);

    // recalc leaves the file alone unless --write
    const QByteArray before = kelvara::test::readAll(file);
    // Comparing raw bytes catches any save, even one that writes the same content back.
    ASSERT_EQ(cli({"recalc", file, "--data", kData}).code, 0);
    // Without --write the project's bytes must be unchanged.
    EXPECT_EQ(kelvara::test::readAll(file), before);
    // With --write the recalculated results are saved into the project.
    ASSERT_EQ(cli({"recalc", file, "--write", "--data", kData}).code, 0);
    // Saving recalculated results over results computed from the same inputs changes no exported
    // value.
    EXPECT_EQ(json(cli({"export", file}).out), out);   // same inputs, same results
}

// Each failure must give a non-zero exit code, exactly one line on stderr starting with the
// program's prefix and holding the expected fragment, and no output file.
TEST(Cli, FailuresGiveNonZeroAndOneLineOnStderr)
{
    // A fresh folder for the damaged inputs below.
    QTemporaryDir dir;
    const QString garbage = dir.filePath("garbage.qtx2");
    // 600 bytes of 'x', which is no project file. Opening it must fail with the file-open message.
    kelvara::test::writeAll(garbage, QByteArray(600, 'x'));
    const QString badJson = dir.filePath("bad.json");
    kelvara::test::writeAll(badJson, "{\"format\": \"kelvara-project\",\n \"version\": 1,\n");
    // Start from the valid example and damage one room.
    QJsonObject broken = json(kelvara::test::readAll(kExample));
    QJsonArray rooms = broken["rooms"].toArray();
    // The third room, reported as rooms[2], belongs to room 101 per the expected message.
    QJsonObject room = rooms[2].toObject();
    // 99 matches no floor's R_INC, so the import must refuse it.
    room["R_PARENT"] = 99;
    rooms[2] = room;
    // Put the damaged room back into the project.
    broken["rooms"] = rooms;
    const QString brokenJson = dir.filePath("broken.json");
    // Save the damaged project for the import to read.
    kelvara::test::writeAll(brokenJson, QJsonDocument(broken).toJson());
    const QString notProject = dir.filePath("other.json");
    // Valid JSON without the format marker, refused as not being a project of this program.
    kelvara::test::writeAll(notProject, "{\"rooms\": []}");
    QJsonObject esc = json(kelvara::test::readAll(kExample));
    QJsonObject project = esc["project"].toObject();
    // An unknown key holding ESC and a newline. The message must show them as \x1B and \n, since a
    // raw newline would break the one-line rule and ESC would reach the terminal.
    project["a\u001b[31mb\n"] = 1;
    esc["project"] = project;
    const QString escJson = dir.filePath("esc.json");
    // Save the project with the unknown key.
    kelvara::test::writeAll(escJson, QJsonDocument(esc).toJson());
    // The single output path shared by every case. Any case that leaves a file there makes the
    // check in the loop fail.
    const QString out = dir.filePath("out.qtx2");
    const QString empty = dir.filePath("empty.qtx2");
    // A zero-byte project must be reported as empty, not as damaged.
    kelvara::test::writeAll(empty, QByteArray());
    // resize extends the file without writing data. 100 << 20 = 104857600 bytes is 100.0 MB, above
    // the 32.0 MB limit named in the expected message.
    const QString big = dir.filePath("big.qtx2");   // 100 MB, sparse
    {
        // The block closes the file before the cases run.
        QFile f(big);
        // The file must open for writing.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The size must be set before the checks run.
        ASSERT_TRUE(f.resize(qint64(100) << 20));
    }
    const QString dupJson = dir.filePath("dup.json");
    kelvara::test::writeAll(dupJson, "{\"format\": \"kelvara-project\",\n \"version\": 1,\n \"version\": 2}");

    // Each case pairs the arguments with a UTF-8 fragment expected on stderr. The two --specific
    // cases name a missing file yet expect the range message, so the range is refused before the
    // file is opened. The import without -o expects the usage hint.
    const struct {
        QStringList args;
        const char *message;
    } cases[] = {
        {{"export", dir.filePath("missing.qtx2")}, "не найден"},
        {{"export", empty}, "пуст: в нем нет проекта"},
        {{"export", "/dev/zero"}, "\"/dev/zero\" не является файлом."},
        {{"recalc", big, "--data", kData}, "слишком велик (100.0 МБ): допускается не более 32.0 МБ"},
        {{"import", "/dev/zero", "-o", out}, "не является файлом"},
        {{"table", "show", "/dev/zero"}, "не является файлом"},
        {{"import", dupJson, "-o", out}, "Ошибка JSON в строке 3: ключ \"version\" повторяется"},
        {{"check", dir.filePath("missing.qtx2"), "--specific", "nan-250"}, "--specific: нужен диапазон"},
        {{"check", dir.filePath("missing.qtx2"), "--specific", "20-inf"}, "--specific: нужен диапазон"},
        {{"recalc", dir.filePath("missing.qtx2"), "--data", kData}, "не найден"},
        {{"export", garbage}, "Ошибка открытия файла"},
        {{"import", dir.filePath("missing.json"), "-o", out}, "не найден"},
        {{"import", badJson, "-o", out}, "Ошибка JSON в строке 3"},
        {{"import", notProject, "-o", out}, "не является проектом Kelvara"},
        {{"import", brokenJson, "-o", out}, "rooms[2] (помещение 101): R_PARENT 99 не является R_INC этажа"},
        {{"import", kExample}, "-o FILE.qtx2"},
        {{"import", kExample, "-o", out, "--data", dir.filePath("nowhere")}, "справочные таблицы не загружены"},
        {{"frobnicate"}, "неизвестная команда"},
        {{"export", "--bogus"}, "неизвестный параметр"},
        {{"import", escJson, "-o", out}, "неизвестное поле a\\x1B[31mb\\n"},
        {{"import", kExample, "-o", dir.filePath("nowhere/out.qtx2"), "--data", kData}, "не существует"},
    };
    // All cases share `out`, so the absence check proves that no failing command writes or leaves
    // its target.
    for (const auto &c : cases) {
        // Run each case as its own process.
        const CliRun r = cli(c.args);
        // The joined arguments label each failure.
        const std::string label = c.args.join(' ').toStdString();
        // Any non-zero exit code passes.
        EXPECT_NE(r.code, 0) << label;
        // The message must end with a newline.
        EXPECT_TRUE(r.err.endsWith('\n')) << label;
        // Together with the trailing newline, a count of 1 means exactly one line.
        EXPECT_EQ(r.err.count('\n'), 1) << label << ": " << r.err.toStdString();
        // The line must start with the program's prefix.
        EXPECT_TRUE(r.err.startsWith("kelvara-cli: ")) << label;
        // The expected fragment must appear in the line.
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << label << ": " << r.err.toStdString();
        // No case may leave the shared output file.
        EXPECT_FALSE(QFile::exists(out)) << label;
    }
}

// Saves must remove the leftovers of earlier saves, keep a folder that is not theirs, and work
// when TMPDIR points nowhere.
TEST(Cli, SavesLeaveNoTemporaryAndNeedNoTemporaryFolder)
{
    // A fresh folder holding only this test's files.
    QTemporaryDir dir;
    // The project that every save below writes to or reads from.
    const QString file = dir.filePath("x.qtx2");
    // The first import creates the target beside which the leftovers are planted.
    ASSERT_EQ(cli({"import", kExample, "-o", file, "--data", kData}).code, 0);
    // what a killed save left beside the target: its process is gone
    QProcess ended;
    // A short-lived process yields a PID that is known to have exited. A leftover named after it
    // looks like the remains of a killed save.
    ended.start(QStringLiteral(KELVARA_BIN_DIR "/kelvara-cli"), {"--version"});
    // The process must start before its PID can be read.
    ASSERT_TRUE(ended.waitForStarted());
    // The leftover name is "." + target name + "." + PID + "-" + six characters + ".kelvara-tmp".
    const QString leftover = ".x.qtx2." + QString::number(ended.processId()) + "-Ab12Cd.kelvara-tmp";
    // Wait until the process has exited, so its PID belongs to no running save.
    ended.waitForFinished();
    // Plant the leftover beside the target.
    kelvara::test::writeAll(dir.filePath(leftover), "half a project");
    // and what an import of an earlier version left: the old file moved into a private folder
    QDir(dir.path()).mkpath(".kelvara-cli-a1B2c3");
    // The old file inside the private folder.
    kelvara::test::writeAll(dir.filePath(".kelvara-cli-a1B2c3/old"), "the old project");
    // A folder with the same prefix but another suffix and a foreign file. The final listing
    // expects it kept.
    QDir(dir.path()).mkpath(".kelvara-cli-keepme");
    // The foreign file that must survive.
    kelvara::test::writeAll(dir.filePath(".kelvara-cli-keepme/notes.txt"), "not ours");

    // Start from the environment of the test run.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A temporary folder that does not exist: any save that depended on the system temporary
    // folder would fail here.
    env.insert("TMPDIR", dir.filePath("no such folder"));
    // Three different saves: import over the project, recalc --write, and export to a file.
    for (const QStringList &args : {QStringList{"import", kExample, "-o", file, "--data", kData},
                                    QStringList{"recalc", file, "--write", "--data", kData},
                                    QStringList{"export", file, "-o", dir.filePath("e.json")}}) {
        // Each save runs with the broken TMPDIR.
        const CliRun r = cli(args, env);
        // Every save must succeed.
        EXPECT_EQ(r.code, 0) << args.join(' ').toStdString() << ": " << r.err.toStdString();
    }
    // entryList sorts by name, so the dot folder comes first. The leftover file and the a1B2c3
    // folder are gone, and only the foreign folder and the two outputs remain.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{".kelvara-cli-keepme", "e.json", "x.qtx2"}));
}

// table show prints the fields and rows of a data packet as JSON, or as CSV with --csv.
TEST(Cli, TableShowPrintsAnyPacketAsJsonOrCsv)
{
    // A packet in the cp1251 encoding. The Cyrillic names must come out as UTF-8.
    const QString cp1251 = kelvara::test::dataPath("packets/cp1251.xml");
    // The JSON form of the packet.
    const CliRun r = cli({"table", "show", cp1251});
    // The show must succeed.
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Parse the printed JSON.
    const QJsonObject shown = json(r.out);
    // The output names the file it read.
    EXPECT_EQ(shown["file"].toString(), cp1251);
    // The first field's name must arrive as UTF-8 Cyrillic.
    EXPECT_EQ(shown["fields"][0]["name"].toString(), "Город");
    // Its type is reported as "string".
    EXPECT_EQ(shown["fields"][0]["type"].toString(), "string");
    // The declared width of the string field, 25, is passed through.
    EXPECT_EQ(shown["fields"][0]["size"].toInt(), 25);
    // Dashes, guillemets, Ё and № survive the conversion from cp1251.
    EXPECT_EQ(shown["rows"][1]["Город"].toString(), "Нижний Новгород — «Ёлка» №1");
    // A numeric field comes out as a JSON number.
    EXPECT_EQ(shown["rows"][1]["Shirota"].toInt(), 56);

    // The CSV form of a packet with every field type.
    const CliRun csv = cli({"table", "show", kelvara::test::dataPath("packets/all_types.xml"), "--csv"});
    // The CSV show must succeed.
    ASSERT_EQ(csv.code, 0) << csv.err.toStdString();
    // Compared byte for byte with a stored CSV, so quoting, separators and line ends are all
    // fixed.
    EXPECT_EQ(csv.out, kelvara::test::readAll(kelvara::test::dataPath("packets/all_types.csv")));

    // Three misuses: no path, an unknown subcommand, and a missing file.
    for (const QStringList &args : {QStringList{"table", "show"}, QStringList{"table", "list", cp1251},
                                    QStringList{"table", "show", cp1251 + ".missing"}}) {
        // Run each misuse.
        const CliRun bad = cli(args);
        // Each misuse must fail.
        EXPECT_NE(bad.code, 0) << args.join(' ').toStdString();
        // Each must print exactly one line on stderr.
        EXPECT_EQ(bad.err.count('\n'), 1) << bad.err.toStdString();
    }
}

// --version and --help both succeed and write to standard output.
TEST(Cli, VersionAndHelp)
{
    // Ask for the version.
    const CliRun v = cli({"--version"});
    // Printing the version is a success.
    EXPECT_EQ(v.code, 0);
    // The version line starts with the program's name.
    EXPECT_TRUE(v.out.startsWith("Kelvara ")) << v.out.toStdString();
    // Ask for the help text.
    const CliRun h = cli({"--help"});
    // Printing help is a success.
    EXPECT_EQ(h.code, 0);
    // The help must mention each command and the --data option.
    for (const char *command : {"export", "import", "recalc", "table show", "--data"})
        EXPECT_TRUE(h.out.contains(command)) << command;
}

// Reports of the example: the room report and the project report in the four formats, numbers in
// the locale of the environment; failures leave no file behind.
TEST(Cli, ReportWritesTheFourFormatsAndRefusesWithoutLeavingAFile)
{
    // A fresh folder for the reports.
    QTemporaryDir dir;
    // The project the reports are made from.
    const QString file = dir.filePath("office.qtx2");
    // Import the example to report on.
    ASSERT_EQ(cli({"import", kExample, "-o", file}).code, 0);

    // Start from the environment of the test run.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A Russian locale, so the reports use decimal commas, as in ">2528,01<" and "22999,02 Вт".
    env.insert("LC_ALL", "ru_RU.UTF-8");
    // Runs the program with that environment, waiting up to 60 s, and returns only the exit code
    // and stderr.
    auto run = [&](const QStringList &args) {
        // A separate process for each run.
        QProcess p;
        // Apply the Russian locale.
        p.setProcessEnvironment(env);
        // Start the program built with the tests.
        p.start(QStringLiteral(KELVARA_BIN_DIR "/kelvara-cli"), args);
        // Each report must finish within 60 s.
        EXPECT_TRUE(p.waitForFinished(60000));
        // Return the exit code and stderr as UTF-8 text.
        return std::make_pair(p.exitCode(), QString::fromUtf8(p.readAllStandardError()));
    };
    // Four formats times two kinds of report make eight files, named e.g. room.pdf and
    // project.odt.
    for (const char *ext : {"pdf", "html", "odt", "rtf"}) {
        // true makes the room report, false the project report.
        for (const bool room : {true, false}) {
            // The extension chooses the format.
            const QString out = dir.filePath(QString("%1.%2").arg(room ? "room" : "project", ext));
            // The arguments shared by both kinds.
            QStringList args{"report", file, "-o", out};
            // Only the room report selects a room.
            if (room)
                args << "--room"
                     << "101";
            // Run the report.
            const auto [code, err] = run(args);
            // The report must succeed.
            ASSERT_EQ(code, 0) << out.toStdString() << ": " << err.toStdString();
            // A successful report writes nothing on stderr.
            EXPECT_TRUE(err.isEmpty()) << err.toStdString();
            // Read the written report.
            const QByteArray bytes = kelvara::test::readAll(out);
            // The extension as text, for choosing the check below.
            const QString ex = QString::fromLatin1(ext);
            // PDF is checked by its signature, HTML and ODT by their text, and RTF by its opening
            // and closing braces.
            if (ex == "pdf") {
                // A PDF starts with "%PDF".
                EXPECT_TRUE(bytes.startsWith("%PDF"));
            } else if (ex == "html") {
                // The HTML is read as UTF-8.
                const QString html = QString::fromUtf8(bytes);
                // The room report must hold the room's name, the project report the building's
                // heading.
                EXPECT_TRUE(html.contains(room ? "Приемная" : "ОБЩИЕ ТЕПЛОПРИТОКИ ПО ЗДАНИЮ"));
                // A number with a decimal comma proves that the locale reached the report.
                EXPECT_TRUE(html.contains(room ? ">2528,01<" : "22999,02 Вт"));
            } else if (ex == "rtf") {
                // An RTF document starts with "{\rtf1".
                EXPECT_TRUE(bytes.startsWith("{\\rtf1"));
                // trimmed lets trailing whitespace follow the closing brace.
                EXPECT_TRUE(bytes.trimmed().endsWith('}'));
            } else {
                // an OpenDocument text whose content parses and holds the report's texts
                EXPECT_TRUE(bytes.startsWith("PK"));
                // An external unzip reads the document's content.
                QProcess unzip;
                // unzip -p prints content.xml from the archive to standard output.
                unzip.start("unzip", {"-p", out, "content.xml"});
                // Without a working unzip, only this format's content check is skipped and the
                // loop goes on.
                if (!unzip.waitForFinished(20000) || unzip.exitCode() != 0)
                    continue;   // no unzip here: the container check above stands
                // The extracted content as text.
                const QString content = QString::fromUtf8(unzip.readAllStandardOutput());
                // Parse the content as XML.
                QXmlStreamReader xml(content);
                // Reading through to the end makes any malformed part set hasError.
                while (!xml.atEnd())
                    xml.readNext();
                // The content must be well-formed XML.
                EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
                // The content must hold a known text of each report.
                EXPECT_TRUE(content.contains(room ? "Расч. теплопритоки через окна, Вт" : "Бухгалтерия"));
            }
        }
    }

    // The path that must not appear after any failure below.
    const QString out = dir.filePath("r.pdf");
    // Each failure pairs arguments with the expected message.
    const struct {
        QStringList args;
        QString message;
    } failures[] = {
        {{"report", file, "--room", "999", "-o", out}, "нет помещения с номером 999"},
        {{"report", file, "--room", "x", "-o", out}, "нет помещения с номером x"},
        {{"report", file, "-o", dir.filePath("r.docx")}, "неизвестный формат отчета"},
        // the messages of every save: Russian, naming the file by its absolute path and the cause
        {{"report", file, "-o", dir.filePath("nowhere/r.pdf")},
         QStringLiteral("Не удается сохранить файл \"%1\": папка \"%2\" не существует.")
             .arg(QDir::toNativeSeparators(dir.filePath("nowhere/r.pdf")),
                  QDir::toNativeSeparators(dir.filePath("nowhere")))},
    };
    // Report failures must exit with exactly 1, print one line, and create neither r.pdf nor
    // r.docx.
    for (const auto &c : failures) {
        // Run the failing report.
        const auto [code, err] = run(c.args);
        // Label failures by their arguments.
        const std::string label = c.args.join(' ').toStdString();
        // The exit code must be exactly 1.
        EXPECT_EQ(code, 1) << label;
        // Exactly one line on stderr.
        EXPECT_EQ(err.count('\n'), 1) << label << ": " << err.toStdString();
        // The expected message must be in that line.
        EXPECT_TRUE(err.contains(c.message)) << label << ": " << err.toStdString();
        // No r.pdf may be left.
        EXPECT_FALSE(QFile::exists(out)) << label;
        // No r.docx may be left.
        EXPECT_FALSE(QFile::exists(dir.filePath("r.docx"))) << label;
    }

    // a program without its Report folder names the template it misses
    const QString lonely = dir.filePath("lonely");
    // Create the folder.
    QDir().mkpath(lonely);
    // The copy has nothing beside it.
    ASSERT_TRUE(QFile::copy(QStringLiteral(KELVARA_BIN_DIR "/kelvara-cli"), lonely + "/kelvara-cli"));
    // Run the lone copy directly.
    QProcess p;
    // With the Russian locale.
    p.setProcessEnvironment(env);
    // --data is passed, so the tables load and the missing report template is what must fail.
    p.start(lonely + "/kelvara-cli", {"report", file, "--data", kData, "-o", out});
    // The run must finish within 60 s.
    ASSERT_TRUE(p.waitForFinished(60000));
    // The missing template must give exit code 1.
    EXPECT_EQ(p.exitCode(), 1);
    // Read the message.
    const QString err = QString::fromUtf8(p.readAllStandardError());
    // The message must name the missing template's file.
    EXPECT_TRUE(err.contains("Не найден шаблон отчета") && err.contains("tp_report_cr.fr3")) << err.toStdString();
    // No report may be left.
    EXPECT_FALSE(QFile::exists(out));
}

// The recalc JSON, the results CSV as read by Python's csv module, and the check command's
// remarks.
TEST(Cli, ResultsCsvOpensInPythonWithRecalcTotalsAndCheckListsRooms)
{
    // A fresh folder for this test.
    QTemporaryDir dir;
    // The project to recalculate.
    const QString file = dir.filePath("x.qtx2");
    // Import the example.
    ASSERT_EQ(cli({"import", kExample, "-o", file}).code, 0);
    // Recalculate and print the results.
    const CliRun recalc = cli({"recalc", file});
    // The recalc must succeed.
    ASSERT_EQ(recalc.code, 0) << recalc.err.toStdString();
    // Parse the results.
    const QJsonObject results = json(recalc.out);
    // The building's peak hour is numeric.
    EXPECT_TRUE(results["building"]["peakHour"].isDouble());
    // The building's hourly totals hold 13 hours.
    EXPECT_EQ(results["building"]["hourlyTotal"].toArray().size(), 13);

    // Start from the environment of the test run.
    QProcessEnvironment ru = QProcessEnvironment::systemEnvironment();
    // The Russian locale gives ';' separators and decimal commas, which the script must undo.
    ru.insert("LC_ALL", "ru_RU.UTF-8");
    // The per-room CSV.
    const QString csv = dir.filePath("r.csv");
    // Write the results CSV under the Russian locale.
    const CliRun written = cli({"results", file, "--csv", "-o", csv}, ru);
    // Writing the CSV must succeed.
    ASSERT_EQ(written.code, 0) << written.err.toStdString();
    // The hourly CSV, also under the Russian locale.
    ASSERT_EQ(cli({"results", file, "--csv", "--hourly", "-o", dir.filePath("h.csv")}, ru).code, 0);

    // a spreadsheet's reader: Python's csv module, ';' and decimal commas, BOM-aware
    QProcess py;
    // utf-8-sig drops the byte order mark. The script maps each room number to its total, with the
    // comma turned into a point, and counts the hourly rows.
    py.start("python3", {"-c",
                         "import csv, json, sys\n"
                         "rows = list(csv.DictReader(open(sys.argv[1], encoding='utf-8-sig'), delimiter=';'))\n"
                         "hourly = list(csv.DictReader(open(sys.argv[2], encoding='utf-8-sig'), delimiter=';'))\n"
                         "print(json.dumps({'totals': {r['Номер']: float(r['Итого, Вт'].replace(',', '.'))"
                         " for r in rows}, 'hourly': len(hourly)}))",
                         csv, dir.filePath("h.csv")});
    // Python that cannot start makes the test a skip, not a failure.
    if (!py.waitForStarted(10000))
        GTEST_SKIP() << "python3 is not installed";
    // The script must finish within 30 s.
    ASSERT_TRUE(py.waitForFinished(30000));
    // The script must exit with 0.
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    // Parse the script's JSON.
    const QJsonObject parsed = json(py.readAllStandardOutput());
    // The rooms of the recalc results.
    const QJsonArray rooms = results["rooms"].toArray();
    // One CSV row for each room.
    EXPECT_EQ(parsed["totals"].toObject().size(), rooms.size());
    // 13 hourly rows per room; 5 rooms would give 65.
    EXPECT_EQ(parsed["hourly"].toInt(), rooms.size() * 13);
    // Each room's CSV total must match its recalc total.
    for (const QJsonValue &v : rooms) {
        // The room's recalc record.
        const QJsonObject r = v.toObject();
        // The room number as the key the script used.
        const QString number = QString::number(r["R_NUM"].toInt());
        // The tolerance 0.005 is half a unit in the second decimal, so a total written to two
        // decimals still matches.
        EXPECT_NEAR(parsed["totals"][number].toDouble(), r["RES_ITOG"].toDouble(), 0.005) << number.toStdString();
    }

    // Check the project with the default ranges.
    const CliRun check = cli({"check", file});
    // The check must succeed.
    ASSERT_EQ(check.code, 0) << check.err.toStdString();
    // The default check prints only the no-remarks line, and nothing else.
    EXPECT_EQ(QString::fromUtf8(check.out), QStringLiteral("Замечаний нет\n"));
    // a narrower range for offices names the rooms outside it
    const CliRun narrow = cli({"check", file, "--specific", "100-120"});
    // A check with remarks still exits with 0.
    ASSERT_EQ(narrow.code, 0) << narrow.err.toStdString();
    // The first remark names room 102 and its specific load.
    EXPECT_TRUE(QString::fromUtf8(narrow.out)
                    .startsWith(QStringLiteral("Помещение 102 Кабинет руководителя: удельная нагрузка 77")))
        << narrow.out.toStdString();
    // A reversed range is a usage error with code 2, like other invalid options.
    EXPECT_EQ(cli({"check", file, "--specific", "250-20"}).code, 2);
    // results without --csv is a usage error.
    EXPECT_EQ(cli({"results", file}).code, 2);   // --csv is the only format
}

// The balance options: φ_in, Δt and p reach recalc and the CSV, stand over the project's own and
// are kept by a project imported with them; an option out of its range or not a number is refused
// with exit code 2 and one line, and nothing is written.
TEST(Cli, BalanceOptionsReachRecalcAndCsvAndAreRefusedOutOfRange)
{
    // A fresh folder for this test.
    QTemporaryDir dir;
    // The project recalculated with and without options.
    const QString file = dir.filePath("x.qtx2");
    // Import the example.
    ASSERT_EQ(cli({"import", kExample, "-o", file}).code, 0);
    // The results with the project's own settings.
    const CliRun plain = cli({"recalc", file});
    // "99,5" shows that the pressure accepts a decimal comma.
    const CliRun wider = cli({"recalc", file, "--supply-dt", "8", "--room-humidity", "55", "--pressure", "99,5"});
    // The plain recalc must succeed.
    ASSERT_EQ(plain.code, 0) << plain.err.toStdString();
    // The recalc with options must succeed.
    ASSERT_EQ(wider.code, 0) << wider.err.toStdString();
    // Parse both results.
    const QJsonObject a = json(plain.out), b = json(wider.out);
    // The first room of each run.
    const QJsonObject ra = a["rooms"][0].toObject(), rb = b["rooms"][0].toObject();
    // The heat gains do not depend on these options.
    EXPECT_DOUBLE_EQ(ra["sensible"].toDouble(), rb["sensible"].toDouble());
    // Airflow scales as 1/Δt, with the plain run at Δt 6 K: e.g. 1200 m³/h at 6 K becomes 900 m³/h
    // at 8 K.
    EXPECT_NEAR(rb["supplyAirflow"].toDouble(), ra["supplyAirflow"].toDouble() * 6 / 8, 1e-6);
    // The room's humidity and the pressure change the moisture value.
    EXPECT_NE(ra["moisture"].toDouble(), rb["moisture"].toDouble());
    // The method's totals are unchanged.
    EXPECT_EQ(a["totals"], b["totals"]);   // the method's results do not move
    // The building's balance values are numeric.
    for (const char *f : {"sensible", "latent", "moisture", "supplyAirflow"})
        EXPECT_TRUE(a["building"][f].isDouble()) << f;
    // epsilon may be null instead of a number.
    EXPECT_TRUE(a["building"]["epsilon"].isDouble() || a["building"]["epsilon"].isNull());

    // a project imported with Δt = 8 K keeps it: recalculated without options it gives that airflow,
    // and an option given stands over it
    const QString kept = dir.filePath("kept.qtx2");
    // --supply-dt at import is stored in the project.
    ASSERT_EQ(cli({"import", kExample, "--supply-dt", "8", "-o", kept}).code, 0);
    // Recalculate the kept project without options.
    const QJsonObject own = json(cli({"recalc", kept}).out);
    // Without options, the stored 8 K gives the 6/8 airflow.
    EXPECT_NEAR(own["rooms"][0]["supplyAirflow"].toDouble(), ra["supplyAirflow"].toDouble() * 6 / 8, 1e-6);
    // Recalculate the kept project with --supply-dt 6.
    const QJsonObject over = json(cli({"recalc", kept, "--supply-dt", "6"}).out);
    // An option given at recalc overrides the stored value and restores the plain airflow.
    EXPECT_DOUBLE_EQ(over["rooms"][0]["supplyAirflow"].toDouble(), ra["supplyAirflow"].toDouble());

    // The CSV written with Δt 8 K.
    const QString csv = dir.filePath("r.csv");
    // Write the CSV with --supply-dt 8.
    ASSERT_EQ(cli({"results", file, "--csv", "--supply-dt", "8", "-o", csv}).code, 0);
    // Read the written CSV.
    const QString text = QString::fromUtf8(kelvara::test::readAll(csv));
    // The header is the text before the first CRLF, and ε and the airflow must be adjacent quoted
    // columns.
    EXPECT_TRUE(text.section(QStringLiteral("\r\n"), 0, 0).contains(QStringLiteral(",\"ε, кДж/кг\",\"Приток, м³/ч\",")))
        << text.toStdString();
    // the airflow at Δt = 8 K, one decimal: the balance's last column, before the four winter ones
    const QString row = text.section(QStringLiteral("\r\n"), 1, 1);
    // The airflow is the fifth cell from the end. Counting from the end keeps commas inside quoted
    // names earlier in the row from shifting it. The tolerance 0.05 allows for one decimal.
    EXPECT_NEAR(row.section(u',', -5, -5).toDouble(), rb["supplyAirflow"].toDouble(), 0.05) << row.toStdString();

    // the project report's balance page: the rooms and the building's line
    const QString html = dir.filePath("p.html");
    // Write the report.
    ASSERT_EQ(cli({"report", file, "-o", html}).code, 0);
    // Read the report.
    const QString page = QString::fromUtf8(kelvara::test::readAll(html));
    // The balance page's heading.
    EXPECT_TRUE(page.contains(QStringLiteral("ТЕПЛОВЛАЖНОСТНЫЙ БАЛАНС ПОМЕЩЕНИЙ")));
    // The building's line on that page.
    EXPECT_TRUE(page.contains(QStringLiteral("ЗДАНИЕ")));

    // The file that no refused run may create.
    const QString out = dir.filePath("refused.csv");
    // Values just past the range, on both sides for humidity and Δt, a non-number, and an option
    // without its value. Each must exit with 2, print one line and write no file.
    for (const QStringList &bad :
         {QStringList{"--room-humidity", "95"}, QStringList{"--room-humidity", "9"}, QStringList{"--supply-dt", "0.5"},
          QStringList{"--supply-dt", "21"}, QStringList{"--pressure", "59"}, QStringList{"--pressure", "abc"},
          QStringList{"--pressure"}}) {
        // The options follow the rest of the command.
        const CliRun r = cli(QStringList{"results", file, "--csv", "-o", out} + bad);
        // Each refusal exits with 2.
        EXPECT_EQ(r.code, 2) << bad.join(' ').toStdString();
        // One line on stderr.
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
        // No file written.
        EXPECT_FALSE(QFile::exists(out));
    }
}

// gbXML import: the project and its JSON log, one storey only, and refusals that leave no file.
TEST(Cli, ImportOfAGbXmlModelWritesTheProjectAndTheLogAndRefusesWhatItCannotTake)
{
    // A fresh folder for this test.
    QTemporaryDir dir;
    // A two-storey model measured in feet.
    const QString model = kelvara::test::dataPath("bim/two_storeys_feet.xml");
    // The imported project.
    const QString file = dir.filePath("model.qtx2");
    // The import log.
    const QString log = dir.filePath("log.json");
    // Import the model with a city and a log.
    const CliRun imported = cli({"import", model, "--city", "Казань", "-o", file, "--log", log, "--data", kData});
    // The import must succeed.
    ASSERT_EQ(imported.code, 0) << imported.err.toStdString();
    // A successful import writes nothing on stderr.
    EXPECT_TRUE(imported.err.isEmpty());
    // Read the log.
    const QJsonObject logJson = json(kelvara::test::readAll(log));
    // The log names the city.
    EXPECT_EQ(logJson["city"].toString(), "Казань");
    // The log lists 5 rooms.
    EXPECT_EQ(logJson["rooms"].toArray().size(), 5);
    // The log lists 2 floors.
    EXPECT_EQ(logJson["floors"].toArray().size(), 2);
    // Walls beyond three orientations are left out, and the log says so for each.
    EXPECT_TRUE(logJson["leftOut"].toArray().contains(
        QJsonValue("Помещение 2 Атриум: Стены ориентации СВ, 7,4 м², не учтены: не более трех ориентаций")));

    // the rooms are stored recalculated: recalc gives the results the file holds
    const CliRun exported = cli({"export", file});
    // The export must succeed.
    ASSERT_EQ(exported.code, 0) << exported.err.toStdString();
    // Parse the exported project.
    const QJsonObject project = json(exported.out);
    // The city was written into the project header.
    EXPECT_EQ(project["project"].toObject()["Город"].toString(), "Казань");
    // The sum of the rooms' window gains as stored.
    double windows = 0;
    // Add up each room's window gains.
    for (const QJsonValue &v : project["rooms"].toArray())
        windows += v.toObject()["RES_OKNO"].toDouble();
    // At least one room has window gains.
    EXPECT_GT(windows, 0);
    // Recalculate the imported project.
    const CliRun recalc = cli({"recalc", file, "--data", kData});
    // The recalc must succeed.
    ASSERT_EQ(recalc.code, 0);
    // Recalculating gives the stored window sum, so the import stored rooms already recalculated.
    EXPECT_DOUBLE_EQ(json(recalc.out)["totals"].toObject()["RES_OKNO"].toDouble(), windows);

    // one storey
    const QString upper = dir.filePath("upper.qtx2");
    // Only the storey "Этаж 2".
    ASSERT_EQ(cli({"import", model, "--city", "Казань", "--storey", "Этаж 2", "-o", upper, "--data", kData}).code, 0);
    // The rooms array holds floor rows too: one floor plus its two rooms gives 3.
    EXPECT_EQ(json(cli({"export", upper}).out)["rooms"].toArray().size(), 1 + 2);

    // refused: another XML, no city, an unknown city, an unknown storey; no file is left
    const QString packet = kelvara::test::sourcePath("data/Xml_db/db_ugol_korect.xml");
    // Each refusal pairs arguments, exit code and message.
    const struct {
        QStringList args;
        int code;
        const char *message;
    } refused[] = {
        {{"import", packet, "--city", "Казань"}, 1, "не является моделью gbXML"},
        {{"import", model}, 2, "--city"},
        {{"import", model, "--city", "Казан"}, 1, "похожие: Казань"},
        {{"import", model, "--city", "Казань", "--storey", "Чердак"}, 1, "нет этажа \"Чердак\""},
        {{"import", kExample, "--city", "Казань"}, 2, "gbXML"},
    };
    // Code 1 for unusable content, 2 for misused options: a missing --city, or --city with a
    // project JSON.
    for (const auto &r : refused) {
        // The file that no refusal may create.
        const QString out = dir.filePath("refused.qtx2");
        // -o and --data are appended to each case.
        const CliRun run = cli(r.args + QStringList{"-o", out, "--data", kData});
        // The expected exit code.
        EXPECT_EQ(run.code, r.code) << r.args.join(' ').toStdString();
        // The expected message.
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(r.message))) << run.err.toStdString();
        // Exactly one line.
        EXPECT_EQ(run.err.count('\n'), 1);
        // No file left.
        EXPECT_FALSE(QFile::exists(out));
    }
}

// The results CSV under the three locales a machine may run in: UTF-8 with its byte order mark in
// each (a spreadsheet then reads the Cyrillic headers), ';' and decimal commas under Russian, ','
// and decimal points otherwise, and every row as many cells as the header.
TEST(Cli, ResultsCsvUnderRussianEnglishAndCLocales)
{
    // A fresh folder for this test.
    QTemporaryDir dir;
    // The project whose results are written.
    const QString file = dir.filePath("x.qtx2");
    // Import the example.
    ASSERT_EQ(cli({"import", kExample, "-o", file}).code, 0);
    // Each locale pairs with its expected separator.
    const struct {
        const char *locale;
        QChar separator;
    } cases[] = {{"ru_RU.UTF-8", u';'}, {"en_US.UTF-8", u','}, {"C", u','}};
    // One run per locale.
    for (const auto &c : cases) {
        // Failures name the locale.
        SCOPED_TRACE(c.locale);
        // Start from the environment of the test run.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // LC_ALL and LANG are both set, so the locale is set whichever variable is read.
        env.insert("LC_ALL", c.locale);
        // LANG as well.
        env.insert("LANG", c.locale);
        // Write the CSV on standard output.
        const CliRun r = cli({"results", file, "--csv"}, env);
        // The CSV must be written.
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        // EF BB BF is the UTF-8 byte order mark, and it is required in every locale.
        ASSERT_TRUE(r.out.startsWith("\xEF\xBB\xBF"));
        // Skip the three mark bytes and split on CRLF.
        const QStringList lines = QString::fromUtf8(r.out.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // At least the header and one row.
        ASSERT_GT(lines.size(), 1);
        // The Cyrillic header reads correctly.
        EXPECT_TRUE(lines[0].contains(QStringLiteral("Итого, Вт"))) << lines[0].toStdString();
        // as many cells in a row as in the header (separators inside quotes belong to the cell)
        const auto cells = [&](const QString &line) {
            // One cell more than separators.
            int n = 1;
            // Whether the scan is inside quotes.
            bool quoted = false;
            // Walk the characters of the line.
            for (const QChar ch : line) {
                // A quote toggles the state.
                if (ch == u'"')
                    quoted = !quoted;
                else if (ch == c.separator && !quoted)
                    ++n;
            }
            // Return the cell count.
            return n;
        };
        // with the split at the peak hour and the four winter columns
        EXPECT_EQ(cells(lines[0]), 26) << lines[0].toStdString();
        // The first data row has as many cells as the header.
        EXPECT_EQ(cells(lines[1]), 26) << lines[1].toStdString();
    }
}

// IFC import is chosen by the file's header, and damaged files leave no project.
TEST(Cli, ImportOfAnIfcModelIsToldByItsHeaderAndDamagedFilesLeaveNoProject)
{
    // A fresh folder for this test.
    QTemporaryDir dir;
    // An IFC2X3 model measured in millimetres.
    const QString model = kelvara::test::dataPath("bim/office_ifc2x3_mm.ifc");
    // The imported project.
    const QString file = dir.filePath("office.qtx2");
    // The log.
    const QString log = dir.filePath("office.json");
    // Import the model with a city and a log.
    const CliRun imported = cli({"import", model, "--city", "Казань", "-o", file, "--log", log, "--data", kData});
    // The import must succeed.
    ASSERT_EQ(imported.code, 0) << imported.err.toStdString();
    // With -o naming a file, the summary goes to standard output.
    EXPECT_TRUE(imported.out.contains("Импортировано помещений: 3, этажей: 2"));
    // Read the log.
    const QJsonObject logJson = json(kelvara::test::readAll(log));
    // The log lists 3 rooms.
    EXPECT_EQ(logJson["rooms"].toArray().size(), 3);
    // The log names the wall left out.
    EXPECT_TRUE(logJson["leftOut"].toArray().contains(
        QJsonValue("Помещение 101 Кабинет: Стены ориентации С, 15,0 м², не учтены: не более трех ориентаций")));
    // Export the imported project.
    const QJsonObject project = json(cli({"export", file}).out);
    // 2 floors plus 3 rooms.
    EXPECT_EQ(project["rooms"].toArray().size(), 2 + 3);

    // one storey of it
    const QString upper = dir.filePath("upper.qtx2");
    // Only the storey "Этаж 2".
    ASSERT_EQ(cli({"import", model, "--city", "Казань", "--storey", "Этаж 2", "-o", upper, "--data", kData}).code, 0);
    // One floor plus its one room.
    EXPECT_EQ(json(cli({"export", upper}).out)["rooms"].toArray().size(), 1 + 1);

    // damaged: one line on stderr, no file
    QByteArray bytes = kelvara::test::readAll(model);
    // Each damage pairs its bytes with the expected message.
    const struct {
        QByteArray bytes;
        const char *message;
    } refused[] = {
        {bytes.left(bytes.size() / 2), "Ошибка в файле IFC"},
        {QByteArray(bytes).replace("IFCPROJECT(", "IFCPROJECTX("), "нет проекта (IfcProject)"},
        {QByteArray(bytes).replace("FILE_SCHEMA(('IFC2X3'))", "FILE_SCHEMA(('AP214'))"), "не поддерживается"},
    };
    // Each damaged file is imported in turn.
    for (const auto &r : refused) {
        // The damaged copy, written anew for each case.
        const QString damaged = dir.filePath("damaged.ifc");
        // Open the damaged copy.
        QFile f(damaged);
        // Truncate makes the shorter half-file replace the previous case's bytes whole.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Write the damaged bytes.
        f.write(r.bytes);
        // Close before the import reads it.
        f.close();
        // The file that no refusal may create.
        const QString out = dir.filePath("refused.qtx2");
        // Import the damaged file.
        const CliRun run = cli({"import", damaged, "--city", "Казань", "-o", out, "--data", kData});
        // Exit code 1.
        EXPECT_EQ(run.code, 1);
        // The expected message.
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(r.message))) << run.err.toStdString();
        // One line on stderr.
        EXPECT_EQ(run.err.count('\n'), 1);
        // No project left.
        EXPECT_FALSE(QFile::exists(out));
    }
}

// The outputs of a model import: the project alone on standard output (the summary on standard
// error), a log never in the project's place, and a run that fails leaves no project; a file that
// is no model, given with the model options, is refused naming what it is.
TEST(Cli, ModelImportKeepsItsOutputsApartAndNamesWhyAFileIsNoModel)
{
    // A fresh folder for this test.
    QTemporaryDir dir;
    // A model measured in metres.
    const QString model = kelvara::test::dataPath("bim/office_metres.xml");
    // With -o -, the project alone goes to stdout and the summary to stderr.
    const CliRun piped = cli({"import", model, "--city", "Москва", "-o", "-", "--data", kData});
    // The import must succeed.
    ASSERT_EQ(piped.code, 0) << piped.err.toStdString();
    // No summary on standard output.
    EXPECT_FALSE(piped.out.contains("Импортировано"));
    // The summary on standard error.
    EXPECT_TRUE(piped.err.contains("Импортировано помещений"));
    // The file the piped bytes are saved to.
    const QString viaPipe = dir.filePath("pipe.qtx2");
    // Save the piped bytes.
    kelvara::test::writeAll(viaPipe, piped.out);
    // Exporting the saved bytes shows they are a whole project.
    EXPECT_EQ(cli({"export", viaPipe}).code, 0);   // the bytes are a whole project

    // The same path for the project and the log.
    const QString same = dir.filePath("same.qtx2");
    // Import with -o and --log naming the same file.
    const CliRun clash = cli({"import", model, "--city", "Москва", "-o", same, "--log", same, "--data", kData});
    // A usage error.
    EXPECT_EQ(clash.code, 2);
    // The message says the two must be different files.
    EXPECT_TRUE(clash.err.contains("должны быть разными файлами")) << clash.err.toStdString();
    // Nothing written.
    EXPECT_FALSE(QFile::exists(same));

    // The project that must not appear.
    const QString project = dir.filePath("p.qtx2");
    // The log's folder is missing.
    const CliRun noFolder = cli({"import", model, "--city", "Москва", "-o", project, "--log",
                                 dir.filePath("missing/log.json"), "--data", kData});
    // Exit code 1.
    EXPECT_EQ(noFolder.code, 1);
    // The message names the missing folder.
    EXPECT_TRUE(noFolder.err.contains("не существует")) << noFolder.err.toStdString();
    // A failing log path keeps the project from being written too.
    EXPECT_FALSE(QFile::exists(project));

    // A file that is no model.
    const QString wide = dir.filePath("wide.xml");
    // Three zero bytes before each code unit form big-endian UTF-32 without a mark. This holds
    // only for characters below 256, as every one here is.
    QByteArray utf32;
    for (const QChar c : QStringLiteral("<?xml version=\"1.0\"?><gbXML/>"))
        utf32 += QByteArray("\0\0\0", 3) + char(c.unicode());
    // Write the UTF-32 file.
    kelvara::test::writeAll(wide, utf32);
    // Each input pairs a path with the expected message.
    const struct {
        QString path;
        const char *said;
    } notModels[] = {{wide, "не является моделью здания"},
                     {QStringLiteral("/dev/zero"), "не является файлом"},
                     {dir.path(), "не является файлом"}};
    // A UTF-32 file, a device and a folder, each given with the model options.
    for (const auto &c : notModels) {
        // Import each one with the model options.
        const CliRun r = cli({"import", c.path, "--city", "Москва", "-o", project, "--data", kData});
        // Each must fail.
        EXPECT_NE(r.code, 0) << c.path.toStdString();
        // The message names what the file is.
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.said))) << r.err.toStdString();
        // The refusal must name what the file is, not complain about the model options.
        EXPECT_FALSE(r.err.contains("относятся к импорту")) << r.err.toStdString();
        // No project left.
        EXPECT_FALSE(QFile::exists(project));
    }
}

// A name is printed as typed: "[Page#]" in a room's name or the address is text, not the page
// number, in the room report and the project report of every format.
TEST(Cli, ReportsPrintNamesAsTypedNotAsPageNumbers)
{
    // A fresh folder for this test.
    QTemporaryDir dir;
    // Start from the example JSON.
    QJsonObject project = json(kelvara::test::readAll(kExample));
    // The rooms to edit.
    QJsonArray rooms = project["rooms"].toArray();
    // Walk the rooms.
    for (int i = 0; i < rooms.size(); ++i) {
        // Copy the room.
        QJsonObject r = rooms[i].toObject();
        // R_PARENT != 0 picks the room 101 and not a floor row with the same number.
        if (r["R_NUM"].toInt() == 101 && r["R_PARENT"].toInt() != 0) {
            // The name holds both placeholders.
            r["R_NAME"] = "[Page#] из [TotalPages#]";
            // So does the combined number and name.
            r["R_NUMNAME"] = "101 [Page#] из [TotalPages#]";
            // Put the room back.
            rooms[i] = r;
        }
    }
    // Store the edited rooms.
    project["rooms"] = rooms;
    // The project header.
    QJsonObject head = project["project"].toObject();
    // The address holds a placeholder too.
    head["Адрес"] = "ул. [TotalPages#]";
    // Store the header.
    project["project"] = head;
    // The edited input.
    const QString input = dir.filePath("named.json");
    // Write the edited input.
    kelvara::test::writeAll(input, QJsonDocument(project).toJson());
    // The project the reports are made from.
    const QString file = dir.filePath("named.qtx2");
    // Import the edited project.
    ASSERT_EQ(cli({"import", input, "-o", file, "--data", kData}).code, 0);
    // Two kinds times two formats make four reports.
    for (const bool room : {true, false}) {
        for (const char *ext : {"html", "rtf"}) {
            // e.g. room.html and project.rtf.
            const QString out = dir.filePath(QStringLiteral("%1.%2").arg(room ? "room" : "project", ext));
            // The arguments shared by both kinds.
            QStringList args{"report", file, "-o", out, "--data", kData};
            // Only the room report selects a room.
            if (room)
                args << "--room"
                     << "101";
            // Run the report.
            const CliRun r = cli(args);
            // The report must succeed.
            ASSERT_EQ(r.code, 0) << r.err.toStdString();
            // Read the report.
            const QByteArray bytes = kelvara::test::readAll(out);
            // The placeholder appears literally, not replaced by a page number.
            EXPECT_TRUE(bytes.contains("[Page#]")) << out.toStdString();
            // The total-pages placeholder appears literally too.
            EXPECT_TRUE(bytes.contains("[TotalPages#]")) << out.toStdString();
        }
    }
}
