// The device drawing into an offscreen EGL context: what lands on which pixel.
#include "render/GLDevice.h"

#include "support/DeviceTest.h"
#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

// glext.h declares callable prototypes, and not only function pointer types, when this is defined
// before the header is read.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// The literal probes below, such as pixels (40, 30) and (22, 35), need a window more than 40
// pixels wide and more than 35 high.
constexpr int W = DeviceTest::kWidth, H = DeviceTest::kHeight;

// Matches the layout that FVF_SCREEN_UV announces: six floats, 24 bytes, the stride passed as a
// plain 24 further down. Positions are already in pixels, and the tests keep rhw at 1, so no
// perspective comes in.
struct ScreenUvVertex {
    float x, y, z, rhw, u, v;
};

// Adds textures, quads and small meshes to the context DeviceTest sets up; a test draws through
// m_device and reads the result back through m_gl. The mesh buffers m_vb and m_ib belong to the
// fixture: SetMesh replaces them and the destructor frees them, so a test that fills them itself
// must not release them.
class DeviceGL : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        // A fatal assertion leaves only the function it stands in, so a failed base setup still
        // returns to this point. The GL calls below need the context it should have made.
        if (HasFatalFailure())
            return;
        m_gl.ClearAll();
        // A known starting state. Some draws switch these on or off themselves, and several tests
        // check just that, so nothing may be left over from before.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
    }

    // A texture of w × h texels, texel (x, y) = f(x, y) as R, G, B, A.
    template <class F>
    SGLTexture* MakeTexture(int w, int h, F f)
    {
        SGLTexture* texture = nullptr;
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void. Paint returns void and can use ASSERT.
        EXPECT_EQ(m_device.CreateTexture(uint32_t(w), uint32_t(h), 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                         &texture, nullptr),
                  0);
        Paint(texture, f);
        // The caller owns the returned reference and has to release it.
        return texture;
    }
    // Overwrites the whole of level 0 with f(x, y), read as 0xRRGGBBAA. It can be called again on
    // a texture that has already been drawn, which is how a test changes one after its first
    // upload.
    template <class F>
    void Paint(SGLTexture* texture, F f)
    {
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), 0);
        for (uint32_t y = 0; y < texture->GetHeight(); ++y)
            for (uint32_t x = 0; x < texture->GetWidth(); ++x) {
                uint32_t c = f(int(x), int(y));
                // Rows are stepped by the pitch the lock reports, not by the width, so padding at
                // the end of a row would do no harm.
                unsigned char* p = static_cast<unsigned char*>(locked.pBits) + y * uint32_t(locked.Pitch) + 4 * x;
                // Red goes first in memory, although the name D3DFMT_A8R8G8B8 would suggest B, G,
                // R, A on a little-endian machine. Taking the bytes out by shifts keeps this
                // independent of the host: 0xFF8040C0 is stored as FF, 80, 40, C0.
                p[0] = uint8_t(c >> 24);
                p[1] = uint8_t(c >> 16);
                p[2] = uint8_t(c >> 8);
                p[3] = uint8_t(c);
            }
        ASSERT_EQ(texture->UnlockRect(0), 0);
    }

    // A screen-space quad from (0, 0) to (w, h) with the whole texture.
    void DrawTexturedQuad(SGLTexture* texture, float w, float h)
    {
        // Strip order: top left, top right, bottom left, bottom right, so four vertices make the
        // two triangles 0-1-2 and 1-2-3. With u and v running from 0 to 1, a texture 4 texels wide
        // on a quad 32 pixels wide gives 8 pixels per texel.
        ScreenUvVertex quad[4] = {{0, 0, 0.5f, 1, 0, 0}, {w, 0, 0.5f, 1, 1, 0}, {0, h, 0.5f, 1, 0, 1},
                                  {w, h, 0.5f, 1, 1, 1}};
        // The texture may be null; the quad then comes out in plain white.
        m_device.SetTexture(0, texture);
        m_device.SetFVF(FVF_SCREEN_UV);
        m_device.DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenUvVertex));
    }

    // Mesh buffers of format 274 with the given positions and 16- or 32-bit indices.
    void SetMesh(std::vector<CVec3> const& points, std::vector<uint32_t> const& indices, bool wide)
    {
        // The create calls below overwrite both pointers, so buffers from an earlier call have to
        // go first or they would leak when a test calls this in a loop.
        ReleaseMesh();
        ASSERT_EQ(m_device.CreateVertexBuffer(uint32_t(points.size() * sizeof(PN_UV_VERTEX)), 0, FVF_XYZ_NORMAL_UV,
                                              D3DPOOL_MANAGED, &m_vb, nullptr),
                  0);
        ASSERT_EQ(m_device.CreateIndexBuffer(uint32_t(indices.size() * (wide ? 4 : 2)), 0,
                                             wide ? D3DFMT_INDEX32 : D3DFMT_INDEX16, D3DPOOL_MANAGED, &m_ib, nullptr),
                  0);
        void* p = nullptr;
        // Offset 0 and size 0 ask for the whole buffer. The pointer p is used again for the index
        // buffer, so v has to be taken from it before the second lock.
        m_vb->Lock(0, 0, &p, 0);
        auto* v = static_cast<PN_UV_VERTEX*>(p);
        for (size_t i = 0; i < points.size(); ++i)
            v[i] = PN_UV_VERTEX{points[i].x, points[i].y, points[i].z, 0, 0, -1, 0, 0};
        m_ib->Lock(0, 0, &p, 0);
        for (size_t i = 0; i < indices.size(); ++i) {
            // The narrow branch cuts an index to 16 bits: 0x10000 would be stored as 0. A test
            // that wants such an index to reach the device has to ask for wide ones.
            if (wide)
                static_cast<uint32_t*>(p)[i] = indices[i];
            else
                static_cast<uint16_t*>(p)[i] = uint16_t(indices[i]);
        }
        // Both buffers stay bound, so the caller has only the draw call left to make.
        m_device.SetStreamSource(0, m_vb, 0, sizeof(PN_UV_VERTEX));
        m_device.SetIndices(m_ib);
    }
    // May be called with one buffer, both or none. Clearing the pointers keeps the destructor from
    // releasing a buffer a second time.
    void ReleaseMesh()
    {
        if (m_vb)
            m_vb->Release();
        if (m_ib)
            m_ib->Release();
        m_vb = nullptr;
        m_ib = nullptr;
    }

    // The centre of the lit pixels (any channel above 128), or (-1, -1).
    static CVec2 LitCentre(std::vector<uint8_t> const& rgba, int* count = nullptr)
    {
        // Sums pixel centres, hence the added 0.5: a single lit pixel at column 3, row 5 gives
        // (3.5, 5.5). That matches positions computed in continuous window coordinates.
        double sx = 0, sy = 0;
        int n = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                uint8_t const* p = &rgba[(size_t(y) * W + x) * 4];
                if (p[0] > 128 || p[1] > 128 || p[2] > 128) {
                    sx += x + 0.5;
                    sy += y + 0.5;
                    ++n;
                }
            }
        // Written even when nothing is lit, so a caller can check for 0 and need not recognise
        // (-1, -1).
        if (count)
            *count = n;
        // With no lit pixel the division would be by zero; (-1, -1) lies outside the window and
        // cannot be mistaken for a real centre.
        return n ? CVec2(float(sx / n), float(sy / n)) : CVec2(-1, -1);
    }

    SGLVertexBuffer* m_vb = nullptr;
    SGLIndexBuffer* m_ib = nullptr;

