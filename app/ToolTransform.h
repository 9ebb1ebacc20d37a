// The move, rotate and scale tools, their command handlers, and the
// transform mask, matrix and skin helpers they share with the curves and
// meshes.
#pragma once

#include "app/ToolManager.h"
#include "foundation/Matrix.h"
#include "foundation/SString.h"
#include "foundation/Vec.h"

#include <cstdint>

class CEditCurve;
class CEditItem;
class CScene;

// The tool objects of the Move, Rotate and Scale rows. A drag becomes a
// stream of incremental transform words for the selected item; the undo
// record is taken once, at the start.
class CToolTransform : public CTool {
public:
    // Rebuilds the skinned items of the selection's skeleton, then ends the
    // drag's action.
    void DragFinish3D(CS3DView* view) override;
    // Undo record, the view's 3D point and the axis mask.
    void PrepareDrag(CS3DView* view);
};

class CToolMove : public CToolTransform {
public:
    CToolMove();
    void DragStart3D(CS3DView* view) override;
    void DragUpdate3D(CS3DView* view) override;
};

class CToolRotate : public CToolTransform {
public:
    CToolRotate();
    void DragStart3D(CS3DView* view) override;
    void DragUpdate3D(CS3DView* view) override;
};

class CToolScale : public CToolTransform {
public:
    CToolScale();
    void DragStart3D(CS3DView* view) override;
    void DragUpdate3D(CS3DView* view) override;
};

// The one tool of each kind, built on first use.
CToolMove* ToolMove();
CToolRotate* ToolRotate();
CToolScale* ToolScale();

// How fast a drag turns or scales: from 0.1 at the press up to 2 at 100
// pixels from it.
float TransformSpeed(CPoint const& offsetSincePress);
// The angle of one rotate step and the factor of one scale step, from the
// mouse step and the offset since the press. The factor is always positive.
float RotateStepAngle(CPoint const& step, CPoint const& offsetSincePress);
float ScaleStepFactor(CPoint const& step, CPoint const& offsetSincePress);

// The axes a transform may change: 1 x, 2 y, 4 z. Set by the scene's
// "TransformMask" word.
extern int32_t gTMask;

// Sends the scene the mask of the axis keys held (X, Y, Z), 7 for none.
void PrepareMaskedDrag();
// "x,y,z" with each axis the mask leaves out set to 0.
CVec3 DataToMaskedMoveVector(SString const& args);
CMat4 DataToMoveTransform(SString const& args);
// m turns points about the transform centre, n turns directions.
void DataToRotateTransform(SString const& args, CMat4& m, CMat4& n);
// m scales about the transform centre by s on the axes the mask leaves in.
void DataToScaleTransform(SString const& args, CMat4& m, float& s);

// The translation by v.
void GetMoveTransform(CVec3 v, CMat4* out);
// The rotation by angle (radians) about axis through c.
void GetRotateTransform(CVec3 const& c, CVec3 const& axis, float angle, CMat4* out);
// The scaling by s about c.
void GetScaleTransform(CVec3 const& c, CVec3 const& s, CMat4* out);
void GetScaleTransform(CVec3 const& c, float s, CMat4* out);

// Marks the views dirty after a motion: only their lines with Fast Edit.
void UpdateForMotion();
// Rebuilds the item when it is skinned: its bones' pose moves its mesh.
void RebuildSkinned(CEditItem* item);
// Every skinned item of the scene tree, pre-order.
void UpdateSkinAll();

// The command handlers the tools add to the registries.
bool ItemMove(CEditItem* item, SString const& action, SString const& args);
bool ItemRotate(CEditItem* item, SString const& action, SString const& args);
bool ItemScale(CEditItem* item, SString const& action, SString const& args);
bool CurveMove(CEditCurve* curve, SString const& action, SString const& args);
bool CurveRotate(CEditCurve* curve, SString const& action, SString const& args);
bool CurveScale(CEditCurve* curve, SString const& action, SString const& args);
bool SceneMove(CScene* scene, SString const& action, SString const& args);
