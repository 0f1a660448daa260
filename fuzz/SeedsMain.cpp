// Writes the start corpus of every fuzz target: FOLDER/<target>/seed-N, existing files kept.
//   fuzz_seeds FOLDER
#include "fuzz/FuzzEntries.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds FOLDER\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    for (const kelvara::fuzz::FuzzTarget &target : kelvara::fuzz::fuzzTargets()) {
        const QString name = QString::fromLatin1(target.name);
        root.mkpath(name);
        int n = 0;
        for (const QByteArray &seed : kelvara::fuzz::fuzzSeeds(name)) {
            QFile f(root.filePath(QStringLiteral("%1/seed-%2").arg(name).arg(++n)));
            if (!f.open(QIODevice::WriteOnly) || f.write(seed) != seed.size()) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
                return 1;
            }
        }
    }
    return 0;
}
