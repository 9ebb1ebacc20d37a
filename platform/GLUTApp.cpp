/*
 * Construction only leaves a trace; start-up work waits for InitInstance.
 */
#include "platform/GLUTApp.h"

#include "foundation/Trace.h"

CGLUTApp::CGLUTApp()
{
    CX_Trace("CGLUTApp");
}

CGLUTApp::~CGLUTApp() = default;
