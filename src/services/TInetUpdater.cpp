/*
 * Checks for and downloads updates on top of HttpTransfer and the update-list parser. CheckUpdate
 * clears what the previous check left, downloads the list into a temporary file, reads it back,
 * lets the optional hooks see it, and compares the version in the product's section. UpdateFile
 * protects the running program, calls CheckUpdate for the file address, checks that address's
 * scheme and the checksum entry, then downloads. The reason for any refusal is recorded in
 * m_refusal, and FInetResult holds the code of the latest download, whether list or file.
 */
#include "services/TInetUpdater.h"

#include "services/AppSettings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace kelvara {

// An empty address falls back to the program's default list. The running program is the executable
// to protect until setRunningExecutable changes it.
TInetUpdater::TInetUpdater(const QUrl &updateInfoFileUrl)
    : FUpdateInfoFile(updateInfoFileUrl.isEmpty() ? QUrl(AppSettings::kDefaultUpdateUrl) : updateInfoFileUrl),
      m_executable(QCoreApplication::applicationFilePath())
{}

QString TInetUpdater::temporaryListName(const QDateTime &when)
{
    // The name has second resolution, so two checks within the same second in one folder use the
    // same file name.
    return when.toString(QStringLiteral("ddMMyyyyhhmmss")) + QStringLiteral(".ini");
}

bool TInetUpdater::fileAddressAllowed(const QUrl &list, const QUrl &file)
{
    const auto https = [](const QUrl &u) {
        return u.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    };
    // Only an https list restricts: an http list may name any file address, while an https list
    // may name only an https one.
    return !https(list) || https(file);
}

bool TInetUpdater::CheckUpdate(QString &DownloadURL)
{
    bool result = false;
    // Cleared first, so lastList, the checksum and listResult never describe an earlier check when
    // this one fails.
    m_list.clear();
    m_sha256.reset();
    m_listResult = -1;
    if (FUpdateInfoFile.toString().trimmed().isEmpty())
        return false;
    const QString folder = QFileInfo(FUpdateResultFile).absolutePath();
    const QString listFile = QDir(folder).filePath(temporaryListName(QDateTime::currentDateTime()));
    // A list over kMaxUpdateListBytes fails as TooLarge, and the QSaveFile leaves no file behind.
    FInetResult = m_transfer.download(FUpdateInfoFile, listFile, kMaxUpdateListBytes);
    m_listResult = FInetResult;
    if (FInetResult == HttpTransfer::Ok) {
        if (OnUpdateExists)
            OnUpdateExists();
        QByteArray bytes;
        {
            QFile f(listFile);
            if (f.open(QIODevice::ReadOnly))
                bytes = f.read(kMaxUpdateListBytes + 1);
        }
        m_list = bytes;
        bool checkResult = false;
        bool continueCheck = true;
        // The hook may set CheckResult and stop the built-in comparison through ContinueCheck. Its
        // CheckResult is used only then, or when the product's section is missing.
        if (OnAddUpdateInfoCheck)
            OnAddUpdateInfoCheck(bytes, checkResult, continueCheck, DownloadURL);
        const UpdateListSection section = parseUpdateList(bytes, FProductName);
        if (continueCheck && section.found) {
            const QString version = section.version.value_or(FProductVersion).trimmed();
            if (OnUpdateVersionInfo)
                OnUpdateVersionInfo(version);
            result = version != FProductVersion.trimmed();
            if (result) {
                // Without a File entry, DownloadURL keeps whatever the hook or the caller put
                // there.
                DownloadURL = section.file.value_or(DownloadURL);
                m_sha256 = section.sha256;
            }
        } else {
            result = checkResult;
        }
    }
    // Runs on every path, including a failed list download, where no file exists to remove.
    QFile::remove(listFile);
    return result;
}

bool TInetUpdater::UpdateFile()
{
    m_refusal = FileRefusal::None;
    m_listResult = -1;
    if (FUpdateResultFile.trimmed().isEmpty())
        return false;
    // the update never replaces the running program
    const QFileInfo target(FUpdateResultFile);
    // The path is compared both as an absolute path and, when the target exists, canonically, so a
    // symlink to the program or another spelling of its path is refused too.
    if (!m_executable.isEmpty() && target.absoluteFilePath() == QFileInfo(m_executable).absoluteFilePath())
        return false;
    if (target.exists() && !m_executable.isEmpty() &&
        target.canonicalFilePath() == QFileInfo(m_executable).canonicalFilePath())
        return false;
    QString address;
    // No update, a failed list and an empty address all return false with m_refusal still None;
    // callers tell them apart through listResult and InetResult.
    if (!CheckUpdate(address) || address.trimmed().isEmpty())
        return false;
    const QUrl file(address.trimmed());
    if (!fileAddressAllowed(FUpdateInfoFile, file)) {
        m_refusal = FileRefusal::NotHttps;
        FInetResult = HttpTransfer::UnsupportedScheme;
        return false;
    }
    QByteArray sha256;
    if (m_sha256) {
        // Only exactly 64 hex digits pass; a 63-digit entry gives BadChecksumEntry and nothing is
        // downloaded.
        static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
        if (!hex.match(*m_sha256).hasMatch()) {
            m_refusal = FileRefusal::BadChecksumEntry;
            return false;
        }
        sha256 = m_sha256->toLatin1();
    }
    bool startUpdate = true;
    // The hook may cancel the download by clearing StartUpdate; that returns false with no refusal
    // recorded.
    if (OnUpdateStart)
        OnUpdateStart(startUpdate);
    if (!startUpdate)
        return false;
    FInetResult = m_transfer.download(file, FUpdateResultFile, m_maxFileBytes, sha256);
    // Only these two codes get a refusal reason; other failures leave None and are described by
    // FInetResult.
    if (FInetResult == HttpTransfer::TooLarge)
        m_refusal = FileRefusal::TooLarge;
    else if (FInetResult == HttpTransfer::ChecksumMismatch)
        m_refusal = FileRefusal::ChecksumMismatch;
    if (FInetResult != HttpTransfer::Ok)
        return false;
    if (OnUpdateComplete)
        OnUpdateComplete();
    return true;
}

}   // namespace kelvara
