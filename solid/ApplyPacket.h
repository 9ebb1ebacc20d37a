// The apply machine's triangles as the queries read them: each cell's
// triangles eight to a packet, coordinates by lane, and the test that rules
// out the lanes a ray's line does not cross, eight at a time where the
// processor allows.
#pragma once

#include "foundation/Geometry.h"

#include <cstddef>
#include <cstdint>

struct SApplyPacket {
    static constexpr int kLanes = 8;

    float ox[kLanes], oy[kLanes], oz[kLanes];     // first corner
    float e1x[kLanes], e1y[kLanes], e1z[kLanes];  // second minus first
    float e2x[kLanes], e2y[kLanes], e2z[kLanes];  // third minus first
    int32_t index[kLanes];  // into the triangle array; -1 for an empty lane
    uint8_t valid;          // lanes that hold a triangle
    uint8_t shared;         // lanes whose triangle is filed in other cells too

    // Fills a lane from a triangle record.
    void Set(int lane, SApplyTri const& tri, int32_t triangle);
    // Lanes from `lane` on hold nothing.
    void ClearFrom(int lane);
};

// For each of count packets, the lanes whose triangle the triangle test
// (CRay::IntersectTri) may accept: the lanes take the float steps of that
// test in its order, so each rounds as the single test does and keeps every
// triangle it lets by; the double and exact steps are left to it.
void FilterApplyPackets(SApplyPacket const* packets, size_t count, CRay const& ray, uint8_t* lanes);
// The same at one width: 1 (a lane at a time), 4 or 8 lanes. False, with
// nothing written, where the processor lacks that width. For tests: the
// queries take the widest.
bool FilterApplyPacketsAt(int width, SApplyPacket const* packets, size_t count, CRay const& ray, uint8_t* lanes);
