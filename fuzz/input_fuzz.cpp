// Random mouse, wheel, key-drag and focus events into the window GUI over
// four controls. Once every button is released and every key drag let go
// nothing stays captured, and every drag start gets exactly one finish.
#include "gui/DockablePanel.h"
#include "gui/GUIRectManager.h"
#include "gui/WindowsGUI.h"
#include "scene/MessageRouter.h"

#include <cstdint>
#include <vector>

namespace {

class CountingGenerator : public CSMouseMessageGenerator {
public:
    void AnyDragStart() override
    {
        if (open)
            __builtin_trap();  // a second start before the finish
        open = true;
        ++starts;
    }
    void AnyDragFinish() override
    {
        if (!open)
            __builtin_trap();  // a finish without a start
        open = false;
        ++finishes;
    }
    bool open = false;
    long starts = 0, finishes = 0;
};

class Control : public CSPanel {
public:
    Control(CGUIRect* parent, CRect const& r) : CSPanel("control", parent, r) {}
    bool GetMessageGenerator(CSMessageGenerator** out) override
    {
        *out = &generator;
        return true;
    }
    SString GetToolTip() override { return ""; }
    CountingGenerator generator;
};

struct World {
    CSMessageRouter router;
    CGUIRectManager gui;
    CSWindowsGUI wg;
    std::vector<Control*> controls;

    World()
    {
        gpMessageRouter = &router;
        gpGUIRectManager = &gui;
        gpWindowsGUI = &wg;
        gui.Init();
        // Four floating panels in a 256-pixel square, two controls in each
        // of the first two, one in each of the others; some overlap.
        CRect const places[] = {CRect(0, 0, 128, 128), CRect(100, 0, 256, 100), CRect(0, 140, 120, 256),
                                CRect(130, 130, 250, 250)};
        for (int i = 0; i < 4; ++i) {
            CSDockablePanel* panel = gui.panels[i];
            panel->flags = 0;
            panel->rect = places[i];
            int count = i < 2 ? 2 : 1;
            for (int c = 0; c < count; ++c) {
                auto* control = new Control(panel, CRect(c * 50, 0, c * 50 + 60, 90));
                panel->AddChild(control);
                controls.push_back(control);
            }
        }
        gui.ComputeLayout();
    }
    ~World()
    {
        gpWindowsGUI = nullptr;
        gpGUIRectManager = nullptr;
        gpMessageRouter = nullptr;
    }
    void CheckNothingCaptured()
    {
        if (wg.captured)
            __builtin_trap();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    World world;
    CSWindowsGUI& wg = world.wg;
    lMousePos = CPoint(-1, -1);  // each input starts from a fresh pointer
    for (size_t i = 0; i + 3 < size; i += 4) {
        uint8_t op = data[i], a = data[i + 1];
        CPoint pt(data[i + 2], data[i + 3]);
        switch (op % 8) {
        case 0:
            wg.OnMouseDown(static_cast<EMouseButton>(a % 3), a & 0x0C, pt);
            break;
        case 1:
            wg.OnMouseUp(static_cast<EMouseButton>(a % 3), pt);
            break;
        case 2:
            wg.OnMouseMove(a & 0x7C, pt);
            break;
        case 3:
            wg.OnMouseWheel(float(int(a) - 128), pt);
            break;
        case 4:
            wg.OnKeyDown(a % 2 ? 161u + a % 4 : a);
            break;
        case 5:
            wg.OnKeyUp(a % 2 ? 161u + a % 4 : a);
            break;
        case 6:
            wg.OnIdle();
            break;
        default:
            wg.OnFocusLost();
            break;
        }
    }
    // Let go of everything: every drag must be finished.
    for (unsigned k = 161; k <= 164; ++k)
        wg.OnKeyUp(k);
    for (int b = 0; b < 3; ++b)
        wg.OnMouseUp(static_cast<EMouseButton>(b), wg.mousePoint);
    world.CheckNothingCaptured();
    for (Control* control : world.controls)
        if (control->generator.open || control->generator.starts != control->generator.finishes)
            __builtin_trap();
    return 0;
}
