// What the ray benchmarks share: Embree's single-threaded scene over a
// triangle soup, and Morva and Embree answering the same rays in
// alternating blocks on one thread, timed by that thread's CPU clock so a
// busy machine weighs on both alike.
#pragma once

#include "foundation/Vec.h"

#include <benchmark/benchmark.h>
#include <embree3/rtcore.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include <time.h>

inline double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// One device on one thread and one committed scene of the triangles.
class EmbreeScene {
public:
    EmbreeScene(std::vector<CVec3> const& positions, std::vector<uint32_t> const& indices)
        : device(rtcNewDevice("threads=1")), scene(rtcNewScene(device))
    {
        RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
        auto* v = static_cast<float*>(rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_VERTEX, 0,
                                                              RTC_FORMAT_FLOAT3, 3 * sizeof(float), positions.size()));
        for (size_t i = 0; i < positions.size(); ++i) {
            v[3 * i] = positions[i].x;
            v[3 * i + 1] = positions[i].y;
            v[3 * i + 2] = positions[i].z;
        }
        auto* ix = static_cast<uint32_t*>(rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_INDEX, 0,
                                                                  RTC_FORMAT_UINT3, 3 * sizeof(uint32_t),
                                                                  indices.size() / 3));
        std::copy(indices.begin(), indices.end(), ix);
        rtcCommitGeometry(geometry);
        rtcAttachGeometry(scene, geometry);
        rtcReleaseGeometry(geometry);
        rtcCommitScene(scene);
    }
    ~EmbreeScene()
    {
        rtcReleaseScene(scene);
        rtcReleaseDevice(device);
    }
    EmbreeScene(EmbreeScene const&) = delete;
    EmbreeScene& operator=(EmbreeScene const&) = delete;

    RTCDevice device;
    RTCScene scene;
};

// morvaQuery(i) and embreeQuery(i) answer whether ray i hits. Sets the
// counters: each side's rays per second, vs_embree (Morva's rate over
// Embree's), agree (share of equal answers) and hit_share (Embree's hits).
template <class MorvaQuery, class EmbreeQuery>
void CompareInBlocks(benchmark::State& state, size_t n, size_t block, MorvaQuery morvaQuery, EmbreeQuery embreeQuery)
{
    std::vector<char> morvaHits(n), embreeHits(n);
    double morva = 0, embree = 0;
    for (auto _ : state) {
        for (size_t from = 0; from < n; from += block) {
            size_t const to = std::min(n, from + block);
            double since = ThreadSeconds();
            for (size_t i = from; i < to; ++i)
                morvaHits[i] = morvaQuery(i);
            morva += ThreadSeconds() - since;
            since = ThreadSeconds();
            for (size_t i = from; i < to; ++i)
                embreeHits[i] = embreeQuery(i);
            embree += ThreadSeconds() - since;
        }
    }
    size_t agree = 0, hits = 0;
    for (size_t i = 0; i < n; ++i) {
        agree += morvaHits[i] == embreeHits[i];
        hits += embreeHits[i] != 0;
    }
    double const rays = double(n) * double(state.iterations());
    state.counters["morva_Mrays_s"] = rays / morva / 1e6;
    state.counters["embree_Mrays_s"] = rays / embree / 1e6;
    state.counters["vs_embree"] = embree / morva;
    state.counters["agree"] = double(agree) / double(n);
    state.counters["hit_share"] = double(hits) / double(n);
}
