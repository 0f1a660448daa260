#pragma once
// The 10-byte extended-precision number of the project file: 64-bit mantissa with an explicit
// integer bit, 15-bit exponent with bias 16383 and a sign bit, little-endian.
//
// The codec works arithmetically (frexp/ldexp), never by copying the host's long double, so it
// gives the same bytes on every compiler and CPU. Every double survives widening to 10 bytes and
// narrowing back unchanged. Zeros keep their sign; infinities and NaN map to the format's own
// patterns; tiny values become the format's denormals. Where the host's long double is wider than
// 64 mantissa bits, encoding rounds to nearest, ties to even.

#include <QByteArray>

namespace kelvara {

inline constexpr int kExtendedSize = 10;

// Writes the 10 bytes of `value` to `out`.
void encodeExtended(long double value, char *out);
QByteArray encodeExtended(long double value);

// Reads 10 bytes. Exponent 0x7FFF: infinity when the 63 fraction bits are 0, NaN otherwise.
// An unnormal (exponent not 0 and integer bit clear) reads as its arithmetic value.
long double decodeExtended(const char *bytes);

}   // namespace kelvara
