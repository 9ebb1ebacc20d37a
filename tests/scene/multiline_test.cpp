/*
 * Tests the items built from several drawn curves, the lathe, line and loft, from stroke to
 * surface grid. The main method is comparison: an item gets its strokes through AddNewCurve or a
 * command, and its grid must equal, value for value, the one a bare primitive makes from the same
 * polylines. Other tests count primitive builds per command, save and reload items, and create
 * them through the message router. The fixture registers the item types before its base set-up and
 * owns the CMisc whose options and scratch curve the tests change.
 */
#include "scene/EditLathe.h"
#include "scene/EditLine.h"
#include "scene/EditLoft.h"
#include "scene/MultiLineItems.h"

#include "app/Editor.h"
#include "app/Misc.h"
#include "foundation/SFile.h"
#include "support/ItemFolderTest.h"
#include "render/BitmapFile.h"
#include "scene/ItemFactory.h"
#include "scene/MessageRouter.h"
#include "scene/Scene.h"
#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr float kPi = 3.14159265f;
using Lines = SArray<CPolyLine, CPolyLine&>;

// n points of f(t), t from 0 to 1.
CPolyLine Sampled(long n, std::function<CVec3(float)> const& f)
{
    CPolyLine line;
    // The last point lands exactly on t = 1. With n = 1 the division is 0/0, so a one-point curve
    // needs a function that ignores t, as the callers here pass.
    for (long i = 0; i < n; ++i)
        line.AddPoint(f(float(i) / float(n - 1)));
    return line;
}

// A hand-drawn lathe profile: a bulge off x = 0, drawn upwards in the front view.
CEditCurve Profile(float offset = 0.0f)
{
    return CEditCurve(Sampled(120,
                              [offset](float t) {
                                  // With no offset x runs from 0.3 out to about 1.1 and back, so
                                  // it stays clear of the axis. An offset of -2 puts the whole
                                  // profile on the other side. The fast, small sine imitates an
                                  // unsteady hand.
                                  return CVec3(offset + 0.3f + std::sin(t * kPi) * (0.8f + 0.05f * std::sin(t * 31.0f)),
                                               2.0f * t, 0.0f);
                              }),
                      CVec3(0, 0, 1));
}

// A bent path drawn in the front view.
CEditCurve Path()
{
    return CEditCurve(Sampled(90, [](float t) { return CVec3(1.5f * std::sin(t * kPi), 3.0f * t, 0.0f); }),
                      CVec3(0, 0, 1));
}

// A closed section around the path's start.
CEditCurve Section(float radius)
{
    return CEditCurve(Sampled(80,
                              [radius](float t) {
                                  // The angle covers the full turn at both ends, so the last point
                                  // falls on the first, apart from rounding, and closes the
                                  // section.
                                  float const a = 2.0f * kPi * t;
                                  return CVec3(radius * std::cos(a), 0.0f, radius * std::sin(a));
                              }),
                      CVec3(0, 1, 0));
}

std::vector<SIMPLEVERTEX> Vertices(CEditItem& item)
{
    CMorvaPrimBase* prim = item.GetMorvaPrim();
    // The vertices are copied out, so a grid taken before a command can still be compared after
    // the item has rebuilt. A primitive without vertices gives an empty list.
    SIMPLEVERTEX const* v = prim->GetVertices();
    return v ? std::vector<SIMPLEVERTEX>(v, v + prim->GetVertexCount()) : std::vector<SIMPLEVERTEX>();
}

void ExpectSameGrid(std::vector<SIMPLEVERTEX> const& a, std::vector<SIMPLEVERTEX> const& b)
{
    // Positions and texture coordinates must match bit for bit, which works because both grids
    // come from the same calculation. Normals are not compared. Two empty grids count as equal, so
    // a test that needs a surface has to check for one separately.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a[i].position.x, b[i].position.x);
        EXPECT_EQ(a[i].position.y, b[i].position.y);
        EXPECT_EQ(a[i].position.z, b[i].position.z);
        EXPECT_EQ(a[i].uv.x, b[i].uv.x);
        EXPECT_EQ(a[i].uv.y, b[i].uv.y);
    }
}

