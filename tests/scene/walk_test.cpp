/*
 * Checks a walking skeleton from the bottom up: the triangle solver, the two-bone limbs that use
 * such angles, the eighteen-bone body that holds them, and the walk that poses it. Binding runs in
 * a fixed order: ResetBind gives the bones placeholder positions, SetBind replaces some by name,
 * and FinishBind derives rest positions and limb lengths from the result. SetFrame then writes a
 * pose into the body's own bones, so a test that compares two frames must copy the first before
 * asking for the second.
 */
#include "scene/Walk.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979323846f;

bool Finite(CVec3 const& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Every posed value of every bone.
struct Pose {
    // Six floats a bone, in the order of body.bones, so two poses of one body compare element by
    // element. They are copies and survive the next SetFrame.
    std::vector<float> values;
    explicit Pose(Body const& body)
    {
        for (Bone const* bone : body.bones) {
            for (float v : {bone->localRot, bone->worldAngle, bone->twist, bone->pos.x, bone->pos.y, bone->pos.z})
                values.push_back(v);
        }
    }
};

void ExpectPoseFinite(Body const& body, float t)
{
    for (Bone const* bone : body.bones) {
        EXPECT_TRUE(std::isfinite(bone->localRot) && std::isfinite(bone->worldAngle) && std::isfinite(bone->twist) &&
                    Finite(bone->pos))
            << bone->name.c_str() << " at frame " << t;
    }
}

// A skeleton bound the way RebuildIK binds one with no scene bones.
void BindToNothing(Body& body)
{
    // ResetBind stands bone i at (0, i, 0), and FinishBind measures the limbs from those points,
    // so it has to come second.
    body.ResetBind();
    body.FinishBind();
}

}  // namespace

TEST(SolveTriangle, AnglesSitOppositeTheirSides)
{
    // Component x of the result is the angle opposite a, y the one opposite b, z the one opposite
    // c.
    struct Case {
        float a, b, c;
        CVec3 expected;
    };
    float const right = kPi / 2.0f;
    float const at3 = std::asin(3.0f / 5.0f);  // opposite 3 in a 3-4-5 triangle
    float const at4 = std::asin(4.0f / 5.0f);
    Case const cases[] = {
        {3, 4, 5, {at3, at4, right}},          // longest last
        {5, 3, 4, {right, at3, at4}},          // longest first
        {4, 5, 3, {at4, right, at3}},          // longest in the middle
        {2, 2, 2, {kPi / 3, kPi / 3, kPi / 3}},
        {1, 1, 2, {0, 0, kPi}},  // flat at full stretch
    };
    for (Case const& c : cases) {
        CVec3 r = BoneIK::SolveTriangle(c.a, c.b, c.c);
        SCOPED_TRACE(testing::Message() << c.a << "," << c.b << "," << c.c);
        // Looser than the sum below because an arc cosine is steep near a flat triangle: an error
        // of 1e-7 in the cosine there moves the angle by about 4e-4.
        EXPECT_NEAR(r.x, c.expected.x, 1e-3f);
        EXPECT_NEAR(r.y, c.expected.y, 1e-3f);
        EXPECT_NEAR(r.z, c.expected.z, 1e-3f);
        EXPECT_NEAR(r.x + r.y + r.z, kPi, 1e-5f);
    }
}

TEST(SolveTriangle, SidesThatCannotCloseStayFinite)
{
    // By the cosine rule 1, 3, 1 would need a cosine of (1 + 1 - 9) / 2 = -3.5, which no angle
    // has, and a zero side makes the divisor zero. The answer must still be three finite angles
    // that add up to pi.
    float const sides[][3] = {{1, 3, 1}, {0, 0, 0}, {0, 2, 2}, {2, 0, 2}, {10, 1e-6f, 10}, {0.1f, 0.2f, 0.3f}};
    for (auto const& s : sides) {
        CVec3 r = BoneIK::SolveTriangle(s[0], s[1], s[2]);
        EXPECT_TRUE(Finite(r)) << s[0] << "," << s[1] << "," << s[2];
        EXPECT_NEAR(r.x + r.y + r.z, kPi, 1e-5f);
    }
}

TEST(BoneIK, LengthsFromJointsAndBinds)
{
    BoneIK leg;
    // The middle joint is at (5, 55) from the root and the end at (0, 100): 25 + 3025 = 3050 for
    // the upper bone, 25 + 45 * 45 = 2050 for the lower.
    leg.Init(5, 55, 0, 100);
    EXPECT_NEAR(leg.upperLength, std::sqrt(3050.0f), 1e-4f);
    EXPECT_NEAR(leg.lowerLength, std::sqrt(2050.0f), 1e-4f);
    EXPECT_FLOAT_EQ(leg.totalLength, leg.upperLength + leg.lowerLength);

    // A thigh hanging straight down, a shin bent forward in z; only y and z
    // count.
    Bone foot;
    // The x values differ on purpose, as they must not enter the lengths. The upper bone drops
    // from y 10 to 6, which is 4; the lower drops 3 and moves 4 in z, which is 5.
    leg.upper->bindStart = CVec3(7, 10, 0);
    leg.lower->bindStart = CVec3(-3, 6, 0);
    foot.bindStart = CVec3(0, 3, 4);
    leg.InitFromBind(&foot);
    EXPECT_FLOAT_EQ(leg.upperLength, 4.0f);
    EXPECT_FLOAT_EQ(leg.lowerLength, 5.0f);
    EXPECT_FLOAT_EQ(leg.totalLength, 9.0f);
    EXPECT_FLOAT_EQ(leg.upperOffset, 0.0f);
    EXPECT_FLOAT_EQ(leg.lowerOffset, std::atan2(-4.0f, 3.0f));
}

