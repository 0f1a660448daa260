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

struct NormDocument {
    QString name;           // the command's name
    QString relativePath;   // "Norms/SNIP_21_01_99.doc"
};

class DocumentLaunchers {
public:
    DocumentLaunchers(const QString &programFolder, UserPrompt &prompt, Shell &shell);

    static const QList<NormDocument> &normDocuments();
    // The command of lesson n (1..4) and its program, relative to the program folder.
    static QString lessonCommand(int n);
    static QString lessonProgram(int n);

    QString helpIndex() const;   // Help/index.html
    QString path(const QString &relative) const;

    void OpenNormDocument(const QString &relativePath);
    void openLesson(int n);
    void showAbout();

    // The two plug-in libraries and their entries; false (and a message) when the library or the
    // entry cannot be found.
    bool showSolarMap();     // ShowKartografy of "ornavel"
    bool showMoreInfo();     // ShowForm of "Tessamar"
    QStringList pluginFolders() const;

private:
    bool callPlugin(const QString &library, const char *entry);

    QString m_folder;
    UserPrompt &m_prompt;
    Shell &m_shell;
};

} // namespace kelvara