// The grid a primitive built straight from the polylines has.
template <class PRIM>
std::vector<SIMPLEVERTEX> DirectBuild(PRIM& prim, Lines& lines, CEditItem& item,
                                      std::function<void(PRIM&, Lines&, unsigned long)> const& init)
{
    // The segment count comes from the item's own properties, so both grids get the same
    // resolution.
    init(prim, lines, static_cast<unsigned long>(item.GetProperties().GetNumMeshSegments()));
    prim.RegularQuadCalcNormals(true);
    SIMPLEVERTEX const* v = prim.GetVertices();
    return v ? std::vector<SIMPLEVERTEX>(v, v + prim.GetVertexCount()) : std::vector<SIMPLEVERTEX>();
}

// A lathe that counts its primitive builds.
class CountingLathe : public CEditLathe {
public:
    void CreateMorvaPrim() override
    {
        // Counts calls, including those that end up building an empty grid.
        ++builds;
        CEditLathe::CreateMorvaPrim();
    }
    int builds = 0;
};

class MultiLine : public ItemFolderTest {
protected:
    void SetUp() override
    {
        RegisterMultiLineItems();
        ItemFolderTest::SetUp();
    }

    CMisc misc; // the scratch curve and the smooth-lines option
};

// -- building ----------------------------------------------------------------

TEST_F(MultiLine, StrokeBecomesALatheGrid)
{
    CEditLathe lathe;
    CEditCurve stroke = Profile();
    lathe.AddNewCurve(stroke);
    ASSERT_EQ(lathe.GetNumCurves(), 1);
    // The stroke was cleaned up on its copy, not in place.
    EXPECT_EQ(stroke.GetPolyLine().NumPoints(), 120);

    CMorvaLathe const& prim = lathe.GetLathe();
    CPoint const dims = prim.GetActualDims();
    // The grid size follows the shape, but its cell count stays near n². For n = 32 that is 1024
    // cells, and the bounds below allow more than 512 and fewer than 2048.
    long const n = lathe.GetProperties().GetNumMeshSegments();
    ASSERT_GT(dims.x, 2);
    ASSERT_GT(dims.y, 2);
    EXPECT_EQ(prim.GetVertexCount(), (dims.x + 1) * (dims.y + 1));
    EXPECT_EQ(prim.GetTriangleCount(), 2 * dims.x * dims.y);
    // The grid spends about n² cells whatever the shape.
    EXPECT_GT(dims.x * dims.y, n * n / 2);
    EXPECT_LT(dims.x * dims.y, n * n * 2);
    for (SIMPLEVERTEX const& v : Vertices(lathe)) {
        ASSERT_TRUE(IsFinite(v.position));
        ASSERT_TRUE(IsFinite(v.normal));
    }

    // The same grid as the lathe primitive makes of the item's curve.
    Lines lines;
    lines.Add(lathe.GetCurve(0)->GetPolyLine());
    CMorvaLathe direct;
    // The first flag passed to Init follows the item's mirror setting: false here, true in the
    // LocalMirror test.
    ExpectSameGrid(Vertices(lathe), DirectBuild<CMorvaLathe>(direct, lines, lathe, [](auto& p, Lines& l, unsigned long s) {
                       p.Init(l, s, false, false, CVec3(1, 0, 0), CVec3());
                   }));
    // The box holds the surface.
    EXPECT_FALSE(lathe.GetBBox()->IsEmpty());
}

