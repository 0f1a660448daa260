/*
 * Runs the update command from a setup to an offer, telling the user through UserPrompt about
 * every outcome except an offered update. It refuses https addresses up front when TLS is missing.
 * Otherwise it configures a TInetUpdater with the update file path, product name, running version,
 * timeout, size cap and executable, and lets UpdateFile check and download. On failure it picks
 * exactly one message: the refusal reason, a failed list, a failed file download, or no update. On
 * success it cuts the texts of the product's section from the list the updater read and returns
 * them.
 */
#include "services/UpdateCommand.h"

#include "services/HttpTransfer.h"
#include "services/TInetUpdater.h"
#include "services/UpdateList.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QNetworkReply>
#include <QSslSocket>
#include <QTemporaryFile>

namespace kelvara {

namespace {

// Proves the folder writable by creating a temporary file, which is removed when the probe goes
// out of scope; a missing path or a non-folder is not writable.
bool folderWritable(const QString &folder)
{
    if (!QFileInfo(folder).isDir())
        return false;
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("write-test-XXXXXX")));
    return probe.open();
}

}   // namespace

// Turns a result code into a clause for the user, naming the host when it is known. Fixed codes
// are checked first, then the HTTP status, because a non-2xx answer arrives as 100 +
// ContentNotFoundError and the status says more. Only after that is the network error in code -
// 100 used.
QString transferFailureCause(int code, int httpStatus, const QString &host)
{
    const QString server = host.isEmpty() ? QStringLiteral("сервер") : QStringLiteral("сервер %1").arg(host);
    switch (code) {
    case HttpTransfer::UnsupportedScheme:
        return QStringLiteral("адрес не является адресом http или https");
    case HttpTransfer::TooLarge:
        return QStringLiteral("ответ сервера больше допустимого размера");
    case HttpTransfer::CannotWrite:
        return QStringLiteral("нельзя записать файл на диск");
    case HttpTransfer::TimedOut:
        return QStringLiteral("%1 не ответил вовремя").arg(server);
    case HttpTransfer::NoTls:
        return QStringLiteral("в системе не установлена поддержка защищенных соединений (TLS)");
    case HttpTransfer::ChecksumMismatch:
        return QStringLiteral("контрольная сумма файла не совпадает");
    default:
        break;
    }
    // A 3xx status surviving to the end means the answer stopped at a redirect instead of
    // following it.
    if (httpStatus >= 300 && httpStatus < 400)
        return QStringLiteral("%1 перенаправил запрос на недопустимый адрес").arg(server);
    if (httpStatus != 0 && (httpStatus < 200 || httpStatus >= 300))
        return QStringLiteral("%1 ответил ошибкой HTTP %2").arg(server).arg(httpStatus);
    // Example: code 103 gives HostNotFoundError (3); an unlisted code such as 199 is shown as
    // network error code 99.
    switch (code - 100) {
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("%1 не найден; проверьте подключение к сети").arg(server);
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("%1 отказал в соединении").arg(server);
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("%1 закрыл соединение").arg(server);
    case QNetworkReply::TimeoutError:
        return QStringLiteral("%1 не ответил вовремя").arg(server);
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("не удалось установить защищенное соединение с сервером");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        return QStringLiteral("нет подключения к сети");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return QStringLiteral("прокси-сервер недоступен");
    default:
        return QStringLiteral("ошибка сети (код %1)").arg(code - 100);
    }
}

// Example: /opt/app/prog gives prog.new beside it, and app.tar.gz gives app.tar.new. When the
// program's folder cannot be written, the file goes into fallbackFolder, which is created if
// needed.
QString updateResultFileFor(const QString &executable, const QString &fallbackFolder)
{
    const QFileInfo exe(executable);
    // A name such as ".hidden" has an empty complete base name, so the whole file name is used.
    const QString base = exe.completeBaseName().isEmpty() ? exe.fileName() : exe.completeBaseName();
    const QString name = base + QStringLiteral(".new");
    QString folder = exe.absolutePath();
    if (!folderWritable(folder)) {
        folder = fallbackFolder;
        QDir().mkpath(folder);
    }
    return QDir(folder).filePath(name);
}

