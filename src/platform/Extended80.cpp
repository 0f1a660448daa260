/*
 * Converts between the host's long double and the 10-byte layout by arithmetic. store writes eight
 * mantissa bytes and then the sign-and-exponent word, low byte first, and decodeExtended reads
 * them back in the same order.
 */
#include "platform/Extended80.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace kelvara {

namespace {

constexpr int kBias = 16383;
constexpr int kMaxExponent = 0x7FFF;
constexpr std::uint64_t kIntegerBit = std::uint64_t(1) << 63;
constexpr std::uint64_t kQuietBit = std::uint64_t(1) << 62;

void store(char *out, std::uint64_t mantissa, unsigned signAndExponent)
{
    for (int i = 0; i < 8; ++i)
        out[i] = char((mantissa >> (8 * i)) & 0xFF);
    out[8] = char(signAndExponent & 0xFF);
    out[9] = char((signAndExponent >> 8) & 0xFF);
}

}   // namespace

void encodeExtended(long double value, char *out)
{
    // NaN, infinity and zero are handled first, since they have no frexp fraction in [0.5, 1);
    // each keeps its sign bit.
    const unsigned sign = std::signbit(value) ? 0x8000u : 0u;
    if (std::isnan(value)) {
        store(out, kIntegerBit | kQuietBit, sign | kMaxExponent);
        return;
    }
    if (std::isinf(value)) {
        store(out, kIntegerBit, sign | kMaxExponent);
        return;
    }
    if (value == 0) {
        store(out, 0, sign);
        return;
    }

    const long double magnitude = std::fabs(value);
    int e = 0;
    const long double fraction = std::frexp(magnitude, &e);   // magnitude = fraction * 2^e, fraction in [0.5, 1)
    // fraction * 2^e equals (2 * fraction) * 2^(e - 1), which explains the e - 1. For example, 1.0
    // gives fraction 0.5 and e 1, so the exponent is 16383 and the mantissa is 2^63, the integer
    // bit alone.
    int exponent = e - 1 + kBias;
    const long double two64 = std::ldexp(1.0L, 64);

    if (exponent > 0) {
        // Normal: the 64-bit mantissa is fraction * 2^64, in [2^63, 2^64).
        long double scaled = std::rint(std::ldexp(fraction, 64));
        std::uint64_t mantissa;
        // The carry needs a host long double with more than 64 mantissa bits, where rint can round
        // a fraction just below 1 up to 2^64.
        if (scaled >= two64) {   // rounding carried into the next power of two
            mantissa = kIntegerBit;
            ++exponent;
        } else {
            mantissa = static_cast<std::uint64_t>(scaled);
        }
        // The biased exponent 0x7FFF is reserved for infinity and NaN, so a magnitude beyond the
        // range becomes infinity with its sign.
        if (exponent >= kMaxExponent) {
            store(out, kIntegerBit, sign | kMaxExponent);
            return;
        }
        store(out, mantissa, sign | unsigned(exponent));
        return;
    }

    // Denormal: value = mantissa * 2^(1 - bias - 63), exponent field 0, integer bit clear.
    const long double scaled = std::rint(std::ldexp(magnitude, kBias - 1 + 63));
    const std::uint64_t mantissa = static_cast<std::uint64_t>(scaled);
    if (mantissa >= kIntegerBit)   // rounded up to the smallest normal
        store(out, mantissa, sign | 1u);
    else
        store(out, mantissa, sign);
}

QByteArray encodeExtended(long double value)
{
    QByteArray bytes(kExtendedSize, '\0');
    encodeExtended(value, bytes.data());
    return bytes;
}

long double decodeExtended(const char *bytes)
{
    // Bytes 7 down to 0 are shifted in, so byte 7 ends as the most significant byte.
    std::uint64_t mantissa = 0;
    for (int i = 7; i >= 0; --i)
        mantissa = (mantissa << 8) | static_cast<unsigned char>(bytes[i]);
    const unsigned signAndExponent =
        static_cast<unsigned char>(bytes[8]) | (unsigned(static_cast<unsigned char>(bytes[9])) << 8);
    const bool negative = (signAndExponent & 0x8000u) != 0;
    const int exponent = int(signAndExponent & 0x7FFFu);

    long double magnitude;
    if (exponent == kMaxExponent) {
        // The integer bit is ignored for this test, and a NaN takes the sign below like any other
        // value.
        magnitude = (mantissa & ~kIntegerBit) == 0 ? std::numeric_limits<long double>::infinity()
                                                   : std::numeric_limits<long double>::quiet_NaN();
    } else {
        // The explicit integer bit makes normals, denormals and unnormals one formula; exponent 0
        // scales like exponent 1.
        const int scale = (exponent == 0 ? 1 : exponent) - kBias - 63;
        // For example, exponent 16383 with mantissa 2^63 gives a scale of -63, and 2^63 * 2^-63 =
        // 1.
        magnitude = std::ldexp(static_cast<long double>(mantissa), scale);
    }
    return negative ? -magnitude : magnitude;
}

}   // namespace kelvara