TEST(BoneIK, TargetBeyondReachStraightensTheLimb)
{
    // Lengths whose squares round badly at full stretch.
    BoneIK limb;
    limb.Init(0.1f, 0.0f, 0.3f, 0.0f);
    Bone end;
    // Far out of reach, exactly at the reach of 0.1 + 0.2, and out of reach up and to one side.
    for (CVec3 target : {CVec3(0, -50, 0), CVec3(0.3f, 0.0f, 0), CVec3(-7, 3, 0)}) {
        end.pos = target;
        limb.PositionIK(0, 0, &end);
        ASSERT_TRUE(std::isfinite(limb.upper->worldAngle) && std::isfinite(limb.lower->worldAngle));
        // Angle 0 points straight down, hence both signs turned. A straight limb has both bones at
        // this angle.
        float base = std::atan2(-target.x, -target.y);
        EXPECT_NEAR(limb.upper->worldAngle, base, 1e-3f);
        EXPECT_NEAR(limb.lower->worldAngle, base, 1e-3f);
        EXPECT_TRUE(Finite(limb.lower->pos));
    }
}

TEST(BoneIK, ReachableTargetBendsByTheTriangle)
{
    // 3-4 limb reaching a point 5 away: the root turns by the angle
    // opposite the lower bone, the lower bone by the one opposite the upper.
    BoneIK limb;
    limb.Init(3, 0, 7, 0);
    Bone end;
    end.pos = CVec3(0, -5, 0);
    limb.PositionIK(0, 0, &end);
    // The target is straight down, so the base angle is 0. The joint between 3 and 4 is a right
    // angle, so the lower bone stands at -0.9273 + 1.5708 = 0.6435, which is asin(3/5).
    EXPECT_NEAR(limb.upper->worldAngle, -std::asin(4.0f / 5.0f), 1e-4f);
    EXPECT_NEAR(limb.lower->worldAngle, std::asin(3.0f / 5.0f), 1e-4f);
    EXPECT_TRUE(Finite(limb.lower->pos));

    // Closer than the lengths allow: raised to their difference.
    end.pos = CVec3(0, 0, 0);
    limb.PositionIK(0, 0, &end);
    // A target on the root gives no direction, so only finiteness is asked for.
    EXPECT_TRUE(std::isfinite(limb.upper->worldAngle) && std::isfinite(limb.lower->worldAngle));
}

TEST(Body, EighteenNamedBonesAtTheirHeights)
{
    Body body;
    char const* names[] = {"ArmLT", "ArmLB", "HandL", "LegLT", "LegLB", "FootL", "ToeL", "Hips", "Shoulders",
                           "Torso", "Head", "LegRT", "LegRB", "FootR", "ToeR", "ArmRT", "ArmRB", "HandR"};
    ASSERT_EQ(body.bones.size(), 18u);
    for (size_t i = 0; i < 18; ++i) {
        EXPECT_EQ(body.bones[i]->name, SString(names[i]));
        // The lookup must give the very bone in the list, not an equal one, since limbs and list
        // share their bones.
        EXPECT_EQ(body.FindBone(names[i]), body.bones[i]);
    }
    EXPECT_EQ(body.FindBone("Tail"), nullptr);
    EXPECT_EQ(body.bones[0], body.armL->upper);
    EXPECT_EQ(body.bones[12], body.legR->lower);
    EXPECT_FLOAT_EQ(body.shoulders->restPos.y, -165.0f);
    EXPECT_FLOAT_EQ(body.head->pos.y, -200.0f);
    EXPECT_NEAR(body.armR->upperLength, std::sqrt(1588.0f), 1e-4f);
}

TEST(Body, BindTakesSceneBonesByName)
{
    Body body;
    body.ResetBind();
    EXPECT_EQ(body.bones[5]->bindStart, CVec3(0, 5, 0));
    EXPECT_EQ(body.bones[5]->bindEnd, CVec3(0, 6, 1));
    body.SetBind("FootR", CVec3(1, 2, 3), CVec3(4, 5, 6));
    // An unknown name must be harmless: the torso below still has its placeholder (0, 9, 0).
    body.SetBind("NoSuchBone", CVec3(9, 9, 9), CVec3(9, 9, 9));
    body.FinishBind();
    EXPECT_EQ(body.footR->bindEnd, CVec3(4, 5, 6));
    EXPECT_EQ(body.footR->restPos, CVec3(1, 2, 3));
    EXPECT_EQ(body.torso->restPos, CVec3(0, 9, 0));
    // The right shin now runs from (y 12) to the foot at (2, 3).
    EXPECT_FLOAT_EQ(body.legR->lowerLength, std::hypot(10.0f, 3.0f));
    EXPECT_FLOAT_EQ(body.anim->stride, 1.2f);
    EXPECT_FLOAT_EQ(body.anim->footLift, -0.2f);
}

