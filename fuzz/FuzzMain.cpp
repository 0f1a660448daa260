// A libFuzzer program for one reader; KELVARA_FUZZ_TARGET names its entry (FuzzEntries.h).
#include "fuzz/FuzzEntries.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
// Set once in LLVMFuzzerInitialize and only read afterwards.
const kelvara::fuzz::FuzzTarget *g_target = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Static, so the Qt application outlives every input, and it exists before any Qt object is
    // used.
    static QCoreApplication app(*argc, *argv);
    g_target = kelvara::fuzz::fuzzTarget(QStringLiteral(KELVARA_FUZZ_TARGET));
    if (!g_target) {
        std::fprintf(stderr, "unknown fuzz target %s\n", KELVARA_FUZZ_TARGET);
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Each input is copied into a QByteArray. The return is always 0, so only a crash or an abort
    // counts as a finding.
    g_target->run(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    return 0;
}
