// The select tool: the tool object of the Select row. Its drags send the
// scene the selection words; the scene's handler picks.
#pragma once

#include "app/SelectContext.h"
#include "app/ToolManager.h"
#include "foundation/Matrix.h"
#include "foundation/SString.h"
#include "foundation/Vec.h"

#include <cstdint>

class CScene;

class CToolSelect : public CTool {
public:
    // Adds SceneSelect to the scene's handlers.
    CToolSelect();
    ~CToolSelect() override;

    void DragStart3D(CS3DView* view) override;
    void DragUpdate3D(CS3DView* view) override;
    void DragFinish3D(CS3DView* view) override;
    void DragStart2D(CS2DView* view) override;
    void DragUpdate2D(CS2DView* view) override;
    void DragFinish2D(CS2DView* view) override;
    // The rectangle or loop being drawn, as overlay lines.
    void PrepareForRender() override;

    // The selection words of the "Scene" listener; true when handled.
    bool SceneSelect(CScene* scene, SString const& action, SString const& args);

    // 1 from "Select:Prepare" until the drag's clean-up.
    int32_t selecting = 0;
    // How a drag selects: 0 a click's ray, 1 a screen rectangle, 2 a loop.
    int32_t selectType = 0;
    // A miss deselects: an object without a selected sub-object was
    // selected when the drag began.
    bool deselectOnMiss = false;
    CVec3 selectOrigin{0, 0, 0};  // the eye point of the picking ray
    CMat4 worldToProj;
    CMat4 projToWorld;
    // Until the drag's first point has been taken.
    bool firstPoint = false;
    CSelectRect rect;
    CSelectLoop loop;

private:
    void PointStep(CScene* scene, SString const& action, CVec3 const& p);
    void ShapeStep(CScene* scene, SString const& action);
    void CleanUp(CScene* scene);
};

// The one select tool, built on first use.
CToolSelect* ToolSelect();
inline CToolSelect* ToolSelectInternal() { return ToolSelect(); }
// The select tool once it is built, else null. The scene asks through this:
// building the tool adds its words to the scene.
CToolSelect* BuiltToolSelect();

// The scene's handler of the selection words, added by the select tool.
bool SceneSelect(CScene* scene, SString const& action, SString const& args);