TEST_F(MultiLine, LocalMirrorAddsAProfileOnlyOffTheMirrorPlane)
{
    misc.options[OP_SMOOTH_LINES] = 0; // keep the middle point where it was drawn
    struct Case {
        CEditCurve stroke;
        bool mirrored;
    };
    // The second profile has 121 points so that number 60 falls exactly on t = 0.5, where 0.8 ·
    // cos(π/2) is 0. The first one is about 1.1 away from the plane at its middle and needs a
    // mirrored partner.
    Case const cases[] = {
        {Profile(), true},
        // Crosses x = 0 at its middle point: it lies on the mirror plane.
        {CEditCurve(Sampled(121, [](float t) { return CVec3(0.8f * std::cos(t * kPi), 2.0f * t, 0.3f * t); }),
                    CVec3(0, 0, 1)),
         false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.mirrored);
        CEditLathe lathe;
        // AddNewCurve takes a modifiable reference, and the table is const, so each case works on
        // a copy.
        CEditCurve stroke = c.stroke;
        lathe.AddNewCurve(stroke);
        std::vector<SIMPLEVERTEX> const single = Vertices(lathe);
        lathe.ExecuteAction("LocalMirror", "1");
        EXPECT_TRUE(lathe.GetFlag(EF_LOCAL_MIRROR));
        EXPECT_EQ(lathe.GetNumCurves(), 1); // the mirrored profile is the primitive's, not the item's

        CPolyLine const& line = lathe.GetCurve(0)->GetPolyLine();
        Lines lines;
        lines.Add(const_cast<CPolyLine&>(line));
        if (c.mirrored) {
            // Builds by hand the extra profile the item is expected to add. In the other case the
            // primitive gets a single line, though its mirror flag is still true.
            CPolyLine mirrored(line);
            mirrored.Mirror();
            lines.Add(mirrored);
        }
        CMorvaLathe direct;
        std::vector<SIMPLEVERTEX> const expected = DirectBuild<CMorvaLathe>(
            direct, lines, lathe, [](auto& p, Lines& l, unsigned long s) { p.Init(l, s, true, false, CVec3(1, 0, 0), CVec3()); });
        ExpectSameGrid(Vertices(lathe), expected);
        ASSERT_FALSE(expected.empty());
        // With two profiles the surface is another one altogether.
        EXPECT_EQ(single.size() != expected.size() || single[single.size() / 2].position.x !=
                                                           expected[expected.size() / 2].position.x,
                  c.mirrored);
    }
}

TEST_F(MultiLine, LoftsWithFewerThanThreeCurvesAreCompleted)
{
    for (int curves : {1, 2, 3}) {
        SCOPED_TRACE(curves);
        CEditLoft loft;
        CEditCurve path = Path(), start = Section(0.5f), end = Section(0.25f);
        loft.AddNewCurve(path);
        if (curves > 1)
            loft.AddNewCurve(start);
        if (curves > 2)
            loft.AddNewCurve(end);
        ASSERT_EQ(loft.GetNumCurves(), curves);
        ASSERT_GT(loft.GetLoft().GetVertexCount(), 0);

        Lines lines;
        for (long i = 0; i < loft.GetNumCurves(); ++i)
            lines.Add(loft.GetCurve(i)->GetPolyLine());
        // Taken as a copy, not a reference, because lines grows below and may move its elements.
        CPolyLine const p = lines[0];
        CVec3 const p0 = p.GetPoint(0);
        if (curves == 1) {
            CPolyLine s;
            s.AddPoint(p0);
            s.AddPoint(p0 + CVec3(0.1f, 0, 0));
            lines.Add(s);
        }
        // The missing end is a copy of the path, not of the start section, shifted to begin where
        // the path ends. This path runs from the origin to about (0, 3, 0), so the copy is moved
        // up by 3.
        if (curves < 3) {
            CPolyLine e(p);
            for (long i = 0; i < e.NumPoints(); ++i)
                e.GetPoint(i) += p.GetPoint(p.NumPoints() - 1) - p0;
            lines.Add(e);
        }
        CMorvaLoft direct;
        ExpectSameGrid(Vertices(loft), DirectBuild<CMorvaLoft>(direct, lines, loft, [](auto& pr, Lines& l, unsigned long s) {
                           pr.Init(l, s, false, false);
                       }));
    }
}

