#include "scene/MessageData.h"

#include "foundation/Trace.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>

namespace {

// Longer number text is not something any sender writes.
constexpr long kMaxNumberText = 64;

// A field of the argument text: [begin, end).
struct Field {
    char const* begin;
    char const* end;
};

Field Whole(SString const& data)
{
    return {data.str().data(), data.str().data() + data.str().size()};
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

char const* SkipBlanks(Field f)
{
    while (f.begin < f.end && IsBlank(*f.begin))
        ++f.begin;
    return f.begin;
}

// Splits at the first separator: `head` is the text before it, `rest` the
// text after it. Without one, head is the whole field, rest is empty, and the
// result is false.
bool Split(Field f, char separator, Field& head, Field& rest)
{
    char const* at = std::find(f.begin, f.end, separator);
    head = {f.begin, at};
    if (at == f.end) {
        rest = {f.end, f.end};
        return false;
    }
    rest = {at + 1, f.end};
    return true;
}

float ReadFloat(Field f)
{
    char const* p = SkipBlanks(f);
    // A '+' is accepted, but only before the digits.
    if (p < f.end && *p == '+' && !(p + 1 < f.end && p[1] == '-'))
        ++p;
    double value = 0.0;
    auto result = std::from_chars(p, f.end, value, std::chars_format::general);
    if (result.ec == std::errc::invalid_argument)
        return 0.0f;  // no number at all
    if (!SCHECK(result.ec == std::errc() && result.ptr - p <= kMaxNumberText && std::isfinite(value)
                && std::fabs(value) <= FLT_MAX))
        return 0.0f;
    return static_cast<float>(value);
}

long ReadInteger(Field f)
{
    char const* p = SkipBlanks(f);
    bool negative = false;
    if (p < f.end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    unsigned long magnitude = 0;
    auto result = std::from_chars(p, f.end, magnitude, 10);
    if (result.ec == std::errc::invalid_argument)
        return 0;  // no number at all
    if (!SCHECK(result.ec == std::errc() && result.ptr - p <= kMaxNumberText))
        return 0;
    // The unsigned reading with the sign applied, as strtoul gives it.
    return static_cast<long>(negative ? 0UL - magnitude : magnitude);
}

} // namespace

bool DataToBool(SString const& data)
{
    if (data.str() == "1")
        return true;
    SASSERT(data.str() == "0");
    return false;
}

float DataToFloat(SString const& data)
{
    return ReadFloat(Whole(data));
}

long DataToS32(SString const& data)
{
    return ReadInteger(Whole(data));
}

void DataToS32andFloat(SString const& data, long* value, float* number)
{
    Field left, right;
    bool split = Split(Whole(data), ',', left, right);
    SASSERT(split);
    if (SCHECK(value != nullptr))
        *value = ReadInteger(left);
    if (SCHECK(number != nullptr))
        *number = ReadFloat(right);
}

CPoint DataToCPoint(SString const& data)
{
    Field x, y;
    bool split = Split(Whole(data), ',', x, y);
    SASSERT(split);
    return CPoint(ReadInteger(x), ReadInteger(y));
}
