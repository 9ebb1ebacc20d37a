// Ctrl, Shift and Ctrl+Shift held from before a press, in the real window:
// each tool row whose alternative for the keys differs from it runs that
// alternative, and the plain drag after it runs the current tool again. The
// trace names the tool each drag ran. Tools are chosen with the program's
// tool keys and items in the Groups panel, never with a key held.
#include <gtest/gtest.h>

// After gtest: Xlib's macros would clash with its names.
#include "support/EndToEndScene.h"

#include <string>

namespace {

struct ToolRow {
    char const* choose;  // the tool keys that make the row current, from Select
    char const* name;
    // The tools of Ctrl, Shift and Ctrl+Shift.
    char const* ctrl;
    char const* shift;
    char const* both;
    // What a drag of the row or its alternatives leaves: nothing the next
    // drag depends on; the mesh deselected (Select), so it is chosen again;
    // a new item and the follow-up tool current (the creation tools), so
    // the tool is chosen again and the row comes last.
    enum { kStays, kDeselects, kCreates } leaves;
};

constexpr auto kStays = ToolRow::kStays, kDeselects = ToolRow::kDeselects, kCreates = ToolRow::kCreates;

// The rows the tool keys reach, tried with a quad mesh selected. Create
// Bone and Sketch, the curve rows, the pickers and Pan have no key.
ToolRow const kRows[] = {
    {"e", "Select", "Create Line", "Create Loft", "Create Lathe", kCreates},
    {"e c", "Create Lathe", "Create Line", "Create Loft", "Create Lathe", kCreates},
    {"e c c", "Create Line", "Create Line", "Create Loft", "Create Lathe", kCreates},
    {"e c c c", "Create Loft", "Create Line", "Create Loft", "Create Lathe", kCreates},
    {"e d", "Add Curve", "Rotate", "Move", "Scale", kStays},
    {"e t", "Move", "Rotate", "Move", "Scale", kStays},
    {"e t t", "Rotate", "Rotate", "Move", "Scale", kStays},
    {"e t t t", "Scale", "Rotate", "Move", "Scale", kStays},
    // Draw Details needs a curve: with none it falls back to Select.
    {"e w", "Widgit Move", "Widgit Rotate", "Widgit Move", "Select", kDeselects},
    {"e w w", "Widgit Rotate", "Widgit Rotate", "Widgit Move", "Select", kDeselects},
    {"e b", "Paint Brush", "Pick Colour", "Smooth Brush", "Pick Material", kStays},
    {"e b b", "Smooth Brush", "Pick Colour", "Smooth Brush", "Pick Material", kStays},
    {"e v", "Orbit", "Orbit", "Pan", "Zoom", kStays},
    {"e v v", "Zoom", "Orbit", "Pan", "Zoom", kStays},
    {"e g", "Warp Add", "Warp Size", "Warp Smooth", "Warp Pinch", kStays},
    {"e g g", "Warp Sub", "Warp Size", "Warp Smooth", "Warp Pinch", kStays},
    {"e g g g", "Warp Smooth", "Warp Size", "Warp Smooth", "Warp Pinch", kStays},
    {"e g g g g", "Warp Size", "Warp Size", "Warp Smooth", "Warp Pinch", kStays},
    {"e g g g g g", "Warp Pinch", "Warp Size", "Warp Smooth", "Warp Pinch", kStays},
    {"e g g g g g g", "Warp Inflate", "Warp Size", "Warp Smooth", "Warp Pinch", kStays},
    {"e g g g g g g g", "Warp Deflate", "Warp Size", "Warp Smooth", "Warp Pinch", kStays},
    {"e g g g g g g g g", "Warp Flatten", "Warp Size", "Warp Smooth", "Warp Pinch", kStays},
    {"e g g g g g g g g g", "Warp Flatten Local", "Warp Size", "Warp Smooth", "Warp Pinch", kStays},
    {"e g g g g g g g g g g", "Warp Noise", "Warp Size", "Warp Smooth", "Warp Pinch", kStays},
};

class PressKeysWindow : public EndToEndSceneFlow {
protected:
    // The row's tool, and for the rows that work on it the mesh selected
    // in the Groups panel.
    void Choose(ToolRow const& row)
    {
        if (row.leaves != kCreates)
            Click({30, 127});
        Xdo("key --window " + id + " " + row.choose);
        Sync();
    }
    // A short drag in the Top view, away from the items, with the keys
    // (xdotool's names, "" for none) held from before the press to after
    // the release; the tool the drag ran, as traced. The keys go down and
    // up with the pointer off the window, which then hears nothing of them
    // but from the buttons' events.
    std::string DragWith(std::string const& keys)
    {
        ClientPoint const from = endtoend::InView(EView::Top, 0.2, 0.25);
        auto const at = [this](int px, int py) {
            return " mousemove --window " + id + " " + std::to_string(px) + " " +
                   std::to_string(py + kMenuStripHeight);
        };
        std::string const off = " mousemove " + std::to_string(DisplayWidth(x, DefaultScreen(x)) - 1) + " " +
                                std::to_string(DisplayHeight(x, DefaultScreen(x)) - 1);
        std::string const down = keys.empty() ? "" : off + " keydown " + keys;
        std::string const up = keys.empty() ? "" : off + " keyup " + keys + at(from.x + 12, from.y + 6);
        // One run of xdotool: the moves to the press carry what the last
        // button event said of the keys.
        Xdo(down + at(from.x - 6, from.y - 6) + at(from.x, from.y) + " mousedown 1" + at(from.x + 12, from.y + 6) +
            " mouseup 1" + up);
        Sync();
        return TracedDrag();
    }
    // The tool named by the next drag's trace line.
    std::string TracedDrag()
    {
        if (!WaitForTrace("Drag: ", 20))
            return "(no drag traced)";
        std::string const& out = morva->Output();
        size_t const at = out.rfind("Drag: ") + 6;
        return out.substr(at, out.find('\n', at) - at);
    }
};

} // namespace

TEST_F(PressKeysWindow, KeysHeldFromBeforeThePressChooseTheToolAndThePlainDragAfterRunsTheCurrentOne)
{
    struct Held {
        char const* keys;
        char const* ToolRow::*runs;
    };
    Held const helds[] = {{"ctrl", &ToolRow::ctrl}, {"shift", &ToolRow::shift}, {"ctrl+shift", &ToolRow::both}};
    // A quad mesh about the origin.
    ASSERT_NO_FATAL_FAILURE(StartOn(SpindleScript(0.0f, -1.2f, 2.4f, 0.6f) + "!Misc:Mesh:Convert\n"));
    // The creation rows add items: they come last, after the others' turns.
    for (bool creation : {false, true})
        for (ToolRow const& row : kRows) {
            if ((row.leaves == kCreates) != creation)
                continue;
            SCOPED_TRACE(row.name);
            bool const again = row.leaves != kStays;
            if (!again)
                Choose(row);
            for (Held const& held : helds) {
                std::string const runs = row.*held.runs;
                if (runs == row.name)
                    continue;
                SCOPED_TRACE(held.keys);
                if (again)
                    Choose(row);
                EXPECT_EQ(DragWith(held.keys), runs);
                if (again)
                    Choose(row);
                EXPECT_EQ(DragWith(""), row.name) << "after a drag with " << held.keys;
            }
        }
    EXPECT_EQ(morva->Output().find("Assert:"), std::string::npos);
}
