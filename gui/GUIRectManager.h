// The GUI manager: the root of the rectangle tree. It holds the fifteen
// views and their layout, the docked panels, the render order, the hit and
// tooltip searches, the "GUIManager" words and the screenshots.
#pragma once

#include "foundation/SString.h"
#include "foundation/WinGeometry.h"
#include "gui/GUIRect.h"
#include "gui/Panel.h"
#include "render/FrameDamage.h"
#include "scene/MessageListener.h"

class CCamera;
class CSDockablePanel;
class CSMessageGenerator;
class CSPanel;
class CSView;

// 0 (and any unknown value) one full-window view, 1 two columns, 2 three
// columns, 3 two by two (start-up), 4 three by two, 5 three by three.
using VIEW_LAYOUT_TYPE = long;

// The tooltip the platform shows: its text and where.
class CToolTip2 {
public:
    void Show(SString const& text, CPoint const& pt);
    void Hide();

    SString text;
    CPoint point{0, 0};
    long shown = 0;  // how many times a tip went up
};

class CGUIRectManager : public CSMessageListener {
public:
    static constexpr int kMaxActiveViews = 9;
    static constexpr int kMaxPanels = 32;

    CGUIRectManager();
    ~CGUIRectManager() override;
    CGUIRectManager(CGUIRectManager const&) = delete;
    CGUIRectManager& operator=(CGUIRectManager const&) = delete;

    // Creates the views and panels, the start-up layout, and registers.
    void Init();
    void SetupPanels();
    void ChangeLayout(VIEW_LAYOUT_TYPE layout);
    // Docks the panels; the views get what is left. When that area changes,
    // the kept frame is no longer good (render/FrameDamage.h). The questions
    // of where a point lies (FindMessageGenerator, ViewUnder,
    // GetGUIRectType, ShowToolTip) lay out first: input is taken where the
    // input before it left things, whether or not a frame came between.
    void ComputeLayout();
    // Applies a whole redraw the frame asks for: every view draws its scene,
    // with no focus view, and the GUI is drawn, over a cleared window. True
    // when there was one.
    bool TakeWholeDamage();
    // Views, then docked panels, floating panels, the open chooser and the
    // modal dialog. Views draw their scene when marked dirty; a GUI pass
    // draws controls over the views' kept pictures and redraws the panels.
    void Render();
    // A scene pass (dirty bits 1 or 2) marks the views it is for: all shown
    // views, or with a focus view only the ones that may draw.
    void MarkScenePass();
    // The shown views marked dirty that the focus view keeps from drawing in
    // this render, as dirty-view bits.
    unsigned HeldBackViews();
    // Whether the focus view keeps a shown view from drawing a part of what
    // it shows (render/FrameDamage.h); the view keeps the part meanwhile.
    bool HoldsBackParts();
    // Whether a floating panel, an open chooser or a modal dialog shows.
    bool HasFloatingContent();
    // Clears what lies outside the views: the docks and any gaps.
    void ClearOutsideViews();
    // What the shown panels show of the model now, as one number, and what
    // panel i shows; the controls drawn alone keep their own
    // (CSPanel::AloneBounds).
    uint64_t ShownDigest();
    uint64_t PanelDigest(int i);
    // The panels were drawn whole (a GUI pass): each shows what it shows now.
    void NotePanelsDrawn();
    // Whether the model changed what a panel shows since it was last drawn,
    // or a control drawn alone since it drew: whichever command changed it,
    // they need a part, or another pass.
    bool PanelsStale();
    // Where the panels show something else than they drew, in client
    // pixels: each docked panel whose shown values changed, whole, and the
    // controls drawn alone that changed; false when a GUI pass must draw
    // them (a floating panel changed, a control drawn alone lies outside
    // its docked panel, a panel changed while a drag runs). Controls drawn
    // alone wait while a drag runs in a view: its steps draw the views
    // alone.
    bool PanelParts(SDamageRects* parts);

    bool FindMessageGenerator(CPoint const& pt, CSMessageGenerator** out);
    // 0 over nothing, 1 over GUI controls, else the view's type (2 map, 3 3D).
    int GetGUIRectType(CPoint const& pt, bool* overView);
    // True when the point is over nothing that sets a cursor.
    bool SetGUICursor(CPoint const& pt);
    void ShowToolTip(CPoint const& pt);
    void HideToolTip();
    bool GetHidePanel(long i);

