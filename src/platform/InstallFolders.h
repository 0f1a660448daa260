#pragma once
// Where the program finds what was installed with it. In a build tree or a portable copy the data
// folders (Xml_db, Report, Help, Norms, Tutorial, Maps, desktop) lie beside the executable; an
// installed program (/usr/bin/kelvara) finds them in ../share/kelvara and its plug-in libraries in
// ../lib/kelvara. The working directory plays no part.

#include <QString>
#include <QStringList>

namespace kelvara {

// The folder of the data folders for a program whose executable lies in `programFolder` (empty:
// the running program's folder): the program folder itself when it holds "Xml_db", else
// "../share/kelvara" when that exists, else the program folder.
QString installDataFolder(const QString &programFolder = QString());
// True when the data comes from "../share/kelvara", that is from a read-only system folder whose
// files are templates: what the user changes goes to the user's own data folder.
bool isSystemInstall(const QString &programFolder = QString());
// The folders searched for the plug-in libraries: the program folder, its "plugins" and
// "../lib/kelvara".
QStringList pluginFolders(const QString &programFolder = QString());
// The user's own copies of the reference tables an installed program keeps:
// "Xml_db" in the application data folder (~/.local/share/Ostrand/Kelvara1.2/Xml_db).
QString userTablesFolder();

}   // namespace kelvara
