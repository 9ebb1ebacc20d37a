#include "platform/GLApp.h"

#include "foundation/SString.h"
#include "foundation/Trace.h"
#include "platform/GLUTShell.h"
#include "platform/Services.h"
#include "render/GLDevice.h"

#include <GL/freeglut.h>

int g_onsize = 0;
int g_WindowHeight = 0;

CGLApp::CGLApp()
{
    CX_Trace("CGLApp");
    static SGLDevice device;
    gD3D = &device;
}

CGLApp::~CGLApp() = default;

long CGLApp::Render3DEnvironment()
{
    if (m_depthClearPending) {
        m_depthClearPending = false;
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    ++m_rendersThisFrame;
    Render();
    return 0;
}

void CGLApp::BeginFrame()
{
    m_depthClearPending = true;
    m_rendersThisFrame = 0;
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
    DirtyGui(7);
    DirtyViewManager_SetDirtyViewFlags();
    RenderAuto("");
}
