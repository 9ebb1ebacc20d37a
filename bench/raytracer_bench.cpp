// The ray tracer's texture mode as a user waits for it: a 256 x 256 texture
// on a flat grid lit by 64 hemisphere samples a texel, under a sphere of
// 81,920 triangles. Reports the render's time and its rays a second, then
// casts the very same rays through Morva's trace machine and through
// Embree (single thread, occlusion queries) in turn, and prints the ratio.
#include "EmbreeBench.h"

#include "app/Misc.h"
#include "mesh/EditQMesh.h"
#include "mesh/UVRaster.h"
#include "scene/Scene.h"
#include "solid/Raytracer.h"
#include "solid/TraceMachine.h"
#include "support/MapsFolder.h"
#include "support/PrimHolderItem.h"
#include "support/QMeshGrid.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Times whole renders of the texture first, then replays the hemisphere rays as bare occlusion
// queries through two tracers. STextureScene builds the grid and the sphere and hands its image
// buffer to the tracer. The render has to come first, because the trace machine held by the tracer
// afterwards answers the Occluded queries and also supplies the triangles Embree is built from.
// Rays() repeats the sampling from the same seed of the global gRand, so a change to the render's
// order of draws must be made there too.
constexpr long kSide = 256;
constexpr int32_t kSamples = 64;
constexpr int kRings = 128;
constexpr int kSegments = 320;  // 128 x 320 x 2 = 81,920 triangles
constexpr float kPi = 3.14159265358979f;

std::vector<Triangle> Sphere(CVec3 const& centre, float radius)
{
    // Ring 0 and ring kRings are the poles, where the points of a ring coincide up to rounding, so
    // one triangle of each pair there has practically no area. They still count towards the
    // 81,920.
    auto point = [&](int ring, int segment) {
        float const theta = kPi * float(ring) / float(kRings);
        float const phi = 2.0f * kPi * float(segment) / float(kSegments);
        return centre + CVec3(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)) * radius;
    };
    std::vector<Triangle> tris;
    tris.reserve(size_t(kRings) * kSegments * 2);
    for (int r = 0; r < kRings; ++r)
        for (int s = 0; s < kSegments; ++s) {
            tris.push_back({point(r, s), point(r + 1, s), point(r + 1, s + 1)});
            tris.push_back({point(r, s), point(r + 1, s + 1), point(r, s + 1)});
        }
    return tris;
}

struct SHemiRay {
    CVec3 origin;
    CVec3 direction;
};

struct STextureScene {
    STextureScene() : image(size_t(kSide * kSide * 4), 0)
    {
        CEditQMesh grid;
        MakeQMeshGrid(grid, 16);
        grid.GetGroup().SetItemID(1);
        scene.AddItem(&grid);
        auto* ball = new PrimHolderItem(Sphere(CVec3(0.5f, 0.5f, 0.45f), 0.35f));
        ball->SetName("Ball");
        scene.AppendItem(ball);
        // Item 0 is the grid, added before the ball. Rays() samples SelectedItem(), so selecting
        // the ball would change the surface the rays start from.
        scene.Select(scene.GetItems().GetAt(0));
        tracer.renderDialog.m_AASamples = kSamples;
        tracer.SetImage(image.data(), kSide, kSide, kSide * 4);
    }

    // The rays the render casts, drawn again from the same seed in the
    // same order.
    std::vector<SHemiRay> Rays()
    {
        std::vector<SHemiRay> rays;
        g_SuperSculptie.Init(CPoint(kSide, kSide), scene.SelectedItem());
        if (!g_SuperSculptie.data)
            return rays;
        gRand.Seed(5489u);
        for (long y = 0; y < kSide; ++y)
            for (long x = 0; x < kSide; ++x) {
                USP const& s = *g_SuperSculptie.Cell(x, y);
                CVec3 const n = Normalised(s.normal);
                // The start is lifted off the surface along its normal, so that a ray does not hit
                // the grid it leaves.
                CVec3 const p = s.position + s.normal * 0.005f;
                // Gives the texels of each 4 x 4 tile different first sample numbers, 4 apart.
                // Texel x = 5, y = 2 gets (2 * 4 + 1) * 4 = 36 and so uses samples 36 to 99.
                int32_t const base = int32_t(((y % 4) * 4 + (x % 4)) * 4);
                for (int32_t i = 0; i < kSamples; ++i) {
                    // Drawn even when the test below drops the sample, since skipping a call could
                    // shift the random numbers of the samples after it.
                    CVec3 const u = GenRandOnSphere(base + i);
                    if (Dot(u, n) > 0.0f)
                        rays.push_back({p, u * 32.0f});
                }
            }
        g_SuperSculptie.Free();
        return rays;
    }

