/*
 * Derives screen and scaled points from the recorded window point; without an application or frame
 * the offset stays zero and the scale one, so the point comes back unchanged.
 */
#include "app/Mouse.h"

#include "app/MorvaApp.h"
#include "platform/MainFrame.h"

CPoint CMouse::GetScreenPosition() const
{
    CRect frame(0, 0, 0, 0);
    if (pTheApp && pTheApp->m_pMainFrame)
        pTheApp->m_pMainFrame->GetWindowRect(&frame);
    return CPoint{point.x + frame.left, point.y + frame.top};
}

CPoint CMouse::GetScaledMousePos() const
{
    float sx = 1.0f, sy = 1.0f;
    if (pTheApp)
        pTheApp->GetDisplayScaling(sx, sy);
    return CPoint{static_cast<long>(static_cast<float>(point.x) * sx),
                  static_cast<long>(static_cast<float>(point.y) * sy)};
}
