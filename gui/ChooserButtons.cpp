/*
 * Runs buttons that open a grid of options during a left drag and act on the option under the
 * release point. CSMultiButtonControl owns the gesture: the start makes it the GUI manager's
 * floater, updates open the grid and track the hovered option, and the finish gives up the
 * floater, dispatches the click and only then closes. Drawing and hit testing share one origin and
 * one row-by-row numbering, which keeps them aligned. The tool, view layout and image map choosers
 * supply the options, their pictures and what is sent, as command strings or router messages. The
 * layout choosers also share a static that remembers the last multi-view layout.
 */
#include "gui/ChooserButtons.h"

#include "gui/ControlSupport.h"
#include "gui/FileDialog.h"
#include "gui/GUIRectManager.h"
#include "gui/GUIRenderPrimitives.h"
#include "gui/Services.h"
#include "render/FramePasses.h"
#include "scene/EditItem.h"
#include "scene/Material.h"
#include "scene/MessageRouter.h"
#include "scene/Scene.h"

#include <algorithm>
#include <cmath>

namespace {

// Skin cells of the choosers (column, row of their grid).
const CPoint kPressedCell(1, 7);
const CPoint kToolSetMark(2, 0);                // 24 grid: the button opens a set
const CPoint kCurrentToolCell(1, 5), kSelectedToolCell(3, 7);
const CPoint kLayoutMark(0, 9), kLayoutPressed(0, 14);
constexpr long kLayoutRow = 15;                 // 16 grid: the six layout pictures
const CPoint kSavedMark(0, 11), kActiveMapMark(0, 13);
const CPoint kSmallIcon(16, 16), kToolCellSize(24, 24);
// How far the image-map marks reach out of the thumbnail: the saved mark
// up and left of its top-left corner, the paint box's past its
// bottom-right one.
const CPoint kSavedMarkOut(4, 3), kActiveMarkOut(4, 2);
// Frames stand two pixels outside what they frame.
constexpr long kFrameOut = 2;
// The layout chooser: 3 x 2 options of 20 pixels, on a 16-pixel button.
const CPoint kLayoutGrid(3, 2), kLayoutOption(20, 20), kLayoutButton(16, 16);
// Equals the 3 by 2 grid. An option's index is also the column of its picture in kLayoutRow, so a
// further layout needs a picture there too.
constexpr long kLayoutCount = 6;
// The image-map grid is at least this many images square.
constexpr long kMinGridImages = 8;
constexpr D3DCOLOR kBlack = 0xFF000000, kRed = 0xFFFF0000;
// The file panel for a map image: bitmaps and JPEGs.
constexpr int kImageFileMode = 1;
// Labels and patterns alternate between bars and a double bar ends the list, so a new type must be
// added as a pair.
constexpr char kImageFilter[] =
    "All Files (*.*) |*.*|JPEG (*.jpg) |*.jpg|BMP (*.bmp) |*.bmp|TGA (*.tga) |*.tga|DDS (*.dds) |*.dds||";
// DoModal's answer when a file was accepted; any other answer loads nothing.
constexpr int kDialogOK = 1;
// Render state 7: the depth test, off while map thumbnails draw.
constexpr uint32_t kDepthTest = 7;

CVec2 AtPoint(CPoint const& p) { return CVec2(float(p.x), float(p.y)); }

} // namespace

// Pulls a chooser back inside the window, right and bottom edges first. In a window 800 wide, a
// grid 200 wide at x 700 moves to 600. In one only 150 wide the first step gives -50, and the last
// one raises it to 0.
CPoint ClampChooserOrigin(CPoint origin, CSize const& size)
{
    CSize const window = WindowSize();
    if (origin.x + size.cx > window.cx)
        origin.x = window.cx - size.cx;
    if (origin.y + size.cy > window.cy)
        origin.y = window.cy - size.cy;
    // A grid larger than the window starts at its edge, not off it.
    origin.x = std::max(origin.x, 0L);
    origin.y = std::max(origin.y, 0L);
    return origin;
}

// ----------------------------------------------------------------------------

