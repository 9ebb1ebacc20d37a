// CGUIRect: every visible element of the window is one. Each owns its child
// panels and answers hit, generator and tooltip searches, children first.
#pragma once

#include "foundation/SArray.h"
#include "foundation/SString.h"
#include "foundation/WinGeometry.h"

class CSMessageGenerator;
class CSPanel;

// The views by number: 0 perspective, 1 scene camera, 2 to 7 front, back,
// left, right, top, bottom, 8 to 14 the texture-map views (base light,
// highlight, base colour, highlight colour, detail, bump, Morva map).
enum EVIEWPORT {
    VIEW_PERSPECTIVE = 0,
    VIEW_CAMERA = 1,
    VIEW_FRONT = 2,
    VIEW_BACK = 3,
    VIEW_LEFT = 4,
    VIEW_RIGHT = 5,
    VIEW_TOP = 6,
    VIEW_BOTTOM = 7,
    VIEW_FIRST_MAP = 8,
    VIEW_LAST_MAP = 14,
    VIEW_COUNT = 15,
};

class CGUIRect {
public:
    explicit CGUIRect(SString const& name) : name(name) {}
    CGUIRect(CGUIRect const&) = delete;
    CGUIRect& operator=(CGUIRect const&) = delete;
    // Deletes every child.
    virtual ~CGUIRect();

    virtual void Render() = 0;
    // Children that are not hidden, in index order.
    virtual void RenderChildren();
    // One child drawn; a control drawn alone notes what it showed.
    static void RenderChild(CSPanel* child);
    // A control with an open chooser draws it here, over everything else.
    virtual void RenderFloater() {}
    // Window pixels.
    virtual CRect GetRect() = 0;
    virtual bool IsDocked() { return false; }
    virtual bool HitTest(CPoint const& pt) { return CanBeHit() && PointTest(pt); }
    virtual bool PointTest(CPoint const& pt) = 0;
    virtual bool CanBeHit() = 0;
    // Rectangles that take input store their generator and answer true.
    virtual bool GetMessageGenerator(CSMessageGenerator**) { return false; }
    virtual bool FindToolTip(CPoint const&, SString*) { return false; }
    virtual bool OverPanel(CPoint const& pt) = 0;
    virtual int GetViewType() = 0;
    // 0 nothing, 1 GUI controls, 2 a texture-map view, 3 a 3D view.
    virtual int GetGUIRectType() { return 0; }

    bool FindOwnMessageGenerator(CPoint const& pt, CSMessageGenerator** out);
    bool FindChildMessageGenerator(CPoint const& pt, CSMessageGenerator** out);
    // The deepest rectangle under the point that takes input wins.
    bool FindMessageGenerator(CPoint const& pt, CSMessageGenerator** out);
    bool FindChildToolTip(CPoint const& pt, SString* out);

    // Takes ownership.
    CSPanel* AddChild(CSPanel* child);

    SString name;
    SArray<CSPanel*, CSPanel*> children;
};
