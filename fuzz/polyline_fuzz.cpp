// Loads arbitrary bytes as a polyline chunk, then runs the edits a drawn
// stroke goes through on whatever was loaded.
#include "foundation/SFile.h"
#include "scene/PolyLine.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    SFile file;
    if (!file.OpenMemory(data, size))
        return 0;
    CPolyLine line;
    line.RestoreChunk(&file);
    // Loaded points are finite; keep the work per input small.
    if (line.NumPoints() > 4096)
        return 0;

    long const n = line.NumPoints();
    // Indices and counts taken from the points, in and out of range.
    float const x = n > 0 ? line.GetPoint(0).x : 0.0f;
    long const k = (x > -1e6f && x < 1e6f ? long(x) : 0) % (n + 3) - 1;
    CPolyLine copy = line;
    copy.Beautify();
    copy = line;
    copy.Trim(k);
    copy.Rule(k, n - 1 - k);
    copy.SmoothSub(k - 3, 6);
    CMat4 m;
    D3DXMatrixTranslation(&m, 0.5f, 0.0f, 0.0f);
    copy.WidgitTransform(&m, CPoint(k, 0), CVec3(0.3f, 0.5f, 0.0f));
    copy.GetAtLength(copy.Length() * 0.5f);
    copy.Resample(k > 1 ? k : 2);
    CRay ray(CVec3(0, 0, 10), CVec3(0, 0, -1));
    float dist = 0, t = 0, along = 0;
    copy.TestRay(ray, &dist, &t);
    copy.FindPointNearRay(ray);
    copy.GetSegFromPoint(CVec3(), &along);
    line.Difference(copy);
    return 0;
}
