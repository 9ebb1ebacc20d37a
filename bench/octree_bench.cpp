// The ray tracer's mesh queries: an 81,920-triangle icosphere, the
// 1024 x 1024 rays of a pinhole camera (nearest-hit queries), and one
// shadow ray per pixel towards a point light (any-hit queries). Embree
// answers the same rays on one thread in the same run.
#include "foundation/SimpleVertex.h"
#include "solid/SolidTestItems.h"
#include "solid/TraceMesh.h"

#include <benchmark/benchmark.h>
#include <embree3/rtcore.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <time.h>

namespace {

constexpr int kImageSide = 1024;
constexpr int kSphereLevels = 6;  // 20 x 4^6 = 81,920 triangles
constexpr float kEyeDistance = 3.0f;
// Half the view's width at unit distance: the sphere fills about 60% of it.
constexpr float kHalfView = 0.55f;
const CVec3 kLight(4.0f, 5.0f, 6.0f);
// Shadow rays start this far off the surface so they miss their own face.
constexpr float kShadowOffset = 1e-3f;
// Rays per timed block: 64 image rows.
constexpr size_t kBlock = 64 * kImageSide;

double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

struct SRay {
    CVec3 origin, direction;
};

struct Scene {
    std::unique_ptr<SoupItem> sphere{MakeIcosphere(kSphereLevels, 1.0f)};
    std::vector<SIMPLEVERTEX> vertices;
    Mesh mesh{nullptr, 0xFF};
    RTCDevice device = nullptr;
    RTCScene scene = nullptr;
    std::vector<SRay> camera, shadow;

    Scene()
    {
        for (CVec3 const& p : sphere->positions)
            vertices.emplace_back(p, Normalised(p));
        auto const& f = sphere->triangles;
        for (size_t i = 0; i + 2 < f.size(); i += 3)
            mesh.AppendTriangle(STraceTri(&vertices[f[i]], &vertices[f[i + 1]], &vertices[f[i + 2]], 1));
        mesh.Finalize();

        device = rtcNewDevice("threads=1");
        scene = rtcNewScene(device);
        RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
        auto* v = static_cast<float*>(rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_VERTEX, 0,
                                                              RTC_FORMAT_FLOAT3, 3 * sizeof(float),
                                                              sphere->positions.size()));
        for (size_t i = 0; i < sphere->positions.size(); ++i) {
            v[3 * i] = sphere->positions[i].x;
            v[3 * i + 1] = sphere->positions[i].y;
            v[3 * i + 2] = sphere->positions[i].z;
        }
        auto* ix = static_cast<uint32_t*>(rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_INDEX, 0,
                                                                  RTC_FORMAT_UINT3, 3 * sizeof(uint32_t),
                                                                  f.size() / 3));
        std::copy(f.begin(), f.end(), ix);
        rtcCommitGeometry(geometry);
        rtcAttachGeometry(scene, geometry);
        rtcReleaseGeometry(geometry);
        rtcCommitScene(scene);

        CVec3 const eye(0.0f, 0.0f, kEyeDistance);
        for (int y = 0; y < kImageSide; ++y)
            for (int x = 0; x < kImageSide; ++x) {
                float const sx = (2.0f * (float(x) + 0.5f) / kImageSide - 1.0f) * kHalfView;
                float const sy = (1.0f - 2.0f * (float(y) + 0.5f) / kImageSide) * kHalfView;
                camera.push_back({eye, CVec3(sx, sy, -1.0f)});
            }
        // From each camera hit (or a backdrop behind the sphere) to the light.
        for (SRay const& r : camera) {
            Hit hit;
            CVec3 start;
            if (mesh.Intersect(Ray(r.origin, r.direction), &hit)) {
                CVec3 normal;
                hit.ExtractIntersection(Ray(r.origin, r.direction), &start, &normal, nullptr);
                start = start + normal * kShadowOffset;
            } else {
                start = r.origin + r.direction * (kEyeDistance + 2.0f);
            }
            shadow.push_back({start, kLight - start});
        }
    }
    ~Scene()
    {
        rtcReleaseScene(scene);
        rtcReleaseDevice(device);
    }
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

RTCRay EmbreeRay(SRay const& r)
{
    RTCRay ray{};
    ray.org_x = r.origin.x, ray.org_y = r.origin.y, ray.org_z = r.origin.z;
    ray.dir_x = r.direction.x, ray.dir_y = r.direction.y, ray.dir_z = r.direction.z;
    ray.tnear = 0.0f;
    ray.tfar = std::numeric_limits<float>::infinity();
    ray.mask = std::numeric_limits<unsigned>::max();
    return ray;
}

// Morva and Embree alternate in blocks of rows on this one thread, timed by
// its CPU clock, so a busy machine weighs on both alike.
template <class MorvaQuery, class EmbreeQuery>
void Compare(benchmark::State& state, std::vector<SRay> const& rays, MorvaQuery morvaQuery, EmbreeQuery embreeQuery)
{
    size_t const n = rays.size();
    std::vector<char> morvaHits(n), embreeHits(n);
    double morva = 0, embree = 0;
    for (auto _ : state) {
        for (size_t block = 0; block < n; block += kBlock) {
            size_t const end = std::min(n, block + kBlock);
            double since = ThreadSeconds();
            for (size_t i = block; i < end; ++i)
                morvaHits[i] = morvaQuery(rays[i]);
            morva += ThreadSeconds() - since;
            since = ThreadSeconds();
            for (size_t i = block; i < end; ++i)
                embreeHits[i] = embreeQuery(rays[i]);
            embree += ThreadSeconds() - since;
        }
    }
    size_t agree = 0, hits = 0;
    for (size_t i = 0; i < n; ++i) {
        agree += morvaHits[i] == embreeHits[i];
        hits += embreeHits[i] != 0;
    }
    double const total = double(n) * double(state.iterations());
    state.counters["morva_Mrays_s"] = total / morva / 1e6;
    state.counters["embree_Mrays_s"] = total / embree / 1e6;
    state.counters["vs_embree"] = embree / morva;
    state.counters["agree"] = double(agree) / double(n);
    state.counters["hit_share"] = double(hits) / double(n);
}

void BM_OctreeCameraRays(benchmark::State& state)
{
    Scene& s = TheScene();
    Compare(
        state, s.camera,
        [&](SRay const& r) {
            Hit hit;
            return s.mesh.Intersect(Ray(r.origin, r.direction), &hit);
        },
        [&](SRay const& r) {
            RTCIntersectContext context;
            rtcInitIntersectContext(&context);
            RTCRayHit hit{};
            hit.ray = EmbreeRay(r);
            hit.hit.geomID = RTC_INVALID_GEOMETRY_ID;
            rtcIntersect1(s.scene, &context, &hit);
            return hit.hit.geomID != RTC_INVALID_GEOMETRY_ID;
        });
    state.counters["triangles"] = double(s.mesh.GetTriangles().size());
}

void BM_OctreeShadowRays(benchmark::State& state)
{
    Scene& s = TheScene();
    Compare(
        state, s.shadow, [&](SRay const& r) { return s.mesh.Intersect(Ray(r.origin, r.direction, Ray::LIGHT), nullptr); },
        [&](SRay const& r) {
            RTCIntersectContext context;
            rtcInitIntersectContext(&context);
            RTCRay ray = EmbreeRay(r);
            rtcOccluded1(s.scene, &context, &ray);
            return ray.tfar < 0.0f;  // Embree marks an occluded ray so
        });
}

} // namespace

BENCHMARK(BM_OctreeCameraRays)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_OctreeShadowRays)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