CSMultiButtonControl::CSMultiButtonControl(CGUIRect* parent, CPoint const& position, CPoint const& size,
                                           CPoint const& gridDimension, CPoint const& optionSize, long numOptions)
    : CSBaseButtonControl(parent, CRect(position.x, position.y, position.x + size.x, position.y + size.y)),
      gridDimension(gridDimension), numOptions(numOptions), optionSize(optionSize)
{
}

CPoint CSMultiButtonControl::GetChooserOffset()
{
    // Measured from the button's top-left corner, so on a button larger than this the grid
    // overlaps the button.
    return CPoint(8, 8);
}

CPoint CSMultiButtonControl::GetOptionChooserOrigin()
{
    // Worked out afresh from the button's rectangle and the present grid, so it follows a moved
    // panel and a changed number of options. RenderFloater and GetOptionAt both start from it.
    CRect const r = GetRect();
    CPoint const offset = GetChooserOffset(), grid = GetOptionsDimension(), option = GetOptionSize();
    return ClampChooserOrigin(CPoint(r.left + offset.x, r.top + offset.y),
                              CSize(grid.x * option.x, grid.y * option.y));
}

bool CSMultiButtonControl::GetOptionAt(CPoint const& point, long* index)
{
    CPoint const origin = GetOptionChooserOrigin(), option = GetOptionSize(), grid = GetOptionsDimension();
    // Points above or left of the grid must go before the division, which rounds towards zero: an
    // offset of -5 with 20-pixel options would give column 0. The pixels exactly on the origin's
    // row and column count as outside too.
    if (option.x <= 0 || option.y <= 0 || point.x <= origin.x || point.y <= origin.y)
        return false;
    long const col = (point.x - origin.x) / option.x, row = (point.y - origin.y) / option.y;
    if (col < 0 || row < 0 || col >= grid.x || row >= grid.y)
        return false;
    // With three columns of 20-pixel options, a point 45 right and 25 down from the origin gives
    // column 2, row 1 and index 5.
    long const i = row * grid.x + col;
    // The grid can have more cells than options; the spare ones are misses, and index is then left
    // unwritten.
    if (i >= GetNumOptions())
        return false;
    *index = i;
    return true;
}

void CSMultiButtonControl::AddShownValues(CShownValues& shown)
{
    // The base option's index covers the closed button; choosers whose face depends on more add to
    // it.
    shown.Add(GetBaseOption());
}

void CSMultiButtonControl::RenderFloater()
{
    if (!open)
        return;
    CPoint const origin = GetOptionChooserOrigin(), option = GetOptionSize(), grid = GetOptionsDimension();
    long const count = GetNumOptions();
    // i runs on from row to row and stops at the count, the same numbering GetOptionAt computes.
    for (long row = 0, i = 0; row < grid.y; ++row)
        for (long col = 0; col < grid.x && i < count; ++col, ++i)
            RenderOpenOption(i, CPoint(origin.x + col * option.x, origin.y + row * option.y));
}

bool CSMultiButtonControl::FindToolTip(CPoint const& pt, SString* out)
{
    if (!open)
        return CSPanel::FindToolTip(pt, out);
    // Once the grid is open only its options have tips: a point off them finds none, even over the
    // button itself.
    long i;
    if (!GetOptionAt(pt, &i))
        return false;
    *out = GetToolTip(i);
    return true;
}

void CSMultiButtonControl::LeftDragStart()
{
    CSBaseButtonControl::LeftDragStart();
    // No option is hovered until an update has placed the pointer.
    hovered = -1;
    if (gpGUIRectManager)
        gpGUIRectManager->floater = this;
    DirtyGui(kPassGui);
    RequestGuiRender("l_start");
    // Otherwise the grid stays closed until the first LeftDragUpdate.
    if (InstantPopup())
        open = true;
}

void CSMultiButtonControl::LeftDragUpdate()
{
    open = true;
    long i;
    // i is set only when GetOptionAt succeeds. The -1 matches no option, so nothing in the grid
    // draws as hovered.
    hovered = GetOptionAt(current, &i) ? i : -1;
    DirtyGui(kPassGui);
    RequestGuiRender("l_drag");
    // The tooltip delay starts again for the option now under the pointer.
    if (gpChildView) {
        gpChildView->StopTimer(0);
        gpChildView->StartTimer(0);
    }
}

