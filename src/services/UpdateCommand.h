#pragma once
// The command "Проверить обновления...": drives a TInetUpdater twice (check and download, then
// again), fetches the list a third time as text and returns what the dialog "Обновление" shows.
// "No update" (also every failure: no connection, a silent server, a refused address, no folder
// to write to) is told through the prompt.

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

// The program's path with its extension replaced by ".new" (".new" added when it has none), in
// the program folder when that is writable, otherwise in `fallbackFolder`.
QString updateResultFileFor(const QString &executable, const QString &fallbackFolder);

std::optional<UpdateOffer> runUpdateCommand(const UpdateCommandSetup &setup, UserPrompt &prompt);

} // namespace kelvara
