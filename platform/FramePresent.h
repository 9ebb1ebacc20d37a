// How the kept frame reaches the window (see render/FrameDamage.h): copied
// where the driver offers a copy, which leaves the back buffer as it was,
// else drawn from a framebuffer the program owns into the back buffer and
// swapped. Either way the overlays are laid over it at the present only.
#pragma once

#include "render/FrameDamage.h"

#include <chrono>
#include <functional>
#include <vector>

// How the window shows the kept frame.
enum class EPresentPath {
    Copy,  // copied to the window; the back buffer keeps the frame
    Swap,  // swapped; the frame is kept in a framebuffer the program owns
};

// The fixed-function state a screen-space draw needs, held for the object's
// life: nothing on that could hide, tint or move what is drawn, one unit a
// window pixel. Rows count up from the window's bottom as GL's do, or down
// from its top as the overlays' do.
class CScreenSpace {
public:
    enum class ERows { Up, Down };
    CScreenSpace(int width, int height, ERows rows);
    ~CScreenSpace();
    CScreenSpace(CScreenSpace const&) = delete;
    CScreenSpace& operator=(CScreenSpace const&) = delete;
};

// Where nothing ties presents to the display's refresh, at most one goes out
// a refresh period, the period counted from when each went out: the time a
// copy itself takes is within it, not added to it, so a stroke that keeps
// the program busy is shown at the display's rate.
//
// It also times the display steps that lead to its presents: from a step's
// start to the present it asks for is what that step took, and the next
// step starts that long (and a margin) before its present may go out, so
// the input that comes meanwhile is drawn in it rather than left for the
// step after. Where the display paces presents, this pacer paces none and
// asks no step to wait.
class CPresentPacer {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::microseconds kPeriod{16667};
    // A step starts this much early: one that takes a little longer than
    // the last still presents when it may, and one that takes less waits
    // that little.
    static constexpr std::chrono::microseconds kMargin{2000};

    // When the present asked for at `now` may go out; it is taken to go
    // out then. The step that asked took from its start until `now`.
    Clock::time_point Next(Clock::time_point now);
    // When a step that takes `takes` to reach its present should start, for
    // that present to go out as soon as one may: a step that starts sooner
    // only waits at its present, and input that comes in that wait is left
    // for the step after.
    Clock::time_point StepStart(Clock::duration takes) const;

    // A display step starts: what it takes to reach its present counts from
    // here.
    void StepStarts(Clock::time_point at) { m_stepStart = at; }
    Clock::time_point StepStarted() const { return m_stepStart; }
    // When the next step should start, if it takes what the last step that
    // presented took, with the margin; the clock's earliest time before this
    // pacer paced a present of a step whose start it was told.
    Clock::time_point NextStepStart() const;

private:
    Clock::time_point m_last{};
    Clock::time_point m_stepStart{};
    // What the last step that presented took; negative while unknown.
    Clock::duration m_stepTook{-1};
};

class CFramePresenter {
public:
    // The window system's side of a present, where there is one.
    struct SWindow {
        // Copies a window rectangle (GL rows) from the back buffer to the
        // window; null where the driver offers no such copy.
        std::function<void(int x, int y, int w, int h)> copy;
        std::function<void()> swap;
        // The window's size as the server has it now; false when unknown.
        // On the copy path the driver reads it only at its first draw after
        // a swap, and copies with the size it read last. Null where no
        // driver stands between: the size asked is always taken.
        std::function<bool(int* width, int* height)> windowSize;
        // Waits for the display's next refresh; null where it cannot.
        std::function<void()> waitForRefresh;
        // Whether swaps already wait for the refresh (a swap interval of 1).
        bool swapWaits = false;
        // Whether the context offers framebuffer objects to keep the frame in.
        bool framebuffers = true;
        // The X display and window the frame is shown in, where there are
        // (an X Display* and a Window): a copy of a multisampled frame then
        // resolves and puts only the part that changed, where the driver's
        // copy resolves the whole frame first.
        void* display = nullptr;
        unsigned long drawable = 0;
    };

