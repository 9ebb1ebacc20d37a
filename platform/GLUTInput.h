// GLUT's keys and mouse events turned into the system's key codes and mouse
// flag word. Pure functions of their inputs, so they run without a window.
#pragma once

#include "foundation/WinGeometry.h"

class CGLView;

// The system's key code for a character from GLUT's keyboard callback:
// letters in upper case, tab 146, space 53, delete 147, control characters
// 1 to 12 plus 128, 161 to 164 onto the arrow codes; the rest unchanged.
unsigned MapGLUTKey(unsigned char character);
// The key code for a key from GLUT's special-key callback: F1 to F12 give
// 129 to 140, the arrows their GLUT codes (100 to 103, as 161 to 164 map
// above); 0 for keys that deliver nothing (modifiers, paging keys).
unsigned MapGLUTSpecialKey(int key);

// Records Shift and Ctrl (GLUT_ACTIVE_* bits) for HeldModifiers: GLUT
// answers glutGetModifiers only inside its input callbacks, so each of them
// records what it was told.
void CacheModifiers(int modifiers);
// MK_SHIFT_FLAG and MK_CONTROL_FLAG as the last input callback found them.
unsigned long HeldModifiers();

// The GLUT_ACTIVE_* bits once a key is pressed (down) or let go: GLUT tells
// the modifiers as they were before the key's own event, so a Shift or Ctrl
// key changes its own bit here. Other keys leave the bits as they are.
int ModifiersAfterKey(int modifiers, int specialKey, bool down);

// Mouse flag word bits.
enum : unsigned long {
    MK_SHIFT_FLAG = 0x04,
    MK_CONTROL_FLAG = 0x08,
    MK_LBUTTON_FLAG = 0x10,
    MK_RBUTTON_FLAG = 0x20,
    MK_MBUTTON_FLAG = 0x40,
};

// What the GLUT mouse callbacks keep between events.
struct SGLUTMouse {
    unsigned long flags = 0;    // the flag word of the last button event
    unsigned long buttons = 0;  // the buttons held
    CPoint pos{0, 0};           // the last motion point
};

// The modifiers (GLUT_ACTIVE_* bits) an input callback other than a button
// told: the motion that follows carries them with the held buttons.
void NoteMouseModifiers(SGLUTMouse& mouse, int modifiers);
// A button press (state 0) or release (state 1) from GLUT: rebuilds the flag
// word from the modifiers (GLUT_ACTIVE_* bits) and the held buttons and calls
// the view's handler. Buttons other than 0, 1 and 2 are ignored.
void MouseButtonEvent(SGLUTMouse& mouse, CGLView& view, int button, int state, int modifiers, int x,
                      int y);
// Active or passive motion: a new point goes to the view's OnMouseMove with
// the flag word of the last button event, its modifier bits as the last
// input callback told them.
void MouseMotionEvent(SGLUTMouse& mouse, CGLView& view, int x, int y);
// A wheel notch (direction +1 away from the user, -1 towards): 120 per notch
// to the view's OnMouseWheel.
void MouseWheelEvent(SGLUTMouse& mouse, CGLView& view, int direction, int modifiers, int x, int y);
// Delivers a key code as a press followed at once by a release, with the
// character it typed beside it.
void KeyEvent(CGLView& view, unsigned code, unsigned char typed = 0);
// The key-drag code of an arrow key, held from its press to its release:
// left 161 and right 162 turn a view, down 163 tilts it, up 164 plays the
// walk; 0 for any other key.
unsigned OrbitKeyCode(int key);
