// Every reader of outside bytes survives its seeds and every input a fuzzer once found faulty:
// each file of tests/data/fuzz-regress/<target>/ goes through the same entry function as the
// fuzz program of that target. An entry aborts on a broken invariant, so a failure stops here.

#include "fuzz/FuzzEntries.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace kelvara::fuzz;

namespace {

class FuzzRegress : public ::testing::TestWithParam<FuzzTarget> {};

TEST_P(FuzzRegress, SeedsAndKeptInputsAreHandled)
{
    const FuzzTarget &target = GetParam();
    const QString name = QString::fromLatin1(target.name);
    const std::vector<QByteArray> seeds = fuzzSeeds(name);
    EXPECT_FALSE(seeds.empty());
    for (const QByteArray &seed : seeds)
        target.run(seed);

    const QDir dir(QStringLiteral(KELVARA_TEST_DATA_DIR "/fuzz-regress/") + name);
    for (const QString &file : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        SCOPED_TRACE(file.toStdString());
        QFile f(dir.filePath(file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        target.run(f.readAll());
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, FuzzRegress, ::testing::ValuesIn(fuzzTargets()),
                         [](const ::testing::TestParamInfo<FuzzTarget> &info) { return std::string(info.param.name); });

}   // namespace
