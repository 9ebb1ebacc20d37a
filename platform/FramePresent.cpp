#include "platform/FramePresent.h"

#include "foundation/Trace.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

namespace {

// Parts of the window past this share of it go through the driver's copy.
constexpr double kMostPutShare = 0.4;

bool EnvIs(char const* name, char const* value)
{
    char const* v = std::getenv(name);
    return v && std::strcmp(v, value) == 0;
}

// A window rectangle (the strip's rows on top) in GL rows, cut to the window.
bool GLRows(CRect const& r, int width, int height, int* x, int* y, int* w, int* h)
{
    long const left = std::max(r.left, 0L), right = std::min(r.right, long(width));
    long const top = std::max(r.top, 0L), bottom = std::min(r.bottom, long(height));
    if (left >= right || top >= bottom)
        return false;
    *x = int(left);
    *y = int(height - bottom);
    *w = int(right - left);
    *h = int(bottom - top);
    return true;
}

} // namespace

CScreenSpace::CScreenSpace(int width, int height, ERows rows)
{
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    for (GLenum unit : {GL_TEXTURE1, GL_TEXTURE0}) {
        glActiveTexture(unit);
        glDisable(GL_TEXTURE_2D);
    }
    for (GLenum cap : {GL_LIGHTING, GL_DEPTH_TEST, GL_CULL_FACE, GL_FOG, GL_ALPHA_TEST, GL_BLEND, GL_SCISSOR_TEST,
                       GL_STENCIL_TEST, GL_COLOR_MATERIAL, GL_CLIP_PLANE0, GL_CLIP_PLANE1, GL_CLIP_PLANE2,
                       GL_CLIP_PLANE3, GL_CLIP_PLANE4, GL_CLIP_PLANE5})
        glDisable(cap);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    if (rows == ERows::Up)
        glOrtho(0, width, 0, height, -1, 1);
    else
        glOrtho(0, width, height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

CScreenSpace::~CScreenSpace()
{
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}

CFramePresenter::~CFramePresenter() = default;

void CFramePresenter::Start(SWindow window)
{
    m_window = std::move(window);
    GLint target = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
    m_target = GLuint(target);
    bool const swapAsked = EnvIs("MORVA_PRESENT", "swap");
    m_path = m_window.copy && !swapAsked ? EPresentPath::Copy : EPresentPath::Swap;
    m_trash = EnvIs("MORVA_PRESENT_TRASH", "1") && m_path == EPresentPath::Swap;
    // The driver read the window's size when the window was first bound.
    m_holds = m_window.windowSize && m_window.windowSize(&m_heldWidth, &m_heldHeight);
    char const* const way = m_path == EPresentPath::Copy ? "copy, the back buffer keeps the frame"
                            : KeepsNoFrame()                ? "swap, nothing kept: every frame drawn whole"
                                                            : "swap, the frame kept in a framebuffer";
    // The driver builds what a resolve needs on its first use: before the
    // first frame, not during a stroke.
    if (m_path == EPresentPath::Copy && CanPutParts())
        Resolve(0, 0, 1, 1);
    CX_Trace("Present: %s%s%s", way,
             m_trash ? ", the back buffer trashed after each swap" : "",
             m_window.swapWaits || m_window.waitForRefresh ? ", paced by the display" : ", paced by the clock");
}

void CFramePresenter::Prepare(int width, int height)
{
    if (m_path == EPresentPath::Copy) {
        TakeSize(width, height);
        return;
    }
    if (KeepsNoFrame())
        return;
    if (m_frame == 0 || width != m_frameWidth || height != m_frameHeight) {
        MakeKeptFrame(width, height);
        gFrame.DamageWhole();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, m_frame);
}

void CFramePresenter::SizeChanged(int width, int height)
{
    m_retake = true;
    Prepare(width, height);
}

void CFramePresenter::RequestFailed(int width, int height)
{
    SizeChanged(width, height);
    gFrame.DamageWhole();
}

void CFramePresenter::TakeSize(int width, int height)
{
    if (!m_retake)
        return;
    m_retake = false;
    // The driver reads the window's size at its first draw after a swap, and
    // only then: a swap, unless a present just swapped, and a clear of what
    // it leaves, which draws.
    if (!m_swapped && m_window.swap)
        m_window.swap();
    m_swapped = false;
    {
        CScreenSpace const screen(width, height, CScreenSpace::ERows::Up);
        glClearColor(0, 0, 0, 1);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // A read waits for the clear, and with it for the size it read.
        unsigned char pixel[4];
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    }
    // Asked at once, the server tells the size the driver read, unless the
    // window changed in between: a size change the shell hears of next.
    int takenWidth = width, takenHeight = height;
    m_holds = !m_window.windowSize ||
              (m_window.windowSize(&takenWidth, &takenHeight) && takenWidth == width && takenHeight == height);
    m_heldWidth = width;
    m_heldHeight = height;
    // What the swap left holds no frame.
    gFrame.DamageWhole();
}

bool CFramePresenter::DriverHolds(int width, int height) const
{
    return !m_window.windowSize || (m_holds && width == m_heldWidth && height == m_heldHeight);
}

void CFramePresenter::MakeKeptFrame(int width, int height)
{
    if (m_frame == 0) {
        glGenFramebuffers(1, &m_frame);
        glGenRenderbuffers(1, &m_colour);
        glGenRenderbuffers(1, &m_depth);
    }
    m_frameWidth = width;
    m_frameHeight = height;
    glBindRenderbuffer(GL_RENDERBUFFER, m_colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, m_frame);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        CX_Trace("Present: the kept frame (%d x %d) is incomplete", width, height);
}

CPresentPacer::Clock::time_point CPresentPacer::Next(Clock::time_point now)
{
    m_stepTook = m_stepStart == Clock::time_point{} ? Clock::duration(-1) : now - m_stepStart;
    m_last = std::max(m_last + kPeriod, now);
    return m_last;
}

CPresentPacer::Clock::time_point CPresentPacer::StepStart(Clock::duration takes) const
{
    return m_last + kPeriod - std::clamp<Clock::duration>(takes, Clock::duration::zero(), kPeriod);
}

CPresentPacer::Clock::time_point CPresentPacer::NextStepStart() const
{
    if (m_last == Clock::time_point{} || m_stepTook < Clock::duration::zero())
        return Clock::time_point{};
    return StepStart(m_stepTook + kMargin);
}

void CFramePresenter::Pace()
{
    using Clock = std::chrono::steady_clock;
    if (m_path == EPresentPath::Swap && m_window.swapWaits)
        return;
    if (m_window.waitForRefresh) {
        m_window.waitForRefresh();
        return;
    }
    // No refresh to wait for: at most one present a refresh period, so a
    // copy never lands twice within one refresh.
    Clock::time_point const now = Clock::now();
    Clock::time_point const due = m_pacer.Next(now);
    if (now < due)
        std::this_thread::sleep_for(due - now);
}

bool CFramePresenter::KeepUnderOverlays(int width, int height)
{
    for (int i = 0; i < int(EOverlay::Count); ++i)
        m_kept[i] = gFrame.OverlayRect(EOverlay(i));
    bool any = false;
    for (CRect const& r : m_kept)
        any |= !IsRectEmpty(&r);
    if (!any)
        return false;
    GLint binding = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &binding);
    if (m_under == 0)
        glGenTextures(1, &m_under);
    glBindTexture(GL_TEXTURE_2D, m_under);
    if (m_underWidth != width || m_underHeight != height) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
        m_underWidth = width;
        m_underHeight = height;
    }
    for (CRect const& r : m_kept) {
        int x, y, w, h;
        if (GLRows(r, width, height, &x, &y, &w, &h))
            glCopyTexSubImage2D(GL_TEXTURE_2D, 0, x, y, x, y, w, h);
    }
    glBindTexture(GL_TEXTURE_2D, GLuint(binding));
    return true;
}

