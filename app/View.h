// The views: GUI rectangles that the GUI manager lays out from fractions of
// its view area, mouse generators that turn presses into drags, and
// listeners reached as "?View:" and their name.
#pragma once

#include "app/Camera.h"
#include "foundation/Vec.h"
#include "gui/GUIRect.h"
#include "gui/MessageGenerator.h"
#include "scene/MessageListener.h"

class CSMap2DView;

// Screenshot scale (renders per pixel side, 1 by default) and the switch of
// the second, alpha render; the views' render reads both.
extern int gRender4x;
extern bool gRenderAlphaChannel;

class CSView : public CGUIRect, public CSMouseMessageGenerator, public CSMessageListener {
public:
    explicit CSView(SString const& name);

    void Render() override;
    // The view's fractions of the GUI manager's free area.
    CRect GetRect() override;
    // Inside the border only.
    bool PointTest(CPoint const& pt) override;
    bool CanBeHit() override { return true; }
    bool GetMessageGenerator(CSMessageGenerator** out) override;
    bool OverPanel(CPoint const& pt) override;
    int GetViewType() override { return viewport; }

    virtual void SetupClipPlanes() {}
    virtual void PrepareForRender() = 0;
    virtual void RenderViewBase() = 0;
    virtual void RenderViewActive() = 0;
    virtual bool IsPersp() { return false; }
    virtual bool IsActiveTexture() { return false; }
    virtual bool Is3DView() { return false; }
    virtual void Init(int viewport) = 0;
    virtual CSMap2DView* Get2DMapView() { return nullptr; }
    // "Reset:View" starts the view afresh.
    void ExecuteAction(SString const& action, SString const& args) override;
    SString GetListenerID() const override { return ""; }

    void SetDimension(CVec4 const& rect) { dimension = rect; }
    // GetRect less its one-pixel border.
    CRect GetActiveRect();
    // Clears the inside of the border (flags 1 target, 2 depth).
    void ClearRect(bool target, bool depth, float z);
    // The one-pixel border, in palette colour 0.
    void RenderBorder();

    CVec4 dimension{0, 0, 1, 1};
    int viewport = 0;
};

// ----------------------------------------------------------------------------
class CS3DView : public CSView {
public:
    CS3DView() : CSView("") {}

    void PrepareForRender() override {}
    void RenderViewBase() override {}
    void RenderViewActive() override {}
    bool Is3DView() override { return true; }
    int GetGUIRectType() override { return 3; }
    // Whether an orbit made with the view's orbit button is undone at the
    // release.
    virtual bool ShouldResetOrbit() { return false; }

    // The camera's 3D point under the current mouse position; false when
    // there is none.
    bool GetPos3D(CVec3* out) const { return camera.GetMouse3D(out); }
    // The 3D mouse point less lastPoint, which becomes the new point; zero
    // when the point cannot be found.
    CVec3 Get3DOffset();
    // Stores the current 3D mouse point in lastPoint.
    void Update3DPoint();

    CCamera camera;
    // The last 3D mouse point of a drag.
    CVec3 lastPoint{0, 0, 0};
    // The orbit angles (yaw, pitch) when the orbit button was pressed.
    CVec2 savedOrbit;
    // The view's zoom, which the zoom button scales.
    float zoom = 1.0f;
};

class CSPerspective3DView : public CS3DView {
public:
    CSPerspective3DView();
    bool IsPersp() override { return true; }
    void Init(int viewport) override;
};

class CSCamera3DView : public CS3DView {
public:
    CSCamera3DView();
    bool IsPersp() override { return true; }
    void Init(int viewport) override;
};

class CSOrthogonal3DView : public CS3DView {
public:
    CSOrthogonal3DView();
    void Init(int viewport) override;
};

// ----------------------------------------------------------------------------
// A view of UV space: the texture point at its centre and its magnification.
class CS2DView : public CSView {
public:
    CS2DView() : CSView("") { viewport = 8; }

    // The texture coordinate under a window point.
    CVec2 Get2DPos(CPoint const& point);
    // The texture coordinate under the current mouse position.
    CVec2 CurPos2D();

    CVec2 centre{0.5f, 0.5f};
    float zoom = 1.0f;  // 1: the unit square fits the smaller side
};

// A texture map of the selected item, flat in UV space.
class CSMap2DView : public CS2DView {
public:
    CSMap2DView() = default;

    void PrepareForRender() override {}
    void RenderViewBase() override {}
    void RenderViewActive() override {}
    int GetGUIRectType() override { return 2; }
    CSMap2DView* Get2DMapView() override { return this; }
    void Init(int viewport) override;

    unsigned long mapKind = 0;
};
