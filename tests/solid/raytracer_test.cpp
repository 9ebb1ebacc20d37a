// The ray tracer: its random numbers, anti-aliasing grids, area light,
// hemisphere light, a view render checked against the exact sphere, the
// texture mode and the paint box's "Raytrace" word.
#include "solid/Raytracer.h"
#include "solid/TraceMachine.h"

#include "app/Camera.h"
#include "app/Misc.h"
#include "app/ToolManager.h"
#include "app/View.h"
#include "foundation/Matrix.h"
#include "gui/GUIRectManager.h"
#include "mesh/EditQMesh.h"
#include "mesh/ImagePaintBox.h"
#include "scene/Scene.h"
#include "scene/UndoManager.h"
#include "support/ItemFolderTest.h"
#include "support/PrimHolderItem.h"
#include "support/QMeshGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace {

constexpr float kPi = 3.14159265358979f;

// The twelve triangles of an axis box, normals outward.
std::vector<Triangle> Box(CVec3 const& lo, CVec3 const& hi)
{
    auto corner = [&](int i) { return CVec3(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z); };
    int const faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    std::vector<Triangle> tris;
    for (auto const& f : faces) {
        tris.push_back({corner(f[0]), corner(f[1]), corner(f[2])});
        tris.push_back({corner(f[0]), corner(f[2]), corner(f[3])});
    }
    return tris;
}

// A unit sphere at the origin with smooth normals.
class SphereItem : public PrimHolderItem {
public:
    SphereItem()
    {
        constexpr int kRings = 32, kSegments = 64;
        auto point = [](int ring, int segment) {
            float const theta = kPi * float(ring) / float(kRings);
            // Half a segment round, so that no edge lies in the view's
            // middle plane.
            float const phi = 2.0f * kPi * (float(segment) + 0.5f) / float(kSegments);
            return CVec3(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
        };
        prim.AllocateInternalBuffers(long(kRings * kSegments * 6), long(kRings * kSegments * 2));
        uint32_t n = 0;
        auto tri = [&](CVec3 const& a, CVec3 const& b, CVec3 const& c) {
            for (CVec3 const& p : {a, b, c})
                prim.AddVert(SIMPLEVERTEX(p, p));
            prim.AddTri(CMorvaTri(n, n + 1, n + 2));
            n += 3;
        };
        for (int r = 0; r < kRings; ++r)
            for (int s = 0; s < kSegments; ++s) {
                tri(point(r, s), point(r + 1, s), point(r + 1, s + 1));
                tri(point(r, s), point(r + 1, s + 1), point(r, s + 1));
            }
        GetBBox()->Init();
        prim.ExpandBBox(GetBBox());
    }
};

// A scene of its own and a raytracer drawing into a plain image.
class RaytracerTest : public ItemFolderTest {
protected:
    void SetUp() override
    {
        ItemFolderTest::SetUp();
        gRand.Seed(5489u);
        gpToolManager = &tools;
        gpUndoManager = &undo;
    }
    void TearDown() override
    {
        gpToolManager = nullptr;
        gpUndoManager = nullptr;
        gpGUIRectManager = previousGui;
        ItemFolderTest::TearDown();
    }

    PrimHolderItem* Add(PrimHolderItem* item, char const* name)
    {
        item->SetName(name);
        scene.AppendItem(item);
        return item;
    }

    void UseImage(long w, long h)
    {
        image.assign(size_t(w * h * 4), 7);
        tracer.SetImage(image.data(), w, h, w * 4);
    }
    unsigned char* Pixel(long x, long y) { return image.data() + (y * tracer.m_width + x) * 4; }

    CMisc misc;
    CToolManager tools;
    CUndoManager undo;
    CScene scene;
    CRaytracer tracer;
    std::vector<unsigned char> image;
    CGUIRectManager* previousGui = gpGUIRectManager;
};

} // namespace

// ---------------------------------------------------------------------------
// Random numbers

