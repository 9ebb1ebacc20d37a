/*
 * Runs the parsers that turn message text into numbers, points, vectors and matrices through one
 * table of inputs. Small adapters give each parser the same signature and flatten its result into
 * a list of doubles, so a single loop can compare values and check whether the parser asserted.
 * The table separates text that is quietly accepted from text that yields a fallback and an
 * assert.
 */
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
    // 99 is a marker no case expects. For the text "7" the float has to come back as 0, so the
    // parser must write both outputs even when a field is missing.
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

Values Vec2(SString const& s)
{
    CVec2 v = DataToSVector2(s);
    return {v.x, v.y};
}
Values Vec3(SString const& s)
{
    CVec3 v = DataToSVector3(s);
    return {v.x, v.y, v.z};
}
Values Vec2v(SString const& s)
{
    std::vector<CVec2> points{CVec2(9, 9)};  // appended to, never cleared
    DataToSVector2v(s, points);
    Values out;
    for (CVec2 const& p : points) {
        out.push_back(p.x);
        out.push_back(p.y);
    }
    return out;
}
// The diagonal and the translation row: enough to see fields land in order.
Values Matrix(SString const& s)
{
    // Text without exactly sixteen fields is expected to give the identity, which these seven
    // elements show as 1, 1, 1, 0, 0, 0, 1.
    CMat4 m;
    DataToMatrix(s, m);
    return {m.m[0], m.m[5], m.m[10], m.m[12], m.m[13], m.m[14], m.m[15]};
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
    // These are 81 and 83 characters long. The second is about 1e-81, far from too large, and
    // still has to give 0 with an assert.
    std::string const overlong = "1" + std::string(80, '0');
    std::string const longZeros = "0." + std::string(80, '0') + "1";
    // Single numbers may have leading blanks and trailing text, and an empty one is a quiet 0, but
    // Bool takes exactly "0" or "1". In lists a missing field becomes 0 and asserts, while an
    // empty field, as in ",", is a quiet 0. Points and vectors ignore surplus fields. A matrix
    // with a wrong field count is rejected whole, but one bad number among sixteen zeroes just
    // that element.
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

        {"SVector2", Vec2, "0.5,-1.25", {0.5, -1.25}, false},
        {"SVector2", Vec2, "1,2,3,4", {1, 2}, false},
        {"SVector2", Vec2, "1", {1, 0}, true},
        {"SVector2", Vec2, "inf,2", {0, 2}, true},

        {"SVector3", Vec3, "1,2,3,4", {1, 2, 3}, false},
        {"SVector3", Vec3, "1e-3, 2 ,-3", {0.001, 2, -3}, false},
        {"SVector3", Vec3, "1,2", {1, 2, 0}, true},
        {"SVector3", Vec3, "", {0, 0, 0}, true},
        {"SVector3", Vec3, "nan,nan,nan", {0, 0, 0}, true},

        {"SVector2v", Vec2v, "1,2:3,4", {9, 9, 1, 2, 3, 4}, false},
        {"SVector2v", Vec2v, "", {9, 9}, false},
        {"SVector2v", Vec2v, "1,2:", {9, 9, 1, 2, 0, 0}, true},
        {"SVector2v", Vec2v, "5:6,7", {9, 9, 5, 0, 6, 7}, true},

        {"Matrix", Matrix, "2,0,0,0,0,3,0,0,0,0,4,0,5,6,7,8", {2, 3, 4, 5, 6, 7, 8}, false},
        {"Matrix", Matrix, "2,0,0,0,0,3,0,0,0,0,4,0,5,6,7", {1, 1, 1, 0, 0, 0, 1}, true},
        {"Matrix", Matrix, "2,0,0,0,0,3,0,0,0,0,4,0,5,6,7,8,9", {1, 1, 1, 0, 0, 0, 1}, true},
        {"Matrix", Matrix, "", {1, 1, 1, 0, 0, 0, 1}, true},
        {"Matrix", Matrix, "2,0,0,0,0,3,0,0,0,0,4,0,5,6,nan,8", {2, 3, 4, 5, 6, 0, 8}, true},
    };

    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.parser) + "(\"" + c.text + "\")");
        TraceRecorder traces;
        Values got = c.parse(SString(c.text));
        // A fatal check, because the loop below indexes the expected list by the size of the
        // result.
        ASSERT_EQ(got.size(), c.expected.size());
        // Both sides are narrowed to float, since 0.001 as a double differs from the parsed float.
        // Large integers are therefore compared only to float precision: 4294967295 rounds to
        // 4294967296.
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_FLOAT_EQ(static_cast<float>(got[i]), static_cast<float>(c.expected[i])) << "component " << i;
        // The table states whether a case asserts, not how often: "nan,nan,nan" may do so once or
        // three times.
        EXPECT_EQ(traces.Asserts() > 0, c.asserts);
    }
}

} // namespace
