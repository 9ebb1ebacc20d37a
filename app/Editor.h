// The editor: which layers are shown, the backdrop, the editor's cameras and
// layout, the per-frame preparation of the items and the views' scene passes.
#pragma once

#include "app/Camera.h"
#include "scene/MessageListener.h"

#include <functional>
#include <vector>

class CCmdUI;
class CEditItem;

// The editor's camera layouts; only 0 (two by two) is used.
using EVIEW_LAYOUT = long;

class CEditor : public CSMessageListener {
public:
    CEditor();
    ~CEditor() override;
    CEditor(CEditor const&) = delete;
    CEditor& operator=(CEditor const&) = delete;

    static CEditor* Get();

    // "ShowLayer" and "HideLayer" (n taken modulo 32), "Background:Overlay",
    // "RenderMode"; any other word fails an assertion.
    void ExecuteAction(SString const& action, SString const& args) override;
    SString GetListenerID() const override { return "Editor"; }

    // Registers "Editor" and sets up the cameras.
    void Init();
    // After the scene was emptied: layout 0 and the start-up cameras.
    void InitViews();
    // The four start-up cameras (Top, Perspective, Front, Left) in their
    // slots, and the opposite views' cameras switched from them.
    void SetupCameras();
    void SetViewLayout(EVIEW_LAYOUT n);
    void UpdateCameras();
    // The view under the mouse, and the view each new press went down in.
    void UpdateMouseDownViews();
    // Before every render: the mouse views, the frame's overlay lines
    // emptied, the items prepared, inactive items dropped.
    void Update();
    // Prepares every visible item, the scratch curve (unless a 2D drawing
    // is under way), the current tool and the warp cursor.
    void PrepareForRender();
    // The scene passes of a view: the selected items in the active pass,
    // the others in the base pass, each pass in list order.
    // `shows`, where given, passes over the items it says draw nothing in
    // the pixels being drawn.
    void RenderView(EVIEWPORT view, bool active, std::function<bool(CEditItem*)> const& shows = {});
    // After the scene of a 3D view's active pass: draws the overlay lines.
    void RenderAppLines();
    void RenderBackdrop() {}
    void RenderFullScreenItems();
    // Toggles whether the backdrop overlays the scene.
    void OnOverlayBackdrop();
    // The menu item's check mark shows whether the backdrop overlays.
    void OnUpdateOverlayBackdrop(CCmdUI* ui);
    // Toggles the debug drawing's render mode between mode and 0.
    void SetRenderMode(unsigned char mode);
    // The selected object is rebuilt and redrawn at the next idle step.
    void DynamicUpdate();
    // Not hidden, and on a shown layer.
    bool IsVisible(CEditItem const* item) const;
    bool IsPosing() const;
    bool IsPosingBonesOnly() const;
    // Bit (layer mod 32) of the layer mask.
    bool GetLayerVisibility(long layer) const;
    void SetLayerVisibility(long layer, bool visible);

    // The dirty bits of the render in progress: 1 base, 2 active, 4 GUI.
    unsigned renderFlags = 0;
    EVIEW_LAYOUT layout = 0;
    // Copies of the current layout's cameras.
    std::vector<CCamera> cameras;
    unsigned layerMask = ~0u;  // bit L: layer L is shown
    bool overlayBackdrop = false;
    CCamera viewCamera[NUM_VIEWPORTS];
};

extern CEditor* gEditor;
