/*
 * Checks number formatting and trace output against exact strings. The number tests compare
 * returned text with literals, and one repeats this under a decimal-comma locale. The trace tests
 * create a TraceRecorder before they emit anything, then read the captured lines back from it.
 */
#include "foundation/NumberText.h"
#include "foundation/Trace.h"
#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

TEST(NumberText, FormsTable)
{
    // The second argument counts significant digits, so 1234.5 with 3 needs exponent form,
    // 1.23e+03, while 100 with 3 still fits as plain text.
    struct {
        SString text;
        const char* expected;
    } const cases[] = {
        {ToString(1.5f, 3), "1.5"},
        {ToString(100.0f, 3), "100"},
        {ToString(1234.5f, 3), "1.23e+03"},
        {ToString(-0.25f, 2), "-0.25"},
        {ToString(1e-7f, 3), "1e-07"},
        {ToString(3.0e12f, 6), "3e+12"},
        {ToString(0.1f, 6), "0.1"},
        {ToString(2.0 / 3.0), "0.667"},
        {ToString(-7L), "-7"},
        {ToString(42), "42"},
        {ToString(4000000000UL), "4000000000"},
        {Bool2CString(false), "0"},
        {Bool2CString(true), "1"},
        {ToReadableString(2.5f), "2.5"},
        {ToReadableString(3.0f), "3"},
        {ToReadableString(-1.25f), "-1.25"},
        {ToReadableString(0.05f), "0.05"},
        {ToReadableString(0.0f), "0"},
        {ToReadableString(123456.0f), "123456"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.text.c_str(), c.expected);

    char buffer[32];
    // The 16 does not act as a radix here: in base 16 the text would be -f, but decimal -15 is
    // expected.
    EXPECT_STREQ(_ltoa(-15, buffer, 16), "-15");
}

TEST(NumberText, IgnoresTheUserLocale)
{
    // A locale with a decimal comma must not reach command text.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string behind the returned pointer.
    std::string saved = old ? old : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma installed";
    EXPECT_STREQ(ToString(1.5f, 3).c_str(), "1.5");
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(Trace, AssertionTracesFileAndLineAndContinues)
{
    TraceRecorder trace;
    bool after = false;
    // Must stay directly above the next line, whose __LINE__ - 1 has to name this one.
    SASSERT(1 + 1 == 3);
    const int line = __LINE__ - 1;
    after = true;
    EXPECT_TRUE(after);
    ASSERT_EQ(trace.Lines().size(), 1u);
    EXPECT_EQ(trace.Lines()[0], "Assert: tests/foundation/numbertext_test.cpp " + std::to_string(line));
    EXPECT_FALSE(SAssertFailedLine("x.cpp", 42));
    EXPECT_EQ(trace.Lines().back(), "Assert: x.cpp 42");
}

TEST(Trace, LongTextIsWrittenWhole)
{
    TraceRecorder trace;
    std::string longText(5000, 'q');
    CX_Trace("%s", longText.c_str());
    STrace("100%% sure");
    ASSERT_EQ(trace.Lines().size(), 2u);
    EXPECT_EQ(trace.Lines()[0], longText);
    EXPECT_EQ(trace.Lines()[1], "100% sure");
}

} // namespace
