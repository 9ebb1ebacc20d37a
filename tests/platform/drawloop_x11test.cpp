// What the window server says of the window reaches the frame: a request
// of the program's that failed (an X error) is counted once and makes the
// next frame be drawn whole, whichever way the frame is presented; a frame
// that met none is not. The present runs on an offscreen context, the
// watch on the test's display.
#include "platform/DrawLoop.h"
#include "platform/WindowWatch.h"

#include "support/EglContext.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdlib>

namespace {

constexpr int kW = 64, kH = 48;

// A request that fails: a pixmap freed twice.
void FailARequest(Display* display)
{
    Pixmap const pixmap = XCreatePixmap(display, DefaultRootWindow(display), 4, 4, DefaultDepth(display, 0));
    XFreePixmap(display, pixmap);
    XFreePixmap(display, pixmap);
    XSync(display, False);
}

class WindowNews : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_gl.Ok()) << m_gl.Error();
        ASSERT_NE(m_display, nullptr) << "no X display";
        m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, kW, kH, 0, 0, 0);
        XSync(m_display, False);
        WatchWindow(m_display, m_window);
        TakeXErrors();
        gFrame.Reset();
    }
    void TearDown() override
    {
        WatchWindow(nullptr, 0);
        if (m_display)
            XCloseDisplay(m_display);
        unsetenv("MORVA_PRESENT");
        gFrame.Reset();
    }

    EglContext m_gl{kW, kH};
    Display* m_display = XOpenDisplay(nullptr);
    Window m_window = 0;
};

TEST_F(WindowNews, AFailedRequestIsCountedOnceAndDrawsTheNextFrameWhole)
{
    struct Case {
        char const* what;
        bool copy;          // the driver offers a copy to the window
        bool framebuffers;  // the context can keep the frame in one
    } const cases[] = {
        {"copied", true, true},
        {"swapped, the frame kept in a framebuffer", false, true},
        {"swapped, nothing kept", false, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        gFrame.Reset();
        if (!c.copy)
            setenv("MORVA_PRESENT", "swap", 1);
        CFramePresenter::SWindow window;
        window.swap = [] {};
        window.swapWaits = true;
        window.framebuffers = c.framebuffers;
        if (c.copy)
            window.copy = [](int, int, int, int) {};
        CFramePresenter presenter;
        presenter.Start(window);
        // The frame drawn whole and shown, as at start.
        presenter.Prepare(kW, kH);
        gFrame.DamageWhole();
        gFrame.TakeWhole();
        gFrame.NoteRender();
        presenter.Present(kW, kH, nullptr);
        gFrame.NotePresented();
        gFrame.TakeWhole();

        TakeWindowNews(presenter, kW, kH);
        EXPECT_FALSE(gFrame.WholePending()) << "a frame the server said nothing of is drawn whole";

        FailARequest(m_display);
        EXPECT_EQ(TakeXErrors(), 1) << "the failed request was not counted";
        EXPECT_EQ(TakeXErrors(), 0) << "counted twice";
        FailARequest(m_display);
        TakeWindowNews(presenter, kW, kH);
        EXPECT_TRUE(gFrame.WholePending()) << "the frame after a failed request is not drawn whole";
        unsetenv("MORVA_PRESENT");
    }
}

} // namespace
