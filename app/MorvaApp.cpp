#include "app/MorvaApp.h"

#include "app/AppMgr.h"
#include "app/Camera.h"
#include "app/Editor.h"
#include "app/Misc.h"
#include "app/Playback.h"
#include "app/ToolManager.h"
#include "app/View.h"
#include "foundation/Trace.h"
#include "gui/GUIRectManager.h"
#include "gui/Input.h"
#include "gui/ModalMgr.h"
#include "gui/WindowsGUI.h"
#include "mesh/DialogInflate.h"
#include "mesh/Inflator.h"
#include "platform/MainFrame.h"
#include "platform/MessageBox.h"
#include "platform/Services.h"
#include "platform/WebLink.h"
#include "render/BitmapFile.h"
#include "render/Effects.h"
#include "render/FrameDamage.h"
#include "render/GLDevice.h"
#include "scene/MessageRouter.h"
#include "scene/Scene.h"
#include "solid/DialogSolid.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

CMorvaApp* pTheApp = nullptr;
bool g_MoreTime = false;
bool gRequestDynamic = false;
float l_count = 0.0f;

char const kMakerWebHost[] = "https://www.vindrell.example";

namespace {
// A start-up path shorter than this cannot name a document ("a.mrv").
constexpr size_t kMinDocumentPath = 4;
// The ids of the application's own commands.
enum : unsigned long {
    ID_APP_ABOUT = 3,
    ID_APP_EXIT = 4,
    ID_EXPERT_GUI = 32917,
    ID_FILE_PLAY_SCRIPT = 32961,
    ID_APP_HELP = 33004,
};
constexpr char kUserGuidePage[] = "/alpha/userguide/introduction.html";
constexpr char kAboutText[] = "Morva 3D, version 2.0\nVindrell\nwww.vindrell.example";
// The layout script playback starts from.
constexpr VIEW_LAYOUT_TYPE kStartLayout = 3;
// Render states restored after a device reset, with their values.
struct SRenderState {
    uint32_t state, value;
};
constexpr SRenderState kRestoredStates[] = {{27, 1}, {19, 5}, {20, 6}, {26, 0}, {29, 0}, {7, 1}, {22, 3}};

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
    // Before any view: the views and tool buttons read the rows.
    InitTools();
    misc = new CMisc;
    m_shown = ReadShownState();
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
    // Empty first: a document that cannot be opened leaves the scene as it
    // was.
    CScene::Get()->EmptyScene(false);
    CScene::Get()->Select(nullptr);
    if (std::strlen(path) >= kMinDocumentPath)
        misc->LoadFromFile(path);
}

void CMorvaApp::RenderAuto(SString const&)
{
    renderRequest = true;
}

bool CMorvaApp::HasPendingRender() const
{
    return renderRequest || baseRenderRequest || gRequestDynamic;
}

void CMorvaApp::RequestBaseRender()
{
    baseRenderRequest = true;
    g_MoreTime = true;
}

void CMorvaApp::RenderImmediate()
{
    renderRequest = false;
    CGUIRectManager* gui = gpGUIRectManager;
    gui->TakeWholeDamage();
    // A command may change what a panel shows without saying so, or before
    // the rebuild that changes it (a lathe's triangles): the render draws
    // the panels that changed as parts, or asks for a GUI pass.
    unsigned long const flags = gui->dirty;
    // A scene pass is for every view, or with a focus view for that one.
    if (flags & (kPassBase | kPassActive))
        gui->MarkScenePass();
    // The marks a focus view holds back, before the render clears them; and,
    // once it has drawn, the parts a view held back could not draw alone.
    unsigned const heldBack = gui->HeldBackViews();
    RenderScene(flags);
    bool const partsHeldBack = gui->HoldsBackParts();
    // Taken like the views' marks, drawn or not: a scene that could not
    // begin must not ask for the same pass on every idle step.
    if (CEditor::Get()->renderFlags & kPassGui)
        gui->NotePanelsDrawn();
    gui->dirty = 0;
    gui->singleView = nullptr;
    // Views a focus view held back keep their marks and parts: they draw on
    // the next frame, with no focus unless the drag goes on.
    if (heldBack || partsHeldBack) {
        g_DirtyViewManager.viewMask |= heldBack;
        renderRequest = true;
    }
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
    NoteShownChanges();

    // At most one render a frame; a lower request waits for a later frame.
    if (renderRequest) {
        RenderImmediate();
        if (gRequestDynamic || baseRenderRequest)
            g_MoreTime = true;
    } else if (gRequestDynamic) {
        gRequestDynamic = false;
        DirtyGui(kPassActive);
        misc->RebuildSelectedObject();
        RenderImmediate();
        if (baseRenderRequest)
            g_MoreTime = true;
    } else if (baseRenderRequest) {
        baseRenderRequest = false;
        DirtyGui(kPassBase);
        RenderImmediate();
    }
    gInput.Tick();
    return g_MoreTime;
}

CMorvaApp::SShownState CMorvaApp::ReadShownState()
{
    SShownState s;
    if (gpToolManager) {
        s.tool = gpToolManager->GetCurrentTool();
        s.activity = long(gpToolManager->GetCoreActivity());
    }
    if (CScene::Get())
        s.selected = CScene::Get()->SelectedItem();
    if (g_options && g_options[OP_EXPERT_GUI] && gpGUIRectManager && gpWindowsGUI)
        s.expertView = gpGUIRectManager->ViewUnder(gpWindowsGUI->mousePoint);
    return s;
}

