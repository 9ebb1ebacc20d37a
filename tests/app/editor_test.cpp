// The editor: what it counts as visible, and the per-render overlay reset.
#include "app/Editor.h"
#include "app/Misc.h"
#include "mesh/EditGeom.h"
#include "render/LineDraw.h"
#include "scene/EditBase.h"

#include <gtest/gtest.h>

namespace {

// IsVisible combines the item's hidden flag with the editor's layer mask, and either one alone is
// enough to hide the item. A null item counts as not visible, so callers may ask without checking
// first.
TEST(Editor, AnItemIsVisibleWhenNotHiddenAndOnAShownLayer)
{
    CEditor editor;
    CEditGeom item;
    item.SetLayer(5);
    EXPECT_TRUE(editor.IsVisible(&item));

    item.SetFlag(EF_HIDDEN, true);
    EXPECT_FALSE(editor.IsVisible(&item));
    item.SetFlag(EF_HIDDEN, false);

    // Layer numbers wrap at 32: 37 modulo 32 is 5, so this hides the layer the item was put on.
    editor.SetLayerVisibility(37, false);  // layer 5
    EXPECT_FALSE(editor.IsVisible(&item));
    item.SetLayer(6);
    EXPECT_TRUE(editor.IsVisible(&item));
    EXPECT_FALSE(editor.IsVisible(nullptr));
}

TEST(Editor, PosingFollowsTheOptionBytes)
{
    CEditor editor;
    // Nothing hands misc to the editor, so the posing queries reach its option bytes through
    // shared state.
    CMisc misc;
    EXPECT_FALSE(editor.IsPosing());
    misc.options[OP_POSE_BONES_ONLY] = 1;
    EXPECT_FALSE(editor.IsPosingBonesOnly());  // needs posing too
    misc.options[OP_POSING_MODE] = 1;
    EXPECT_TRUE(editor.IsPosing());
    EXPECT_TRUE(editor.IsPosingBonesOnly());
}

TEST(Editor, UpdateEmptiesTheOverlaysAndRenderModeToggles)
{
    CEditor editor;
    // Both draw lists are globals and must hold vertices before Update, or the zero counts
    // afterwards would prove nothing.
    g_LineDraw.Line(CVec3(0, 0, 0), CVec3(1, 0, 0), CVec3(), CVec3(), 0xFFFFFFFF, 0xFFFFFFFF);
    g_DebugDraw.LineDynamic(CVec3(0, 0, 0), CVec3(0, 1, 0), 0xFFFF0000);
    ASSERT_GT(g_LineDraw.GetLineVertexCount(), 0u);
    ASSERT_GT(g_DebugDraw.GetLineVertexCount(), 0u);
    editor.Update();
    EXPECT_EQ(g_LineDraw.GetLineVertexCount(), 0u);
    EXPECT_EQ(g_DebugDraw.GetLineVertexCount(), 0u);

    // Asking for the mode already set switches back to 0. Starting at 0 the two calls give 3, then
    // 0; starting at 3 they give 0, then 3. The mode lives in a global, so it is put back at the
    // end.
    unsigned char before = g_DebugDraw.m_RenderMode;
    editor.SetRenderMode(3);
    EXPECT_EQ(g_DebugDraw.m_RenderMode, before == 3 ? 0 : 3);
    editor.SetRenderMode(3);
    EXPECT_EQ(g_DebugDraw.m_RenderMode, before == 3 ? 3 : 0);
    g_DebugDraw.m_RenderMode = before;
}

} // namespace