TEST_F(MultiLine, ItemsWhoseCurvesAreEmptyBuildNothing)
{
    std::unique_ptr<CEditMultiLine> items[] = {std::make_unique<CEditLathe>(), std::make_unique<CEditLine>(),
                                               std::make_unique<CEditLoft>()};
    for (auto& item : items) {
        SCOPED_TRACE(item->GetTypeName().c_str());
        CEditCurve empty;
        // The curves are put straight into the array because AddNewCurve ignores strokes that are
        // too short. That route is also why the rebuild flag is set by hand.
        item->GetCurves().Add(empty);
        item->GetCurves().Add(empty);
        item->SetRebuild(true);
        item->Rebuild();
        EXPECT_EQ(item->GetMorvaPrim()->GetVertexCount(), 0);
        EXPECT_EQ(item->GetMorvaPrim()->GetTriangleCount(), 0);
        EXPECT_EQ(item->NumExportTris(), 0);
    }
}

// -- commands ------------------------------------------------------------------

TEST_F(MultiLine, OnlyShapeChangesRebuildThePrimitive)
{
    struct Case {
        char const* action;
        char const* args;
        bool builds;
        int asserts;
    };
    // SetTMF takes a bit number and a state: bits 5 and 4 affect the shape and rebuild, bit 2 is
    // stored without a build, and 32 and -1 lie outside a 32-bit mask. SetOPF reshapes the
    // existing grid, so the primitive is not built again. SetTexture rejects slot 7, one past the
    // last, and image numbers that do not exist. The clone and beautify commands find no selected
    // curve to work on.
    Case const cases[] = {
        {"SetTMF", "5,1", true, 0},           {"SetTMF", "4,1", true, 0},
        {"SetTMF", "2,1", false, 0},          {"SetTMF", "32,1", false, 1},
        {"SetTMF", "-1,1", false, 1},         {"LocalMirror", "1", true, 0},
        {"SetMorvaResolution", "0.5", true, 0}, {"SetOPF", "1,0.5", false, 0},
        {"SetTexture", "7,0", false, 1},      {"SetTexture", "4,100000", false, 1},
        {"SetTexture", "4,-1", false, 1},     {"SetTexture", "4,0", true, 0},
        {"Clone", "Curve", false, 0},         {"Beautify", "Semi-Circle", false, 0},
        {"Symmetrical", "1", false, 0},       {"MeshPt", "1", false, 1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.action) + ":" + c.args);
        CountingLathe lathe;
        CEditCurve stroke = Profile();
        lathe.AddNewCurve(stroke);
        uint32_t const flags = lathe.GetProperties().GetRenderFlags();
        // Adding the stroke has already built the primitive, so the counter restarts here and sees
        // the command alone.
        lathe.builds = 0;
        TraceRecorder traces;
        lathe.ExecuteAction(c.action, c.args);
        EXPECT_EQ(lathe.builds, c.builds ? 1 : 0);
        EXPECT_EQ(traces.Asserts(), c.asserts);
        // A rejected bit number must leave the flags as they were, not just report the error.
        if (c.asserts && std::string(c.action) == "SetTMF") {
            EXPECT_EQ(lathe.GetProperties().GetRenderFlags(), flags);
        }
    }
}

TEST_F(MultiLine, CapEndsFlagReachesTheLathe)
{
    CEditLathe lathe;
    CEditCurve stroke = Profile();
    lathe.AddNewCurve(stroke);
    // Bit 5 is TMF_CAP_ENDS. The command rebuilds by itself, so the primitive shows the closed
    // ends without a call to Rebuild.
    lathe.ExecuteAction("SetTMF", "5,1");
    EXPECT_TRUE(lathe.GetProperties().GetRenderFlags() & TMF_CAP_ENDS);
    EXPECT_TRUE(lathe.GetLathe().IsStartClosed());
    EXPECT_TRUE(lathe.GetLathe().IsEndClosed());
    EXPECT_EQ(gCapEnds, 0); // only for the build
}

