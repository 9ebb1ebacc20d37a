#include "app/MorvaApp.h"

#include "app/AppMgr.h"
#include "app/Editor.h"
#include "app/Misc.h"
#include "app/Playback.h"
#include "foundation/Trace.h"
#include "gui/GUIRectManager.h"
#include "gui/Input.h"
#include "gui/WindowsGUI.h"
#include "platform/MainFrame.h"
#include "platform/Services.h"
#include "scene/MessageRouter.h"
#include "scene/Scene.h"

#include <cstdlib>
#include <cstring>

CMorvaApp* pTheApp = nullptr;
bool g_MoreTime = false;
bool gRequestDynamic = false;
float l_count = 0.0f;

namespace {
// A start-up path shorter than this cannot name a document ("a.mrv").
constexpr size_t kMinDocumentPath = 4;
} // namespace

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
    char const* path = m_startupDocument ? m_startupDocument : "";
    if (std::strlen(path) < kMinDocumentPath) {
        CScene::Get()->EmptyScene(false);
        CScene::Get()->Select(nullptr);
    } else {
        misc->LoadFromFile(path);
    }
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
    gpGUIRectManager->singleView = nullptr;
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

    // Nothing but the script runs while it plays; its lines ask for renders
    // through the scripted redraw.
    if (gPlayingScript) {
        g_MoreTime = gpMessageRouter->ScriptIdle();
        return g_MoreTime;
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

void CMorvaApp::ScriptedRedraw()
{
    if (l_count >= static_cast<float>(g_ScriptSpeed) + 1.0f) {
        l_count = 0.0f;
        gpGUIRectManager->singleView = nullptr;
        DirtyGui(7);
        RenderImmediate();
    }
    float const speed = gPlayback.speed > VERY_SMALL ? gPlayback.speed : VERY_SMALL;
    l_count += 1.0f / speed;
}

void CMorvaApp::TryAppExit()
{
    std::exit(0);
}
