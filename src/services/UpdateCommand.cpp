#include "services/UpdateCommand.h"

#include "services/HttpTransfer.h"
#include "services/TInetUpdater.h"
#include "services/UpdateList.h"

#include <QDir>
#include <QFileInfo>
#include <QSslSocket>
#include <QTemporaryFile>

namespace kelvara {

namespace {

bool folderWritable(const QString &folder)
{
    if (!QFileInfo(folder).isDir())
        return false;
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("write-test-XXXXXX")));
    return probe.open();
}

} // namespace

QString updateResultFileFor(const QString &executable, const QString &fallbackFolder)
{
    const QFileInfo exe(executable);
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
    updater.setRunningExecutable(setup.executable);

    if (!updater.UpdateFile()) {
        prompt.notify(noUpdateText(), caption, PromptIcon::Information);
        return std::nullopt;
    }
    if (!updater.UpdateFile())
        return std::nullopt;

    HttpTransfer transfer(setup.timeoutMs);
    int result = 0;
    const QByteArray bytes = transfer.fetch(setup.url, &result, kMaxUpdateListBytes);
    const UpdateTexts texts = cutUpdateTexts(result == HttpTransfer::Ok ? decodeUpdateList(bytes) : QString());
    return UpdateOffer{runningVersionText(), texts.version, texts.address, texts.changes};
}

} // namespace kelvara
