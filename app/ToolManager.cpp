#include "app/ToolManager.h"

CToolManager* gpToolManager = nullptr;
CToolDesc const* gToolDesc = nullptr;

void InitTools()
{
    static CToolDesc const rows[NUM_TOOLS] = {
        {0, "tSelect", "Select", CPoint(3, 0), 162},
        {1, "tCLathe", "Create Lathe", CPoint(4, 0), 159},
        {2, "tCLine", "Create Line", CPoint(5, 0), 160},
        {3, "tCLoft", "Create Loft", CPoint(6, 0), 161},
        {4, "tCBone", "Create Bone", CPoint(9, 4), 196},
        {5, "tCSketch", "Create Sketch", CPoint(8, 1), 196},
        {6, "tCAdd", "Add Curve", CPoint(3, 1), 163},
        {7, "tCRedraw", "Redraw Curve", CPoint(6, 1), 164},
        {8, "tCDRedraw", "Draw Details", CPoint(5, 1), 165},
        {9, "tCTrim", "Trim Curve", CPoint(5, 2), 184},
        {10, "tCRule", "Straighten Curve Segment", CPoint(6, 2), 185},
        {11, "tMove", "Move", CPoint(4, 1), 166},
        {12, "tRotate", "Rotate", CPoint(3, 2), 167},
        {13, "tScale", "Scale", CPoint(4, 2), 168},
        {14, "tWidgit", "Widgit Move", CPoint(3, 3), 169},
        {15, "tWidRot", "Widgit Rotate", CPoint(6, 3), 180},
        {16, "tPaint", "Paint Brush", CPoint(4, 3), 170},
        {17, "tSmooth", "Smooth Brush", CPoint(5, 3), 171},
        {18, "tDropcol", "Pick Colour", CPoint(4, 4), 172},
        {19, "tDropsurf", "Pick Material", CPoint(5, 4), 173},
        {20, "tDropmod", "Pick Properties", CPoint(6, 4), 174},
        {21, "tPan", "Pan", CPoint(3, 4), 175},
        {22, "tOrbit", "Orbit", CPoint(3, 5), 176},
        {23, "tZoom", "Zoom", CPoint(4, 5), 177},
        {24, "tWarpAdd", "Warp Add", CPoint(7, 3), 191},
        {25, "tWarpSub", "Warp Sub", CPoint(8, 3), 192},
        {26, "tWarpSmooth", "Warp Smooth", CPoint(9, 3), 193},
        {27, "tWarpSize", "Warp Size", CPoint(7, 4), 194},
        {28, "tWarpPinch", "Warp Pinch", CPoint(8, 4), 195},
        {29, "tWarpInflate", "Warp Inflate", CPoint(7, 5), 191},
        {30, "tWarpDeflate", "Warp Deflate", CPoint(5, 5), 192},
        {31, "tWarpFlatten", "Warp Flatten", CPoint(8, 5), 193},
        {32, "tWarpFlattenLocal", "Warp Flatten Local", CPoint(6, 5), 193},
        {33, "tWarpNoise", "Warp Noise", CPoint(9, 5), 195},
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
