#include "platform/GLApp.h"

#include "foundation/SString.h"
#include "foundation/Trace.h"
#include "platform/GLUTShell.h"
#include "platform/Services.h"
#include "render/FramePasses.h"
#include "render/GLDevice.h"

#include <GL/freeglut.h>

#include <cstdlib>
#include <malloc.h>

int g_onsize = 0;

namespace {
constexpr int kKeptFreeHeap = 64 << 20;
// The largest the C library's own sliding limit would reach (64-bit).
constexpr int kHeapBlockLimit = 32 << 20;
} // namespace
int g_WindowHeight = 0;

namespace {
CGLApp* gTheGLApp = nullptr;
} // namespace

CGLApp::CGLApp()
{
    gTheGLApp = this;
    CX_Trace("CGLApp");
    // The GL driver takes and frees blocks of scratch memory as it draws;
    // with the C library's defaults the freed top of the heap went back to
    // the system and was taken again many times a frame, each time faulting
    // its pages in afresh. Freed memory up to this much stays with the
    // process, and blocks below the second size come from the heap.
    mallopt(M_TRIM_THRESHOLD, kKeptFreeHeap);
    mallopt(M_MMAP_THRESHOLD, kHeapBlockLimit);
    static SGLDevice device;
    gD3D = &device;
}

CGLApp::~CGLApp()
{
    if (gTheGLApp == this)
        gTheGLApp = nullptr;
}

void CGLApp::NoteInput()
{
    if (!gTheGLApp || !gTheGLApp->m_resting)
        return;
    if (TraceFrames())
        CX_Trace("Window: busy");
    gTheGLApp->m_resting = false;
}

long CGLApp::Render3DEnvironment()
{
    // Each view clears its own depth before it draws, also in a render made
    // between frames (a key's immediate redraw).
    NoteInput();
    ++m_unshownRenders;
    if (m_wholeRequested) {
        m_wholeRequested = false;
        m_wholeUnshown = true;
    }
    Render();
    return 0;
}

bool CGLApp::TraceFrames()
{
    static bool const trace = std::getenv("MORVA_TRACE_FRAMES") != nullptr;
    return trace;
}

void CGLApp::NoteRest(bool moreWork)
{
    if (m_resting || moreWork || HasUnshownRender() || HasPendingRender())
        return;
    m_resting = true;
    if (TraceFrames())
        CX_Trace("Window: idle");
}

bool CGLApp::TakeWholeUnshown()
{
    bool const whole = m_wholeUnshown;
    m_wholeUnshown = false;
    return whole;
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
    m_wholeRequested = true;
    DirtyGui(kPassAll);
    DirtyViewManager_SetDirtyViewFlags();
    RenderAuto("");
}
