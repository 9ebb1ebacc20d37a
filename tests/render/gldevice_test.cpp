// The device without a GL context: textures, buffers, transforms and the
// file loader work on their CPU copies.
#include "render/BitmapFile.h"
#include "render/GLDevice.h"

#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

// Puts a fresh device in the global gD3D for the length of one test. TearDown puts the previous
// pointer back, because m_device dies with the fixture and the global would be left dangling.
class DeviceNoContext : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With a context current, textures would get GL names and the back buffer could be read,
        // so the expectations below would not hold.
        ASSERT_FALSE(HasGLContext());
        m_saved = gD3D;
        gD3D = &m_device;
    }
    void TearDown() override { gD3D = m_saved; }

    SGLDevice m_device;
    SGLDevice* m_saved = nullptr;
};

TEST_F(DeviceNoContext, TextureLocksItsWholeBufferAndKeepsWhatIsWritten)
{
    SGLTexture* texture = nullptr;
    ASSERT_EQ(m_device.CreateTexture(3, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), 0);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetLevelCount(), 1u);
    EXPECT_EQ(texture->GetGLName(), 0u);  // no context, no GL object

    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), 0);
    // Three texels of four bytes, with no padding; two such rows make the 24 bytes written below.
    EXPECT_EQ(locked.Pitch, 12);
    EXPECT_EQ(locked.pBits, texture->GetPixels());
    std::memset(locked.pBits, 0x5A, 24);
    EXPECT_EQ(texture->UnlockRect(0), 0);
    EXPECT_EQ(texture->GetPixels()[23], 0x5A);

    D3DSURFACE_DESC desc{};
    EXPECT_EQ(texture->GetLevelDesc(0, &desc), 0);
    EXPECT_EQ(desc.Width, 3u);
    EXPECT_EQ(desc.Height, 2u);

    TraceRecorder trace;
    // The texture has one level, so only level 0 can be locked. The call both asserts and returns
    // an error.
    EXPECT_NE(texture->LockRect(1, &locked, nullptr, 0), 0);
    EXPECT_EQ(trace.Asserts(), 1);
    texture->Release();

    SGLTexture* shared = nullptr;
    ASSERT_EQ(m_device.CreateTexture(4, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &shared, nullptr), 0);
    // Asking for 0 levels is reported as 2, although a full chain from 4 × 4 down to 1 × 1 would
    // have 3.
    EXPECT_EQ(shared->GetLevelCount(), 2u);
    shared->Release();
}

TEST_F(DeviceNoContext, TextureSizesOutOfRangeAreRefused)
{
    // Cast to unsigned, -1 becomes 4294967295, so it has to fail as too large and not as negative.
    for (auto size : {CPoint(0, 4), CPoint(4, 0), CPoint(-1, 4), CPoint(16385, 1)}) {
        // A marker that is never dereferenced. It shows that a refused call leaves the caller's
        // pointer alone.
        SGLTexture* texture = reinterpret_cast<SGLTexture*>(0x1);
        EXPECT_EQ(m_device.CreateTexture(uint32_t(size.x), uint32_t(size.y), 1, 0, D3DFMT_A8R8G8B8,
                                         D3DPOOL_MANAGED, &texture, nullptr),
                  1)
            << size.x << " x " << size.y;
        EXPECT_EQ(texture, reinterpret_cast<SGLTexture*>(0x1));
    }
}

