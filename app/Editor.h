// The editor: which layers are shown, and the per-frame preparation of the
// items before the views draw.
#pragma once

#include "scene/MessageListener.h"

class CEditor : public CSMessageListener {
public:
    CEditor();
    ~CEditor() override;
    CEditor(CEditor const&) = delete;
    CEditor& operator=(CEditor const&) = delete;

    static CEditor* Get();

    // "!Editor:ShowLayer:n" and "HideLayer" (n taken modulo 32).
    void ExecuteAction(SString const& action, SString const& args) override;
    SString GetListenerID() const override { return "Editor"; }

    // Registers "Editor".
    void Init();
    // Once a frame, before the render's preparation.
    void Update() {}
    // The selected object is rebuilt and redrawn at the next idle step.
    void DynamicUpdate();
    bool IsPosing() const;
    bool IsPosingBonesOnly() const;
    // Bit (layer mod 32) of the layer mask.
    bool GetLayerVisibility(long layer) const;
    void SetLayerVisibility(long layer, bool visible);

    // The dirty bits of the render in progress: 1 base, 2 active, 4 GUI.
    unsigned renderFlags = 0;
    unsigned layerMask = ~0u;  // bit L: layer L is shown
};

extern CEditor* gEditor;
