// Item drawing as the device sees it: which passes draw, the mirrored and
// two-sided drawings with their cull modes, and the box markings.
#include "scene/EditItemRender.h"

#include "support/MeshHolderItem.h"
#include "app/Camera.h"
#include "render/GLDevice.h"
#include "render/LineDraw.h"
#include "scene/MeshBase.h"
#include "scene/ObjProperties.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The context is the vector given to SetCallHook, so calls are logged in the order the device
// makes them and a test can search them afterwards.
void Record(SGLCall const& call, void* context) { static_cast<std::vector<SGLCall>*>(context)->push_back(call); }

// A device whose calls are logged, installed as gD3D while the test runs.
class ItemRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The previous device is kept so TearDown can put it back; item code reaches the device
        // through this global, not through a parameter.
        m_saved = gD3D;
        gD3D = &m_device;
        m_device.SetCallHook(&Record, &m_log);
        // The line batch is a global shared by all tests, so it is emptied before and after each
        // one to keep the vertex counts exact.
        g_LineDraw.Clear();
    }
    void TearDown() override
    {
        // m_log is declared after m_device and so destroyed before it. Taking the hook off here
        // keeps a late device call from writing into a dead vector.
        m_device.SetCallHook(nullptr, nullptr);
        gD3D = m_saved;
        g_LineDraw.Clear();
        // The drawing-order test writes into this global matrix; resetting it keeps that value
        // from reaching later tests.
        g_matWorld = CMat4();
    }

    // The cull mode last asked of the device, 0 when none was.
    uint32_t LastCull() const
    {
        // Searches from the newest call back, so the first match is the mode in force now. For a
        // render state, a holds the state and b its value.
        for (auto it = m_log.rbegin(); it != m_log.rend(); ++it)
            if (it->op == SGLCall::RENDER_STATE && it->a == D3DRS_CULLMODE)
                return it->b;
        return 0;
    }

    SGLDevice m_device;
    SGLDevice* m_saved = nullptr;
    std::vector<SGLCall> m_log;
};

struct Drawing {
    bool mirrored;
    uint32_t cull;
    bool operator==(Drawing const& o) const { return mirrored == o.mirrored && cull == o.cull; }
};

std::ostream& operator<<(std::ostream& os, Drawing const& d)
{
    return os << (d.mirrored ? "mirrored/" : "plain/") << d.cull;
}

TEST_F(ItemRender, MirroredCopyAndBackSideComeFirstWithTheirCullModes)
{
    struct Case {
        bool symmetrical, twoSided;
        std::vector<Drawing> drawings;
    };
    // Mirroring reverses the winding of every triangle, so a mirrored front needs the cull mode of
    // a plain back, and the other way round.
    Drawing const mirroredBack{true, D3DCULL_CCW}, mirroredFront{true, D3DCULL_CW};
    Drawing const back{false, D3DCULL_CW}, front{false, D3DCULL_CCW};
    Case const cases[] = {
        {false, false, {front}},
        {true, false, {mirroredFront, front}},
        {false, true, {back, front}},
        {true, true, {mirroredBack, mirroredFront, back, front}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "symmetrical " << c.symmetrical << ", two-sided " << c.twoSided);
        MeshHolderItem item;
        item.SetFlag(EF_SYMMETRICAL, c.symmetrical);
        item.GetProperties().SetRenderFlags(c.twoSided ? uint32_t(RF_TWOSIDED) : 0u);
        // Every drawing is two texture passes, each drawing the primitives
        // under the same cull mode and world.
        std::vector<Drawing> seen;
        // Samples the state at the moment of each draw: a negative x scale in the world matrix
        // marks the mirrored copy, and the log gives the cull mode set by then.
        item.onDraw = [&] { seen.push_back({m_device.GetWorld()(0, 0) < 0.0f, LastCull()}); };
        // A marker value that is not the identity, so the check after a symmetrical render proves
        // the global was rewritten. It is positive, so it can't pass for a mirrored world.
        g_matWorld(0, 0) = 5.0f;

        item.Render(ER_OPAQUE);

        // Stops the test on a mismatch, because the loop below indexes seen by pairs: four
        // drawings need eight entries, 0 to 7.
        ASSERT_EQ(seen.size(), 2 * c.drawings.size());
        for (size_t i = 0; i < c.drawings.size(); ++i) {
            EXPECT_EQ(seen[2 * i], c.drawings[i]) << "drawing " << i;
            EXPECT_EQ(seen[2 * i + 1], c.drawings[i]) << "drawing " << i;
        }
        if (c.symmetrical) {
            EXPECT_EQ(m_device.GetWorld(), CMat4());
            EXPECT_EQ(g_matWorld, CMat4());
        }
        // Without this, LastCull in the next case could find a mode left by this one and hide a
        // missing state change.
        m_log.clear();
    }
}