    // Chooses the path: the copy where the window offers it, unless
    // MORVA_PRESENT=swap; the swap otherwise, over a framebuffer of the
    // program's own. MORVA_PRESENT_TRASH=1 fills the back buffer with
    // magenta after every swap, as a driver may leave it, where the program
    // next draws into it. The framebuffer bound now is the one the frame is
    // shown in.
    void Start(SWindow window);
    EPresentPath Path() const { return m_path; }

    // Makes the kept frame ready to draw into at the window's size (GL
    // pixels, the strip included); a kept frame made anew holds nothing, and
    // the whole window is damaged. On the copy path the driver is made to
    // take the size first, where it has not yet.
    void Prepare(int width, int height);
    // The window's size changed: nothing is drawn or copied at the new size
    // before the driver has taken it.
    void SizeChanged(int width, int height);
    // A request of the present failed (an X error): what the window shows is
    // not known. The driver takes the window's size again, as after a size
    // change, and the frame is drawn whole, whichever the path.
    void RequestFailed(int width, int height);

    // Shows the kept frame with the overlays drawOverlays draws over it.
    // `parts`, in window pixels, are what changed; a copy shows only those,
    // a swap all of it. Null: all of it.
    void Present(int width, int height, std::function<void()> const& drawOverlays,
                 SDamageRects const* parts = nullptr);

    // Swapped with no framebuffer to keep the frame in: every present is of a
    // frame rendered whole just before, and each swap damages it whole again.
    bool KeepsNoFrame() const { return m_path == EPresentPath::Swap && !m_window.framebuffers; }

    // The pacer of presents where the clock paces them; the display steps
    // tell it when they start.
    CPresentPacer& Pacer() { return m_pacer; }

    // The colour a trashed back buffer is filled with.
    static constexpr unsigned char kTrash[3] = {255, 0, 255};

    ~CFramePresenter();

private:
    void MakeKeptFrame(int width, int height);
    // The copy path, after a size change: the driver made to take the
    // window's size, and what it took asked; until it holds the size asked,
    // a present swaps.
    void TakeSize(int width, int height);
    // Whether the driver's back buffer has the size; with no driver between
    // (no windowSize), every size is taken.
    bool DriverHolds(int width, int height) const;
    // Fills the back buffer as a driver may leave it (MORVA_PRESENT_TRASH).
    void Trash(int width, int height);
    void Pace();
    // The copy path: the pixels under the overlays, kept on the GPU while
    // the overlays are shown, so that the back buffer stays the frame; false
    // when no overlay is open and nothing was kept.
    bool KeepUnderOverlays(int width, int height);
    void PutBackUnderOverlays(int width, int height);
    // The copy path: the parts (window pixels), or all of it.
    void CopyToWindow(int width, int height, SDamageRects const* parts);
    // Whether the frame is multisampled and the presenter can resolve and
    // put a part of it itself: an X window of 24-bit true colour.
    bool CanPutParts();
    // Resolves a window rectangle (GL rows) into m_rows, the bottom row
    // first; and puts it into the window.
    bool Resolve(int x, int y, int w, int h);
    bool PutPart(int x, int y, int w, int h, int height);

    SWindow m_window;
    EPresentPath m_path = EPresentPath::Copy;
    bool m_trash = false;
    // A swap left the back buffer to be trashed where it is next drawn into.
    bool m_trashDue = false;
    unsigned m_target = 0;  // the framebuffer the window shows
    unsigned m_frame = 0, m_colour = 0, m_depth = 0;
    int m_frameWidth = 0, m_frameHeight = 0;
    // The copy path: the size the driver's back buffer holds, where known;
    // whether it must be made to take the window's again; whether a present
    // just swapped, which made it read the size already.
    bool m_holds = false, m_retake = false, m_swapped = false;
    int m_heldWidth = 0, m_heldHeight = 0;
    // The put path: the part resolved into a framebuffer of its own, read
    // back and put into the window.
    int m_putState = -1;  // unknown, 0 no, 1 yes
    unsigned m_resolve = 0, m_resolveColour = 0;
    int m_resolveWidth = 0, m_resolveHeight = 0;
    void* m_gc = nullptr;
    void* m_visual = nullptr;
    std::vector<unsigned char> m_rows, m_image;
    unsigned m_under = 0;
    int m_underWidth = 0, m_underHeight = 0;
    CRect m_kept[int(EOverlay::Count)] = {};
    CPresentPacer m_pacer;
};
