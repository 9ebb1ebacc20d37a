// Texture-map views: where UV space lands in the view, points through the
// selected item's texture window, pan and zoom that keep the texel under the
// mouse, the paint drag as the paint box hears it and paints it, and views
// without area.
#include "mesh/Brush.h"
#include "mesh/ImagePaintBox.h"
#include "mesh/ImageSet.h"
#include "render/BitmapFile.h"
#include "scene/Material.h"
#include "scene/ObjProperties.h"

#include "ViewTest.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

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

// The real paint box hears the view's drags and paints a grey map.
class Map2DPaint : public Map2D {
protected:
    static constexpr int kSide = 256;
    void SetUp() override
    {
        Map2D::SetUp();
        char pattern[] = "/tmp/morva-map2d-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        std::string const grey = (folder / "grey.bmp").string();
        std::vector<unsigned char> bytes(size_t(BmpRowBytes(kSide)) * kSide, 100);
        ASSERT_TRUE(WriteBMP(grey.c_str(), bytes.data(), kSide, kSide, BmpRowBytes(kSide)));
        map = g_imageset.CndLoad(grey.c_str(), grey.c_str());
        ASSERT_EQ(g_imageset.GetName(map), g_imageset.ClipFileName(grey.c_str()));
        item = AddSelected({});
        Listen("PaintBox")->onAction = [](SString const& a, SString const& b) { gpPaintBox->ExecuteAction(a, b); };
        gui->ChangeLayout(5);
        gui->ComputeLayout();
        view = gui->views[VIEW_FIRST_MAP + 2]->Get2DMapView();
        SetTool(kPaintTool);
    }
    void TearDown() override
    {
        std::filesystem::remove_all(folder);
        Map2D::TearDown();
    }
    // The map's bytes after a paint drag through the points on a fresh
    // copy of the grey map, the brush's dither started alike every time.
    std::vector<unsigned char> Painted(std::vector<CPoint> const& points)
    {
        item->GetMaterial()->SetMap(MM_BASECOLOUR, map);
        gBrushRandomState = 0x2545F491u;
        Drag(points.front(), std::vector<CPoint>(points.begin() + 1, points.end()));
        SGLTexture const* painted = g_imageset.GetTexture(item->GetMaterial()->GetMap(MM_BASECOLOUR));
        EXPECT_NE(painted, g_imageset.GetTexture(map)) << "the stroke painted the loaded map itself";
        unsigned char const* p = painted ? painted->GetPixels() : nullptr;
        return p ? std::vector<unsigned char>(p, p + size_t(kSide) * kSide * 4) : std::vector<unsigned char>();
    }
    // The texel at a point of the map.
    static unsigned char const* At(std::vector<unsigned char> const& bytes, CVec2 const& map)
    {
        int const x = std::clamp(int(map.x * kSide), 0, kSide - 1), y = std::clamp(int(map.y * kSide), 0, kSide - 1);
        return &bytes[(size_t(y) * kSide + size_t(x)) * 4];
    }
    // A line's points a number of pixels apart, its end always among them.
    static std::vector<CPoint> Line(CPoint from, CPoint to, int apart)
    {
        std::vector<CPoint> points;
        int const n = int(std::ceil(std::hypot(double(to.x - from.x), double(to.y - from.y)) / apart));
        for (int i = 0; i <= n; ++i)
            points.push_back(CPoint(from.x + (to.x - from.x) * i / n, from.y + (to.y - from.y) * i / n));
        return points;
    }

    std::filesystem::path folder;
    long map = INVALID_IMAGE;
    CEditItem* item = nullptr;
    CSMap2DView* view = nullptr;
};

// The map has no seam: a quick move paints the whole line from the last,
// as the same line in a pixel's steps does, however far it jumps (a tenth
// of the item's UV is a seam's jump between a 3D view's samples).
TEST_F(Map2DPaint, AQuickMovePaintsWhatTheSameLineInSmallStepsPaints)
{
    CRect const r = view->GetActiveRect();
    CPoint const c((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    float const d = view->Get2DDimension();
    auto const at = [&](float fx, float fy) { return CPoint(c.x + long(fx * d), c.y + long(fy * d)); };
    // Lines across the map, and points of the map on them. Points go to the
    // paint box relative to the item's texture window: in one a fiftieth of
    // the map wide, a pixel's step is itself a seam's jump.
    struct Case {
        CPoint from, to;
        CVec4 window;
        CVec2 on[2];
    } const cases[] = {
        {at(-0.4f, 0), at(0.4f, 0), CVec4(0, 0, 1, 1), {CVec2(0.1f, 0.5f), CVec2(0.9f, 0.5f)}},
        {at(-0.35f, 0.3f), at(0.3f, -0.35f), CVec4(0, 0, 1, 1), {CVec2(0.15f, 0.8f), CVec2(0.8f, 0.15f)}},
        {at(-0.35f, 0.3f), at(0.3f, -0.35f), CVec4(0.46f, 0.46f, 0.48f, 0.48f),
         {CVec2(0.47f, 0.48f), CVec2(0.475f, 0.475f)}},
    };
    for (Case const& k : cases) {
        SetWindow(item, k.window);
        std::vector<unsigned char> const small = Painted(Line(k.from, k.to, 1));
        ASSERT_FALSE(small.empty());
        // Red on grey: the red byte tells the painted texels.
        for (CVec2 const& p : k.on)
            EXPECT_NE(At(small, p)[0], 100) << "the line is not painted at " << p.x << ", " << p.y;
        float const tenth = CImagePaintBox::kMaxSegment * d * std::min(k.window.z - k.window.x, 1.0f);
        for (float const apart : {1.3f, 2.5f, 4.0f}) {
            SCOPED_TRACE("moves " + std::to_string(apart) + " seam jumps apart");
            std::vector<unsigned char> const quick = Painted(Line(k.from, k.to, std::max(int(apart * tenth), 2)));
            ASSERT_EQ(quick.size(), small.size());
            // The spots lie where the small steps laid them, but for the
            // rounding of the points between: a level at most.
            int unlike = 0, most = 0;
            for (size_t i = 0; i < small.size(); i += 4) {
                unlike += (small[i] != 100) != (quick[i] != 100);
                for (size_t c = 0; c < 3; ++c)
                    most = std::max(most, std::abs(int(small[i + c]) - int(quick[i + c])));
            }
            EXPECT_EQ(unlike, 0) << "texels painted in one and not the other";
            EXPECT_LE(most, 1) << "texels painted otherwise than in small steps";
        }
    }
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
