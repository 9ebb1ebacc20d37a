#include "render/FrameDamage.h"

CFrameDamage gFrame;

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

CFrameDamage::EViewDraw CFrameDamage::ViewDraw(bool sceneMarked, bool mayDrawScene, bool pictureGood,
                                               unsigned long passes)
{
    if (sceneMarked && mayDrawScene)
        return EViewDraw::Scene;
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
    UnionRect(&m_drawn, &m_drawn, &clientRect);
}

bool CFrameDamage::HasUnshownRender() const
{
    return m_drawnEverywhere || m_renderEverywhere || m_wholeUnshown || !IsRectEmpty(&m_drawn);
}

bool CFrameDamage::ChangedPart(long windowWidth, long clientTop, CRect* windowRect) const
{
    if (m_drawnEverywhere || m_renderEverywhere || m_wholeUnshown || m_waited)
        return false;
    CRect part = m_drawn;
    if (!IsRectEmpty(&part))
        part.OffsetRect(0, clientTop);
    CRect const strip(0, 0, windowWidth, clientTop);
    UnionRect(&part, &part, &strip);
    UnionRect(&part, &part, &m_overlaysMoved);
    for (CRect const& r : m_overlays)
        UnionRect(&part, &part, &r);
    *windowRect = part;
    return true;
}

bool CFrameDamage::NotePresented()
{
    ++m_presents;
    m_presentAsked = false;
    m_drawnEverywhere = m_renderEverywhere = m_waited = false;
    m_drawn = m_overlaysMoved = CRect(0, 0, 0, 0);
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
