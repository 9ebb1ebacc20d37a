// The frame drawn whole at once, before a question blocks: a whole render
// outside the idle step, never a second one inside a render (a question
// asked while the frame is drawn).
#include "platform/GLApp.h"
#include "render/FrameDamage.h"

#include <gtest/gtest.h>

namespace {

// Counts its renders; one may ask, as a question asked inside it would, for
// the frame drawn whole again.
class CountingApp : public CGLApp {
public:
    long Render() override
    {
        ++renders;
        wholeFromRender = gFrame.WholePending();
        if (askInside)
            drawnInside = DrawWholeNow();
        return 0;
    }
    void RenderImmediate() override { Render3DEnvironment(); }

    int renders = 0;
    bool askInside = false, drawnInside = true, wholeFromRender = false;
};

TEST(GLApp, DrawingWholeAtOnceRendersWholeAndNeverInsideARender)
{
    gFrame.Reset();
    CountingApp app;
    EXPECT_TRUE(app.DrawWholeNow());
    EXPECT_EQ(app.renders, 1);
    EXPECT_TRUE(app.wholeFromRender) << "the render was not asked to draw the frame whole";

    app.askInside = true;
    EXPECT_TRUE(app.DrawWholeNow());
    EXPECT_EQ(app.renders, 2) << "a render was entered from inside itself";
    EXPECT_FALSE(app.drawnInside);
    gFrame.Reset();
}

} // namespace
