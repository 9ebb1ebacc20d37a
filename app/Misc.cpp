#include "app/Misc.h"

#include "app/Camera.h"
#include "app/MorvaApp.h"
#include "foundation/FilePaths.h"
#include "foundation/Trace.h"
#include "gui/GUIRectManager.h"
#include "render/GLDevice.h"

CMisc* gpMisc = nullptr;
unsigned char* g_options = nullptr;

CMisc::CMisc()
{
    gpMisc = this;
    g_options = options;
}

CMisc::~CMisc()
{
    if (gpMisc == this) {
        gpMisc = nullptr;
        g_options = nullptr;
    }
}

void CMisc::ExecuteAction(SString const&, SString const&)
{
}

void CMisc::Initialise()
{
    CX_Trace("CMisc::Initialise");
    Register();
    gD3D->SetRenderState(137, 1);  // lighting
    RecordWorkingRoot();
    g_DirtyViewManager.SetDirtyViewFlags();
    g_DirtyViewManager.SetDirtyLineFlags();
}

void CMisc::OnOption(OP_OPTIONS n)
{
    OnOption(n, !options[n]);
}

void CMisc::OnOption(OP_OPTIONS n, bool value)
{
    options[n] = value;
    DirtyGui(7);
    if (pTheApp)
        pTheApp->RenderAuto("OnOption");
}
