/*
 * Writes each vector's floats in order and reads them back through one shared loop that replaces
 * bad values without stopping, so a bad component never shifts the ones after it.
 */
#include "foundation/VecArchive.h"

#include "foundation/Trace.h"

#include <cmath>

namespace {

void ReadComponents(SArchive& ar, float* components, int count)
{
    bool bad = false;
    for (int i = 0; i < count; ++i) {
        ar >> components[i];
        if (!std::isfinite(components[i])) {
            components[i] = 0.0f;
            bad = true;
        }
    }
    // One trace and one repair note per vector, however many components were bad: (NaN, 1,
    // infinity) becomes (0, 1, 0) and is noted once.
    if (bad) {
        CX_Trace("Archive: a vector with a component that is not a finite number");
        if (ar.GetFile())
            ar.GetFile()->NoteRepair();
    }
}

} // namespace

SArchive& operator<<(SArchive& ar, const CVec2& v)
{
    return ar << v.x << v.y;
}

SArchive& operator<<(SArchive& ar, const CVec3& v)
{
    return ar << v.x << v.y << v.z;
}

SArchive& operator>>(SArchive& ar, CVec2& v)
{
    float c[2];
    ReadComponents(ar, c, 2);
    v = CVec2(c[0], c[1]);
    return ar;
}

SArchive& operator>>(SArchive& ar, CVec3& v)
{
    float c[3];
    ReadComponents(ar, c, 3);
    v = CVec3(c[0], c[1], c[2]);
    return ar;
}
