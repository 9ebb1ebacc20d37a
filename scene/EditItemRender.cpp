// Edit-item drawing: passes, mirrored and two-sided drawings, the two
// fixed-function texture passes, effect set-up and the box markings.
#include "scene/EditItemRender.h"

#include "foundation/Trace.h"
#include "render/Effects.h"
#include "render/GLDevice.h"
#include "render/LineDraw.h"
#include "scene/EditItem.h"
#include "scene/Services.h"
#include "scene/TriMesh.h"

// Draws an edit item through two channels at once: a Direct3D-style device for states and
// transforms, and direct OpenGL calls for texturing and blending. CEditItem::Render filters by
// pass, resets the states, then sets the world matrix and culling before each DrawGL, which lays a
// lit base and an additive highlight with the item's DrawPrims. The light-matrix helpers feed the
// shader effect instead, and the box markings share one corner numbering. GL_GLEXT_PROTOTYPES has
// to be defined before glext.h is read, or glActiveTexture may go undeclared.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

// The first four pairs run round the face at maximum z (bit 2 clear), the next four round the face
// at minimum z, and the last four join corner i to i + 4. The two corners of a pair differ in
// exactly one bit.
uint16_t const BOX_INDICES[24] = {0, 2, 2, 3, 3, 1, 1, 0, 4, 6, 6, 7, 7, 5, 5, 4, 0, 4, 1, 5, 2, 6, 3, 7};

namespace {

constexpr uint32_t kStages = 4;
// The two-texture passes use stages 0 and 1; the rest are put back after
// every drawing by RestoreRenderStates.
constexpr long kRestoredStages = 2;

// The corners of a non-empty box; false for an empty one, whose +/-VERY_HIGH
// corners would throw lines across the whole world.
bool BoxCorners(CBoundingBox const& box, CVec3 corners[8])
{
    if (box.IsEmpty())
        return false;
    for (int i = 0; i < 8; ++i)
        corners[i] = BoxCorner(box.min, box.max, i);
    return true;
}

void OverlayLine(CVec3 const& a, CVec3 const& b, uint32_t colour)
{
    g_LineDraw.Line(a, b, g_ZeroVector, g_ZeroVector, colour, colour);
}

void SetColour(CVec4 const& c) { glColor4f(c.x, c.y, c.z, c.w); }

// Texturing off on units 1 and 0, unit 1 left with no texture and unit 0
// active.
void EndTexturePass()
{
    // Binding and the texture switch act on the active unit, so each unit is made active before
    // its own switch-off. Unit 1 goes first so that unit 0 is the one left active.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_TEXTURE_2D);
}

SGLTexture* MapTexture(CMaterial const& material, long slot) { return g_imageset.GetTexture(material.GetMap(slot)); }

} // namespace

// Corner 0 is max and corner 7 is min; corner 5 (bits 0 and 2) is (min.x, max.y, min.z).
CVec3 BoxCorner(CVec3 const& min, CVec3 const& max, int i)
{
    return CVec3((i & 1) ? min.x : max.x, (i & 2) ? min.y : max.y, (i & 4) ? min.z : max.z);
}

void SetDefaultRenderStates()
{
    if (!gD3D)
        return;
    gD3D->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    // The test is strict: an alpha of 128 is rejected and 129 passes.
    gD3D->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    gD3D->SetRenderState(D3DRS_ALPHAREF, 128);
    gD3D->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
    gD3D->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    gD3D->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    gD3D->SetRenderState(D3DRS_ZWRITEENABLE, 1);
    gD3D->SetRenderState(D3DRS_ZENABLE, 1);
    gD3D->SetRenderState(D3DRS_DEPTHBIAS, 0);
}

// The inequality acts as an exclusive or: a plain front and a mirrored back cull
// counter-clockwise, a plain back and a mirrored front clockwise.
void SetCulling(bool mirrored, bool backSide)
{
    if (gD3D)
        gD3D->SetRenderState(D3DRS_CULLMODE, mirrored != backSide ? D3DCULL_CW : D3DCULL_CCW);
}

CMat4 LightMatrix(float angle, uint32_t flags)
{
    CMat4 turn, scale, move, m;
    D3DXMatrixRotationZ(&turn, angle);
    D3DXMatrixScaling(&scale, 0.5f, 0.5f, 1.0f);
    D3DXMatrixTranslation(&move, 0.5f, 0.5f, 0.0f);
    // Points are row vectors, so the factors apply from left to right. At angle 0 this takes x and
    // y from -1..1 to 0..1: (1, 1) is scaled to (0.5, 0.5) and moved to (1, 1), while (-1, -1)
    // lands on (0, 0).
    m = turn * scale * move;
    if (flags & ERD_MIRRORED) {
        CMat4 mirror;
        mirror(0, 0) = -1.0f;
        // Multiplied on the left, the mirror acts before the turn; on the right it would flip the
        // finished texture coordinates. Only one element is written because a default CMat4 is
        // taken to be the identity.
        m = mirror * m;
    }
    return m;
}

