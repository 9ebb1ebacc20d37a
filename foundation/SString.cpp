/*
 * Searches, slices, edits and compares the std::string held in m_str. Comparisons and the text
 * search work on C-string views and stop at the first NUL, while single-character searches, slices
 * and edits cover the full stored length. Case and space handling touches ASCII only, which leaves
 * UTF-8 sequences intact. Positions are counted in bytes. A null text counts as empty in the
 * member comparisons and searches, but S_stricmp and S_strnicmp read through their pointers
 * directly.
 */
#include "foundation/SString.h"
#include "foundation/Trace.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Classification on plain ASCII only: the C library's functions are undefined
// for negative chars, and names in UTF-8 hold many bytes of 128 and above.
bool IsSpace(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    return u < 128 && std::isspace(u);
}

// Bytes of 128 and above come out negative, so S_stricmp sorts them before every ASCII character
// and even before the end of the text: 0xC3 gives -61. strcmp, behind operator<, sorts them after,
// so the two orders must not be mixed.
int LowerSigned(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    return u < 128 ? std::tolower(u) : static_cast<signed char>(c);
}

} // namespace

bool SString::operator==(char const* s) const
{
    return std::strcmp(m_str.c_str(), s ? s : "") == 0;
}

bool SString::operator<(char const* s) const
{
    return std::strcmp(m_str.c_str(), s ? s : "") < 0;
}

int SString::Compare(char const* s) const
{
    return std::strcmp(m_str.c_str(), s ? s : "");
}

int SString::CompareNoCase(char const* s) const
{
    return S_stricmp(m_str.c_str(), s ? s : "");
}

int SString::Find(char const* s) const
{
    // Search the C-string view so an embedded NUL ends the text, as strstr does.
    char const* base = m_str.c_str();
    // An empty or null s matches at once and gives 0.
    char const* hit = std::strstr(base, s ? s : "");
    return hit ? static_cast<int>(hit - base) : -1;
}

int SString::Find(char c, int start) const
{
    if (start < 0)
        start = 0;
    if (start >= GetLength())
        return -1;
    // Unlike the text search, this one looks past an embedded NUL.
    size_t pos = m_str.find(c, static_cast<size_t>(start));
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int SString::ReverseFind(char c) const
{
    size_t pos = m_str.rfind(c);
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

char SString::GetAt(int i) const
{
    if (!SCHECK(i >= 0 && i < GetLength()))
        return 0;
    return m_str[static_cast<size_t>(i)];
}

void SString::SetAt(int i, char c)
{
    // An index equal to the length is refused too, so SetAt cannot append; the string stays
    // unchanged.
    if (!SCHECK(i >= 0 && i < GetLength()))
        return;
    m_str[static_cast<size_t>(i)] = c;
}

SString SString::Left(int n) const
{
    // A negative n means the whole string here, whereas Right traces it and returns an empty one.
    if (n < 0 || n >= GetLength())
        return *this;
    return SString(m_str.substr(0, static_cast<size_t>(n)));
}

SString SString::Right(int n) const
{
    if (!SCHECK(n >= 0))
        return SString();
    if (n >= GetLength())
        return *this;
    return SString(m_str.substr(m_str.size() - static_cast<size_t>(n)));
}

SString SString::Mid(int start, int count) const
{
    int length = GetLength();
    if (start < 0)
        start = 0;
    if (count < 0)
        count = 0;
    if (start > length)
        return SString();
    // Cuts the count to what is left: on "abcdef", Mid(4, 5) sees 9 > 6 and takes 2 characters,
    // "ef".
    if (start + count > length)
        count = length - start;
    SASSERT(start + count <= length);
    return SString(m_str.substr(static_cast<size_t>(start), static_cast<size_t>(count)));
}

SString SString::Mid(int start) const
{
    if (start < 0)
        start = 0;
    // A start past the end makes this count negative; the other Mid raises it to 0 and returns an
    // empty string.
    return Mid(start, GetLength() - start);
}

int SString::Delete(int index, int count)
{
    if (index < 0)
        index = 0;
    if (index < GetLength() && count > 0)
        m_str.erase(static_cast<size_t>(index), static_cast<size_t>(count));
    // The new length, not the number of characters removed.
    return GetLength();
}

int SString::Replace(char oldChar, char newChar)
{
    int n = 0;
    for (char& c : m_str) {
        if (c == oldChar) {
            c = newChar;
            ++n;
        }
    }
    return n;
}

int SString::Replace(char const* oldText, char const* newText)
{
    // An empty search text would match at every position and the loop below would never end.
    if (!oldText || !*oldText)
        return 0;
    // Copies, because either pointer may point into m_str, which the loop changes.
    std::string const from(oldText), to(newText ? newText : "");
    int n = 0;
    size_t pos = 0;
    while ((pos = m_str.find(from, pos)) != std::string::npos) {
        m_str.replace(pos, from.size(), to);
        // Steps over the inserted text so it is not searched again: replacing "a" with "aa" in
        // "aba" ends at "aabaa" with a count of 2.
        pos += to.size();
        ++n;
    }
    return n;
}

int SString::Remove(char c)
{
    size_t before = m_str.size();
    std::string kept;
    kept.reserve(before);
    for (char ch : m_str)
        if (ch != c)
            kept += ch;
    m_str.swap(kept);
    return static_cast<int>(before - m_str.size());
}

SString& SString::TrimLeft()
{
    size_t i = 0;
    while (i < m_str.size() && IsSpace(m_str[i]))
        ++i;
    m_str.erase(0, i);
    return *this;
}

SString& SString::TrimRight()
{
    size_t n = m_str.size();
    while (n > 0 && IsSpace(m_str[n - 1]))
        --n;
    m_str.resize(n);
    return *this;
}

SString& SString::MakeLower()
{
    for (char& c : m_str) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 128)
            c = static_cast<char>(std::tolower(u));
    }
    return *this;
}

SString& SString::MakeUpper()
{
    for (char& c : m_str) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 128)
            c = static_cast<char>(std::toupper(u));
    }
    return *this;
}

void SString::Format(char const* format, ...)
{
    va_list args, copy;
    va_start(args, format);
    // The measuring call uses up args, so the second pass needs its own copy.
    va_copy(copy, args);
    int needed = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (needed < 0) {
        m_str.clear();
    } else {
        std::string text(static_cast<size_t>(needed) + 1, '\0');
        std::vsnprintf(&text[0], text.size(), format, copy);
        text.resize(static_cast<size_t>(needed));
        // m_str changes only after the text is complete, so an argument may point into this same
        // string.
        m_str.swap(text);
    }
    va_end(copy);
}

SString operator+(SString const& a, char const* b) { SString r(a); r += b; return r; }
SString operator+(SString const& a, SString const& b) { SString r(a); r += b; return r; }
SString operator+(char const* a, SString const& b) { SString r(a); r += b; return r; }
SString operator+(char a, SString const& b) { SString r(a); r += b; return r; }
SString operator+(SString const& a, char b) { SString r(a); r += b; return r; }

int S_stricmp(char const* a, char const* b)
{
    for (;; ++a, ++b) {
        int la = LowerSigned(*a), lb = LowerSigned(*b);
        if (la != lb)
            return la - lb;
        if (*a == 0)
            return 0;
    }
}

int S_strnicmp(char const* a, char const* b, int n)
{
    for (int i = 0; i < n; ++i, ++a, ++b) {
        int la = LowerSigned(*a), lb = LowerSigned(*b);
        if (la != lb)
            return la - lb;
        if (*a == 0)
            return 0;
    }
    return 0;
}
