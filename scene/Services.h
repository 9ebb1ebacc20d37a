// What the scene needs from the folders above it, and who provides it.
#pragma once

// Brush falloff, shared with the quad mesh's warps (mesh/).
#include "mesh/Brush.h"
// The texture store (mesh/): a material's maps are slots of it.
#include "mesh/ImageSet.h"
// The quad mesh that ConvertToMesh builds from an item's export triangles
// (mesh/).
#include "mesh/EditQMesh.h"
// The solid item behind ConvertToSolid, the merges and the Boolean
// operations, and g_UseCubes, which QMerge sets around a merge (solid/).
#include "solid/EditSolid.h"
// The 3DS chunk writer of the exports (mesh/), which render meshes nest
// their object chunks with.
#include "mesh/Chunk3DS.h"
// The run-time state and its helpers (app/): the selection's layer and
// hidden flag, the (synchronous) progress runner, the option bytes
// (g_options: smooth lines, the primitives' export), the scratch curve, the
// transform centre and axis, the widget grab, and the selected item's
// rebuild requests.
#include "app/Misc.h"
// The editor (app/): its dynamic update after a transform, which items the
// views show, whether bones are posed, and the views' reset when the scene
// is emptied.
#include "app/Editor.h"
// The transform tools' mask and matrix helpers (app/).
#include "app/ToolTransform.h"
// The context popup (app/).
#include "app/PopupManager.h"
// The GUI manager's dirty word (gui/): DirtyGui with the passes of render/FramePasses.h.
#include "gui/GUIRectManager.h"
// The paint box's brush records, whose widget falloffs bend curves, and
// the texture pixels it takes back on undo (mesh/).
#include "mesh/ImagePaintBox.h"
// Render requests and the base render of an object that stays open (app/).
#include "app/MorvaApp.h"
// The camera module (app/): the record of which views must redraw
// (g_DirtyViewManager) and g_matWorld, the world matrix last applied.
#include "app/Camera.h"
// The tool that becomes current when the selected object closes (app/).
#include "app/ToolManager.h"
// The select tool's rectangle and loop shapes that pick items (app/), and
// the tool itself, whose selecting state the scene reports.
#include "app/SelectContext.h"
#include "app/ToolSelect.h"
// The questions before a model is deleted or the scene cleared, and the
// reports of failed saves and opens (platform/).
#include "platform/MessageBox.h"
// The open and save panels of documents, material images and scripts (gui/).
#include "gui/FileDialog.h"
// The script playback's pause and speed (app/); the scripted redraw is the
// application object's.
#include "app/Playback.h"
// The fixed-function helpers of the window shell (platform/): the items'
// two-texture set-up and the light-texture axes.
#include "platform/GLHelpers.h"
// The bakes' apply machine (solid/), which render meshes hand their
// triangles to.
#include "solid/ApplyMachine.h"
#include "solid/TraceMachine.h"
