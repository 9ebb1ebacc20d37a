#include "app/PopupManager.h"

#include "foundation/Trace.h"
#include "gui/Input.h"

void DoPopup(int)
{
    // There is no menu to open, nor a place to open it: both are reported,
    // and the pointer is read where each would be placed.
    SASSERT(!"no context menu");
    gInput.mouse.GetScreenPosition();
    SASSERT(!"no context menu position");
    gInput.mouse.GetScreenPosition();
}
