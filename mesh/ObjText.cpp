#include "mesh/ObjText.h"

#include "foundation/SFile.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace {

// Far past any exponent a float or double reaches; bounds the sum below.
constexpr long kExponentBound = 1L << 40;

bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }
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

// Whether a decimal number out of even a double's range is large (its
// magnitude past 1) rather than small.
bool PastOne(char const* p, char const* end)
{
    if (p < end && (*p == '-' || *p == '+'))
        ++p;
    while (p < end && *p == '0')
        ++p;
    long digits = 0; // before the point, leading zeros left out
    for (; p < end && IsDigit(*p); ++p)
        ++digits;
    long zeros = 0; // after the point, before the first other digit
    if (p < end && *p == '.') {
        ++p;
        if (digits == 0)
            for (; p < end && *p == '0'; ++p)
                ++zeros;
        while (p < end && IsDigit(*p))
            ++p;
    }
    long exponent = 0;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        char const* q = p;
        exponent = ParseLong(q, end);
        exponent = std::max(-kExponentBound, std::min(exponent, kExponentBound));
    }
    return (digits > 0 ? digits + exponent : exponent - zeros) > 0;
}

// Powers of ten a double holds exactly.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// Integers below this are exact in a double.
constexpr double kExactBound = 9007199254740992.0; // 2^53
constexpr uint64_t kExactDigits = uint64_t{1} << 53;
// Dividing by at most 10^12 leaves the double so far from any point halfway
// between two floats that rounding it to a float rounds the exact quotient:
// the distance is at least 2^-1 / 5^12 of a float step, the double's error
// at most 2^-30 of one.
constexpr long kMostDecimals = 12;

// A decimal of at most 2^53 significant units scaled by a power of ten,
// which one double operation gives exactly or rounded once. The end of the
// number, with its value; null when the text is not such a number (no
// digits, "inf", "nan", more digits or a larger exponent), for the library.
char const* PlainDecimal(char const* p, char const* end, float& value)
{
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+'))
        negative = *p++ == '-';
    // Leading zeros are no significant digits; a number of more than 18
    // wraps the units, which are then not used.
    char const* const start = p;
    while (p < end && *p == '0')
        ++p;
    uint64_t units = 0;
    char const* first = p;
    for (; p < end && IsDigit(*p); ++p)
        units = units * 10 + static_cast<uint64_t>(*p - '0');
    long significant = p - first;
    bool digits = p > start;
    long exponent = 0;
    if (p < end && *p == '.') {
        char const* const point = ++p;
        if (units == 0)
            while (p < end && *p == '0')
                ++p;
        first = p;
        for (; p < end && IsDigit(*p); ++p)
            units = units * 10 + static_cast<uint64_t>(*p - '0');
        significant += p - first;
        exponent = -(p - point);
        digits = digits || p > point;
    }
    if (!digits)
        return nullptr;
    if (significant > 18)
        return nullptr;
    if (p < end && (*p == 'e' || *p == 'E')) {
        // Without digits the 'e' is no exponent and ends the number.
        char const* q = p + 1;
        bool const down = q < end && *q == '-';
        q += q < end && (*q == '-' || *q == '+');
        if (q < end && IsDigit(*q)) {
            long e = 0;
            for (; q < end && IsDigit(*q); ++q)
                e = std::min(kExponentBound, e * 10 + (*q - '0'));
            exponent += down ? -e : e;
            p = q;
        }
    }
    if (units == 0) {
        value = negative ? -0.0f : 0.0f;
        return p;
    }
    if (units >= kExactDigits)
        return nullptr;
    double d = static_cast<double>(units);
    if (exponent < 0) {
        if (exponent < -kMostDecimals)
            return nullptr;
        d /= kPow10[-exponent];
    } else if (exponent > 0) {
        // Exact while the product stays an integer a double holds.
        if (exponent >= long(std::size(kPow10)))
            return nullptr;
        d *= kPow10[exponent];
        if (d >= kExactBound)
            return nullptr;
    }
    value = static_cast<float>(negative ? -d : d);
    return p;
}