void CSMultiButtonControl::LeftDragFinish()
{
    // Released only if it is still this control, so a floater that has taken its place is kept.
    if (gpGUIRectManager && gpGUIRectManager->floater == this)
        gpGUIRectManager->floater = nullptr;
    // Must run while open still holds: the image map chooser ignores an option chosen with the
    // grid closed.
    OnClick();
    open = false;
    // The base's LeftDragFinish is not called, as it would click only for a release on the button
    // itself, so the flag is cleared here.
    pressed = false;
    DirtyGui(kPassActiveGui);
    RequestGuiRender("l_end");
}

void CSMultiButtonControl::OnClick()
{
    long i;
    // Options are tried before the button because the grid can lie over it. A release on neither
    // does nothing.
    if (GetOptionAt(current, &i))
        OnClickOption(i);
    else if (PointTest(current))
        OnClickButton();
}

// ----------------------------------------------------------------------------

CSMultiGUIButtonControl::CSMultiGUIButtonControl(CGUIRect* parent, CPoint const& position, CPoint const& size,
                                                 CPoint const& overlayCell, CPoint const& gridDimension,
                                                 CPoint const& optionSize, long numOptions)
    : CSMultiButtonControl(parent, position, size, gridDimension, optionSize, numOptions), iconSize(size),
      overlayCell(overlayCell)
{
}

// ----------------------------------------------------------------------------

CSMultiToolButton::CSMultiToolButton(E_TOOL const* list, long n, CGUIRect* parent, CPoint const& position,
                                     CPoint const& size)
    : CSMultiGUIButtonControl(parent, position, size, kToolSetMark, CPoint(1, std::max(n, 0L)), size, std::max(n, 0L)),
      tools(new E_TOOL[size_t(std::max(n, 1L))]), count(std::max(n, 0L))
{
    // The button keeps its own copy, so the caller's list may go away. A negative n has become a
    // count of 0 and copies nothing.
    std::copy(list, list + count, tools);
}

CSMultiToolButton::~CSMultiToolButton() { delete[] tools; }

long CSMultiToolButton::GetBaseOption()
{
    if (!gpToolManager)
        return 0;
    E_TOOL const effective = gpToolManager->GetCurrentTool(), selected = gpToolManager->selectedTool;
    // The outer loop runs over the two tools, so a current tool anywhere in the set beats a
    // selected one earlier in it. If only the selected tool belongs to the set, the face shows
    // that one; if neither does, the first.
    for (E_TOOL wanted : {effective, selected})
        for (long i = 0; i < count; ++i)
            if (tools[i] == wanted)
                return i;
    return 0;
}

void CSMultiToolButton::AddShownValues(CShownValues& shown)
{
    CSMultiGUIButtonControl::AddShownValues(shown);
    // The frames: the tool the next drag runs, and the set's chosen one.
    if (gpToolManager) {
        // The base index alone is not enough: the face can keep the same tool while its frame
        // changes from selected to current.
        shown.Add(long(gpToolManager->GetCurrentTool()));
        shown.Add(long(gpToolManager->selectedTool));
    }
}

void CSMultiToolButton::RenderToolFrame(long index, CVec2 const& at, CVec2 const& size, bool selectedToo)
{
    // The current tool's frame wins when a tool is both current and selected. selectedToo is true
    // for the button's face and false for the open options.
    if (!gpToolManager || index < 0 || index >= count)
        return;
    // Two pixels out on each side, so a 24-pixel icon gets a 28-pixel frame.
    CVec2 const frameAt = at - CVec2(kFrameOut, kFrameOut), frameSize = size + CVec2(2 * kFrameOut, 2 * kFrameOut);
    if (tools[index] == gpToolManager->GetCurrentTool())
        gGUIRenderManager.RenderBorder(frameAt, frameSize, kCurrentToolCell, iconSize, 0);
    else if (selectedToo && tools[index] == gpToolManager->selectedTool)
        gGUIRenderManager.RenderBorder(frameAt, frameSize, kSelectedToolCell, iconSize, 0);
}