void CFramePresenter::PutBackUnderOverlays(int width, int height)
{
    if (m_under == 0 || m_underWidth != width || m_underHeight != height)
        return;
    CScreenSpace const screen(width, height, CScreenSpace::ERows::Up);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_under);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glBegin(GL_QUADS);
    for (CRect const& r : m_kept) {
        int x, y, w, h;
        if (!GLRows(r, width, height, &x, &y, &w, &h))
            continue;
        float const u0 = float(x) / float(width), u1 = float(x + w) / float(width);
        float const v0 = float(y) / float(height), v1 = float(y + h) / float(height);
        glTexCoord2f(u0, v0);
        glVertex2i(x, y);
        glTexCoord2f(u1, v0);
        glVertex2i(x + w, y);
        glTexCoord2f(u1, v1);
        glVertex2i(x + w, y + h);
        glTexCoord2f(u0, v1);
        glVertex2i(x, y + h);
    }
    glEnd();
}

void CFramePresenter::Trash(int width, int height)
{
    if (!m_trash)
        return;
    CScreenSpace const screen(width, height, CScreenSpace::ERows::Up);
    glClearColor(kTrash[0] / 255.0f, kTrash[1] / 255.0f, kTrash[2] / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

void CFramePresenter::CopyToWindow(int width, int height, SDamageRects const* parts)
{
    // Small parts are resolved and put by the presenter; most of the window
    // costs less through the driver's copy, which resolves it all anyway.
    double area = 0;
    for (int i = 0; parts && i < parts->count; ++i)
        area += double(parts->rect[i].Width()) * double(parts->rect[i].Height());
    if (parts && area < kMostPutShare * double(width) * double(height) && CanPutParts()) {
        bool put = true;
        for (int i = 0; i < parts->count && put; ++i) {
            int x, y, w, h;
            if (GLRows(parts->rect[i], width, height, &x, &y, &w, &h))
                put = PutPart(x, y, w, h, height);
        }
        if (put)
            return;
        m_putState = 0;
    }
    // The driver's copy resolves the whole frame each time: once, of all.
    int x = 0, y = 0, w = width, h = height;
    CRect const bounds = parts ? parts->Bounds() : CRect(0, 0, width, height);
    if (GLRows(bounds, width, height, &x, &y, &w, &h))
        m_window.copy(x, y, w, h);
}

void CFramePresenter::Present(int width, int height, std::function<void()> const& drawOverlays,
                              SDamageRects const* parts)
{
    if (m_path == EPresentPath::Copy && !DriverHolds(width, height)) {
        // The driver's back buffer has another size than the window: a copy
        // would land elsewhere or past it. A swap shows all it holds and
        // makes it take the window's size; the frame is drawn whole after.
        if (drawOverlays)
            drawOverlays();
        Pace();
        if (m_window.swap)
            m_window.swap();
        m_swapped = m_retake = true;
        gFrame.DamageWhole();
    } else if (m_path == EPresentPath::Copy) {
        bool const under = KeepUnderOverlays(width, height);
        if (drawOverlays)
            drawOverlays();
        Pace();
        CopyToWindow(width, height, parts);
        if (under)
            PutBackUnderOverlays(width, height);
    } else {
        bool const kept = !KeepsNoFrame();
        if (kept) {
            Prepare(width, height);
            glBindFramebuffer(GL_FRAMEBUFFER, m_target);
            if (std::exchange(m_trashDue, false))
                Trash(width, height);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, m_frame);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_target);
            {
                CScreenSpace const screen(width, height, CScreenSpace::ERows::Up);
                glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            }
            glBindFramebuffer(GL_FRAMEBUFFER, m_target);
        }
        if (drawOverlays)
            drawOverlays();
        Pace();
        if (m_window.swap)
            m_window.swap();
        // The driver takes the window's size at the first draw after a swap.
        // With a kept frame that draw is the next present's, made once the
        // shell heard of any size change: trash filled now would fix the
        // size first, and a change after it would leave that present
        // drawing into a back buffer of another size. Without one, the next
        // render draws into it, whenever it comes.
        if (kept) {
            m_trashDue = m_trash;
            glBindFramebuffer(GL_FRAMEBUFFER, m_frame);
        } else {
            Trash(width, height);
            gFrame.DamageWhole();
        }
    }
}