TEST_F(DeviceNoContext, FileTextureTurnsRowsTopDownWithoutSkew)
{
    // 3 pixels wide: 9 bytes used of a 12-byte row.
    fs::path dir = fs::temp_directory_path() / ("morva_device_" + std::to_string(getpid()));
    // The process id in the name keeps test runs going on at the same time out of each other's
    // files.
    fs::create_directories(dir);
    std::string path = (dir / "three.bmp").string();
    int const w = 3, h = 2, stride = BmpRowBytes(w);
    // The filler stays in the three padding bytes of each row. A loader that took them for pixels
    // would show 0xEE and shift the next row.
    std::vector<unsigned char> rows(size_t(stride) * h, 0xEE);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Every channel value encodes row and column in its own range, so swapped channels,
            // rows or columns cannot pass. Pixel (2, 1) is stored as 12, 112, 212.
            unsigned char* p = rows.data() + y * stride + 3 * x;
            p[0] = uint8_t(10 * y + x);       // blue
            p[1] = uint8_t(100 + 10 * y + x); // green
            p[2] = uint8_t(200 + 10 * y + x); // red
        }
    ASSERT_TRUE(WriteBMP(path.c_str(), rows.data(), w, h, stride));

    for (uint32_t levels : {1u, 0u}) {
        SGLTexture* texture = nullptr;
        D3DXIMAGE_INFO info{};
        ASSERT_EQ(SCreateTextureFromFileExA(&m_device, path.c_str(), 0, 0, levels, 0, D3DFMT_UNKNOWN,
                                            D3DPOOL_MANAGED, 0, 0, 0, &info, nullptr, &texture),
                  0);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(info.Width, 3u);
        EXPECT_EQ(info.Height, 2u);
        EXPECT_EQ(texture->GetLevelCount(), levels == 1 ? 1u : 2u);
        unsigned char const* t = texture->GetPixels();
        for (int r = 0; r < h; ++r)
            for (int x = 0; x < w; ++x) {
                int fileRow = h - 1 - r;  // texture row 0 is the top: the file's last row
                // The texture has no row padding, unlike the file. Its row 0 holds file row 1, so
                // its first texel has red 210, green 110 and blue 10.
                unsigned char const* texel = t + (r * w + x) * 4;
                EXPECT_EQ(texel[0], 200 + 10 * fileRow + x) << r << "," << x;
                EXPECT_EQ(texel[1], 100 + 10 * fileRow + x) << r << "," << x;
                EXPECT_EQ(texel[2], 10 * fileRow + x) << r << "," << x;
                // The file has no alpha, so the loader has to fill in opaque.
                EXPECT_EQ(texel[3], 255);
            }
        texture->Release();
    }

    SGLTexture* untouched = reinterpret_cast<SGLTexture*>(0x1);
    D3DXIMAGE_INFO info{};
    EXPECT_EQ(SCreateTextureFromFileExA(&m_device, (dir / "missing.bmp").string().c_str(), 0, 0, 1, 0,
                                        D3DFMT_UNKNOWN, D3DPOOL_MANAGED, 0, 0, 0, &info, nullptr, &untouched),
              1);
    EXPECT_EQ(untouched, reinterpret_cast<SGLTexture*>(0x1));
    fs::remove_all(dir);
}

TEST_F(DeviceNoContext, ModelViewIsWorldTimesView)
{
    // A new device starts with zero matrices, not identity ones.
    CMat4 zero = m_device.GetModelView();
    for (float f : zero.m)
        EXPECT_EQ(f, 0.0f);

    CMat4 view, world, projection;
    CVec3 eye(1, 2, -5), at(0, 0, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixTranslation(&world, 3, 0, 1);
    D3DXMatrixPerspectiveFovLH(&projection, 1.0f, 1.5f, 1.0f, 50.0f);

    // The view alone leaves a zero model-view until a world is set.
    m_device.SetTransform(D3DTS_VIEW, &view);
    EXPECT_EQ(m_device.GetModelView(), zero);
    m_device.SetTransform(D3DTS_WORLD, &world);
    CMat4 expected;
    // The order matters: vertices are row vectors here, so the world matrix is applied first and
    // stands on the left.
    D3DXMatrixMultiply(&expected, &world, &view);
    EXPECT_EQ(m_device.GetModelView(), expected);
    m_device.SetTransform(D3DTS_PROJECTION, &projection);
    EXPECT_EQ(m_device.GetProjection(), projection);
    EXPECT_EQ(m_device.GetModelView(), expected);
    // Another state stores nothing.
    CMat4 other;
    D3DXMatrixScaling(&other, 2, 2, 2);
    // 17 is none of the three transforms used above, so the stored matrices have to stay as they
    // were.
    m_device.SetTransform(17, &other);
    EXPECT_EQ(m_device.GetWorld(), world);
    EXPECT_EQ(m_device.GetView(), view);
}

TEST_F(DeviceNoContext, BuffersLockAtTheirOffsetAndLeaveTheDeviceOnRelease)
{
    SGLVertexBuffer* vb = nullptr;
    SGLIndexBuffer* ib = nullptr;
    ASSERT_EQ(m_device.CreateVertexBuffer(64, 0, FVF_XYZ_NORMAL_UV, D3DPOOL_MANAGED, &vb, nullptr), 0);
    ASSERT_EQ(m_device.CreateIndexBuffer(12, 0, D3DFMT_INDEX32, D3DPOOL_MANAGED, &ib, nullptr), 0);
    EXPECT_EQ(vb->GetFVF(), FVF_XYZ_NORMAL_UV);
    EXPECT_EQ(ib->GetFormat(), D3DFMT_INDEX32);
    void* p = nullptr;
    // Offset 32 is the second vertex of this format: eight floats make 32 bytes, and the buffer
    // holds two.
    ASSERT_EQ(vb->Lock(32, 0, &p, 0), 0);
    EXPECT_EQ(p, vb->GetBytes() + 32);
    vb->Unlock();

    m_device.SetStreamSource(0, vb, 0, 32);
    m_device.SetIndices(ib);
    EXPECT_EQ(m_device.GetStreamSource(), vb);
    vb->Release();
    ib->Release();
    // Releasing a bound buffer has to clear the device's pointer to it, or a later draw would read
    // freed memory.
    EXPECT_EQ(m_device.GetStreamSource(), nullptr);
    EXPECT_EQ(m_device.GetIndices(), nullptr);

    TraceRecorder trace;
    // One call records two asserts, so a failed check does not end it at the first.
    m_device.SetStreamSource(1, nullptr, 4, 0);
    EXPECT_EQ(trace.Asserts(), 2);
}

TEST_F(DeviceNoContext, BackBufferNeedsAContext)
{
    SGLSurface* surface = reinterpret_cast<SGLSurface*>(0x1);
    EXPECT_EQ(m_device.GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface), -1);
    // Unlike a refused CreateTexture, this failure overwrites the caller's pointer with null.
    EXPECT_EQ(surface, nullptr);
}

