/*
 * Turns the window's raw mouse and key events into drags on GUI controls and into text commands
 * for the message router. A press looks up the generator under the pointer and keeps it in
 * captured; moves, releases and idle calls then go to that one, wherever the pointer is, until the
 * capture is released. Keys are offered to the modal manager, then to the menu manager, and reach
 * DoKey when neither takes them; there they become a command or begin a key drag that uses the
 * same capture. The keyDown table holds keys, modifiers and mouse buttons alike, and decides
 * whether a drag is still held.
 */
#include "gui/WindowsGUI.h"

#include "foundation/NumberText.h"
#include "gui/GUIRectManager.h"
#include "gui/Input.h"
#include "gui/ModalMgr.h"
#include "gui/Services.h"
#include "platform/ChildView.h"
#include "platform/CmdUI.h"
#include "platform/Services.h"
#include "render/FramePasses.h"
#include "scene/EditItem.h"
#include "scene/MessageRouter.h"
#include "scene/Scene.h"
#include "scene/UndoManager.h"

// May be null: the WindowsGUI_ functions at the end test it and drop the event.
CSWindowsGUI* gpWindowsGUI = nullptr;
// The last position OnMouseMove acted on; a move to the same point is dropped, and the key
// handlers refresh the cursor here.
CPoint lMousePos{0, 0};
// With the expert option on, true while an uncaptured pointer is over a view in a rect of type 1.
// Without the option, an uncaptured move sets it to true.
bool g_request_gui = false;
CPoint DEBUG_MOUSE{0, 0};

namespace {
// The child view's timers: the tooltip, and the held-press repeat.
constexpr long kToolTipTimer = 0, kPressTimer = 1;
// Key codes of the table.
constexpr unsigned kKeyTab = 146, kKeyDelete = 147;
// The panel number is the key less 129, so key 131 is panel 2. Key 137 switches panels 5 and 6
// together.
constexpr unsigned kFirstPanelKey = 129, kLastPanelKey = 136, kGroupPanelsKey = 137;
// Brush keys '0' to '9' set the brush's first value.
const float kBrushValues[10] = {1.0f, 0.025f, 0.05f, 0.1f, 0.15f, 0.2f, 0.25f, 0.35f, 0.5f, 0.75f};
// Edit-item flags the L and M keys toggle.
constexpr uint32_t kFlagSymmetrical = 1, kFlagLocalMirror = 2;
// Tool rows the letter keys choose and cycle.
enum : long {
    // Each _END row belongs to its group: RotateTools steps from row 2 to row 3, and from row 3
    // back to row 1.
    T_SELECT = 0, T_CREATE_FIRST = 1, T_CREATE_END = 3, T_CURVE_FIRST = 6, T_CURVE_END = 10,
    T_TRANSFORM_FIRST = 11, T_TRANSFORM_END = 13, T_WIDGIT = 14, T_WIDGIT_ROTATE = 15, T_PAINT = 16,
    T_SMOOTH = 17, T_ORBIT = 22, T_ZOOM = 23, T_WARP_FIRST = 24, T_WARP_END = 33,
};

// This and the helpers below drop the call when their service is null, so the handlers can call
// them unconditionally.
void RenderAuto(char const* reason)
{
    if (pTheApp)
        pTheApp->RenderAuto(reason);
}

void StartTimer(long which)
{
    if (gpChildView)
        gpChildView->StartTimer(which);
}

void StopTimer(long which)
{
    if (gpChildView)
        gpChildView->StopTimer(which);
}

void SetGUICursor(CPoint const& pt)
{
    if (gpGUIRectManager)
        gpGUIRectManager->SetGUICursor(pt);
}

void Emit(SString const& command)
{
    if (gpMessageRouter)
        gpMessageRouter->EmitInstantMessage(command);
}

// Gives a mouse button its slot in keyDown. An unknown button value counts as the left one, so the
// index stays valid.
unsigned ButtonKey(EMouseButton button)
{
    switch (button) {
    case MOUSE_RIGHT:
        return KEY_MOUSE_RIGHT;
    case MOUSE_MIDDLE:
        return KEY_MOUSE_MIDDLE;
    default:
        return KEY_MOUSE_LEFT;
    }
}

bool IsKeyDrag(unsigned key)
{
    return key >= KEY_DRAG_FIRST && key <= KEY_DRAG_LAST;
}

long CurrentTool()
{
    return gpToolManager ? gpToolManager->GetCurrentTool() : 0;
}

// Empty when the row has no description, which DoKey takes as nothing to send.
SString SetToolCommand(long row)
{
    CToolDesc const* desc = GetToolDesc(row);
    return desc ? "!ToolManager:SetTool:" + desc->id : SString();
}

// Hiding panel 2 gives "!GUIManager:HidePanel:2,1"; showing it ends in ",0".
SString HidePanelCommand(long panel, bool hide)
{
    return "!GUIManager:HidePanel:" + ToString(panel) + (hide ? ",1" : ",0");
}
} // namespace

