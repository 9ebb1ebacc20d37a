/*
 * Owns the child panels of a rectangle and walks them depth first for drawing and for point
 * searches. Children are drawn and searched in the same index order, and the first child that
 * answers ends a search.
 */
#include "gui/GUIRect.h"

#include "gui/Panel.h"

CGUIRect::~CGUIRect()
{
    for (long i = 0; i < children.GetSize(); ++i)
        delete children[i];
    children.RemoveAll();
}

void CGUIRect::RenderChildren()
{
    for (long i = 0; i < children.GetSize(); ++i)
        if (!children[i]->IsHidden())
            RenderChild(children[i]);
}

void CGUIRect::RenderChild(CSPanel* child)
{
    child->Render();
    // What a control drawn alone shows now is what it drew.
    CRect bounds;
    if (child->AloneBounds(&bounds))
        child->aloneDrawn = child->AloneDigest();
}

bool CGUIRect::FindOwnMessageGenerator(CPoint const& pt, CSMessageGenerator** out)
{
    return HitTest(pt) && GetMessageGenerator(out);
}

bool CGUIRect::FindChildMessageGenerator(CPoint const& pt, CSMessageGenerator** out)
{
    for (long i = 0; i < children.GetSize(); ++i)
        if (children[i]->FindMessageGenerator(pt, out))
            return true;
    return false;
}

bool CGUIRect::FindMessageGenerator(CPoint const& pt, CSMessageGenerator** out)
{
    // This test comes before the children are asked, so a rectangle that cannot be hit also shuts
    // off everything below it. A child is not required to lie inside its parent, because the
    // parent's own HitTest runs only after the children decline.
    if (!CanBeHit())
        return false;
    return FindChildMessageGenerator(pt, out) || FindOwnMessageGenerator(pt, out);
}

bool CGUIRect::FindChildToolTip(CPoint const& pt, SString* out)
{
    for (long i = 0; i < children.GetSize(); ++i)
        if (children[i]->FindToolTip(pt, out))
            return true;
    return false;
}

CSPanel* CGUIRect::AddChild(CSPanel* child)
{
    if (child)
        children.Add(child);
    return child;
}
