/*
 * Gathers what changed since the last present and since each view last drew, so that a step can
 * redraw and copy less than the whole window. Changes arrive as rectangles, boxes or texels and
 * are merged into small fixed arrays; when one is full it loses precision, not coverage. The
 * render reads them through TakeWhole, ViewDraw and ViewPart and reports back with NoteRender and
 * NoteDrawn. ChangedPart turns those notes into window rectangles, and NotePresented clears them,
 * so it has to come after ChangedPart.
 */
#include "render/FrameDamage.h"

#include <algorithm>

CFrameDamage gFrame;

namespace {

// ViewPart returns a reference, so a view number out of range needs a lasting empty part to refer
// to.
SViewPart gNoPart;

double Area(CRect const& r)
{
    // Multiplied as doubles, so a large rectangle cannot overflow an integer.
    return double(r.Width()) * double(r.Height());
}

// The sum of a box's sides: flat boxes (a curve drawn in a plane) still
// compare by it.
float Extent(CVec3 const& lo, CVec3 const& hi)
{
    return (hi.x - lo.x) + (hi.y - lo.y) + (hi.z - lo.z);
}

CVec3 Lowest(CVec3 const& a, CVec3 const& b)
{
    return CVec3(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
}

CVec3 Highest(CVec3 const& a, CVec3 const& b)
{
    return CVec3(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
}

bool BoxesMeet(CVec3 const& lo0, CVec3 const& hi0, CVec3 const& lo1, CVec3 const& hi1)
{
    // The comparisons are inclusive: boxes that share only a face meet, and so can a box that is
    // flat along an axis.
    return lo0.x <= hi1.x && lo1.x <= hi0.x && lo0.y <= hi1.y && lo1.y <= hi0.y && lo0.z <= hi1.z && lo1.z <= hi0.z;
}

// The part's boxes take the box: what it meets joins it, and what the join
// then meets, until none; past kBoxes the two whose join grows least.
void AddBox(SViewPart* part, CVec3 lo, CVec3 hi)
{
    for (bool again = true; again;) {
        again = false;
        for (int i = 0; i < part->boxes; ++i)
            if (BoxesMeet(part->lo[i], part->hi[i], lo, hi)) {
                lo = Lowest(lo, part->lo[i]);
                hi = Highest(hi, part->hi[i]);
                // The last box fills the gap, so the used entries stay together at the front.
                --part->boxes;
                part->lo[i] = part->lo[part->boxes];
                part->hi[i] = part->hi[part->boxes];
                // The grown box may meet boxes the scan has already passed, so it starts again
                // from the first.
                again = true;
                break;
            }
    }
    if (part->boxes < SViewPart::kBoxes) {
        part->lo[part->boxes] = lo;
        part->hi[part->boxes] = hi;
        ++part->boxes;
        return;
    }
    int best = 0;
    float least = 0;
    for (int i = 0; i < part->boxes; ++i) {
        // Flat boxes spanning 0 to 1 and 3 to 4 on one axis join to an extent of 4, so they grow
        // by 4 - 1 - 1 = 2.
        float const grown = Extent(Lowest(lo, part->lo[i]), Highest(hi, part->hi[i])) -
                            Extent(lo, hi) - Extent(part->lo[i], part->hi[i]);
        if (i == 0 || grown < least) {
            best = i;
            least = grown;
        }
    }
    lo = Lowest(lo, part->lo[best]);
    hi = Highest(hi, part->hi[best]);
    --part->boxes;
    part->lo[best] = part->lo[part->boxes];
    part->hi[best] = part->hi[part->boxes];
    // The wider box may meet others, so it goes through the joining again; a slot is free now, so
    // this call appends and goes no deeper.
    AddBox(part, lo, hi);
}

} // namespace

void SDamageRects::Add(CRect const& r)
{
    if (IsRectEmpty(&r))
        return;
    CRect joined = r;
    // What it overlaps joins it, and what the join then overlaps, until none.
    for (bool again = true; again;) {
        again = false;
        for (int i = 0; i < count; ++i)
            if (RectsMeet(rect[i], joined)) {
                UnionRect(&joined, &joined, &rect[i]);
                rect[i] = rect[--count];
                again = true;
                break;
            }
    }
    if (count < kMost) {
        rect[count++] = joined;
        return;
    }
    int best = 0;
    double least = 0;
    for (int i = 0; i < count; ++i) {
        CRect u;
        UnionRect(&u, &rect[i], &joined);
        // The pixels the join would cover needlessly: two 10 x 10 rectangles with a gap of 10
        // between them give 300 - 100 - 100 = 100.
        double const added = Area(u) - Area(rect[i]) - Area(joined);
        if (i == 0 || added < least) {
            best = i;
            least = added;
        }
    }
    UnionRect(&joined, &joined, &rect[best]);
    rect[best] = rect[--count];
    Add(joined);
}

CRect SDamageRects::Bounds() const
{
    // UnionRect passes over an empty operand, so this start does not stretch the bounds to the
    // origin.
    CRect b(0, 0, 0, 0);
    for (int i = 0; i < count; ++i)
        UnionRect(&b, &b, &rect[i]);
    return b;
}

void CFrameDamage::DamageWhole()
{
    m_whole = true;
}

bool CFrameDamage::TakeWhole()
{
    if (!m_whole)
        return false;
    // The request moves from pending to unshown: a second call returns false, while ChangedPart
    // keeps refusing a partial copy until NotePresented.
    m_whole = false;
    m_wholeUnshown = true;
    return true;
}

CFrameDamage::EViewDraw CFrameDamage::ViewDraw(bool sceneMarked, bool mayDrawScene, bool mayDrawPart,
                                               unsigned long passes, bool partShown)
{
    if (sceneMarked && mayDrawScene)
        return EViewDraw::Scene;
    bool const gui = (passes & kPassGui) != 0;
    // Past the test above, mayDrawScene means the view is unmarked. A marked view held back
    // therefore draws no part and gets its controls at most.
    if (partShown && (mayDrawScene || (mayDrawPart && !sceneMarked)))
        return gui ? EViewDraw::PartControls : EViewDraw::Part;
    return gui ? EViewDraw::Controls : EViewDraw::Nothing;
}

bool CFrameDamage::NoteFloating(bool shownNow)
{
    // Drawn afresh over the views' own pictures, never over its last image:
    // the render that shows it and the first after it went.
    m_floatingCovers = shownNow || m_floatingShown;
    // Stored after the line above has read the old value: calls with true, false, false return
    // true, true, false.
    m_floatingShown = shownNow;
    return m_floatingCovers;
}

void CFrameDamage::NoteRender()
{
    ++m_renders;
    // Folds in the previous render's answer before presuming that this one draws everywhere.
    // OnlyViewsDraw has to follow this call, or its answer is overwritten.
    m_drawnEverywhere = m_drawnEverywhere || m_renderEverywhere;
    m_renderEverywhere = true;
}

void CFrameDamage::NoteDrawn(CRect const& clientRect)
{
    m_drawn.Add(clientRect);
}

bool CFrameDamage::HasUnshownRender() const
{
    return m_drawnEverywhere || m_renderEverywhere || m_wholeUnshown || m_drawn.count > 0;
}

bool CFrameDamage::ChangedPart(long windowWidth, long clientTop, SDamageRects* windowRects) const
{
    if (m_drawnEverywhere || m_renderEverywhere || m_wholeUnshown || m_waited)
        return false;
    SDamageRects parts;
    for (int i = 0; i < m_drawn.count; ++i) {
        CRect r = m_drawn.rect[i];
        // Only m_drawn is in client pixels: with a clientTop of 24, a top of 10 becomes 34.
        r.OffsetRect(0, clientTop);
        parts.Add(r);
    }
    parts.Add(CRect(0, 0, windowWidth, clientTop));
    parts.Add(m_overlaysMoved);
    for (int i = 0; i < m_exposed.count; ++i)
        parts.Add(m_exposed.rect[i]);
    for (CRect const& r : m_overlays)
        parts.Add(r);
    *windowRects = parts;
    return true;
}

bool CFrameDamage::NotePresented()
{
    ++m_presents;
    m_presentAsked = false;
    m_drawnEverywhere = m_renderEverywhere = m_waited = false;
    m_drawn = SDamageRects();
    // The overlays' current places and the views' parts stay: overlays outlast a present, and a
    // part goes only when TakeViewPart takes it.
    m_overlaysMoved = CRect(0, 0, 0, 0);
    m_exposed = SDamageRects();
    bool const whole = m_wholeUnshown;
    m_wholeUnshown = false;
    return whole;
}

void CFrameDamage::SetOverlay(EOverlay overlay, CRect const& rect)
{
    CRect& now = m_overlays[int(overlay)];
    // What it covered shows again.
    UnionRect(&m_overlaysMoved, &m_overlaysMoved, &now);
    // The new place needs no union, as ChangedPart adds the current rectangles itself.
    now = rect;
    m_presentAsked = true;
}

void CFrameDamage::Exposed(CRect const& windowRect)
{
    m_exposed.Add(windowRect);
    m_presentAsked = true;
}

void CFrameDamage::BeforeBlocking()
{
    // Calling an empty std::function would throw.
    if (m_showForBlocking)
        m_showForBlocking();
}

void CFrameDamage::AfterBlocking()
{
    // Whatever the wait left over the window goes at the next present, whole,
    // with what the step that asked draws after it: one present, not one now
    // and another a frame later.
    m_presentAsked = true;
    m_waited = true;
}

void CFrameDamage::DamageSpace(CVec3 const& lo, CVec3 const& hi)
{
    // A NaN compares false with everything and an infinity spoils Extent, so such a box could not
    // be joined sensibly.
    bool const bounded = IsFinite(lo) && IsFinite(hi);
    for (SViewPart& part : m_viewParts) {
        if (!bounded) {
            part.unbounded = true;
            continue;
        }
        AddBox(&part, lo, hi);
    }
}

void CFrameDamage::DamageOverlays()
{
    for (SViewPart& part : m_viewParts)
        part.overlays = true;
}

void CFrameDamage::DamageTexels(SGLTexture const* texture, CRect const& texels)
{
    if (!texture || IsRectEmpty(&texels))
        return;
    for (SViewPart& part : m_viewParts) {
        int i = 0;
        while (i < part.textures && part.texture[i] != texture)
            ++i;
        // The table is full and the texture is not in it. This test has to precede the append,
        // which would otherwise write past the end.
        if (i == SViewPart::kTextures) {
            part.unbounded = true;
            continue;
        }
        if (i == part.textures) {
            part.texture[i] = texture;
            part.texels[i] = CRect(0, 0, 0, 0);
            ++part.textures;
        }
        UnionRect(&part.texels[i], &part.texels[i], &texels);
    }
}

void CFrameDamage::DamageViewPixels(int view, CRect const& clientRect)
{
    if (view >= 0 && view < kViews)
        UnionRect(&m_viewParts[view].pixels, &m_viewParts[view].pixels, &clientRect);
}

SViewPart const& CFrameDamage::ViewPart(int view) const
{
    if (view < 0 || view >= kViews)
        return gNoPart;
    return m_viewParts[view];
}

void CFrameDamage::TakeViewPart(int view)
{
    // ViewPart refers into this array, so a reference kept across this call reads the emptied
    // part.
    if (view >= 0 && view < kViews)
        m_viewParts[view] = SViewPart();
}
