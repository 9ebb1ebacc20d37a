// The cameras of the 3D views and the record of which views must redraw.
#pragma once

#include "foundation/Geometry.h"
#include "foundation/Matrix.h"
#include "foundation/Trace.h"
#include "foundation/Vec.h"
#include "foundation/WinGeometry.h"
#include "gui/GUIRect.h"

#include <cstdint>

// Views by number (EVIEWPORT): 0 perspective, 1 scene camera, 2 to 7 the axis
// views, 8 to 14 the texture-map views.
enum { NUM_VIEWPORTS = 15 };

// The part of a camera that the user changes.
class CMutableCameraSettings {
public:
    // Faces the opposite way for the view: yaw and pitch negated, then yaw 0
    // for Front and pi for Back.
    void Switch(EVIEWPORT viewport);

    float yaw = 0.0f;    // radians, about Y
    float pitch = 0.0f;  // radians, about X
    CVec3 target{0, 0, 0};
    float zoom = 1.0f;   // field-of-view factor; smaller is closer
};

// ----------------------------------------------------------------------------
// An orbit camera of a 3D view: its matrices, mapped onto the view's part of
// the window, and the rays and 3D points of mouse positions.
class CCamera {
public:
    // Zoom is held within these: a field of view of zero would divide. The
    // 2D views zoom up to kMaxZoom; the cameras zoom out as far as the scene
    // needs (ZoomLimit), never past kFarthestZoom, where a float eye has no
    // precision left.
    static constexpr float kMinZoom = 1e-3f;
    static constexpr float kMaxZoom = 1e3f;
    static constexpr float kFarthestZoom = 1e7f;

    CCamera() = default;
    // dimensions: (left, right, top, bottom) as fractions of the views' area.
    CCamera(CVec4 const& dimensions, float distance, float pitch, float yaw, bool perspective,
            EVIEWPORT viewport, uint32_t tag);

    void SetDimensions(CVec4 const& d) { dimensions = d; }
    // The camera's rectangle in window pixels.
    void FillViewExtents(float& left, float& right, float& top, float& bottom) const;
    // The view and projection of the current settings. False, with the last
    // matrices kept, when the rectangle has no area.
    bool ComputeCameraMatrices();
    bool Update() { return ComputeCameraMatrices(); }
    // Hands the matrices to the device and sets the scene's material.
    void ApplyToD3D();

    // The ray through the pixel; false when the rectangle has no area or
    // the matrices were never computed.
    bool Pick(CPoint const& point, CRay* ray) const;
    // False outside the rectangle; else the ray through the point.
    bool GetMouse3DRay(CRay* ray, CPoint const& point) const;
    // Where the point's ray meets the plane through the origin facing the
    // camera; false outside the rectangle or when the ray misses.
    bool GetMouse3D(CVec3* out, CPoint const& point) const;
    // The same for the current mouse position.
    bool GetMouse3DRay(CRay* ray) const;
    bool GetMouse3D(CVec3* out) const;
    // A new zoom that keeps the 3D point under the mouse where it is; a zoom
    // that is not finite and positive is refused.
    void SetZoom(float zoom, CPoint const& point);
    // The eye's distance from the target at the zoom: the camera's distance
    // until the field of view is at its widest; past that the eye backs
    // away, so zooming out keeps widening what the view holds.
    float EyeDistance(float zoom) const;
    // The zoom at which a sphere of the radius about the target just fits
    // the camera's rectangle, with a little room; 0 when the rectangle has
    // no area.
    float FitZoom(float radius) const;
    // How far the camera may zoom out: to the widest field of view, and on
    // until everything visible in the scene fits twice over from the
    // current target.
    float ZoomLimit() const;
    // The zoom held within kMinZoom and ZoomLimit(); fallback for one that
    // is not finite and positive.
    float ClampZoom(float zoom, float fallback) const;
    // Moves the target so the 3D point under from goes under to.
    void Pan(CPoint const& from, CPoint const& to);
    // An axis camera turns to face the opposite way, its saved copy with it.
    void SwitchViews();
    // Commands are never stale here.
    bool ActiveTicket() const;
    bool HasMatrices() const { return m_computed; }

    // Confines the next draws to the camera's rectangle through the depth
    // buffer, when its view or its lines are dirty: the whole target's depth
    // at 0, the rectangle's at 1 (and its colour cleared when the view is).
    void SetupZStencil();
    // Only the rectangle, for line passes.
    void SetupZStencilForLines();
    // The view's caption and the current activity, each with its corner icon.
    void RenderGUI();

    unsigned char flags[5] = {0, 0, 0, 0, 0};
    CMat4 view;
    CMat4 projection;
    CMat4 world;
    CMat4 wvp;
    CMutableCameraSettings settings;
    CMutableCameraSettings saved;
    CVec3 eye{0, 0, 0};
    CVec3 lookAt{0, 0, 0};
    CVec3 up{0, 1, 0};
    CVec4 dimensions{0, 1, 0, 1};
    float distance = 20.0f;
    bool perspective = true;
    EVIEWPORT viewport = VIEW_PERSPECTIVE;
    uint32_t ticket = 0;
    uint32_t tag = 0;

private:
    // The rectangle the matrices were computed for: Pick must undo the same
    // mapping even if the layout moved since.
    float m_left = 0, m_right = 0, m_top = 0, m_bottom = 0;
    float m_windowWidth = 0, m_windowHeight = 0;
    bool m_computed = false;
};

// ----------------------------------------------------------------------------
// Which views must draw their scene again. A view clears its own bits when it
// draws, so a view held back by a focus view keeps them for a later render.
class CDirtyViewManager {
public:
    void ClearDirtyFlags() { viewMask = lineMask = 0; }
    // The view's scene and line bits, cleared as it draws.
    void ClearDirtyFlag(long view);
    void SetDirtyViewFlags() { viewMask = ~0u; }
    void SetDirtyLineFlags() { lineMask = ~0u; }
    void SetDirtyViewFlag(long view);
    void SetDirtyLineFlag(long view);
    int GetDirtyViewFlag(long view) const;
    int GetDirtyLineFlag(long view) const;

    unsigned viewMask = 0;  // bit N: view N redraws its scene
    unsigned lineMask = 0;  // bit N: view N redraws its lines
};

extern CDirtyViewManager g_DirtyViewManager;

// The unit vectors of the 3D view being drawn; each 3D view sets them before
// it draws.
extern CVec3 g_CurrentUpVector;
extern CVec3 g_CurrentRightVector;
extern CVec3 g_CurrentForwardVector;
extern CVec3 g_light_dir;

// The matrices last given to the device; items keep g_matWorld in step when
// they draw their mirrored copy.
extern CMat4 g_matWorld;
extern CMat4 g_matView;
extern CMat4 g_matProj;
extern CMat4 gMatWVP;
// World x view x a y flip, for effects that work in flipped view space.
extern CMat4 g_matWV;

// The box of every item the editor shows; false when there is none.
bool VisibleSceneBounds(CBoundingBox* box);

// The captions of the views, by camera.
extern char const* const frame_names[8];
// Each view's opposite, for views 0 to 7.
extern EVIEWPORT const alternate_views[8];
