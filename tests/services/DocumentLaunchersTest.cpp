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

} // namespace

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

    ASSERT_EQ(DocumentLaunchers::normDocuments().size(), 3);
    EXPECT_EQ(DocumentLaunchers::normDocuments().at(2).relativePath,
              QStringLiteral("Norms/POS2_91_SNIP_2_04_05_91.doc"));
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
    EXPECT_EQ(shell.started, QStringList{program.filePath(DocumentLaunchers::lessonProgram(3))});

    QDir(program.path()).mkpath(QStringLiteral("Tutorial"));
    writeAll(program.filePath(DocumentLaunchers::lessonProgram(1)), "#!/bin/sh\n");
    l.openLesson(1);
    EXPECT_EQ(prompt.messages.size(), 1u);

    l.showAbout();
    EXPECT_EQ(prompt.lastCaption(), QStringLiteral("О программе"));
    EXPECT_TRUE(prompt.lastText().startsWith(QStringLiteral("Kelvara версия 1.2")));
    EXPECT_TRUE(prompt.lastText().endsWith(QStringLiteral("Программа производит расчет теплопритоков от солнечной "
                                                          "радиации")));

    // no plug-in library in this folder
    prompt.messages.clear();
    EXPECT_FALSE(l.showSolarMap());
    EXPECT_EQ(prompt.messages.size(), 1u);
    EXPECT_TRUE(prompt.lastText().contains(QStringLiteral("ornavel")));
    EXPECT_EQ(l.helpIndex(), program.filePath(QStringLiteral("Help/index.html")));
}

TEST(DocumentLaunchers, ShippedHelpIsComplete)
{
    // every page of the help links only to pages that exist
    const QDir help(sourcePath(QStringLiteral("data/Help")));
    ASSERT_TRUE(help.exists(QStringLiteral("index.html")));
    const QRegularExpression link(QStringLiteral(R"(href="([^"#:]+))"));
    int pages = 0;
    for (const QString &page : help.entryList({QStringLiteral("*.html")}, QDir::Files)) {
        ++pages;
        const QString text = QString::fromUtf8(readAll(help.filePath(page)));
        for (auto it = link.globalMatch(text); it.hasNext();) {
            const QString target = it.next().captured(1);
            EXPECT_TRUE(help.exists(target)) << page.toStdString() << " -> " << target.toStdString();
        }
    }
    EXPECT_GE(pages, 10);
}
