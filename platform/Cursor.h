// Tool cursors: made from the "x_<name>.tiff" images of the resources folder,
// one per cursor id, on first request, and kept for the life of the process.
#pragma once

#include <cstdint>
#include <vector>

// A cursor's image and hot spot; the window-system cursor is made from them
// the first time it is shown.
struct SCursorImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;  // premultiplied, row by row from the top
    int hotX = 0;
    int hotY = 0;
    unsigned long xcursor = 0;   // 0 until shown on a display
};

// The cursor of a tool's cursor id (159 to 196 but 178 and 179), or null for
// any other id or an image that could not be read (traced once).
void* LoadCursorOSX(long id);
// Shows the cursor on the program's window. Null changes nothing, and so
// does the cursor already shown.
void SetCursorOSX(void* cursor);
// Shows the window's own arrow again.
void RestoreArrowCursorOSX();
// The cursor last set, or null after the arrow.
void* GetShownCursorOSX();
