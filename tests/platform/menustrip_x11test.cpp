// The real program under Xvfb: the window is the client area plus the menu
// strip, the strip is drawn in its top rows and the client area below.
#include "platform/MenuStrip.h"
#include "support/ProgramUnderTest.h"
#include "support/RunCommand.h"

#include <gtest/gtest.h>

// After gtest: Xlib's macros would clash with its names.
#include "support/X11Screen.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

long Field(std::string const& text, std::string const& name)
{
    size_t at = text.find(name);
    return at == std::string::npos ? -1 : std::strtol(text.c_str() + at + name.size(), nullptr, 10);
}

struct SPixel {
    int r, g, b;
    bool operator==(SPixel const& o) const { return r == o.r && g == o.g && b == o.b; }
};

// The part of a window that lies on the screen, read from the root window
// (a window partly off the screen cannot be read itself).
class WindowPixels {
public:
    WindowPixels(Display* x, Window window, int width, int height)
    {
        Window child;
        XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, 0, &m_originX, &m_originY, &child);
        m_left = std::max(0, m_originX);
        m_top = std::max(0, m_originY);
        int const w = std::min(width + m_originX, DisplayWidth(x, DefaultScreen(x))) - m_left;
        int const h = std::min(height + m_originY, DisplayHeight(x, DefaultScreen(x))) - m_top;
        if (w > 0 && h > 0)
            m_image = XGetImage(x, DefaultRootWindow(x), m_left, m_top, static_cast<unsigned>(w),
                                static_cast<unsigned>(h), AllPlanes, ZPixmap);
    }
    ~WindowPixels()
    {
        if (m_image)
            XDestroyImage(m_image);
    }
    WindowPixels(WindowPixels const&) = delete;
    WindowPixels& operator=(WindowPixels const&) = delete;

    bool Read() const { return m_image != nullptr; }
    // The first window row or column on the screen.
    int FirstRow() const { return m_top - m_originY; }
    int FirstColumn() const { return m_left - m_originX; }
    SPixel At(int x, int y) const
    {
        unsigned long const p = XGetPixel(m_image, x + m_originX - m_left, y + m_originY - m_top);
        return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
    }

private:
    XImage* m_image = nullptr;
    int m_originX = 0, m_originY = 0, m_left = 0, m_top = 0;
};

} // namespace

TEST(MenuStripWindow, TheStripTopsTheClientArea)
{
    Program morva(MORVA_BIN_DIR "/morva");
    ASSERT_TRUE(morva.Started());
    ASSERT_TRUE(morva.WaitForLine("GL_", std::chrono::seconds(60)));
    std::string const id = FindMainWindow();
    ASSERT_FALSE(id.empty());
    std::string const info = RunCommand("xwininfo -id " + id);
    int const width = static_cast<int>(Field(info, "Width: "));
    int const height = static_cast<int>(Field(info, "Height: "));
    EXPECT_EQ(width, 1024) << info;
    EXPECT_EQ(height, 768 + kMenuStripHeight) << info;
    Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    Window const window = std::strtoul(id.c_str(), nullptr, 10);
    // The first frame shown whole, strip and client area.
    ASSERT_TRUE(SyncedWindow(x, window, morva).Sync(std::chrono::seconds(60)));
    {
        WindowPixels const pixels(x, window, width, height);
        ASSERT_TRUE(pixels.Read());
        int const top = pixels.FirstRow(), left = pixels.FirstColumn();
        // The strip: one colour across its rows where no title is (its left
        // edge, right of the titles), a line below.
        SPixel const strip = pixels.At(width - 5, top + 1);
        for (int y : {top, 5, kMenuStripHeight - 2})
            for (int px : {left, width / 2, width - 1})
                EXPECT_EQ(pixels.At(px, y), strip) << px << "," << y;
        EXPECT_GT(strip.r, 200);  // a light grey
        EXPECT_NEAR(strip.r, strip.b, 8);
        EXPECT_FALSE(pixels.At(width / 2, kMenuStripHeight - 1) == strip);
        // Below it the program's own frame, which is not the strip.
        int differ = 0;
        for (int y = kMenuStripHeight; y < height - 1; y += 37)
            differ += !(pixels.At(width / 2, y) == strip);
        EXPECT_GT(differ, 0);
    }
    XCloseDisplay(x);

    EXPECT_TRUE(morva.Running());
}