bool CSWindowsGUI::OnMouseDown(EMouseButton button, unsigned flags, CPoint const& pt)
{
    keyDown[ButtonKey(button)] = 1;
    NoteModifiers(flags);
    // The button arrives as a cast int, so its range is checked before it indexes the records.
    if (button >= MOUSE_LEFT && button <= MOUSE_MIDDLE) {
        CMouseButtonState& record = gInput.mouse.buttons[button];
        record.pressed = true;
        // Off the views the record keeps the view it had before.
        long view = gpGUIRectManager ? gpGUIRectManager->ViewUnder(pt) : -1;
        if (view >= 0)
            record.view = view;
    }
    SetGUICursor(pt);
    StopTimer(kToolTipTimer);
    StartTimer(kPressTimer);
    pressPoint = pt;
    // A second button pressed during a drag goes to the generator already captured, not to what
    // lies under the pointer.
    if (!captured) {
        CSMessageGenerator* found = nullptr;
        if (FindMessageGenerator(pt, &found))
            captured = found;
    }
    if (captured) {
        // A local copy, so the press reaches the same generator even if captured changes during
        // CheckEndText.
        CSMessageGenerator* generator = captured;
        if (CModalMgr::Get())
            CModalMgr::Get()->CheckEndText(generator);
        generator->On_MouseDown(button, pt);
    }
    SetGUICursor(pt);
    RenderAuto("Mouse Down");
    return true;
}

bool CSWindowsGUI::OnMouseMove(unsigned flags, CPoint const& pt)
{
    mousePoint = pt;
    DEBUG_MOUSE = pt;
    gInput.mouse.point = pt;
    if (long view = gpGUIRectManager ? gpGUIRectManager->ViewUnder(pt) : -1; view >= 0)
        gInput.mouse.view = view;
    // The buttons are read afresh from the flags on each move, which corrects the table after a
    // release this window did not receive.
    keyDown[KEY_MOUSE_LEFT] = (flags & MF_LEFT) ? 1 : 0;
    keyDown[KEY_MOUSE_MIDDLE] = (flags & MF_MIDDLE) ? 1 : 0;
    keyDown[KEY_MOUSE_RIGHT] = (flags & MF_RIGHT) ? 1 : 0;
    NoteModifiers(flags);
    // Tested after the table is refreshed, so a repeated point still updates buttons and modifiers
    // but causes no drag step or redraw.
    if (pt == lMousePos)
        return true;
    lMousePos = pt;
    SetGUICursor(pt);

    if (!captured) {
        if (g_options && g_options[OP_EXPERT_GUI]) {
            bool overView = false;
            int type = gpGUIRectManager ? gpGUIRectManager->GetGUIRectType(mousePoint, &overView) : 0;
            // Acts on a change of state alone, so moving about within the same area does not dirty
            // the GUI pass again.
            if (type == 1 && overView && !g_request_gui) {
                g_request_gui = true;
                DirtyGui(kPassGui);
                RenderAuto("request_gui");
            } else if (!(type == 1 && overView) && g_request_gui) {
                g_request_gui = false;
                DirtyGui(kPassGui);
                RenderAuto("hide_gui");
            }
        } else {
            g_request_gui = true;
        }
        // Any flag, a modifier's included, keeps the tooltip timer from being started.
        if (flags == 0)
            StartTimer(kToolTipTimer);
        return true;
    }

    StopTimer(kToolTipTimer);
    bool result = true;
    // With a drag key held and no button, neither branch runs: the generator gets no On_MouseMove,
    // and the capture stays.
    if (flags & MF_ANY_BUTTON) {
        pressPoint = pt;
        result = captured->On_MouseMove(pt);
    } else if (!KeyDragHeld()) {
        // The buttons went up where this window could not see them.
        pressPoint = pt;
        if (!captured->On_MouseUp(pt))
            Release();
        SetGUICursor(pt);
        result = false;
    }
    RenderAuto("mouse_down");
    return result;
}