    void ForceZ(unsigned long value);
    void ReleaseZ() { forceZ = false; }
    // The device call, except that z-writes keep a forced value.
    void SetRenderState(unsigned long state, unsigned long value);
    void RenderFloaterRect();
    void RenderToolTip() {}

    // The shown view under the point (0 to 14), or -1.
    long ViewUnder(CPoint const& pt);
    // The index of a view, or -1 (traced) for anything else.
    long LookupViewType(CGUIRect* view);
    SString GetViewName(long viewport);
    // The listener of the first shown view of that name, for "?View:".
    CSMessageListener* GetViewListener(SString const& name);
    CCamera* GetPerspCamera();
    CCamera* GetCameraCamera();
    void ResetViews();
    // Exchanges view a's place with view b's (x is a, y is b).
    void AutoSwitchViews(CPoint pair);
    // Brings a map view of the texture type on screen unless one is shown.
    void HintTextureView(unsigned long type);

    void SetDirtyRenderFlag(unsigned long bits) { dirty |= bits; }

    // Screenshots of the perspective view (GUIScreenshot.cpp).
    bool CaptureScreen(unsigned char*& pixels, unsigned short& w, unsigned short& h);
    void OnViewSaveView(int scale);
    void SaveSliceAnim();
    // Writes a capture to the path: TGA with the alpha render for a ".tga"
    // name, else BMP. False (and the user told) when it cannot be written.
    bool SaveCapture(SString const& path);
    bool SaveSlices(SString const& path);

    void ExecuteAction(SString const& action, SString const& args) override;
    SString GetListenerID() const override { return "GUIManager"; }

    CSView* activeViews[kMaxActiveViews] = {};
    int activeCount = 0;
    CSView* views[VIEW_COUNT] = {};
    CSDockablePanel* panels[kMaxPanels] = {};
    int panelCount = 0;
    CRect freeRect{0, 0, 0, 0};
    CRect lastFreeRect{0, 0, 0, 0};
    bool hideAll = false;
    SString toolTipText;
    CPoint toolTipPoint{0, 0};
    CToolTip2 toolTip;
    CGUIRect* floater = nullptr;
    VIEW_LAYOUT_TYPE layout = 0;
    // What the next render redraws: 1 the scene's base pass, 2 the active
    // pass, 4 the GUI. The application's render step reads and clears it.
    unsigned long dirty = 0;
    // What each panel showed when it was last drawn (PanelDigest).
    uint64_t panelDrawn[kMaxPanels] = {};
    // The focus view: when set, only this view redraws (drags and strokes).
    CGUIRect* singleView = nullptr;
    // The view a paint drag runs in, or null.
    CGUIRect* dragView = nullptr;
    long dockY[2] = {0, 0};
    CSDockablePanel* dockLast[2] = {};
    // Two flag bytes with two readers each: the views' extra-views flag and
    // its request, which are also the paint box's two paint-drag flags.
    // Render clears the second after drawing the views.
    unsigned char extraViews = 0;
    unsigned char extraViewsRequest = 0;

    bool forceZ = false;
    unsigned long forcedZ = 1;
private:
    void DeleteAll();
    CSPanel* PanelAt(long i);
    // Each part cleared and the docked panels that meet it drawn again
    // inside it, in the order a GUI pass draws them; a panel a part holds
    // shows what it shows now.
    void RenderPanelParts(SDamageRects const& parts);
    // Whether every view can lay its changed controls with no GUI pass.
    bool ViewControlsReady();
    // Whether panel i's controls drawn alone changed since they drew, and
    // whether each lies inside the panel.
    bool AloneStale(int i, bool* inside);
};

extern CGUIRectManager* gpGUIRectManager;

// Writes a 4-byte-per-pixel buffer (top row first) as a 24-bit BMP through
// a safe save; false when nothing could be written.
bool GSaveTextureToFile(SString const& path, unsigned char* pixels, CPoint const& size);
// The 54-byte header of a 24-bit BMP of that size.
void GInitBmpHeader(unsigned char* header, long w, long h);
// The slice animation's base name: the path less a final ".tga" (any case).
SString SliceBaseName(SString const& path);
// The file of the k-th slice (1 to 7) of a slice animation saved as path.
SString SliceName(SString const& path, int k);

// The application window's client size; 0 by 0 before there is one.
CSize WindowSize();

// ORs bits into the GUI manager's dirty word.
void DirtyGui(long bits);
