// The one application object: owns the application manager and "Misc", keeps
// the render requests and decides once a frame whether to render.
#pragma once

#include "foundation/SString.h"
#include "gui/Panel.h"
#include "platform/GLApp.h"
#include "platform/GLUTApp.h"

class CCmdUI;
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

    // A render of the base pass at a later idle step.
    void RequestBaseRender();
    // Renders what the GUI manager's dirty word names, at once.
    void RenderImmediate();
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

    bool renderRequest = true;
    bool baseRenderRequest = false;
    CMisc* misc = nullptr;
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
