// Framing what the scene holds: a model some 200 units across, imported,
// comes whole into every 3D view by the view's centre button, and into the
// perspective view by wheel steps that each zoom further out.
#include "app/Misc.h"
#include "gui/ViewButtons.h"
#include "scene/EditCurve.h"
#include "scene/EditItem.h"
#include "scene/PolyLine.h"

#include "ViewTest.h"
#include "support/ScriptedAnswers.h"
#include "support/TestModels.h"

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

// spider.obj of Debian's assimp-testmodels, about -100 to 100 units.
char const kSpider[] = "/usr/share/assimp/models/OBJ/spider.obj";
int const kViews[] = {VIEW_PERSPECTIVE, VIEW_FRONT, VIEW_BACK, VIEW_LEFT, VIEW_RIGHT, VIEW_TOP, VIEW_BOTTOM};

class Framing : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        ASSERT_TRUE(std::filesystem::exists(kSpider)) << kMissingTestModels;
        ScriptedAnswers answers({"ok"});  // a model imported in part is told so
        ASSERT_TRUE(gpMisc->ImportObj(kSpider));
        model = CScene::Get()->SelectedItem();
        ASSERT_NE(model, nullptr);
        box = *model->GetBBox();
        ASSERT_GT(Length(box.max - box.min), 100.0f);
    }

    // The view on a quarter of the view area, in the layout's first place
    // (as its kind button would put it), its camera as at start.
    CS3DView* Fresh(int viewport)
    {
        CS3DView* v = View(viewport);
        gui->activeViews[0] = v;
        v->SetDimension(CVec4(0.0f, 0.0f, 0.5f, 0.5f));
        v->Init(viewport);
        EXPECT_TRUE(v->UpdateCamera());
        return v;
    }

    // Whether every corner of the box is drawn inside the view's rectangle
    // and between its near and far planes; why not when it is not.
    static bool Holds(CS3DView* v, CBoundingBox const& b, std::string* why)
    {
        CCamera const& c = v->camera;
        float left, right, top, bottom;
        c.FillViewExtents(left, right, top, bottom);
        CMat4 const m = c.world * c.view * c.projection;
        for (int i = 0; i < 8; ++i) {
            CVec3 const p(i & 1 ? b.min.x : b.max.x, i & 2 ? b.min.y : b.max.y, i & 4 ? b.min.z : b.max.z);
            CVec4 clip;
            D3DXVec3Transform(&clip, &p, &m);
            float const x = (clip.x / clip.w + 1.0f) * 0.5f * kW, y = (1.0f - clip.y / clip.w) * 0.5f * kH;
            float const depth = clip.z / clip.w;
            if (clip.w <= 0.0f || x < left || x > right || y < top || y > bottom || depth < 0.0f || depth > 1.0f) {
                *why = "corner " + std::to_string(i) + " at (" + std::to_string(x) + ", " + std::to_string(y) +
                       ") depth " + std::to_string(depth);
                return false;
            }
        }
        return true;
    }

    // The widest the box is drawn across, in pixels.
    static float Span(CS3DView* v, CBoundingBox const& b)
    {
        CMat4 const m = v->camera.world * v->camera.view * v->camera.projection;
        float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
        for (int i = 0; i < 8; ++i) {
            CVec3 const p(i & 1 ? b.min.x : b.max.x, i & 2 ? b.min.y : b.max.y, i & 4 ? b.min.z : b.max.z);
            CVec4 clip;
            D3DXVec3Transform(&clip, &p, &m);
            float const xy[2] = {(clip.x / clip.w + 1.0f) * 0.5f * kW, (1.0f - clip.y / clip.w) * 0.5f * kH};
            for (int k = 0; k < 2; ++k) {
                lo[k] = std::min(lo[k], xy[k]);
                hi[k] = std::max(hi[k], xy[k]);
            }
        }
        return std::max(hi[0] - lo[0], hi[1] - lo[1]);
    }

    static CSCenterButton* CentreButton(CS3DView* v)
    {
        for (long i = 0; i < v->children.GetSize(); ++i)
            if (auto* button = dynamic_cast<CSCenterButton*>(v->children[i]))
                return button;
        return nullptr;
    }

    CEditItem* model = nullptr;
    CBoundingBox box;
};

