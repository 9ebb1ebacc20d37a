#include "app/ToolManager.h"

#include "mesh/ImagePaintBox.h"
#include "scene/Scene.h"

CToolManager* gpToolManager = nullptr;
CToolDesc const* gToolDesc = nullptr;

void InitTools()
{
    static CToolDesc const rows[NUM_TOOLS] = {
        {0, 21, 0, "tSelect", "Select", CPoint(3, 0), 162, 0, 2, 3, 1, 0},
        {1, 21, 0, "tCLathe", "Create Lathe", CPoint(4, 0), 159, 6, 2, 3, 1, 0},
        {2, 21, 0, "tCLine", "Create Line", CPoint(5, 0), 160, 6, 2, 3, 1, 0},
        {3, 21, 0, "tCLoft", "Create Loft", CPoint(6, 0), 161, 6, 2, 3, 1, 0},
        {4, 21, 0, "tCBone", "Create Bone", CPoint(9, 4), 196, 6, 2, 3, 1, 0},
        {5, 21, 0, "tCSketch", "Create Sketch", CPoint(8, 1), 196, 6, 2, 3, 1, 0},
        {6, 21, 0, "tCAdd", "Add Curve", CPoint(3, 1), 163, 0, 12, 11, 13, 1},
        {7, 21, 0, "tCRedraw", "Redraw Curve", CPoint(6, 1), 164, 0, 15, 14, 7, 2},
        {8, 21, 0, "tCDRedraw", "Draw Details", CPoint(5, 1), 165, 0, 15, 14, 7, 2},
        {9, 21, 0, "tCTrim", "Trim Curve", CPoint(5, 2), 184, 0, 15, 14, 7, 2},
        {10, 21, 0, "tCRule", "Straighten Curve Segment", CPoint(6, 2), 185, 0, 15, 14, 7, 2},
        {11, 21, 0, "tMove", "Move", CPoint(4, 1), 166, 0, 12, 11, 13, 1},
        {12, 21, 0, "tRotate", "Rotate", CPoint(3, 2), 167, 0, 12, 11, 13, 1},
        {13, 21, 0, "tScale", "Scale", CPoint(4, 2), 168, 0, 12, 11, 13, 1},
        {14, 21, 0, "tWidgit", "Widgit Move", CPoint(3, 3), 169, 0, 15, 14, 8, 2},
        {15, 21, 0, "tWidRot", "Widgit Rotate", CPoint(6, 3), 180, 0, 15, 14, 8, 2},
        {16, 21, 0, "tPaint", "Paint Brush", CPoint(4, 3), 170, 0, 18, 17, 19, 3},
        {17, 21, 0, "tSmooth", "Smooth Brush", CPoint(5, 3), 171, 0, 18, 17, 19, 3},
        {18, 21, 0, "tDropcol", "Pick Colour", CPoint(4, 4), 172, 0, 18, 20, 19, 3},
        {19, 21, 0, "tDropsurf", "Pick Material", CPoint(5, 4), 173, 0, 18, 20, 19, 3},
        {20, 21, 0, "tDropmod", "Pick Properties", CPoint(6, 4), 174, 0, 18, 20, 19, 3},
        {21, 21, 0, "tPan", "Pan", CPoint(3, 4), 175, 0, 22, 21, 23, 0},
        {22, 21, 0, "tOrbit", "Orbit", CPoint(3, 5), 176, 0, 22, 21, 23, 0},
        {23, 21, 0, "tZoom", "Zoom", CPoint(4, 5), 177, 0, 22, 21, 23, 0},
        {24, 21, 25, "tWarpAdd", "Warp Add", CPoint(7, 3), 191, 0, 27, 26, 28, 1},
        {25, 21, 24, "tWarpSub", "Warp Sub", CPoint(8, 3), 192, 0, 27, 26, 28, 1},
        {26, 21, 33, "tWarpSmooth", "Warp Smooth", CPoint(9, 3), 193, 0, 27, 26, 28, 1},
        {27, 21, 25, "tWarpSize", "Warp Size", CPoint(7, 4), 194, 0, 27, 26, 28, 0},
        {28, 21, 26, "tWarpPinch", "Warp Pinch", CPoint(8, 4), 195, 0, 27, 26, 28, 1},
        {29, 21, 30, "tWarpInflate", "Warp Inflate", CPoint(7, 5), 191, 0, 27, 26, 28, 1},
        {30, 21, 29, "tWarpDeflate", "Warp Deflate", CPoint(5, 5), 192, 0, 27, 26, 28, 1},
        {31, 21, 29, "tWarpFlatten", "Warp Flatten", CPoint(8, 5), 193, 0, 27, 26, 28, 1},
        {32, 21, 29, "tWarpFlattenLocal", "Warp Flatten Local", CPoint(6, 5), 193, 0, 27, 26, 28, 1},
        {33, 21, 26, "tWarpNoise", "Warp Noise", CPoint(9, 5), 195, 0, 27, 26, 28, 1},
    };
    gToolDesc = rows;
}

CToolDesc const* GetToolDesc(E_TOOL t)
{
    if (t < 0 || t >= NUM_TOOLS)
        return nullptr;
    if (!gToolDesc)
        InitTools();
    return &gToolDesc[t];
}

CORE_ACTIVITY CToolManager::GetCoreActivity()
{
    CScene* scene = CScene::Get();
    if (!scene || !scene->IsObjSelected())
        return 0;
    CToolDesc const* row = GetToolDesc(GetCurrentTool());
    if (row && row->activity == 3)
        return 3;
    return scene->IsCurveSelected() ? 2 : 1;
}

SString CToolManager::GetActivityName(CORE_ACTIVITY activity)
{
    switch (activity) {
    case 0: return "File";
    case 1: return "Object";
    case 2: return "Curve";
    case 3: return gpPaintBox ? gpPaintBox->GetTextureName() : SString("Paint");
    default: return "Null";
    }
}
