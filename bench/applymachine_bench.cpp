// The bakes' ray queries: four icospheres of 20,480 triangles around a unit
// parent sphere, and one ray per texel of a 1024 x 1024 latitude-longitude
// map of the parent, in texel-row order, from its surface along its normal,
// 0.3 long. The apply machine answers them beside Embree (one thread) on the
// same triangles in the same run.
#include "EmbreeBench.h"
#include "solid/ApplyMachine.h"
#include "support/PrimHolderItem.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <utility>
#include <vector>


namespace {

// Runs one set of rays through CApplyMachine and Embree and reports how fast each answers and how
// often they agree. The Bake scene holds the same triangles twice: as four separate items for the
// machine and as one flat indexed soup for Embree. Each side's build is timed once by wall clock
// before the loop; CompareInBlocks then times only the queries. Both sides must use kRayLength, or
// the agreement figure compares different questions.
constexpr int kMapSide = 1024;
constexpr float kRayLength = 0.3f;
constexpr int kSubdivisions = 5;  // 20 x 4^5 = 20,480 triangles
constexpr float kChildRadius = 0.25f;
// The first child's centre lies about 1.154 from the origin, so it spans radii 0.904 to 1.404 and
// cuts the parent's surface. A ray along its axis runs from 1.0 to 1.3, wholly inside it, and
// misses; rays nearer its rim can hit.
constexpr float kChildDistance = 1.15f;
constexpr float kPi = 3.14159265358979f;

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Rays per timed block: 64 texel rows.
constexpr size_t kBlock = 64 * kMapSide;

// Embree's answer for one segment: tnear 0, tfar its length.
bool EmbreeHits(RTCScene scene, CRay const& r)
{
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    RTCRayHit hit{};
    hit.ray.org_x = r.origin.x, hit.ray.org_y = r.origin.y, hit.ray.org_z = r.origin.z;
    hit.ray.dir_x = r.direction.x, hit.ray.dir_y = r.direction.y, hit.ray.dir_z = r.direction.z;
    hit.ray.tnear = 0.0f;
    // Measured in multiples of the direction, so it equals a length only because the rays have
    // unit directions.
    hit.ray.tfar = kRayLength;
    hit.ray.mask = std::numeric_limits<unsigned>::max();
    // Embree leaves this untouched on a miss. The zero from the initialiser would not do, since 0
    // is a valid geometry ID.
    hit.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    rtcIntersect1(scene, &context, &hit);
    return hit.hit.geomID != RTC_INVALID_GEOMETRY_ID;
}

// A unit icosphere: vertices on the sphere, triangles as index triples.
void Icosphere(int subdivisions, std::vector<CVec3>* vertices, std::vector<uint32_t>* indices)
{
    float const g = (1.0f + std::sqrt(5.0f)) / 2.0f;
    *vertices = {{-1, g, 0}, {1, g, 0}, {-1, -g, 0}, {1, -g, 0}, {0, -1, g}, {0, 1, g},
                 {0, -1, -g}, {0, 1, -g}, {g, 0, -1}, {g, 0, 1}, {-g, 0, -1}, {-g, 0, 1}};
    for (CVec3& v : *vertices)
        v = Normalised(v);
    *indices = {0, 11, 5, 0, 5, 1,  0, 1, 7,   0, 7, 10, 0, 10, 11, 1, 5, 9, 5, 11, 4,  11, 10, 2,  10, 7, 6, 7, 1, 8,
                3, 9, 4,  3, 4, 2, 3, 2, 6,   3, 6, 8,  3, 8, 9,   4, 9, 5, 2, 4, 11, 6, 2,  10, 8, 6, 7, 9, 8, 1};
    // Each pass turns one triangle into four: 20, 80, 320, up to 20,480 after five.
    for (int s = 0; s < subdivisions; ++s) {
        std::map<std::pair<uint32_t, uint32_t>, uint32_t> middles;
        auto middle = [&](uint32_t a, uint32_t b) {
            // Ordered, so that both triangles on an edge find the same midpoint whichever way they
            // walk it: (7, 3) and (3, 7) share one key and one vertex.
            auto const key = std::minmax(a, b);
            auto const found = middles.find(key);
            if (found != middles.end())
                return found->second;
            vertices->push_back(Normalised(((*vertices)[a] + (*vertices)[b]) * 0.5f));
            return middles[key] = uint32_t(vertices->size() - 1);
        };
        std::vector<uint32_t> finer;
        for (size_t i = 0; i < indices->size(); i += 3) {
            uint32_t const a = (*indices)[i], b = (*indices)[i + 1], c = (*indices)[i + 2];
            uint32_t const ab = middle(a, b), bc = middle(b, c), ca = middle(c, a);
            // Three corner triangles and the middle one, each keeping the winding of its parent.
            finer.insert(finer.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
        }
        indices->swap(finer);
    }
}

struct Bake {
    std::vector<std::unique_ptr<PrimHolderItem>> children;
    std::vector<CVec3> positions;  // all four children, for Embree
    std::vector<uint32_t> indices;
    std::vector<CRay> rays;

    Bake()
    {
        std::vector<CVec3> unit;
        std::vector<uint32_t> tris;
        Icosphere(kSubdivisions, &unit, &tris);
        CVec3 const centres[4] = {{kChildDistance, 0.1f, 0},
                                  {-kChildDistance, -0.2f, 0},
                                  {0, 0.3f, kChildDistance},
                                  {0.2f, 0, -kChildDistance}};
        for (CVec3 const& centre : centres) {
            // Shifts this child's indices past the vertices already stored: with 10,242 vertices a
            // child, the second starts at 10,242.
            uint32_t const base = uint32_t(positions.size());
            for (CVec3 const& p : unit)
                positions.push_back(centre + p * kChildRadius);
            std::vector<Triangle> soup;
            for (size_t i = 0; i < tris.size(); i += 3) {
                soup.push_back({positions[base + tris[i]], positions[base + tris[i + 1]],
                                positions[base + tris[i + 2]]});
                indices.insert(indices.end(), {base + tris[i], base + tris[i + 1], base + tris[i + 2]});
            }
            children.push_back(std::make_unique<PrimHolderItem>(soup));
        }
        rays.reserve(size_t(kMapSide) * kMapSide);
        for (int y = 0; y < kMapSide; ++y)
            for (int x = 0; x < kMapSide; ++x) {
                // The half texel samples centres and keeps theta off the poles: row 0 gives about
                // 0.0015, not 0.
                float const theta = kPi * (float(y) + 0.5f) / kMapSide, phi = 2 * kPi * (float(x) + 0.5f) / kMapSide;
                CVec3 const n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
                // On a unit sphere the surface point is also its normal, so n serves as origin and
                // direction.
                rays.emplace_back(n, n);
            }
    }
};

void BM_ForwardRayTraceBake(benchmark::State& state)
{
    // Built on the first call and kept for later ones, outside both timings; it also outlives the
    // machine, which is handed raw pointers to the children.
    static Bake bake;
    size_t const n = bake.rays.size();

    // Morva: preparation, then every ray.
    auto start = Clock::now();
    CApplyMachine machine;
    for (auto& child : bake.children)
        machine.AddItem(child.get());
    machine.PrepareForRayIntersection();
    machine.SetRayLength(kRayLength);
    double const prepare = SecondsSince(start);

    // Embree: one thread, the same triangles.
    start = Clock::now();
    EmbreeScene embree(bake.positions, bake.indices);
    double const commit = SecondsSince(start);

    CompareInBlocks(
        state, n, kBlock,
        [&](size_t i) {
            // Filled for the call's sake and dropped: only hit or miss is compared.
            float t;
            return machine.ForwardRayTrace(bake.rays[i], &t);
        },
        [&](size_t i) { return EmbreeHits(embree.scene, bake.rays[i]); });
    state.counters["prepare_ms"] = prepare * 1e3;
    state.counters["embree_commit_ms"] = commit * 1e3;
    state.counters["triangles"] = double(machine.GetTriangleCount());
}

} // namespace

// The reported real time covers both sides together, so the speeds are to be read from the
// counters. Three iterations make 3,145,728 rays a side.
BENCHMARK(BM_ForwardRayTraceBake)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
