#include "render/FrameDamage.h"

#include <algorithm>

CFrameDamage gFrame;

namespace {

SViewPart gNoPart;

double Area(CRect const& r)
{
    return double(r.Width()) * double(r.Height());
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
    m_whole = false;
    m_wholeUnshown = true;
    return true;
}

CFrameDamage::EViewDraw CFrameDamage::ViewDraw(bool sceneMarked, bool mayDrawScene, bool mayDrawPart,
                                               bool pictureGood, unsigned long passes, bool partShown)
{
    if (sceneMarked && mayDrawScene)
        return EViewDraw::Scene;
    // A GUI pass lays controls over the kept picture, which a part has made
    // stale: the scene is drawn whole under them.
    if (partShown && mayDrawScene)
        return passes & kPassGui ? EViewDraw::Scene : EViewDraw::Part;
    if (partShown && mayDrawPart && !sceneMarked && !(passes & kPassGui))
        return EViewDraw::Part;
    if (!(passes & kPassGui))
        return EViewDraw::Nothing;
    // Controls blended over themselves again would darken, and hidden ones
    // would stay: without the picture they were laid on, the scene is drawn.
    return pictureGood ? EViewDraw::Controls : EViewDraw::Scene;
}

bool CFrameDamage::NoteFloating(bool shownNow)
{
    // Drawn afresh over the views' own pictures, never over its last image:
    // the render that shows it and the first after it went.
    m_floatingCovers = shownNow || m_floatingShown;
    m_floatingShown = shownNow;
    return m_floatingCovers;
}

void CFrameDamage::NoteRender()
{
    ++m_renders;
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
    if (m_showForBlocking)
        m_showForBlocking(true);
}

void CFrameDamage::AfterBlocking()
{
    // Whatever the wait left over the window goes at the next frame too.
    m_presentAsked = true;
    m_waited = true;
    if (m_showForBlocking)
        m_showForBlocking(false);
}

void CFrameDamage::DamageSpace(CVec3 const& lo, CVec3 const& hi)
{
    bool const bounded = IsFinite(lo) && IsFinite(hi);
    for (SViewPart& part : m_viewParts) {
        if (!bounded) {
            part.unbounded = true;
            continue;
        }
        if (!part.space) {
            part.lo = lo;
            part.hi = hi;
            part.space = true;
            continue;
        }
        part.lo = CVec3(std::min(part.lo.x, lo.x), std::min(part.lo.y, lo.y), std::min(part.lo.z, lo.z));
        part.hi = CVec3(std::max(part.hi.x, hi.x), std::max(part.hi.y, hi.y), std::max(part.hi.z, hi.z));
    }
}

void CFrameDamage::DamageTexels(SGLTexture const* texture, CRect const& texels)
{
    if (!texture || IsRectEmpty(&texels))
        return;
    for (SViewPart& part : m_viewParts) {
        int i = 0;
        while (i < part.textures && part.texture[i] != texture)
            ++i;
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
    if (view >= 0 && view < kViews)
        m_viewParts[view] = SViewPart();
}
