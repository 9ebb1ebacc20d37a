// The present on an offscreen context, the test's framebuffer standing for
// the window: what the window is shown never depends on what a swap leaves
// in the back buffer, and the overlays never stay in the kept frame.
#include "platform/FramePresent.h"

#include "support/EglContext.h"
#include "support/RectPrint.h"

#include <gtest/gtest.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr int kW = 64, kH = 48;
// The overlay's place in window pixels (rows from the top).
CRect const kOverlay(8, 4, 40, 20);

// Every pixel of a framebuffer, as 0xRRGGBB.
std::vector<uint32_t> Pixels(GLuint framebuffer)
{
    GLint bound = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &bound);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    std::vector<uint8_t> rgba(size_t(kW) * kH * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(bound));
    std::vector<uint32_t> out(size_t(kW) * kH);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = uint32_t(rgba[i * 4]) << 16 | uint32_t(rgba[i * 4 + 1]) << 8 | rgba[i * 4 + 2];
    return out;
}

long Count(std::vector<uint32_t> const& pixels, uint32_t colour)
{
    long n = 0;
    for (uint32_t p : pixels)
        n += p == colour;
    return n;
}

long Differ(std::vector<uint32_t> const& a, std::vector<uint32_t> const& b)
{
    long n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        n += a[i] != b[i];
    return n + long(a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

// Fills what is bound for drawing: the frame the program renders.
void Render(float r, float g, float b)
{
    glDisable(GL_SCISSOR_TEST);
    glClearColor(r, g, b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

// A box in window pixels (rows from the top), over a projection of them.
void DrawBox(CRect const& box, float r, float g, float b)
{
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, kW, kH);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, kW, kH, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glColor3f(r, g, b);
    glRecti(box.left, box.top, box.right, box.bottom);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}

// The overlay: a green box at kOverlay.
void DrawOverlay()
{
    DrawBox(kOverlay, 0, 1, 0);
}

// Fills part of what is bound for drawing (window pixels), as a view that
// draws alone does.
void RenderInside(CRect const& box, float r, float g, float b)
{
    glEnable(GL_SCISSOR_TEST);
    glScissor(box.left, kH - box.bottom, box.Width(), box.Height());
    glClearColor(r, g, b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

class FramePresent : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_gl.Ok()) << m_gl.Error();
        gFrame.Reset();
        GLint target = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
        m_target = GLuint(target);
    }
    void TearDown() override
    {
        unsetenv("MORVA_PRESENT");
        unsetenv("MORVA_PRESENT_TRASH");
        gFrame.Reset();
    }

    // The window: what each present shows in it, read as the present ends.
    CFramePresenter::SWindow Window()
    {
        CFramePresenter::SWindow w;
        w.swap = [this] { shown.push_back(Pixels(m_target)); };
        w.swapWaits = true;
        return w;
    }

    EglContext m_gl{kW, kH};
    GLuint m_target = 0;
    std::vector<std::vector<uint32_t>> shown;
};

TEST_F(FramePresent, ASwappedFrameShowsTheKeptFrameWhateverTheSwapLeft)
{
    setenv("MORVA_PRESENT", "swap", 1);
    setenv("MORVA_PRESENT_TRASH", "1", 1);
    CFramePresenter presenter;
    presenter.Start(Window());
    ASSERT_EQ(presenter.Path(), EPresentPath::Swap);
    presenter.Prepare(kW, kH);
    EXPECT_TRUE(gFrame.TakeWhole()) << "a kept frame made anew holds nothing";
    Render(1, 0, 0);
    presenter.Present(kW, kH, DrawOverlay);
    ASSERT_EQ(shown.size(), 1u);
    // The driver takes the window's size at the first draw after a swap:
    // that must be the next present's, made once the shell heard of any
    // size change, not one made at once.
    EXPECT_EQ(Differ(Pixels(m_target), shown[0]), 0) << "the back buffer was drawn into after the swap";
    // Nothing rendered since: shown again from the kept frame, not from the
    // magenta the last swap left.
    presenter.Present(kW, kH, nullptr);
    ASSERT_EQ(shown.size(), 2u);
    long const overlay = long(kOverlay.Width() * kOverlay.Height());
    EXPECT_EQ(Count(shown[0], 0x00FF00), overlay);
    EXPECT_EQ(Count(shown[0], 0xFF0000), long(kW) * kH - overlay);
    EXPECT_EQ(Count(shown[1], 0xFF0000), long(kW) * kH) << "the overlay stayed, or the trash showed";
    EXPECT_FALSE(gFrame.TakeWhole()) << "the same size keeps its frame";
    // Where a frame narrower than the back buffer does not reach, the swap
    // shows what the last one left: the trash.
    constexpr int kNarrower = kW - 8;
    presenter.Present(kNarrower, kH, nullptr);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(Count(shown[2], 0xFF00FF), long(kW - kNarrower) * kH) << "the back buffer was not trashed";
}

TEST_F(FramePresent, WithNoFramebufferEachSwapAsksTheNextRenderToDrawWhole)
{
    setenv("MORVA_PRESENT", "swap", 1);
    setenv("MORVA_PRESENT_TRASH", "1", 1);
    CFramePresenter::SWindow window = Window();
    window.framebuffers = false;
    CFramePresenter presenter;
    presenter.Start(window);
    ASSERT_TRUE(presenter.KeepsNoFrame());
    presenter.Prepare(kW, kH);
    EXPECT_FALSE(gFrame.WholePending());
    // Drawn straight into the back buffer, which the swap then shows.
    Render(1, 0, 0);
    presenter.Present(kW, kH, nullptr);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(Count(shown[0], 0xFF0000), long(kW) * kH);
    EXPECT_TRUE(gFrame.WholePending()) << "what the swap left would be built on";
    EXPECT_EQ(Count(Pixels(m_target), 0xFF00FF), long(kW) * kH);
}

TEST_F(FramePresent, ACopiedFrameKeepsTheBackBufferFreeOfOverlays)
{
    setenv("MORVA_PRESENT_TRASH", "1", 1);
    CFramePresenter::SWindow window = Window();
    window.copy = [this](int, int, int, int) { shown.push_back(Pixels(m_target)); };
    CFramePresenter presenter;
    presenter.Start(window);
    ASSERT_EQ(presenter.Path(), EPresentPath::Copy);
    presenter.Prepare(kW, kH);
    Render(0, 0, 1);
    gFrame.SetOverlay(EOverlay::Menus, kOverlay);
    presenter.Present(kW, kH, DrawOverlay);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(Count(shown[0], 0x00FF00), long(kOverlay.Width() * kOverlay.Height()));
    // The back buffer is the kept frame: as rendered, the overlay gone, and
    // never trashed.
    EXPECT_EQ(Count(Pixels(m_target), 0x0000FF), long(kW) * kH);
}

// The copy path against a window that keeps what each copy brings it, the
// part asked of the frame as the shell asks it: after each present the
// window must be what a present of all of it would show.
TEST_F(FramePresent, ACopyBringsTheWindowTheStripTheViewsThatDrewAndTheOverlays)
{
    constexpr long kStrip = 6;  // the strip's rows; the client area below
    CFramePresenter::SWindow window = Window();
    std::vector<uint32_t> shownWindow(size_t(kW) * kH, 0);
    std::vector<CRect> copies;  // GL rows: x, y, width, height
    window.copy = [&](int x, int y, int w, int h) {
        copies.push_back(CRect(x, y, w, h));
        std::vector<uint32_t> const back = Pixels(m_target);
        for (int row = y; row < y + h; ++row)
            for (int col = x; col < x + w; ++col)
                shownWindow[size_t(row) * kW + size_t(col)] = back[size_t(row) * kW + size_t(col)];
    };
    CFramePresenter presenter;
    presenter.Start(window);
    ASSERT_EQ(presenter.Path(), EPresentPath::Copy);

    // The strip in the colour of its state (a title highlighted while its
    // menu is open), the menus where the frame has them.
    float stripRed = 0.0f;
    auto const overlays = [&] {
        DrawBox(CRect(0, 0, kW, kStrip), stripRed, 0, 1);
        CRect const menus = gFrame.OverlayRect(EOverlay::Menus);
        if (!IsRectEmpty(&menus))
            DrawBox(menus, 0, 1, 0);
    };
    auto const show = [&] {
        SDamageRects part;
        bool const some = gFrame.ChangedPart(kW, kStrip, &part);
        presenter.Present(kW, kH, overlays, some ? &part : nullptr);
        gFrame.NotePresented();
    };
    // The kept frame after the second render, and what a present of all of
    // it shows, drawn aside and put back.
    auto const redraw = [&] {
        Render(0, 0, 1);
        RenderInside(CRect(0, 16, 20, 26), 1, 0, 0);
    };
    auto const whole = [&] {
        overlays();
        std::vector<uint32_t> const all = Pixels(m_target);
        redraw();
        return all;
    };

    presenter.Prepare(kW, kH);
    gFrame.NoteRender();
    Render(0, 0, 1);
    show();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0], CRect(0, 0, kW, kH)) << "a render that drew everywhere is shown whole";

    // One view draws (client rows 10 to 20) and a menu opens below the
    // strip, its title lit.
    gFrame.NoteRender();
    gFrame.OnlyViewsDraw();
    gFrame.NoteDrawn(CRect(0, 10, 20, 20));
    RenderInside(CRect(0, 16, 20, 26), 1, 0, 0);
    gFrame.SetOverlay(EOverlay::Menus, kOverlay);
    stripRed = 1.0f;
    show();
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[1], CRect(0, kH - 26, kW, 26)) << "window rows 0 to 26: strip, view and menu";
    EXPECT_EQ(Differ(shownWindow, whole()), 0) << "the window is not what a present of all of it shows";

    // The menu closes: its place and the strip, the kept frame under it.
    gFrame.SetOverlay(EOverlay::Menus, CRect(0, 0, 0, 0));
    stripRed = 0.0f;
    show();
    ASSERT_EQ(copies.size(), 3u);
    EXPECT_EQ(copies[2], CRect(0, kH - kOverlay.bottom, kW, kOverlay.bottom));
    EXPECT_EQ(Differ(shownWindow, whole()), 0) << "the closed menu or the old strip stayed";
}

