#pragma once
// A UserPrompt for tests: records every message and answers from a script (default: the
// message's default answer), so a test checks the exact text, caption, icon and buttons.

#include "platform/UserPrompt.h"

#include <QStringList>

#include <deque>
#include <vector>

namespace kelvara::test {

class ScriptedPrompt : public UserPrompt {
public:
    std::vector<PromptMessage> messages;
    std::deque<PromptAnswer> answers;
    std::deque<QString> openFiles;
    std::deque<QString> saveFiles;
    std::deque<int> saveFilters;   // the filter taken with each save file (default: the first)
    std::vector<FileChoice> fileDialogs;
    QStringList dialogFolders;   // where each file dialog started (initialPath)
    QStringList writtenFiles;    // the files whose writing was confirmed (fileWritten)
    int beeps = 0;

    PromptAnswer ask(const PromptMessage &m) override
    {
        messages.push_back(m);
        if (answers.empty())
            return m.defaultAnswer;
        const PromptAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    QString chooseOpenFile(const FileChoice &c) override
    {
        fileDialogs.push_back(c);
        dialogFolders << initialPath(c);
        if (openFiles.empty())
            return {};
        const QString f = openFiles.front();
        openFiles.pop_front();
        return f;
    }
    QString chooseSaveFile(const FileChoice &c) override
    {
        fileDialogs.push_back(c);
        dialogFolders << initialPath(c);
        if (saveFiles.empty())
            return {};
        const QString f = saveFiles.front();
        saveFiles.pop_front();
        return f;
    }
    QString chooseSaveFileAndFilter(const FileChoice &c, int *filterIndex) override
    {
        int f = 0;
        if (!saveFilters.empty()) {
            f = saveFilters.front();
            saveFilters.pop_front();
        }
        if (filterIndex)
            *filterIndex = f;
        return chooseSaveFile(c);
    }
    void beep() override { ++beeps; }
    void fileWritten(const QString &path, const QString &) override { writtenFiles << path; }

    QString lastText() const { return messages.empty() ? QString() : messages.back().text; }
    QString lastCaption() const { return messages.empty() ? QString() : messages.back().caption; }
};

}   // namespace kelvara::test
