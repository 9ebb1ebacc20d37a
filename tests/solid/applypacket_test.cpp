// The apply machine's packed triangles: at every width the processor has,
// the filter keeps each lane the single triangle test accepts, and the
// widths agree lane for lane.
#include "solid/ApplyPacket.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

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
    std::vector<SApplyPacket> packets(tris.size() / SApplyPacket::kLanes + 1);
    for (size_t i = 0; i < tris.size(); ++i) {
        SApplyPacket& p = packets[i / SApplyPacket::kLanes];
        if (i % SApplyPacket::kLanes == 0)
            p.valid = p.shared = 0;
        p.Set(int(i % SApplyPacket::kLanes), tris[i], int32_t(i));
    }
    packets.back().valid = packets.back().shared = 0;
    packets.back().ClearFrom(0);

    int accepted = 0;
    for (int r = 0; r < 400; ++r) {
        CVec3 direction(small(rng), small(rng), small(rng));
        if (r % 5 == 0)
            direction.z = 0.0f;
        CRay const ray(CVec3(coordinate(rng), coordinate(rng), coordinate(rng)), direction);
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
                    ASSERT_TRUE(lanes[i / SApplyPacket::kLanes] & (1 << (i % SApplyPacket::kLanes)))
                        << "ray " << r << " triangle " << i << " width " << width;
                }
            }
            if (!widest.empty()) {
                EXPECT_EQ(lanes, widest) << "ray " << r << " width " << width;
            }
            widest = lanes;
        }
    }
    EXPECT_GT(accepted, 100);
}

} // namespace
