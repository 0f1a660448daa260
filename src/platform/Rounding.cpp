#include "platform/Rounding.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace kelvara {

namespace {

// Rounds on the product with 10^decimals: right as long as the product is exact, as it is for
// whole numbers of a long double's precision.
long double roundOnProduct(long double value, int decimals)
{
    const long double scale = std::pow(10.0L, decimals);
    const long double scaled = value * scale;
    long double whole = std::floor(scaled);
    const long double diff = scaled - whole;
    if (diff > 0.5L) {
        whole += 1.0L;
    } else if (diff == 0.5L) {
        // exact half: go to the even neighbour
        if (std::fmod(whole, 2.0L) != 0.0L)
            whole += 1.0L;
    }
    return whole / scale;
}

// Rounds on the decimal text of the value: the shortest text that reads back as the same value of
// its type ("2.675" for the double nearest 2.675), so a tie is a tie of that text whatever the
// width of long double on the platform (on some, long double is double; a product with 10^n
// rounded to 53 bits would make a tie of 2.67499999999999982 there and of no value elsewhere).
template <typename T>
long double roundOnText(T value, int decimals)
{
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
    if (written.ec != std::errc() || decimals < 0)
        return roundOnProduct(value, decimals);
    // "-d.ddde-XX": sign, digits, exponent of the first digit
    const std::string_view t(text, size_t(written.ptr - text));
    const bool negative = t.front() == '-';
    const size_t e = t.find('e');
    std::string digits;
    for (char c : t.substr(negative ? 1 : 0, e - (negative ? 1 : 0)))
        if (c != '.')
            digits += c;
    int exponent = 0;
    std::from_chars(t.data() + e + (t[e + 1] == '+' ? 2 : 1), t.data() + t.size(), exponent);
    // the digits kept: those down to 10^-decimals
    const int kept = exponent + 1 + decimals;
    if (kept > 18)
        return roundOnProduct(value, decimals);   // no fraction at this precision: exact
    long long whole = 0;
    for (int i = 0; i < kept; ++i)
        whole = whole * 10 + (size_t(i) < digits.size() ? digits[size_t(i)] - '0' : 0);
    const std::string_view rest =
        kept < 0 ? std::string_view() : std::string_view(digits).substr(std::min(digits.size(), size_t(kept)));
    if (kept >= 0 && !rest.empty()) {
        const bool beyondHalf =
            rest.front() > '5' || (rest.front() == '5' && rest.find_first_not_of('0', 1) != std::string_view::npos);
        const bool half = rest.front() == '5' && !beyondHalf;
        if (beyondHalf || (half && whole % 2 != 0))
            ++whole;
    }
    if (whole == 0)
        return 0.0L;
    const long double result = static_cast<long double>(whole) / std::pow(10.0L, decimals);
    return negative ? -result : result;
}

}   // namespace

long double roundHalfEven(long double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    return roundOnText(value, decimals);
}

double roundTo(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    // the double's own text: its value as the user or a file gave it
    return static_cast<double>(roundOnText(value, decimals));
}

}   // namespace kelvara
