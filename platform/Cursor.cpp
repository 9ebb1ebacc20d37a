/*
 * Turns a tool's cursor id into a TIFF image and shows it as an X cursor on the current GLX
 * window. LoadCursorOSX looks the id up in a fixed table and reads the image once into a cache
 * that owns it; SetCursorOSX takes the pointer it returned and makes the X cursor when first
 * needed. gShown remembers the cursor last set, so that repeated calls cost nothing, until
 * RestoreArrowCursorOSX clears it.
 */
#include "platform/Cursor.h"

#include "foundation/Trace.h"

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xcursor/Xcursor.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

// Both ends count, which makes 196 - 159 + 1 = 38 table entries; they must stay in id order.
constexpr long kFirstCursorId = 159;
constexpr long kLastCursorId = 196;
// A cursor image larger than this is no cursor: refused before allocating.
constexpr uint32_t kMaxCursorSide = 256;

struct SCursorEntry {
    char const* name;
    int hotX, hotY;
};

// Indexed by id - 159; a null name is an id without a cursor.
SCursorEntry const kCursorTable[kLastCursorId - kFirstCursorId + 1] = {
    {"create_lathe", 1, 1},        {"create_line", 1, 1},   {"create_loft", 1, 1},
    {"select", 1, 1},              {"draw_curve_new", 1, 1}, {"draw_redraw_curve", 1, 1},
    {"detailed_draw_curve", 1, 1}, {"move", 8, 8},           {"rotate", 8, 8},
    {"scale", 1, 1},               {"widget_edit", 1, 1},    {"paint", 1, 1},
    {"smooth", 1, 1},              {"dropper_colour", 1, 1}, {"dropper_smat", 1, 1},
    {"dropper_msurf", 1, 1},       {"pan", 8, 8},            {"orbit", 8, 8},
    {"zoom", 1, 1},                {nullptr, 0, 0},          {nullptr, 0, 0},
    {"widget_rotate", 1, 1},       {"mesh_curve", 1, 1},     {"mesh_move", 1, 1},
    {"mesh_del", 1, 1},            {"trim", 1, 1},           {"rule", 1, 1},
    {"mesh_q_point", 1, 1},        {"mesh_q_edge", 1, 1},    {"mesh_q_edge", 1, 1},
    {"select_add", 1, 1},          {"select_sub", 1, 1},     {"warp_add", 1, 1},
    {"warp_sub", 1, 1},            {"warp_smooth", 1, 1},    {"warp_size", 1, 1},
    {"warp_pinch", 1, 1},          {"create_bone", 1, 1},
};

// Keyed by image name, so ids that share an image share one cursor. A null
// entry is an image that failed: it is not read again.
std::map<std::string, std::unique_ptr<SCursorImage>>& Cache()
{
    static std::map<std::string, std::unique_ptr<SCursorImage>> cache;
    return cache;
}

SCursorImage* gShown = nullptr;

void TraceTiffMessage(char const* module, char const* format, va_list args)
{
    char text[512];
    // A message longer than 511 characters is cut, still with its terminator.
    std::vsnprintf(text, sizeof text, format, args);
    CX_Trace("TIFF %s: %s", module ? module : "", text);
}

