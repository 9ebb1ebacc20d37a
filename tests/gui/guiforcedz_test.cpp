// A forced depth-write value wins over the GUI primitives' own: what reaches
// the device while each primitive draws.
#include "gui/GUIRectManager.h"
#include "gui/GUIRenderPrimitives.h"

#include "support/GuiTestFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The depth-write values the device was given.
std::vector<uint32_t> DepthWrites(RecordingDevice const& rec)
{
    // Keeps call order and repeated values, so a primitive that sets the state twice is checked
    // both times.
    std::vector<uint32_t> values;
    for (SGLCall const& c : rec.calls)
        if (c.op == SGLCall::RENDER_STATE && c.a == D3DRS_ZWRITEENABLE)
            values.push_back(c.b);
    return values;
}

TEST(GuiForcedDepth, AForcedValueReachesTheDeviceInPlaceOfThePrimitivesOwn)
{
    CGUIRectManager gui;
    // The primitives take no manager as a parameter, so the global pointer is turned to the local
    // one for the test. It and the skin fields are saved here and put back at the end, for the
    // sake of later tests.
    CGUIRectManager* const savedGui = gpGUIRectManager;
    gpGUIRectManager = &gui;
    SGLTexture* const savedSkin = gGUIRenderManager.skin;
    uint32_t const savedW = gGUIRenderManager.skinWidth, savedH = gGUIRenderManager.skinHeight;
    float const savedInv = gGUIRenderManager.invSkinWidth;
    SGLTexture* skin = CreateTexture(CPoint(64, 64));
    ASSERT_NE(skin, nullptr);
    gGUIRenderManager.skin = skin;
    // The inverse width is a separate field and has to be kept in step with the width by hand.
    gGUIRenderManager.skinWidth = gGUIRenderManager.skinHeight = 64;
    gGUIRenderManager.invSkinWidth = 1.0f / 64;

    GUIRenderManager& g = gGUIRenderManager;
    CVec2 const at(10, 10), size(40, 30);
    struct Draw {
        char const* what;
        std::function<void()> draw;
        uint32_t own;  // the value it sets of itself
    } const draws[] = {
        {"textured quad", [&] { g.RenderPlainTex(at, size, CVec2(0, 0), CVec2(0.5f, 0.5f)); }, 0},
        {"icon", [&] { g.RenderIcon(at, CPoint(1, 1), CPoint(16, 16)); }, 0},
        {"border", [&] { g.RenderBorder(at, size, CPoint(0, 0), CPoint(24, 24), 0); }, 0},
        {"inner border", [&] { g.RenderInnerBorder(at, size, CPoint(0, 0), CPoint(24, 24), 2); }, 0},
        {"horizontal gradient", [&] { g.RenderRectH(at, 40, 30, 0xFFFF0000, 0xFF0000FF); }, 1},
    };
    for (Draw const& d : draws) {
        // -1 means nothing is forced. Trying both 0 and 1 gives every primitive a value that
        // contradicts its own, which a test with one forced value would miss for some.
        for (long forced : {-1L, 0L, 1L}) {
            SCOPED_TRACE(std::string(d.what) + (forced < 0 ? ", nothing forced" : ", forced to ") +
                         (forced < 0 ? "" : std::to_string(forced)));
            RecordingDevice rec;
            if (forced >= 0)
                gui.ForceZ(uint32_t(forced));
            // Drops what was sent before the primitive draws, so the values collected below come
            // from the draw itself.
            rec.calls.clear();
            d.draw();
            std::vector<uint32_t> const values = DepthWrites(rec);
            // Without this the loop below would pass on an empty list.
            ASSERT_FALSE(values.empty());
            for (uint32_t v : values)
                EXPECT_EQ(v, forced >= 0 ? uint32_t(forced) : d.own);
            EXPECT_FALSE(rec.Draws().empty());
            // The manager outlives the pass, so a value still forced would spoil the next
            // primitive's unforced one.
            gui.ReleaseZ();
        }
    }

    gGUIRenderManager.skin = savedSkin;
    gGUIRenderManager.skinWidth = savedW;
    gGUIRenderManager.skinHeight = savedH;
    gGUIRenderManager.invSkinWidth = savedInv;
    // Released after the global has its old skin back, so the render manager doesn't keep a
    // pointer to a texture given up here.
    skin->Release();
    gpGUIRectManager = savedGui;
}

} // namespace
