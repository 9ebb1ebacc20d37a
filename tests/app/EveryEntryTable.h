// The evidence every entry of the program must leave, written from the
// design's menu tables (the menu tree, the view menus and the menu
// manager's key rules), not from the program's code: for each menu item and
// view-menu row, the words its listener must take, the questions it must
// ask, the options it must flip, the page it must open, the panels it must
// show or hide, the dialog it must open, in each of the sweep's states; and
// where the design gives an entry no effect, why; and the Tools panel's
// buttons, each with the tools it offers and the tool word each must send.
// Used by the sweep of every entry (everyentry_x11test.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace everyentry {

// ----------------------------------------------------------------------------
// States

enum State : unsigned {
    kNothing = 1,
    kLathe = 2,
    kCurve = 4,   // a lathe whose curve is picked in a view
    kQMesh = 8,   // a quad mesh converted from a lathe
    kMerged = 16, // the mesh of a lathe merged as a solid
};
constexpr unsigned kAnyItem = kLathe | kCurve | kQMesh | kMerged;
constexpr unsigned kAll = kNothing | kAnyItem;
constexpr unsigned kMeshes = kQMesh | kMerged;
constexpr unsigned kNone = 0;

inline char const* StateName(unsigned s)
{
    switch (s) {
    case kNothing: return "nothing";
    case kLathe: return "lathe";
    case kCurve: return "curve";
    case kQMesh: return "quad mesh";
    default: return "merged";
    }
}

// The chunk ids of the items the states hold.
constexpr uint32_t kLatheChunk = 0xED170001, kQuadMeshChunk = 0xED170008;

// Quick Merge All, the merges that clear the undo ring and File > Open over
// a scene that holds objects ask a Yes/No question first.
constexpr bool kAsksBeforeLoss = true;

// ----------------------------------------------------------------------------
// Evidence

// A line the entry must leave in its part of the trace, in the states given.
// An entry that toggles runs twice; `again` is what its second run leaves.
struct Ev {
    enum Match { kExact, kPrefix, kSuffix };
    Ev(std::string first_, std::string again_ = "", Match match_ = kExact, unsigned states_ = kAll)
        : first(std::move(first_)), again(std::move(again_)), match(match_), states(states_)
    {
    }
    std::string first, again;
    Match match;
    unsigned states;
    bool optional = false;
};

// The trace lines that count as evidence: an entry's part of the trace may
// hold no line of these kinds but those its row asks for.
char const* const kEvidenceKinds[] = {"Command: ",      "Option ",           "Web link: ",  "Modal dialog: ",
                                      "Overlay backdrop: ", "Reload Maps: ", "Save View: ", "View menu: ",
                                      "SMessageBox: ",  "SFileDialog: "};

inline Ev Word(std::string const& command, unsigned states = kAll)
{
    return {"Command: " + command, "", Ev::kExact, states};
}
// A word that says on or off by its last argument, for a switch with the
// start-up value given: the first run turns it over, the second back.
inline Ev Switch(std::string const& command, bool startsOn, unsigned states = kAll)
{
    return {"Command: " + command + (startsOn ? "0" : "1"), "Command: " + command + (startsOn ? "1" : "0"),
            Ev::kExact, states};
}
// Option n toggled from its start-up value.
inline Ev Option(int n, bool startsOn)
{
    std::string const name = "Option " + std::to_string(n) + ": ";
    return {name + (startsOn ? "off" : "on"), name + (startsOn ? "on" : "off")};
}
// Option n set to a value.
inline Ev OptionSet(int n, bool on) { return {"Option " + std::to_string(n) + ": " + (on ? "on" : "off")}; }
// A panel hidden (the panels all show at start-up), then shown again.
inline Ev Panel(int i)
{
    return {"Command: !GUIManager:HidePanel:" + std::to_string(i) + ",1",
            "Command: !GUIManager:HidePanel:" + std::to_string(i) + ",0"};
}
inline Ev Ask(std::string const& text, unsigned states = kAll)
{
    return {"SMessageBox: \"" + text, "", Ev::kPrefix, states};
}
// A question the program asks before work is lost (see kAsksBeforeLoss).
inline Ev AskBeforeLoss(unsigned states)
{
    Ev e{"SMessageBox: \"", "", Ev::kPrefix, states};
    e.optional = !kAsksBeforeLoss;
    return e;
}
// A merge may ask whether work it cannot undo may go.
inline Ev MayAsk(unsigned states)
{
    Ev e{"SMessageBox: \"", "", Ev::kPrefix, states};
    e.optional = true;
    return e;
}
inline Ev FilePanel(unsigned states = kAll) { return {"SFileDialog: ", "", Ev::kPrefix, states}; }
inline Ev Link(std::string const& page) { return {page, "", Ev::kSuffix}; }
inline Ev Modal(std::string const& dialog) { return {"Modal dialog: " + dialog}; }
inline Ev Backdrop() { return {"Overlay backdrop: on", "Overlay backdrop: off"}; }
inline Ev Reload() { return {"Reload Maps: ", "", Ev::kPrefix}; }
inline Ev SaveView(int scale) { return {"Save View: scale " + std::to_string(scale)}; }
inline Ev ViewWord(std::string const& command)
{
    return {"View menu: " + command + " to ?View:Perspective"};
}

