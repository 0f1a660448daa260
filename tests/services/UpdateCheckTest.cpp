// The update check against a local HTTP server: the version compared as trimmed text, the update
// file downloaded once and the list fetched once when an update exists, no temporary list
// left behind, "no update" only for a list that offers nothing, every failure to fetch the list (no
// server, a silent one, an error answer) or the file told with its cause, the update file never
// written outside its folder nor over the program, a
// list larger than 64 KiB refused, an update file over the size cap, of an http address in an
// https list or with another checksum than the list's refused with a warning.

#include "LocalHttpServer.h"

#include "services/HttpTransfer.h"
#include "services/TInetUpdater.h"
#include "services/UpdateCommand.h"
#include "services/UpdateList.h"
#include "support/ScriptedPrompt.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kelvara;
using namespace kelvara::test;

namespace {

class UpdateCheck : public ::testing::Test {
protected:
    QTemporaryDir program;   // the program folder
    QTemporaryDir fallback;
    LocalHttpServer server;
    ScriptedPrompt prompt;

    UpdateCommandSetup setup(int timeoutMs = 3000)
    {
        UpdateCommandSetup s;
        s.url = QUrl(server.url(QStringLiteral("/updates.ini")));
        s.executable = program.filePath(QStringLiteral("kelvara"));
        s.fallbackFolder = fallback.path();
        s.timeoutMs = timeoutMs;
        return s;
    }
    void list(const QByteArray &text) { server.set(QStringLiteral("/updates.ini"), {200, text, {}}); }
    QStringList programFiles() const
    {
        return QDir(program.path()).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    }
    bool saidNoUpdate() const
    {
        return prompt.messages.size() == 1 && prompt.lastText() == noUpdateText() &&
               prompt.lastCaption() == QStringLiteral("Обновление") &&
               prompt.messages.back().icon == PromptIcon::Information;
    }
    // a warning that starts with `head` and names `cause`
    bool warned(const QString &head, const QString &cause) const
    {
        return prompt.messages.size() == 1 && prompt.lastText().startsWith(head) && prompt.lastText().contains(cause) &&
               prompt.lastCaption() == QStringLiteral("Обновление") &&
               prompt.messages.back().icon == PromptIcon::Warning;
    }
    bool checkFailed(const QString &cause) const
    {
        return warned(QStringLiteral("Не удалось проверить обновления: "), cause);
    }
    bool fileFailed(const QString &cause) const
    {
        return warned(QStringLiteral("Обнаружена новая версия программы, но загрузить файл обновления не удалось: "),
                      cause);
    }
};

}   // namespace

TEST_F(UpdateCheck, SameVersionAlsoWithBlanksIsNoUpdate)
{
    for (const QByteArray &version : {QByteArray("1.2.4"), QByteArray("  1.2.4  "), QByteArray("\t1.2.4")}) {
        prompt.messages.clear();
        list("[Kelvara]\r\nVersion=" + version + "\r\nFile=" + server.url(QStringLiteral("/k.bin")).toLatin1() +
             "\r\nChg=x\r\n");
        EXPECT_FALSE(runUpdateCommand(setup(), prompt).has_value()) << version.constData();
        EXPECT_TRUE(saidNoUpdate());
    }
    EXPECT_EQ(server.hits(QStringLiteral("/k.bin")), 0);
    EXPECT_TRUE(programFiles().isEmpty()) << programFiles().join(u' ').toStdString();
}

TEST_F(UpdateCheck, ListsThatOfferNothing)
{
    const QByteArray file = "File=" + server.url(QStringLiteral("/k.bin")).toLatin1() + "\n";
    for (const QByteArray &text : {QByteArray("[Other]\nVersion=1.3\n") + file, QByteArray("[Kelvara]\n") + file,
                                   QByteArray("[Kelvara]\nVersion=1.3\nFile=\n"), QByteArray()}) {
        prompt.messages.clear();
        list(text);
        EXPECT_FALSE(runUpdateCommand(setup(), prompt).has_value()) << text.constData();
        EXPECT_TRUE(saidNoUpdate());
    }
    EXPECT_EQ(server.hits(QStringLiteral("/k.bin")), 0);
}

