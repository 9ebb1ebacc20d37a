// The apply machine's packed triangles: at every width the processor has,
// the filter keeps each lane the single triangle test accepts, and the
// widths agree lane for lane.
#include "solid/ApplyPacket.h"

#include "support/GrazingRays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// Packs the triangles eight to a packet, then one packet more, empty.
std::vector<SApplyPacket> Packed(std::vector<SApplyTri> const& tris)
{
    size_t const lanes = SApplyPacket::kLanes;
    std::vector<SApplyPacket> packets((tris.size() + lanes - 1) / lanes + 1);
    for (size_t k = 0; k < packets.size(); ++k) {
        packets[k].valid = packets[k].shared = 0;
        size_t const filled = std::min(lanes, tris.size() - std::min(tris.size(), k * lanes));
        for (size_t l = 0; l < filled; ++l)
            packets[k].Set(int(l), tris[k * lanes + l], int32_t(k * lanes + l));
        packets[k].ClearFrom(int(filled));
    }
    return packets;
}

// At every width the processor has: the lanes kept hold every triangle the
// single test accepts, the empty lanes are dropped, and the widths agree.
// Gives how many the single test accepted.
int ExpectKept(std::vector<SApplyTri> const& tris, std::vector<CRay> const& rays)
{
    std::vector<SApplyPacket> const packets = Packed(tris);
    int accepted = 0;
    for (size_t r = 0; r < rays.size(); ++r) {
        CRay const& ray = rays[r];
        std::vector<uint8_t> widest;
        for (int width : {1, 4, 8}) {
            std::vector<uint8_t> lanes(packets.size(), 0xAA);
            if (!FilterApplyPacketsAt(width, packets.data(), packets.size(), ray, lanes.data()))
                continue;
            EXPECT_EQ(lanes.back(), 0) << "empty lanes, width " << width;
            for (size_t i = 0; i < tris.size(); ++i) {
                float t;
                if (ray.IntersectTri(&tris[i], t)) {
                    accepted += width == 1;
                    EXPECT_TRUE(lanes[i / SApplyPacket::kLanes] & (1 << (i % SApplyPacket::kLanes)))
                        << "ray " << r << " triangle " << i << " width " << width;
                    if (::testing::Test::HasFailure())
                        return accepted;
                }
            }
            if (!widest.empty()) {
                EXPECT_EQ(lanes, widest) << "ray " << r << " width " << width;
            }
            widest = lanes;
        }
    }
    return accepted;
}

TEST(ApplyPacket, EveryWidthKeepsWhatTheSingleTestAccepts)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> coordinate(-2.0f, 2.0f), small(-0.3f, 0.3f);
    // Slivers, points and edge-on triangles among ordinary ones.
    std::vector<SApplyTri> tris;
    for (int i = 0; i < 8 * 64; ++i) {
        CVec3 const a(coordinate(rng), coordinate(rng), coordinate(rng));
        CVec3 b = a + CVec3(small(rng), small(rng), small(rng)), c = a + CVec3(small(rng), small(rng), small(rng));
        if (i % 17 == 0)
            c = b;
        if (i % 23 == 0)
            b.z = c.z = a.z;  // in a plane a ray along it grazes
        tris.emplace_back(a, b, c);
    }
    std::vector<CRay> rays;
    for (int r = 0; r < 400; ++r) {
        CVec3 direction(small(rng), small(rng), small(rng));
        if (r % 5 == 0)
            direction.z = 0.0f;
        rays.emplace_back(CVec3(coordinate(rng), coordinate(rng), coordinate(rng)), direction);
    }
    EXPECT_GT(ExpectKept(tris, rays), 100);
}

// Rays grazing a sliver and its neighbour at their edges, where the float
// lanes round to either side: the single test settles the side exactly,
// and the lanes must keep every triangle it may accept.
TEST(ApplyPacket, GrazingRaysAtEdgesKeepEveryLaneTheSingleTestAccepts)
{
    std::vector<SApplyTri> tris;
    for (GridTriangle const& tri : {Sliver(), Neighbour()})
        for (int order = 0; order < 6; ++order)
            tris.push_back(ApplyTri(InOrder(tri, order)));
    std::mt19937 rng(8);
    std::vector<CRay> rays;
    for (GridTriangle const& tri : {Sliver(), Neighbour()})
        for (int r = 0; r < 1500; ++r) {
            SGridVec origin, direction;
            GrazingRay(rng, tri, &origin, &direction);
            rays.emplace_back(origin.ToFloat(), direction.ToFloat());
        }
    EXPECT_GT(ExpectKept(tris, rays), 3000);
}

} // namespace