// Why an item does nothing in some states: what enables it.
enum class Needs { kAlways, kObject, kCurve, kMesh };

struct NoEffect {
    Needs needs;
    unsigned states;
    char const* why;
};
NoEffect const kNoEffect[] = {
    {Needs::kObject, kNothing,
     "the Object items, the property items and the other items for the selection are enabled only while an object "
     "is selected; a disabled item sends nothing, and records no selection for Undo"},
    {Needs::kCurve, kAll & ~kCurve, "the Curve menu's curve items are enabled only while a curve is picked"},
    {Needs::kMesh, kAll & ~kMeshes,
     "Model > Smooth is enabled only while a mesh is selected; key S runs it, the later of the two items that "
     "carry S"},
};

inline unsigned EnabledIn(Needs needs)
{
    unsigned states = kAll;
    for (NoEffect const& n : kNoEffect)
        if (n.needs == needs)
            states &= ~n.states;
    return states;
}

inline char const* WhyNothing(Needs needs, unsigned state)
{
    for (NoEffect const& n : kNoEffect)
        if (n.needs == needs && (n.states & state))
            return n.why;
    return nullptr;
}

// ----------------------------------------------------------------------------
// The menu tree: every item, its key text, what enables it, the evidence it
// leaves, whether it toggles (runs twice) and the states it leaves changed.

struct Item {
    char const* menu;  // the menu path, "|" between names
    char const* label; // as the tree gives it, with its '&'
    char const* key;   // the key text, or ""
    Needs needs;
    std::vector<Ev> evidence;
    bool toggles = false;
    unsigned changes = kNone;
};

// The start-up values of the switches the items flip.
constexpr bool kOn = true, kOff = false;

