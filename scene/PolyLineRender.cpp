// Drawing a polyline: 3D lines through the per-frame overlay list, 2D strips
// straight through the device.
#include "scene/PolyLine.h"

#include "render/GLDevice.h"
#include "render/LineDraw.h"

#include <algorithm>

namespace {

// The longest strip Render2D sends in one draw.
constexpr long MAX_2D_POINTS = 3000;
// Shared by all Render2D calls and refilled by each, so its contents hold for one draw only and
// calls must not overlap.
SCREENVERTEX s_screenVerts[MAX_2D_POINTS];

} // namespace

void CPolyLine::Render(unsigned long colour)
{
    CVec3 offset;
    Render(offset, 1.0f, colour);
}

// Scales about the origin first, then offsets, so offset is not scaled. Fewer than two points draw
// nothing.
void CPolyLine::Render(CVec3 const& offset, float scale, unsigned long colour)
{
    CVec3 const* p = m_points.GetData();
    for (long i = 1; i < NumPoints(); ++i)
        g_DebugDraw.LineDynamic(p[i - 1] * scale + offset, p[i] * scale + offset, D3DCOLOR(colour));
}

void CPolyLine::Render2D(CVec2 const& offset, float scale, unsigned long colour)
{
    // Points past the limit are left out, which cuts the end off a longer curve.
    long const count = std::min(NumPoints(), MAX_2D_POINTS);
    if (count < 2 || !gD3D)
        return;
    CVec3 const* p = m_points.GetData();
    for (long i = 0; i < count; ++i)
        s_screenVerts[i] = SCREENVERTEX{scale * p[i].x + offset.x, scale * p[i].y + offset.y, 0.5f, 0.5f,
                                        D3DCOLOR(colour)};
    // These states are not restored afterwards, so later drawing must set the ones it depends on.
    gD3D->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    gD3D->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    gD3D->SetRenderState(D3DRS_LIGHTING, 0);
    gD3D->SetFVF(FVF_SCREEN_COLOUR);
    gD3D->SetRenderState(D3DRS_ZWRITEENABLE, 0);
    // A strip of count points has count - 1 segments. The device reads the vertices during the
    // call, which lets the next call reuse the buffer.
    gD3D->DrawPrimitiveUP(D3DPT_LINESTRIP, uint32_t(count - 1), s_screenVerts, sizeof(SCREENVERTEX));
}

void CPolyLine::RenderWithWidgit(unsigned long grabColour, unsigned long restColour, CPoint const& grab,
                                 CVec3 const& falloff)
{
    long const n = NumPoints();
    if (n < 2)
        return;
    // A grab off the curve leaves every point in the rest colour.
    bool const grabbed = m_points.IsValidIndex(grab.x);
    // Replaces the shared widget weights, so colourAt must not be used before this has run.
    if (grabbed)
        WidgitSetup(n, grab.x, falloff);
    SFloatColour const hot(grabColour);
    SFloatColour const cold(restColour);
    auto colourAt = [&](long j) {
        // f is 1 at the grabbed point and 0 beyond the run; a weight of 0.25 mixes a quarter of
        // hot with three quarters of cold.
        float const f = grabbed ? WidgitWeight(j) : 0.0f;
        return D3DCOLOR((hot * f + cold * (1.0f - f)).ToDWORD());
    };
    CVec3 const* p = m_points.GetData();
    // Each point's colour is worked out once and carried over as the start of the next segment, so
    // the shading joins without steps.
    D3DCOLOR prev = colourAt(0);
    for (long j = 1; j < n; ++j) {
        D3DCOLOR const c = colourAt(j);
        g_DebugDraw.LineDynamic(p[j - 1], p[j], prev, c);
        prev = c;
    }
}