TEST_F(MultiLine, SkinWeightsAreMadeOnlyWhilePosingASkinnedItem)
{
    CEditor editor;
    CEditLathe lathe;
    CEditCurve stroke = Profile();
    lathe.AddNewCurve(stroke);
    std::vector<SIMPLEVERTEX> const plain = Vertices(lathe);
    // Bit 4 marks the item as skinned, which is not enough on its own: weights also need the
    // posing option. Changing that option does not notify the item, hence the explicit Rebuild
    // calls below.
    lathe.ExecuteAction("SetTMF", "4,1");
    EXPECT_EQ(lathe.GetSkinData(), nullptr); // not posing
    misc.options[OP_POSING_MODE] = 1;
    lathe.Rebuild();
    ASSERT_NE(lathe.GetSkinData(), nullptr);
    // No bone above it: the points stay where they are.
    ExpectSameGrid(Vertices(lathe), plain);
    misc.options[OP_POSING_MODE] = 0;
    lathe.Rebuild();
    // The skin object stays allocated after posing ends and is merely marked invalid, so a caller
    // has to test IsValid as well as the pointer.
    EXPECT_FALSE(lathe.GetSkinData()->IsValid());
}

TEST_F(MultiLine, ReshapingStartsFromTheUnmappedGrid)
{
    CEditLathe lathe;
    CEditCurve stroke = Profile();
    lathe.AddNewCurve(stroke);
    std::vector<SIMPLEVERTEX> const plain = Vertices(lathe);
    lathe.ExecuteAction("SetOPF", "1,0.5");
    std::vector<SIMPLEVERTEX> const once = Vertices(lathe);
    lathe.Rebuild();
    // A second smoothing pass over the smoothed grid would move it further.
    ExpectSameGrid(Vertices(lathe), once);
    // Setting the slider back to 0 must restore the first grid exactly, which requires the item to
    // keep or recreate the unsmoothed points.
    lathe.ExecuteAction("SetOPF", "1,0");
    ExpectSameGrid(Vertices(lathe), plain);
}

TEST_F(MultiLine, CurveSelectionCloneMirrorAndDelete)
{
    CEditLine line;
    CEditCurve spine = Path();
    line.AddNewCurve(spine);
    EXPECT_EQ(line.GetActiveEditCurve(), nullptr);

    // A ray through a point of the curve picks it; one far away picks none.
    CVec3 const p = line.GetCurve(0)->GetPolyLine().GetPoint(40);
    // The curve lies in the plane z = 0, so a ray that starts 5 in front of the point and runs
    // along -z passes right through it.
    line.SelectEditItem(CRay(p + CVec3(0, 0, 5), CVec3(0, 0, -1)));
    EXPECT_EQ(line.GetSelectedCurve(), 0);
    EXPECT_EQ(line.GetSelectedCurveMessageListener(), line.GetCurve(0));
    EXPECT_EQ(line.GetActivity(), SString("Edit Curve"));

    line.ExecuteAction("Clone", "MirrorCurve");
    ASSERT_EQ(line.GetNumCurves(), 2);
    // The new mirrored curve takes over the selection, so a following command acts on the copy,
    // not on the source.
    EXPECT_EQ(line.GetSelectedCurve(), 1);
    CPolyLine const& a = line.GetCurve(0)->GetPolyLine();
    CPolyLine const& b = line.GetCurve(1)->GetPolyLine();
    EXPECT_FLOAT_EQ(b.GetPoint(40).x, -a.GetPoint(40).x);
    EXPECT_FLOAT_EQ(b.GetPoint(40).y, a.GetPoint(40).y);

    EXPECT_FALSE(line.CloseObject()); // lets the curve go first
    EXPECT_TRUE(line.CloseObject());
    EXPECT_EQ(line.GetActivity(), SString("Edit Line"));

    line.SelectCurve(1);
    // The return value tells whether the item has run out of curves, not whether the deletion
    // worked. It is false here because curve 0 remains, and true once that one goes too.
    EXPECT_FALSE(line.DeleteSelectedCurve());
    line.SelectCurve(0);
    EXPECT_TRUE(line.DeleteSelectedCurve()); // the last one
    EXPECT_EQ(line.GetNumCurves(), 0);
    EXPECT_EQ(line.GetLine().GetVertexCount(), 0);
}

