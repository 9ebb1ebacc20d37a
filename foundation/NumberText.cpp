/*
 * Writes numbers as decimal text. Integers go through the long overloads, to which the int ones
 * widen; floating values go through Format, which clamps the precision and calls to_chars.
 * ToReadableString instead places the point itself among the digits of fcvt_r, and falls back on
 * eight significant digits for infinities and NaN.
 */
#include "foundation/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

SString ToString(int v) { return ToString(static_cast<long>(v)); }
SString ToString(unsigned int v) { return ToString(static_cast<unsigned long>(v)); }

SString ToString(long v)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%ld", v);
    return SString(buffer);
}

SString ToString(unsigned long v)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%lu", v);
    return SString(buffer);
}

namespace {

// printf-like text without the locale: to_chars in the given form with a
// precision clamped to what a double holds.
SString Format(double v, std::chars_format form, int precision, int least)
{
    if (precision < least)
        precision = least;
    if (precision > 17)
        precision = 17;
    // Room for the longest fixed form: a sign, 309 whole digits, the point and 17 decimals.
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v, form, precision);
    // The retry cannot recurse again, since 17 significant digits with an exponent fit easily.
    if (result.ec != std::errc())
        return Format(v, std::chars_format::general, 17, 1);
    // to_chars writes no terminator, so result.ptr marks the end.
    return SString(std::string(buffer, result.ptr));
}

// %.*g
SString FormatGeneral(double v, int digits) { return Format(v, std::chars_format::general, digits, 1); }

} // namespace

SString ToFixedString(double v, int decimals)
{
    return Format(v, std::chars_format::fixed, decimals, 0);
}

SString ToString(float v, int digits)
{
    return FormatGeneral(static_cast<double>(v), digits);
}

// Three significant digits: 1234.5 becomes 1.23e+03.
SString ToString(double v)
{
    return FormatGeneral(v, 3);
}

SString Bool2CString(bool b)
{
    return SString(b ? "1" : "0");
}

SString ToReadableString(float v)
{
    double value = static_cast<double>(v);
    if (!std::isfinite(value))
        return ToString(v, 8);
    char digits[400];
    int point = 0, negative = 0;
    if (fcvt_r(value, 8, &point, &negative, digits, sizeof digits) != 0)
        return ToString(v, 8);

    std::string all(digits);
    std::string text = negative ? "-" : "";
    // The digits come without a point, and point says where it belongs: 12.5 arrives as 1250000000
    // with point 2, splits into 12 and 50000000, and ends as 12.5.
    if (point > 0) {
        std::string whole = all.substr(0, std::min<size_t>(static_cast<size_t>(point), all.size()));
        std::string frac = static_cast<size_t>(point) < all.size() ? all.substr(static_cast<size_t>(point)) : "";
        while (!frac.empty() && frac.back() == '0')
            frac.pop_back();
        text += whole;
        if (!frac.empty())
            text += "." + frac;
    } else {
        while (!all.empty() && all.back() == '0')
            all.pop_back();
        // Returning here drops the sign, so a tiny negative value does not become -0.
        if (all.empty())
            return SString("0");  // zero, or a value below the eighth decimal
        // A point of zero or less counts the zeros after the decimal point: 0.0625 has digits 625
        // and point -1, giving 0.0625.
        text += "0." + std::string(static_cast<size_t>(-point), '0') + all;
    }
    return SString(text);
}

// The caller's buffer must hold the sign, the digits and the terminator: 21 bytes for a 64-bit
// long.
char* _ltoa(long v, char* buffer, int)
{
    std::sprintf(buffer, "%ld", v);
    return buffer;
}

char* _ultoa(unsigned long v, char* buffer, int)
{
    std::sprintf(buffer, "%lu", v);
    return buffer;
}