inline std::vector<Item> const& MenuTree()
{
    static std::vector<Item> const items = {
        {"&Morva 3D", "&About Morva...", "", Needs::kAlways, {Ask("Morva 3D, version")}},
        {"&Morva 3D", "Quit Morva", "Ctrl+Q", Needs::kAlways, {}},

        {"&File", "&New", "", Needs::kAlways,
         {Word("!Scene:File:Clear"), Ask("Clear current model and start with an empty scene?")}, false, kAll},
        {"&File", "&Open...", "", Needs::kAlways, {Word("!Scene:File:Open"), AskBeforeLoss(kAnyItem), FilePanel()}},
        {"&File", "&Save...", "Ctrl+S", Needs::kAlways, {Word("!Scene:File:Save"), FilePanel()}},
        {"&File", "&Merge...", "", Needs::kAlways, {Word("!Scene:File:Merge"), FilePanel()}},
        {"&File", "Export...", "", Needs::kAlways, {Word("!Scene:File:Export"), FilePanel()}},
        {"&File", "Export Sculpties", "", Needs::kAlways, {Word("!Scene:File:ExportSculptie"), FilePanel()}},
        {"&File", "Import...", "", Needs::kAlways, {FilePanel()}},

        {"&Edit ", "&Undo", "Ctrl+Z", Needs::kAlways, {Word("!Misc:Edit:Undo")}, false, kAll},
        {"&Edit ", "Cu&t", "Ctrl+X", Needs::kAlways, {Word("!Misc:Edit:Cut")}, false, kAll},
        {"&Edit ", "&Copy", "Ctrl+C", Needs::kAlways, {Word("!Misc:Edit:Copy")}},
        {"&Edit ", "&Paste", "Ctrl+V", Needs::kAlways, {Word("!Misc:Edit:Paste")}, false, kAll},
        {"&Edit ", "Paste Mirror C&lone", "Ctrl+L", Needs::kAlways, {Word("!Misc:Edit:MirrorPaste")}, false, kAll},
        {"&Edit ", "&Deselect", "SPACE", Needs::kAlways, {Word("!Scene:Close:Object")}, false, kAll},
        {"&Edit ", "Delete", "Delete", Needs::kAlways,
         {Word("!Scene:Delete:Selected"), Ask("Delete Selected Model?", kAnyItem & ~kCurve)}, false, kAll},
        // Posing Mode closes a picked curve.
        {"&Edit ", "Posing Mode", "U", Needs::kAlways, {Option(11, kOff)}, true, kCurve},
        {"&Edit ", "Pose &Bones Only", "", Needs::kAlways, {Option(12, kOff)}, true},
        {"&Edit ", "Sculptie Mode", "", Needs::kAlways, {Option(14, kOff)}, true},
        {"&Edit ", "Uniform Sized Sculpties", "", Needs::kAlways, {Option(15, kOn)}, true},
        {"&Edit ", "Mirror Warp Painting", "", Needs::kAlways, {Option(16, kOff)}, true},

        {"&View|Panels", "Tools", "", Needs::kAlways, {Panel(0)}, true},
        {"&View|Panels", "Object Properties", "", Needs::kAlways, {Panel(1)}, true},
        {"&View|Panels", "Material", "", Needs::kAlways, {Panel(2)}, true},
        {"&View|Panels", "Colour", "", Needs::kAlways, {Panel(3)}, true},
        {"&View|Panels", "Tool Controls", "", Needs::kAlways, {Panel(4)}, true},
        {"&View|Panels", "Toggle Layers/Groups Panels", "F7", Needs::kAlways, {Panel(5), Panel(6)}, true},
        {"&View|Panels", "Layers", "", Needs::kAlways, {Panel(5)}, true},
        {"&View|Panels", "Groups", "", Needs::kAlways, {Panel(6)}, true},
        {"&View", "Quick Hide Panels", "TAB", Needs::kAlways,
         {{"Command: !GUIManager:HidePanels:1", "Command: !GUIManager:HidePanels:0"}}, true},
        {"&View", "Hide Bones", "", Needs::kAlways, {Option(13, kOff)}, true},
        {"&View", "Fast Edit", "F8", Needs::kAlways, {Option(1, kOff)}, true},
        {"&View", "&Overlay Backdrop", "F9", Needs::kAlways, {Backdrop()}, true},
        {"&View", "Show Edit Curves", "F10", Needs::kAlways, {Option(2, kOn)}, true},
        {"&View", "Show Centre Lines", "F10", Needs::kAlways, {Option(3, kOff)}, true},
        {"&View", "Expert GUI", "", Needs::kAlways, {Option(4, kOff)}, true},
        {"&View|&Save View", "Screenshot 1:1", "", Needs::kAlways, {SaveView(1), FilePanel()}},
        {"&View|&Save View", "Screenshot x2", "", Needs::kAlways, {SaveView(2), FilePanel()}},
        {"&View|&Save View", "Screenshot x3", "", Needs::kAlways, {SaveView(3), FilePanel()}},
        {"&View|&Save View", "Screenshot x4", "", Needs::kAlways, {SaveView(4), FilePanel()}},
        {"&View|&Save View", "Screenshot x5", "", Needs::kAlways, {SaveView(5), FilePanel()}},
        {"&View", "Slice Anim", "", Needs::kAlways, {{"Save View: slice animation"}, FilePanel()}},
        {"&View", "Reset All Views", "", Needs::kAlways, {Word("!GUIManager:Reset:AllViews")}},

        {"&Object", "Paste &Object Properties", "Ctrl+D", Needs::kObject,
         {Word("!?SelectedObject:Paste:Properties")}},
        {"&Object", "Paste Mate&rial", "Ctrl+F", Needs::kObject, {Word("!?SelectedObject:Paste:Material")}},
        {"&Object", "Local Mirror", "M", Needs::kObject, {Switch("!?SelectedObject:LocalMirror:", kOff)}, true},
        {"&Object", "Symmetrical Clone", "L", Needs::kObject, {Switch("!?SelectedObject:Symmetrical:", kOff)},
         true},
        {"&Object", "Fog", "", Needs::kObject, {Switch("!?SelectedObject:SetTMF:0,", kOff)}, true},
        {"&Object", "Glow", "", Needs::kObject, {Switch("!?SelectedObject:SetTMF:1,", kOff)}, true},
        {"&Object", "Double Sided", "", Needs::kObject, {Switch("!?SelectedObject:SetTMF:2,", kOff)}, true},
        {"&Object", "Skinned", "", Needs::kObject, {Switch("!?SelectedObject:SetTMF:4,", kOff)}, true},
        // A lathe is made with Cap Ends on, and its mesh takes its properties.
        {"&Object", "Cap Ends", "", Needs::kObject,
         {Switch("!?SelectedObject:SetTMF:5,", kOn, kLathe | kCurve | kQMesh),
          Switch("!?SelectedObject:SetTMF:5,", kOff, kMerged)},
         true},
        {"&Object", "Hide", "H", Needs::kObject, {Switch("!?SelectedObject:SetHide:", kOff)}, true},

        {"&Curve", "&Smooth", "S", Needs::kCurve, {Word("!?SelectedObject:Smooth:Curve")}},
        {"&Curve", "&Clone", "", Needs::kCurve, {Word("!?SelectedObject:Clone:Curve")}},
        {"&Curve", "&Mirror Clone", "", Needs::kCurve, {Word("!?SelectedObject:Clone:MirrorCurve")}},
        {"&Curve", "Straight-Line", "", Needs::kCurve, {Word("!?SelectedObject:Beautify:Straight Line")}},
        {"&Curve", "Semi-Circle", "", Needs::kCurve, {Word("!?SelectedObject:Beautify:Semi-Circle")}},
        {"&Curve", "Semi-Ellipse", "", Needs::kCurve, {Word("!?SelectedObject:Beautify:Semi-Ellipse")}},
        {"&Curve", "Circle-Arc", "", Needs::kCurve, {Word("!?SelectedObject:Beautify:Circle-Arc")}},
        {"&Curve", "Ellipse-Arc", "", Needs::kCurve, {Word("!?SelectedObject:Beautify:Ellipse-Arc")}},
        {"&Curve", "Bezier-Curve", "", Needs::kCurve, {Word("!?SelectedObject:Beautify:Bezier-Curve")}},
        {"&Curve", "Draw Sm&ooth Lines", "", Needs::kAlways, {OptionSet(0, kOn)}},
        {"&Curve", "Draw P&recise Lines", "", Needs::kAlways, {OptionSet(0, kOff)}},

        {"&Model", "Quick Merge All", "", Needs::kAlways,
         {Word("!Misc:Merge:All"), AskBeforeLoss(kAnyItem), MayAsk(kNothing)}, false, kAll},
        {"&Model", "Merge Group", "", Needs::kObject, {Word("!?SelectedObject:Mesh:SMerge"), MayAsk(kAll)}, false,
         kAll},
        {"&Model", "Subtract Children", "", Needs::kObject, {Word("!?SelectedObject:Mesh:SSub"), MayAsk(kAll)},
         false, kAll},
        // Nothing lies below the selection, so the intersection is empty:
        // the program tells the user why nothing came.
        {"&Model", "Boolean And", "", Needs::kObject,
         {Word("!?SelectedObject:Mesh:SAnd"), MayAsk(kAll), Ask("The result is empty")}, false, kAll},
        {"&Model", "Merge Properties", "", Needs::kAlways, {Modal("DialogSolid")}},
        {"&Model", "&Smooth", "S", Needs::kMesh, {Word("!?SelectedObject:Smooth:Curve")}},
        {"&Model", "Convert to &Mesh", "K", Needs::kObject, {Word("!Misc:Mesh:Convert"), MayAsk(kAll)}, false,
         kAll},
        // An object that is not a mesh is converted first; the conversion may
        // ask where it cannot be undone.
        {"&Model", "&Mirror", "", Needs::kObject, {Word("!Misc:Mesh:Mirror"), MayAsk(kLathe | kCurve)}, false, kAll},
        {"&Model", "&Explode", "", Needs::kObject, {Word("!Misc:Mesh:Explode")}, false, kAll},
        {"&Model", "&Join", "", Needs::kObject, {Word("!Misc:Mesh:Join")}, false, kAll},
        // An object that is not a mesh is converted first, on a Yes.
        {"&Model", "&UV Front/Back", "", Needs::kObject,
         {Word("!Misc:Mesh:UVFrontBack"),
          Ask("UV Front/Back requires Morva objects to be turned into Meshes", kLathe | kCurve),
          MayAsk(kLathe | kCurve)},
         false, kAll},
        {"&Model", "Apply to Parent: &Add", "", Needs::kObject, {Word("!PaintBox:ApplyToParent:Add")}},
        {"&Model", "Apply to Parent: &Subtract", "", Needs::kObject, {Word("!PaintBox:ApplyToParent:Sub")}},
        {"&Model", "Inflate Image", "", Needs::kAlways, {Modal("DialogInflate")}},

        {"&Image", "&Open...", "", Needs::kAlways, {Word("!PaintBox:File:Load"), FilePanel()}},
        // The save asks only for a selected item's map.
        {"&Image", "&Save...", "", Needs::kAlways, {Word("!PaintBox:File:Save"), FilePanel(kAnyItem)}},
        {"&Image", "Reload Maps", "R", Needs::kAlways, {Reload()}},
        {"&Image", "&Flood Fill", "", Needs::kObject, {Word("!PaintBox:Fill:Paint")}},

        {"&Help", "&Help Contents", "F1", Needs::kAlways, {Link("/alpha/userguide/introduction.html")}},
        {"&Help", "&Tutorials", "", Needs::kAlways, {Link("/tutorial_page.html")}},
        {"&Help", "&Get the latest version of Morva 3D", "", Needs::kAlways, {Link("/upgrade_page.php?v=20")}},
        {"&Help", "&About Morva...", "", Needs::kAlways, {Ask("Morva 3D, version")}},
    };
    return items;
}

