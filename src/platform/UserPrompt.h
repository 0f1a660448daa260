#pragma once
// UserPrompt: how the rules of the program ask and tell the user. The program answers through
// message boxes and file dialogs (platform/widgets/MessageBoxPrompt); tests answer with a script
// and check the exact text, caption, icon and buttons.

#include <QString>
#include <QStringList>

#include <functional>

namespace kelvara {

enum class PromptIcon { None, Information, Warning, Error, Question };

enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel };

enum class PromptAnswer { Ok, Cancel, Yes, No };

struct PromptMessage {
    QString text;
    QString caption;
    PromptIcon icon = PromptIcon::None;
    PromptButtons buttons = PromptButtons::Ok;
    PromptAnswer defaultAnswer = PromptAnswer::Ok;
};

struct FileChoice {
    QString title;
    QString filter;          // "Описание|*.ext" as the commands give it
    QString defaultSuffix;   // without the dot
    QString initialName;     // proposed name or folder
};

class UserPrompt {
public:
    virtual ~UserPrompt() = default;

    // A modal message; returns the button pressed (Ok for an OK-only notice).
    virtual PromptAnswer ask(const PromptMessage &message) = 0;
    // File dialogs; an empty result means the dialog was cancelled.
    virtual QString chooseOpenFile(const FileChoice &choice) = 0;
    virtual QString chooseSaveFile(const FileChoice &choice) = 0;
    // A save dialog that also tells which of the choice's filters (from 0) the user took.
    virtual QString chooseSaveFileAndFilter(const FileChoice &choice, int *filterIndex)
    {
        if (filterIndex)
            *filterIndex = 0;
        return chooseSaveFile(choice);
    }
    // The short system sound that precedes a refused input.
    virtual void beep() {}
    // An export wrote `path`: says where (the program's box offers "Открыть папку").
    virtual void fileWritten(const QString &path, const QString &caption);

    // The folder the file dialogs start in when a command proposes a bare name or nothing: the
    // open project's folder as `folder` gives it (empty for a project never saved), else the
    // folder of the last file chosen, else the user's documents.
    void setStartFolder(std::function<QString()> folder) { m_startFolder = std::move(folder); }
    // Where the dialog of `choice` starts: its initial name, a relative one put into the start folder.
    QString initialPath(const FileChoice &choice) const;
    // A file was chosen: its folder is the start folder while the project has none.
    void rememberChosen(const QString &path);

    // Conveniences.
    void notify(const QString &text, const QString &caption, PromptIcon icon)
    {
        ask({text, caption, icon, PromptButtons::Ok, PromptAnswer::Ok});
    }

    // "Файл записан:\r\n<path>"
    static QString fileWrittenText(const QString &path);

private:
    std::function<QString()> m_startFolder;
    QString m_lastFolder;
};

}   // namespace kelvara