void CMorvaApp::NoteShownChanges()
{
    SShownState const now = ReadShownState();
    if (now.selected != m_shown.selected || now.activity != m_shown.activity || now.tool != m_shown.tool ||
        now.expertView != m_shown.expertView) {
        // The views' controls name the activity, the panels the selection
        // and the tool: each draws again where what it shows changed (the
        // render compares). What the selection changes in the views the
        // scene said itself. Which view shows its controls is no such value.
        if (now.expertView != m_shown.expertView)
            DirtyGui(kPassGui);
        renderRequest = true;
        m_shown = now;
    }
    if (gpGUIRectManager && gpGUIRectManager->PanelsStale())
        renderRequest = true;
    // A map view's brush outline follows the pointer: the view draws where
    // it was and where it goes.
    CGUIRectManager* gui = gpGUIRectManager;
    for (int i = 0; gui && i < gui->activeCount; ++i) {
        CSMap2DView* map = gui->activeViews[i]->Get2DMapView();
        if (map && map->HasArea() && map->BrushMoved()) {
            gFrame.DamageViewPixels(map->viewport, map->BrushPixels());
            renderRequest = true;
        }
    }
}

void CMorvaApp::ScriptedRedraw()
{
    if (l_count >= static_cast<float>(g_ScriptSpeed) + 1.0f) {
        l_count = 0.0f;
        gFrame.DamageWhole();
        RenderImmediate();
    }
    float const speed = gPlayback.speed > VERY_SMALL ? gPlayback.speed : VERY_SMALL;
    l_count += 1.0f / speed;
}

void CMorvaApp::TryAppExit()
{
    SaveAllModified();
    std::exit(0);
}

// ----------------------------------------------------------------------------
// Application commands

void CMorvaApp::OnAppMsg(unsigned long id)
{
    switch (id) {
    case ID_APP_ABOUT: OnAppAbout(); break;
    case ID_APP_EXIT: TryAppExit();
    case ID_EXPERT_GUI: OnExpertGUI(); break;
    case ID_FILE_PLAY_SCRIPT: OnFilePlayScript(); break;
    case ID_APP_HELP: OnAppHelp(); break;
    default: break;
    }
}

void CMorvaApp::OnAppAbout()
{
    SMessageBox(kAboutText, MB_OK, 0);
}

void CMorvaApp::OnAppHelp()
{
    SString const address = SString(kMakerWebHost) + kUserGuidePage;
    ShellExecuteA(SGetMainWnd(), "open", address.c_str(), nullptr, nullptr, 0);
}

void CMorvaApp::OnExpertGUI()
{
    misc->OnOption(OP_EXPERT_GUI);
    g_request_gui = !g_options[OP_EXPERT_GUI];
    // Which controls show changes, not the scenes: the views lay what now
    // shows over their kept pictures.
    DirtyGui(kPassGui);
    renderRequest = true;
}

void CMorvaApp::OnUpdateExpertGUI(CCmdUI* ui)
{
    misc->OnUpdateOption(ui, OP_EXPERT_GUI, false);
}

void CMorvaApp::SolidDlg()
{
    if (CModalMgr* modal = CModalMgr::Get())
        modal->SetModalDialog(&gDialogSolid, nullptr);
}

void CMorvaApp::InflateImageDlg()
{
    if (CModalMgr* modal = CModalMgr::Get())
        modal->SetModalDialog(misc->inflateDialog, &CMorvaApp::DoInflate);
}

void CMorvaApp::DoInflate()
{
    CX_Trace("DoInflate");
    std::unique_ptr<CInflator> inflator(CInflator::Factory());
    long const result = inflator ? inflator->Run() : long(CSmoothInflator::RESULT_NO_MODEL);
    // Nothing new shows in the views: the user must hear why.
    std::string text;
    if (result == CSmoothInflator::RESULT_NO_IMAGE && gDInf.m_imagePath.IsEmpty())
        text = "No image was chosen; nothing was inflated.";
    else if (result == CSmoothInflator::RESULT_NO_IMAGE)
        text = UnreadImageText("The image", gDInf.m_imagePath.c_str(),
                               inflator ? inflator->ImageFailure() : SImageReadFailure()) +
               " Nothing was inflated.";
    else if (result != CSmoothInflator::RESULT_DONE)
        text = "The image \"" + gDInf.m_imagePath.str() + "\" gave no model; nothing was inflated.";
    if (!text.empty())
        SMessageBox(text.c_str(), MB_OK, 0);
}

void CMorvaApp::OnFilePlayScript()
{
    if (gpGUIRectManager)
        gpGUIRectManager->ChangeLayout(kStartLayout);
    CScene::Get()->EmptyScene(false);
    if (gpMessageRouter)
        gpMessageRouter->PlayScript();
}

long CMorvaApp::InvalidateDeviceObjects()
{
    CEffects::Get()->OnLostDevice();
    return 0;
}

long CMorvaApp::RestoreDeviceObjects()
{
    for (SRenderState const& s : kRestoredStates)
        gD3D->SetRenderState(s.state, s.value);
    CEffects::Get()->OnResetDevice();
    return 0;
}