// The window's size changed: the driver, which reads it only at its first
// draw after a swap, is made to take it (a swap, then a clear), and the
// server asked what it took (kW x kH here). Nothing is copied at a size it
// does not hold, which would land low or past its buffer: such a present
// swaps, and the frame after it is drawn whole.
TEST_F(FramePresent, NothingIsCopiedAtASizeTheDriverHasNotTaken)
{
    CFramePresenter::SWindow window = Window();
    std::vector<CRect> copies;
    window.copy = [&](int x, int y, int w, int h) { copies.push_back(CRect(x, y, w, h)); };
    window.windowSize = [](int* width, int* height) {
        *width = kW;
        *height = kH;
        return true;
    };
    CFramePresenter presenter;
    presenter.Start(window);
    ASSERT_EQ(presenter.Path(), EPresentPath::Copy);
    presenter.Prepare(kW, kH);

    struct Case {
        char const* what;
        int width, height;
        bool copied;
    } const cases[] = {
        {"taller", kW, kH + 9, false}, {"wider", kW + 1, kH, false},  {"shorter", kW, kH - 1, false},
        {"narrower", kW - 7, kH, false}, {"the size it holds", kW, kH, true},
    };
    // A present that swapped made the driver read the size already.
    bool presentSwapped = false;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        gFrame.Reset();
        Render(1, 0, 0);
        size_t const copied = copies.size(), swapped = shown.size();
        presenter.SizeChanged(c.width, c.height);
        EXPECT_EQ(shown.size() - swapped, presentSwapped ? 0u : 1u) << "no swap made the driver read the size";
        EXPECT_EQ(Count(Pixels(m_target), 0x000000), long(kW) * kH) << "what the swap left was not cleared";
        EXPECT_TRUE(gFrame.TakeWhole()) << "what the swap left holds no frame";
        gFrame.NoteRender();
        Render(0, 0, 1);
        presenter.Present(c.width, c.height, nullptr);
        EXPECT_EQ(copies.size() - copied, c.copied ? 1u : 0u);
        EXPECT_EQ(shown.size() - swapped, (presentSwapped ? 0u : 1u) + (c.copied ? 0u : 1u))
            << "a present at a size not held swaps";
        EXPECT_EQ(gFrame.WholePending(), !c.copied) << "the frame after such a swap is drawn whole";
        presentSwapped = !c.copied;
    }
}

