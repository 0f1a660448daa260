// Where file dialogs start: an absolute proposal as it is; a bare name or nothing in the open
// project's folder, else the folder of the file chosen last, else the user's documents.

#include "support/ScriptedPrompt.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kelvara;
using namespace kelvara::test;

TEST(UserPrompt, FileDialogsStartInTheProjectsFolder)
{
    QTemporaryDir project, last;
    ScriptedPrompt prompt;
    QString projectFolder;
    prompt.setStartFolder([&] { return projectFolder; });
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString fallback = QDir(documents).exists() ? documents : QDir::homePath();
    const QString absolute = QDir(last.path()).filePath(QStringLiteral("a.csv"));

    const struct {
        QString projectFolder, chosenBefore, initialName, expected;
    } cases[] = {
        // a project never saved, nothing chosen yet: the documents
        {{}, {}, QStringLiteral("Безымянный.qtx2"), QDir(fallback).filePath(QStringLiteral("Безымянный.qtx2"))},
        {{}, {}, {}, fallback},
        // the open project's folder for a bare name and for none
        {project.path(),
         {},
         QStringLiteral("I-d диаграмма.png"),
         QDir(project.path()).filePath(QStringLiteral("I-d диаграмма.png"))},
        {project.path(), {}, {}, project.path()},
        // a name the command gives with its folder stays
        {project.path(), {}, absolute, absolute},
        // without a project folder, the folder of the file chosen last
        {{}, absolute, QStringLiteral("Отчет.pdf"), QDir(last.path()).filePath(QStringLiteral("Отчет.pdf"))},
        // a project folder that is gone: the last folder
        {project.filePath(QStringLiteral("gone")), absolute, {}, last.path()},
    };
    for (const auto &c : cases) {
        projectFolder = c.projectFolder;
        prompt.rememberChosen(c.chosenBefore);
        FileChoice choice;
        choice.initialName = c.initialName;
        EXPECT_EQ(prompt.initialPath(choice), c.expected)
            << c.initialName.toStdString() << " / " << c.projectFolder.toStdString();
    }
}