bool CFramePresenter::CanPutParts()
{
    if (m_putState >= 0)
        return m_putState == 1;
    m_putState = 0;
    GLint samples = 0, target = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
    glGetIntegerv(GL_SAMPLES, &samples);
    auto* display = static_cast<Display*>(m_window.display);
    if (!display || !m_window.drawable || samples <= 1 || GLuint(target) != m_target || !m_window.framebuffers)
        return false;
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display, Window(m_window.drawable), &a) || a.depth != 24 || !a.visual ||
        a.visual->red_mask != 0xFF0000 || a.visual->green_mask != 0xFF00 || a.visual->blue_mask != 0xFF)
        return false;
    m_visual = a.visual;
    m_gc = XCreateGC(display, Window(m_window.drawable), 0, nullptr);
    m_putState = m_gc ? 1 : 0;
    return m_putState == 1;
}

bool CFramePresenter::Resolve(int x, int y, int w, int h)
{
    if (m_resolve == 0) {
        glGenFramebuffers(1, &m_resolve);
        glGenRenderbuffers(1, &m_resolveColour);
    }
    GLint read = 0, draw = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    if (w > m_resolveWidth || h > m_resolveHeight) {
        m_resolveWidth = std::max(w, m_resolveWidth);
        m_resolveHeight = std::max(h, m_resolveHeight);
        glBindRenderbuffer(GL_RENDERBUFFER, m_resolveColour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, m_resolveWidth, m_resolveHeight);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, m_resolve);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_resolveColour);
    }
    bool ok = false;
    {
        CScreenSpace const screen(m_resolveWidth, m_resolveHeight, CScreenSpace::ERows::Up);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_target);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_resolve);
        ok = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (ok) {
            glBlitFramebuffer(x, y, x + w, y + h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, m_resolve);
            m_rows.resize(size_t(w) * size_t(h) * 4);
            glPixelStorei(GL_PACK_ALIGNMENT, 4);
            glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, m_rows.data());
        }
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(draw));
    return ok;
}

bool CFramePresenter::PutPart(int x, int y, int w, int h, int height)
{
    if (!Resolve(x, y, w, h))
        return false;
    // X rows run down from the top.
    size_t const row = size_t(w) * 4;
    m_image.resize(m_rows.size());
    for (int r = 0; r < h; ++r)
        std::memcpy(&m_image[size_t(h - 1 - r) * row], &m_rows[size_t(r) * row], row);
    auto* display = static_cast<Display*>(m_window.display);
    XImage* image = XCreateImage(display, static_cast<Visual*>(m_visual), 24, ZPixmap, 0,
                                 reinterpret_cast<char*>(m_image.data()), unsigned(w), unsigned(h), 32, int(row));
    if (!image)
        return false;
    XPutImage(display, Window(m_window.drawable), static_cast<GC>(m_gc), image, 0, 0, x, height - y - h,
              unsigned(w), unsigned(h));
    image->data = nullptr;  // the buffer is the presenter's
    XDestroyImage(image);
    XFlush(display);
    return true;
}