TEST_F(ItemRender, AnItemDrawsOnlyInItsOwnPass)
{
    struct Case {
        uint32_t renderFlags;
        ER_PASS pass;
    };
    // The last row fixes the precedence: an item with both flags draws in the additive pass and
    // not in the cutout pass.
    Case const cases[] = {
        {0, ER_OPAQUE},
        {RF_TWOSIDED, ER_OPAQUE},
        {RF_CUTOUT, ER_CUTOUT},
        {RF_ADDITIVE, ER_ADDITIVE},
        {RF_CUTOUT | RF_ADDITIVE, ER_ADDITIVE},
    };
    for (Case const& c : cases) {
        MeshHolderItem item;
        item.GetProperties().SetRenderFlags(c.renderFlags);
        int draws = 0;
        item.onDraw = [&] { ++draws; };
        for (ER_PASS pass : {ER_OPAQUE, ER_CUTOUT, ER_ADDITIVE}) {
            SCOPED_TRACE(testing::Message() << "flags " << c.renderFlags << ", pass " << pass);
            m_log.clear();
            draws = 0;
            item.Render(pass);
            if (pass == c.pass) {
                EXPECT_GT(draws, 0);
            } else {
                // Not even a state change: other items' passes are left alone.
                EXPECT_EQ(draws, 0);
                EXPECT_TRUE(m_log.empty());
            }
        }
    }
}

// The segments g_LineDraw holds, as end-point pairs.
std::vector<std::pair<CVec3, CVec3>> OverlaySegments()
{
    std::vector<std::pair<CVec3, CVec3>> segments;
    NORMALVERTEX const* v = g_LineDraw.GetLineVertices();
    // Testing i + 1 against the unsigned count copes with an empty batch and skips an unpaired
    // last vertex.
    for (uint32_t i = 0; i + 1 < g_LineDraw.GetLineVertexCount(); i += 2)
        segments.push_back({CVec3(v[i].x, v[i].y, v[i].z), CVec3(v[i + 1].x, v[i + 1].y, v[i + 1].z)});
    return segments;
}

bool IsCubeCorner(CVec3 const& p)
{
    // Exact comparison works because the box is the unit cube; the inner ends of the marks have a
    // coordinate strictly between 0 and 1.
    for (float c : {p.x, p.y, p.z})
        if (c != 0.0f && c != 1.0f)
            return false;
    return true;
}