std::optional<UpdateOffer> runUpdateCommand(const UpdateCommandSetup &setup, UserPrompt &prompt)
{
    const QString caption = QStringLiteral("Обновление");
    // Checked before any download, so the user gets a message naming the address instead of a
    // coded NoTls failure.
    if (setup.url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 && !QSslSocket::supportsSsl()) {
        prompt.notify(QStringLiteral("Проверить обновления по адресу %1 нельзя: в системе не установлена поддержка "
                                     "защищенных соединений (TLS).")
                          .arg(setup.url.toString()),
                      caption, PromptIcon::Warning);
        return std::nullopt;
    }

    TInetUpdater updater(setup.url);
    updater.setUpdateResultFile(updateResultFileFor(setup.executable, setup.fallbackFolder));
    updater.setProductName(QStringLiteral("Kelvara"));
    updater.setProductVersion(runningVersionText());
    updater.setTimeoutMs(setup.timeoutMs);
    updater.setMaxFileBytes(setup.maxFileBytes);
    updater.setRunningExecutable(setup.executable);

    // A false result covers both "no update" and every failure; fileRefusal and the two result
    // codes tell them apart.
    if (!updater.UpdateFile()) {
        QString refusal;
        switch (updater.fileRefusal()) {
        case TInetUpdater::FileRefusal::None: {
            const int listResult = updater.listResult();
            // -1 means the list was never requested (for example, UpdateFile returned early for an
            // empty update file path); that case falls through to the no-update message.
            if (listResult != HttpTransfer::Ok && listResult != -1) {
                // no list, so nothing is known about updates: never "no update"
                prompt.notify(QStringLiteral("Не удалось проверить обновления: %1.")
                                  .arg(transferFailureCause(listResult, updater.lastHttpStatus(), setup.url.host())),
                              caption, PromptIcon::Warning);
                return std::nullopt;
            }
            // The list arrived but the file download failed after an update was found. The host is
            // left out because the file address comes from the list and may be on another server.
            if (listResult == HttpTransfer::Ok && updater.InetResult() != HttpTransfer::Ok) {
                prompt.notify(QStringLiteral("Обнаружена новая версия программы, но загрузить файл обновления не "
                                             "удалось: %1.")
                                  .arg(transferFailureCause(updater.InetResult(), updater.lastHttpStatus(), {})),
                              caption, PromptIcon::Warning);
                return std::nullopt;
            }
            prompt.notify(noUpdateText(), caption, PromptIcon::Information);
            return std::nullopt;
        }
        case TInetUpdater::FileRefusal::TooLarge:
            refusal = QStringLiteral("Файл обновления больше %1 МБ и не загружен.")
                          .arg(QLocale().toString(double(setup.maxFileBytes) / (1024 * 1024), 'g', 6));
            break;
        case TInetUpdater::FileRefusal::NotHttps:
            refusal = QStringLiteral("Список обновлений получен по защищенному соединению, но указывает файл по "
                                     "незащищенному адресу; файл обновления не загружен.");
            break;
        case TInetUpdater::FileRefusal::BadChecksumEntry:
            refusal = QStringLiteral("Контрольная сумма Sha256 в списке обновлений записана неверно; файл обновления "
                                     "не загружен.");
            break;
        case TInetUpdater::FileRefusal::ChecksumMismatch:
            refusal = QStringLiteral("Контрольная сумма загруженного файла обновления не совпадает с указанной в "
                                     "списке обновлений; файл не сохранен.");
            break;
        }
        prompt.notify(refusal, caption, PromptIcon::Warning);
        return std::nullopt;
    }
    // the texts of the section offered, never another section's
    const UpdateTexts texts =
        cutUpdateTexts(updateSectionText(decodeUpdateList(updater.lastList()), updater.ProductName()));
    return UpdateOffer{runningVersionText(), texts.version, texts.address, texts.changes};
}

}   // namespace kelvara
