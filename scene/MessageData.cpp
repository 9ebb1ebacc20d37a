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

CVec2 DataToSVector2(SString const& data)
{
    Field x, y;
    bool split = Split(Whole(data), ',', x, y);
    SASSERT(split);
    return CVec2(ReadFloat(x), ReadFloat(y));
}

CVec3 DataToSVector3(SString const& data)
{
    Field x, y, z, rest;
    bool first = Split(Whole(data), ',', x, rest);
    bool second = Split(rest, ',', y, z);
    SASSERT(first && second);
    return CVec3(ReadFloat(x), ReadFloat(y), ReadFloat(z));
}

void DataToSVector2v(SString const& data, std::vector<CVec2>& points)
{
    Field rest = Whole(data);
    if (rest.begin == rest.end)
        return;
    for (;;) {
        Field point, x, y;
        bool more = Split(rest, ':', point, rest);
        bool split = Split(point, ',', x, y);
        SASSERT(split);
        points.emplace_back(ReadFloat(x), ReadFloat(y));
        if (!more)
            return;
    }
}

void DataToMatrix(SString const& data, CMat4& matrix)
{
    Field rest = Whole(data);
    if (!SCHECK(std::count(rest.begin, rest.end, ',') == 15))
        return;
    for (float& element : matrix.m) {
        Field field;
        Split(rest, ',', field, rest);
        element = ReadFloat(field);
    }
}
