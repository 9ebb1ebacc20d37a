// SString: the string type of every name, path, message and command.
#pragma once

#include <string>

class SString {
public:
    SString() = default;
    SString(char const* s) : m_str(s ? s : "") {}
    explicit SString(char c) : m_str(1, c) {}
    SString(std::string s) : m_str(std::move(s)) {}
    SString(SString const&) = default;
    SString(SString&&) noexcept = default;
    SString& operator=(SString const&) = default;
    SString& operator=(SString&&) noexcept = default;
    SString& operator=(char const* s) { m_str = s ? s : ""; return *this; }
    virtual ~SString() = default;

    int GetLength() const { return static_cast<int>(m_str.size()); }
    bool IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }
    char const* c_str() const { return m_str.c_str(); }
    operator char const*() const { return m_str.c_str(); }
    std::string const& str() const { return m_str; }

    // Comparisons stop at the first NUL, as strcmp does.
    bool operator==(char const* s) const;
    bool operator==(SString const& s) const { return *this == s.c_str(); }
    bool operator!=(char const* s) const { return !(*this == s); }
    bool operator!=(SString const& s) const { return !(*this == s); }
    bool operator<(char const* s) const;
    bool operator<(SString const& s) const { return *this < s.c_str(); }
    int Compare(char const* s) const;
    int CompareNoCase(char const* s) const;

    SString& operator+=(char const* s) { m_str += s ? s : ""; return *this; }
    SString& operator+=(SString const& s) { m_str += s.m_str; return *this; }
    SString& operator+=(char c) { m_str += c; return *this; }

    // Searches give a 0-based position, or -1 when nothing is found.
    int Find(char const* s) const;
    int Find(char c, int start = 0) const;
    int ReverseFind(char c) const;

    // The character at i; an index out of range traces and gives 0.
    char GetAt(int i) const;
    void SetAt(int i, char c);
    char operator[](int i) const { return GetAt(i); }

    SString Left(int n) const;
    SString Right(int n) const;
    SString Mid(int start, int count) const;
    SString Mid(int start) const;

    int Delete(int index, int count = 1);
    int Replace(char oldChar, char newChar);
    int Replace(char const* oldText, char const* newText);
    int Remove(char c);
    SString& TrimLeft();
    SString& TrimRight();
    SString& MakeLower();
    SString& MakeUpper();

    // printf into the string.
    void Format(char const* format, ...) __attribute__((format(printf, 2, 3)));

private:
    std::string m_str;
};

SString operator+(SString const& a, char const* b);
SString operator+(SString const& a, SString const& b);
SString operator+(char const* a, SString const& b);
SString operator+(char a, SString const& b);
SString operator+(SString const& a, char b);

// Case-insensitive comparisons over ASCII letters. Bytes of 128 and above are
// compared as signed chars, unchanged.
int S_stricmp(char const* a, char const* b);
int S_strnicmp(char const* a, char const* b, int n);
