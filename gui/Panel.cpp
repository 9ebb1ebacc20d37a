#include "gui/Panel.h"

#include "gui/GUIRenderPrimitives.h"
#include "gui/Services.h"
#include "render/FrameDamage.h"
#include "render/FramePasses.h"

namespace {
// Every panel background is this cell of the skin's 32-pixel grid.
const CPoint kPanelCell(1, 1);
const CPoint kPanelCellSize(32, 32);
// Every panel background is this cell of the skin's 32-pixel grid.
// A dialog's place until its creator moves it.
const CRect kDialogRect(100, 100, 400, 400);
// The edit-text holder's name: one character no panel name uses.
const char kEditTextName[] = {static_cast<char>(181), 0};

CVec2 CornerOf(CRect const& r)
{
    return CVec2(static_cast<float>(r.left), static_cast<float>(r.top));
}

CVec2 SizeOf(CRect const& r)
{
    return CVec2(static_cast<float>(r.Width()), static_cast<float>(r.Height()));
}

unsigned CurrentRenderFlags()
{
    return CEditor::Get() ? CEditor::Get()->renderFlags : 0;
}
} // namespace

CSPanel::CSPanel(SString const& name, CGUIRect* parent, CRect const& rect)
    : CGUIRect(name), rect(rect), parent(parent)
{
}

CSPanel::CSPanel(SString const& name, CGUIRect* parent) : CGUIRect(name), parent(parent) {}

void CSPanel::Render()
{
    // Docked panels sit beside the views and redraw with the GUI only (or a
    // part of them, RenderPart); floating ones overlap the views and redraw
    // with every pass.
    if (IsDocked() && !(CurrentRenderFlags() & kPassGui))
        return;
    RenderPart();
}

CRect CSPanel::GetRect()
{
    if (!parent)
        return rect;
    CPoint origin = parent->GetRect().TopLeft();
    CRect r = rect;
    r.OffsetRect(origin.x, origin.y);
    return r;
}

bool CSPanel::PointTest(CPoint const& pt)
{
    return !IsHidden() && GetRect().PtInRect(pt);
}

bool CSPanel::FindToolTip(CPoint const& pt, SString* out)
{
    if (IsHidden())
        return false;
    if (FindChildToolTip(pt, out))
        return true;
    if (!HitTest(pt))
        return false;
    *out = GetToolTip();
    return true;
}

bool CSPanel::OverPanel(CPoint const& pt)
{
    if (IsHidden())
        return false;
    for (long i = 0; i < children.GetSize(); ++i)
        if (children[i]->OverPanel(pt))
            return true;
    return HitTest(pt);
}

void CSPanel::RenderPanel()
{
    if (IsHidden())
        return;
    CRect r = GetRect();
    gGUIRenderManager.RenderBorder(CornerOf(r), SizeOf(r), kPanelCell, kPanelCellSize, flags);
}

void CSPanel::SetHidden(bool hidden)
{
    if (hidden)
        flags |= PANEL_HIDDEN;
    else
        flags &= ~static_cast<unsigned long>(PANEL_HIDDEN);
}

void CSPanel::NoteShown(CShownValues& shown)
{
    if (IsHidden())
        return;
    AddShownValues(shown);
    CRect bounds;
    for (long i = 0; i < children.GetSize(); ++i)
        if (!children[i]->AloneBounds(&bounds))
            children[i]->NoteShown(shown);
}

uint64_t CSPanel::AloneDigest()
{
    CShownValues shown;
    AddShownValues(shown);
    for (long i = 0; i < children.GetSize(); ++i)
        children[i]->NoteShown(shown);
    return shown.Digest();
}

void CSPanel::RenderPart()
{
    // All of it: a control's rectangle does not bound what it draws (a
    // caption's text runs past it), and the clip costs the rest little. What
    // a panel sets up as it draws whole was set at the last GUI pass, and
    // what would change it changes the panels' digest.
    if (IsHidden())
        return;
    RenderPanel();
    RenderChildren();
}

bool CSPanel::AddStaleAlone(SDamageRects& parts, CRect const& within)
{
    if (IsHidden())
        return true;
    bool inside = true;
    for (long i = 0; i < children.GetSize(); ++i) {
        CSPanel* child = children[i];
        CRect bounds;
        if (!child->AloneBounds(&bounds)) {
            inside = child->AddStaleAlone(parts, within) && inside;
            continue;
        }
        if (child->IsHidden() || child->AloneDigest() == child->aloneDrawn)
            continue;
        inside = inside && RectHolds(within, bounds);
        parts.Add(bounds);
    }
    return inside;
}

// ----------------------------------------------------------------------------

void CShownValues::AddBytes(void const* bytes, size_t count)
{
    constexpr uint64_t kPrime = 1099511628211ull;
    for (size_t i = 0; i < count; ++i)
        m_digest = (m_digest ^ static_cast<unsigned char const*>(bytes)[i]) * kPrime;
}

void CShownValues::Add(double value) { AddBytes(&value, sizeof value); }
void CShownValues::Add(long value) { AddBytes(&value, sizeof value); }

void CShownValues::Add(SString const& text)
{
    // The length first: "ab" then "c" differs from "a" then "bc".
    Add(long(text.GetLength()));
    AddBytes(text.c_str(), size_t(text.GetLength()));
}

// ----------------------------------------------------------------------------

CSStaticTextPanel::CSStaticTextPanel(CGUIRect* parent, CRect const& rect, SString const& text)
    : CSPanel("", parent, rect), text(text)
{
}

void CSStaticTextPanel::Render()
{
    CRect r = GetRect();
    gGUIRenderManager.RenderTextBox(text.c_str(), CornerOf(r), SizeOf(r));
}

// ----------------------------------------------------------------------------

SDialog::SDialog(SString const& name, void*) : CSPanel(name, nullptr, kDialogRect) {}

// ----------------------------------------------------------------------------

CEditTextDialog::CEditTextDialog(void*) : SDialog(kEditTextName, nullptr) {}
