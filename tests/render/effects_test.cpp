// The effect layer stays off: asking for the effect is a traced mistake.
#include "render/Effects.h"

#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

TEST(Effects, EffectIsNeverHandedOutAndTheSetIsASingleton)
{
    TraceRecorder trace;
    ASSERT_FALSE(gUseShaders);
    EXPECT_EQ(GetEffect(), nullptr);
    EXPECT_EQ(trace.Asserts(), 1);

    {
        CEffects effects;
        EXPECT_EQ(CEffects::Get(), &effects);
        effects.OnLostDevice();
        effects.OnResetDevice();
        EXPECT_EQ(trace.Asserts(), 1);
        CEffects second;
        EXPECT_EQ(trace.Asserts(), 2);
    }
    EXPECT_EQ(CEffects::Get(), nullptr);
}