public:
    // Runs before the base destructor, so the buffers are released while the DeviceTest part of
    // the object still exists.
    ~DeviceGL() override { ReleaseMesh(); }
};

// Red tells the column (40, 90, 140, 190) and green the row (60, 180), so a swapped, mirrored or
// shifted texel shows up as a wrong colour. A column above 4 or a row above 1 would overflow its
// byte.
uint32_t TexelColour(int x, int y) { return uint32_t(40 + 50 * x) << 24 | uint32_t(60 + 120 * y) << 16 | 0x20FFu; }

} // namespace

TEST_F(DeviceGL, TexturedQuadShowsTexelsInOrderAndRows)
{
    // 4 × 2 texels, each drawn as an 8 × 8 pixel block.
    SGLTexture* texture = MakeTexture(4, 2, TexelColour);
    DrawTexturedQuad(texture, 32, 16);

    SGLSurface* surface = nullptr;
    ASSERT_EQ(m_device.GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface), 0);
    D3DSURFACE_DESC desc{};
    surface->GetDesc(&desc);
    EXPECT_EQ(desc.Width, uint32_t(W));
    EXPECT_EQ(desc.Height, uint32_t(H));
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), 0);
    for (int ty = 0; ty < 2; ++ty)
        for (int tx = 0; tx < 4; ++tx) {
            // Reads near the middle of the block, away from its borders with other texels: texel
            // (1, 1) is checked at pixel (12, 12).
            int px = 8 * tx + 4, py = 8 * ty + 4;
            uint32_t want = TexelColour(tx, ty);
            // Back-buffer pixels are B, G, R, A, the top row first.
            auto const* b = static_cast<unsigned char const*>(locked.pBits) + py * locked.Pitch + px * 4;
            EXPECT_NEAR(b[2], int(want >> 24), 2) << "texel " << tx << "," << ty;
            EXPECT_NEAR(b[1], int((want >> 16) & 255), 2) << "texel " << tx << "," << ty;
            EXPECT_NEAR(b[0], int((want >> 8) & 255), 2) << "texel " << tx << "," << ty;
            // The same pixel read directly, without the surface. The shift drops alpha from both
            // sides, so only red, green and blue are compared, this time exactly.
            EXPECT_EQ(m_gl.Pixel(px, py) >> 8, want >> 8);
        }
    // Outside the quad nothing was drawn.
    EXPECT_EQ(m_gl.Pixel(40, 30), 0u);
    surface->UnlockRect();
    surface->Release();
    texture->Release();
}