// Counts the lines that start in p[3] .. p[n - 1]: the window of four
// bytes from each line feed in p[0] .. p[n - 4]. The library's search finds
// the line feeds many bytes a step; only a line's first bytes are looked at.
void CountLineStarts(unsigned char const* p, size_t n, ObjLineCounts& counts)
{
    if (n < 4)
        return;
    auto blank = [](unsigned char c) { return c == ' ' || c == '\t'; };
    unsigned char const* const last = p + n - 3; // past the last window's start
    for (unsigned char const* q = p; q < last; ++q) {
        q = static_cast<unsigned char const*>(std::memchr(q, '\n', static_cast<size_t>(last - q)));
        if (!q)
            break;
        if (q[1] == 'v') {
            if (blank(q[2]))
                ++counts.points;
            else if (q[2] == 't' && blank(q[3]))
                ++counts.uvs;
        } else if (q[1] == 'f' && blank(q[2])) {
            ++counts.faces;
        }
    }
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

bool ReadFloat(ObjLine& line, float& value)
{
    value = 0.0f;
    line.TrimLeft();
    // Nearly every number of a file is a plain decimal the fast reading
    // takes; the rest go through the library.
    float fast = 0.0f;
    if (char const* const after = PlainDecimal(line.p, line.end, fast)) {
        if (after == line.end || IsBlank(*after)) {
            line.p = after;
            value = fast;
            return true;
        }
        // Other characters in the same word make it no number.
        TakeUntilBlank(line);
        return false;
    }
    // A comment ends the numbers as the line's end does; it is left for
    // the numbers after this one to end on too.
    if (line.Empty() || *line.p == '#')
        return true;
    ObjLine const token = TakeUntilBlank(line);
    char const* p = token.p;
    // from_chars takes no plus sign; one before another sign is no number.
    if (p + 1 < token.end && *p == '+' && p[1] != '-' && p[1] != '+')
        ++p;
    // from_chars ignores the locale, unlike atof.
    float v = 0.0f;
    auto const result = std::from_chars(p, token.end, v);
    // A word with no number in it ("-", ".", "+-1", "e") is no number.
    if (result.ec == std::errc::invalid_argument)
        return false;
    // "3.1+e2", "2,5", "1.#INF": a number with more after it is none.
    if (result.ptr != token.end)
        return false;
    if (result.ec == std::errc()) {
        if (!std::isfinite(v))
            return false;
        value = v;
        return true;
    }
    // Out of the float's range: too small reads as 0, too large is refused.
    double d = 0.0;
    auto const wide = std::from_chars(p, token.end, d);
    if (wide.ec == std::errc()) {
        if (std::fabs(d) > static_cast<double>(FLT_MAX))
            return false;
        value = static_cast<float>(d);
        return true;
    }
    return !PastOne(p, token.end);
}

bool ReadVector2(ObjLine& line, CVec2& v)
{
    bool ok = ReadFloat(line, v.x);
    ok = ReadFloat(line, v.y) && ok;
    return ok;
}

bool ReadVector3(ObjLine& line, CVec3& v)
{
    bool ok = ReadFloat(line, v.x);
    ok = ReadFloat(line, v.y) && ok;
    ok = ReadFloat(line, v.z) && ok;
    return ok;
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

long ObjIndex(long number, size_t count)
{
    long const n = static_cast<long>(std::min<size_t>(count, LONG_MAX));
    if (number > 0)
        return number <= n ? number - 1 : -1;
    if (number < 0 && number >= -n)
        return n + number;
    return -1;
}

long ObjRecordNumbers::Kept(long number) const
{
    long const index = ObjIndex(number, m_count);
    if (index < 0 || m_refused.empty())
        return index;
    // Records after a refused line move down by one for each.
    auto const at = std::lower_bound(m_refused.begin(), m_refused.end(), static_cast<size_t>(index));
    if (at != m_refused.end() && *at == static_cast<size_t>(index))
        return kRefused;
    return index - static_cast<long>(at - m_refused.begin());
}

// ---------------------------------------------------------------------------
// ObjLineReader

ObjLineCounts ObjLineReader::Count()
{
    ObjLineCounts counts;
    constexpr size_t kBlock = size_t{1} << 16;
    // Three bytes carried from the block before; the file's first line
    // starts after a line feed of its own.
    constexpr size_t kCarry = 3;
    m_raw.assign(kCarry + kBlock, 0);
    m_raw[kCarry - 1] = '\n';
    uint64_t at = 0;
    for (;;) {
        size_t const got = m_file.PeekBytes(m_raw.data() + kCarry, kBlock, at);
        if (got == 0)
            break;
        at += got;
        CountLineStarts(m_raw.data(), kCarry + got, counts);
        std::copy_n(m_raw.data() + got, kCarry, m_raw.data());
    }
    // The last line's window runs past the end.
    std::fill_n(m_raw.data() + kCarry, kCarry, 0);
    CountLineStarts(m_raw.data(), 2 * kCarry, counts);
    return counts;
}

bool ObjLineReader::Next(ObjLine& line)
{
    ObjLine rest;
    while (m_inLine && More(rest)) {
    }
    if (!Piece(line))
        return false;
    ++m_lines;
    line.TrimLeft();
    return true;
}

bool ObjLineReader::More(ObjLine& line)
{
    return m_inLine && Piece(line);
}

bool ObjLineReader::Piece(ObjLine& piece)
{
    for (;;) {
        size_t const left = m_text.size() - m_at;
        size_t const look = std::min(left, kPiece);
        char const* const start = m_text.data() + m_at;
        auto const* const feed = static_cast<char const*>(std::memchr(start, '\n', look));
        size_t const before = feed ? static_cast<size_t>(feed - start) : look;
        auto const* const ret = static_cast<char const*>(std::memchr(start, '\r', before));
        char const* const e = ret ? ret : feed;
        if (e) {
            // A carriage return's line feed may lie in the next block.
            if (*e == '\r' && e + 1 == m_text.data() + m_text.size() && !m_end) {
                Fill();
                continue;
            }
            size_t const length = static_cast<size_t>(e - start);
            size_t const ending = (*e == '\r' && e + 1 < m_text.data() + m_text.size() && e[1] == '\n') ? 2 : 1;
            piece = ObjLine(start, length);
            m_at += length + ending;
            m_inLine = false;
            return true;
        }
        if (left >= kPiece) {
            // Cut after the last blank, so that no word is split.
            size_t cut = look;
            while (cut > 0 && !IsBlank(start[cut - 1]))
                --cut;
            if (cut == 0)
                cut = look;
            piece = ObjLine(start, cut);
            m_at += cut;
            m_inLine = true;
            return true;
        }
        if (m_end) {
            if (left == 0) {
                bool const ended = !m_inLine;
                m_inLine = false;
                // A line cut at the file's end gives an empty last piece.
                piece = ObjLine(start, 0);
                return !ended;
            }
            piece = ObjLine(start, left);
            m_at += left;
            m_inLine = false;
            return true;
        }
        Fill();
    }
}

bool ObjLineReader::Fill()
{
    // What was given out is done with: only the unread rest moves down.
    m_text.erase(0, m_at);
    m_at = 0;
    if (m_end)
        return false;
    constexpr size_t kBlock = size_t{1} << 16;
    m_raw.resize(m_carry.size() + kBlock);
    std::copy(m_carry.begin(), m_carry.end(), m_raw.begin());
    size_t const got = m_file.ReadBytes(m_raw.data() + m_carry.size(), kBlock);
    size_t const n = m_carry.size() + got;
    m_carry.clear();
    m_end = got == 0;
    Decode(m_raw.data(), n, m_end);
    return !m_end;
}

void ObjLineReader::Put(unsigned long code)
{
    if (code < 0x80) {
        m_text += static_cast<char>(code);
    } else if (code < 0x800) {
        m_text += static_cast<char>(0xC0 | (code >> 6));
        m_text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        m_text += static_cast<char>(0xE0 | (code >> 12));
        m_text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        m_text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        m_text += static_cast<char>(0xF0 | (code >> 18));
        m_text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        m_text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        m_text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

void ObjLineReader::Decode(unsigned char const* bytes, size_t n, bool last)
{
    if (m_encoding == Encoding::Unknown) {
        // The mark, or the first character's zero byte, needs the first bytes.
        if (n < 3 && !last) {
            m_carry.assign(bytes, bytes + n);
            return;
        }
        m_encoding = Encoding::Utf8;
        if (n >= 3 && std::equal(kUtf8Mark, kUtf8Mark + 3, bytes)) {
            bytes += 3;
            n -= 3;
        } else if (n >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
            m_encoding = Encoding::Utf16LE;
            bytes += 2;
            n -= 2;
        } else if (n >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
            m_encoding = Encoding::Utf16BE;
            bytes += 2;
            n -= 2;
        } else if (n >= 2 && (bytes[0] == 0) != (bytes[1] == 0)) {
            // No mark, but text of the format never holds a zero byte.
            m_encoding = bytes[1] == 0 ? Encoding::Utf16LE : Encoding::Utf16BE;
        }
    }
    if (m_encoding == Encoding::Utf8) {
        m_text.append(reinterpret_cast<char const*>(bytes), n);
        return;
    }
    constexpr unsigned long kReplacement = 0xFFFD;
    bool const little = m_encoding == Encoding::Utf16LE;
    size_t i = 0;
    for (; i + 2 <= n; i += 2) {
        unsigned long const unit = little ? bytes[i] | (bytes[i + 1] << 8) : (bytes[i] << 8) | bytes[i + 1];
        bool const high = unit >= 0xD800 && unit < 0xDC00;
        bool const low = unit >= 0xDC00 && unit < 0xE000;
        if (m_high != 0) {
            if (low) {
                Put(0x10000 + ((m_high - 0xD800) << 10) + (unit - 0xDC00));
                m_high = 0;
                continue;
            }
            Put(kReplacement);
            m_high = 0;
        }
        if (high)
            m_high = unit;
        else
            Put(low ? kReplacement : unit);
    }
    if (last) {
        if (m_high != 0)
            Put(kReplacement);
        m_high = 0;
    } else {
        m_carry.assign(bytes + i, bytes + n);
    }
}