TEST_F(UpdateCheck, AnotherVersionDownloadsOnceAndCutsTheTextsOfTheListItChecked)
{
    const QByteArray address = server.url(QStringLiteral("/k.bin")).toLatin1();
    list("[Kelvara]\r\nVersion=1.2.3\r\nFile=" + address + "\r\nChg=Исправлено:\r\n- первое\r\n- второе\r\n");
    server.set(QStringLiteral("/k.bin"), {200, QByteArray(100000, 'k'), {}});
    const std::optional<UpdateOffer> offer = runUpdateCommand(setup(), prompt);
    ASSERT_TRUE(offer.has_value());
    EXPECT_TRUE(prompt.messages.empty());
    EXPECT_EQ(server.hits(QStringLiteral("/k.bin")), 1);
    EXPECT_EQ(server.hits(QStringLiteral("/updates.ini")), 1);
    EXPECT_EQ(offer->currentVersion, QStringLiteral("1.2.4"));
    EXPECT_EQ(offer->newVersion, QStringLiteral("1.2.3\r\n"));
    EXPECT_EQ(offer->source, QString::fromLatin1(address) + QStringLiteral("\r\n"));
    EXPECT_EQ(offer->changes, QStringLiteral("Исправлено:\r\n- первое\r\n- второе\r\n"));
    // the update file beside the program, no temporary list left
    EXPECT_EQ(programFiles(), QStringList{QStringLiteral("kelvara.new")});
    QFile f(program.filePath(QStringLiteral("kelvara.new")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.size(), 100000);
}

// The offer shows the version and address of the section offered, though another section stands
// before it and one after it.
TEST_F(UpdateCheck, TheOfferShowsItsOwnSectionsVersionAndAddress)
{
    const QByteArray address = server.url(QStringLiteral("/k.bin")).toLatin1();
    list("[KelvaraViewer]\r\nVersion=7.0\r\nFile=http://elsewhere/viewer.exe\r\nChg=Просмотрщик\r\n"
         "[Kelvara]\r\nVersion=1.3\r\nFile=" +
         address +
         "\r\nChg=Исправлено\r\n"
         "[Other]\r\nVersion=9\r\nFile=http://elsewhere/other.exe\r\n");
    server.set(QStringLiteral("/k.bin"), {200, QByteArray(1000, 'k'), {}});
    const std::optional<UpdateOffer> offer = runUpdateCommand(setup(), prompt);
    ASSERT_TRUE(offer.has_value());
    EXPECT_EQ(offer->newVersion, QStringLiteral("1.3\r\n"));
    EXPECT_EQ(offer->source, QString::fromLatin1(address) + QStringLiteral("\r\n"));
    EXPECT_EQ(offer->changes, QStringLiteral("Исправлено\r\n"));
}

TEST_F(UpdateCheck, WithoutAServerTheCheckFailsNamingTheCause)
{
    QTcpServer closed;   // a port that nobody listens on any more
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    const struct {
        QString url, cause;
    } cases[] = {
        {QStringLiteral("http://127.0.0.1:%1/updates.ini").arg(port),
         QStringLiteral("сервер 127.0.0.1 отказал в соединении")},
        {QStringLiteral("http://kelvara-updates.invalid/updates.ini"), QStringLiteral("kelvara-updates.invalid")},
        {server.url(QStringLiteral("/absent.ini")), QStringLiteral("сервер 127.0.0.1 ответил ошибкой HTTP 404")},
    };
    for (const auto &c : cases) {
        prompt.messages.clear();
        UpdateCommandSetup s = setup();
        s.url = QUrl(c.url);
        EXPECT_FALSE(runUpdateCommand(s, prompt).has_value());
        EXPECT_TRUE(checkFailed(c.cause)) << c.url.toStdString() << ": " << prompt.lastText().toStdString();
        EXPECT_TRUE(programFiles().isEmpty());
    }
}

TEST_F(UpdateCheck, SilentServerFailsAfterTheTimeout)
{
    server.setSilent(QStringLiteral("/updates.ini"));
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(runUpdateCommand(setup(300), prompt).has_value());
    EXPECT_TRUE(checkFailed(QStringLiteral("не ответил вовремя"))) << prompt.lastText().toStdString();
    EXPECT_LT(clock.elapsed(), 8000);
    EXPECT_TRUE(programFiles().isEmpty());

    // a list that arrives but an update file that never does
    server.set(QStringLiteral("/answered.ini"),
               {200, "[Kelvara]\nVersion=2\nFile=" + server.url(QStringLiteral("/slow.bin")).toLatin1() + "\n", {}});
    server.setSilent(QStringLiteral("/slow.bin"));
    prompt.messages.clear();
    UpdateCommandSetup answered = setup(300);
    answered.url = QUrl(server.url(QStringLiteral("/answered.ini")));
    EXPECT_FALSE(runUpdateCommand(answered, prompt).has_value());
    EXPECT_TRUE(fileFailed(QStringLiteral("не ответил вовремя"))) << prompt.lastText().toStdString();
    EXPECT_TRUE(programFiles().isEmpty());
}

TEST_F(UpdateCheck, AddressesOutsideTheWebAreNeitherFetchedNorWritten)
{
    QTemporaryDir outside;
    const QString victim = outside.filePath(QStringLiteral("victim"));
    for (const QByteArray &file : {QByteArray("file:///etc/passwd"), QByteArray("../../victim"),
                                   QByteArray("/etc/passwd"), QByteArray("file://") + QFile::encodeName(victim),
                                   QByteArray("ftp://127.0.0.1/x"), QByteArray("javascript:alert(1)")}) {
        prompt.messages.clear();
        list("[Kelvara]\nVersion=9\nFile=" + file + "\n");
        EXPECT_FALSE(runUpdateCommand(setup(), prompt).has_value()) << file.constData();
        EXPECT_TRUE(fileFailed(QStringLiteral("адрес не является адресом http или https")));
        EXPECT_TRUE(programFiles().isEmpty()) << file.constData();
    }
    EXPECT_FALSE(QFile::exists(victim));

    // a web path with ".." is fetched from the server but lands only under the fixed name
    list("[Kelvara]\nVersion=9\nFile=" + server.url(QStringLiteral("/a/../../k.bin")).toLatin1() + "\n");
    server.set(QStringLiteral("/k.bin"), {200, "new program", {}});
    server.set(QStringLiteral("/a/../../k.bin"), {200, "new program", {}});
    prompt.messages.clear();
    EXPECT_TRUE(runUpdateCommand(setup(), prompt).has_value());
    EXPECT_EQ(programFiles(), QStringList{QStringLiteral("kelvara.new")});
    EXPECT_TRUE(QDir(outside.path()).isEmpty());
}

TEST_F(UpdateCheck, RedirectToAFileIsRefused)
{
    server.set(QStringLiteral("/updates.ini"), {302, {}, "file:///etc/hostname"});
    EXPECT_FALSE(runUpdateCommand(setup(), prompt).has_value());
    EXPECT_TRUE(checkFailed(QStringLiteral("перенаправил запрос на недопустимый адрес")))
        << prompt.lastText().toStdString();
    // a redirect to another web address is followed
    server.set(QStringLiteral("/updates.ini"), {302, {}, server.url(QStringLiteral("/moved.ini")).toLatin1()});
    server.set(QStringLiteral("/moved.ini"), {200, "[Kelvara]\nVersion=1.2.4\n", {}});
    prompt.messages.clear();
    EXPECT_FALSE(runUpdateCommand(setup(), prompt).has_value());
    EXPECT_EQ(server.hits(QStringLiteral("/moved.ini")), 1);
}

TEST_F(UpdateCheck, OversizedListAndServerErrorsFailTheCheck)
{
    const QByteArray head = "[Kelvara]\nVersion=9\nFile=" + server.url(QStringLiteral("/k.bin")).toLatin1() + "\n";
    server.set(QStringLiteral("/k.bin"), {200, "x", {}});
    list(head + "Chg=" + QByteArray(int(kMaxUpdateListBytes), 'a'));
    EXPECT_FALSE(runUpdateCommand(setup(), prompt).has_value());
    EXPECT_TRUE(checkFailed(QStringLiteral("больше допустимого размера")));
    EXPECT_EQ(server.hits(QStringLiteral("/k.bin")), 0);

    server.set(QStringLiteral("/updates.ini"), {500, head, {}});
    prompt.messages.clear();
    EXPECT_FALSE(runUpdateCommand(setup(), prompt).has_value());
    EXPECT_TRUE(checkFailed(QStringLiteral("ошибкой HTTP 500"))) << prompt.lastText().toStdString();
    EXPECT_TRUE(programFiles().isEmpty());
}

// An answer without a length that never ends is refused at the cap, and the program takes no more of
// it than what fits the cap and the connection's buffers (the server counts what it could send).
TEST_F(UpdateCheck, AnEndlessAnswerIsRefusedAtTheCapWithoutBeingTaken)
{
    server.setEndless(QStringLiteral("/endless"));
    HttpTransfer http(5000);
    int result = -1;
    const QByteArray got = http.fetch(QUrl(server.url(QStringLiteral("/endless"))), &result, kMaxUpdateListBytes);
    EXPECT_EQ(result, HttpTransfer::TooLarge);
    EXPECT_TRUE(got.size() <= kMaxUpdateListBytes);
    EXPECT_LT(server.endlessBytesSent(), qint64(64) << 20);
}

TEST_F(UpdateCheck, ReadOnlyProgramFolderDownloadsIntoTheFallback)
{
    QFile::setPermissions(program.path(), QFile::ReadOwner | QFile::ExeOwner);
    if (QFile f(program.filePath(QStringLiteral("probe"))); f.open(QIODevice::WriteOnly)) {
        QFile::setPermissions(program.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    }
    list("[Kelvara]\nVersion=9\nFile=" + server.url(QStringLiteral("/k.bin")).toLatin1() + "\n");
    server.set(QStringLiteral("/k.bin"), {200, "new program", {}});
    EXPECT_TRUE(runUpdateCommand(setup(), prompt).has_value());
    QFile::setPermissions(program.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(programFiles().isEmpty());
    EXPECT_TRUE(QFile::exists(fallback.filePath(QStringLiteral("kelvara.new"))));
    EXPECT_EQ(QDir(fallback.path()).entryList(QDir::Files).size(), 1);
}

TEST(UpdateFileName, BesideTheProgramOrInTheFallback)
{
    QTemporaryDir dir;
    QTemporaryDir fallback;
    EXPECT_EQ(updateResultFileFor(dir.filePath(QStringLiteral("kelvara")), fallback.path()),
              dir.filePath(QStringLiteral("kelvara.new")));
    EXPECT_EQ(updateResultFileFor(dir.filePath(QStringLiteral("kelvara.exe")), fallback.path()),
              dir.filePath(QStringLiteral("kelvara.new")));
    // a program folder that cannot be written (here: one that does not exist)
    EXPECT_EQ(updateResultFileFor(dir.filePath(QStringLiteral("gone/kelvara")), fallback.path()),
              fallback.filePath(QStringLiteral("kelvara.new")));
    EXPECT_TRUE(QDir(dir.path()).isEmpty());   // the probe of the folder leaves nothing
}

TEST(InetUpdater, NeverWritesOverTheRunningProgramAndHooksCanDecide)
{
    QTemporaryDir dir;
    LocalHttpServer server;
    server.set(QStringLiteral("/updates.ini"),
               {200, "[Kelvara]\nVersion=9\nFile=" + server.url(QStringLiteral("/k.bin")).toLatin1() + "\n", {}});
    server.set(QStringLiteral("/k.bin"), {200, "payload", {}});
    const QString exe = dir.filePath(QStringLiteral("kelvara"));
    {
        QFile f(exe);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the program");
    }
    TInetUpdater u(QUrl(server.url(QStringLiteral("/updates.ini"))));
    u.setProductName(QStringLiteral("Kelvara"));
    u.setProductVersion(QStringLiteral("1.2.4"));
    u.setRunningExecutable(exe);
    u.setUpdateResultFile(exe);
    EXPECT_FALSE(u.UpdateFile());
    EXPECT_EQ(server.hits(QStringLiteral("/k.bin")), 0);

    // the start hook may stop the download; the events report what happened
    u.setUpdateResultFile(dir.filePath(QStringLiteral("kelvara.new")));
    QStringList events;
    u.OnUpdateExists = [&] { events << QStringLiteral("exists"); };
    u.OnUpdateVersionInfo = [&](const QString &v) { events << QStringLiteral("version ") + v; };
    u.OnUpdateStart = [&](bool &start) {
        events << QStringLiteral("start");
        start = false;
    };
    EXPECT_FALSE(u.UpdateFile());
    EXPECT_EQ(events, (QStringList{QStringLiteral("exists"), QStringLiteral("version 9"), QStringLiteral("start")}));
    EXPECT_EQ(u.InetResult(), 0);

    // the check hook decides alone when it stops the check
    u.OnUpdateStart = nullptr;
    u.OnAddUpdateInfoCheck = [](const QByteArray &, bool &result, bool &cont, QString &url) {
        result = true;
        cont = false;
        url = QStringLiteral("http://example.invalid/x");
    };
    QString url;
    EXPECT_TRUE(u.CheckUpdate(url));
    EXPECT_EQ(url, QStringLiteral("http://example.invalid/x"));
    EXPECT_EQ(TInetUpdater::temporaryListName(QDateTime(QDate(2024, 3, 7), QTime(9, 5, 1))),
              QStringLiteral("07032024090501.ini"));
}

TEST_F(UpdateCheck, SizeCapAndChecksumRefuseTheFileWithAWarning)
{
    const QByteArray payload(5000, 'k');
    const QByteArray sha = QCryptographicHash::hash(payload, QCryptographicHash::Sha256).toHex();
    const QByteArray head = "[Kelvara]\nVersion=9\nFile=" + server.url(QStringLiteral("/k.bin")).toLatin1() + "\n";
    server.set(QStringLiteral("/k.bin"), {200, payload, {}});
    const auto warned = [&](const char *text) {
        return prompt.messages.size() == 1 && prompt.lastText().contains(QString::fromUtf8(text)) &&
               prompt.lastCaption() == QStringLiteral("Обновление") &&
               prompt.messages.back().icon == PromptIcon::Warning;
    };

    // over the cap: refused, nothing written
    list(head);
    UpdateCommandSetup capped = setup();
    capped.maxFileBytes = 4999;
    EXPECT_FALSE(runUpdateCommand(capped, prompt).has_value());
    EXPECT_TRUE(warned("больше")) << prompt.lastText().toStdString();
    EXPECT_TRUE(programFiles().isEmpty());
    prompt.messages.clear();
    capped.maxFileBytes = 5000;
    EXPECT_TRUE(runUpdateCommand(capped, prompt).has_value());
    ASSERT_TRUE(QFile::remove(program.filePath(QStringLiteral("kelvara.new"))));

    // the list's checksum, in either case of letters, lets the file through; another one does not
    for (const QByteArray &given : {sha, sha.toUpper()}) {
        list(head + "Sha256=" + given + "\nChg=x\n");
        EXPECT_TRUE(runUpdateCommand(setup(), prompt).has_value()) << given.constData();
        EXPECT_TRUE(prompt.messages.empty());
        EXPECT_EQ(test::readAll(program.filePath(QStringLiteral("kelvara.new"))), payload);
        ASSERT_TRUE(QFile::remove(program.filePath(QStringLiteral("kelvara.new"))));
    }
    QByteArray other = sha;
    other[0] = other[0] == '0' ? '1' : '0';
    list(head + "Sha256=" + other + "\n");
    EXPECT_FALSE(runUpdateCommand(setup(), prompt).has_value());
    EXPECT_TRUE(warned("не совпадает")) << prompt.lastText().toStdString();
    EXPECT_TRUE(programFiles().isEmpty());

    // a checksum entry that is not 64 hex digits: the file is not even fetched
    const int fetched = server.hits(QStringLiteral("/k.bin"));
    for (const QByteArray &bad : {QByteArray(), sha.left(63), sha.left(63) + "g"}) {
        prompt.messages.clear();
        list(head + "Sha256=" + bad + "\n");
        EXPECT_FALSE(runUpdateCommand(setup(), prompt).has_value());
        EXPECT_TRUE(warned("Sha256")) << bad.constData();
    }
    EXPECT_EQ(server.hits(QStringLiteral("/k.bin")), fetched);
    EXPECT_TRUE(programFiles().isEmpty());
}

TEST(InetUpdater, AnHttpsListNamesOnlyHttpsFiles)
{
    const struct {
        const char *list, *file;
        bool allowed;
    } cases[] = {
        {"https://u.example/updates.ini", "https://u.example/k.bin", true},
        {"https://u.example/updates.ini", "HTTPS://cdn.example/k.bin", true},
        {"https://u.example/updates.ini", "http://u.example/k.bin", false},
        {"HTTPS://u.example/updates.ini", "http://u.example/k.bin", false},
        {"http://u.example/updates.ini", "http://u.example/k.bin", true},
        {"http://u.example/updates.ini", "https://u.example/k.bin", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TInetUpdater::fileAddressAllowed(QUrl(c.list), QUrl(c.file)), c.allowed) << c.list << " " << c.file;
}
