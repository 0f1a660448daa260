#pragma once
// FileAssociation: registers the project file type ".qtx2" with the desktop.
//
// On Linux (freedesktop): the shared-mime-info type "application/x-kelvara-project" (glob
// "*.qtx2" and a magic rule on the container's first record marker, so a renamed project is still
// known), a ".desktop" entry that opens such files with this executable, and the program's icon,
// copied from the "desktop" folder beside the program into the user's XDG data folder
// ($XDG_DATA_HOME, else ~/.local/share). The MIME and desktop databases are refreshed with
// update-mime-database and update-desktop-database when those tools exist. "Registered" means the
// type file is present. On Windows the keys ".qtx2" and "Kelvara 1.2" under HKEY_CLASSES_ROOT.

#include <QString>
#include <QStringList>

namespace kelvara {

class FileAssociation {
public:
    static inline const QString kMimeType = QStringLiteral("application/x-kelvara-project");
    static inline const QString kTypeFileName = QStringLiteral("kelvara-qtx2.xml");
    static inline const QString kDesktopFileName = QStringLiteral("kelvara.desktop");
    static inline const QString kIconName = QStringLiteral("kelvara");

    // executable: the program to open files with; sourceFolder: where the type, desktop and icon
    // files lie (the "desktop" folder beside the program); dataHome empty: the user's XDG data folder.
    FileAssociation(const QString &executable, const QString &sourceFolder, const QString &dataHome = {});

    static QString userDataHome();

    bool isRegistered() const;
    // Both go as far as they can and return what they could not do, one line a file (empty: all
    // done); the caller tells the user.
    QStringList registerType();
    QStringList unregisterType();

    // The files a registration writes, under the data folder.
    QString typeFile() const;
    QString desktopFile() const;
    QStringList iconFiles() const;

    // The desktop entry with its Exec line naming the executable (quoted as the entry format asks).
    static QByteArray desktopEntryFor(const QByteArray &entry, const QString &executable);

private:
    void refreshDatabases() const;

    QString m_executable;
    QString m_sourceFolder;
    QString m_dataHome;
};

}   // namespace kelvara