TEST_F(MultiLine, SecondLatheStrokeIsFittedToTheAxisAndShortStrokesAreIgnored)
{
    CEditLathe lathe;
    CEditCurve first = Profile();
    lathe.AddNewCurve(first);
    // The lambda returns a constant because t is not a number for a single sample. One point makes
    // no profile, so the item must keep its single curve.
    CEditCurve dot(Sampled(1, [](float) { return CVec3(1, 1, 0); }), CVec3(0, 0, 1));
    lathe.AddNewCurve(dot);
    EXPECT_EQ(lathe.GetNumCurves(), 1);

    // Drawn top-down: the axis runs upwards, so the stroke is turned round.
    CEditCurve second(Sampled(100, [](float t) { return CVec3(-1.0f - 0.2f * std::sin(t * kPi), 2.0f - 2.0f * t, 0.0f); }),
                      CVec3(0, 0, 1));
    lathe.AddNewCurve(second);
    ASSERT_EQ(lathe.GetNumCurves(), 2);
    CPolyLine const& fitted = lathe.GetCurve(1)->GetPolyLine();
    // The stroke ran from y = 2 down to 0, so an ascending result shows that its point order was
    // reversed.
    EXPECT_LT(fitted.GetPoint(0).y, fitted.GetPoint(fitted.NumPoints() - 1).y);
    for (long i = 0; i < fitted.NumPoints(); ++i)
        ASSERT_TRUE(IsFinite(fitted.GetPoint(i)));
    EXPECT_GT(lathe.GetLathe().GetVertexCount(), 0);
}

// -- files ---------------------------------------------------------------------

TEST_F(MultiLine, ItemsSurviveSaveAndOpen)
{
    std::unique_ptr<CEditMultiLine> items[] = {std::make_unique<CEditLathe>(), std::make_unique<CEditLine>(),
                                               std::make_unique<CEditLoft>()};
    CEditCurve a = Profile(), b = Profile(-2.0f), path = Path(), section = Section(0.4f);
    items[0]->AddNewCurve(a);
    items[0]->AddNewCurve(b);
    items[0]->ExecuteAction("SetTMF", "5,1");
    items[1]->AddNewCurve(path);
    items[1]->AddNewCurve(section);
    items[2]->AddNewCurve(path);
    items[2]->AddNewCurve(section);
    items[2]->ExecuteAction("LocalMirror", "1");
    for (auto& item : items) {
        SCOPED_TRACE(item->GetTypeName().c_str());
        // 0.4 is not the CObjProperties default of 1/3, so a reload that lost it would build a
        // grid of another size and fail the comparison.
        item->ExecuteAction("SetMorvaResolution", "0.4");
        auto const bytes = Save(*item);

        // The factory picks the class from the chunk ID alone, which depends on the registration
        // done in SetUp.
        std::unique_ptr<CEditItem> loaded(CEditItemFactory::CreateItemFromID(item->GetChunkID()));
        ASSERT_NE(loaded, nullptr);
        SFile file;
        ASSERT_TRUE(file.OpenMemory(bytes.data(), bytes.size()));
        ASSERT_TRUE(loaded->RestoreChunk(&file));
        auto* copy = dynamic_cast<CEditMultiLine*>(loaded.get());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetName(), item->GetName());
        EXPECT_EQ(copy->GetFlags(), item->GetFlags());
        ASSERT_EQ(copy->GetNumCurves(), item->GetNumCurves());
        // Points must come back exactly, since a rounded curve would also shift the rebuilt grid.
        for (long i = 0; i < item->GetNumCurves(); ++i)
            EXPECT_EQ(copy->GetCurve(i)->GetPolyLine().GetPoints().Vector(),
                      item->GetCurve(i)->GetPolyLine().GetPoints().Vector());
        // Rebuild is not called on the loaded item: restoring has to leave it able to supply its
        // grid. The in-memory copy below gets an explicit call.
        EXPECT_GT(copy->GetMorvaPrim()->GetVertexCount(), 0);
        ExpectSameGrid(Vertices(*copy), Vertices(*item));

        // A copy made in memory builds the same grid too.
        std::unique_ptr<CEditItem> dup(item->Copy());
        dup->Rebuild();
        ExpectSameGrid(Vertices(*dup), Vertices(*item));
    }
}

