#include "app/Camera.h"

#include "platform/Services.h"

CDirtyViewManager g_DirtyViewManager;
CVec3 g_CurrentUpVector;
CVec3 g_CurrentRightVector;
CVec3 g_CurrentForwardVector;
CMat4 g_matWorld;

namespace {
bool ValidView(long view)
{
    return SCHECK(view >= 0 && view < NUM_VIEWPORTS);
}
} // namespace

void CDirtyViewManager::SetDirtyViewFlag(long view)
{
    if (ValidView(view))
        viewMask |= 1u << view;
}

void CDirtyViewManager::SetDirtyLineFlag(long view)
{
    if (ValidView(view))
        lineMask |= 1u << view;
}

int CDirtyViewManager::GetDirtyViewFlag(long view) const
{
    return ValidView(view) ? (viewMask >> view) & 1u : 0;
}

int CDirtyViewManager::GetDirtyLineFlag(long view) const
{
    return ValidView(view) ? (lineMask >> view) & 1u : 0;
}

void DirtyViewManager_SetDirtyViewFlags()
{
    g_DirtyViewManager.SetDirtyViewFlags();
}
