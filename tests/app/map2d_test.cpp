// Texture-map views: where UV space lands in the view, points through the
// selected item's texture window, pan and zoom that keep the texel under the
// mouse, the paint drag as the paint box hears it, and views without area.
#include "mesh/ImagePaintBox.h"
#include "scene/ObjProperties.h"

#include "ViewTest.h"

#include <cmath>

namespace {

class Map2D : public ViewTest {
protected:
    // The "Base Colour" view with a 400 x 300 inside.
    CSMap2DView* BaseColour()
    {
        gui->ChangeLayout(5);  // shows the map views, so their words reach them
        gui->freeRect = CRect(0, 0, 1000, 1000);
        auto* v = gui->views[VIEW_FIRST_MAP + 2]->Get2DMapView();
        v->SetDimension(CVec4(0, 0, 0.402f, 0.302f));
        return v;
    }
    static CVec2 Pos(CS2DView* v, CPoint const& p)
    {
        CVec2 uv(-9, -9);
        v->Get2DPos(&uv, p);
        return uv;
    }
    void SetWindow(CEditItem* item, CVec4 const& w)
    {
        CObjProperties& p = item->GetProperties();
        p.SetOPF(OPF_TEXTURE_BASE_U, w.x);
        p.SetOPF(OPF_TEXTURE_BASE_V, w.y);
        p.SetOPF(OPF_TEXTURE_END_U, w.z);
        p.SetOPF(OPF_TEXTURE_END_V, w.w);
    }
};

void ExpectNear(CVec2 const& a, CVec2 const& b, char const* what)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
}

TEST_F(Map2D, TheUnitSquareFitsTheSmallerSideAboutTheCentre)
{
    CSMap2DView* v = BaseColour();
    ASSERT_EQ(v->GetActiveRect().Width(), 400);
    ASSERT_EQ(v->GetActiveRect().Height(), 300);
    EXPECT_EQ(v->Get2DDimension(), 300.0f);
    CPoint const c = v->GetViewCenter();
    ExpectNear(v->Get2DCenter(), CVec2(float(c.x) - 150, float(c.y) - 150), "corner");
    ExpectNear(Pos(v, CPoint(c.x - 150, c.y - 150)), CVec2(0, 0), "corner point");
    ExpectNear(Pos(v, CPoint(c.x + 150, c.y)), CVec2(1, 0.5f), "right edge");
    EXPECT_EQ(v->name, "Base Colour");
    EXPECT_EQ(v->mapKind, (unsigned long)MM_BASECOLOUR) << "the view shows another slot";
}

TEST_F(Map2D, PointsAreRelativeToTheTextureWindowExceptOnTheMorvaMap)
{
    CSMap2DView* v = BaseColour();
    CEditItem* item = AddSelected({});
    SetWindow(item, CVec4(0.25f, 0.25f, 0.75f, 0.75f));
    CPoint const c = v->GetViewCenter();
    CPoint const corner(c.x - 150, c.y - 150);
    gpPaintBox->activeTexture = 4;
    ExpectNear(Pos(v, corner), CVec2(0, 0), "Morva map: straight");
    gpPaintBox->activeTexture = 3;
    ExpectNear(Pos(v, corner), CVec2(-0.5f, -0.5f), "window");
    ExpectNear(Pos(v, c), CVec2(0.5f, 0.5f), "window centre");
    // A window of no width puts every point at u = 0.
    SetWindow(item, CVec4(0.3f, 0.0f, 0.3f, 1.0f));
    for (CPoint const p : {corner, c, CPoint(c.x + 100, c.y + 20)})
        EXPECT_EQ(Pos(v, p).x, 0.0f);
}

