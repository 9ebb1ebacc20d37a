#include "app/PopupManager.h"

#include "foundation/Trace.h"

void DoPopup(int)
{
    // Neither a menu nor a place to show it exists here; each is reported.
    SASSERT(!"no context menu");
    SASSERT(!"no context menu position");
}
