#pragma once
// kelvara-cli run as a process by the command-line tests: its exit code, standard output and error.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace kelvara::test {

struct CliRun {
    int code = -1;
    QByteArray out;
    QString err;
};

// Runs kelvara-cli with `args` in `env`, from `workingFolder` when one is given.
inline CliRun cli(const QStringList &args, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(),
                  const QString &workingFolder = {})
{
    QProcess p;
    p.setProcessEnvironment(env);
    if (!workingFolder.isEmpty())
        p.setWorkingDirectory(workingFolder);
    p.start(QStringLiteral(KELVARA_BIN_DIR "/kelvara-cli"), args);
    CliRun r;
    if (!p.waitForFinished(60000)) {
        ADD_FAILURE() << "kelvara-cli did not finish: " << p.errorString().toStdString();
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

}   // namespace kelvara::test
