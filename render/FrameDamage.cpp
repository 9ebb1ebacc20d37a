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
    ++m_unshownRenders;
}

bool CFrameDamage::NotePresented()
{
    ++m_presents;
    m_unshownRenders = 0;
    m_presentAsked = false;
    bool const whole = m_wholeUnshown;
    m_wholeUnshown = false;
    return whole;
}

void CFrameDamage::SetOverlay(EOverlay overlay, CRect const& rect)
{
    CRect& now = m_overlays[int(overlay)];
    bool const bothEmpty = IsRectEmpty(&now) && IsRectEmpty(&rect);
    if (bothEmpty || now == rect)
        return;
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
    if (m_showForBlocking)
        m_showForBlocking(false);
}
