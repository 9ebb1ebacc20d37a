// The transform tools' shared state and matrix helpers.
#pragma once

#include "app/ToolManager.h"
#include "foundation/Matrix.h"
#include "foundation/SString.h"
#include "foundation/Vec.h"

#include <cstdint>

// The move, rotate and scale tools: the tool objects of their rows. A drag
// turns into a stream of transform words for the selected item.
class CToolTransform : public CTool {
};

class CToolMove : public CToolTransform {
};

class CToolRotate : public CToolTransform {
};

class CToolScale : public CToolTransform {
};

// The one tool of each kind, built on first use.
CToolMove* ToolMove();
CToolRotate* ToolRotate();
CToolScale* ToolScale();

// The axes a transform may change: 1 x, 2 y, 4 z. Set by the scene's
// "TransformMask" word.
extern int32_t gTMask;

// "x,y,z" with each axis the mask leaves out set to 0.
CVec3 DataToMaskedMoveVector(SString const& args);
class CEditItem;
// Rebuilds the item when it is skinned: its bones' pose moves its mesh.
void RebuildSkinned(CEditItem* item);
// Every skinned item of the scene tree, pre-order.
void UpdateSkinAll();

// The translation by v.
void GetMoveTransform(CVec3 v, CMat4* out);
// The rotation by angle (radians) about axis through c.
void GetRotateTransform(CVec3 const& c, CVec3 const& axis, float angle, CMat4* out);