TEST_F(Map2D, ZoomKeepsTheTexelUnderThePointAndStaysInRange)
{
    CSMap2DView* v = BaseColour();
    CPoint const p(v->GetViewCenter().x + 70, v->GetViewCenter().y - 40);
    CVec2 const before = Pos(v, p);
    v->ExecuteAction("Zoom", "2,"+ std::to_string(p.x) + "," + std::to_string(p.y));
    EXPECT_EQ(v->zoom, 2.0f);
    ExpectNear(Pos(v, p), before, "after zoom");
    struct Case {
        float wheel, zoom;
    } const wheels[] = {{1, 1.25f}, {-2, 0.5f}, {-4, 0.1f}, {-40, 0.1f}};
    for (Case const& w : wheels) {
        v->zoom = 1.0f;
        v->OnMouseWheel(w.wheel, p);
        EXPECT_NEAR(v->zoom, w.zoom, 1e-6f) << w.wheel;
        EXPECT_TRUE(std::isfinite(Pos(v, p).x)) << w.wheel;
    }
    v->zoom = 1.0f;
    for (char const* word : {"0,10,10", "-3,10,10", "nan,10,10", "7"}) {
        v->ExecuteAction("Zoom", word);
        EXPECT_EQ(v->zoom, 1.0f) << word;
    }
    v->ExecuteAction("Zoom", "1e9,10,10");
    EXPECT_EQ(v->zoom, 1000.0f);
    // "Reset:View" puts the placement back.
    v->centre = CVec2(0.1f, 0.9f);
    v->ExecuteAction("Reset", "View");
    EXPECT_EQ(v->zoom, 1.0f);
    ExpectNear(v->centre, CVec2(0.5f, 0.5f), "reset centre");
}

TEST_F(Map2D, ZoomAndPanDragsMoveThePlacement)
{
    gui->ChangeLayout(5);
    gui->ComputeLayout();
    CSMap2DView* v = gui->views[VIEW_FIRST_MAP + 2]->Get2DMapView();
    CRect const r = v->GetActiveRect();
    CPoint const c((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    // A drag of 200 pixels down in one event would zero the zoom.
    SetTool(23);
    Drag(c, {CPoint(c.x, c.y + 200)});
    EXPECT_NEAR(v->zoom, 0.1f, 1e-6f);
    v->zoom = 1.0f;
    log.clear();
    SetTool(21);
    CVec2 const under = Pos(v, c);
    Drag(c, {CPoint(c.x + 20, c.y + 10)});
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], "View:Base Colour START|Pan");
    // The texel that was under the press is under the release.
    ExpectNear(Pos(v, CPoint(c.x + 20, c.y + 10)), under, "pan");
}

TEST_F(Map2D, APaintDragMakesThePaintToolCurrentAndSendsTexturePoints)
{
    gui->ChangeLayout(5);
    gui->ComputeLayout();
    Listen("ToolManager");
    AddSelected({});
    CSMap2DView* v = gui->views[VIEW_FIRST_MAP + 2]->Get2DMapView();
    CRect const r = v->GetActiveRect();
    CPoint const c((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    SetTool(1);  // Create Lathe paints when it is over a map
    Drag(c, {CPoint(c.x + 10, c.y)});
    EXPECT_EQ(Shape({"PaintBox Paint|"}),
              Log({"ToolManager SetTool|tPaint", "PaintBox SetActiveTexture|3", "PaintBox START|Paint",
                   "PaintBox Paint|*", "PaintBox Paint|*", "PaintBox END|Paint"}));
    EXPECT_EQ(log[3], "PaintBox Paint|0.5,0.5");
    EXPECT_EQ(gui->singleView, v);
    // With a paint tool already current there is nothing to switch.
    log.clear();
    SetTool(17);
    Drag(c, {});
    EXPECT_EQ(Shape({"PaintBox Smooth|"}), Log({"PaintBox SetActiveTexture|3", "PaintBox START|Smooth",
                                                "PaintBox Smooth|*", "PaintBox END|Smooth"}));
}

// Counts the device's draws.
void CountDraws(SGLCall const& call, void* context)
{
    if (call.op == SGLCall::DRAW_PRIMITIVE_UP || call.op == SGLCall::DRAW_INDEXED_PRIMITIVE_UP)
        ++*static_cast<int*>(context);
}

TEST_F(Map2D, AViewWithoutAreaPlacesAndDrawsNothing)
{
    CSMap2DView* v = BaseColour();
    v->SetDimension(CVec4(0.2f, 0, 0.2f, 0.5f));
    EXPECT_EQ(v->Get2DDimension(), 0.0f);
    CVec2 uv(7, 7);
    v->Get2DPos(&uv, CPoint(200, 100));
    ExpectNear(uv, CVec2(7, 7), "untouched");
    int draws = 0;
    gD3D->SetCallHook(CountDraws, &draws);
    v->RenderViewActive();
    gD3D->SetCallHook(nullptr, nullptr);
    EXPECT_EQ(draws, 0);
    EXPECT_GT(g_tex_size, 0);
}

} // namespace
