/*
 * Keeps the window's busy or resting state, runs renders, and turns a size change into a whole
 * redraw. Input and renders end a rest through NoteBusy; NoteRest starts one once no present,
 * render or other work is pending. A new size goes from UpdateParams through SetWindowSize to
 * RedrawAll, which damages the kept frame and asks for a render.
 */
#include "platform/GLApp.h"

#include "foundation/SString.h"
#include "foundation/Trace.h"
#include "platform/GLUTShell.h"
#include "platform/Services.h"
#include "render/FrameDamage.h"
#include "render/GLDevice.h"

#include <GL/freeglut.h>

#include <chrono>
#include <cstdlib>

int g_onsize = 0;

int g_WindowHeight = 0;

namespace {
CGLApp* gTheGLApp = nullptr;
} // namespace

CGLApp::CGLApp()
{
    gTheGLApp = this;
    CX_Trace("CGLApp");
    // Built once and destroyed only at program exit, so gD3D does not dangle when this object
    // goes.
    static SGLDevice device;
    gD3D = &device;
}

CGLApp::~CGLApp()
{
    // A later object may have taken the pointer over; destroying an older one must leave it.
    if (gTheGLApp == this)
        gTheGLApp = nullptr;
}

void CGLApp::NoteInput()
{
    if (gTheGLApp)
        gTheGLApp->NoteBusy();
}

void CGLApp::NoteBusy()
{
    if (m_resting && TraceFrames())
        TraceFrameMoment("Window: busy");
    m_resting = false;
}

long CGLApp::Render3DEnvironment()
{
    // Each view clears its own depth before it draws, also in a render made
    // between frames (a key's immediate redraw).
    NoteBusy();
    gFrame.NoteRender();
    m_rendering = true;
    Render();
    m_rendering = false;
    return 0;
}

bool CGLApp::DrawWholeNow()
{
    if (m_rendering)
        return false;
    UpdateParams();
    // UpdateParams asks for a redraw only when the size differs, so an unchanged size still needs
    // this.
    RedrawAll();
    RenderImmediate();
    return true;
}

bool CGLApp::TraceFrames()
{
    static bool const trace = std::getenv("MORVA_TRACE_FRAMES") != nullptr;
    return trace;
}

void CGLApp::TraceFrameMoment(char const* what)
{
    auto const since = std::chrono::steady_clock::now().time_since_epoch();
    CX_Trace("%s at %lld us", what,
             static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(since).count()));
}

void CGLApp::NoteRest(bool moreWork)
{
    // Testing m_resting first traces each rest once, however many idle steps follow.
    if (m_resting || moreWork || gFrame.NeedsPresent() || HasPendingRender())
        return;
    m_resting = true;
    if (TraceFrames()) {
        // What the frames since the program started cost, for tests to tell
        // an overlay's presents from a render's scenes.
        CX_Trace("Frames: %lu renders, %lu scenes, %lu presents, %lu parts", gFrame.Renders(), gFrame.Scenes(),
                 gFrame.Presents(), gFrame.Parts());
        TraceFrameMoment("Window: idle");
    }
}

void CGLApp::UpdateParams()
{
    SetWindowSize(ShellClientWidth(), ShellClientHeight());
}

bool CGLApp::SetWindowSize(int width, int height)
{
    if (width == m_width && height == m_height)
        return false;
    m_width = width;
    m_height = height;
    gD3D->SetWindowSize(width, height);
    OnWindowSizeChanged();
    return true;
}

void CGLApp::OnWindowSizeChanged()
{
    RedrawAll();
    g_onsize = 10;
}

void CGLApp::RedrawAll()
{
    gFrame.DamageWhole();
    RenderAuto("");
}
