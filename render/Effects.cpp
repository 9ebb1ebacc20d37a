/*
 * Keeps the pointer to the live CEffects and hands device loss and reset on to the effect; while
 * g_pEffectRaw is null both calls do nothing.
 */
#include "render/Effects.h"

#include "foundation/Trace.h"

bool gUseShaders = false;
SEffect* g_pEffectRaw = nullptr;
CEffects* gEffects = nullptr;

SEffect* GetEffect()
{
    SASSERT(gUseShaders);
    return g_pEffectRaw;
}

CEffects::CEffects()
{
    SASSERT(gEffects == nullptr);
    gEffects = this;
}

CEffects::~CEffects()
{
    // Cleared only while it still names this object.
    if (gEffects == this)
        gEffects = nullptr;
    if (g_pEffectRaw) {
        g_pEffectRaw->Release();
        g_pEffectRaw = nullptr;
    }
}

CEffects* CEffects::Get() { return gEffects; }

void CEffects::OnResetDevice()
{
    if (g_pEffectRaw)
        g_pEffectRaw->OnResetDevice();
}

void CEffects::OnLostDevice()
{
    if (g_pEffectRaw)
        g_pEffectRaw->OnLostDevice();
}
