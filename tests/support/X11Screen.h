// The running program's window as the X server shows it: pixels read back
// with XGetImage, and the mouse and keys driven with xdotool. Include after
// gtest: Xlib's macros would clash with its names.
#pragma once

#include "support/ProgramUnderTest.h"
#include "support/RunCommand.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

class ServerScreen {
public:
    explicit ServerScreen(char const* display) : m_display(XOpenDisplay(display)) {}
    ~ServerScreen()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    ServerScreen(ServerScreen const&) = delete;
    ServerScreen& operator=(ServerScreen const&) = delete;

    bool Ok() const { return m_display != nullptr; }
    // The window's pixel (x, y) as 0xRRGGBB; false when it cannot be read.
    bool Pixel(Window window, int x, int y, unsigned long* rgb)
    {
        XImage* image = XGetImage(m_display, window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return false;
        *rgb = XGetPixel(image, 0, 0) & 0xFFFFFF;
        XDestroyImage(image);
        return true;
    }
    // Waits up to ten seconds for the pixel to pass the test; the last pixel
    // read is left in *last.
    bool WaitFor(Window window, int x, int y, std::function<bool(unsigned long)> const& test,
                 unsigned long* last = nullptr)
    {
        unsigned long rgb = 0;
        auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        do {
            if (Pixel(window, x, y, &rgb) && test(rgb)) {
                if (last)
                    *last = rgb;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } while (std::chrono::steady_clock::now() < end);
        if (last)
            *last = rgb;
        return false;
    }

private:
    Display* m_display;
};

// A pixel test for one colour, with a little room for the server's rounding.
inline std::function<bool(unsigned long)> Near(unsigned long rgb, int slack = 2)
{
    return [rgb, slack](unsigned long p) {
        for (int shift : {0, 8, 16}) {
            int const d = int((p >> shift) & 255) - int((rgb >> shift) & 255);
            if (d > slack || d < -slack)
                return false;
        }
        return true;
    };
}
inline std::function<bool(unsigned long)> Not(std::function<bool(unsigned long)> test)
{
    return [test](unsigned long p) { return !test(p); };
}

// A left-button drag in the window from one point to another, in steps.
inline void DragInWindow(std::string const& window, int x0, int y0, int x1, int y1)
{
    std::string steps;
    for (int i = 1; i <= 4; ++i)
        steps += " mousemove --window " + window + " " + std::to_string(x0 + (x1 - x0) * i / 4) + " " +
                 std::to_string(y0 + (y1 - y0) * i / 4) + " sleep 0.2";
    RunCommand("xdotool mousemove --window " + window + " " + std::to_string(x0) + " " + std::to_string(y0) +
               " sleep 0.3 mousedown 1 sleep 0.3" + steps + " mouseup 1");
}

// The image's pixels as 0xRRGGBB into rows `stride` pixels apart: straight
// from its buffer when it holds 32-bit 8:8:8 pixels in this machine's byte
// order, as a 24-bit server gives them, else pixel by pixel.
template <class Pixel>
void ReadImageRows(XImage* image, Pixel* out, size_t stride)
{
    bool const direct = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 &&
                        image->blue_mask == 0xFF && image->byte_order == (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? LSBFirst : MSBFirst);
    for (int y = 0; y < image->height; ++y, out += stride) {
        if (direct) {
            auto const* row = reinterpret_cast<uint32_t const*>(image->data + size_t(y) * image->bytes_per_line);
            for (int x = 0; x < image->width; ++x)
                out[x] = Pixel(row[x] & 0xFFFFFF);
        } else {
            for (int x = 0; x < image->width; ++x)
                out[x] = Pixel(XGetPixel(image, x, y) & 0xFFFFFF);
        }
    }
}

// The window's width x height pixels as 0xRRGGBB, row by row, from `left`
// pixels right of its left edge and `top` pixels down, read from the root
// window (a window partly off the screen cannot be read itself); what lies
// off the screen reads 0. Empty when nothing can be read.
inline std::vector<unsigned long> GrabWindowArea(Display* x, Window window, int width, int height, int top = 0,
                                                 int left0 = 0)
{
    Window child;
    int ox = 0, oy = 0;
    if (!XTranslateCoordinates(x, window, DefaultRootWindow(x), left0, top, &ox, &oy, &child))
        return {};
    int const left = std::max(0, ox), upper = std::max(0, oy);
    int const right = std::min(ox + width, DisplayWidth(x, DefaultScreen(x)));
    int const bottom = std::min(oy + height, DisplayHeight(x, DefaultScreen(x)));
    if (right <= left || bottom <= upper)
        return {};
    XImage* image = XGetImage(x, DefaultRootWindow(x), left, upper, unsigned(right - left), unsigned(bottom - upper),
                              AllPlanes, ZPixmap);
    if (!image)
        return {};
    std::vector<unsigned long> pixels(size_t(width) * height, 0);
    ReadImageRows(image, pixels.data() + size_t(upper - oy) * width + (left - ox), size_t(width));
    XDestroyImage(image);
    return pixels;
}

// A box of pixels, inclusive; empty until a pixel is added.
struct PixelBox {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool Empty() const { return right < left; }
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
    void Add(int x, int y)
    {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
};

// The bounding box of the pixels that differ between two grabs of one width,
// within the box given: by more than slack in some channel.
inline PixelBox DifferingPixels(std::vector<unsigned long> const& a, std::vector<unsigned long> const& b, int width,
                                PixelBox const& within, int slack = 0)
{
    PixelBox box;
    for (int y = within.top; y <= within.bottom; ++y)
        for (int x = within.left; x <= within.right; ++x) {
            unsigned long const pa = a[size_t(y) * width + x], pb = b[size_t(y) * width + x];
            if (pa != pb && !Near(pa, slack)(pb))
                box.Add(x, y);
        }
    return box;
}

// The program's main window on the display, waiting up to a minute for it
// to map (on the program's clock when it is given); 0 when there is none.
Window FindMainWindow(Display* x, Program* program = nullptr);

// Asks the program's window when everything sent to it so far is handled
// and its frame rests (platform/SyncRequest.h); the x11 test programs start
// the program with MORVA_TRACE_SYNC set, so it answers.
class SyncedWindow {
public:
    SyncedWindow(Display* x, Window window, Program& program)
        : m_x(x), m_window(window), m_program(program), m_property(XInternAtom(x, "MORVA_SYNC", False))
    {
    }
    // False when no answer came in time: the program is busy, stopped or
    // gone (its WaitFailure() says which).
    bool Sync(std::chrono::milliseconds limit = std::chrono::seconds(120))
    {
        long const number = ++m_requests;
        XChangeProperty(m_x, m_window, m_property, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char const*>(&number), 1);
        XFlush(m_x);
        return m_program.WaitForSyncAnswer(number, limit);
    }

private:
    Display* m_x;
    Window m_window;
    Program& m_program;
    Atom m_property;
    long m_requests = 0;
};