TEST(RaytracerRandom, TwisterGivesThePublishedSequence)
{
    MT19937RNG rng(5489u);
    EXPECT_EQ(rng.NextWord(), 3499211612u);
    for (int i = 2; i < 10000; ++i)
        rng.NextWord();
    EXPECT_EQ(rng.NextWord(), 4123659995u);
}

TEST(RaytracerRandom, RealsStayInTheirRange)
{
    MT19937RNG rng(1u);
    for (int i = 0; i < 2000; ++i) {
        float const r = rng.RandomReal1();
        EXPECT_TRUE(r >= 0.0f && r <= 1.0f);
        float const s = rng.RandomReal1(-0.5f, 0.5f);
        EXPECT_TRUE(s >= -0.5f && s <= 0.5f);
    }
}

TEST(RaytracerRandom, SphereDirectionsAreUnitAndCoverEveryStratumOnce)
{
    gRand.Seed(5489u);
    for (int round = 0; round < 3; ++round) {
        std::set<int> strata;
        for (int i = 0; i < 64; ++i) {
            CVec3 const u = GenRandOnSphere(round * 64 + i);
            EXPECT_NEAR(Length(u), 1.0f, 1e-5f);
            float phi = std::atan2(u.x, u.z);
            if (phi < 0)
                phi += 2 * kPi;
            int const column = std::min(int(phi / (2 * kPi) * 8), 7);
            int const row = std::min(int((u.y + 1) / 2 * 8), 7);
            strata.insert(column * 8 + row);
        }
        EXPECT_EQ(strata.size(), 64u);
    }
    // The same seed gives the same directions.
    gRand.Seed(5489u);
    CVec3 const first = GenRandOnSphere(5);
    gRand.Seed(5489u);
    CVec3 const again = GenRandOnSphere(5);
    EXPECT_EQ(first.x, again.x);
    EXPECT_EQ(first.y, again.y);
}

// ---------------------------------------------------------------------------
// Anti-aliasing grids

TEST(RaytracerAA, FixedGridFromTheSampleSetting)
{
    struct Case {
        int32_t samples, columns, rows;
    } const cases[] = {{-5, 1, 1}, {0, 1, 1}, {1, 1, 1}, {2, 1, 2}, {10, 3, 3}, {64, 8, 8}, {99, 9, 11}};
    CRaytracer tracer;
    for (Case const& c : cases) {
        tracer.renderDialog.m_AASamples = c.samples;
        tracer.ComputeMaxAASamples();
        EXPECT_EQ(tracer.m_aaColumns, c.columns) << c.samples;
        EXPECT_EQ(tracer.m_aaRows, c.rows) << c.samples;
    }
}

TEST(RaytracerAA, AdaptiveGridFollowsTheDifferencesAround)
{
    // A, B on the top row, C, D below; the second byte decides.
    struct Case {
        int a, b, c, d;
        bool adaptive;
        int32_t rows, columns;
    } const cases[] = {
        {100, 100, 100, 100, true, 0, 0},  // flat: nothing to refine
        {100, 101, 100, 100, true, 2, 2},  // small steps
        {16, 31, 16, 16, true, 3, 4},      // middle step along the row
        {16, 16, 20, 16, true, 4, 3},      // middle step down the column
        {0, 255, 0, 0, true, 4, 7},        // hard edge along the row
        {0, 0, 255, 255, true, 8, 8},      // 10 x 7 is over 64: the fixed grid
        {100, 100, 100, 100, false, 8, 8}, // without adaptive: always fixed
    };
    CRaytracer tracer;
    tracer.renderDialog.m_AASamples = 64;
    tracer.ComputeMaxAASamples();
    for (Case const& c : cases) {
        unsigned char pixels[16] = {};
        pixels[1] = static_cast<unsigned char>(c.a);
        pixels[5] = static_cast<unsigned char>(c.b);
        pixels[9] = static_cast<unsigned char>(c.c);
        pixels[13] = static_cast<unsigned char>(c.d);
        tracer.SetImage(pixels, 2, 2, 8);
        tracer.renderDialog.m_AdaptiveAA = c.adaptive;
        CRaytracer::SGrid const grid = tracer.ComputeAASamples(0, 0);
        EXPECT_EQ(grid.rows, c.rows) << c.a << " " << c.b << " " << c.c << " " << c.d;
        EXPECT_EQ(grid.columns, c.columns) << c.a << " " << c.b << " " << c.c << " " << c.d;
    }
}

