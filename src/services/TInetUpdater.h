#pragma once
// TInetUpdater: fetches the update list, decides whether it offers another version and downloads
// the update file. One updater per run of the update command.
//
// CheckUpdate downloads the list into a temporary file named after the current time
// ("ddMMyyyyhhmmss.ini", in the folder of the update file), reads the section `ProductName` and
// compares its trimmed `Version` as text with the trimmed `ProductVersion`: any other text is an
// update. The temporary file is removed whatever happens. UpdateFile checks and, when an update
// exists, downloads the `File` address to `UpdateResultFile`.

#include "services/HttpTransfer.h"
#include "services/UpdateList.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <functional>

namespace kelvara {

class TInetUpdater {
public:
    explicit TInetUpdater(const QUrl &updateInfoFileUrl = {});
    virtual ~TInetUpdater() = default;

    virtual bool UpdateFile();
    virtual bool CheckUpdate(QString &DownloadURL);

    QUrl UpdateInfoFileURL() const { return FUpdateInfoFile; }
    void setUpdateInfoFileURL(const QUrl &url) { FUpdateInfoFile = url; }
    QString UpdateResultFile() const { return FUpdateResultFile; }
    void setUpdateResultFile(const QString &file) { FUpdateResultFile = file; }
    QString ProductVersion() const { return FProductVersion; }
    void setProductVersion(const QString &v) { FProductVersion = v; }
    QString ProductName() const { return FProductName; }
    void setProductName(const QString &n) { FProductName = n; }
    int InetResult() const { return FInetResult; }

    void setTimeoutMs(int ms) { m_transfer.setTimeoutMs(ms); }
    // The executable that must never be overwritten by the update file (default: this program).
    void setRunningExecutable(const QString &path) { m_executable = path; }
    // The name of the temporary list file for a moment: "ddMMyyyyhhmmss.ini".
    static QString temporaryListName(const QDateTime &when);

    // Events; none is required.
    std::function<void()> OnUpdateComplete;   // the update file was downloaded
    std::function<void()> OnUpdateExists;     // the update list was downloaded
    std::function<void(bool &StartUpdate)> OnUpdateStart;
    std::function<void(const QByteArray &Inf, bool &CheckResult, bool &ContinueCheck, QString &DownloadURL)>
        OnAddUpdateInfoCheck;
    std::function<void(const QString &Version)> OnUpdateVersionInfo;

private:
    QUrl FUpdateInfoFile;
    QString FUpdateResultFile;
    QString FProductVersion = QStringLiteral("1.0.0.0");
    QString FProductName;
    int FInetResult = 0;
    QString m_executable;
    HttpTransfer m_transfer;
};

} // namespace kelvara