    // Members are built in this order and destroyed in reverse, so the maps folder is there before
    // the scene and outlives it.
    MapsFolder folder;
    CMisc misc;
    CScene scene;
    CRaytracer tracer;
    std::vector<unsigned char> image;
};

void BM_TextureModeHemisphere(benchmark::State& state)
{
    STextureScene s;
    double wall = 0.0, renderCpu = 0.0;
    uint64_t rays = 0;
    for (auto _ : state) {
        gRand.Seed(5489u);
        uint32_t const before = g_tested_intersections;
        auto const start = std::chrono::steady_clock::now();
        double const cpuStart = ThreadSeconds();
        s.tracer.Process();
        renderCpu += ThreadSeconds() - cpuStart;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The unsigned 32-bit difference stays right when the counter wraps once: from 4294967290
        // to 10 gives 16.
        rays += uint32_t(g_tested_intersections - before);
    }
    if (!s.tracer.m_machine || rays == 0) {
        state.SkipWithError("the texture scene could not be rendered");
        return;
    }
    double const iterations = double(state.iterations());
    state.SetItemsProcessed(int64_t(rays));
    state.counters["render_ms"] = wall / iterations * 1e3;
    state.counters["render_Mrays_s"] = double(rays) / wall / 1e6;
    state.counters["render_cpu_Mrays_s"] = double(rays) / renderCpu / 1e6;
    state.counters["triangles"] = double(s.tracer.m_machine->GetTriangleCount());

    // The same rays, queries alone, Morva's machine against Embree's.
    std::vector<SHemiRay> const hemi = s.Rays();
    std::vector<CVec3> positions;
    std::vector<uint32_t> indices;
    for (STraceTri const& tri : s.tracer.m_machine->GetTriangles())
        for (SIMPLEVERTEX const* c : tri.corner) {
            // Corners are not shared: each triangle adds three positions of its own, and the
            // indices simply run 0, 1, 2 and on.
            indices.push_back(uint32_t(positions.size()));
            positions.push_back(c->position);
        }
    EmbreeScene embree(positions, indices);
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    size_t open = 0, agree = 0;
    double morva = 0.0, anchor = 0.0;
    // The two tracers take turns block by block, so a change in the machine's speed during the run
    // falls on both. 10,000 rays make blocks of 4096, 4096 and 1808.
    constexpr size_t kBlock = 4096;
    for (size_t from = 0; from < hemi.size(); from += kBlock) {
        size_t const to = std::min(hemi.size(), from + kBlock);
        std::vector<char> answers(to - from);
        double since = ThreadSeconds();
        for (size_t i = from; i < to; ++i)
            answers[i - from] = s.tracer.m_machine->Occluded(Ray(hemi[i].origin, hemi[i].direction, Ray::LIGHT), kNoHit);
        morva += ThreadSeconds() - since;
        since = ThreadSeconds();
        for (size_t i = from; i < to; ++i) {
            RTCRay ray{};
            ray.org_x = hemi[i].origin.x;
            ray.org_y = hemi[i].origin.y;
            ray.org_z = hemi[i].origin.z;
            ray.dir_x = hemi[i].direction.x;
            ray.dir_y = hemi[i].direction.y;
            ray.dir_z = hemi[i].direction.z;
            ray.tnear = 0.0f;
            ray.tfar = kNoHit;
            // All mask bits are set, so no geometry is left out by its mask.
            ray.mask = 0xFFFFFFFFu;
            rtcOccluded1(embree.scene, &context, &ray);
            // Embree reports an occluded ray by setting tfar to minus infinity and leaves it
            // unchanged otherwise.
            bool const blocked = ray.tfar < 0.0f;
            agree += blocked == bool(answers[i - from]);
            open += !blocked;
        }
        anchor += ThreadSeconds() - since;
    }
    double const n = double(hemi.size());
    state.counters["morva_query_Mrays_s"] = n / morva / 1e6;
    state.counters["embree_Mrays_s"] = n / anchor / 1e6;
    // Times divided, not rates: 2 s for Embree and 4 s for Morva give 0.5, half Embree's speed.
    // Above 1 Morva is the faster.
    state.counters["vs_embree"] = anchor / morva;
    state.counters["agree"] = n > 0 ? double(agree) / n : 0.0;
    state.counters["open_share"] = n > 0 ? double(open) / n : 0.0;
    char label[160];
    std::snprintf(label, sizeof label,
                  "%.0f ms, %.2f M rays/s (%.2f on its CPU); queries %.2f M/s vs Embree %.2f M/s (%.2f)",
                  wall / iterations * 1e3, double(rays) / wall / 1e6, double(rays) / renderCpu / 1e6, n / morva / 1e6,
                  n / anchor / 1e6, anchor / morva);
    state.SetLabel(label);
}

} // namespace

// Real time makes the items per second a wall-clock rate. The count is fixed at two renders
// because one is long enough to time.
BENCHMARK(BM_TextureModeHemisphere)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