TEST_F(ItemRender, BoxCornersShowTheFifthOfEachEdgeNextToEachCorner)
{
    MeshHolderItem item;
    *item.GetBBox() = CBoundingBox(CVec3(0, 0, 0), CVec3(1, 1, 1));
    item.RenderBoundingBoxCorners(0x08FFFF00);

    auto const segments = OverlaySegments();
    // Eight corners with three edges each give 24 segments.
    ASSERT_EQ(segments.size(), 24u);
    int fromCorner[8] = {};
    for (auto const& [a, b] : segments) {
        EXPECT_NEAR(Length(b - a), 0.2f, 1e-5f);
        // One end is a corner; the segment runs along one axis of the cube.
        bool const aCorner = IsCubeCorner(a), bCorner = IsCubeCorner(b);
        EXPECT_NE(aCorner, bCorner);
        CVec3 const corner = aCorner ? a : b;
        // Sets a bit for each coordinate at the box minimum: (0, 0, 0) counts in slot 7, (1, 0, 0)
        // in slot 6 and (1, 1, 1) in slot 0.
        ++fromCorner[(corner.x == 0 ? 1 : 0) | (corner.y == 0 ? 2 : 0) | (corner.z == 0 ? 4 : 0)];
        CVec3 const d = b - a;
        EXPECT_EQ((d.x != 0) + (d.y != 0) + (d.z != 0), 1);
    }
    // Three segments leave every corner, one per edge.
    for (int n : fromCorner)
        EXPECT_EQ(n, 3);
    NORMALVERTEX const* v = g_LineDraw.GetLineVertices();
    for (uint32_t i = 0; i < g_LineDraw.GetLineVertexCount(); ++i)
        EXPECT_EQ(v[i].colour, 0x08FFFF00u);
}

TEST_F(ItemRender, BoxEdgesAsOverlayLinesAndThroughTheDevice)
{
    MeshHolderItem item;
    *item.GetBBox() = CBoundingBox(CVec3(-1, 0, 2), CVec3(1, 3, 4));
    item.RenderBoundingBoxLines(0xFF00FF00);
    auto const segments = OverlaySegments();
    ASSERT_EQ(segments.size(), 12u);
    float total = 0.0f;
    for (auto const& [a, b] : segments)
        total += Length(b - a);
    // The box measures 2 by 3 by 2 and has four edges along each axis, so the lengths add up to
    // 28.
    EXPECT_NEAR(total, 4 * (2.0f + 3.0f + 2.0f), 1e-4f);

    // One indexed line list of the twelve edges over eight coloured corners,
    // culling off.
    item.RenderBoundingBox(0xFF00FF00);
    auto const draw = std::find_if(m_log.begin(), m_log.end(),
                                   [](SGLCall const& c) { return c.op == SGLCall::DRAW_INDEXED_PRIMITIVE_UP; });
    ASSERT_NE(draw, m_log.end());
    // In this log entry a is the primitive type, b the primitive count and c the vertex count.
    EXPECT_EQ(draw->a, uint32_t(D3DPT_LINELIST));
    EXPECT_EQ(draw->b, 12u);
    EXPECT_EQ(draw->c, 8u);
    EXPECT_EQ(m_device.GetFVF(), FVF_XYZ_COLOUR);
    EXPECT_EQ(LastCull(), D3DCULL_NONE);
}

TEST_F(ItemRender, AnEmptyBoxIsNotMarked)
{
    MeshHolderItem item;
    ASSERT_TRUE(item.GetBBox()->IsEmpty());
    item.RenderBoundingBox(0xFFFFFFFF);
    item.RenderBoundingBoxLines(0xFFFFFFFF);
    item.RenderBoundingBoxCorners(0xFFFFFFFF);
    EXPECT_EQ(g_LineDraw.GetLineVertexCount(), 0u);
    // The log covers RenderBoundingBox, which draws through the device and would leave no trace in
    // g_LineDraw.
    EXPECT_TRUE(m_log.empty());
}

TEST(BoxIndices, TwelveEdgesEachAlongOneAxis)
{
    int seen[8] = {};
    for (int e = 0; e < 12; ++e) {
        int const a = BOX_INDICES[2 * e], b = BOX_INDICES[2 * e + 1];
        // Corner numbers hold one bit per axis, so the XOR of two ends shows the axes on which
        // they differ; exactly one bit means an edge, not a diagonal.
        int const diff = a ^ b;
        EXPECT_TRUE(diff == 1 || diff == 2 || diff == 4) << a << "-" << b;
        ++seen[a], ++seen[b];
    }
    for (int n : seen)
        EXPECT_EQ(n, 3);
    // A set bit picks the minimum on its axis. Index 1 takes x from the minimum and y, z from the
    // maximum; index 6 takes only x from the maximum.
    EXPECT_EQ(BoxCorner(CVec3(0, 0, 0), CVec3(1, 2, 3), 1), CVec3(0, 2, 3));
    EXPECT_EQ(BoxCorner(CVec3(0, 0, 0), CVec3(1, 2, 3), 6), CVec3(1, 0, 0));
}

TEST(MappingTransform, WritesTheTextureWindowAndNothingElse)
{
    float sevens[16];
    // Filling with 7 makes untouched elements recognisable, since an identity matrix would hide
    // writes of 0 or 1.
    std::fill(std::begin(sevens), std::end(sevens), 7.0f);
    CMat4 m(sevens);
    CMeshBase::GenerateMappingTextureTransform(&m, 0.25f, 0.5f, 0.75f, 1.5f);
    // (u, v, 1) lands in the window.
    for (auto [u, v] : {std::pair{0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.25f}}) {
        // Row vector times matrix, with the offset in the third row. For u = 0.5 the result is
        // 0.25 + 0.5 * 0.5 = 0.5.
        float const x = u * m(0, 0) + v * m(1, 0) + m(2, 0);
        float const y = u * m(0, 1) + v * m(1, 1) + m(2, 1);
        EXPECT_FLOAT_EQ(x, 0.25f + 0.5f * u);
        EXPECT_FLOAT_EQ(y, 0.5f + 1.0f * v);
    }
    EXPECT_EQ(m(3, 0), 0.0f);
    EXPECT_EQ(m(3, 1), 0.0f);
    for (int r = 0; r < 4; ++r)
        for (int c = 2; c < 4; ++c)
            EXPECT_EQ(m(r, c), 7.0f) << r << "," << c;
}

TEST(GeometryHelpers, NormTurnsAtTheMiddlePointAndTransformPtDividesByNothing)
{
    CVec3 const a(1, 0, 0), b(0, 0, 0), c(0, 1, 0);
    // The expected values fit the unit vector along (c - b) x (a - b), so swapping the outer
    // points flips the sign.
    EXPECT_EQ(Norm(a, b, c), CVec3(0, 0, -1));
    EXPECT_EQ(Norm(c, b, a), CVec3(0, 0, 1));
    CVec3 out(9, 9, 9);
    Norm(&out, CVec3(2, 0, 0), CVec3(0, 0, 0), CVec3(0, 0, 5));
    EXPECT_EQ(out, CVec3(0, 1, 0));
    // A degenerate triangle has no normal.
    EXPECT_EQ(Norm(a, b, a * 2.0f), CVec3(0, 0, 0));

    CMat4 m;
    m(0, 0) = 2.0f;
    m(3, 0) = 1.0f, m(3, 1) = 2.0f, m(3, 2) = 3.0f, m(3, 3) = 4.0f;
    // Makes the transformed w equal 10 + 4 = 14; the expected (3, 3, 4) holds only if w is
    // ignored.
    m(0, 3) = 10.0f;
    EXPECT_EQ(TransformPt(m, CVec3(1, 1, 1)), CVec3(3, 3, 4));
}

TEST(LightMatrixTest, TurnsScalesAndCentresTheLightTexture)
{
    auto apply = [](CMat4 const& m, float x, float y) { return TransformPt(m, CVec3(x, y, 0)); };
    CMat4 const m = LightMatrix(float(M_PI) / 2.0f, 0);
    CVec3 const p = apply(m, 1, 0);
    // (1, 0) turns to (0, 1), then halves and moves to the texture's middle.
    EXPECT_NEAR(p.x, 0.5f, 1e-6f);
    EXPECT_NEAR(p.y, 1.0f, 1e-6f);
    // With no turn, mirroring takes (1, 0) to (-1, 0); halving and centring then give (0, 0.5).
    CVec3 const q = apply(LightMatrix(0.0f, ERD_MIRRORED), 1, 0);
    EXPECT_NEAR(q.x, 0.0f, 1e-6f);
    EXPECT_NEAR(q.y, 0.5f, 1e-6f);
}

} // namespace