void SetupLightMatrix(char const* name, float angle, uint32_t flags)
{
    CMat4 const m = LightMatrix(angle, flags);
    if (gUseShaders)
        GetEffect()->SetMatrix(name, &m);
}

// The order of the corners decides the side: a = (1, 0, 0), b = (0, 0, 0), c = (0, 1, 0) gives (0,
// 0, -1), and swapping a and c turns it to (0, 0, 1).
CVec3 Norm(CVec3 const& a, CVec3 const& b, CVec3 const& c) { return Normalised(Cross(c - b, a - b)); }

void Norm(CVec3* out, CVec3 const& a, CVec3 const& b, CVec3 const& c)
{
    if (SCHECK(out != nullptr))
        *out = Norm(a, b, c);
}

CVec3 TransformPt(CMat4 const& m, CVec3 const& p)
{
    return CVec3(p.x * m(0, 0) + p.y * m(1, 0) + p.z * m(2, 0) + m(3, 0),
                 p.x * m(0, 1) + p.y * m(1, 1) + p.z * m(2, 1) + m(3, 1),
                 p.x * m(0, 2) + p.y * m(1, 2) + p.z * m(2, 2) + m(3, 2));
}

// ---------------------------------------------------------------------------
// CEditItem drawing

void CEditItem::SetMirrorTransform()
{
    CMat4 mirror;
    mirror(0, 0) = -1.0f;
    // The world matrix is held both in g_matWorld and in the device; the two are changed together
    // here and when Render goes back to the identity.
    g_matWorld = mirror;
    if (gD3D)
        gD3D->SetTransform(D3DTS_WORLD, &mirror);
}

void CEditItem::Render(ER_PASS pass)
{
    if (m_properties.GetERPass() != pass || !gD3D)
        return;
    // The order matters: defaults first, so that the item's flags can override them, then the
    // item's own preparation.
    SetDefaultRenderStates();
    m_properties.SetupRenderStatesFromFlags();
    InitForRender();

    // The fixed-function road starts from the default states again; DrawGL
    // sets the blending the render flags ask for itself.
    gD3D->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    gD3D->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    gD3D->SetRenderState(D3DRS_ALPHAREF, 128);
    gD3D->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
    gD3D->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    gD3D->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    gD3D->SetRenderState(D3DRS_ZWRITEENABLE, 1);
    gD3D->SetRenderState(D3DRS_ZENABLE, 1);
    gD3D->SetRenderState(D3DRS_LIGHTING, 0);
    gD3D->SetRenderState(D3DRS_SPECULARENABLE, 0);
    for (uint32_t stage = 0; stage < kStages; ++stage) {
        gD3D->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
        gD3D->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        // The wrap states are consecutive values, so adding the stage number reaches WRAP0 to
        // WRAP3.
        gD3D->SetRenderState(D3DRS_WRAP0 + stage, 0);
        gD3D->SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, 0);
        gD3D->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, stage);
    }

    // Each loop below starts at 0 or 1, so DrawGL runs once for a plain item, twice when one of
    // these holds and four times when both do.
    bool const symmetrical = GetFlag(EF_SYMMETRICAL);
    bool const twoSided = (m_properties.GetRenderFlags() & RF_TWOSIDED) != 0;
    // The mirrored copy comes first, and within each copy the back side.
    for (int copy = symmetrical ? 0 : 1; copy < 2; ++copy) {
        bool const mirrored = copy == 0;
        if (mirrored)
            SetMirrorTransform();
        for (int side = twoSided ? 0 : 1; side < 2; ++side) {
            SetCulling(mirrored, side == 0);
            DrawGL();
            RestoreRenderStates(kRestoredStages);
        }
        if (mirrored) {
            // The plain copy that follows needs the unmirrored world, and the items drawn later
            // find the identity too.
            CMat4 identity;
            g_matWorld = identity;
            gD3D->SetTransform(D3DTS_WORLD, &identity);
        }
    }
}

void CEditItem::DrawGL()
{
    CMaterial const& material = *GetMaterial();
    uint32_t const renderFlags = m_properties.GetRenderFlags();

    // The device takes the cull mode but never switches culling or the
    // depth test on, and it ignores the blend states SetupRenderStatesFromFlags
    // asked for: they are set here.
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // RF_ADDITIVE wins when both flags are set.
    if (renderFlags & RF_ADDITIVE) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
    } else if (renderFlags & RF_CUTOUT) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }

    // Base colour lit by the base-light map.
    CVec4 const base = material.GetColour(0);
    SetupMultiTexture(MapTexture(material, MM_BASECOLOUR), MapTexture(material, MM_BASELIGHT));
    SetColour(base);
    SetLightVecs(m_properties.GetOPF(OPF_BASELIGHT_ANGLE));
    DrawPrims();
    EndTexturePass();

    // The highlight, added on top and dimmed by the base colour's alpha.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    // The highlight redraws the same triangles at the depth the base pass wrote; GL_LESS would
    // reject them.
    glDepthFunc(GL_LEQUAL);
    SetupMultiTexture(MapTexture(material, MM_HIGHLIGHTCOLOUR), MapTexture(material, MM_HIGHLIGHT));
    // With GL_ONE for both factors the source alpha scales nothing, so the dimming is multiplied
    // into the colour: a base alpha of 0.5 halves the highlight.
    SetColour(material.GetColour(1) * base.w);
    SetLightVecs(m_properties.GetOPF(OPF_HIGHLIGHT_ANGLE));
    DrawPrims();
    EndTexturePass();

    // GL_BLEND stays enabled on return; the next DrawGL switches it by its own flags.
    glDepthFunc(GL_LESS);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void CEditItem::PrepEffect(uint32_t flags)
{
    if (!gUseShaders)
        return;
    SEffect* effect = GetEffect();
    CMaterial const& material = *GetMaterial();
    effect->SetTexture("g_BaseTexture", MapTexture(material, MM_BASECOLOUR));
    effect->SetTexture("g_BaseLightTexture", MapTexture(material, MM_BASELIGHT));
    effect->SetTexture("g_HighlightTexture", MapTexture(material, MM_HIGHLIGHT));
    effect->SetTexture("g_HighlightColourTexture", MapTexture(material, MM_HIGHLIGHTCOLOUR));
    SyncEffect(flags);
}

// Kept apart from the texture set-up so the two matrices can be renewed for other flags alone.
// They take the same angles that DrawGL gives to SetLightVecs.
void CEditItem::SyncEffect(uint32_t flags)
{
    SetupLightMatrix("g_mLight0", m_properties.GetOPF(OPF_BASELIGHT_ANGLE), flags);
    SetupLightMatrix("g_mLight1", m_properties.GetOPF(OPF_HIGHLIGHT_ANGLE), flags);
}

void CEditItem::RenderBoundingBox(uint32_t colour)
{
    CVec3 corners[8];
    if (!gD3D || !BoxCorners(m_bbox, corners))
        return;
    // The layout must match FVF_XYZ_COLOUR: three floats, then the packed colour.
    struct {
        float x, y, z;
        D3DCOLOR colour;
    } vertices[8];
    for (int i = 0; i < 8; ++i)
        vertices[i] = {corners[i].x, corners[i].y, corners[i].z, colour};
    // These states stay set afterwards; Render sets each of them again before it draws.
    gD3D->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    gD3D->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    gD3D->SetFVF(FVF_XYZ_COLOUR);
    gD3D->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    gD3D->SetRenderState(D3DRS_ZENABLE, 1);
    gD3D->SetRenderState(D3DRS_LIGHTING, 0);
    gD3D->DrawIndexedPrimitiveUP(D3DPT_LINELIST, 0, 8, 12, BOX_INDICES, D3DFMT_INDEX16, vertices,
                                 sizeof vertices[0]);
}

void CEditItem::RenderBoundingBoxLines(uint32_t colour)
{
    CVec3 corners[8];
    if (!BoxCorners(m_bbox, corners))
        return;
    for (int e = 0; e < 12; ++e)
        OverlayLine(corners[BOX_INDICES[2 * e]], corners[BOX_INDICES[2 * e + 1]], colour);
}

void CEditItem::RenderBoundingBoxCorners(uint32_t colour)
{
    CVec3 corners[8];
    if (!BoxCorners(m_bbox, corners))
        return;
    for (int e = 0; e < 12; ++e) {
        CVec3 const& a = corners[BOX_INDICES[2 * e]];
        CVec3 const& b = corners[BOX_INDICES[2 * e + 1]];
        // Each edge keeps a fifth at either end: one from 0 to 10 is drawn from 0 to 2 and from 8
        // to 10, so three short strokes meet at every corner.
        OverlayLine(a, a * 0.8f + b * 0.2f, colour);
        OverlayLine(a * 0.2f + b * 0.8f, b, colour);
    }
}
