#include "scene/MessageData.h"

#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Values = std::vector<double>;
using Parse = Values (*)(SString const&);

Values Bool(SString const& s) { return {DataToBool(s) ? 1.0 : 0.0}; }
Values Float(SString const& s) { return {DataToFloat(s)}; }
Values S32(SString const& s) { return {static_cast<double>(DataToS32(s))}; }
Values S32AndFloat(SString const& s)
{
    long i = 99;
    float f = 99.0f;
    DataToS32andFloat(s, &i, &f);
    return {static_cast<double>(i), f};
}
Values Point(SString const& s)
{
    CPoint p = DataToCPoint(s);
    return {static_cast<double>(p.x), static_cast<double>(p.y)};
}

struct Case {
    char const* parser;
    Parse parse;
    std::string text;
    Values expected;
    bool asserts;
};

TEST(MessageData, ParsersReadTheTextFormsAndRejectWhatIsNotAFiniteNumber)
{
    std::string const overlong = "1" + std::string(80, '0');
    std::string const longZeros = "0." + std::string(80, '0') + "1";
    Case const cases[] = {
        {"Bool", Bool, "1", {1}, false},
        {"Bool", Bool, "0", {0}, false},
        {"Bool", Bool, "true", {0}, true},
        {"Bool", Bool, "", {0}, true},
        {"Bool", Bool, "1 ", {0}, true},

        {"Float", Float, "2.5", {2.5}, false},
        {"Float", Float, "", {0}, false},
        {"Float", Float, "  -1.25e2xyz", {-125}, false},
        {"Float", Float, "+4", {4}, false},
        {"Float", Float, "1,2,3,4", {1}, false},
        {"Float", Float, "abc", {0}, false},
        {"Float", Float, "nan", {0}, true},
        {"Float", Float, "-inf", {0}, true},
        {"Float", Float, "infinity", {0}, true},
        {"Float", Float, "1e39", {0}, true},
        {"Float", Float, "1e400", {0}, true},
        {"Float", Float, overlong, {0}, true},
        {"Float", Float, longZeros, {0}, true},

        {"S32", S32, "-3", {-3}, false},
        {"S32", S32, "", {0}, false},
        {"S32", S32, "42abc", {42}, false},
        {"S32", S32, " 7", {7}, false},
        {"S32", S32, "2.9", {2}, false},
        {"S32", S32, "-", {0}, false},
        {"S32", S32, "4294967295", {4294967295.0}, false},
        {"S32", S32, "99999999999999999999999", {0}, true},
        {"S32", S32, overlong, {0}, true},

        {"S32andFloat", S32AndFloat, "3,0.5", {3, 0.5}, false},
        {"S32andFloat", S32AndFloat, "-2,nan", {-2, 0}, true},
        {"S32andFloat", S32AndFloat, "7", {7, 0}, true},

        {"CPoint", Point, "10,-20", {10, -20}, false},
        {"CPoint", Point, "1,2,3,4", {1, 2}, false},
        {"CPoint", Point, "5", {5, 0}, true},
        {"CPoint", Point, "", {0, 0}, true},
        {"CPoint", Point, ",", {0, 0}, false},
    };

    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.parser) + "(\"" + c.text + "\")");
        TraceRecorder traces;
        Values got = c.parse(SString(c.text));
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_DOUBLE_EQ(got[i], c.expected[i]) << "component " << i;
        EXPECT_EQ(traces.Asserts() > 0, c.asserts);
    }
}

} // namespace
