#pragma once
// HttpTransfer: the downloads of the update check over QNetworkAccessManager, each waited for in a
// local event loop that keeps the windows painted (user input waits until the transfer ends), so
// the program neither freezes nor re-enters a command meanwhile.
//
// Only http and https addresses are fetched, also across redirects. Every request ends after
// `timeoutMs` without data from the server. A download goes to its file through a QSaveFile: the
// file appears complete (and, when a checksum is given, with that checksum) or not at all.

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace kelvara {

class HttpTransfer {
public:
    // Result codes besides 0 (success); a network failure gives 100 + QNetworkReply::NetworkError.
    enum Result {
        Ok = 0,
        UnsupportedScheme = 1,
        TooLarge = 2,
        CannotWrite = 3,
        TimedOut = 4,
        NoTls = 5,
        ChecksumMismatch = 6
    };

    explicit HttpTransfer(int timeoutMs = 10000);
    ~HttpTransfer();

    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    int timeoutMs() const { return m_timeoutMs; }

    static bool isWebAddress(const QUrl &url);   // http or https with a host

    // Downloads `url` into `file`; maxBytes < 0: no limit. With `sha256` (64 hex digits) the file
    // is kept only when its SHA-256 is that one (ChecksumMismatch otherwise).
    int download(const QUrl &url, const QString &file, qint64 maxBytes = -1, const QByteArray &sha256 = {});
    // Fetches `url` into memory; `result` gets the code.
    QByteArray fetch(const QUrl &url, int *result, qint64 maxBytes = -1);
    // The HTTP status of the last answer (0 when no answer came).
    int lastHttpStatus() const { return m_lastStatus; }

private:
    int transfer(const QUrl &url, qint64 maxBytes, const std::function<bool(const QByteArray &)> &sink);

    std::unique_ptr<QNetworkAccessManager> m_manager;
    int m_timeoutMs;
    int m_lastStatus = 0;
};

}   // namespace kelvara