// The generator decides whether the drag is over: false from On_MouseUp releases the capture, true
// keeps it for further events.
int CSWindowsGUI::OnMouseUp(EMouseButton button, CPoint const& pt)
{
    StopTimer(kPressTimer);
    keyDown[ButtonKey(button)] = 0;
    pressPoint = pt;
    if (captured && !captured->On_MouseUp(pt))
        Release();
    SetGUICursor(pt);
    RenderAuto("Mouse Up");
    return 0;
}

// Ignored during a capture. The target is looked up at mousePoint, the position of the last move,
// not at the point passed in.
void CSWindowsGUI::OnMouseWheel(float delta, CPoint const&)
{
    if (captured)
        return;
    CSMessageGenerator* found = nullptr;
    if (FindMessageGenerator(mousePoint, &found))
        found->OnMouseWheel(delta, mousePoint);
    RenderAuto("mouse wheel");
}

void CSWindowsGUI::OnIdle()
{
    if (captured)
        captured->OnIdle();
}

// Also called from outside the mouse events through WindowsGUI_OnModifiers, so the table can
// follow the modifiers while the pointer rests.
void CSWindowsGUI::NoteModifiers(unsigned flags)
{
    keyDown[KEY_SHIFT] = (flags & MF_SHIFT) ? 1 : 0;
    keyDown[KEY_CONTROL] = (flags & MF_CONTROL) ? 1 : 0;
}

bool CSWindowsGUI::KeyDragHeld() const
{
    for (unsigned k = KEY_DRAG_FIRST; k <= KEY_DRAG_LAST; ++k)
        if (keyDown[k])
            return true;
    return false;
}

void CSWindowsGUI::OnKeyDown(unsigned key, unsigned typed)
{
    // The polled input's last key is every key pressed, whoever takes it.
    gInput.OnKeyDown(key);
    if (CModalMgr::Get() && CModalMgr::Get()->OnKeyDown(key, typed))
        return;
    if (CMenuMgr::Get() && CMenuMgr::Get()->OnKeyDown(key, typed))
        return;
    // Auto-repeat calls DoKey again for a held key, but the cursor and redraw are refreshed on the
    // first press alone. Codes outside 1 to 255 reach DoKey without being noted in the table.
    bool firstPress = false;
    if (key >= 1 && key <= 255) {
        firstPress = keyDown[key] == 0;
        keyDown[key] = 1;
    }
    DoKey(key);
    if (firstPress) {
        SetGUICursor(lMousePos);
        RenderAuto("KeyUp2");
    }
}

void CSWindowsGUI::OnKeyUp(unsigned key)
{
    gInput.OnKeyUp(key);
    if (CModalMgr::Get() && CModalMgr::Get()->OnKeyUp(key))
        return;
    if (CMenuMgr::Get() && CMenuMgr::Get()->OnKeyUp(key))
        return;
    if (key >= 1 && key <= 255)
        keyDown[key] = 0;
    SetGUICursor(lMousePos);
    RenderAuto("KeyUp");
    if (IsKeyDrag(key) && captured)
        EndKeyDrag(key);
}

// Needs captured to be set; both callers test it first. The generator sees the key's release
// before any On_MouseUp.
void CSWindowsGUI::EndKeyDrag(unsigned key)
{
    CSMessageGenerator* generator = captured;
    generator->OnKeyUp(key, mousePoint);
    // A button pressed during the key drag keeps the capture: its release
    // ends that drag. Otherwise a drag the buttons began and the key drag
    // held open ends here, so no drag is left without its finish.
    if (ButtonHeld())
        return;
    generator->On_MouseUp(mousePoint);
    Release();
}

bool CSWindowsGUI::ButtonHeld() const
{
    return keyDown[KEY_MOUSE_LEFT] || keyDown[KEY_MOUSE_RIGHT] || keyDown[KEY_MOUSE_MIDDLE];
}

// Builds at most one command from the key and sends it, then handles the panel and drag keys,
// which build none. With no item selected, L, M and S do nothing.
void CSWindowsGUI::DoKey(unsigned key)
{
    CEditItem* item = CScene::Get() ? CScene::Get()->SelectedItem() : nullptr;
    long brushType = gpPaintBox ? gpPaintBox->GetBrushType() : 0;
    SString brushPrefix = "!PaintBox:Set" + (gpPaintBox ? gpPaintBox->GetBrushTypeName() : SString("Paint")) + "Brush:";
    long t = CurrentTool();

    SString command;
    bool saveSelection = false;
    if (key >= '0' && key <= '9') {
        // A digit replaces the brush's first value and keeps the second and third: '3' sends 0.1
        // with the current y and z. Without a paint box those two are zero.
        CVec4 record = gpPaintBox ? gpPaintBox->brushes[brushType] : CVec4(0, 0, 0, 0);
        command = brushPrefix + ToString(CVec3(kBrushValues[key - '0'], record.y, record.z), 3);
    } else {
        switch (key) {
        case 'B':
            if (gpToolManager) {
                // Uses t, read before selectedTool changes below: paint (16) switches to smooth
                // (17), and any other tool switches to paint.
                command = SetToolCommand(t == T_PAINT ? T_SMOOTH : T_PAINT);
                gpToolManager->selectedTool = T_PAINT;
                gpToolManager->SetToolCursor();
            }
            break;
        case 'C':
            command = SetToolCommand(RotateTools(T_CREATE_FIRST, T_CREATE_END));
            break;
        case 'D':
            command = SetToolCommand(RotateTools(T_CURVE_FIRST, T_CURVE_END));
            break;
        case 'E':
            command = SetToolCommand(T_SELECT);
            break;
        case 'G':
            command = SetToolCommand(RotateTools(T_WARP_FIRST, T_WARP_END));
            break;
        case 'T':
            command = SetToolCommand(RotateTools(T_TRANSFORM_FIRST, T_TRANSFORM_END));
            break;
        case 'V':
            command = SetToolCommand(RotateTools(T_ORBIT, T_ZOOM));
            break;
        case 'W':
            command = SetToolCommand(RotateTools(T_WIDGIT, T_WIDGIT_ROTATE));
            break;
        case 'L':
            if (item) {
                // Sends the opposite of the item's present flag, so the same key turns it on and
                // off.
                command = "!?SelectedObject:Symmetrical:" + Bool2CString(!item->GetFlag(kFlagSymmetrical));
                saveSelection = true;
            }
            break;
        case 'M':
            if (item) {
                command = "!?SelectedObject:LocalMirror:" + Bool2CString(!item->GetFlag(kFlagLocalMirror));
                saveSelection = true;
            }
            break;
        case 'S':
            if (item) {
                command = "!?SelectedObject:Smooth:Curve";
                saveSelection = true;
            }
            break;
        case 'Z':
            if (IsCtrlDown())
                command = "!Misc:Edit:Undo";
            break;
        case kKeyTab:
            command = gpGUIRectManager && gpGUIRectManager->hideAll ? "!GUIManager:HidePanels:0"
                                                                     : "!GUIManager:HidePanels:1";
            break;
        case kKeyDelete:
            command = "!Scene:Delete:Selected";
            break;
        default:
            break;
        }
    }
    if (!command.IsEmpty()) {
        // The gesture opens before the selection is saved and closes after the command, so both
        // fall within it. The save comes first, to record the state the command is about to
        // change.
        long const undoStart = UndoGestureStart();
        if (saveSelection)
            Emit("!UndoManager:SaveSelection:" + command);
        Emit(command);
        UndoGestureEnd(undoStart);
        RenderAuto("KeyUp1");
    }

    CGUIRectManager* gui = gpGUIRectManager;
    if (gui && key >= kFirstPanelKey && key <= kLastPanelKey) {
        long panel = static_cast<long>(key - kFirstPanelKey);
        Emit(HidePanelCommand(panel, !gui->GetHidePanel(panel)));
    } else if (gui && key == kGroupPanelsKey) {
        // Panel 6 decides for both, so the two end up alike even if they differed before.
        bool hide = !gui->GetHidePanel(6);
        Emit(HidePanelCommand(5, hide));
        // Sent with the same value as panel 5, not toggled on its own.
        Emit(HidePanelCommand(6, hide));
    } else if (IsKeyDrag(key) && !captured) {
        // Reached with nothing captured, so auto-repeat of the held key does not start the drag
        // again. If no generator is found, a later repeat may still find one.
        CSMessageGenerator* found = nullptr;
        if (FindMessageGenerator(mousePoint, &found)) {
            captured = found;
            found->OnKeyDown(key, mousePoint);
        }
    }
}