TEST(BodyAnim, WalkPoseIsFiniteAndRepeatsWithItsPeriod)
{
    for (bool bound : {false, true}) {
        SCOPED_TRACE(bound ? "bound" : "built-in");
        Body body;
        if (bound)
            BindToNothing(body);
        float const L = body.anim->cycleLength;
        for (float t : {0.0f, 8.0f, 16.0f}) {
            body.anim->SetFrame(t);
            ExpectPoseFinite(body, t);
            Pose pose(body);
            body.anim->SetFrame(t + L);
            // Exact equality, so the frame has to be brought back into the cycle before the pose
            // is computed; the second shift checks that frames below zero wrap too.
            EXPECT_EQ(Pose(body).values, pose.values) << "frame " << t;
            body.anim->SetFrame(t - 2 * L);
            EXPECT_EQ(Pose(body).values, pose.values) << "frame " << t;
        }
        // Every frame of the cycle, fractional ones included.
        for (float t = 0.0f; t < L; t += 0.5f) {
            body.anim->SetFrame(t);
            ExpectPoseFinite(body, t);
        }
    }
}

TEST(BodyAnim, LegsRunHalfACycleApart)
{
    Body body;
    BindToNothing(body);
    // The placeholders put FootL at y 5 and FootR at y 13. The leg bones are left out of the
    // comparison: the left shin now runs from y 4 to 13, the right one only from 12 to 13.
    body.SetBind("FootL", CVec3(0, 13, 0), CVec3(0, 14, 1));  // level with FootR
    body.FinishBind();
    body.anim->SetFrame(0);
    float rightFootAt0 = body.footR->worldAngle;
    float rightToeAt0 = body.toeR->worldAngle;
    CVec3 rightPosAt0 = body.footR->pos;
    body.anim->SetFrame(16);
    EXPECT_FLOAT_EQ(body.footL->worldAngle, rightFootAt0);
    EXPECT_FLOAT_EQ(body.toeL->worldAngle, rightToeAt0);
    EXPECT_EQ(body.footL->pos, rightPosAt0);
    // And the walk really moves: the right foot is elsewhere half a cycle on.
    EXPECT_NE(body.footR->pos.x, rightPosAt0.x);
}

TEST(BodyAnim, HipTwistDrivesShouldersAndHead)
{
    Body body;
    body.anim->SetFrame(0);
    float twist = kPi / 24.0f;
    // The hips are at full twist at frame 0, pi / 24 or 7.5 degrees, and at the opposite extreme
    // half a cycle later.
    EXPECT_FLOAT_EQ(body.hips->twist, twist);
    EXPECT_FLOAT_EQ(body.shoulders->twist, -0.6f * twist);
    EXPECT_FLOAT_EQ(body.head->twist, 0.5f * twist);
    EXPECT_FLOAT_EQ(body.head->localRot, 0.25f * twist);  // relative to an unturned torso
    body.anim->SetFrame(16);
    EXPECT_FLOAT_EQ(body.hips->twist, -twist);
}

TEST(Body, LocalRotationsAreRelativeToTheParentBone)
{
    Body body;
    // Each bone gets its own angle, from 0.1 up to 1.8, so subtracting the wrong parent shows. The
    // hips, eighth in the list, get 0.8 and the torso, tenth, 1.0, which makes the hips' local
    // rotation -0.2.
    float angle = 0.1f;
    for (Bone* bone : body.bones) {
        bone->worldAngle = angle;
        angle += 0.1f;
    }
    body.UpdateLocalRot();
    // The torso is the root, so its local rotation is its world angle unchanged.
    EXPECT_FLOAT_EQ(body.torso->localRot, body.torso->worldAngle);
    EXPECT_FLOAT_EQ(body.hips->localRot, body.hips->worldAngle - body.torso->worldAngle);
    EXPECT_FLOAT_EQ(body.legL->upper->localRot, body.legL->upper->worldAngle - body.hips->worldAngle);
    EXPECT_FLOAT_EQ(body.armR->upper->localRot, body.armR->upper->worldAngle - body.shoulders->worldAngle);
    EXPECT_FLOAT_EQ(body.armR->lower->localRot, body.armR->lower->worldAngle - body.armR->upper->worldAngle);
    EXPECT_FLOAT_EQ(body.footR->localRot, body.footR->worldAngle - body.legR->lower->worldAngle);
    EXPECT_FLOAT_EQ(body.toeL->localRot, body.toeL->worldAngle - body.footL->worldAngle);
    EXPECT_FLOAT_EQ(body.handL->localRot, body.handL->worldAngle - body.armL->lower->worldAngle);
}