// ----------------------------------------------------------------------------
// The view menus: every row of the five tables, its flags and command, where
// it shows, the evidence beyond its word and the states it leaves changed.

enum : unsigned {
    kRowNeedsSelection = 1, // "!UndoManager:SaveSelection:" + label first; nothing without a selection
    kRow3DOnly = 2,
    kRowToView = 4,         // the view takes the command
    kRowToPaintBox = 8,
};

struct Row {
    Row(char const* label_, unsigned flags_, char const* command_, std::vector<Ev> more_ = {},
        bool toggles_ = false, unsigned changes_ = kNone)
        : label(label_), flags(flags_), command(command_), more(std::move(more_)), toggles(toggles_),
          changes(changes_)
    {
    }
    char const* label;
    unsigned flags;
    char const* command;
    std::vector<Ev> more;
    bool toggles;
    unsigned changes;
};

struct ViewMenu {
    char const* title;
    unsigned shows; // the states in which the Perspective view shows it
    std::vector<Row> rows;
};

// Paint's rows show while a paint tool is chosen, with an item selected.
inline std::vector<ViewMenu> const& ViewMenus()
{
    static std::vector<ViewMenu> const menus = {
        {"View",
         kAll,
         {{"Load Background", 6, "Background:Load", {FilePanel()}},
          {"Clear Background", 6, "Background:Clear"},
          {"Overlay Background", 0, "!Editor:Background:Overlay", {Backdrop()}, true},
          {"-", 0, "-"},
          {"Reset View", 4, "Reset:View"},
          {"Reset All Views", 0, "!GUIManager:Reset:AllViews"}}},
        {"File",
         kNothing,
         {{"New", 0, "!Scene:File:Clear", {Ask("Clear current model and start with an empty scene?")}, false, kAll},
          {"------", 0, "-"},
          {"Open...", 0, "!Scene:File:Open", {FilePanel()}},
          {"Merge...", 0, "!Scene:File:Merge", {FilePanel()}},
          {"------", 0, "-"},
          {"Save...", 0, "!Scene:File:Save", {FilePanel()}},
          {"Export...", 0, "!Scene:File:Export", {FilePanel()}},
          {"Export Sculpties", 0, "!Scene:File:ExportSculptie", {FilePanel()}},
          {"------", 0, "-"},
          {"Run Script...", 0, "!Misc:Script:Playback", {FilePanel()}},
          {"Record Script...", 0, "!Misc:Script:Record", {FilePanel()}},
          {"Stop Recording...", 0, "!Misc:Script:Stop"},
          {"------", 0, "-"},
          {"Image Inflate", 0, "!Misc:Image:Inflate", {Modal("DialogInflate")}},
          {"Quick Merge All", 0, "!Misc:Merge:All", {MayAsk(kAll)}, false, kAll}}},
        {"Object",
         kLathe | kQMesh | kMerged,
         {{"Merge Group", 0, "!?SelectedObject:Mesh:SMerge", {MayAsk(kAll)}, false, kAll},
          {"------", 0, "-"},
          {"Delete", 0, "!Scene:Delete:Selected", {Ask("Delete Selected Model?")}, false, kAll},
          {"------", 0, "-"},
          {"Paste Material", 1, "!?SelectedObject:Paste:Material"},
          {"Paste Properties", 1, "!?SelectedObject:Paste:Properties"},
          {"Deselect", 0, "!Scene:Close:Object", {}, false, kAll}}},
        {"Curve",
         kCurve,
         {{"Delete", 0, "!Scene:Delete:Selected", {}, false, kAll},
          {"------", 0, "-"},
          {"Smooth", 1, "!?SelectedObject:Smooth:Curve"},
          {"------", 0, "-"},
          {"Straight Line", 1, "!?SelectedObject:Beautify:Straight Line"},
          {"Semi-Circle", 1, "!?SelectedObject:Beautify:Semi-Circle"},
          {"Semi-Ellipse", 1, "!?SelectedObject:Beautify:Semi-Ellipse"},
          {"Circle-Arc", 1, "!?SelectedObject:Beautify:Circle-Arc"},
          {"Ellipse-Arc", 1, "!?SelectedObject:Beautify:Ellipse-Arc"},
          {"Bezier-Curve", 1, "!?SelectedObject:Beautify:Bezier-Curve"},
          {"------", 0, "-"},
          {"Clone", 1, "!?SelectedObject:Clone:Curve"},
          {"Mirror Clone", 1, "!?SelectedObject:Clone:MirrorCurve"},
          {"------", 0, "-"},
          {"Deselect", 0, "!Scene:Close:Object", {}, false, kAll}}},
        {"Paint",
         kAnyItem,
         {{"Delete", 8, "!PaintBox:Delete:Map"},
          {"Flood Fill", 8, "!PaintBox:Fill:Paint"},
          {"Add Children", 8, "!PaintBox:Children:Add"},
          {"Subtract Children", 8, "!PaintBox:Children:Sub"},
          {"------", 0, "-"},
          {"Save Image", 8, "!PaintBox:File:Save", {FilePanel()}},
          {"------", 0, "-"},
          {"Load Image", 8, "!PaintBox:File:Load", {FilePanel()}}}},
    };
    return menus;
}

