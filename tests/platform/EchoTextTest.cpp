// Input echoed in a message keeps its letters and loses the power of its control characters.

#include "platform/EchoText.h"

#include <gtest/gtest.h>

using namespace kelvara;

TEST(EchoText, ControlCharactersAreEscapedAndLettersKept)
{
    const struct {
        QString in, out;
    } cases[] = {
        {"Офис 101 – \"A\\B\"", "Офис 101 – \"A\\B\""},
        {"a\nb\r\tc", "a\\nb\\r\\tc"},
        {"\x1b[31mred\x07", "\\x1B[31mred\\x07"},
        {QString("x") + QChar(0) + QChar(0x7F) + QChar(0x85), "x\\x00\\x7F\\x85"},
        {QString("a") + QChar(0x2028) + QChar(0x202E) + "txt.exe", "a\\u2028\\u202Etxt.exe"},
        {QString("smile ") + QString::fromUcs4(U"\U0001F600"), QString("smile ") + QString::fromUcs4(U"\U0001F600")},
        {QString("lone ") + QChar(0xD800) + "x", "lone \\uD800x"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(escapeControlCharacters(c.in), c.out) << c.in.toStdString();
}
