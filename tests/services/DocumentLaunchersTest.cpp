// The help, documents and lessons of the "?" menu: each missing item gives its message and starts
// nothing; a document without a program for its type gives the association message; what exists
// is opened from the program folder; the About text; a missing plug-in library is reported.

#include "services/DocumentLaunchers.h"
#include "support/ScriptedPrompt.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kelvara;
using namespace kelvara::test;

namespace {

struct FakeShell : Shell {
    QStringList opened, started;
    QList<QUrl> urls;
    Result documentResult = Result::Started;
    bool programResult = true;
    Result openDocument(const QString &path) override
    {
        opened << path;
        return documentResult;
    }
    bool startProgram(const QString &path) override
    {
        started << path;
        return programResult && QFile::exists(path);
    }
    bool openUrl(const QUrl &url) override
    {
        urls << url;
        return true;
    }
};

const char *kMissingDocument = "Не удалось найти исходный файл. Возможно он не был установлен.\r\nДля установки "
                               "нормативной литературы запустите инсталятор";
const char *kNoProgram = "Файлам \"doc\" не соответствует ни одна программа на Вашем компьютере.\r\nДля открытия "
                         "файлов doc на компьютере должен быть установлен Word или OpenOffice.";

}   // namespace

TEST(DocumentLaunchers, NormDocuments)
{
    QTemporaryDir program;
    ScriptedPrompt prompt;
    FakeShell shell;
    DocumentLaunchers l(program.path(), prompt, shell);
    const QString snip = QStringLiteral("Norms/SNIP_21_01_99.doc");

    l.OpenNormDocument(snip);
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.lastText(), QString::fromUtf8(kMissingDocument));
    EXPECT_EQ(prompt.lastCaption(), QStringLiteral("Ошибка"));
    EXPECT_EQ(prompt.messages.back().icon, PromptIcon::Error);
    EXPECT_TRUE(shell.opened.isEmpty());

    QDir(program.path()).mkpath(QStringLiteral("Norms"));
    writeAll(program.filePath(snip), "doc");
    shell.documentResult = Shell::Result::NoAssociation;
    l.OpenNormDocument(snip);
    ASSERT_EQ(prompt.messages.size(), 2u);
    EXPECT_EQ(prompt.lastText(), QString::fromUtf8(kNoProgram));
    EXPECT_EQ(shell.opened, QStringList{program.filePath(snip)});

    shell.documentResult = Shell::Result::Started;
    l.OpenNormDocument(snip);
    EXPECT_EQ(prompt.messages.size(), 2u);
    EXPECT_EQ(shell.opened.size(), 2);

    // a page of our own without a browser: the program's viewer shows it, else the message names the page
    const QString page = QStringLiteral("Norms/sp131.html");
    writeAll(program.filePath(page), "<html></html>");
    shell.documentResult = Shell::Result::NoAssociation;
    l.OpenNormDocument(page);
    ASSERT_EQ(prompt.messages.size(), 3u);
    EXPECT_TRUE(prompt.lastText().startsWith(QStringLiteral("Файлам \"html\" не соответствует")));
    EXPECT_TRUE(prompt.lastText().contains(QDir::toNativeSeparators(program.filePath(page))));
    QStringList viewed;
    l.pageViewer = [&](const QString &file) {
        viewed << file;
        return true;
    };
    l.OpenNormDocument(page);
    EXPECT_EQ(prompt.messages.size(), 3u);
    EXPECT_EQ(viewed, QStringList{program.filePath(page)});

    EXPECT_EQ(DocumentLaunchers::normDocuments().first().relativePath, QStringLiteral("Norms/index.html"));
}

