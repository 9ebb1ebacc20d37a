// The editor: which layers are shown, and the per-frame preparation of the
// items before the views draw.
#pragma once

#include "scene/MessageListener.h"

class CEditItem;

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
    // Before every render: empties the frame's overlay lines.
    void Update();
    // After the scene of a 3D view's active pass: draws the overlay lines.
    void RenderAppLines();
    // Toggles the debug drawing's render mode between mode and 0.
    void SetRenderMode(unsigned char mode);
    // The selected object is rebuilt and redrawn at the next idle step.
    void DynamicUpdate();
    // Not hidden, and on a shown layer.
    bool IsVisible(CEditItem const* item) const;
    // Resets the views after the scene was emptied.
    void InitViews() {}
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
