// The number boxes beside the brush bars: a click starts typing, and while
// a box takes text no key reaches a shortcut (the window's keyboard table,
// the menu manager's keys or the menu strip's accelerators); Enter sets the
// value through the slider, within its range, and Escape leaves it.
#include "app/AppMgr.h"
#include "app/ToolManager.h"
#include "gui/ModalMgr.h"
#include "gui/PanelContents.h"
#include "gui/SliderControls.h"
#include "gui/WindowsGUI.h"
#include "mesh/ImagePaintBox.h"
#include "platform/GLUTInput.h"
#include "platform/MenuStrip.h"
#include "platform/Services.h"

#include "gui/GuiAppTest.h"
#include "support/TraceRecorder.h"

#include <GL/freeglut.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

class NumberBox : public GuiAppTest {
protected:
    void SetUp() override
    {
        GuiAppTest::SetUp();
        gAppMgr->BuildMenu();
        // The application manager's Init would register it.
        if (!gpMessageRouter->LookupListener("PaintBox"))
            gpPaintBox->Register();
        for (int i = 0; i < gui->panelCount && !brush; ++i)
            brush = dynamic_cast<CSBrushPanel*>(Panel(i));
        ASSERT_NE(brush, nullptr);
        ASSERT_NE(brush->sizeSlider->box, nullptr);
    }
    void TearDown() override
    {
        CModalMgr::Get()->textControl = nullptr;
        GuiAppTest::TearDown();
    }

