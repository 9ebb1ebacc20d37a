// Keys and mouse events from GLUT become the system's key codes and flag words.
#include "platform/GLUTInput.h"
#include "platform/GLView.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records every handler call as "name flags x y" (keys: "down/up code").
class RecordingView : public CGLView {
public:
    // In call order; the tests compare the entire list, so an extra, missing or reordered call
    // fails them as surely as a wrong value does.
    std::vector<std::string> calls;

    // The two arguments after the key code are dropped, so no test here depends on what the sender
    // passes in them.
    void OnKeyDown(unsigned key, unsigned, unsigned) override { Add("KeyDown " + std::to_string(key)); }
    void OnKeyUp(unsigned key, unsigned, unsigned) override { Add("KeyUp " + std::to_string(key)); }
    void OnLButtonDown(unsigned f, CPoint p) override { Mouse("LDown", f, p); }
    void OnLButtonUp(unsigned f, CPoint p) override { Mouse("LUp", f, p); }
    void OnRButtonDown(unsigned f, CPoint p) override { Mouse("RDown", f, p); }
    void OnRButtonUp(unsigned f, CPoint p) override { Mouse("RUp", f, p); }
    void OnMButtonDown(unsigned f, CPoint p) override { Mouse("MDown", f, p); }
    void OnMButtonUp(unsigned f, CPoint p) override { Mouse("MUp", f, p); }
    void OnMouseMove(unsigned f, CPoint p) override { Mouse("Move", f, p); }
    bool OnMouseWheel(unsigned f, short delta, CPoint p) override
    {
        // The signed delta becomes part of the name: a notch of -120 with flags 40 at (3, 4) is
        // recorded as "Wheel-120 40 3,4".
        Mouse("Wheel" + std::to_string(delta), f, p);
        return false;
    }

private:
    void Add(std::string s) { calls.push_back(std::move(s)); }
    void Mouse(std::string const& name, unsigned f, CPoint p)
    {
        // The flag word is written in decimal, so an expected string is the sum of its bits:
        // "LDown 20 10,20" is 16 for the left button plus 4 for Shift.
        Add(name + " " + std::to_string(f) + " " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
};

using Calls = std::vector<std::string>;

// Letters of either case share the capital's code, so 'a' and 'A' both give 65. Values such as
// '{', '`', 160 and 165 sit just outside the converted ranges and must come back unchanged.
TEST(KeyMap, CharactersBecomeKeyCodes)
{
    struct Case {
        unsigned char character;
        unsigned code;
    };
    // Characters 1, 8 and 12 give the codes that F1, F8 and F12 give below (128 plus the number),
    // but 9 breaks that run with 146. The arrow codes are not in step with 161 to 164 either: 162
    // gives 102 and 163 gives 101.
    const Case cases[] = {
        {'a', 65},  {'z', 90},   {'A', 65},   {'Z', 90},  {'0', 48},  {'9', 57},  {';', 59},
        {13, 13},   {27, 27},    {9, 146},    {32, 53},   {127, 147}, {1, 129},   {8, 136},
        {12, 140},  {13, 13},    {161, 100},  {162, 102}, {163, 101}, {164, 103}, {160, 160},
        {165, 165}, {255, 255},  {'{', 123},  {'`', 96},
    };
    for (Case const& c : cases)
        EXPECT_EQ(MapGLUTKey(c.character), c.code) << "character " << int(c.character);
}

// A result of 0 stands for a key with no code. The arrows must give the same 100 to 103 as
// characters 161 to 164 do above.
TEST(KeyMap, SpecialKeysBecomeKeyCodesOrNothing)
{
    struct Case {
        int key;
        unsigned code;
    };
    const Case cases[] = {
        {GLUT_KEY_F1, 129},  {GLUT_KEY_F8, 136},     {GLUT_KEY_F12, 140},   {GLUT_KEY_LEFT, 100},
        {GLUT_KEY_UP, 101},  {GLUT_KEY_RIGHT, 102},  {GLUT_KEY_DOWN, 103},  {GLUT_KEY_PAGE_UP, 0},
        {GLUT_KEY_HOME, 0},  {GLUT_KEY_INSERT, 0},   {GLUT_KEY_SHIFT_L, 0}, {GLUT_KEY_CTRL_R, 0},
    };
    for (Case const& c : cases)
        EXPECT_EQ(MapGLUTSpecialKey(c.key), c.code) << "special key " << c.key;
}

// One KeyEvent call delivers both halves, so the caller makes no second call for the release.
TEST(KeyMap, EveryKeyIsADownThenAnUp)
{
    RecordingView view;
    KeyEvent(view, MapGLUTKey('a'));
    EXPECT_EQ(view.calls, (Calls{"KeyDown 65", "KeyUp 65"}));
}

TEST(MouseFlags, PressDragReleaseWithShift)
{
    RecordingView view;
    // Carries the held buttons, modifiers and last point from one event to the next, so each event
    // of a sequence must be given the same object.
    SGLUTMouse mouse;
    MouseButtonEvent(mouse, view, GLUT_LEFT_BUTTON, GLUT_DOWN, GLUT_ACTIVE_SHIFT, 10, 20);
    MouseMotionEvent(mouse, view, 11, 20);
    // Motion keeps the flag word of the last button event, even with shift let go.
    MouseMotionEvent(mouse, view, 12, 21);
    // The release is sent with its own button's bit already gone: 20 loses 16 and leaves 4, the
    // Shift reported with it.
    MouseButtonEvent(mouse, view, GLUT_LEFT_BUTTON, GLUT_UP, GLUT_ACTIVE_SHIFT, 12, 21);
    MouseMotionEvent(mouse, view, 13, 21);
    EXPECT_EQ(view.calls, (Calls{"LDown 20 10,20", "Move 20 11,20", "Move 20 12,21", "LUp 4 12,21",
                                 "Move 4 13,21"}));
}

// Left is 16, right 32, middle 64, Shift 4 and Ctrl 8. Buttons accumulate across events while the
// modifiers are replaced by each one: the middle press gives 16 + 32 + 64 + 8 = 120.
TEST(MouseFlags, ButtonsAndModifiersCombine)
{
    RecordingView view;
    SGLUTMouse mouse;
    MouseButtonEvent(mouse, view, GLUT_LEFT_BUTTON, GLUT_DOWN, 0, 1, 1);
    MouseButtonEvent(mouse, view, GLUT_RIGHT_BUTTON, GLUT_DOWN, 0, 1, 1);
    MouseButtonEvent(mouse, view, GLUT_MIDDLE_BUTTON, GLUT_DOWN, GLUT_ACTIVE_CTRL, 1, 1);
    // Alt has no bit in the flag word: right 32, middle 64 and Ctrl 8 make the 104 expected.
    MouseButtonEvent(mouse, view, GLUT_LEFT_BUTTON, GLUT_UP, GLUT_ACTIVE_CTRL | GLUT_ACTIVE_ALT, 1, 1);
    MouseButtonEvent(mouse, view, GLUT_RIGHT_BUTTON, GLUT_UP, GLUT_ACTIVE_SHIFT | GLUT_ACTIVE_CTRL, 1, 1);
    MouseButtonEvent(mouse, view, GLUT_MIDDLE_BUTTON, GLUT_UP, 0, 1, 1);
    EXPECT_EQ(view.calls, (Calls{"LDown 16 1,1", "RDown 48 1,1", "MDown 120 1,1", "LUp 104 1,1",
                                 "RUp 76 1,1", "MUp 0 1,1"}));
}

TEST(MouseFlags, UnknownButtonsAndRepeatedPointsSendNothing)
{
    RecordingView view;
    SGLUTMouse mouse;
    // The first motion at the start point (0, 0) is no move.
    MouseMotionEvent(mouse, view, 0, 0);
    MouseButtonEvent(mouse, view, GLUT_LEFT_BUTTON, GLUT_DOWN, 0, 5, 5);
    // Buttons 3 and up (wheel notches without a wheel handler, extra
    // buttons) change neither the held buttons nor the flag word.
    MouseButtonEvent(mouse, view, 3, GLUT_DOWN, GLUT_ACTIVE_SHIFT, 5, 5);
    MouseButtonEvent(mouse, view, 7, GLUT_UP, GLUT_ACTIVE_SHIFT, 5, 5);
    MouseMotionEvent(mouse, view, 6, 5);
    // The same point a second time: only one "Move 16 6,5" may be recorded.
    MouseMotionEvent(mouse, view, 6, 5);
    EXPECT_EQ(view.calls, (Calls{"LDown 16 5,5", "Move 16 6,5"}));
    // Still the left button alone: neither the press of button 3 nor the release of button 7, both
    // with Shift, left a trace.
    EXPECT_EQ(mouse.buttons, 16u);
}

TEST(MouseFlags, WheelNotchesAre120WithTheHeldFlags)
{
    RecordingView view;
    SGLUTMouse mouse;
    MouseWheelEvent(mouse, view, 1, 0, 3, 4);
    MouseButtonEvent(mouse, view, GLUT_RIGHT_BUTTON, GLUT_DOWN, 0, 3, 4);
    // The notch takes its modifiers from its own event and the buttons from the held state: 32 + 8
    // = 40.
    MouseWheelEvent(mouse, view, -1, GLUT_ACTIVE_CTRL, 3, 4);
    EXPECT_EQ(view.calls, (Calls{"Wheel120 0 3,4", "RDown 32 3,4", "Wheel-120 40 3,4"}));
}

} // namespace

namespace {

// GLUT tells the modifiers as they stood before a key's own event: a Shift or
// Ctrl key changes its own bit, any other key none.
TEST(MouseFlags, AModifierKeyChangesItsOwnBit)
{
    // Both before and after are GLUT's modifier bits, not the flag word the view receives.
    struct Case {
        int before, key;
        bool down;
        int after;
    };
    int const shift = GLUT_ACTIVE_SHIFT, ctrl = GLUT_ACTIVE_CTRL, alt = GLUT_ACTIVE_ALT;
    Case const cases[] = {
        {0, GLUT_KEY_SHIFT_L, true, shift},
        {0, GLUT_KEY_SHIFT_R, true, shift},
        {shift, GLUT_KEY_SHIFT_L, false, 0},
        {ctrl, GLUT_KEY_SHIFT_R, true, ctrl | shift},
        {0, GLUT_KEY_CTRL_L, true, ctrl},
        {ctrl | shift, GLUT_KEY_CTRL_R, false, shift},
        {alt, GLUT_KEY_CTRL_L, true, alt | ctrl},
        {shift, GLUT_KEY_F1, true, shift},
        {ctrl, GLUT_KEY_LEFT, false, ctrl},
        {0, GLUT_KEY_ALT_L, true, 0},
    };
    // The Alt row expects 0 to stay 0, while the row that starts with Alt set must keep it when
    // Ctrl is added.
    for (Case const& c : cases)
        EXPECT_EQ(ModifiersAfterKey(c.before, c.key, c.down), c.after)
            << "key " << c.key << (c.down ? " down" : " up") << " after " << c.before;
}

// A key event between two drags tells the keys let go: the moves after it,
// and so the GUI's key state, no longer carry those of the last release.
TEST(MouseFlags, KeysToldByAKeyEventReachTheMotionThatFollows)
{
    RecordingView view;
    SGLUTMouse mouse;
    MouseButtonEvent(mouse, view, GLUT_LEFT_BUTTON, GLUT_DOWN, GLUT_ACTIVE_CTRL, 1, 1);
    MouseButtonEvent(mouse, view, GLUT_LEFT_BUTTON, GLUT_UP, GLUT_ACTIVE_CTRL, 1, 1);
    MouseMotionEvent(mouse, view, 2, 1);
    // Ctrl going up turns GLUT's Ctrl bit into 0, so the next move carries 0 where the last one
    // carried 8.
    NoteMouseModifiers(mouse, ModifiersAfterKey(GLUT_ACTIVE_CTRL, GLUT_KEY_CTRL_L, false));
    MouseMotionEvent(mouse, view, 3, 1);
    NoteMouseModifiers(mouse, ModifiersAfterKey(0, GLUT_KEY_SHIFT_L, true));
    MouseMotionEvent(mouse, view, 4, 1);
    MouseButtonEvent(mouse, view, GLUT_RIGHT_BUTTON, GLUT_DOWN, GLUT_ACTIVE_SHIFT, 4, 1);
    // Clears only the modifiers: the word falls from 36 to 32 because the right button is still
    // held.
    NoteMouseModifiers(mouse, 0);
    MouseMotionEvent(mouse, view, 5, 1);
    EXPECT_EQ(view.calls, (Calls{"LDown 24 1,1", "LUp 8 1,1", "Move 8 2,1", "Move 0 3,1", "Move 4 4,1",
                                 "RDown 36 4,1", "Move 32 5,1"}));
}

} // namespace