// A block records without setting; captured, it holds the values given
// since, and applied, it gives back those only: a state never given is left.
TEST_F(DeviceNoContext, StateBlocksRecordCaptureAndGiveBackWhatWasGiven)
{
    constexpr uint32_t kFog = 28;
    // Given before recording starts, so it is the value that both recording and capture have to
    // work with.
    m_device.SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    ASSERT_EQ(m_device.BeginStateBlock(), 0);
    EXPECT_EQ(m_device.BeginStateBlock(), -1) << "one block at a time";
    m_device.SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    m_device.SetRenderState(kFog, 1);
    m_device.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    SGLState* block = nullptr;
    ASSERT_EQ(m_device.EndStateBlock(&block), 0);
    ASSERT_NE(block, nullptr);
    uint32_t v = 0;
    ASSERT_EQ(m_device.GetRenderState(D3DRS_CULLMODE, &v), 0);
    EXPECT_EQ(v, D3DCULL_CW) << "recording sets nothing";
    // A state that was never given has no default to return: the getter fails.
    EXPECT_EQ(m_device.GetRenderState(kFog, &v), -1);

    block->Capture();  // the cull mode only was ever given
    // Changed after the capture, so that Apply has something to undo.
    m_device.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_device.SetRenderState(kFog, 1);
    block->Apply();
    ASSERT_EQ(m_device.GetRenderState(D3DRS_CULLMODE, &v), 0);
    EXPECT_EQ(v, D3DCULL_CW);
    ASSERT_EQ(m_device.GetRenderState(kFog, &v), 0);
    EXPECT_EQ(v, 1u) << "captured before it was given: left";
    // The block names this stage state, but it had no value at capture, so Apply must not make one
    // up.
    EXPECT_EQ(m_device.GetTextureStageState(1, D3DTSS_COLOROP, &v), -1);
    block->Release();

    SGLState* none = reinterpret_cast<SGLState*>(0x1);
    EXPECT_EQ(m_device.EndStateBlock(&none), -1) << "no block begun";
    EXPECT_EQ(none, nullptr);
}

TEST(LightCoord, FollowsTheLightAxes)
{
    CVec3 savedRight = g_LightRightVector, savedUp = g_LightUpVector;
    g_LightRightVector = CVec3(1, 0, 0);
    g_LightUpVector = CVec3(0, 0, 1);
    // The expected values follow s = (1 - n·right) / 2 and t = (1 - n·up) / 2. For (0.6, 0, -0.8)
    // that is (1 - 0.6) / 2 = 0.2 and (1 + 0.8) / 2 = 0.9. A normal along an axis gives 0, one
    // against it 1.
    struct Case { CVec3 n; float s, t; } const cases[] = {
        {{1, 0, 0}, 0.0f, 0.5f}, {{-1, 0, 0}, 1.0f, 0.5f}, {{0, 0, 1}, 0.5f, 0.0f},
        {{0, 1, 0}, 0.5f, 0.5f}, {{0.6f, 0, -0.8f}, 0.2f, 0.9f},
    };
    for (auto const& c : cases) {
        CVec2 st = LightCoordST(c.n);
        EXPECT_NEAR(st.x, c.s, 1e-6f);
        EXPECT_NEAR(st.y, c.t, 1e-6f);
    }
    // The axes are globals that other tests read as well, so they go back to their old values.
    g_LightRightVector = savedRight;
    g_LightUpVector = savedUp;
}