TEST_F(DeviceGL, LockAndUnlockChangeTheTexture)
{
    SGLTexture* texture = MakeTexture(2, 2, [](int, int) { return 0xFF0000FFu; });
    // This draw makes the first upload. Without it the loop below would only show that a first
    // upload works, not that a later one replaces it.
    DrawTexturedQuad(texture, 16, 16);
    EXPECT_EQ(m_gl.Pixel(4, 4), 0xFF0000FFu);
    // Repainting after the first upload must reach OpenGL too.
    for (uint32_t colour : {0x00FF00FFu, 0x0000FFFFu}) {
        Paint(texture, [colour](int, int) { return colour; });
        m_gl.ClearAll();
        DrawTexturedQuad(texture, 16, 16);
        EXPECT_EQ(m_gl.Pixel(4, 4), colour);
        // With 2 × 2 texels on 16 × 16 pixels, (4, 4) lies in the first texel and (12, 12) in the
        // last, so a partial upload would be noticed.
        EXPECT_EQ(m_gl.Pixel(12, 12), colour);
    }
    // With texturing off the same quad comes out in the vertex colour.
    m_device.SetTexture(0, nullptr);
    m_gl.ClearAll();
    DrawTexturedQuad(nullptr, 16, 16);
    EXPECT_EQ(m_gl.Pixel(4, 4), 0xFFFFFFFFu) << "no texture: the quad is drawn white";

    // The GL texture object goes with its texture.
    GLuint name = texture->GetGLName();
    // The name is fetched before the release, since the texture cannot be asked for it afterwards.
    ASSERT_NE(name, 0u);
    // glIsTexture is true only once a name has been bound, which the draws above have done.
    EXPECT_TRUE(glIsTexture(name));
    texture->Release();
    EXPECT_FALSE(glIsTexture(name));
}

TEST_F(DeviceGL, TriangleLandsWhereTheMatricesPutIt)
{
    // The returned matrix is used below to predict where a point lands, independently of the
    // device's own drawing.
    CMat4 const wvp = LookAlongZ();
    // The mesh vertices carry no colour, so the current GL colour shades them. White puts the
    // covered pixels above the threshold of LitCentre.
    glColor4ub(255, 255, 255, 255);
    m_device.SetTexture(0, nullptr);
    struct Case { CVec3 at; } const cases[] = {{{1.0f, 0.5f, 2.0f}}, {{-1.5f, -0.8f, 0.0f}}, {{0.3f, 1.2f, 4.0f}}};
    for (auto const& c : cases) {
        m_gl.ClearAll();
        float const s = 0.12f;
        // Small triangle whose centroid is `at`, wound clockwise on screen.
        std::vector<CVec3> points = {c.at + CVec3(-s, -s, 0), c.at + CVec3(0, 2 * s, 0), c.at + CVec3(s, -s, 0)};
        // The offsets (-s, -s), (0, 2s) and (s, -s) add up to zero, which makes `at` the centroid.
        SetMesh(points, {0, 1, 2}, false);
        m_device.DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 1);

        CVec3 ndc = TransformCoord(c.at, wvp);
        // The viewport mapping done by hand: -1 to 1 becomes 0 to W across and H to 0 down, since
        // row 0 is at the top. The point (0, 0) lands at (W / 2, H / 2).
        CVec2 predicted((ndc.x + 1) * 0.5f * W, (1 - ndc.y) * 0.5f * H);
        int lit = 0;
        CVec2 centre = LitCentre(m_gl.ReadRGBA(), &lit);
        EXPECT_GT(lit, 0);
        // The tolerance allows for a small triangle covering whole pixels only, which moves the
        // centre of the lit ones a little off the exact centroid.
        EXPECT_NEAR(centre.x, predicted.x, 1.5f) << c.at.x << "," << c.at.y << "," << c.at.z;
        EXPECT_NEAR(centre.y, predicted.y, 1.5f) << c.at.x << "," << c.at.y << "," << c.at.z;
    }
}

TEST_F(DeviceGL, CullingFollowsTheCullState)
{
    LookAlongZ();
    glColor4ub(255, 255, 255, 255);
    m_device.SetTexture(0, nullptr);
    // SetUp turned culling off, and with it off the cull mode would have no visible effect.
    glEnable(GL_CULL_FACE);
    // (0, 1, 2) runs clockwise on screen, (0, 2, 1) counter-clockwise.
    std::vector<CVec3> points = {{-1, -1, 0}, {0, 1, 0}, {1, -1, 0}};
    // A Direct3D cull mode names the winding that is thrown away, so D3DCULL_CCW keeps clockwise
    // triangles. Both windings use the same three points, so only the index order can make the
    // difference.
    struct Case { uint32_t cull; bool clockwise; bool drawn; } const cases[] = {
        {D3DCULL_CCW, true, true},   {D3DCULL_CCW, false, false}, {D3DCULL_CW, true, false},
        {D3DCULL_CW, false, true},
    };
    for (auto const& c : cases) {
        m_gl.ClearAll();
        SetMesh(points, c.clockwise ? std::vector<uint32_t>{0, 1, 2} : std::vector<uint32_t>{0, 2, 1}, false);
        m_device.SetRenderState(D3DRS_CULLMODE, c.cull);
        m_device.DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 1);
        // The triangle contains the origin, so its middle pixel is lit exactly when it was not
        // culled.
        EXPECT_EQ(m_gl.Pixel(W / 2, H / 2) != 0, c.drawn) << "cull " << c.cull << " clockwise " << c.clockwise;
    }
    glDisable(GL_CULL_FACE);
}

