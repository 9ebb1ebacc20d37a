// Point lists from bytes through the loop raster and the lasso shape: every
// Finish must end at once whatever the points (huge, NaN after projection,
// all in one row), and no query may read outside the rows.
//
// Layout: a byte of flags, then records of nine bytes: a kind byte and two
// 32-bit values. Kind 0 to 5 adds the point (x, y); 6 finishes; 7 clears;
// 8 asks InLoop at (x, y); 9 adds the two values as raw floats (x, y, 0) to
// the lasso's polyline. With flag 1 the lasso's matrix is the first sixteen
// raw floats of the input.
#include "app/SelectContext.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Bounded work per input: points and queries.
constexpr size_t kMaxRecords = 4096;

int32_t Read32(uint8_t const* p)
{
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size < 1)
        return 0;
    uint8_t const flags = data[0];
    CLoop loop;
    CSelectLoop lasso;
    CMat4 toProj;
    if ((flags & 1) && size >= 1 + 64)
        std::memcpy(toProj.m, data + 1, 64);
    lasso.SetMatrix(toProj, CMat4());

    size_t records = 0;
    for (size_t at = 1; at + 9 <= size && records < kMaxRecords; at += 9, ++records) {
        uint8_t const kind = data[at] % 10;
        int32_t const x = Read32(data + at + 1), y = Read32(data + at + 5);
        switch (kind) {
        case 6:
            loop.Finish();
            Check(loop.GetFirstRow() >= 0 && loop.GetEndRow() <= CLoop::kRows);
            break;
        case 7:
            loop.Clear();
            break;
        case 8: {
            bool const in = loop.InLoop(CPoint(x, y));
            Check(!in || (y >= loop.GetFirstRow() && y < loop.GetEndRow()));
            break;
        }
        case 9: {
            float fx, fy;
            std::memcpy(&fx, &x, 4);
            std::memcpy(&fy, &y, 4);
            lasso.polyline.AddPoint(CVec3(fx, fy, 0.0f));
            break;
        }
        default:
            loop.AddPoint(CPoint(x, y));
            break;
        }
    }
    loop.Finish();
    lasso.Finalise();
    for (long i = 0; i < lasso.polyline.NumPoints(); ++i)
        (void)lasso.Inside(lasso.polyline.GetPoint(i));
    return 0;
}
