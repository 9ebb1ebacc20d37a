#include "platform/ToolTip.h"

#include "platform/GLApp.h"
#include "platform/GLHelpers.h"
#include "platform/GLUTShell.h"
#include "platform/MenuStrip.h"
#include "render/FrameDamage.h"

#include <GL/freeglut.h>

#include <algorithm>

namespace {

// The tip's padding around its text, and its place below the point.
constexpr int kTipTextPad = 20;
constexpr int kTipExtraHeight = 1;
constexpr int kTipBelowPoint = 19;
// The tooltip font's line height and baseline.
constexpr int kTipTextHeight = 15;
constexpr int kTipBaseline = 12;
// Pale yellow at 0.8 opacity, framed in near-white.
constexpr float kTipColour[4] = {1.0f, 0.96f, 0.76f, 0.8f};
constexpr float kTipFrame = 0.925f;
constexpr float kTipText = 0.0f;

SString gTipText;
CRect gTipRect(0, 0, 0, 0);

int MeasureTip(char const* text)
{
    return glutBitmapLength(GLUT_BITMAP_HELVETICA_12, reinterpret_cast<unsigned char const*>(text));
}

// The tip is an overlay: the next present lays it over the frame, or
// leaves it out, and nothing is rendered for it.
void ShowTipChange()
{
    CRect r = gTipText.IsEmpty() ? CRect(0, 0, 0, 0) : gTipRect;
    r.OffsetRect(0, kMenuStripHeight);
    gFrame.SetOverlay(EOverlay::Tip, r);
}

} // namespace

CRect TipRect(long x, long y, int textWidth, int textHeight, int clientWidth, int clientHeight)
{
    long const w = textWidth + kTipTextPad;
    long const h = textHeight + kTipExtraHeight;
    long left = x > clientWidth / 2 ? x - w : x;
    long top = y + kTipBelowPoint;
    left = std::max(0L, std::min(left, static_cast<long>(clientWidth) - w));
    top = std::max(0L, std::min(top, static_cast<long>(clientHeight) - h));
    return CRect(left, top, left + w, top + h);
}

void TipAt(long x, long y, char const* text)
{
    gTipText = text ? text : "";
    if (gTipText.IsEmpty()) {
        TipHide();
        return;
    }
    int const width = glutGet(GLUT_INIT_STATE) ? MeasureTip(gTipText) : 7 * gTipText.GetLength();
    gTipRect = TipRect(x, y, width, kTipTextHeight, ShellClientWidth(), g_WindowHeight);
    ShowTipChange();
}

void TipHide()
{
    if (gTipText.IsEmpty())
        return;
    gTipText.Empty();
    ShowTipChange();
}

SString const& TipText()
{
    return gTipText;
}

CRect TipShownRect()
{
    return gTipRect;
}

void DrawToolTip()
{
    if (gTipText.IsEmpty())
        return;
    CRect const& r = gTipRect;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4fv(kTipColour);
    glRecti(r.left, r.top, r.right, r.bottom);
    glColor4f(kTipFrame, kTipFrame, kTipFrame, 1.0f);
    DrawRectOutline(r);
    glDisable(GL_BLEND);
    glColor3f(kTipText, kTipText, kTipText);
    glRasterPos2i(r.left + kTipTextPad / 2, r.top + kTipBaseline);
    glutBitmapString(GLUT_BITMAP_HELVETICA_12, reinterpret_cast<unsigned char const*>(gTipText.c_str()));
}
