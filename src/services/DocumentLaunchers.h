#pragma once
// The material of the "?" menu that lives outside the program: the help, the normative documents,
// the lessons, the two plug-in windows and the About text. Paths are formed from the program's
// folder; the started programs run on their own and nothing waits for them.
//
// Starting things goes through a Shell, so tests see what would be opened without opening it.

#include "platform/UserPrompt.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace kelvara {

class Shell {
public:
    enum class Result { Started, NoAssociation, Failed };
    virtual ~Shell() = default;
    // Opens a document with the desktop's program for its type.
    virtual Result openDocument(const QString &path) = 0;
    // Starts a program.
    virtual bool startProgram(const QString &path) = 0;
    // Opens a web address in the browser.
    virtual bool openUrl(const QUrl &url) = 0;
};

// The desktop's own: QDesktopServices, and xdg-mime to learn whether a type has a program.
class DesktopShell : public Shell {
public:
    Result openDocument(const QString &path) override;
    bool startProgram(const QString &path) override;
    bool openUrl(const QUrl &url) override;
};

// A page of the "Нормативная литература..." submenu: an HTML page of our own on one norm (what the
// program takes from it, which table, where the official text is published), or their index.
struct NormDocument {
    QString name;           // the command's name
    QString caption;        // the command's caption
    QString menuText;       // what the menu shows ('&' marks the accelerator)
    QString relativePath;   // "Norms/sp131.html"
    bool separatorBefore = false;
};

// A lesson of the "Учебник" submenu: an HTML page with screenshots, a short path through one task.
// Adding a lesson: its page (and pictures) under data/Tutorial, a line in its index.html and a row
// in lessons(); the command, the menu item and the tests follow the row.
struct Lesson {
    QString name;           // the command's name
    QString title;          // "Новый проект и город"
    QString hint;           // the command's hint, may be empty
    QString relativePath;   // "Tutorial/lesson1.html"
};

class DocumentLaunchers {
public:
    DocumentLaunchers(const QString &programFolder, UserPrompt &prompt, Shell &shell);

    // The index first, then the pages in menu order.
    static const QList<NormDocument> &normDocuments();
    // The lessons in menu order; lesson n (from 1) is lessons()[n - 1].
    static const QList<Lesson> &lessons();
    static QString lessonCommand(int n);
    static QString lessonCaption(int n);    // "Урок №1. Новый проект и город"
    static QString lessonMenuText(int n);   // "Урок №&1. Новый проект и город"
    static QString lessonPage(int n);       // relative to the program folder
    static QString lessonIndex() { return QStringLiteral("Tutorial/index.html"); }

    // Shows an HTML page in the program's own window when the desktop has no browser for it;
    // returns false when it cannot. Unset: the no-program message.
    std::function<bool(const QString &file)> pageViewer;

    QString helpIndex() const;   // Help/index.html
    QString path(const QString &relative) const;

    void OpenNormDocument(const QString &relativePath);
    // Opens lesson n (0: the index of the lessons); a missing page gives the lesson message.
    void openLesson(int n);
    void showAbout();

    // The two plug-in libraries and their entries; false (and a message) when the library or the
    // entry cannot be found.
    bool showSolarMap();   // ShowKartografy of "ornavel"
    bool showMoreInfo();   // ShowForm of "Tessamar"
    QStringList pluginFolders() const;

private:
    bool callPlugin(const QString &library, const char *entry);

    QString m_folder;
    UserPrompt &m_prompt;
    Shell &m_shell;
};

}   // namespace kelvara
