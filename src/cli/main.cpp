// kelvara-cli: the command line face of Kelvara.

#include "platform/AppInfo.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

namespace {

int usage(QTextStream &out)
{
    out << "Использование: kelvara-cli --version | --help\n";
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h"))
        return usage(out);
    if (args.first() == QLatin1String("--version")) {
        out << kelvara::programName() << ' ' << kelvara::programVersion() << '\n';
        return 0;
    }
    err << "kelvara-cli: неизвестная команда: " << args.first() << '\n';
    return 2;
}