TEST_F(DeviceGL, SixteenAndThirtyTwoBitIndicesDrawTheSameImage)
{
    LookAlongZ();
    glColor4ub(255, 255, 255, 255);
    m_device.SetTexture(0, nullptr);
    // A fan of triangles around the centre, indices out of vertex order.
    std::vector<CVec3> points = {{0, 0, 0}};
    // Eight rim points 45 degrees apart, the depth rising by 0.3 from one to the next, up to 2.1.
    for (int i = 0; i < 8; ++i) {
        float a = float(i) * float(M_PI) / 4.0f;
        points.push_back(CVec3(1.6f * std::cos(a), 1.6f * std::sin(a), 0.3f * float(i)));
    }
    std::vector<uint32_t> indices;
    // Takes every second sector: (0, 2, 1), (0, 4, 3), (0, 6, 5) and (0, 8, 7). The gaps between
    // them make a misread index visible as a changed shape. The highest index is 8, the last of
    // the nine points.
    for (uint32_t i = 1; i <= 7; i += 2)
        indices.insert(indices.end(), {0, i + 1, i});
    std::vector<std::vector<uint8_t>> images;
    for (bool wide : {false, true}) {
        m_gl.ClearAll();
        SetMesh(points, indices, wide);
        m_device.DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, uint32_t(points.size()), 0,
                                      uint32_t(indices.size() / 3));
        images.push_back(m_gl.ReadRGBA());
    }
    int lit = 0;
    LitCentre(images[0], &lit);
    // Two empty images would also be equal, so the comparison below means something only if enough
    // was drawn.
    EXPECT_GT(lit, 100);
    // Compared inside EXPECT_TRUE, so a failure does not print the bytes of two whole images.
    EXPECT_TRUE(images[0] == images[1]);
}

TEST_F(DeviceGL, BadBuffersDrawNothing)
{
    LookAlongZ();
    glColor4ub(255, 255, 255, 255);
    m_device.SetTexture(0, nullptr);
    std::vector<CVec3> points = {{-1, -1, 0}, {0, 1, 0}, {1, -1, 0}};
    // Index 3 is the first one past three vertices. 0x10000 would pass as index 0 if it were cut
    // to 16 bits. Three indices for each of 0x7FFFFFFF triangles make 6442450941, more than 32
    // bits can hold, so a range check has to survive that product.
    struct Case { char const* what; std::vector<uint32_t> indices; bool wide; uint32_t count; } const cases[] = {
        {"index past the vertices", {0, 1, 3}, false, 1},
        {"32-bit index past the vertices", {0, 1, 0x10000}, true, 1},
        {"more triangles than indices", {0, 1, 2}, false, 2},
        {"huge count", {0, 1, 2}, true, 0x7FFFFFFF},
    };
    for (auto const& c : cases) {
        m_gl.ClearAll();
        SetMesh(points, c.indices, c.wide);
        // Created after SetMesh and anew for each case, so it counts only what this one draw
        // reports.
        TraceRecorder trace;
        // A refused draw still returns 0; the trace message is the only sign of it.
        EXPECT_EQ(m_device.DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, c.count), 0);
        int lit = 0;
        LitCentre(m_gl.ReadRGBA(), &lit);
        EXPECT_EQ(lit, 0) << c.what;
        EXPECT_EQ(trace.Count("DrawIndexedPrimitive"), 1) << c.what;
    }
    // With no buffers set the draw asserts and draws nothing.
    m_device.SetIndices(nullptr);
    // The vertex buffer of the last case is still bound; taking away the index buffer is enough
    // for the assert.
    TraceRecorder trace;
    m_device.DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 1);
    EXPECT_EQ(trace.Asserts(), 1);

    // Screen-space indexed strips check their indices against the vertex count.
    ScreenUvVertex quad[4] = {{0, 0, 0.5f, 1, 0, 0}, {20, 0, 0.5f, 1, 1, 0}, {0, 20, 0.5f, 1, 0, 1},
                              {20, 20, 0.5f, 1, 1, 1}};
    // Index 9 lies past the four vertices that the calls below announce.
    uint16_t good[4] = {0, 1, 2, 3}, bad[4] = {0, 1, 2, 9};
    m_device.SetFVF(FVF_SCREEN_UV);
    m_gl.ClearAll();
    m_device.DrawIndexedPrimitiveUP(D3DPT_TRIANGLESTRIP, 0, 4, 2, bad, D3DFMT_INDEX16, quad, 24);
    EXPECT_EQ(m_gl.Pixel(10, 10), 0u);
    // The same call with valid indices does draw, so the empty pixel before it was due to the bad
    // index and not to some other state.
    m_device.DrawIndexedPrimitiveUP(D3DPT_TRIANGLESTRIP, 0, 4, 2, good, D3DFMT_INDEX16, quad, 24);
    EXPECT_EQ(m_gl.Pixel(10, 10), 0xFFFFFFFFu);
    // Unsupported combinations draw nothing.
    m_gl.ClearAll();
    // This has to be turned down before any index is read: `good` holds 8 bytes, while four 32-bit
    // indices would take 16.
    m_device.DrawIndexedPrimitiveUP(D3DPT_TRIANGLESTRIP, 0, 4, 2, good, D3DFMT_INDEX32, quad, 24);
    m_device.DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, 24);
    m_device.DrawPrimitiveUP(D3DPT_POINTLIST, 4, quad, 24);
    EXPECT_EQ(m_gl.Pixel(10, 10), 0u);
}

