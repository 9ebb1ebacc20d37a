#include "app/Misc.h"

#include "app/MorvaApp.h"
#include "foundation/Trace.h"
#include "gui/GUIRectManager.h"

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

void CMisc::Initialise()
{
    CX_Trace("CMisc::Initialise");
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
