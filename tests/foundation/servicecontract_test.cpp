// Foundation lines the views, tools, meshes and solids lean on.
#include "foundation/Geometry.h"
#include "foundation/NumberText.h"
#include "foundation/SFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

TEST(ServiceContractFoundation, WriteStringEndsEachCallWithOneLineFeed)
{
    // The process id keeps test processes that run at the same time from sharing one file.
    std::string path = "/tmp/morva-contract-" + std::to_string(::getpid()) + ".txt";
    {
        SStdioFile file;
        ASSERT_TRUE(file.Open(path.c_str(), 1));
        file.WriteString("v 1 2 3");
        // An empty string still ends its line, which gives the blank line in the middle of the
        // expected text.
        file.WriteString("");
        file.WriteString("f 1 2 3");
        EXPECT_EQ(file.Close(), 0);
    }
    // Binary mode leaves line ends untranslated, so the comparison sees the exact bytes.
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "v 1 2 3\n\nf 1 2 3\n");
    std::remove(path.c_str());
}

TEST(ServiceContractFoundation, FloatTextKeepsTheAskedSignificantDigits)
{
    // The float nearest to 0.000125 lies slightly above it, so two digits round away from zero to
    // 0.00013 rather than to 0.00012.
    struct Case {
        float v;
        int digits;
        char const* text;
    } const cases[] = {
        {0.1f, 3, "0.1"},          {1.23456f, 3, "1.23"}, {1234567.0f, 3, "1.23e+06"},
        {-0.000125f, 2, "-0.00013"}, {2.0f, 6, "2"},       {0.333333f, 6, "0.333333"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(ToString(c.v, c.digits), c.text) << c.v;
}

TEST(ServiceContractFoundation, PlaneIntersectRefusesNearlyParallelRays)
{
    CPlane ground(CVec3(0, 0, 0), CVec3(0, 1, 0));
    CVec3 hit(7, 7, 7);
    EXPECT_FALSE(ground.Intersect(&hit, CRay(CVec3(0, 1, 0), CVec3(1, 0, 0))));
    // Not exactly parallel: the line would meet the plane at t = -1e12, yet this must count as a
    // miss.
    EXPECT_FALSE(ground.Intersect(&hit, CRay(CVec3(0, 1, 0), CVec3(1, 1e-12f, 0))));
    // Height 2 falls by 1 per unit of t, so t = 2 and x = 2.
    ASSERT_TRUE(ground.Intersect(&hit, CRay(CVec3(0, 2, 0), CVec3(1, -1, 0))));
    EXPECT_NEAR(hit.x, 2.0f, 1e-6f);
    EXPECT_NEAR(hit.y, 0.0f, 1e-6f);
    // Behind the origin counts too.
    ASSERT_TRUE(ground.Intersect(&hit, CRay(CVec3(0, 2, 0), CVec3(0, 1, 0))));
    EXPECT_NEAR(hit.y, 0.0f, 1e-6f);
}

} // namespace
