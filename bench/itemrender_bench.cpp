// One frame of 100 lathe-shaped items (128 segments around, 128 along)
// drawn through their render passes into a 1024 x 768 offscreen target.
// The same frame is drawn twice: with the device's immediate-mode mesh draw,
// and with client-side vertex arrays fed from the same buffers, so the
// difference is what immediate mode costs.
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
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kItems = 100;
constexpr long kSegments = 128;

// The device's mesh draw, or the same triangles through glDrawElements.
bool g_useArrays = false;

class BenchItem : public MeshHolderItem {
public:
    void DrawPrims() override
    {
        if (!g_useArrays) {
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
        std::error_code error;
        auto const exe = std::filesystem::read_symlink("/proc/self/exe", error);
        auto const resources = exe.parent_path().parent_path() / "bin" / "resources";
        if (!error && std::filesystem::is_directory(resources) && chdir(resources.c_str()) == 0)
            RecordWorkingRoot();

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

void DrawFrame(benchmark::State& state, bool arrays)
{
    Scene& scene = TheScene();
    if (!scene.gl.Ok()) {
        state.SkipWithError(scene.gl.Error().c_str());
        return;
    }
    g_useArrays = arrays;
    auto const start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        scene.gl.ClearAll(0.2f, 0.2f, 0.2f, 1.0f);
        for (auto& item : scene.items)
            item->Render(ER_OPAQUE);
        glFinish();
    }
    std::chrono::duration<double, std::milli> const elapsed = std::chrono::steady_clock::now() - start;
    state.counters["ms_per_frame"] = elapsed.count() / double(state.iterations());
    // Two texture passes draw every triangle twice.
    state.counters["tris_per_frame"] = double(scene.triangles * 2);
    state.SetLabel(arrays ? "client-side vertex arrays" : "immediate mode");
}

void BM_ItemRender_ImmediateMode(benchmark::State& state) { DrawFrame(state, false); }
void BM_ItemRender_ClientArrays(benchmark::State& state) { DrawFrame(state, true); }

BENCHMARK(BM_ItemRender_ImmediateMode)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ItemRender_ClientArrays)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace
