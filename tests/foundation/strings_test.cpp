/*
 * Exercises the string, array, map, rectangle and runtime helpers mainly at their edges: empty
 * text, negative or oversized indexes, and buffers that are too small. String edits run through a
 * table of lambdas, while the other tests call one operation after another on a few shared
 * objects. Where a bad call has to be reported, a TraceRecorder is created first and its Asserts()
 * total is read afterwards. That total accumulates through a test, so the expected numbers depend
 * on the order of the calls.
 */
#include "foundation/XCompat.h"
#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// One table row: op gets an SString built from input, and the string it returns is compared with
// expected. Replace, Remove and Delete edit in place and return a number, so their lambdas return
// s afterwards.
struct StringCase {
    const char* name;
    const char* input;
    std::function<SString(SString)> op;
    const char* expected;
};

TEST(SString, PiecesAndEditsTable)
{
    // Bad positions are clamped, not refused: Mid(-3, 2) of "abcdef" starts at 0 and gives "ab",
    // and Delete(-1, 1) of "abc" leaves "bc". Negative counts differ by method: Mid gives an empty
    // string, but Left(-1) gives the whole one.
    const StringCase cases[] = {
        {"Mid past end", "abcdef", [](SString s) { return s.Mid(2, 100); }, "cdef"},
        {"Mid at length", "abcdef", [](SString s) { return s.Mid(6, 1); }, ""},
        {"Mid beyond length", "abcdef", [](SString s) { return s.Mid(7, 1); }, ""},
        {"Mid negative start", "abcdef", [](SString s) { return s.Mid(-3, 2); }, "ab"},
        {"Mid negative count", "abcdef", [](SString s) { return s.Mid(1, -2); }, ""},
        {"Mid(start) negative", "abcdef", [](SString s) { return s.Mid(-1); }, "abcdef"},
        {"Mid(start) past end", "abc", [](SString s) { return s.Mid(9); }, ""},
        {"Mid of empty", "", [](SString s) { return s.Mid(0, 3); }, ""},
        {"Right too long", "abc", [](SString s) { return s.Right(10); }, "abc"},
        {"Right two", "abc", [](SString s) { return s.Right(2); }, "bc"},
        {"Left too long", "abc", [](SString s) { return s.Left(10); }, "abc"},
        {"Left zero", "abc", [](SString s) { return s.Left(0); }, ""},
        {"Left negative", "abc", [](SString s) { return s.Left(-1); }, "abc"},
        {"TrimRight all space", " \t\n", [](SString s) { return s.TrimRight(); }, ""},
        {"TrimLeft", "\t x ", [](SString s) { return s.TrimLeft(); }, "x "},
        {"Trim keeps UTF-8", "\xc3\xa9 ", [](SString s) { return s.TrimRight().TrimLeft(); }, "\xc3\xa9"},
        {"MakeLower ASCII only", "AbC\xc3\x89", [](SString s) { return s.MakeLower(); }, "abc\xc3\x89"},
        {"Replace chars", "banana", [](SString s) { s.Replace('a', 'b'); return s; }, "bbnbnb"},
        {"Remove chars", "banana", [](SString s) { s.Remove('n'); return s; }, "baaa"},
        {"Delete past end", "abc", [](SString s) { s.Delete(10, 2); return s; }, "abc"},
        {"Delete negative index", "abc", [](SString s) { s.Delete(-1, 1); return s; }, "bc"},
        {"Delete runs past end", "abcdef", [](SString s) { s.Delete(4, 10); return s; }, "abcd"},
        {"operator+ orders", "b", [](SString s) { return 'a' + s + "c" + SString("d") + 'e'; }, "abcde"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.op(SString(c.input)).c_str(), c.expected) << c.name;
}

TEST(SString, SearchesAndResults)
{
    EXPECT_EQ(SString("").Find('x'), -1);
    EXPECT_EQ(SString("a/b/c").ReverseFind('/'), 3);
    // Starting at 2 skips the slash at 1, and the result still counts from the start of the
    // string. A start past the end finds nothing, and a negative one searches from 0.
    EXPECT_EQ(SString("a/b/c").Find('/', 2), 3);
    EXPECT_EQ(SString("a/b/c").Find('/', 99), -1);
    EXPECT_EQ(SString("a/b/c").Find('/', -5), 1);
    EXPECT_EQ(SString("hello").Find("ll"), 2);
    EXPECT_EQ(SString("hello").Find("xyz"), -1);

    SString s("banana");
    // Replace and Remove return how many characters they hit, but Delete returns the length that
    // is left: 3 when nothing is cut, then 2.
    EXPECT_EQ(s.Replace('a', 'b'), 3);
    SString r("banana");
    EXPECT_EQ(r.Remove('n'), 2);
    SString d("abc");
    EXPECT_EQ(d.Delete(10, 2), 3);
    EXPECT_EQ(d.Delete(-1, 1), 2);
}

TEST(SString, ComparisonsAndCase)
{
    EXPECT_EQ(SString("abc").CompareNoCase("ABC"), 0);
    EXPECT_LT(SString("abc").CompareNoCase("abd"), 0);
    EXPECT_EQ(S_strnicmp("abcX", "ABCy", 3), 0);
    EXPECT_EQ(S_strnicmp("abc", "xyz", 0), 0);
    // The comparison ends at the terminator, so a count of 10 is fine for two-character strings;
    // against "ABC" the terminator meets the C and they differ.
    EXPECT_EQ(S_strnicmp("ab", "AB", 10), 0);
    EXPECT_NE(S_strnicmp("ab", "ABC", 10), 0);
    // Bytes of 128 and above compare as negative values, below every ASCII letter.
    EXPECT_LT(S_stricmp("\xc3\xa9", "a"), 0);
    EXPECT_EQ(S_stricmp("\xc3\xa9T\xc3\xa9", "\xc3\xa9t\xc3\xa9"), 0);
    EXPECT_TRUE(SString("Abc") < "abc");  // byte order, case-sensitive
    EXPECT_TRUE(SString("abc") == "abc");
    EXPECT_FALSE(SString("abc") == "abcd");
}

TEST(SString, OutOfRangeAccessTracesAndIsSafe)
{
    TraceRecorder trace;
    SString s("abc");
    // Index 3 is one past the last character. This call, GetAt(-1) and Right(-1) add one assert
    // each, and the valid GetAt(2) must leave the total at 3.
    EXPECT_EQ(s.GetAt(3), 0);
    EXPECT_EQ(s.GetAt(-1), 0);
    EXPECT_STREQ(s.Right(-1).c_str(), "");
    EXPECT_EQ(trace.Asserts(), 3);
    EXPECT_EQ(s.GetAt(2), 'c');
    EXPECT_EQ(trace.Asserts(), 3);
}

TEST(SArray, GrowRemoveCopyAndBounds)
{
    TraceRecorder trace;
    SArray<int, int> a;
    EXPECT_EQ(a.Add(7), 0);
    EXPECT_EQ(a.Add(8), 1);

    SArray<int, int> g;
    // Growing an empty array to hold index 5 makes six elements, with zeros in the gap, and
    // returns a pointer to the stored one.
    int* slot = g.SetAtGrow(5, 42);
    ASSERT_EQ(g.GetSize(), 6);
    EXPECT_EQ(*slot, 42);
    EXPECT_EQ(g[0], 0);
    EXPECT_EQ(g[5], 42);

    g.RemoveAt(1, 2);
    EXPECT_EQ(g.GetSize(), 4);
    EXPECT_EQ(trace.Asserts(), 0);

    // Out of range: traced, nothing touched.
    g.RemoveAt(3, 5);
    g.RemoveAt(-1, 1);
    // RemoveAt(3, 5) starts inside the four elements but runs past them; it is refused whole, so
    // element 3 stays.
    EXPECT_EQ(g.GetSize(), 4);
    EXPECT_EQ(g.SetAtGrow(-2, 1), nullptr);
    EXPECT_EQ(g.GetAt(4), 0);
    g[100] = 9;  // lands in the spare element, not past the array
    EXPECT_EQ(g.GetAt(-1), 0);
    // One assert each from the two RemoveAt calls, SetAtGrow(-2, 1), GetAt(4), g[100] and
    // GetAt(-1).
    EXPECT_EQ(trace.Asserts(), 6);

    SArray<SString, SString const&> src, dst;
    src.Add("x");
    src.Add("y");
    dst.Add("old");
    dst.Add("old");
    dst.Add("old");
    // Copy replaces the contents, so three old elements shrink to two.
    dst.Copy(src);
    ASSERT_EQ(dst.GetSize(), 2);
    EXPECT_STREQ(dst[1].c_str(), "y");
}

TEST(SMap, FirstValueWins)
{
    SMap<SString, char const*, long, long> m;
    long v = -1;
    EXPECT_FALSE(m.Lookup("a", v));
    // A failed lookup leaves the output variable as it was.
    EXPECT_EQ(v, -1);
    m.SetAt("a", 1);
    m.SetAt("a", 2);
    EXPECT_TRUE(m.Lookup("a", v));
    EXPECT_EQ(v, 1);
    EXPECT_FALSE(m.Lookup("A", v));  // case-sensitive keys
}

TEST(WinGeometry, RectsAndShims)
{
    CRect r(CPoint(10, 20), CSize(5, 6));
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 15);
    EXPECT_EQ(r.bottom, 26);
    // Zero width is enough to make a rectangle empty, even with a height of 5.
    CRect e(0L, 0L, 0L, 5L);
    EXPECT_TRUE(IsRectEmpty(&e));
    EXPECT_FALSE(IsRectEmpty(&r));
    EXPECT_TRUE(r != e);
    CSize d = CPoint(5, 9) - CPoint(2, 3);
    EXPECT_EQ(d.cx, 3);
    EXPECT_EQ(d.cy, 6);

    CRect kept(1L, 2L, 3L, 4L);
    GetWindowRect(SGetMainWnd(), &kept);
    GetClientRect(nullptr, &kept);
    EXPECT_TRUE(kept == CRect(1L, 2L, 3L, 4L));
    EXPECT_EQ(GetAsyncKeyState(16), 0);
}

TEST(XCompat, StringCbCopyNeverOverruns)
{
    TraceRecorder trace;
    char buffer[8];
    // The filler makes any write beyond the given size of 4 visible at buffer[4].
    std::memset(buffer, 'z', sizeof buffer);
    StringCbCopyA(buffer, 4, "abc");
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(trace.Asserts(), 0);

    std::memset(buffer, 'z', sizeof buffer);
    StringCbCopyA(buffer, 4, "abcdef");
    EXPECT_EQ(trace.Asserts(), 1);
    EXPECT_EQ(buffer[4], 'z');  // nothing written past size
    EXPECT_EQ(std::strlen(buffer), 3u);
}

TEST(XCompat, WorkingFolder)
{
    char buffer[4096];
    EXPECT_GT(std::strlen(S_getcwd(buffer, sizeof buffer)), 0u);
    // Neither character is a terminator, so an empty result cannot come from the initial contents.
    char tiny[2] = {'x', 'x'};
    EXPECT_STREQ(S_getcwd(tiny, sizeof tiny), "");  // too small: empty, not garbage
}

} // namespace
