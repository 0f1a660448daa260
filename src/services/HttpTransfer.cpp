/*
 * Runs HTTP and HTTPS GET requests through one QNetworkAccessManager and blocks in a local event
 * loop until each one ends. transfer is the only path to the network: it checks the address, sends
 * the request, passes each received chunk to a sink callback, and turns aborts, network errors and
 * non-2xx statuses into a result code. It also records the HTTP status for lastHttpStatus.
 * download hashes the chunks and writes them into a QSaveFile that is committed only on success,
 * while fetch collects them in memory.
 */
#include "services/HttpTransfer.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QSslSocket>
#include <QTimer>

#include <functional>

namespace kelvara {

HttpTransfer::HttpTransfer(int timeoutMs) : m_manager(std::make_unique<QNetworkAccessManager>()), m_timeoutMs(timeoutMs)
{}

HttpTransfer::~HttpTransfer() = default;

bool HttpTransfer::isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

int HttpTransfer::transfer(const QUrl &url, qint64 maxBytes, const std::function<bool(const QByteArray &)> &sink)
{
    // Reset first, so an early return for a bad address or missing TLS leaves 0, meaning no answer
    // came.
    m_lastStatus = 0;
    if (!isWebAddress(url))
        return UnsupportedScheme;
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 && !QSslSocket::supportsSsl())
        return NoTls;

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setTransferTimeout(m_timeoutMs);
    QNetworkReply *reply = m_manager->get(request);
    // Qt stops taking bytes from the connection while this much waits to be read, so an answer
    // without a length that goes on and on costs no more memory than the cap before it is refused
    reply->setReadBufferSize(maxBytes >= 0 ? std::min<qint64>(maxBytes + 1, 1 << 20) : 1 << 20);

    int result = Ok;
    qint64 received = 0;
    QEventLoop loop;
    // Keeps only the first failure, so the cancel error caused by the abort, or a later handler,
    // cannot overwrite a code such as TooLarge. The abort ends the reply, which emits finished and
    // quits the loop.
    auto fail = [&](int code) {
        if (result == Ok)
            result = code;
        reply->abort();
    };
    // With UserVerifiedRedirectPolicy, Qt follows a redirect only once redirectAllowed is emitted;
    // any other outcome aborts the reply.
    QObject::connect(reply, &QNetworkReply::redirected, &loop, [&](const QUrl &target) {
        // never from the web to a local file or another scheme, never from https down to http
        const bool downgrade = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
                               target.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0;
        if (isWebAddress(target) && !downgrade)
            emit reply->redirectAllowed();
        else
            fail(UnsupportedScheme);
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        // A missing Content-Length converts to 0, so only a declared length over the cap is
        // refused here; answers without a length are caught by the byte count in readyRead.
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (maxBytes >= 0 && length > maxBytes)
            fail(TooLarge);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        const QByteArray chunk = reply->readAll();
        received += chunk.size();
        // Example: with maxBytes 1000 and chunks of 600 and 500 bytes, received reaches 1100 and
        // the second chunk is refused before the sink sees it.
        if (maxBytes >= 0 && received > maxBytes)
            fail(TooLarge);
        else if (result == Ok && !sink(chunk))
            fail(CannotWrite);
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // a last guard besides the transfer timeout: a server that trickles bytes cannot hold on forever
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, [&] { fail(TimedOut); });
    // Example: the default 10000 ms timeout gives a 300 s ceiling for the whole transfer. The max
    // with 1 keeps a zero or negative timeout from making the ceiling zero.
    guard.start(std::max(m_timeoutMs, 1) * 30);

    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    // Bytes still buffered when finished arrived are drained here, under the same cap and sink
    // rules as in readyRead.
    if (result == Ok && reply->isOpen()) {
        const QByteArray rest = reply->readAll();
        received += rest.size();
        if (maxBytes >= 0 && received > maxBytes)
            result = TooLarge;
        else if (!rest.isEmpty() && !sink(rest))
            result = CannotWrite;
    }
    m_lastStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An abort started here has already set result, so an OperationCanceledError reaching this
    // point (as from Qt's transfer timeout) is reported as TimedOut. Other errors become 100 plus
    // the error value: HostNotFoundError (3) gives 103.
    if (result == Ok && reply->error() != QNetworkReply::NoError)
        result = reply->error() == QNetworkReply::OperationCanceledError ? int(TimedOut) : 100 + int(reply->error());
    if (result == Ok) {
        const int status = m_lastStatus;
        // A status outside 200–299 fails even without a network error: 403 gives 100 +
        // ContentNotFoundError (203) = 303. Status 0, meaning no HTTP answer, is left alone.
        if (status != 0 && (status < 200 || status >= 300))
            result = 100 + int(QNetworkReply::ContentNotFoundError);
    }
    reply->deleteLater();
    return result;
}

int HttpTransfer::download(const QUrl &url, const QString &file, qint64 maxBytes, const QByteArray &sha256)
{
    QSaveFile out(file);
    // Without the direct-write fallback, a folder where no temporary file can be made fails the
    // open, instead of the data being written straight into the target.
    out.setDirectWriteFallback(false);
    // Checked before open, so a refused address never creates a temporary file.
    if (!isWebAddress(url))
        return UnsupportedScheme;
    if (!out.open(QIODevice::WriteOnly))
        return CannotWrite;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    int result = transfer(url, maxBytes, [&out, &hash](const QByteArray &chunk) {
        hash.addData(chunk);
        return out.write(chunk) == chunk.size();
    });
    // The hex digest is lowercase, so the expected sum is lowercased before comparing; an empty
    // sha256 skips the check.
    if (result == Ok && !sha256.isEmpty() && hash.result().toHex() != sha256.toLower())
        result = ChecksumMismatch;
    if (result != Ok) {
        // Discards the temporary file and leaves any file already at that path unchanged.
        out.cancelWriting();
        return result;
    }
    // commit moves the temporary file onto the target; if that fails, the result is CannotWrite.
    return out.commit() ? int(Ok) : int(CannotWrite);
}

QByteArray HttpTransfer::fetch(const QUrl &url, int *result, qint64 maxBytes)
{
    QByteArray bytes;
    const int r = transfer(url, maxBytes, [&bytes](const QByteArray &chunk) {
        bytes += chunk;
        return true;
    });
    if (result)
        *result = r;
    // On failure the partial bytes are dropped; result may be null when the caller does not need
    // the code.
    return r == Ok ? bytes : QByteArray();
}

}   // namespace kelvara
