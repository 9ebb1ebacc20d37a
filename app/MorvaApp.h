// The one application object: owns the application manager and "Misc", keeps
// the render requests and decides once a frame whether to render.
#pragma once

#include "foundation/SString.h"
#include "gui/Panel.h"
#include "platform/GLApp.h"
#include "platform/GLUTApp.h"

class CCmdUI;
class CEditItem;
class CMisc;

// The maker's web site, which the help and the web-page items open.
extern char const kMakerWebHost[];

class CMorvaApp : public CGLUTApp, public CGLApp {
public:
    CMorvaApp();
    ~CMorvaApp() override;

    long Render() override;
    bool InitInstance() override;
    long InitDeviceObjects() override;
    void OnInitialUpdate(CChildView* view) override;
    bool OnIdle(long count) override;
    void RenderAuto(SString const& reason) override;
    // A render, a base render or a rebuild of the selection waits.
    bool HasPendingRender() const override;

    // A render of the base pass at a later idle step.
    void RequestBaseRender();
    // Renders what the GUI manager's dirty word names, at once.
    void RenderImmediate() override;
    void RenderScene(unsigned long flags);
    void GetDisplayScaling(float& x, float& y) const { x = y = 1.0f; }
    // Quits at once: nothing is asked or saved.
    [[noreturn]] void TryAppExit();
    // Nothing is kept unsaved apart from the scene, which is not asked for.
    bool SaveAllModified() { return true; }

    // -- application commands (the menu's ids and items) --------------------
    // 3 the about box, 4 quit, 32917 the expert GUI, 32961 script playback,
    // 33004 the user guide; other ids do nothing.
    void OnAppMsg(unsigned long id);
    void OnAppAbout();
    void OnAppHelp();
    // Toggles Expert GUI: the views then show their controls only under the
    // mouse.
    void OnExpertGUI();
    void OnUpdateExpertGUI(CCmdUI* ui);
    // The modal "Merge Properties" and "Inflate Image" dialogs; the second
    // inflates when it is done.
    void SolidDlg();
    void InflateImageDlg();
    static void DoInflate();
    // Plays a script into an empty scene in the start-up layout.
    void OnFilePlayScript();
    // The device's lost and reset events, for the effects.
    long InvalidateDeviceObjects();
    long RestoreDeviceObjects();
    long DeleteDeviceObjects() { return 0; }
    long CheckForLostFullscreen() { return 0; }
    long FrameMove() { return 0; }
    // Script playback's pacing: renders everything once every g_ScriptSpeed
    // + 1 lines at the playback speed.
    void ScriptedRedraw();
    // Marks for redrawing what shows the state that changed since the last
    // idle step (the tool, the selection, the activity, a map view's brush),
    // and asks for a render.
    void NoteShownChanges();

    bool renderRequest = true;
    bool baseRenderRequest = false;
    CMisc* misc = nullptr;

private:
    // What the window shows of the state besides the model: the tool the
    // Tools panel marks, the selection the panels and the views show, the
    // activity the views' menus name, and under Expert GUI the view whose
    // controls show. Many places change these; the idle step compares them
    // with what was shown, so every change reaches the window whoever made it.
    struct SShownState {
        long tool = -1;
        CEditItem const* selected = nullptr;
        long activity = -1;
        long expertView = -1;
    };
    static SShownState ReadShownState();
    SShownState m_shown;
};

// The about dialog of the dialog resources. The about box the menu shows is a
// message box; nothing builds this dialog.
class CAboutDlg : public SDialog {
public:
    static constexpr long IDD = 100;

    CAboutDlg() : SDialog("About", nullptr) {}

    SString GetToolTip() override { return "About"; }
};

extern CMorvaApp* pTheApp;
// The idle step's answer: more work is pending, run the next frame at once.
extern bool g_MoreTime;
// Set when the selected object must be rebuilt before the next render.
extern bool gRequestDynamic;
// Script playback's step counter, in lines at the playback speed.
extern float l_count;

// Creates the application object and stores it in pTheApp.
void InitApp();
