/*
 * Turns GLUT's key, button, motion and wheel events into key codes and flag words and hands them
 * to the view's handlers. A button event rebuilds the flag word that later motion carries, and
 * NoteMouseModifiers refreshes its modifier bits between clicks. The word behind HeldModifiers is
 * kept apart: CacheModifiers overwrites it, and the mouse functions here leave it alone.
 */
#include "platform/GLUTInput.h"

#include "platform/GLView.h"

#include <GL/freeglut.h>

unsigned MapGLUTKey(unsigned char c)
{
    if (c >= 'a' && c <= 'z')
        return c - 32u;
    // Tab is 9 and would fall into the 1 to 12 range below, giving 137, so this switch has to come
    // first to give 146.
    switch (c) {
    case 127: return 147;
    case 32: return 53;
    case 9: return 146;
    default: break;
    }
    if (c >= 1 && c <= 12)
        return c + 128u;
    switch (c) {
    case 161: return 100;
    case 162: return 102;
    case 163: return 101;
    case 164: return 103;
    default: return c;
    }
}

unsigned MapGLUTSpecialKey(int key)
{
    // GLUT numbers F1 to F12 from 1 to 12, so F5 gives 133.
    if (key >= GLUT_KEY_F1 && key <= GLUT_KEY_F12)
        return 128u + static_cast<unsigned>(key);
    switch (key) {
    case GLUT_KEY_LEFT:
    case GLUT_KEY_UP:
    case GLUT_KEY_RIGHT:
    case GLUT_KEY_DOWN:
        return static_cast<unsigned>(key);
    default:
        return 0;
    }
}

namespace {

unsigned long ModifierFlags(int modifiers)
{
    unsigned long flags = 0;
    if (modifiers & GLUT_ACTIVE_SHIFT)
        flags |= MK_SHIFT_FLAG;
    if (modifiers & GLUT_ACTIVE_CTRL)
        flags |= MK_CONTROL_FLAG;
    return flags;
}

unsigned long g_heldModifiers = 0;

} // namespace

void CacheModifiers(int modifiers) { g_heldModifiers = ModifierFlags(modifiers); }

unsigned long HeldModifiers() { return g_heldModifiers; }

int ModifiersAfterKey(int modifiers, int specialKey, bool down)
{
    // With Ctrl held, a Shift press comes in as Ctrl alone and goes out as both; letting Shift go
    // clears just the Shift bit.
    int bit = 0;
    switch (specialKey) {
    case GLUT_KEY_SHIFT_L:
    case GLUT_KEY_SHIFT_R: bit = GLUT_ACTIVE_SHIFT; break;
    case GLUT_KEY_CTRL_L:
    case GLUT_KEY_CTRL_R: bit = GLUT_ACTIVE_CTRL; break;
    default: return modifiers;
    }
    return down ? modifiers | bit : modifiers & ~bit;
}

void NoteMouseModifiers(SGLUTMouse& mouse, int modifiers)
{
    mouse.flags = ModifierFlags(modifiers) | mouse.buttons;
}

void MouseButtonEvent(SGLUTMouse& mouse, CGLView& view, int button, int state, int modifiers, int x,
                      int y)
{
    unsigned long mask;
    switch (button) {
    case GLUT_LEFT_BUTTON: mask = MK_LBUTTON_FLAG; break;
    case GLUT_MIDDLE_BUTTON: mask = MK_MBUTTON_FLAG; break;
    case GLUT_RIGHT_BUTTON: mask = MK_RBUTTON_FLAG; break;
    default: return;
    }
    if (state == GLUT_DOWN)
        mouse.buttons |= mask;
    else if (state == GLUT_UP)
        mouse.buttons &= ~mask;
    // The buttons change first, so a press carries its own bit and a release no longer does: left
    // with Ctrl gives 0x18 going down and 0x08 coming up.
    mouse.flags = ModifierFlags(modifiers) | mouse.buttons;

    unsigned flags = static_cast<unsigned>(mouse.flags);
    CPoint point(x, y);
    bool down = state == GLUT_DOWN;
    switch (button) {
    case GLUT_LEFT_BUTTON:
        down ? view.OnLButtonDown(flags, point) : view.OnLButtonUp(flags, point);
        break;
    case GLUT_MIDDLE_BUTTON:
        down ? view.OnMButtonDown(flags, point) : view.OnMButtonUp(flags, point);
        break;
    default:
        down ? view.OnRButtonDown(flags, point) : view.OnRButtonUp(flags, point);
        break;
    }
}

void MouseMotionEvent(SGLUTMouse& mouse, CGLView& view, int x, int y)
{
    CPoint point(x, y);
    // A repeated point is dropped even if the flags have changed since.
    if (point == mouse.pos)
        return;
    mouse.pos = point;
    view.OnMouseMove(static_cast<unsigned>(mouse.flags), point);
}

void MouseWheelEvent(SGLUTMouse& mouse, CGLView& view, int direction, int modifiers, int x, int y)
{
    if (direction == 0)
        return;
    // Built for this call alone; mouse.flags stays as it was for the next motion.
    unsigned flags = static_cast<unsigned>(ModifierFlags(modifiers) | mouse.buttons);
    view.OnMouseWheel(flags, static_cast<short>(direction > 0 ? 120 : -120), CPoint(x, y));
}

void KeyEvent(CGLView& view, unsigned code, unsigned char typed)
{
    // Set before the press so its handler can read it, and cleared before the release so no later
    // key finds a stale character.
    view.m_typedChar = typed;
    view.OnKeyDown(code, 0, 0);
    view.m_typedChar = 0;
    view.OnKeyUp(code, 0, 0);
}

unsigned OrbitKeyCode(int key)
{
    switch (key) {
    case GLUT_KEY_LEFT:
        return 161;
    case GLUT_KEY_RIGHT:
        return 162;
    case GLUT_KEY_DOWN:
        return 163;
    case GLUT_KEY_UP:
        return 164;
    default:
        return 0;
    }
}