TEST_F(RaytracerTest, SmoothingStaysInsideTheImageAndItsRows)
{
    // Samples on the even pixels of a 5 x 3 image; the odd column and row
    // at the far edges have no sample beyond them.
    UseImage(5, 3);
    for (long y = 0; y < 3; ++y)
        for (long x = 0; x < 5; ++x)
            std::fill_n(Pixel(x, y), 4, static_cast<unsigned char>(x % 2 == 0 && y % 2 == 0 ? 40 * (x + 1) + y : 1));
    // The last pixel of row 1, which a first-column mean must not borrow.
    std::fill_n(Pixel(4, 1), 4, 250);
    tracer.SmoothImage();
    EXPECT_EQ(Pixel(1, 0)[0], (40 + 120) / 2);
    EXPECT_EQ(Pixel(0, 1)[0], (40 + 42) / 2);
    EXPECT_EQ(Pixel(1, 1)[0], (Pixel(0, 1)[0] + Pixel(2, 1)[0]) / 2);
    // Row 2's first pixel takes only the pixels to its right.
    EXPECT_EQ(Pixel(0, 2)[0], (Pixel(1, 1)[0] + Pixel(1, 2)[0]) / 2);
    EXPECT_EQ(Pixel(2, 2)[0], (Pixel(1, 1)[0] + Pixel(3, 1)[0] + Pixel(1, 2)[0] + Pixel(3, 2)[0]) / 4);
    EXPECT_EQ(Pixel(4, 2)[0], 200 + 2);  // the last sample keeps its value
}

// ---------------------------------------------------------------------------
// Area light

TEST_F(RaytracerTest, AreaLightSetsUpFromItsBoxOrTheNamedItem)
{
    CAreaLight light;
    EXPECT_EQ(light.corner.x, -2.0f);
    EXPECT_EQ(light.corner.y, 3.0f);
    EXPECT_EQ(light.edgeW.z, 4.0f);

    light.Setup(CVec3(1, 2, 3), CVec3(2, 4, 6));
    EXPECT_EQ(light.corner.x, 0.0f);
    EXPECT_EQ(light.corner.y, 0.0f);
    EXPECT_EQ(light.corner.z, 0.0f);
    EXPECT_EQ(light.edgeU.x, 2.0f);
    EXPECT_EQ(light.edgeV.y, 4.0f);
    EXPECT_EQ(light.edgeW.z, 6.0f);
    for (int i = 0; i < 100; ++i) {
        CVec3 const p = light.LightSamplePos();
        EXPECT_TRUE(p.x >= 0 && p.x <= 2 && p.y >= 0 && p.y <= 4 && p.z >= 0 && p.z <= 6);
    }

    EXPECT_FALSE(light.SetupFromScene());
    PrimHolderItem* hidden = Add(new PrimHolderItem(Box(CVec3(9, 9, 9), CVec3(10, 10, 10))), "Light");
    hidden->SetFlag(EF_HIDDEN, true);
    EXPECT_FALSE(light.SetupFromScene());
    Add(new PrimHolderItem(Box(CVec3(-1, 4, -1), CVec3(1, 6, 1))), "light");
    ASSERT_TRUE(light.SetupFromScene());
    EXPECT_EQ(light.centre.y, 5.0f);
    EXPECT_EQ(light.corner.x, -1.0f);
    EXPECT_EQ(light.edgeV.y, 2.0f);
}

