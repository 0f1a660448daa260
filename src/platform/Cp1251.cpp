/*
 * Converts between UTF-16 and Windows-1251, one byte per unit, in three ranges. ASCII passes
 * through, U+0410..U+044F maps to 0xC0..0xFF by offset, and the rest goes through the 64-entry
 * table for 0x80..0xBF.
 */
#include "platform/Cp1251.h"

#include <algorithm>
#include <iterator>

namespace kelvara {

namespace {

// Windows-1251, bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F. 0x98 has no character and
// stands for U+0098 so that every byte reads back as it was.
constexpr char16_t kCp1251High[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

}   // namespace

QByteArray encodeCp1251(const QString &text)
{
    QByteArray out;
    // Each UTF-16 unit becomes exactly one byte, so the input size is the output size.
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            out.append(char(u));
        } else if (u >= 0x0410 && u <= 0x044F) {
            // U+0411 becomes 0xC0 + 1 = 0xC1.
            out.append(char(0xC0 + (u - 0x0410)));
        } else {
            // A linear search of the 64 entries, where the found position plus 0x80 is the byte. A
            // unit found nowhere is written as '?'.
            const auto *hit = std::find(std::begin(kCp1251High), std::end(kCp1251High), u);
            out.append(hit != std::end(kCp1251High) ? char(0x80 + (hit - std::begin(kCp1251High))) : '?');
        }
    }
    return out;
}

QString decodeCp1251(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80)
            out.append(QChar(b));
        else if (b >= 0xC0)
            out.append(QChar(char16_t(0x0410 + (b - 0xC0))));
        else
            out.append(QChar(kCp1251High[b - 0x80]));
    }
    return out;
}

}   // namespace kelvara
