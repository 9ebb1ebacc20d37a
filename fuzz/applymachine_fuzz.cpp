// Triangles and segments from bytes through the bakes' apply machine; every
// answer is checked against a test of every triangle, and every query must
// end.
//
// Layout: one byte of triangle count, nine 16-bit coordinates per triangle,
// then segments of seven 16-bit values (origin, direction, length) and a
// byte that, when odd, replaces the length with the raw float that follows.
#include "solid/ApplyMachine.h"
#include "tests/support/PrimHolderItem.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

class CReader {
public:
    CReader(uint8_t const* data, size_t size) : m_data(data), m_size(size) {}
    bool Has(size_t n) const { return m_size - m_at >= n; }
    uint8_t Byte() { return Has(1) ? m_data[m_at++] : 0; }
    // Coordinates on a 1/256 grid up to +-128: ties and flat cases come often.
    float Coordinate()
    {
        int16_t v = 0;
        if (Has(2)) {
            std::memcpy(&v, m_data + m_at, 2);
            m_at += 2;
        }
        return float(v) / 256.0f;
    }
    float RawFloat()
    {
        float f = 0;
        if (Has(4)) {
            std::memcpy(&f, m_data + m_at, 4);
            m_at += 4;
        }
        return f;
    }

private:
    uint8_t const* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// At most this many triangles and segments per input, so runs stay quick.
constexpr int kMaxTriangles = 64;
constexpr int kMaxSegments = 32;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    CReader in(data, size);
    int const count = in.Byte() % (kMaxTriangles + 1);
    std::vector<Triangle> triangles;
    for (int i = 0; i < count && in.Has(18); ++i) {
        Triangle t;
        for (CVec3& p : t)
            p = CVec3(in.Coordinate(), in.Coordinate(), in.Coordinate());
        triangles.push_back(t);
    }
    // Two items, so the item gate sees two boxes.
    std::vector<Triangle> const first(triangles.begin(), triangles.begin() + long(triangles.size() / 2));
    std::vector<Triangle> const second(triangles.begin() + long(triangles.size() / 2), triangles.end());
    // Made once: a new item loads its material's maps each time.
    static PrimHolderItem a, b;
    a.SetTriangles(first);
    b.SetTriangles(second);
    CApplyMachine machine;
    machine.AddItem(&a);
    machine.AddItem(&b);
    machine.PrepareForRayIntersection();

    for (int k = 0; k < kMaxSegments && in.Has(14); ++k) {
        CVec3 const origin(in.Coordinate(), in.Coordinate(), in.Coordinate());
        CVec3 const direction(in.Coordinate(), in.Coordinate(), in.Coordinate());
        float length = in.Coordinate() * 4.0f;
        if (in.Byte() & 1)
            length = in.RawFloat();
        machine.SetRayLength(length);
        CRay const ray(origin, direction);
        float t = -1;
        bool const found = machine.ForwardRayTrace(ray, &t);
        if (!found && t != 0.0f)
            std::abort();
        if (!std::isfinite(length) || length > 1e6f) {
            if (!std::isfinite(length) && found)
                std::abort();
            continue;
        }
        // Every hit on the segment, as a loop over all the triangles sees it.
        bool any = false, listed = false;
        for (Triangle const& tri : triangles) {
            SApplyTri const record(tri[0], tri[1], tri[2]);
            float along;
            if (ray.IntersectTri(&record, along) && along > 0.0f && along <= length) {
                any = true;
                listed = listed || along == t;
            }
        }
        if (found != any || (found && !listed))
            std::abort();
    }
    return 0;
}
