// What a view is before its kind names it. Its stencil mask and debug
// counters are checked by what they draw (viewbase_gltest.cpp).
#include "gui/GUIRenderPrimitives.h"
#include "gui/Text.h"

#include "ViewTest.h"
#include "support/GuiTestFiles.h"

#include <string>
#include <vector>

namespace {

using ViewHelpers = ViewTest;

// A view of no kind.
class BareView : public CSView {
public:
    explicit BareView(SString const& rectName) : CSView(rectName) {}
    void PrepareForRender() override {}
    void RenderViewBase() override {}
    void RenderViewActive() override {}
    void Init(int vp) override { viewport = vp; }
};

TEST_F(ViewHelpers, ANewViewIsCalledViewWithItsCountsAtZero)
{
    for (char const* rectName : {"", "Bare"}) {
        BareView fresh(rectName);
        EXPECT_EQ(fresh.name, "View") << rectName;
        EXPECT_EQ(fresh.renderFrameCount + fresh.baseCount + fresh.activeCount + fresh.guiCount, 0u);
        EXPECT_EQ(fresh.clearedWord, 0u);
        EXPECT_EQ(fresh.children.GetSize(), 9) << "the corner controls";
    }
}

} // namespace