void CSMultiToolButton::RenderBaseOption(long index)
{
    // GetBaseOption answers 0 even for an empty set, so the index is checked against count before
    // tools is read.
    CToolDesc const* row = index >= 0 && index < count ? GetToolDesc(tools[index]) : nullptr;
    if (!row)
        return;
    CRect const r = GetRect();
    gGUIRenderManager.RenderIcon(RectCorner(r), row->iconCell, iconSize);
    // The set mark goes over the icon, the pressed cell over both and the frame last.
    gGUIRenderManager.RenderIcon(RectCorner(r), overlayCell, iconSize);
    if (pressed)
        gGUIRenderManager.RenderIcon(RectCorner(r), kPressedCell, iconSize);
    RenderToolFrame(index, RectCorner(r), CVec2(float(r.Width()), float(r.Height())), true);
}

void CSMultiToolButton::RenderOpenOption(long index, CPoint const& at)
{
    CToolDesc const* row = index >= 0 && index < count ? GetToolDesc(tools[index]) : nullptr;
    if (!row)
        return;
    gGUIRenderManager.RenderIcon(AtPoint(at), row->iconCell, iconSize);
    if (index == hovered)
        gGUIRenderManager.RenderIcon(AtPoint(at), kPressedCell, iconSize);
    RenderToolFrame(index, AtPoint(at), AtPoint(iconSize), false);
}

void CSMultiToolButton::OnClickOption(long index)
{
    if (index < 0 || index >= count)
        return;
    // A tool without a description has no id to send, so choosing it does nothing.
    if (CToolDesc const* row = GetToolDesc(tools[index]))
        EmitCommand("!ToolManager:SetTool:" + row->id);
}

SString CSMultiToolButton::GetToolTip()
{
    // The tip for the closed button names the tool on its face.
    return GetToolTip(GetBaseOption());
}

SString CSMultiToolButton::GetToolTip(long index)
{
    CToolDesc const* row = index >= 0 && index < count ? GetToolDesc(tools[index]) : nullptr;
    return row ? row->displayName : SString();
}

// ----------------------------------------------------------------------------

long CSMultiViewLayoutButton::s_lastMultiLayout = 0;

CSMultiViewLayoutButton::CSMultiViewLayoutButton(CSView* view, CPoint const& position)
    : CSMultiGUIButtonControl(view, position, kLayoutButton, kLayoutMark, kLayoutGrid, kLayoutOption, kLayoutCount),
      view(view)
{
}

long CSMultiViewLayoutButton::GetBaseOption()
{
    // Option indexes are the manager's layout numbers; without a manager the face shows layout 0.
    return gpGUIRectManager ? gpGUIRectManager->layout : 0;
}

void CSMultiViewLayoutButton::RenderBaseOption(long index)
{
    CVec2 const at = RectCorner(GetRect());
    gGUIRenderManager.RenderIcon(at, CPoint(index, kLayoutRow), kSmallIcon);
    gGUIRenderManager.RenderIcon(at, overlayCell, kSmallIcon);
    if (pressed)
        gGUIRenderManager.RenderIcon(at, kLayoutPressed, kSmallIcon);
}

void CSMultiViewLayoutButton::RenderOpenOption(long index, CPoint const& at)
{
    gGUIRenderManager.RenderIcon(AtPoint(at), CPoint(index, kLayoutRow), kSmallIcon);
    if (index == hovered)
        gGUIRenderManager.RenderIcon(AtPoint(at), kLayoutPressed, kSmallIcon);
    // The picture is 16 pixels in a 20-pixel option, so a 20-pixel frame that starts two pixels
    // out clears the picture by two on every side.
    if (index == GetBaseOption())
        gGUIRenderManager.RenderBorder(AtPoint(at) - CVec2(kFrameOut, kFrameOut), AtPoint(kLayoutOption),
                                       kCurrentToolCell, kToolCellSize, 0);
}

