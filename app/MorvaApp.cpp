#include "app/MorvaApp.h"

#include "app/AppMgr.h"
#include "app/Editor.h"
#include "app/Misc.h"
#include "foundation/Trace.h"
#include "gui/GUIRectManager.h"
#include "gui/Input.h"
#include "gui/WindowsGUI.h"
#include "platform/MainFrame.h"
#include "platform/Services.h"
#include "scene/Scene.h"

#include <cstdlib>

CMorvaApp* pTheApp = nullptr;
bool g_MoreTime = false;
bool gRequestDynamic = false;

void InitApp()
{
    pTheApp = new CMorvaApp;
}

CGLUTApp* CreateMorvaApp()
{
    InitApp();
    return pTheApp;
}

CMorvaApp::CMorvaApp()
{
    CX_Trace("CMorvaApp");
    new CAppMgr;
    misc = new CMisc;
}

CMorvaApp::~CMorvaApp()
{
    delete misc;
    delete CAppMgr::Get();
    delete m_pMainFrame;
    if (pTheApp == this)
        pTheApp = nullptr;
}

bool CMorvaApp::InitInstance()
{
    m_pMainFrame = new CMainFrame;
    return true;
}

long CMorvaApp::InitDeviceObjects()
{
    misc->Initialise();
    CAppMgr::Get()->Init();
    return 0;
}

void CMorvaApp::OnInitialUpdate(CChildView*)
{
    // No start-up document is named: the scene starts empty.
    CScene::Get()->Select(nullptr);
}

void CMorvaApp::RenderAuto(SString const&)
{
    renderRequest = true;
}

void CMorvaApp::RequestBaseRender()
{
    baseRenderRequest = true;
    g_MoreTime = true;
}

void CMorvaApp::RenderImmediate()
{
    renderRequest = false;
    RenderScene(gpGUIRectManager->dirty);
    gpGUIRectManager->dirty = 0;
}

void CMorvaApp::RenderScene(unsigned long flags)
{
    CAppMgr::Get()->Update();
    CEditor::Get()->renderFlags = static_cast<unsigned>(flags);
    Render3DEnvironment();
}

long CMorvaApp::Render()
{
    CAppMgr::Get()->Render();
    return 0;
}

bool CMorvaApp::OnIdle(long)
{
    if (g_onsize) {
        if (m_bActive && m_bWindowed) {
            m_bReady = false;
            long result = Resize3DEnvironment();
            m_bReady = true;
            if (result < 0) {
                CX_Trace("Resize Failed, Morva must now Exit.");
                std::exit(1);
            }
        }
        g_onsize = 0;
    }

    g_MoreTime = false;
    gpWindowsGUI->OnIdle();

    // At most one render a frame; a lower request waits for a later frame.
    if (renderRequest) {
        RenderImmediate();
        if (gRequestDynamic || baseRenderRequest)
            g_MoreTime = true;
    } else if (gRequestDynamic) {
        gRequestDynamic = false;
        DirtyGui(2);
        misc->RebuildSelectedObject();
        RenderImmediate();
        if (baseRenderRequest)
            g_MoreTime = true;
    } else if (baseRenderRequest) {
        baseRenderRequest = false;
        DirtyGui(1);
        RenderImmediate();
    }
    gInput.Tick();
    return g_MoreTime;
}

void CMorvaApp::TryAppExit()
{
    std::exit(0);
}