TEST(DocumentLaunchers, LessonsAboutAndPlugins)
{
    QTemporaryDir program;
    ScriptedPrompt prompt;
    FakeShell shell;
    DocumentLaunchers l(program.path(), prompt, shell);

    l.openLesson(3);
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.lastText(), QStringLiteral("Не удается найти соответствующий урок! Возможно, он не был "
                                                "установлен. Переустановите программу с добавлением уроков. "));
    EXPECT_EQ(prompt.lastCaption(), QStringLiteral("Kelvara версия 1.2"));
    EXPECT_TRUE(shell.opened.isEmpty());

    // a lesson is its page, opened by the desktop; the index is lesson 0
    QDir(program.path()).mkpath(QStringLiteral("Tutorial"));
    writeAll(program.filePath(DocumentLaunchers::lessonPage(1)), "<html></html>");
    writeAll(program.filePath(DocumentLaunchers::lessonIndex()), "<html></html>");
    l.openLesson(1);
    l.openLesson(0);
    EXPECT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(shell.opened, (QStringList{program.filePath(QStringLiteral("Tutorial/lesson1.html")),
                                         program.filePath(QStringLiteral("Tutorial/index.html"))}));
    EXPECT_EQ(DocumentLaunchers::lessonMenuText(1), QStringLiteral("Урок №&1. Новый проект и город"));
    EXPECT_EQ(DocumentLaunchers::lessonCommand(1), QStringLiteral("Urok1Action"));
    EXPECT_EQ(DocumentLaunchers::lessonCommand(99), QString());

    l.showAbout();
    EXPECT_EQ(prompt.lastCaption(), QStringLiteral("О программе"));
    EXPECT_TRUE(prompt.lastText().startsWith(QStringLiteral("Kelvara версия 1.2")));
    EXPECT_TRUE(
        prompt.lastText().endsWith(QStringLiteral("от людей, освещения, наружного воздуха и других источников.")));

    // no plug-in library in this folder
    prompt.messages.clear();
    EXPECT_FALSE(l.showSolarMap());
    EXPECT_EQ(prompt.messages.size(), 1u);
    EXPECT_TRUE(prompt.lastText().contains(QStringLiteral("ornavel")));
    EXPECT_EQ(l.helpIndex(), program.filePath(QStringLiteral("Help/index.html")));
}

TEST(DocumentLaunchers, ShippedPagesAreComplete)
{
    // every page of the help, the norms and the lessons links and shows only files that exist
    const QRegularExpression link(QStringLiteral(R"((?:href|src)="([^"#:]+))"));
    for (const char *folder : {"Help", "Norms", "Tutorial"}) {
        const QDir pages(sourcePath(QStringLiteral("data/") + QLatin1String(folder)));
        ASSERT_TRUE(pages.exists(QStringLiteral("index.html"))) << folder;
        for (const QString &page : pages.entryList({QStringLiteral("*.html")}, QDir::Files)) {
            const QString text = QString::fromUtf8(readAll(pages.filePath(page)));
            for (auto it = link.globalMatch(text); it.hasNext();) {
                const QString target = it.next().captured(1);
                EXPECT_TRUE(pages.exists(target))
                    << folder << "/" << page.toStdString() << " -> " << target.toStdString();
            }
        }
    }
    // each norm and lesson of the menu has its page, and the indexes list every page
    const QDir data(sourcePath(QStringLiteral("data")));
    const QString normIndex = QString::fromUtf8(readAll(data.filePath(QStringLiteral("Norms/index.html"))));
    for (const NormDocument &d : DocumentLaunchers::normDocuments()) {
        EXPECT_TRUE(data.exists(d.relativePath)) << d.relativePath.toStdString();
        if (d.name != u"NormsIndexAction")
            EXPECT_TRUE(normIndex.contains(QStringLiteral("href=\"%1\"").arg(QFileInfo(d.relativePath).fileName())))
                << d.relativePath.toStdString();
    }
    const QString lessonIndex = QString::fromUtf8(readAll(data.filePath(DocumentLaunchers::lessonIndex())));
    for (int n = 1; n <= DocumentLaunchers::lessons().size(); ++n) {
        const QString page = DocumentLaunchers::lessonPage(n);
        EXPECT_TRUE(data.exists(page)) << page.toStdString();
        EXPECT_TRUE(lessonIndex.contains(QStringLiteral("href=\"%1\"").arg(QFileInfo(page).fileName())))
            << page.toStdString();
    }
}
