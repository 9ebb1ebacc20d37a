// The editor: which layers are shown, and the per-frame preparation of the
// items before the views draw.
#pragma once

class CEditor {
public:
    CEditor();
    virtual ~CEditor();
    CEditor(CEditor const&) = delete;
    CEditor& operator=(CEditor const&) = delete;

    static CEditor* Get();

    void Init() {}
    // Once a frame, before the render's preparation.
    void Update() {}
    // The selected object is rebuilt and redrawn at the next idle step.
    void DynamicUpdate();
    bool IsPosing() const;
    bool IsPosingBonesOnly() const;
    bool GetLayerVisibility(long layer) const;

    // The dirty bits of the render in progress: 1 base, 2 active, 4 GUI.
    unsigned renderFlags = 0;
    unsigned layerMask = ~0u;  // bit L: layer L is shown
};

extern CEditor* gEditor;
