#include "mesh/ObjText.h"

#include "foundation/SFile.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }
// Signs included: OBJ counts corners back from the last record with "-".
bool IsWordChar(char c)
{
    auto const code = static_cast<unsigned char>(c);
    return (code >= 47 && code <= 127) || c == '-' || c == '+';
}

constexpr unsigned char kUtf8Mark[] = {0xEF, 0xBB, 0xBF};

// Up to the first blank, the whole rest otherwise; the line keeps the blank.
ObjLine TakeUntilBlank(ObjLine& line)
{
    char const* q = line.p;
    while (q < line.end && !IsBlank(*q))
        ++q;
    ObjLine token(line.p, static_cast<size_t>(q - line.p));
    line.p = q;
    return token;
}

// A signed decimal prefix; 0 when none. p ends past the digits. More than
// 18 digits (past any index a file can hold) read as the end of the range.
long ParseLong(char const*& p, char const* end)
{
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    while (p < end && *p == '0')
        ++p;
    char const* const first = p;
    unsigned long value = 0;
    for (; p < end && static_cast<unsigned char>(*p - '0') < 10; ++p)
        value = value * 10 + static_cast<unsigned long>(*p - '0');
    if (p - first > 18)
        return negative ? LONG_MIN : LONG_MAX;
    return negative ? -static_cast<long>(value) : static_cast<long>(value);
}

} // namespace

void ObjLine::TrimLeft()
{
    while (p < end && IsBlank(*p))
        ++p;
}

void ObjLine::TrimRight()
{
    while (end > p && IsBlank(end[-1]))
        --end;
}

ObjLine ReadAction(ObjLine& line)
{
    char const* q = line.p;
    while (q < line.end && *q != ' ' && *q != '\t')
        ++q;
    if (q == line.end)
        return ObjLine(line.p, 0);
    ObjLine action(line.p, static_cast<size_t>(q - line.p));
    line.p = q;
    return action;
}

float ReadFloat(ObjLine& line)
{
    line.TrimLeft();
    ObjLine token = TakeUntilBlank(line);
    char const* p = token.p;
    if (p < token.end && *p == '+')
        ++p;
    // from_chars ignores the locale, unlike atof.
    float value = 0.0f;
    auto const result = std::from_chars(p, token.end, value);
    if (result.ec != std::errc() || !std::isfinite(value))
        return 0.0f;
    return value;
}

CVec2 ReadVector2(ObjLine& line)
{
    float const x = ReadFloat(line);
    float const y = ReadFloat(line);
    return CVec2(x, y);
}

CVec3 ReadVector3(ObjLine& line)
{
    float const x = ReadFloat(line);
    float const y = ReadFloat(line);
    float const z = ReadFloat(line);
    return CVec3(x, y, z);
}

bool ReadVert(ObjLine& line, ObjCorner& corner)
{
    line.TrimLeft();
    char const* p = line.p;
    if (p == line.end || !IsWordChar(*p))
        return false;
    // One pass over the word, a number before each slash: the hot path of
    // every face line.
    corner = ObjCorner();
    long* const parts[3] = {&corner.v, &corner.vt, &corner.vn};
    for (int i = 0;; ++i) {
        long const number = ParseLong(p, line.end);
        if (i < 3)
            *parts[i] = number;
        // What follows the digits up to the next slash is no number.
        while (p < line.end && *p != '/' && IsWordChar(*p))
            ++p;
        if (p == line.end || *p != '/')
            break;
        ++p;
    }
    line.p = p;
    line.TrimLeft();
    return true;
}

bool IsAction(ObjLine const& action, char const* text)
{
    size_t const n = std::strlen(text);
    return action.Length() == n && std::memcmp(action.p, text, n) == 0;
}

long ObjIndex(long number, size_t count)
{
    long const n = static_cast<long>(std::min<size_t>(count, LONG_MAX));
    if (number > 0)
        return number <= n ? number - 1 : -1;
    if (number < 0 && number >= -n)
        return n + number;
    return -1;
}

bool ObjLineReader::Next(ObjLine& line)
{
    if (!m_file.ReadString(m_text))
        return false;
    ++m_lines;
    char const* p = m_text.c_str();
    size_t n = static_cast<size_t>(m_text.GetLength());
    if (m_lines == 1) {
        auto const* bytes = reinterpret_cast<unsigned char const*>(p);
        if (n >= 3 && std::equal(kUtf8Mark, kUtf8Mark + 3, bytes)) {
            p += 3;
            n -= 3;
        } else if (n >= 2 && ((bytes[0] == 0xFE && bytes[1] == 0xFF) || (bytes[0] == 0xFF && bytes[1] == 0xFE))) {
            // Either byte order: the text the format uses is ASCII, one zero
            // byte beside each character.
            m_utf16 = true;
            p += 2;
            n -= 2;
        }
    }
    if (m_utf16) {
        m_narrow.assign(p, n);
        m_narrow.erase(std::remove(m_narrow.begin(), m_narrow.end(), '\0'), m_narrow.end());
        p = m_narrow.data();
        n = m_narrow.size();
    }
    line = ObjLine(p, n);
    line.TrimLeft();
    return true;
}
