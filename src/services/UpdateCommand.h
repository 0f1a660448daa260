#pragma once
// The command "Проверить обновления...": drives a TInetUpdater once (check and download) and
// returns what the dialog "Обновление" shows, cut from the offered section of the very list the check
// read (never from another section of it), so the dialog
// names the version and the address that were checked and downloaded. "No update" is said only
// when the list was read and offers nothing; a list that could not be fetched (no connection, a
// silent server, an error answer) gives "Не удалось проверить обновления" with the cause, and an
// offered file that could not be downloaded says so; an update file that is too large, named by an
// http address in an https list or whose checksum does not match the list's is refused with a
// warning saying so.

#include "platform/UserPrompt.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace kelvara {

struct UpdateCommandSetup {
    QUrl url;                 // the configured update list address
    QString executable;       // the running program; the update file is named after it
    QString fallbackFolder;   // where the update file goes when the program folder is not writable
    int timeoutMs = 10000;
    qint64 maxFileBytes = 200LL * 1024 * 1024;   // the largest update file downloaded
};

struct UpdateOffer {
    QString currentVersion;
    QString newVersion;
    QString source;
    QString changes;
};

inline QString runningVersionText() { return QStringLiteral("1.2.4"); }
inline QString noUpdateText()
{
    return QStringLiteral("Обновлений не обнаружено. Вы пользуетесь последней версией программы.\r\n");
}

// Why a transfer failed, as a lower-case Russian clause: `code` an HttpTransfer result, `httpStatus`
// the server's answer (0: none), `host` the server named in the text (may be empty).
QString transferFailureCause(int code, int httpStatus, const QString &host);

// The program's path with its extension replaced by ".new" (".new" added when it has none), in
// the program folder when that is writable, otherwise in `fallbackFolder`.
QString updateResultFileFor(const QString &executable, const QString &fallbackFolder);

std::optional<UpdateOffer> runUpdateCommand(const UpdateCommandSetup &setup, UserPrompt &prompt);

}   // namespace kelvara