void CSMultiViewLayoutButton::OnClickOption(long index)
{
    if (!gpGUIRectManager)
        return;
    // A view the manager does not know has no number to send.
    long viewNumber = -1;
    // The first test keeps a button with a null view from matching an empty slot.
    for (long i = 0; i < VIEW_COUNT; ++i)
        if (gpGUIRectManager->views[i] && gpGUIRectManager->views[i] == view)
            viewNumber = i;
    if (viewNumber < 0) {
        CX_Trace("View layout: the button's view is not one of the GUI manager's views");
        return;
    }
    // Option 0 works as a toggle. With layout 3 showing, it stores 3 and sends 0; chosen again, it
    // sends 3. Any other option is stored and sent as it is.
    long const current = gpGUIRectManager->layout;
    long layout = index;
    if (index != 0) {
        s_lastMultiLayout = index;
    } else if (current != 0) {
        // Leaving a multi-view layout for one view: option 0 brings it back.
        s_lastMultiLayout = current;
        layout = 0;
    } else {
        // Still 0 if no multi-view layout has been chosen or left yet, and then layout 0 is sent
        // again.
        layout = s_lastMultiLayout;
    }
    EmitCommand("!GUIManager:SetViewLayout:" + NumberText(layout) + "," + NumberText(viewNumber));
}

// ----------------------------------------------------------------------------

CSMultiImageMapButton::CSMultiImageMapButton(CGUIRect* parent, CPoint const& position, CPoint const& size,
                                             CPoint const& optionSize, unsigned long mapKind)
    : CSMultiButtonControl(parent, position, size, CPoint(1, 1), optionSize, 1), mapKind(mapKind)
{
}

long CSMultiImageMapButton::GridSide(long images)
{
    // One more than the truncated root, so the square has room for every image: up to 8 images
    // give a side of 3, 9 give 4 and 16 give 5.
    return long(std::sqrt(double(std::max(images, kMinGridImages)))) + 1;
}

CPoint CSMultiImageMapButton::GetOptionsDimension()
{
    // Replaces the 1 by 1 grid given to the base constructor, so the chooser grows with the image
    // set.
    long const side = GridSide(GetNumOptions());
    return CPoint(side, side);
}

long CSMultiImageMapButton::GetNumOptions()
{
    return g_imageset.GetCount();
}

long CSMultiImageMapButton::GetBaseOption()
{
    CEditItem* item = SelectedSceneItem();
    CMaterial* material = item ? item->GetMaterial() : nullptr;
    if (!material)
        return 0;
    // A negative map number becomes 0, so the face shows image 0 as it does with no selected item
    // or no material.
    return std::max(0L, material->GetMap(long(mapKind)));
}

void CSMultiImageMapButton::RenderBaseOption(long index)
{
    CRect const r = GetRect();
    float const side = float(r.Width());
    // One pixel larger on each side, so its rim frames the thumbnail. Without a texture the whole
    // square stays black.
    gGUIRenderManager.RenderRect(CVec2(float(r.left - 1), float(r.top - 1)), side + 2, side + 2, kBlack, kBlack);
    if (SGLTexture* texture = g_imageset.GetTexture(index))
        gGUIRenderManager.RenderPlainTextureZ(texture, RectCorner(r), CVec2(side, side), CVec2(0, 0), CVec2(1, 1));
    // Saved to a file: the name does not start with '?'.
    SString const name = g_imageset.GetName(index);
    // The empty test comes first so that name[0] is not read from an empty name; a nameless image
    // gets no saved mark.
    if (!name.IsEmpty() && name[0] != '?')
        gGUIRenderManager.RenderIcon(CVec2(float(r.left - kSavedMarkOut.x), float(r.top - kSavedMarkOut.y)), kSavedMark,
                                     kSmallIcon);
    // With the button's bottom-right corner at (100, 60) the 16-pixel mark starts at (88, 46) and
    // ends at (104, 62), 4 and 2 pixels past it.
    if (gpPaintBox && gpPaintBox->activeTexture == mapKind)
        gGUIRenderManager.RenderIcon(CVec2(float(r.right + kActiveMarkOut.x - kSmallIcon.x),
                                           float(r.bottom + kActiveMarkOut.y - kSmallIcon.y)),
                                     kActiveMapMark, kSmallIcon);
}

