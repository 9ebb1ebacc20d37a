// The shader-effect layer. Items, cameras and views are written against it,
// but shaders are off: no effect is ever created, every call site tests
// gUseShaders first, and every effect operation succeeds doing nothing.
#pragma once

class CMat4;
struct CVec4;
class SGLTexture;

class SEffect {
public:
    virtual ~SEffect() = default;

    long OnLostDevice() { return 0; }
    long OnResetDevice() { return 0; }
    long Release() { return 0; }
    long Begin(unsigned int* /*passes*/, unsigned long /*flags*/) { return 0; }
    long BeginPass(unsigned int /*pass*/) { return 0; }
    long CommitChanges() { return 0; }
    long End() { return 0; }
    long EndPass() { return 0; }
    long SetFloat(char const* /*name*/, float /*value*/) { return 0; }
    long SetMatrix(char const* /*name*/, CMat4 const* /*matrix*/) { return 0; }
    long SetTechnique(char const* /*name*/) { return 0; }
    long SetTexture(char const* /*name*/, SGLTexture* /*texture*/) { return 0; }
    long SetVector(char const* /*name*/, CVec4 const* /*vector*/) { return 0; }
};

// Never set: drawing uses the device's fixed-function paths.
extern bool gUseShaders;
// The one effect; always null.
extern SEffect* g_pEffectRaw;

// The effect, for callers that have tested gUseShaders; asserts otherwise.
SEffect* GetEffect();

// Owner of the effect set, made once by the application manager.
class CEffects {
public:
    CEffects();
    ~CEffects();
    CEffects(CEffects const&) = delete;
    CEffects& operator=(CEffects const&) = delete;

    static CEffects* Get();

    void Load() {}
    void OnResetDevice();
    void OnLostDevice();
};

extern CEffects* gEffects;