TEST_F(Framing, TheCentreButtonBringsTheModelIntoEveryView)
{
    for (int viewport : kViews) {
        for (bool selected : {true, false}) {
            SCOPED_TRACE("view " + std::to_string(viewport) + (selected ? ", selected" : ", nothing selected"));
            CScene::Get()->Select(selected ? model : nullptr);
            CS3DView* v = Fresh(viewport);
            std::string why;
            EXPECT_FALSE(Holds(v, box, &why)) << "the start view holds it already: no test";
            CSCenterButton* centre = CentreButton(v);
            ASSERT_NE(centre, nullptr);
            centre->LeftDragStart();
            ASSERT_TRUE(v->UpdateCamera());
            EXPECT_TRUE(Holds(v, box, &why)) << why;
            // Once it is in view, another press changes nothing.
            float const zoom = v->camera.settings.zoom;
            CVec3 const target = v->camera.settings.target;
            centre->LeftDragStart();
            EXPECT_EQ(v->camera.settings.zoom, zoom);
            EXPECT_LT(Length(v->camera.settings.target - target), 1e-3f * Length(box.max - box.min));
        }
    }
}

TEST_F(Framing, EveryWheelStepOutZoomsFurtherUntilTheModelIsInView)
{
    CS3DView* v = Fresh(VIEW_PERSPECTIVE);
    CPoint const c = Centre(v);
    std::string why;
    int steps = 0;
    while (!Holds(v, box, &why)) {
        ASSERT_LT(++steps, 60) << why;
        float const before = v->camera.settings.zoom;
        v->OnMouseWheel(-1.0f, c);
        ASSERT_GT(v->camera.settings.zoom, before) << "wheel step " << steps << " changed nothing";
        ASSERT_TRUE(v->UpdateCamera());
    }
    // Zooming out stops past the scene, with the model still a good part of
    // the view, not a speck in an empty one.
    for (int i = 0; i < 200; ++i)
        v->OnMouseWheel(-1.0f, c);
    ASSERT_TRUE(v->UpdateCamera());
    EXPECT_TRUE(Holds(v, box, &why)) << why;
    float left, right, top, bottom;
    v->camera.FillViewExtents(left, right, top, bottom);
    EXPECT_GT(Span(v, box), 0.2f * std::min(right - left, bottom - top));
}

// Zoomed out for the large model, then File > New and a lathe of a few
// units: the lathe is a speck of a pixel or two until the centre button
// brings it up to fill the view.
TEST_F(Framing, TheCentreButtonBringsASpeckUpToSize)
{
    CS3DView* v = Fresh(VIEW_PERSPECTIVE);
    for (int i = 0; i < 42; ++i)
        v->OnMouseWheel(-1.0f, Centre(v));
    CScene::Get()->EmptyScene(false);
    CPolyLine& line = gpMisc->scratchCurve->GetPolyLine();
    line.Clear();
    for (int i = 0; i <= 16; ++i) {
        float const t = float(i) / 16;
        line.AddPoint(CVec3(1.5f * 4 * t * (1 - t), 3.0f * t - 1.5f, 0.0f));
    }
    gpMisc->Create("Lathe");
    CEditItem* lathe = CScene::Get()->SelectedItem();
    ASSERT_NE(lathe, nullptr);
    CBoundingBox const small = *lathe->GetBBox();
    ASSERT_TRUE(v->UpdateCamera());
    float left, right, top, bottom;
    v->camera.FillViewExtents(left, right, top, bottom);
    float const side = std::min(right - left, bottom - top);
    ASSERT_LT(Span(v, small), 0.05f * side);

    CentreButton(v)->LeftDragStart();
    ASSERT_TRUE(v->UpdateCamera());
    std::string why;
    EXPECT_TRUE(Holds(v, small, &why)) << why;
    EXPECT_GT(Span(v, small), 0.5f * side);
}

} // namespace
