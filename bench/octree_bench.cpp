// The ray tracer's mesh queries: an 81,920-triangle icosphere, the
// 1024 x 1024 rays of a pinhole camera (nearest-hit queries), and one
// shadow ray per pixel towards a point light (any-hit queries). Embree
// answers the same rays on one thread in the same run.
#include "EmbreeBench.h"
#include "foundation/SimpleVertex.h"
#include "solid/SolidTestItems.h"
#include "solid/TraceMesh.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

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

struct SRay {
    CVec3 origin, direction;
};

struct Scene {
    std::unique_ptr<SoupItem> sphere{MakeIcosphere(kSphereLevels, 1.0f)};
    std::vector<SIMPLEVERTEX> vertices;
    Mesh mesh{nullptr, 0xFF};
    EmbreeScene embree{sphere->positions, sphere->triangles};
    std::vector<SRay> camera, shadow;

    Scene()
    {
        for (CVec3 const& p : sphere->positions)
            vertices.emplace_back(p, Normalised(p));
        auto const& f = sphere->triangles;
        for (size_t i = 0; i + 2 < f.size(); i += 3)
            mesh.AppendTriangle(STraceTri(&vertices[f[i]], &vertices[f[i + 1]], &vertices[f[i + 2]], 1));
        mesh.Finalize();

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

void BM_OctreeCameraRays(benchmark::State& state)
{
    Scene& s = TheScene();
    CompareInBlocks(
        state, s.camera.size(), kBlock,
        [&](size_t i) {
            Hit hit;
            return s.mesh.Intersect(Ray(s.camera[i].origin, s.camera[i].direction), &hit);
        },
        [&](size_t i) {
            RTCIntersectContext context;
            rtcInitIntersectContext(&context);
            RTCRayHit hit{};
            hit.ray = EmbreeRay(s.camera[i]);
            hit.hit.geomID = RTC_INVALID_GEOMETRY_ID;
            rtcIntersect1(s.embree.scene, &context, &hit);
            return hit.hit.geomID != RTC_INVALID_GEOMETRY_ID;
        });
    state.counters["triangles"] = double(s.mesh.GetTriangles().size());
}

void BM_OctreeShadowRays(benchmark::State& state)
{
    Scene& s = TheScene();
    CompareInBlocks(
        state, s.shadow.size(), kBlock,
        [&](size_t i) { return s.mesh.Intersect(Ray(s.shadow[i].origin, s.shadow[i].direction, Ray::LIGHT), nullptr); },
        [&](size_t i) {
            RTCIntersectContext context;
            rtcInitIntersectContext(&context);
            RTCRay ray = EmbreeRay(s.shadow[i]);
            rtcOccluded1(s.embree.scene, &context, &ray);
            return ray.tfar < 0.0f;  // Embree marks an occluded ray so
        });
}

} // namespace

BENCHMARK(BM_OctreeCameraRays)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_OctreeShadowRays)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
