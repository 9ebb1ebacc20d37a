// One frame of 100 lathe-shaped items (128 segments around, 128 along)
// drawn through their render passes into a 1024 x 768 offscreen target.
// Each iteration draws the frame twice: through the device, and through a
// plain glDrawElements loop over the same buffers with no device in between,
// so the ratio is what the device adds over the GL underneath.
//
// Also: unlocking a 2048 x 2048 texture after a 64 x 64 change, against
// sending the whole level.
#include "BuiltResources.h"
#include "app/Camera.h"
#include "foundation/FilePaths.h"
#include "render/GLDevice.h"
#include "support/EglContext.h"
#include "support/MeshHolderItem.h"

#include <benchmark/benchmark.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kItems = 100;
constexpr long kSegments = 128;

// The device's mesh draw, or the same triangles through plain glDrawElements.
bool g_plainLoop = false;

class BenchItem : public MeshHolderItem {
public:
    void DrawPrims() override
    {
        if (!g_plainLoop) {
            mesh.DrawPrims();
            return;
        }
        CMeshChunk const& chunk = mesh.GetRenderChunk();
        if (!chunk.IsReady())
            return;
        auto const* v = reinterpret_cast<PN_UV_VERTEX const*>(chunk.GetVertexBuffer()->GetBytes());
        uint32_t const count = chunk.GetDrawVertexCount();
        // The light coordinate depends on the pass's light axes, so it is
        // made each pass, as the immediate draw does per vertex.
        m_light.resize(count);
        for (uint32_t i = 0; i < count; ++i)
            m_light[i] = LightCoordST(CVec3(v[i].nx, v[i].ny, v[i].nz));
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, sizeof(PN_UV_VERTEX), &v->x);
        glClientActiveTexture(GL_TEXTURE0);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, sizeof(PN_UV_VERTEX), &v->u);
        glClientActiveTexture(GL_TEXTURE1);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, sizeof(CVec2), m_light.data());
        glDrawElements(GL_TRIANGLES, GLsizei(chunk.GetDrawTriangleCount() * 3),
                       chunk.Is32BitIndices() ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                       chunk.GetIndexBuffer()->GetBytes());
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glClientActiveTexture(GL_TEXTURE0);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    }

private:
    std::vector<CVec2> m_light;
};

// The context, device, camera and items, made once.
struct Scene {
    EglContext gl{kWidth, kHeight};
    SGLDevice device;
    std::vector<std::unique_ptr<BenchItem>> items;
    long triangles = 0;

    Scene()
    {
        if (!gl.Ok())
            return;
        // The default maps come from the generated resources beside the
        // build's programs, when they are there.
        UseBuiltResources();

        gD3D = &device;
        device.SetWindowSize(kWidth, kHeight);
        CVec3 eye(0, 12, -30), at(0, 0, 0), up(0, 1, 0);
        CMat4 view, projection, world;
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        D3DXMatrixPerspectiveFovLH(&projection, 0.8f, float(kWidth) / float(kHeight), 1.0f, 200.0f);
        device.SetTransform(D3DTS_PROJECTION, &projection);
        device.SetTransform(D3DTS_VIEW, &view);
        device.SetTransform(D3DTS_WORLD, &world);
        g_CurrentRightVector = CVec3(1, 0, 0);
        g_CurrentUpVector = CVec3(0, 1, 0);

        for (int i = 0; i < kItems; ++i) {
            auto item = std::make_unique<BenchItem>();
            CVec3 const centre(float(i % 10) * 3.0f - 13.5f, 0.0f, float(i / 10) * 3.0f - 13.5f);
            MakeLatheGrid(item->mesh, kSegments, kSegments, 1.2f, 1.4f, centre);
            item->mesh.PrepareForRender();
            triangles += item->mesh.GetTriangleCount();
            items.push_back(std::move(item));
        }
    }
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double DrawFrame(Scene& scene, bool plainLoop)
{
    g_plainLoop = plainLoop;
    auto const start = Clock::now();
    scene.gl.ClearAll(0.2f, 0.2f, 0.2f, 1.0f);
    for (auto& item : scene.items)
        item->Render(ER_OPAQUE);
    glFinish();
    return MsSince(start);
}

// The two ways alternate frame by frame, so both see the same machine load.
void BM_ItemRenderFrame(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.gl.Ok()) {
        state.SkipWithError(scene.gl.Error().c_str());
        return;
    }
    DrawFrame(scene, false);  // first uploads and allocations out of the timing
    DrawFrame(scene, true);
    double device = 0, plain = 0;
    for (auto _ : state) {
        device += DrawFrame(scene, false);
        plain += DrawFrame(scene, true);
    }
    double const frames = double(state.iterations());
    state.counters["device_ms"] = device / frames;
    state.counters["plain_ms"] = plain / frames;
    state.counters["device_vs_plain"] = device / plain;
    // Two texture passes draw every triangle twice.
    state.counters["tris_per_frame"] = double(scene.triangles * 2);
}

// Unlocking after a 64 x 64 change in a 2048 x 2048 texture, against
// sending the whole level, alternating.
void BM_TextureUnlock64In2048(benchmark::State& state)
{
    constexpr uint32_t kSide = 2048, kPatch = 64;
    EglContext gl(64, 64);
    if (!gl.Ok()) {
        state.SkipWithError(gl.Error().c_str());
        return;
    }
    SGLDevice device;
    SGLTexture* texture = nullptr;
    if (device.CreateTexture(kSide, kSide, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr) != 0) {
        state.SkipWithError("no texture");
        return;
    }
    std::memset(texture->GetPixels(), 0x80, size_t(kSide) * kSide * 4);
    texture->Bind();
    glFinish();
    double patch = 0, whole = 0;
    uint32_t value = 0;
    for (auto _ : state) {
        ++value;
        uint32_t const x = (value * 97) % (kSide - kPatch), y = (value * 61) % (kSide - kPatch);
        auto start = Clock::now();
        tagRECT const rect{long(x), long(y), long(x + kPatch), long(y + kPatch)};
        D3DLOCKED_RECT locked{};
        texture->LockRect(0, &locked, &rect, 0);
        for (uint32_t row = y; row < y + kPatch; ++row)
            std::memset(static_cast<unsigned char*>(locked.pBits) + size_t(row) * uint32_t(locked.Pitch) + x * 4,
                        int(value & 0xFF), kPatch * 4);
        texture->UnlockRect(0);
        glFinish();
        patch += MsSince(start);

        start = Clock::now();
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kSide, kSide, GL_RGBA, GL_UNSIGNED_BYTE, texture->GetPixels());
        glFinish();
        whole += MsSince(start);
    }
    texture->Release();
    double const n = double(state.iterations());
    state.counters["unlock_64_ms"] = patch / n;
    state.counters["whole_level_ms"] = whole / n;
    state.counters["unlock_vs_whole"] = patch / whole;
}

BENCHMARK(BM_ItemRenderFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
BENCHMARK(BM_TextureUnlock64In2048)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

} // namespace
