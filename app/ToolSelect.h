// The select tool: the tool object of the Select row. Its drags send the
// scene the selection words; the scene's handler picks.
#pragma once

#include "app/ToolManager.h"
#include "foundation/Matrix.h"
#include "foundation/Vec.h"

#include <cstdint>

class CToolSelect : public CTool {
public:
    // 1 from "Select:Prepare" until the drag's clean-up.
    int32_t selecting = 0;
    // How a drag selects: 0 a click's ray, 1 a screen rectangle, 2 a loop.
    int32_t selectType = 0;
    // A miss deselects: an object without a selected sub-object was
    // selected when the drag began.
    bool deselectOnMiss = false;
    CVec3 selectOrigin;  // the eye point of the picking ray
    CMat4 worldToProj;
    CMat4 projToWorld;
    // Until the drag's first point has been taken.
    bool firstPoint = false;
};

// The one select tool, built on first use.
CToolSelect* ToolSelect();
