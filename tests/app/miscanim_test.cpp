#include "app/Misc.h"
#include "scene/Walk.h"

#include <gtest/gtest.h>

TEST(MiscAnimation, RebuildIKMakesTheRulesAndBindsTheWalk)
{
    CMisc misc;
    ASSERT_NE(gBody, nullptr);
    EXPECT_EQ(misc.GetInterpRule(0), nullptr);
    misc.RebuildIK();
    EXPECT_EQ(misc.frameTotal, 59);
    ASSERT_NE(misc.GetInterpRule(29), nullptr);
    EXPECT_EQ(misc.GetInterpRule(29)->name, SString("Attack3A"));
    SString name;
    EXPECT_TRUE(misc.IsInterpKey(29, name));
    EXPECT_EQ(name, SString("Attack3A"));
    name = "unchanged";
    EXPECT_FALSE(misc.IsInterpKey(5, name));
    EXPECT_EQ(name, SString("unchanged"));
    EXPECT_FLOAT_EQ(gBody->anim->stride, 1.2f);
}

TEST(MiscAnimation, AdvancePlaysTheCurrentRule)
{
    CMisc misc;
    misc.RebuildIK();
    // Idle ping-pongs: one frame per sixth of a second.
    misc.currentFrame = 12;
    std::vector<int32_t> frames;
    for (int i = 0; i < 6; ++i) {
        misc.Advance(1.0f / 6.0f + 1e-4f);
        frames.push_back(misc.currentFrame);
    }
    EXPECT_EQ(frames, (std::vector<int32_t>{13, 14, 13, 12, 13, 14}));

    // A tick that does not reach the next whole frame changes nothing.
    int32_t before = misc.lastFrame;
    misc.Advance(0.01f);
    EXPECT_EQ(misc.lastFrame, before);

    // The one-frame "Recover" holds its frame.
    misc.currentFrame = 49;
    for (int i = 0; i < 4; ++i) {
        misc.Advance(0.5f);
        EXPECT_EQ(misc.currentFrame, 49);
    }

    // Past the last rule nothing plays.
    misc.currentFrame = 70;
    misc.Advance(1.0f);
    EXPECT_EQ(misc.currentFrame, 70);
}

TEST(MiscAnimation, WalkFramesPoseTheSkeleton)
{
    CMisc misc;
    misc.RebuildIK();
    misc.CurrentFrame(0);
    float twistAt0 = gBody->hips->twist;
    misc.CurrentFrame(6);  // half-way through the cycle
    EXPECT_EQ(misc.currentFrame, 6);
    EXPECT_FLOAT_EQ(gBody->hips->twist, -twistAt0);
    // A keyed frame leaves the walk as it was.
    misc.CurrentFrame(13);
    EXPECT_FLOAT_EQ(gBody->hips->twist, -twistAt0);
}