TEST_F(DeviceGL, ClearFillsItsRectanglesBlendedByAlpha)
{
    // Left, top, right, bottom: the first rectangle spans columns 2 to 10 and rows 2 to 6. The
    // probes at (12, 4) and (5, 7) lie just to its right and just below it.
    D3DRECT rects[2] = {{2, 2, 10, 6}, {20, 30, 24, 40}};
    m_device.Clear(2, rects, D3DCLEAR_ZBUFFER, 0xFFFF0000u, 1.0f, 0);
    EXPECT_EQ(m_gl.Pixel(5, 4), 0u) << "no target flag, nothing drawn";

    // Switched off here so that the check after the call shows Clear itself turning it on.
    glDisable(GL_DEPTH_TEST);
    // The colour is 0xAARRGGBB. Alpha 0x80 is 128 of 255, so full red over black comes out as
    // about 128.
    m_device.Clear(2, rects, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x80FF0000u, 1.0f, 0);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    uint32_t inside = m_gl.Pixel(5, 4);
    EXPECT_NEAR(int(inside >> 24), 128, 2) << "half-transparent red over black";
    // Picks out green and blue, which have to stay at zero.
    EXPECT_EQ((inside >> 8) & 0xFFFF, 0u);
    EXPECT_NEAR(int(m_gl.Pixel(22, 35) >> 24), 128, 2);
    EXPECT_EQ(m_gl.Pixel(12, 4), 0u);
    EXPECT_EQ(m_gl.Pixel(5, 7), 0u);

    // Without rectangles the whole window is filled.
    m_device.Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0);
    // Two opposite corners, and (12, 4), which the rectangles had left untouched. The first pair
    // is spelled out so the compiler can deduce the element type of the list.
    for (auto [x, y] : {std::pair{0, 0}, {kWidth - 1, kHeight - 1}, {12, 4}})
        EXPECT_EQ(m_gl.Pixel(x, y), 0x00FF00FFu) << x << "," << y;
}

TEST_F(DeviceGL, ScreenSpaceLineStripDrawsInItsColour)
{
    struct ScreenColourVertex {
        float x, y, z, rhw;
        D3DCOLOR colour;
    };
    // A horizontal line along row 20 from column 10 to 30, in green.
    ScreenColourVertex line[2] = {{10, 20, 0.5f, 1, 0xFF00FF00u}, {30, 20, 0.5f, 1, 0xFF00FF00u}};
    m_device.SetTexture(0, nullptr);
    m_device.SetFVF(FVF_SCREEN_COLOUR);
    // With alpha 0xFF this function gives the source colour unchanged, so the expected green holds
    // whether or not the draw blends.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    m_device.DrawPrimitiveUP(D3DPT_LINESTRIP, 1, line, sizeof line[0]);
    EXPECT_EQ(m_gl.Pixel(20, 20), 0x00FF00FFu);
    // The rows on either side stay empty: the line is one pixel thick and has not slipped by half
    // a pixel into its neighbour.
    EXPECT_EQ(m_gl.Pixel(20, 19), 0u);
    EXPECT_EQ(m_gl.Pixel(20, 21), 0u);
}

TEST_F(DeviceGL, TextTrianglesComeFromTheVertexBufferWithTheFont)
{
    struct TextVertex {
        float x, y, z, rhw;
        D3DCOLOR colour;
        float u, v;
    };
    // The font: left half opaque white, right half transparent.
    SGLTexture* font = MakeTexture(4, 1, [](int x, int) { return x < 2 ? 0xFFFFFFFFu : 0xFFFFFF00u; });
    // The font reaches the draw through this global; the test makes no SetTexture call for it. The
    // old value is kept because the global outlives the test.
    SGLTexture* saved = gFontTexture;
    gFontTexture = font;
    SGLVertexBuffer* vb = nullptr;
    // Room for six vertices, two triangles. The draw of three triangles below would need nine.
    ASSERT_EQ(m_device.CreateVertexBuffer(6 * sizeof(TextVertex), 0, FVF_SCREEN_COLOUR_UV, D3DPOOL_MANAGED, &vb,
                                          nullptr),
              0);
    void* p = nullptr;
    vb->Lock(0, 0, &p, 0);
    D3DCOLOR const red = 0xFFFF0000u;
    // One glyph quad over (0, 0)-(32, 16) as two triangles.
    TextVertex const quad[6] = {{0, 0, 0, 1, red, 0, 0},   {32, 0, 0, 1, red, 1, 0},  {0, 16, 0, 1, red, 0, 1},
                                {32, 0, 0, 1, red, 1, 0},  {32, 16, 0, 1, red, 1, 1}, {0, 16, 0, 1, red, 0, 1}};
    std::memcpy(p, quad, sizeof quad);
    m_device.SetStreamSource(0, vb, 0, sizeof(TextVertex));
    m_device.SetFVF(FVF_SCREEN_COLOUR_UV);

    // More triangles than the buffer holds: nothing is drawn.
    m_device.DrawPrimitive(D3DPT_TRIANGLELIST, 0, 3);
    EXPECT_EQ(m_gl.Pixel(8, 8), 0u);

    m_device.DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);
    // Four texels over 32 pixels give 8 pixels each, so pixel 8 falls in texel 1, which is opaque,
    // and pixel 24 in texel 3, which is transparent. White times red leaves red.
    EXPECT_EQ(m_gl.Pixel(8, 8) >> 8, 0xFF0000u) << "vertex colour times the opaque texel";
    EXPECT_EQ(m_gl.Pixel(24, 8), 0u) << "the transparent texels blend away";
    // SetUp switched blending off, so finding it on shows that the text draw enabled it and left
    // it that way.
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));

    vb->Release();
    font->Release();
    // Put back so that later text does not use the font just released.
    gFontTexture = saved;
}