// -- creation through the router ---------------------------------------------

TEST_F(MultiLine, CreateCommandsMakeSelectedItemsFromTheScratchCurve)
{
    CScene scene;
    CSMessageRouter router;
    // The name given here is the address part of the messages, so "!Misc:Create:Lathe" reaches
    // this CMisc, which reads its own scratch curve.
    router.RegisterMessageListener("Misc", &misc);

    // A reference, so assigning to it replaces the stroke the create commands will use.
    CEditCurve& scratch = *misc.scratchCurve;
    scratch = CEditCurve(Sampled(1, [](float) { return CVec3(); }), CVec3(0, 0, 1));
    router.EmitInstantMessage("!Misc:Create:Lathe");
    EXPECT_EQ(scene.GetNumItems(), 0); // a click draws no curve

    scratch = Profile();
    router.EmitInstantMessage("!Misc:Create:Lathe");
    ASSERT_EQ(scene.GetNumItems(), 1);
    auto* lathe = dynamic_cast<CEditLathe*>(scene.SelectedItem());
    ASSERT_NE(lathe, nullptr);
    // The ignored click used up no ID, so the first real item still gets 1.
    EXPECT_EQ(lathe->GetItemID(), 1);
    // The create command turns on flipping and capped ends by itself. A lathe constructed directly
    // gets its caps through SetTMF, as in the cap test above.
    EXPECT_TRUE(lathe->GetFlag(EF_FLIPPED));
    EXPECT_TRUE(lathe->GetProperties().GetRenderFlags() & TMF_CAP_ENDS);
    EXPECT_TRUE(lathe->GetLathe().IsFlipU());
    EXPECT_GT(lathe->GetLathe().GetVertexCount(), 0);

    // The follow-up tool adds the next stroke to the selected item.
    scratch = Profile(-2.0f);
    lathe->ExecuteAction("Curve", "New");
    EXPECT_EQ(lathe->GetNumCurves(), 2);

    // The scratch curve still holds the last profile, so each kind is made from the same stroke.
    // Three kinds and the lathe give the four items counted below.
    for (char const* kind : {"Line", "Loft", "QMesh"}) {
        router.EmitInstantMessage(SString("!Misc:Create:") + kind);
        ASSERT_NE(scene.SelectedItem(), nullptr);
        EXPECT_EQ(scene.SelectedItem()->GetTypeName(), SString(kind));
    }
    EXPECT_EQ(scene.GetNumItems(), 4);

    TraceRecorder traces;
    // An unknown kind asserts once and must leave the scene unchanged.
    router.EmitInstantMessage("!Misc:Create:Teapot");
    EXPECT_EQ(traces.Asserts(), 1);
    EXPECT_EQ(scene.GetNumItems(), 4);
}

} // namespace
