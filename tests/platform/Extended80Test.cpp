// The 10-byte extended codec: known byte patterns for typical and special values, and every double
// (normal, denormal, extreme, signed zero) survives encode -> decode -> narrowing unchanged.

#include "platform/Extended80.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

using namespace kelvara;

namespace {

QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

}   // namespace

TEST(Extended80, KnownBytePatterns)
{
    struct Case {
        long double value;
        const char *bytes;   // little-endian, mantissa first
    };
    const Case cases[] = {
        {1.0L, "0000000000000080ff3f"},
        {-2.5L, "00000000000000a000c0"},
        {0.0L, "00000000000000000000"},
        {-0.0L, "00000000000000000080"},
        {static_cast<long double>(0.1), "00d0ccccccccccccfb3f"},   // the double 0.1, widened
        {DBL_MAX, "00f8fffffffffffffe43"},
        {DBL_MIN, "0000000000000080013c"},
        {std::ldexp(1.0, -1074), "0000000000000080cd3b"},   // smallest double denormal
        {std::numeric_limits<long double>::infinity(), "0000000000000080ff7f"},
        {-std::numeric_limits<long double>::infinity(), "0000000000000080ffff"},
    };
    for (const Case &c : cases) {
        const QByteArray expected = hex(c.bytes);
        SCOPED_TRACE(expected.toHex(' ').toStdString());
        EXPECT_EQ(encodeExtended(c.value), expected);
        const long double back = decodeExtended(expected.constData());
        EXPECT_EQ(back, c.value);
        EXPECT_EQ(std::signbit(back), std::signbit(c.value));
    }
}

TEST(Extended80, NanEncodesAsQuietNanAndReadsAsNan)
{
    const QByteArray bytes = encodeExtended(std::numeric_limits<long double>::quiet_NaN());
    EXPECT_EQ(bytes.mid(8), hex("ff7f"));
    EXPECT_EQ(static_cast<unsigned char>(bytes[7]) & 0xC0, 0xC0);
    EXPECT_TRUE(std::isnan(decodeExtended(bytes.constData())));
    // A signalling pattern and a "pseudo-NaN" without the integer bit read as NaN as well.
    EXPECT_TRUE(std::isnan(decodeExtended(hex("0100000000000080ff7f").constData())));
    EXPECT_TRUE(std::isnan(decodeExtended(hex("0000000000000040ff7f").constData())));
}

TEST(Extended80, FormatDenormalsReadAsTheirValue)
{
    // Exponent field 0, mantissa 1: 2^-16445, far below any double.
    const long double tiny = decodeExtended(hex("01000000000000000000").constData());
    EXPECT_GE(tiny, 0.0L);
    EXPECT_EQ(static_cast<double>(tiny), 0.0);
    if (LDBL_MANT_DIG == 64 && LDBL_MIN_EXP == -16381) {
        EXPECT_EQ(tiny, std::numeric_limits<long double>::denorm_min());
        EXPECT_EQ(encodeExtended(tiny), hex("01000000000000000000"));
        // The largest format denormal and the smallest normal are neighbours.
        const long double big = decodeExtended(hex("ffffffffffffff7f0000").constData());
        EXPECT_EQ(encodeExtended(big), hex("ffffffffffffff7f0000"));
        EXPECT_EQ(encodeExtended(LDBL_MIN), hex("00000000000000800100"));
    }
}

TEST(Extended80, EveryDoubleRoundTrips)
{
    std::vector<double> values = {
        0.0,
        -0.0,
        1.0,
        -1.0,
        0.5,
        2.0,
        3.0,
        10.0,
        0.1,
        -0.1,
        1.0 / 3.0,
        22.5,
        -28.4,
        36.7,
        1e-300,
        1e300,
        123456789.123456789,
        4.9406564584124654e-324,
        2.2250738585072009e-308,
        2.2250738585072014e-308,
        DBL_MAX,
        -DBL_MAX,
        DBL_EPSILON,
        1.0 + DBL_EPSILON,
        std::nextafter(1.0, 0.0),
        9007199254740993.0,
        6.02214076e23,
    };
    std::mt19937_64 random(20240601);
    for (int i = 0; i < 20000; ++i) {
        double d;
        const std::uint64_t bits = random();
        std::memcpy(&d, &bits, sizeof d);
        if (std::isfinite(d))
            values.push_back(d);
    }
    for (double d : values) {
        const QByteArray bytes = encodeExtended(d);
        ASSERT_EQ(bytes.size(), kExtendedSize);
        const double back = static_cast<double>(decodeExtended(bytes.constData()));
        ASSERT_EQ(std::memcmp(&back, &d, sizeof d), 0) << d << " -> " << bytes.toHex().constData();
    }
}

TEST(Extended80, MatchesTheHostLayoutWhereTheHostUsesIt)
{
    // On x87 hosts long double is this very format: the arithmetic codec must agree bit for bit.
    if (!(LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384 && sizeof(long double) >= 10))
        GTEST_SKIP() << "long double is not the 80-bit format here";
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        unsigned char raw[sizeof(long double)] = {};
        const std::uint64_t mantissa = random() | (std::uint64_t(1) << 63);
        const unsigned exponent = unsigned(random() % 0x7FFE) + 1;
        std::memcpy(raw, &mantissa, 8);
        raw[8] = exponent & 0xFF;
        raw[9] = ((exponent >> 8) & 0x7F) | ((random() & 1) ? 0x80 : 0);
        long double host;
        std::memcpy(&host, raw, sizeof host);
        const QByteArray ours = encodeExtended(host);
        ASSERT_EQ(std::memcmp(ours.constData(), raw, 10), 0) << ours.toHex().constData();
        ASSERT_EQ(decodeExtended(ours.constData()), host);
    }
}