TEST_F(DeviceGL, WorldLineListsSendTheirColoursForBothLayouts)
{
    // Identity transforms: positions are normalised device coordinates.
    CMat4 identity;
    m_device.SetTransform(D3DTS_PROJECTION, &identity);
    m_device.SetTransform(D3DTS_VIEW, &identity);
    m_device.SetTransform(D3DTS_WORLD, &identity);
    // Switched on so that the check below can show the draw switching it off.
    glEnable(GL_BLEND);
    // Gives the height of the centre of a pixel row counted from the top. Row 0 becomes 1 - 1/H
    // and row H - 1 becomes 1/H - 1, so a line there passes through pixel centres and does not
    // fall between two rows.
    auto ndcY = [](int row) { return float(H - row - 0.5f) / (H / 2.0f) - 1.0f; };

    struct XyzColour {
        float x, y, z;
        D3DCOLOR colour;
    };
    // Two lines: rows 10 and 20; alpha 0x80 must not blend (blending goes off).
    XyzColour plain[4] = {{-1, ndcY(10), 0, 0x80FF8040u}, {1, ndcY(10), 0, 0x80FF8040u},
                          {-1, ndcY(20), 0, 0xFF102030u}, {1, ndcY(20), 0, 0xFF102030u}};
    m_device.SetFVF(FVF_XYZ_COLOUR);
    m_device.DrawPrimitiveUP(D3DPT_LINELIST, 2, plain, sizeof plain[0]);
    // Blended over black at alpha 0x80, the colour would be about half as bright; the full value
    // shows that alpha was ignored.
    EXPECT_EQ(m_gl.Pixel(30, 10) >> 8, 0xFF8040u);
    EXPECT_EQ(m_gl.Pixel(30, 20) >> 8, 0x102030u);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));

    // The second layout has a normal between position and colour. Reading it with the offsets of
    // the first would take the colour from the wrong bytes.
    NORMALVERTEX normal[2] = {{-1, ndcY(30), 0, 0, 1, 0, 0xFF00C0FFu}, {1, ndcY(30), 0, 0, 1, 0, 0xFF00C0FFu}};
    m_device.SetFVF(FVF_XYZ_NORMAL_COLOUR);
    m_device.DrawPrimitiveUP(D3DPT_LINELIST, 1, normal, sizeof normal[0]);
    EXPECT_EQ(m_gl.Pixel(30, 30) >> 8, 0x00C0FFu);
    EXPECT_EQ(m_gl.Pixel(30, 31), 0u);
}

namespace {

// A bumpy dome of (n + 1)² vertices with varied normals and texture
// coordinates; 16-bit indices.
void MakeDome(int n, std::vector<PN_UV_VERTEX>* vertices, std::vector<uint16_t>* indices)
{
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            // Both run from -1.5 to 1.5 as i and j go from 0 to n, so n has to be greater than
            // zero.
            float const a = float(i) / float(n) * 3.0f - 1.5f, b = float(j) / float(n) * 3.0f - 1.5f;
            float const z = 0.4f * std::sin(2.0f * a) * std::cos(1.5f * b);
            CVec3 const normal = Normalised(CVec3(-0.8f * std::cos(2.0f * a) * std::cos(1.5f * b),
                                                  0.6f * std::sin(2.0f * a) * std::sin(1.5f * b), -1.0f));
            vertices->push_back(
                PN_UV_VERTEX{a, b, z, normal.x, normal.y, normal.z, float(i) / float(n) * 2.0f, float(j) / float(n)});
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // The (n + 1)² vertices have to fit 16-bit indices, which limits n to 255. The value
            // 24 used below gives 625 vertices and 3456 indices.
            auto const k = uint16_t(j * (n + 1) + i);
            auto const up = uint16_t(k + n + 1);
            // Two triangles per cell, both wound clockwise when y points up. With n = 24 the first
            // cell gives 0, 25, 1 and 1, 25, 26.
            indices->insert(indices->end(), {k, up, uint16_t(k + 1), uint16_t(k + 1), up, uint16_t(up + 1)});
        }
}

} // namespace

