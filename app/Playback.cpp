#include "app/Playback.h"

namespace {
// Where the dialog would stand; it is never shown.
constexpr long kLeft = 100, kTop = 100, kRight = 400, kBottom = 300;
} // namespace

CPlayback gPlayback;

CPlayback::CPlayback() : SDialog("Playback", nullptr)
{
    // Set here, not taken from another file's constant: this object is built
    // before main, in no fixed order with the others.
    rect = CRect(kLeft, kTop, kRight, kBottom);
}
