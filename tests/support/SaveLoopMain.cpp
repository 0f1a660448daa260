// kelvara_save_loop: the child process of the crash-safety tests.
//
//   kelvara_save_loop loop FILE FIRST        saves generation FIRST, FIRST+1, ... until killed,
//                                            printing "saved N" after each save
//   kelvara_save_loop once FILE GEN          saves generation GEN; on failure the message on
//                                            stderr and exit code 1
//   kelvara_save_loop killat FILE GEN STEP   saves generation GEN and kills itself (SIGKILL) just
//                                            before step STEP of the durable write

#include "platform/DurableFile.h"
#include "support/SaveLoopProject.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>

using namespace kelvara;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 3) {
        std::fputs("usage: kelvara_save_loop loop|once|killat FILE GEN [STEP]\n", stderr);
        return 2;
    }
    const QString mode = args[0], file = args[1];
    int gen = args[2].toInt();
    test::SaveLoopProject project;
    if (mode == u"killat" && args.size() == 4) {
        const int step = args[3].toInt();
        setWriteFaultHook([step](WriteStep s) -> int {
            if (int(s) == step)
                std::raise(SIGKILL);
            return 0;
        });
    }
    try {
        do {
            project.setGeneration(gen);
            project.doc().SaveProject(file);
            if (mode == u"loop") {
                std::printf("saved %d\n", gen);
                std::fflush(stdout);
            }
            ++gen;
        } while (mode == u"loop");
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