// Clears the drag keys, since their releases may go to another window. The held state is read
// first, because clearing would hide that a key drag was running. EndKeyDrag gets the first drag
// key whichever was held, and leaves the capture alone if a mouse button is still down.
void CSWindowsGUI::OnFocusLost()
{
    bool wasKeyDrag = KeyDragHeld();
    for (unsigned k = KEY_DRAG_FIRST; k <= KEY_DRAG_LAST; ++k)
        keyDown[k] = 0;
    if (wasKeyDrag && captured)
        EndKeyDrag(KEY_DRAG_FIRST);
}

bool CSWindowsGUI::FindMessageGenerator(CPoint const& pt, CSMessageGenerator** out)
{
    return gpGUIRectManager && gpGUIRectManager->FindMessageGenerator(pt, out);
}

// The two kinds of tick have opposite senses: a panel's key is ticked while the panel is shown,
// Tab while everything is hidden. Keys not matched here are unticked.
void CSWindowsGUI::QueryStatus(unsigned key, CCmdUI* ui)
{
    if (!ui)
        return;
    CGUIRectManager* gui = gpGUIRectManager;
    bool check = false;
    if (gui && key >= kFirstPanelKey && key < kLastPanelKey)
        check = !gui->GetHidePanel(static_cast<long>(key - kFirstPanelKey));
    else if (gui && key == kKeyTab)
        check = gui->hideAll;
    ui->SetCheck(check ? 1 : 0);
}

// Steps to the next row and wraps from last, which is inclusive, to first; a tool outside the
// range also gives first. For 11 to 13, tool 12 gives 13, and tools 13 and 0 both give 11.
long CSWindowsGUI::RotateTools(long first, long last)
{
    long t = CurrentTool();
    return (t >= first && t < last) ? t + 1 : first;
}

// ----------------------------------------------------------------------------

void WindowsGUI_OnKeyDown(unsigned key, unsigned typed)
{
    if (gpWindowsGUI)
        gpWindowsGUI->OnKeyDown(key, typed);
}

void WindowsGUI_OnKeyUp(unsigned key)
{
    if (gpWindowsGUI)
        gpWindowsGUI->OnKeyUp(key);
}

// The cast is unchecked; OnMouseDown tests the range before it indexes the button records.
void WindowsGUI_OnMouseDown(int button, unsigned flags, CPoint const& point)
{
    if (gpWindowsGUI)
        gpWindowsGUI->OnMouseDown(static_cast<EMouseButton>(button), flags, point);
}

void WindowsGUI_OnMouseUp(int button, CPoint const& point)
{
    if (gpWindowsGUI)
        gpWindowsGUI->OnMouseUp(static_cast<EMouseButton>(button), point);
}

void WindowsGUI_OnMouseMove(unsigned flags, CPoint const& point)
{
    if (gpWindowsGUI)
        gpWindowsGUI->OnMouseMove(flags, point);
}

void WindowsGUI_OnMouseWheel(float delta, CPoint const& point)
{
    if (gpWindowsGUI)
        gpWindowsGUI->OnMouseWheel(delta, point);
}

void WindowsGUI_OnModifiers(unsigned flags)
{
    if (gpWindowsGUI)
        gpWindowsGUI->NoteModifiers(flags);
}

void WindowsGUI_OnFocusLost()
{
    if (gpWindowsGUI)
        gpWindowsGUI->OnFocusLost();
}

// The position of the last move event, or the origin while there is no GUI object.
CPoint WindowsGUI_MousePoint()
{
    return gpWindowsGUI ? gpWindowsGUI->mousePoint : CPoint(0, 0);
}
