// What the GUI needs from the folders above it, and who provides it.
#pragma once

// The views the GUI manager lays out and draws, and their cameras (app/).
#include "app/View.h"
// The application object (app/): render requests, the base render when the
// docks change the views' area, the immediate render of a modal change,
// and the window size the layout and docking read.
#include "app/MorvaApp.h"
// The editor (app/): its render flags (docked panels draw only in a GUI
// pass), and whether bones are being posed, which turns the views'
// background colour.
#include "app/Editor.h"
// The tool manager (app/): its cursors, shown by what lies under the
// pointer, and the tool numbers (E_TOOL) and rows the tool buttons send.
#include "app/ToolManager.h"
// The polled mouse record (app/, CMouse) that the polled input holds.
#include "app/Mouse.h"
// The brush falloff (mesh/, BrushIntensity) whose profile the brush-shape
// field draws.
#include "mesh/Brush.h"
// The paint box (mesh/): a map view brought on screen makes its texture
// type the one being painted.
#include "mesh/ImagePaintBox.h"
// The run-time state (app/): which layers hold items, for the layer grid,
// and the option bytes (the expert GUI shows the views' controls only on
// request).
#include "app/Misc.h"
// The texture store (mesh/): the images the image-map choosers offer.
#include "mesh/ImageSet.h"
// The child view's timers (platform/): a chooser restarts the tooltip delay
// as the pointer moves over its options.
#include "platform/ChildView.h"
// The menu manager's shortcut keys (app/), which see keys before the
// keyboard command table.
#include "app/MenuMgr.h"