// ---------------------------------------------------------------------------
// Hemisphere light

TEST_F(RaytracerTest, HemisphereLightIsOpenOverAPlaneAndDarkInsideABox)
{
    Add(new PrimHolderItem(Box(CVec3(-50, -1, -50), CVec3(50, 0, 50))), "Floor");
    tracer.CreateTraceMachine();
    CVec3 const open = tracer.GetHemiLight(CVec3(0, 0.01f, 0), CVec3(0, 1, 0), 64, 0);
    // Half the directions face up, at a mean cosine of one half.
    EXPECT_NEAR(open.x, 0.25f * 255.0f / 94.0f, 0.1f);
    EXPECT_EQ(open.x, open.y);
    EXPECT_EQ(open.y, open.z);

    Add(new PrimHolderItem(Box(CVec3(-2, 2, -2), CVec3(2, 6, 2))), "Room");
    tracer.CreateTraceMachine();
    EXPECT_EQ(tracer.GetHemiLight(CVec3(0, 4, 0), CVec3(0, 1, 0), 64, 0).x, 0.0f);
}

TEST_F(RaytracerTest, LightIsShadowedOnlyBeforeTheLight)
{
    // A floor, the light above it, and a board beyond the light.
    Add(new PrimHolderItem(Box(CVec3(-5, -1, -5), CVec3(5, 0, 5))), "Floor");
    Add(new PrimHolderItem(Box(CVec3(-5, 4, -5), CVec3(5, 4.1f, 5))), "Board");
    tracer.CreateTraceMachine();
    tracer.m_light.Setup(CVec3(0, 2, 0), CVec3(0, 0, 0));
    tracer.m_specularScale = 0.0f;
    CVec3 const up(0, 1, 0);
    EXPECT_EQ(tracer.GetLightIrradience(CVec3(0, 0, 0), up, up, CVec3(0, -1, 0)), 256);
    // A shade between the floor and the light.
    Add(new PrimHolderItem(Box(CVec3(-1, 1, -1), CVec3(1, 1.1f, 1))), "Shade");
    tracer.CreateTraceMachine();
    int32_t const shaded = tracer.GetLightIrradience(CVec3(0, 0, 0), up, up, CVec3(0, -1, 0));
    EXPECT_EQ(shaded, int32_t((0.12f + 0.1f) * 255.0f));
}

TEST_F(RaytracerTest, HighlightNeverLightsTheFarSide)
{
    tracer.CreateTraceMachine();
    // A light grazing the floor, seen from straight below: the half vector
    // points into the floor, and an even exponent must not turn that into
    // a highlight.
    tracer.m_light.Setup(CVec3(2, 0.1f, 0), CVec3(0, 0, 0));
    tracer.m_specularScale = 200.0f;
    tracer.m_specularExponent = 2.0f;
    CVec3 const n(0, 1, 0);
    int32_t const level = tracer.GetLightIrradience(CVec3(0, 0, 0), n, n, CVec3(0, 1, 0));
    float const c = Dot(Normalised(CVec3(2, 0.1f, 0) - CVec3(0, 1e-3f, 0)), n);
    EXPECT_EQ(level, std::max(int32_t(c * 256.0f), int32_t((c * 0.12f + 0.1f) * 255.0f)));
}

// ---------------------------------------------------------------------------
// View render