// The image as premultiplied ARGB, or null.
std::unique_ptr<SCursorImage> ReadCursorImage(std::string const& file, int hotX, int hotY)
{
    // The handlers are global to libtiff, so they are set once, before the first open. Warnings
    // are silenced and errors go to the trace.
    static bool const s_handlers = [] {
        TIFFSetErrorHandler(TraceTiffMessage);
        TIFFSetWarningHandler(nullptr);
        return true;
    }();
    (void)s_handlers;

    TIFF* tif = TIFFOpen(file.c_str(), "r");
    if (!tif)
        return nullptr;
    // A tag missing from the file leaves its zero here, and the size check below then refuses the
    // image.
    uint32_t w = 0, h = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    std::unique_ptr<SCursorImage> image;
    if (w > 0 && h > 0 && w <= kMaxCursorSide && h <= kMaxCursorSide) {
        std::vector<uint32_t> rgba(static_cast<size_t>(w) * h);
        if (TIFFReadRGBAImageOriented(tif, w, h, rgba.data(), ORIENTATION_TOPLEFT, 0)) {
            image = std::make_unique<SCursorImage>();
            image->width = static_cast<int>(w);
            image->height = static_cast<int>(h);
            // The hot spot must lie inside the image: (8, 8) in an 8 by 8 image becomes (7, 7).
            image->hotX = std::min(hotX, image->width - 1);
            image->hotY = std::min(hotY, image->height - 1);
            image->argb.resize(rgba.size());
            // libtiff gives ABGR words, already premultiplied for associated
            // alpha; Xcursor wants premultiplied ARGB.
            for (size_t i = 0; i < rgba.size(); ++i) {
                uint32_t const p = rgba[i];
                // For example 0xFF112233, with red 0x33 in its lowest byte, becomes 0xFF332211.
                image->argb[i] = (TIFFGetA(p) << 24) | (TIFFGetR(p) << 16) | (TIFFGetG(p) << 8) | TIFFGetB(p);
            }
        }
    }
    TIFFClose(tif);
    return image;
}

// The X cursor, made on the first show; 0 without a display.
unsigned long XCursorOf(SCursorImage& image, Display* display)
{
    if (image.xcursor)
        return image.xcursor;
    XcursorImage* x = XcursorImageCreate(image.width, image.height);
    if (!x)
        return 0;
    x->xhot = static_cast<XcursorDim>(image.hotX);
    x->yhot = static_cast<XcursorDim>(image.hotY);
    for (size_t i = 0; i < image.argb.size(); ++i)
        x->pixels[i] = image.argb[i];
    // Xcursor's image is only needed for this call and is freed after it. A failed load leaves 0,
    // so a later show may try again.
    image.xcursor = XcursorImageLoadCursor(display, x);
    XcursorImageDestroy(x);
    return image.xcursor;
}

} // namespace

void* LoadCursorOSX(long id)
{
    if (id < kFirstCursorId || id > kLastCursorId)
        return nullptr;
    // Id 160 gives index 1, "create_line", and so the file "x_create_line.tiff".
    SCursorEntry const& entry = kCursorTable[id - kFirstCursorId];
    if (!entry.name)
        return nullptr;
    auto& cache = Cache();
    auto found = cache.find(entry.name);
    if (found == cache.end()) {
        std::unique_ptr<SCursorImage> image =
            ReadCursorImage(std::string("x_") + entry.name + ".tiff", entry.hotX, entry.hotY);
        if (!image)
            CX_Trace("Failed Loading: %s", entry.name);
        // A failed image is stored as null too, which is what keeps it from being read and traced
        // again.
        found = cache.emplace(entry.name, std::move(image)).first;
    }
    // The cache keeps ownership and drops no entry, so callers may hold the pointer but must not
    // delete it.
    return found->second.get();
}

void SetCursorOSX(void* cursor)
{
    if (!cursor || cursor == gShown)
        return;
    SCursorImage& image = *static_cast<SCursorImage*>(cursor);
    // Recorded before the window is looked up, so GetShownCursorOSX names this cursor even when no
    // window is current.
    gShown = &image;
    Display* display = glXGetCurrentDisplay();
    GLXDrawable const window = display ? glXGetCurrentDrawable() : 0;
    if (!window)
        return;
    if (unsigned long const x = XCursorOf(image, display)) {
        XDefineCursor(display, window, x);
        // Xlib buffers requests; without the flush the pointer could keep its old shape until
        // something else sends them.
        XFlush(display);
    }
}

void RestoreArrowCursorOSX()
{
    if (!gShown)
        return;
    // Cleared so that setting the same tool cursor again is not taken for a repeat and skipped.
    gShown = nullptr;
    if (glXGetCurrentDisplay())
        glutSetCursor(GLUT_CURSOR_LEFT_ARROW);
}

void* GetShownCursorOSX()
{
    return gShown;
}
