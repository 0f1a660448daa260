// The update list reader and the texts the update dialog cuts out of the list: section and keys
// without regard to case, trimmed values, first occurrence wins, encodings, and no input that
// makes either function fail.

#include "services/UpdateList.h"

#include "platform/Cp1251.h"

#include <gtest/gtest.h>

using namespace kelvara;

TEST(UpdateList, ReadsTheProductSection)
{
    // One row per input: the list text, whether the section must be found, and the expected
    // version and file.
    struct Case {
        const char *text;
        bool found;
        const char *version;   // nullptr: no entry
        const char *file;
    };
    // Row 2 checks case-insensitive section and keys, trimmed values and stripped quotes; row 3
    // finds the section but not a Version from another section; row 6 skips the ";" line, keeps
    // the first Version and ignores a repeated section's File; row 10 counts an unclosed header as
    // found.
    const Case cases[] = {
        {"[Kelvara]\nVersion=1.2.4\nFile=http://h/k.exe\n", true, "1.2.4", "http://h/k.exe"},
        {"[kelvara]\r\n  version =  1.2.3  \r\nFILE= \"http://h/k.exe\" \r\n", true, "1.2.3", "http://h/k.exe"},
        {"[Other]\nVersion=9\n[Kelvara]\nFile=x\n", true, nullptr, "x"},
        {"[Other]\nVersion=9\n", false, nullptr, nullptr},
        {"Version=9\nFile=y\n", false, nullptr, nullptr},
        {"[Kelvara]\n;Version=9\nVersion=1\nVersion=2\n[Kelvara]\nFile=z\n", true, "1", nullptr},
        {"\xEF\xBB\xBF[Kelvara]\nVersion=1.3\n", true, "1.3", nullptr},
        {"[Kelvara]\nVersion=1.3\nChg=a=b\nFile=q\n", true, "1.3", "q"},
        {"", false, nullptr, nullptr},
        {"[Kelvara", true, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        const UpdateListSection s = parseUpdateList(QByteArray(c.text), QStringLiteral("Kelvara"));
        // Each failure is labelled with its input text, since all rows run in one test.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(s.found, c.found);
        // Presence is compared first; a value is compared only when both sides have one.
        EXPECT_EQ(s.version.has_value(), c.version != nullptr);
        if (c.version && s.version)
            EXPECT_EQ(*s.version, QString::fromUtf8(c.version));
        EXPECT_EQ(s.file.has_value(), c.file != nullptr);
        if (c.file && s.file)
            EXPECT_EQ(*s.file, QString::fromUtf8(c.file));
    }
}

TEST(UpdateList, Windows1251TextIsReadWhenNotUtf8)
{
    // Cyrillic encoded as Windows-1251 is what the test expects decodeUpdateList to recover when
    // the bytes are not read as UTF-8.
    const QByteArray bytes = encodeCp1251(QStringLiteral("[Kelvara]\nVersion=1.3\nChg=Исправлено\n"));
    EXPECT_EQ(decodeUpdateList(bytes), QStringLiteral("[Kelvara]\nVersion=1.3\nChg=Исправлено\n"));
    // parseUpdateList is given the raw 1251 bytes and still finds the section.
    EXPECT_EQ(*parseUpdateList(bytes, QStringLiteral("Kelvara")).version, QStringLiteral("1.3"));
}

TEST(UpdateList, DialogTextsAreCutUntrimmed)
{
    // Each text runs from its marker up to the next one, untrimmed: the version keeps "\r\n"
    // before "File=", and the changes keep both lines up to the end.
    const UpdateTexts t =
        cutUpdateTexts(QStringLiteral("[Kelvara]\r\nVersion=1.2.5\r\nFile=http://h/k.new\r\nChg=Первое\r\nВторое\r\n"));
    EXPECT_EQ(t.version, QStringLiteral("1.2.5\r\n"));
    EXPECT_EQ(t.address, QStringLiteral("http://h/k.new\r\n"));
    EXPECT_EQ(t.changes, QStringLiteral("Первое\r\nВторое\r\n"));

    // a missing marker starts at the beginning of the text
    const UpdateTexts none = cutUpdateTexts(QStringLiteral("abc"));
    EXPECT_EQ(none.version, QStringLiteral("abc"));
    EXPECT_EQ(none.address, QStringLiteral("abc"));
    EXPECT_EQ(none.changes, QStringLiteral("abc"));
    const UpdateTexts empty = cutUpdateTexts(QString());
    EXPECT_TRUE(empty.version.isEmpty() && empty.address.isEmpty() && empty.changes.isEmpty());
    // "File=" before "Version=": the version runs to the end
    EXPECT_EQ(cutUpdateTexts(QStringLiteral("File=a\nVersion=1")).version, QStringLiteral("1"));
}

TEST(UpdateList, SectionTextIsTheSectionsLinesAsTheyStand)
{
    // The matching header has spaces around it and is lower case; lines keep their "\r\n"; the
    // unkeyed line "y" belongs to the section, which ends at "[B]"; the later "[Kelvara]" is
    // ignored.
    const QString list = QStringLiteral("[A]\r\nVersion=2\r\n [kelvara] \r\nVersion=1\r\nChg=x\r\ny\r\n[B]\nFile=z\n"
                                        "[Kelvara]\nVersion=3\n");
    EXPECT_EQ(updateSectionText(list, QStringLiteral("Kelvara")), QStringLiteral("Version=1\r\nChg=x\r\ny\r\n"));
    // A last line without a line break is returned as it stands.
    EXPECT_EQ(updateSectionText(QStringLiteral("[Kelvara]\nVersion=1"), QStringLiteral("Kelvara")),
              QStringLiteral("Version=1"));
    EXPECT_TRUE(updateSectionText(list, QStringLiteral("C")).isEmpty());
}

TEST(UpdateList, AnyBytesAreSafe)
{
    // every short byte pattern over the characters that matter to the reader
    const QByteArray alphabet("[]=\n\r;\"K \xD0\xFF", 12);
    // A fixed seed makes the same 3000 inputs on every run.
    quint32 seed = 12345;
    for (int i = 0; i < 3000; ++i) {
        QByteArray bytes;
        // Input lengths run from 0 to 39.
        const int n = int(seed % 40);
        for (int k = 0; k < n; ++k) {
            seed = seed * 1103515245u + 12345u;
            // Each character is drawn from the seed's high bits, shifted right by 16, rather than
            // its low bits.
            bytes += alphabet.at(int((seed >> 16) % quint32(alphabet.size())));
        }
        // Without this step an empty input would leave the seed unchanged, and every later input
        // would also be empty.
        seed = seed * 1103515245u + 12345u;
        parseUpdateList(bytes, QStringLiteral("K"));
        cutUpdateTexts(decodeUpdateList(bytes));
        updateSectionText(decodeUpdateList(bytes), QStringLiteral("K"));
    }
    // The test passes by finishing without a crash; no result is checked.
    SUCCEED();
}