namespace {

// A camera 5 back along -z looking at the origin; the render spans a
// quarter of the view's height either side.
void AimCamera(CCamera& camera)
{
    CVec3 const eye(0, 0, -5), at(0, 0, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&camera.view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&camera.projection, 2.0f * std::atan(0.5f), 1.0f, 0.1f, 100.0f);
}

// Where the ray through image point p meets the unit sphere, if it does.
bool SphereHit(CVec2 const& p, CVec3* hit)
{
    CVec3 const eye(0, 0, -5);
    CVec3 const d = Normalised(CVec3(0.25f * (2 * p.x - 1), 0.25f * (1 - 2 * p.y), 1));
    float const b = Dot(eye, d);
    float const disc = b * b - (Dot(eye, eye) - 1.0f);
    if (disc < 0)
        return false;
    *hit = eye + d * (-b - std::sqrt(disc));
    return true;
}

enum Region { kMixed, kMiss, kLit, kFarSide };

// What every ray within two pixels of (x, y) meets: the pixel's value is
// made of those rays only.
Region Classify(long x, long y, long w, long h, CVec3 const& light)
{
    int miss = 0, lit = 0, far = 0, total = 0;
    for (int i = 0; i <= 10; ++i)
        for (int j = 0; j <= 10; ++j) {
            CVec2 const p((float(x) - 2 + 0.5f * float(j)) / float(w), (float(y) - 2 + 0.5f * float(i)) / float(h));
            ++total;
            CVec3 q;
            if (!SphereHit(p, &q)) {
                ++miss;
                continue;
            }
            // The sphere's facets stand in for it: keep clear of the rim.
            if (Dot(q, CVec3(0, 0, -1)) < 0.2f)
                continue;
            float const c = Dot(Normalised(light - q), q);
            lit += c > 0.3f;
            far += c < -0.02f;
        }
    return miss == total ? kMiss : lit == total ? kLit : far == total ? kFarSide : kMixed;
}

} // namespace

TEST_F(RaytracerTest, ViewRenderLightsTheSphereAndShadesItsFarSide)
{
    Add(new SphereItem, "Ball");
    CVec3 const lightCentre(5, 1, -2);  // to the right: the left half faces away
    Add(new PrimHolderItem(Box(lightCentre - CVec3(0.1f, 0.1f, 0.1f), lightCentre + CVec3(0.1f, 0.1f, 0.1f))),
        "LIGHT");
    CGUIRectManager gui;
    gui.views[VIEW_PERSPECTIVE] = new CSPerspective3DView;
    AimCamera(static_cast<CS3DView*>(gui.views[VIEW_PERSPECTIVE])->camera);
    gpGUIRectManager = &gui;
    tracer.renderDialog.m_TextureMode = false;
    tracer.renderDialog.m_AASamples = 4;

    for (CPoint const size : {CPoint(32, 24), CPoint(33, 25)}) {
        UseImage(size.x, size.y);
        tracer.Process();
        int counts[4] = {};
        for (long y = 0; y < size.y - 2; ++y)
            for (long x = 0; x < size.x - 2; ++x) {
                Region const region = Classify(x, y, size.x, size.y, lightCentre);
                ++counts[region];
                unsigned char const* p = Pixel(x, y);
                if (region == kMiss) {
                    EXPECT_EQ(p[1], 0) << x << "," << y;
                } else if (region == kLit) {
                    // At least the diffuse level of the least lit ray.
                    EXPECT_GE(p[1], 76) << x << "," << y;
                } else if (region == kFarSide) {
                    // Ambient light only: 0.1 of full, up to 0.3 facing away.
                    EXPECT_TRUE(p[1] >= 25 && p[1] <= 77) << x << "," << y << " " << int(p[1]);
                }
                if (region != kMixed) {
                    EXPECT_TRUE(p[0] == p[1] && p[1] == p[2] && p[2] == p[3]) << x << "," << y;
                }
            }
        EXPECT_GT(counts[kMiss], 20) << size.x;
        EXPECT_GT(counts[kLit], 4) << size.x;
        EXPECT_GT(counts[kFarSide], 4) << size.x;
    }
}

TEST_F(RaytracerTest, ViewRenderWithoutACameraLeavesTheImage)
{
    gpGUIRectManager = nullptr;
    tracer.renderDialog.m_TextureMode = false;
    UseImage(8, 8);
    tracer.Process();
    EXPECT_EQ(image, std::vector<unsigned char>(8 * 8 * 4, 7));
}

// ---------------------------------------------------------------------------
// Texture mode