    // A click in the middle of the box, through the window's dispatcher.
    void ClickBox()
    {
        CRect const r = brush->sizeSlider->box->GetRect();
        CPoint const c((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        gpWindowsGUI->OnMouseDown(MOUSE_LEFT, MF_LEFT, c);
        gpWindowsGUI->OnMouseUp(MOUSE_LEFT, c);
    }
    // Keys as the window delivers them: letters as upper-case codes with
    // the typed character beside them; "^d" is Ctrl+D, offered to the menu
    // strip first as the window shell does.
    void Type(std::string const& keys)
    {
        CMenuStrip strip(*MainMenu(), [](unsigned tag, int code, void* extra) {
            return MenuMgr_OnCmdMsg(tag, code, extra, nullptr);
        }, [](char const* text) { return int(std::strlen(text)) * 8; }, [] {});
        for (size_t i = 0; i < keys.size(); ++i) {
            if (keys[i] == '^') {
                auto const control = static_cast<unsigned char>(keys[++i] - 'a' + 1);
                if (!strip.OnKeyboard(control, GLUT_ACTIVE_CTRL))
                    Key(MapGLUTKey(control), control);
                continue;
            }
            char const c = keys[i];
            Key(c >= 'a' && c <= 'z' ? unsigned(c - 'a' + 'A') : unsigned(static_cast<unsigned char>(c)),
                static_cast<unsigned char>(c));
        }
    }
    void Key(unsigned key, unsigned typed)
    {
        gpWindowsGUI->OnKeyDown(key, typed);
        gpWindowsGUI->OnKeyUp(key);
    }
    float Size() const { return gpPaintBox->brushes[0].y; }
    int HiddenPanels()
    {
        int n = 0;
        for (int i = 0; i < gui->panelCount; ++i)
            n += gui->GetHidePanel(i);
        return n;
    }

    CSBrushPanel* brush = nullptr;
};

TEST_F(NumberBox, TypedTextSetsTheBrushSizeAndNoKeyRunsAShortcut)
{
    constexpr unsigned kEnter = 13, kEscape = 27, kBackspace = 136;
    struct Case {
        char const* name;
        char const* typed;
        unsigned last;  // Enter or Escape
        float size;     // the brush size after it
    };
    // The box starts as "8", the default size; Backspace empties it first.
    Case const cases[] = {
        {"valid", "12", kEnter, 12.0f},
        {"not a number", "abc", kEnter, 8.0f},
        {"past the bar's end", "1e9", kEnter, 64.0f},
        {"empty", "", kEnter, 8.0f},
        {"a number then Escape", "20", kEscape, 8.0f},
        {"a leading number", "16cm", kEnter, 16.0f},
        {"Ctrl+D, Ctrl+F and Ctrl+Z inside", "2^d^f^z4", kEnter, 24.0f},
    };
    for (Case const& c : cases) {
        gpPaintBox->brushes[0].y = 8.0f;
        E_TOOL const tool = gpToolManager->selectedTool;
        int const hidden = HiddenPanels();
        ClickBox();
        ASSERT_EQ(CModalMgr::Get()->textControl, brush->sizeSlider->box) << c.name;
        EXPECT_EQ(CModalMgr::Get()->text, "8") << c.name;
        TraceRecorder trace;
        Key(kBackspace, 0);
        Type(c.typed);
        Key(c.last, 0);
        EXPECT_EQ(CModalMgr::Get()->textControl, nullptr) << c.name;
        EXPECT_FLOAT_EQ(Size(), c.size) << c.name;
        // No shortcut: the tool, the panels and the commands sent.
        EXPECT_EQ(gpToolManager->selectedTool, tool) << c.name;
        EXPECT_EQ(HiddenPanels(), hidden) << c.name;
        int const sent = trace.Count("Command: ");
        EXPECT_EQ(sent, c.size != 8.0f ? 1 : 0) << c.name;
        EXPECT_EQ(trace.Count("Command: !PaintBox:SetPaintBrush:"), sent) << c.name;
        EXPECT_EQ(trace.Asserts(), 0) << c.name;
    }
}

TEST_F(NumberBox, ATypedValueIsSentWithinTheBarsEnds)
{
    // The command a box sends carries the value the bar can reach, not the
    // typed one: the receiver is not trusted to bound it.
    struct Case {
        char const* name;
        CSSliderControl* slider;
        char const* typed;
        char const* command; // the command's name
        size_t field;        // which of its numbers the slider sets
        float sent;
    } const cases[] = {
        {"size in range", brush->sizeSlider, "12", "SetPaintBrush:", 1, 12.0f},
        {"size past the end", brush->sizeSlider, "1e9", "SetPaintBrush:", 1, 64.0f},
        {"size below the start", brush->sizeSlider, "-30", "SetPaintBrush:", 1, 0.0f},
        {"intensity in range", brush->intensitySlider, "40", "SetPaintBrush:", 0, 0.4f},
        {"intensity past the end", brush->intensitySlider, "250", "SetPaintBrush:", 0, 1.0f},
        {"intensity below the start", brush->intensitySlider, "-40", "SetPaintBrush:", 0, 0.0f},
        {"pinch past the end", brush->pinchSlider, "300", "SetWarpPinch:", 0, 1.0f},
        {"pinch below the start", brush->pinchSlider, "-5", "SetWarpPinch:", 0, 0.0f},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.slider->box, nullptr);
        TraceRecorder trace;
        c.slider->box->SetText(c.typed);
        std::vector<std::string> sent;
        for (std::string const& line : trace.Lines())
            if (line.find("Command: !PaintBox:") != std::string::npos)
                sent.push_back(line);
        ASSERT_FALSE(sent.empty());
        for (std::string const& line : sent) {
            size_t const at = line.find(c.command);
            ASSERT_NE(at, std::string::npos) << line;
            std::vector<float> numbers;
            for (char const* p = line.c_str() + at + std::strlen(c.command);;) {
                char* end = nullptr;
                numbers.push_back(std::strtof(p, &end));
                ASSERT_NE(end, p) << line;
                if (*end != ',')
                    break;
                p = end + 1;
            }
            ASSERT_GT(numbers.size(), c.field) << line;
            EXPECT_NEAR(numbers[c.field], c.sent, 1e-4f) << line;
        }
    }
}

TEST_F(NumberBox, HidesWithItsSliderAndTakesNoTextThen)
{
    brush->sizeSlider->hidden = true;
    ClickBox();
    EXPECT_EQ(CModalMgr::Get()->textControl, nullptr);
    brush->sizeSlider->hidden = false;
}

} // namespace
