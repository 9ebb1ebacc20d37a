// The whole GUI in the real program under Xvfb: the menu strip, the seven
// docked panels and the views, hidden and shown by their keys, a panel
// floated and docked again by its title bar, and a layer cell clicked.
#include "platform/MenuStrip.h"
#include "render/BitmapFile.h"
#include "tools/resgen/Skin.h"

#include <gtest/gtest.h>

// After gtest: Xlib's macros would clash with its names.
#include "support/ProgramWindow.h"

#include <functional>
#include <vector>

namespace {

unsigned long Rgb(Rgba c) { return (unsigned long)(c.r) << 16 | (unsigned long)(c.g) << 8 | c.b; }

// Palette entry i of the generated skin the program reads: the first texels
// of its top row (rows are stored bottom up, blue first).
unsigned long SkinPalette(int i)
{
    CBitmapFile skin(MORVA_RESOURCE_DIR "/GUI.BMP");
    if (!skin.GetData() || skin.GetWidth() <= i)
        return 0x1000000;  // matches no pixel
    unsigned char const* t = skin.GetData() + size_t(skin.GetHeight() - 1) * size_t(skin.GetStride()) + 3 * i;
    return (unsigned long)(t[2]) << 16 | (unsigned long)(t[1]) << 8 | t[0];
}

struct Probe {
    char const* what;
    int x, y;  // in the client area, below the strip
};

// Points of each docked panel that no control covers (start-up layout:
// layers and groups on the left, the other five down the right edge).
Probe const kFreePanelPoints[] = {
    {"tools", 986, 10},   {"object", 990, 260}, {"material", 998, 283}, {"colour", 1000, 400},
    {"brush", 1000, 700}, {"layers", 80, 95},   {"groups", 100, 110},
};
const Probe kGroupsTree{"groups tree", 80, 300};
const Probe kView{"view", 500, 300};
// The object panel's name field; with the panel hidden, the material
// panel moves up over it.
const Probe kNameField{"name field", 995, 101};
// Layer 2's cell in the layers panel's grid.
const Probe kLayerCell{"layer cell", 35, 42};

class GuiWindow : public ProgramWindow {
protected:
    // The pointer rests over the views, so that no tooltip covers a probe.
    void PointerOff() { PointerAt(500, 420); }
    void Key(char const* key)
    {
        Keys(key);
        PointerOff();
    }
    bool Shows(Probe const& p, std::function<bool(unsigned long)> const& test)
    {
        unsigned long last = 0;
        bool const ok = PixelShows(p.x, p.y + kMenuStripHeight, test, &last);
        if (!ok)
            ADD_FAILURE() << p.what << " at (" << p.x << ", " << p.y << ") shows " << std::hex << last;
        return ok;
    }
    unsigned long Read(Probe const& p)
    {
        std::vector<unsigned long> const pixel = GrabWindowArea(x, window, 1, 1, p.y + kMenuStripHeight, p.x);
        return pixel.empty() ? 0 : pixel[0];
    }

    std::function<bool(unsigned long)> const isFill = Near(Rgb(kPanelFill), 0);
    std::function<bool(unsigned long)> const isView = Near(SkinPalette(1));
};

TEST_F(GuiWindow, FirstFrameShowsTheStripPanelsAndViews)
{
    PointerOff();
    // The strip: light grey across the top rows, right of its titles.
    unsigned long strip = 0;
    EXPECT_TRUE(PixelShows(1010, kMenuStripHeight / 4,
                           [](unsigned long p) { return (p & 255) > 200 && ((p >> 16) & 255) > 200; }, &strip))
        << std::hex << strip;
    for (auto const& p : kFreePanelPoints)
        Shows(p, isFill);
    Shows(kGroupsTree, Near(0x000000, 0));
    Shows(kView, isView);
    EXPECT_TRUE(morva->Running());
}

TEST_F(GuiWindow, KeysHideAndShowPanels)
{
    PointerOff();
    ASSERT_TRUE(Shows(kFreePanelPoints[0], isFill));
    // Tab hides every panel: the views take their place.
    Key("Tab");
    for (auto const& p : kFreePanelPoints)
        Shows(p, Not(isFill));
    Shows(kGroupsTree, Not(Near(0x000000, 0)));
    Key("Tab");
    for (auto const& p : kFreePanelPoints)
        Shows(p, isFill);

    // F2 hides the object panel; the material panel moves up.
    Shows(kNameField, Near(SkinPalette(11)));
    Key("F2");
    Shows(kNameField, isFill);
    Key("F2");
    Shows(kNameField, Near(SkinPalette(11)));
}

TEST_F(GuiWindow, LayersPanelFloatsAndDocksAndItsCellsToggle)
{
    int const y = kMenuStripHeight;
    PointerOff();
    // The panels' fill first: before the first frame the window is black,
    // which the tree's area and an unread cell would match too.
    ASSERT_TRUE(Shows(kFreePanelPoints[5], isFill));
    ASSERT_TRUE(Shows(kGroupsTree, Near(0x000000, 0)));
    unsigned long const shown = Read(kLayerCell);

    // A click on a layer cell hides the layer (a darker cell); a second
    // click shows it again.
    Click(kLayerCell.x, kLayerCell.y + y);
    PointerOff();
    Shows(kLayerCell, Not(Near(shown, 0)));
    Click(kLayerCell.x, kLayerCell.y + y);
    PointerOff();
    Shows(kLayerCell, Near(shown, 0));

    // Dropped in the middle of the views, the layers panel floats there
    // and the groups panel moves up into its place.
    Drag(6, y + 6, 500, y + 300);
    PointerOff();
    Shows({"floating layers", 574, 389}, isFill);
    Shows({"groups moved up", 80, 60}, Near(0x000000, 0));
    // Dragged past the left edge, it docks again.
    Drag(500, y + 300, 0, y + 300);
    PointerOff();
    Shows({"floating layers", 574, 389}, Not(isFill));
    Shows({"layers docked", 80, 95}, isFill);
    EXPECT_TRUE(morva->Running());
}

} // namespace