TEST_F(RaytracerTest, TextureModeLightsTheSelectedSurface)
{
    tracer.renderDialog.m_AASamples = 64;
    UseImage(8, 8);
    // Nothing selected: nothing happens.
    tracer.Process();
    EXPECT_EQ(image, std::vector<unsigned char>(8 * 8 * 4, 7));

    CEditQMesh mesh;
    MakeQMeshGrid(mesh, 4);
    mesh.GetGroup().SetItemID(1);
    scene.AddItem(&mesh);
    ASSERT_NE(scene.SelectedItem(), nullptr);
    tracer.Process();
    // Open sky over the whole surface: every texel near the mean of a
    // quarter of the sky's light, none white.
    for (long y = 0; y < 8; ++y)
        for (long x = 0; x < 8; ++x) {
            unsigned char const* p = Pixel(x, y);
            EXPECT_EQ(p[3], 255);
            EXPECT_TRUE(p[0] > 140 && p[0] < 210) << x << "," << y << " " << int(p[0]);
            EXPECT_EQ(p[0], p[1]);
        }
    std::vector<unsigned char> const open = image;

    // A lid over it darkens every texel.
    Add(new PrimHolderItem(Box(CVec3(-3, -3, 0.2f), CVec3(4, 4, 0.3f))), "Lid");
    scene.Select(scene.GetItems().GetAt(0));
    tracer.Process();
    for (size_t i = 0; i < image.size(); i += 4)
        EXPECT_LT(image[i], open[i] / 2) << i / 4;
}

TEST_F(RaytracerTest, WorkerHandsTheSceneThroughThePaintBoxSlot)
{
    CImagePaintBox box;
    ASSERT_EQ(gpPaintBox, &box);
    Add(new PrimHolderItem(Box(CVec3(0, 0, 0), CVec3(1, 1, 1))), "Cube");
    Add(new PrimHolderItem(Box(CVec3(2, 0, 0), CVec3(3, 1, 1))), "Light");
    UseImage(4, 4);
    RaytraceData record;
    record.machineSlot = &box.applyMachine;
    record.bits = image.data();
    record.width = 4;
    record.height = 4;
    record.pitch = 16;
    _CUPDialogUserProcData run;
    run.userData = &record;
    // Texture mode with nothing selected: the scene is gathered, nothing drawn.
    EXPECT_EQ(RaytraceProcessProc(&run), 1);
    ASSERT_NE(gRaytracer.m_machine, nullptr);
    EXPECT_EQ(gRaytracer.m_machine->GetTriangleCount(), 12);  // the light is not a surface
    EXPECT_EQ(box.applyMachine, nullptr);
    EXPECT_EQ(image, std::vector<unsigned char>(4 * 4 * 4, 7));
}

// ---------------------------------------------------------------------------
// Dialog

TEST_F(RaytracerTest, RaytraceWordCopiesDepthOfFieldIntoTheDialog)
{
    CImagePaintBox box;
    gRaytracer.m_depthOfField = true;
    gRaytracer.m_aperture = 0.3f;
    gRaytracer.renderDialog.m_DepthOfField = false;
    gRaytracer.renderDialog.m_Aperture = 0.0f;
    box.ExecuteMessage("Raytrace:Other");
    EXPECT_FALSE(gRaytracer.renderDialog.m_DepthOfField);
    box.ExecuteMessage("Raytrace:Default");
    EXPECT_TRUE(gRaytracer.renderDialog.m_DepthOfField);
    EXPECT_EQ(gRaytracer.renderDialog.m_Aperture, 0.3f);

    gRaytracer.renderDialog.m_DepthOfField = false;
    gRaytracer.renderDialog.m_Aperture = 0.05f;
    gRaytracer.ReadDialog();
    EXPECT_FALSE(gRaytracer.m_depthOfField);
    EXPECT_EQ(gRaytracer.m_aperture, 0.05f);
    gRaytracer.m_depthOfField = false;
    gRaytracer.m_aperture = 0.01f;
}