TEST_F(DeviceGL, LitTwoTextureMeshMatchesTheVertexByVertexDrawing)
{
    LookAlongZ();
    std::vector<PN_UV_VERTEX> vertices;
    std::vector<uint16_t> indices;
    MakeDome(24, &vertices, &indices);
    // Stored in the fixture's own members, so the destructor releases both buffers.
    ASSERT_EQ(m_device.CreateVertexBuffer(uint32_t(vertices.size() * sizeof(PN_UV_VERTEX)), 0, FVF_XYZ_NORMAL_UV,
                                          D3DPOOL_MANAGED, &m_vb, nullptr),
              0);
    ASSERT_EQ(m_device.CreateIndexBuffer(uint32_t(indices.size() * 2), 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &m_ib,
                                         nullptr),
              0);
    void* p = nullptr;
    m_vb->Lock(0, 0, &p, 0);
    std::memcpy(p, vertices.data(), vertices.size() * sizeof(PN_UV_VERTEX));
    m_ib->Lock(0, 0, &p, 0);
    std::memcpy(p, indices.data(), indices.size() * 2);
    m_device.SetFVF(FVF_XYZ_NORMAL_UV);
    m_device.SetStreamSource(0, m_vb, 0, sizeof(PN_UV_VERTEX));
    m_device.SetIndices(m_ib);

    // Unit 0: a coloured checker; unit 1: a light map graded along both axes.
    SGLTexture* base = MakeTexture(8, 8, [](int x, int y) {
        return (x + y) % 2 ? 0xF0C040FFu : uint32_t(60 + 20 * x) << 24 | uint32_t(200 - 15 * y) << 16 | 0xE0FFu;
    });
    SGLTexture* light = MakeTexture(16, 16, [](int x, int y) {
        return uint32_t(16 * x) << 24 | uint32_t(16 * y) << 16 | uint32_t(255 - 8 * (x + y)) << 8 | 0xFFu;
    });
    // The two units are set up directly in GL. Bind acts on the active unit, so each
    // glActiveTexture has to come before the calls meant for that unit.
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    base->Bind();
    glActiveTexture(GL_TEXTURE1);
    glEnable(GL_TEXTURE_2D);
    light->Bind();
    // Multiplies the light map into the result of unit 0, so both textures show in the final
    // colour.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glActiveTexture(GL_TEXTURE0);
    glColor4ub(230, 210, 190, 255);
    CVec3 const savedRight = g_LightRightVector, savedUp = g_LightUpVector;
    // Tilted axes, so all three components of a normal affect both light map coordinates and a
    // mixed-up component changes the image.
    g_LightRightVector = Normalised(CVec3(0.8f, 0.3f, -0.5f));
    g_LightUpVector = Normalised(CVec3(-0.2f, 0.9f, 0.4f));

    m_device.DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, uint32_t(vertices.size()), 0,
                                  uint32_t(indices.size() / 3));
    // Read before the clear below, which wipes the frame for the second drawing.
    std::vector<uint8_t> const drawn = m_gl.ReadRGBA();

    // The same triangles one vertex at a time.
    m_gl.ClearAll();
    glBegin(GL_TRIANGLES);
    for (uint16_t i : indices) {
        PN_UV_VERTEX const& v = vertices[i];
        CVec3 normal(v.nx, v.ny, v.nz);
        // glVertex3f takes whatever attributes are current, so the coordinates of both units have
        // to be given before it.
        LightCoord(normal);
        glMultiTexCoord2f(GL_TEXTURE0, v.u, v.v);
        glVertex3f(v.x, v.y, v.z);
    }
    glEnd();
    std::vector<uint8_t> const reference = m_gl.ReadRGBA();

    // Covered, and shaded by both maps: many different colours.
    int covered = 0;
    std::vector<uint32_t> colours;
    for (size_t i = 0; i < drawn.size(); i += 4) {
        uint32_t const c = uint32_t(drawn[i]) << 16 | uint32_t(drawn[i + 1]) << 8 | drawn[i + 2];
        covered += c != 0;
        colours.push_back(c);
    }
    // std::unique drops only neighbouring duplicates, so the colours have to be sorted before it
    // can count the distinct ones.
    std::sort(colours.begin(), colours.end());
    EXPECT_GT(covered, W * H / 6);
    EXPECT_GT(std::unique(colours.begin(), colours.end()) - colours.begin(), 100);
    // Byte for byte, so the device has to work out the light coordinates exactly as LightCoord
    // does, not just closely.
    EXPECT_TRUE(drawn == reference);

    g_LightRightVector = savedRight;
    g_LightUpVector = savedUp;
    // SetUp does not reset the texture units. Unit 1 goes first so that unit 0 is the active one
    // at the end.
    glActiveTexture(GL_TEXTURE1);
    glDisable(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_TEXTURE_2D);
    base->Release();
    light->Release();
}