// ----------------------------------------------------------------------------
// The Tools panel: its twelve buttons in panel order (two rows of six), each
// with the tools it offers, in chooser order (one for a plain button): the
// tooltip each shows, which is the tool table's display name, and the id a
// click on it must send as "!ToolManager:SetTool:" + id.

struct PanelTool {
    char const* tip;
    char const* id;
};

inline std::vector<std::vector<PanelTool>> const& ToolsPanel()
{
    static std::vector<std::vector<PanelTool>> const buttons = {
        {{"Select", "tSelect"}},
        {{"Create Lathe", "tCLathe"},
         {"Create Line", "tCLine"},
         {"Create Loft", "tCLoft"},
         {"Create Bone", "tCBone"},
         {"Create Sketch", "tCSketch"}},
        {{"Move", "tMove"},
         {"Rotate", "tRotate"},
         {"Scale", "tScale"},
         {"Widgit Move", "tWidgit"},
         {"Widgit Rotate", "tWidRot"}},
        {{"Add Curve", "tCAdd"},
         {"Redraw Curve", "tCRedraw"},
         {"Draw Details", "tCDRedraw"},
         {"Straighten Curve Segment", "tCRule"},
         {"Trim Curve", "tCTrim"}},
        {{"Paint Brush", "tPaint"}, {"Smooth Brush", "tSmooth"}, {"Pick Colour", "tDropcol"}},
        {{"Pan", "tPan"}, {"Orbit", "tOrbit"}, {"Zoom", "tZoom"}},
        {{"Warp Size", "tWarpSize"}},
        {{"Warp Add", "tWarpAdd"}, {"Warp Sub", "tWarpSub"}},
        {{"Warp Inflate", "tWarpInflate"}, {"Warp Deflate", "tWarpDeflate"}},
        {{"Warp Smooth", "tWarpSmooth"}, {"Warp Noise", "tWarpNoise"}},
        {{"Warp Pinch", "tWarpPinch"}},
        {{"Warp Flatten Local", "tWarpFlattenLocal"}, {"Warp Flatten", "tWarpFlatten"}},
    };
    return buttons;
}

} // namespace everyentry