void CSMultiImageMapButton::AddShownValues(CShownValues& shown)
{
    long const image = GetBaseOption();
    // The name decides the saved mark, so a change of name alone must alter the shown values.
    shown.Add(g_imageset.GetName(image));
    SGLTexture const* texture = g_imageset.GetTexture(image);
    // The change count reports a texture whose contents changed under the same index; -1 stands
    // for no texture.
    shown.Add(texture ? long(texture->GetChangeCount()) : -1L);
    shown.Add(long(gpPaintBox && gpPaintBox->activeTexture == mapKind));
    CSMultiButtonControl::AddShownValues(shown);
}

// A button from (100, 50) to (132, 82) answers (95, 46) to (137, 85). The bounds must grow with
// anything RenderBaseOption draws further out.
bool CSMultiImageMapButton::AloneBounds(CRect* bounds)
{
    // The frame a pixel out, the saved mark up and left of the top-left
    // corner and the paint box's mark past the bottom-right one, each a
    // pixel wider where multisampled edges reach.
    CRect const r = GetRect();
    *bounds = CRect(r.left - kSavedMarkOut.x - 1, r.top - kSavedMarkOut.y - 1, r.right + kActiveMarkOut.x + 1,
                    r.bottom + kActiveMarkOut.y + 1);
    return true;
}

void CSMultiImageMapButton::RenderOpenOption(long index, CPoint const& at)
{
    // The image is two pixels smaller than the option and drawn one pixel in: a 34-pixel option
    // holds a 32-pixel image, and the rest shows as its outline.
    float const s = float(GetOptionSize().x - 2);
    D3DCOLOR const outline = index == GetBaseOption() ? kRed : kBlack;
    gGUIRenderManager.RenderRect(AtPoint(at), s + 2, s + 2, outline, outline);
    SGLTexture* texture = g_imageset.GetTexture(index);
    if (!texture || !gpGUIRectManager)
        return;
    gpGUIRectManager->SetRenderState(kDepthTest, 0);
    gGUIRenderManager.RenderPlainTextureZ(texture, AtPoint(at) + CVec2(1, 1), CVec2(s, s), CVec2(0, 0), CVec2(1, 1));
    // Set back to on, not to an earlier value, so the drawing that follows has the depth test
    // enabled.
    gpGUIRectManager->SetRenderState(kDepthTest, 1);
}

void CSMultiImageMapButton::OnClickOption(long index)
{
    // A press that never opened the grid can still end where an option would lie; the open test
    // keeps it from changing the item's texture.
    if (open && SelectedSceneItem())
        EmitCommand("!?SelectedObject:SetTexture:" + NumberText(long(mapKind)) + "," + NumberText(index));
}

void CSMultiImageMapButton::OnClickButton()
{
    if (!gpMessageRouter)
        return;
    // The message text names no receiver, so the listener has to be set first.
    gpMessageRouter->SetActiveListener("PaintBox");
    gpMessageRouter->EmitInstantMessage("SetActiveTexture:" + NumberText(long(mapKind)));
}

void CSMultiImageMapButton::RightDragFinish()
{
    if (!PointTest(current) || !gpMessageRouter)
        return;
    // Makes this map the active one before anything else, because the start path is read from the
    // active texture and LoadTexture carries only a file path. It also leaves the paint box as the
    // listener for that message.
    OnClickButton();
    // The mode is a global, set before the dialog is built and run.
    g_FileDialogExtMode = kImageFileMode;
    SString const start = gpPaintBox ? gpPaintBox->GetActiveTexturePath() : SString();
    SFileDialog dialog(true, nullptr, start.c_str(), 0, kImageFilter);
    if (dialog.DoModal() == kDialogOK)
        gpMessageRouter->EmitInstantMessage("LoadTexture:" + dialog.GetPathName());
}
