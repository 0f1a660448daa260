// Input echoed in a message keeps its letters and loses the power of its control characters.

#include "platform/EchoText.h"

#include <QJsonDocument>
#include <QJsonObject>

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

TEST(EchoText, TerminalTextKeepsItsLinesAndJsonKeepsItsValue)
{
    EXPECT_EQ(escapeControlCharactersKeepingLines(QStringLiteral("a\tb\r\nc\x1b[2J\rd\n")),
              QStringLiteral("a\tb\r\nc\\x1B[2J\\rd\n"));
    // what a JSON writer leaves raw in strings becomes \uXXXX; the value read back is the same
    const QString name = QStringLiteral("x") + QChar(0x9B) + QChar(0x202E) + QChar(0x7F) + QStringLiteral("ё") +
                         QString::fromUcs4(U"\U0001F600");
    const QByteArray json = QJsonDocument(QJsonObject{{QStringLiteral("n"), name}}).toJson(QJsonDocument::Compact);
    const QByteArray escaped = escapeJsonControlCharacters(json);
    EXPECT_EQ(escaped,
              QByteArray("{\"n\":\"x\\u009b\\u202e\\u007fё") + QString::fromUcs4(U"\U0001F600").toUtf8() + "\"}");
    EXPECT_EQ(QJsonDocument::fromJson(escaped).object().value(QStringLiteral("n")).toString(), name);
}