TEST_F(DeviceGL, IndexedWorldLineListsDrawTheirEdgesDepthTested)
{
    CMat4 identity;
    m_device.SetTransform(D3DTS_PROJECTION, &identity);
    m_device.SetTransform(D3DTS_VIEW, &identity);
    m_device.SetTransform(D3DTS_WORLD, &identity);
    auto ndcY = [](int row) { return float(H - row - 0.5f) / (H / 2.0f) - 1.0f; };
    struct XyzColour {
        float x, y, z;
        D3DCOLOR colour;
    };
    // Four corners; the lines run 0-1 along row 10 and 3-2 along row 30.
    XyzColour const corners[4] = {{-1, ndcY(10), 0, 0xFFFF8040u}, {1, ndcY(10), 0, 0xFFFF8040u},
                                  {-1, ndcY(30), 0, 0xFF2040C0u}, {1, ndcY(30), 0, 0xFF2040C0u}};
    // The second line runs from right to left, so the indices are not simply 0 to 3. In the bad
    // list, 4 is one past the last corner.
    uint16_t const narrow[4] = {0, 1, 3, 2}, narrowBad[4] = {0, 1, 3, 4};
    uint32_t const wide[4] = {0, 1, 3, 2};
    struct Case { char const* what; void const* indices; D3DFORMAT format; bool drawn; } const cases[] = {
        {"16-bit", narrow, D3DFMT_INDEX16, true},
        {"32-bit", wide, D3DFMT_INDEX32, true},
        {"index past the corners", narrowBad, D3DFMT_INDEX16, false},
    };
    m_device.SetFVF(FVF_XYZ_COLOUR);
    for (auto const& c : cases) {
        m_gl.ClearAll();
        // Reset for each case: an accepted draw has to turn the depth test on by itself, and a
        // refused one has to leave it off.
        glDisable(GL_DEPTH_TEST);
        m_device.DrawIndexedPrimitiveUP(D3DPT_LINELIST, 0, 4, 2, c.indices, c.format, corners, sizeof corners[0]);
        // In the bad case this line has valid indices and is still expected to be missing: one bad
        // index refuses the whole draw.
        EXPECT_EQ(m_gl.Pixel(30, 10) >> 8, c.drawn ? 0xFF8040u : 0u) << c.what;
        EXPECT_EQ(m_gl.Pixel(30, 30) >> 8, c.drawn ? 0x2040C0u : 0u) << c.what;
        EXPECT_EQ(m_gl.Pixel(30, 20), 0u) << c.what;
        EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), c.drawn) << c.what;
    }

    // Something nearer hides the edges.
    m_gl.ClearAll();
    // OpenGL writes depth only while the test is enabled, so without this the quad would leave
    // nothing behind to hide the lines.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    // The quad is black like the cleared window, and its z of -0.5 is nearer than the lines at 0.
    // A line that appears has therefore got past the depth test.
    glColor4ub(0, 0, 0, 255);
    glBegin(GL_QUADS);
    glVertex3f(-1, -1, -0.5f);
    glVertex3f(1, -1, -0.5f);
    glVertex3f(1, 1, -0.5f);
    glVertex3f(-1, 1, -0.5f);
    glEnd();
    m_device.DrawIndexedPrimitiveUP(D3DPT_LINELIST, 0, 4, 2, narrow, D3DFMT_INDEX16, corners, sizeof corners[0]);
    EXPECT_EQ(m_gl.Pixel(30, 10) >> 8, 0u);
}

TEST_F(DeviceGL, UnlockSendsOnlyTheLockedRectangle)
{
    constexpr int kSide = 8;
    uint32_t const before = 0xFF0000FFu, after = 0x00FF00FFu;
    // The texels OpenGL holds, as 0xRRGGBBAA.
    auto held = [](SGLTexture* texture) {
        std::vector<uint8_t> rgba(size_t(kSide) * kSide * 4);
        // glGetTexImage reads the texture that is currently bound.
        texture->Bind();
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        std::vector<uint32_t> texels;
        for (size_t i = 0; i < rgba.size(); i += 4)
            texels.push_back(uint32_t(rgba[i]) << 24 | uint32_t(rgba[i + 1]) << 16 | uint32_t(rgba[i + 2]) << 8 |
                             rgba[i + 3]);
        return texels;
    };
    // The numbers after the rectangle are the part expected to be sent, clipped to the 8 × 8
    // texture, with right and bottom exclusive: {6, 5, 20, 30} leaves columns 6 and 7 and rows 5
    // to 7. The empty one has no width, so nothing is sent.
    struct Case { char const* what; tagRECT rect; int left, top, right, bottom; } const cases[] = {
        {"inside", {2, 3, 5, 6}, 2, 3, 5, 6},
        {"past the far edges", {6, 5, 20, 30}, 6, 5, 8, 8},
        {"before the near edges", {-4, -1, 1, 2}, 0, 0, 1, 2},
        {"empty", {4, 4, 4, 6}, 0, 0, 0, 0},
    };
    for (auto const& c : cases) {
        SGLTexture* texture = MakeTexture(kSide, kSide, [&](int, int) { return before; });
        texture->Bind();  // the first upload sends the whole level
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(0, &locked, &c.rect, 0), 0);
        // The pointer is the start of the whole buffer, even for a partial lock, where Direct3D
        // would point at the corner of the rectangle. A caller has to add the offset itself.
        EXPECT_EQ(locked.pBits, texture->GetPixels()) << c.what;
        // The caller writes more than it locked: only the rectangle goes over.
        for (int i = 0; i < kSide * kSide; ++i) {
            auto* t = static_cast<uint8_t*>(locked.pBits) + 4 * i;
            t[0] = uint8_t(after >> 24), t[1] = uint8_t(after >> 16), t[2] = uint8_t(after >> 8), t[3] = 0xFF;
        }
        ASSERT_EQ(texture->UnlockRect(0), 0);
        std::vector<uint32_t> const texels = held(texture);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                bool const inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
                EXPECT_EQ(texels[size_t(y) * kSide + x], inside ? after : before)
                    << c.what << " texel " << x << "," << y;
            }
        // A lock of the whole texture sends everything.
        texture->LockRect(0, &locked, nullptr, 0);
        // Texels written outside the rectangle earlier were only in the CPU copy; this unlock has
        // to bring them over as well.
        texture->UnlockRect(0);
        for (uint32_t t : held(texture))
            EXPECT_EQ(t, after) << c.what;
        // Writes through the pixel pointer and an unlock without a lock: all.
        std::memset(texture->GetPixels(), 0xFF, size_t(kSide) * kSide * 4);
        // With no lock to name a rectangle, the unlock has to count the whole level as changed and
        // must not reuse an earlier rectangle.
        texture->UnlockRect(0);
        for (uint32_t t : held(texture))
            EXPECT_EQ(t, 0xFFFFFFFFu) << c.what;
        texture->Release();
    }
}
