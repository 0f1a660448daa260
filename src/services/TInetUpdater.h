#pragma once
// TInetUpdater: fetches the update list, decides whether it offers another version and downloads
// the update file. One updater per run of the update command.
//
// CheckUpdate downloads the list into a temporary file named after the current time
// ("ddMMyyyyhhmmss.ini", in the folder of the update file), reads the section `ProductName` and
// compares its trimmed `Version` as text with the trimmed `ProductVersion`: any other text is an
// update. The temporary file is removed whatever happens. UpdateFile checks and, when an update
// exists, downloads the `File` address to `UpdateResultFile`, once, and keeps it only when it is no
// larger than the cap (200 MB unless set), comes over https when the list did, and matches the
// list's `Sha256` entry when the list has one.

#include "services/HttpTransfer.h"
#include "services/UpdateList.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace kelvara {

class TInetUpdater {
public:
    static constexpr qint64 kDefaultMaxFileBytes = 200LL * 1024 * 1024;
    // Why UpdateFile did not keep an update file that the list offered.
    enum class FileRefusal { None, TooLarge, NotHttps, BadChecksumEntry, ChecksumMismatch };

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
    // The result code of the last download of the update list (-1 before any) and the HTTP status
    // of the last answer: they tell a failed check from a list that offers nothing.
    int listResult() const { return m_listResult; }
    int lastHttpStatus() const { return m_transfer.lastHttpStatus(); }

    void setTimeoutMs(int ms) { m_transfer.setTimeoutMs(ms); }
    void setMaxFileBytes(qint64 bytes) { m_maxFileBytes = bytes; }
    qint64 maxFileBytes() const { return m_maxFileBytes; }
    FileRefusal fileRefusal() const { return m_refusal; }
    // The update list the last check read (empty when it could not be fetched).
    QByteArray lastList() const { return m_list; }
    // Whether a list at `list` may name an update file at `file`: from an https list only an https file.
    static bool fileAddressAllowed(const QUrl &list, const QUrl &file);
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
    qint64 m_maxFileBytes = kDefaultMaxFileBytes;
    FileRefusal m_refusal = FileRefusal::None;
    QByteArray m_list;
    int m_listResult = -1;
    std::optional<QString> m_sha256;   // of the file the last check offered
};

}   // namespace kelvara
