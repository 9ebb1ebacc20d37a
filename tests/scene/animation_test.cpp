/*
 * Checks the rules that divide one run of frames into named animations, and the clock that plays
 * them. BuildInterpRules fills the list, FindInterpRule and FindInterpKey search it by frame, and
 * InterpFrameAt turns a running clock into a raw and a shown frame. The list tests use the built
 * rules, while the clock tests fill in single rules by hand.
 */
#include "scene/Animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

namespace {

// The list must be declared before total, since members are initialised in order and the
// initialiser of total fills the list. The destructor frees the rules even when an ASSERT leaves
// the test early.
struct Rules {
    InterpRules rules;
    int32_t total = BuildInterpRules(rules);
    ~Rules() { DeleteInterpRules(rules); }
};

}  // namespace

TEST(InterpRules, StandardListChainsTheRanges)
{
    struct Row {
        char const* name;
        int32_t start, end, count, mode;
    };
    Row const rows[] = {
        {"Walk", 0, 0, 12, INTERP_WALK},        {"Idle", 12, 14, 3, INTERP_PINGPONG},
        {"Attack1", 15, 18, 4, 1},              {"Attack2", 19, 24, 6, 1},
        {"Attack3A", 25, 29, 5, 1},             {"Attack3B", 29, 32, 4, 1},
        {"Attack3C", 32, 36, 5, 1},             {"Jump", 37, 43, 7, 1},
        {"Fall", 43, 48, 6, 1},                 {"Recover", 49, 49, 1, 1},
        {"Fling", 50, 54, 5, 1},                {"Die", 55, 58, 4, 1},
    };
    // Frames that close one rule and open the next (29, 32 and 43) count once: the counts add up
    // to 62, less three shared frames makes 59. Walk spans 12 frames though its end is 0.
    Rules r;
    ASSERT_EQ(r.rules.size(), std::size(rows));
    for (size_t i = 0; i < r.rules.size(); ++i) {
        CInterpRule const& rule = *r.rules[i];
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(rule.name, SString(rows[i].name));
        EXPECT_EQ(rule.start, rows[i].start);
        EXPECT_EQ(rule.end, rows[i].end);
        EXPECT_EQ(rule.count, rows[i].count);
        EXPECT_EQ(rule.mode, rows[i].mode);
    }
    EXPECT_EQ(r.total, 59);

    // Rebuilding replaces the list rather than adding to it.
    EXPECT_EQ(BuildInterpRules(r.rules), 59);
    EXPECT_EQ(r.rules.size(), std::size(rows));
}

TEST(InterpRules, FrameAndKeyLookup)
{
    struct Case {
        int32_t frame;
        char const* rule;  // null: none
        char const* key;   // null: not a key
    };
    // Frames 5 and 11 belong to Walk although its end is 0, so the lookup has to go by count
    // there. Keys are the start and end frames only, which is why 11 is none.
    Case const cases[] = {
        {0, "Walk", "Walk"},     {5, "Walk", nullptr},       {11, "Walk", nullptr},
        {12, "Idle", "Idle"},    {13, "Idle", nullptr},      {14, "Idle", "Idle"},
        {29, "Attack3A", "Attack3A"},  // shared frame: the earlier rule wins
        {32, "Attack3B", "Attack3B"},  {43, "Jump", "Jump"}, {49, "Recover", "Recover"},
        {58, "Die", "Die"},      {59, nullptr, nullptr},     {-1, nullptr, nullptr},
    };
    Rules r;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.frame);
        CInterpRule const* rule = FindInterpRule(r.rules, c.frame);
        if (c.rule) {
            ASSERT_NE(rule, nullptr);
            EXPECT_EQ(rule->name, SString(c.rule));
        } else {
            EXPECT_EQ(rule, nullptr);
        }
        CInterpRule const* key = FindInterpKey(r.rules, c.frame);
        if (c.key) {
            ASSERT_NE(key, nullptr);
            EXPECT_EQ(key->name, SString(c.key));
        } else {
            EXPECT_EQ(key, nullptr);
        }
    }
}

TEST(InterpRules, ClockFoldsPingPongRules)
{
    CInterpRule idle;
    idle.start = 12;
    idle.end = 14;
    idle.count = 3;
    idle.mode = INTERP_PINGPONG;
    // Three frames fold into a cycle of 2 * (3 - 1) = 4 steps. Clock 7.9 is step 7, or 3 within
    // the cycle: raw is 12 + 3 = 15, and shown folds back to 12 + (4 - 3) = 13.
    int32_t const expected[] = {12, 13, 14, 13, 12, 13, 14, 13};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(InterpFrameAt(idle, float(i) + 0.5f).shown, expected[i]) << "clock " << i;
    InterpStep step = InterpFrameAt(idle, 7.9f);
    EXPECT_EQ(step.raw, 15);
    EXPECT_EQ(step.shown, 13);

    // A walk rule runs forward through all its frames.
    CInterpRule walk;
    walk.count = 12;
    EXPECT_EQ(InterpFrameAt(walk, 11.99f).shown, 11);
    EXPECT_EQ(InterpFrameAt(walk, 12.0f).shown, 0);
    // Days of playback neither overflow nor stall.
    EXPECT_EQ(InterpFrameAt(walk, 3.0e9f).raw, int32_t(std::fmod(3.0e9, 12.0)));
}

// With one frame the ping-pong cycle is 2 * (1 - 1) = 0 steps long, and an empty rule has no
// frames at all. Neither may be used as a divisor; both stay on their start frame.
TEST(InterpRules, OneFrameRuleStaysOnItsFrame)
{
    CInterpRule recover;
    recover.start = recover.end = 49;
    recover.count = 1;
    recover.mode = INTERP_PINGPONG;
    for (float clock : {0.0f, 1.0f, 2.5f, 1000.0f}) {
        InterpStep step = InterpFrameAt(recover, clock);
        EXPECT_EQ(step.raw, 49);
        EXPECT_EQ(step.shown, 49);
    }
    CInterpRule empty;
    EXPECT_EQ(InterpFrameAt(empty, 5.0f).shown, 0);
}

// Frame i of 32 maps to i * 32 / 12, so frame 3 gives 8. A count of 0 yields 0 instead of a
// division.
TEST(InterpRules, WalkFramesSpreadOverTheCycle)
{
    CInterpRule walk;
    walk.count = 12;
    EXPECT_FLOAT_EQ(WalkCycleFrame(walk, 0, 32), 0.0f);
    EXPECT_FLOAT_EQ(WalkCycleFrame(walk, 3, 32), 8.0f);
    EXPECT_FLOAT_EQ(WalkCycleFrame(walk, 6, 32), 16.0f);
    CInterpRule empty;
    EXPECT_FLOAT_EQ(WalkCycleFrame(empty, 3, 32), 0.0f);
}
