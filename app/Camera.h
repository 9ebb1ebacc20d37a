// The cameras of the 3D views and the record of which views must redraw.
#pragma once

#include "foundation/Matrix.h"
#include "foundation/Trace.h"
#include "foundation/Vec.h"

// Views by number (EVIEWPORT): 0 perspective, 1 scene camera, 2 to 7 the axis
// views, 8 to 14 the texture-map views.
enum { NUM_VIEWPORTS = 15 };

// A 3D view's camera: where it looks from.
class CCamera {
public:
    float distance = 20.0f;
    float pitch = 0.0f;  // radians
    float yaw = 0.0f;    // radians
};

// ----------------------------------------------------------------------------
class CDirtyViewManager {
public:
    void ClearDirtyFlags() { viewMask = lineMask = 0; }
    void SetDirtyViewFlags() { viewMask = ~0u; }
    void SetDirtyLineFlags() { lineMask = ~0u; }
    void SetDirtyViewFlag(long view);
    void SetDirtyLineFlag(long view);
    int GetDirtyViewFlag(long view) const;
    int GetDirtyLineFlag(long view) const;

    unsigned viewMask = 0;  // bit N: view N redraws its scene
    unsigned lineMask = 0;  // bit N: view N redraws its lines
};

extern CDirtyViewManager g_DirtyViewManager;

// The unit vectors of the 3D view being drawn; each 3D view sets them before
// it draws.
extern CVec3 g_CurrentUpVector;
extern CVec3 g_CurrentRightVector;
extern CVec3 g_CurrentForwardVector;

// The world matrix last given to the device; items keep it in step when
// they draw their mirrored copy.
extern CMat4 g_matWorld;
