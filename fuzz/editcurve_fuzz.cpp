// Loads arbitrary bytes as an edit-curve chunk, then fits every shape to
// the loaded curve and redraws it with a copy of itself.
#include "foundation/SFile.h"
#include "scene/EditCurve.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    SFile file;
    if (!file.OpenMemory(data, size))
        return 0;
    CEditCurve curve;
    curve.RestoreChunk(&file);
    // Keep the work per input small.
    if (curve.GetPolyLine().NumPoints() > 2048)
        return 0;

    for (int mode = -1; mode <= MAX_B_MODE + 1; ++mode) {
        CEditCurve fitted = curve;
        fitted.OnBeautifyExplicit(BEAUTIFY_MODE(mode));
        fitted.CalcNormals();
    }
    // A stroke from the curve itself, drawn backwards from another view.
    CEditCurve stroke = curve;
    stroke.GetPolyLine().Reverse(curve.GetPolyLine());
    stroke.SetFreeDir(CVec3(0, 1, 0));
    for (bool detail : {false, true}) {
        CEditCurve redrawn = curve;
        redrawn.ApplyCurve(stroke, true, detail);
        redrawn.ApplyCurve(curve, true, detail);
    }
    return 0;
}