// The window's size as the present finds it, whoever told the presenter
// what: a present at a size the driver has not taken swaps, whether or not
// a size change was heard of; the frame after it makes the driver take the
// size and copies again; and a size change after a copy swaps once more,
// as nothing swapped since.
TEST_F(FramePresent, ThePresentGoesByTheSizeTheDriverTookAtEveryFrame)
{
    CFramePresenter::SWindow window = Window();
    std::vector<CRect> copies;
    window.copy = [&](int x, int y, int w, int h) { copies.push_back(CRect(x, y, w, h)); };
    int serverWidth = kW, serverHeight = kH;
    window.windowSize = [&](int* width, int* height) {
        *width = serverWidth;
        *height = serverHeight;
        return true;
    };
    CFramePresenter presenter;
    presenter.Start(window);
    ASSERT_EQ(presenter.Path(), EPresentPath::Copy);

    struct Step {
        char const* what;
        int width, height;  // the window's, as the server and the shell have it
        bool heard;         // whether the shell heard of it before the frame
        size_t swaps, copied;
    } const steps[] = {
        {"the size taken at the start", kW, kH, false, 0, 1},
        {"taller, the present told of no size change", kW, kH + 6, false, 1, 0},
        {"the frame after it, at that size", kW, kH + 6, false, 0, 1},
        {"shorter after a copy", kW, kH + 2, true, 1, 1},
    };
    // The size the frame starts at: the last present's, or one heard of.
    int frameWidth = kW, frameHeight = kH;
    for (Step const& s : steps) {
        SCOPED_TRACE(s.what);
        size_t const swapped = shown.size(), copied = copies.size();
        serverWidth = s.width;
        serverHeight = s.height;
        if (s.heard) {
            presenter.SizeChanged(s.width, s.height);
            frameWidth = s.width;
            frameHeight = s.height;
        }
        presenter.Prepare(frameWidth, frameHeight);
        gFrame.NoteRender();
        Render(0, 0, 1);
        presenter.Present(s.width, s.height, nullptr);
        gFrame.NotePresented();
        frameWidth = s.width;
        frameHeight = s.height;
        EXPECT_EQ(shown.size() - swapped, s.swaps) << "swaps";
        EXPECT_EQ(copies.size() - copied, s.copied) << "copies";
    }
}

} // namespace
