// The window GUI: the one dispatcher of the window's mouse and key events.
// A press captures the generator under the pointer until its drag ends;
// keys pass the modal manager and the menu shortcuts, then the keyboard
// command table.
#pragma once

#include "foundation/WinGeometry.h"
#include "gui/MessageGenerator.h"

class CCmdUI;

// Key-down table entries beyond the key codes.
enum : unsigned {
    KEY_CONTROL = 52,
    KEY_SHIFT = 160,
    KEY_DRAG_FIRST = 161,
    KEY_DRAG_LAST = 164,
    KEY_MOUSE_LEFT = 177,
    KEY_MOUSE_RIGHT = 178,
    KEY_MOUSE_MIDDLE = 179,
};

// Mouse flag word: modifiers and the buttons held.
enum : unsigned {
    MF_SHIFT = 0x4,
    MF_CONTROL = 0x8,
    MF_LEFT = 0x10,
    MF_RIGHT = 0x20,
    MF_MIDDLE = 0x40,
    MF_ANY_BUTTON = 0x70,
};

class CSWindowsGUI : public CSMessageGenerator {
public:
    CSWindowsGUI() = default;
    ~CSWindowsGUI() override = default;
    CSWindowsGUI(CSWindowsGUI const&) = delete;
    CSWindowsGUI& operator=(CSWindowsGUI const&) = delete;

    // flags: the press's mouse flag word; its modifier bits are the keys the
    // drag starts with, whatever event last told of them.
    bool OnMouseDown(EMouseButton button, unsigned flags, CPoint const& point);
    int OnMouseUp(EMouseButton button, CPoint const& point);
    bool OnMouseMove(unsigned flags, CPoint const& point);
    // To the generator under the pointer, unless a press holds a capture.
    void OnMouseWheel(float delta, CPoint const& point) override;
    void OnIdle() override;
    // typed is the character the key produced (0 when none is known).
    void OnKeyDown(unsigned key, unsigned typed = 0);
    void OnKeyUp(unsigned key);

    // The keyboard command table.
    void DoKey(unsigned key);
    bool FindMessageGenerator(CPoint const& pt, CSMessageGenerator** out);
    // Check marks of the key commands' menu rows.
    void QueryStatus(unsigned key, CCmdUI* ui);
    // The next tool of a set [first, last), or first.
    long RotateTools(long first, long last);

    bool IsKeyDown(unsigned key) const { return key < 256 && keyDown[key] != 0; }
    bool IsButtonDown(EMouseButton b) const { return IsKeyDown(KEY_MOUSE_LEFT + unsigned(b)); }
    bool IsCtrlDown() const { return IsKeyDown(KEY_CONTROL); }
    // The four orbit-key flags: the key drags 161 (turn left), 162 (turn
    // right), 163 (tilt) and 164 (play the walk) held.
    bool OrbitKey(int i) const { return i >= 0 && i < 4 && IsKeyDown(KEY_DRAG_FIRST + unsigned(i)); }
    bool IsOrbiting() const { return KeyDragHeld(); }
    // The window lost the keyboard: no key stays held, and a key drag ends.
    void OnFocusLost();
    bool IsShiftDown() const { return IsKeyDown(KEY_SHIFT); }
    // The Shift and Ctrl entries from a mouse flag word.
    void NoteModifiers(unsigned flags);

    CSMessageGenerator* captured = nullptr;
    CPoint pressPoint{0, 0};  // the last press, release or button-held move
    CPoint mousePoint{0, 0};  // the pointer, updated on every move
    unsigned char keyDown[256] = {};

private:
    void Release() { captured = nullptr; }
    // A key drag (161 to 164) is held.
    bool KeyDragHeld() const;
    bool ButtonHeld() const;
    // The key-up of a key drag: the captured generator hears it and, unless
    // a button still holds it, is released.
    void EndKeyDrag(unsigned key);
};

extern CSWindowsGUI* gpWindowsGUI;
// The last pointer position acted on.
extern CPoint lMousePos;
// Asks the views to show their own controls (the expert GUI shows them only
// on request).
extern bool g_request_gui;
// A copy of the pointer, for debugging.
extern CPoint DEBUG_MOUSE;

