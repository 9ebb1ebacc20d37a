// Displacement by the Morva map and edge-midpoint smoothing of a render mesh.
#include "scene/TriMesh.h"

#include "foundation/Trace.h"
#include "render/GLDevice.h"
#include "scene/Material.h"
#include "scene/ObjProperties.h"
#include "scene/Services.h"

#include <algorithm>
#include <cmath>

namespace {

// Smoothing runs one pass per tenth of its amount, one to ten of them, and
// none below this amount.
constexpr float kSmoothPassStep = 0.1f;
constexpr float kSmoothMinimum = 0.01f;
constexpr uint32_t kMaxSmoothPasses = 10;

// Where texture coordinate t falls along a map side of `size` texels: the
// two texels to blend and the weight of the second. Coordinates off the map
// (and NaN) read the nearest edge texel, so t = 1 reads the last one.
struct SAxisSample {
    uint32_t i0, i1;
    float frac;
};

SAxisSample SampleAxis(float t, uint32_t size)
{
    float f = t * float(size);
    if (!(f > 0.0f))
        f = 0.0f;
    else if (f > float(size))
        f = float(size);
    auto const i = uint32_t(f);
    return {std::min(i, size - 1), std::min(i + 1, size - 1), f - float(i)};
}

// The Morva map is the user's own unless it is still a shipped default; a
// '?' marks a painted image, which may be a copy of a default.
bool IsUsableMap(const SString& name)
{
    return name.Find("default") < 0 || name.Find('?') >= 0;
}

bool InRange(const CMorvaTri& t, long vertexCount)
{
    auto const n = uint64_t(vertexCount);
    return t.a < n && t.b < n && t.c < n;
}

}  // namespace

bool CTriMesh::ApplyMorvaMapping(const CObjProperties* properties, const CMaterial* material, bool normalsAfter)
{
    SetDirty();
    if (!SCHECK(properties != nullptr) || !SCHECK(material != nullptr))
        return false;

    long const slot = material->GetMap(MM_MORVA);
    const SGLTexture* map = g_imageset.GetTexture(slot);
    float const amount = properties->GetOPF(OPF_DISPLACEMENT);

    // Word 1 holds the displacement pass count.
    uint32_t passes = properties->GetWord1();
    if (passes > kMaxDisplacementPasses) {
        CX_Trace("Displacement: %u passes cut to %u", passes, kMaxDisplacementPasses);
        passes = kMaxDisplacementPasses;
    }
    if (std::fabs(amount) > VERY_SMALL && IsUsableMap(g_imageset.GetName(slot)))
        passes = std::max(passes, 1u);

    // Each pass but the last pushes along the normals the one before made.
    bool moved = false;
    for (uint32_t i = 0; i < passes; ++i)
        moved = ApplyDisplacementMap(amount / float(passes), -0.5f, map, normalsAfter || i + 1 < passes) || moved;
    return moved;
}

bool CTriMesh::ApplyDisplacementMap(float amount, float offset, const SGLTexture* map, bool normalsAfter)
{
    if (!map || !map->GetPixels() || map->GetWidth() < 1 || map->GetHeight() < 1)
        return false;
    // A bad amount would turn every position into NaN.
    if (!std::isfinite(amount) || !std::isfinite(offset))
        return false;

    uint32_t const width = map->GetWidth();
    uint32_t const height = map->GetHeight();
    size_t const pitch = size_t(width) * 4;
    const unsigned char* bits = map->GetPixels();
    // Brightness is the texel's first byte, over 255: a table spares four
    // divisions a vertex.
    static float const* const brightness = [] {
        static float table[256];
        for (int b = 0; b < 256; ++b)
            table[b] = float(b) / 255.0f;
        return table;
    }();
    auto const texel = [&](uint32_t x, uint32_t y) { return brightness[bits[y * pitch + 4 * size_t(x)]]; };

    SetDirty();
    for (long i = 0; i < m_VertexCount; ++i) {
        SIMPLEVERTEX& v = m_Vertices[size_t(i)];
        SAxisSample const sx = SampleAxis(v.uv.x, width);
        SAxisSample const sy = SampleAxis(v.uv.y, height);
        float const h = (1.0f - sy.frac) * ((1.0f - sx.frac) * texel(sx.i0, sy.i0) + sx.frac * texel(sx.i1, sy.i0)) +
                        sy.frac * ((1.0f - sx.frac) * texel(sx.i0, sy.i1) + sx.frac * texel(sx.i1, sy.i1));
        float const d = (h + offset) * amount;
        v.position += v.normal * d;
    }
    if (normalsAfter)
        RegularQuadCalcNormals(false);
    else
        SettleShape();
    return true;
}

void CTriMesh::ApplySmoothing(CObjProperties* properties)
{
    SetDirty();
    if (!SCHECK(properties != nullptr))
        return;

    float const s = properties->GetOPF(OPF_SMOOTH);
    // A non-finite amount would only spread NaN through the mesh: no passes.
    uint32_t passes = 0;
    if (std::isfinite(s) && s >= kSmoothMinimum) {
        float const steps = s / kSmoothPassStep;
        passes = steps >= float(kMaxSmoothPasses) ? kMaxSmoothPasses : std::max(uint32_t(steps), 1u);
    }
    // Word 2 holds the smoothing pass count.
    properties->SetWord2(passes);

    if (passes > 0)
        SmoothPasses(s / float(passes), passes);
}

void CTriMesh::SmoothPasses(float strength, uint32_t passes)
{
    for (uint32_t i = 0; i < passes; ++i) {
        Smooth(strength);
        Stitch();
    }
}

void CTriMesh::Smooth(float strength)
{
    SetDirty();
    if (m_VertexCount < 1)
        return;

    for (long i = 0; i < m_VertexCount; ++i)
        m_Vertices[size_t(i)].normal = CVec3(0.0f, 0.0f, 0.0f);

    for (long i = 0; i < m_TriangleCount; ++i) {
        const CMorvaTri& t = m_Tris[size_t(i)];
        if (!InRange(t, m_VertexCount))
            continue;
        CVec3 const a = m_Vertices[t.a].position;
        CVec3 const b = m_Vertices[t.b].position;
        CVec3 const c = m_Vertices[t.c].position;
        CVec3 const mab = (a + b) * 0.5f;
        CVec3 const mbc = (b + c) * 0.5f;
        CVec3 const mca = (c + a) * 0.5f;
        m_Vertices[t.a].normal += (mca + mab - a * 2.0f) * strength;
        m_Vertices[t.b].normal += (mab + mbc - b * 2.0f) * strength;
        m_Vertices[t.c].normal += (mbc + mca - c * 2.0f) * strength;
    }

    for (long i = 0; i < m_VertexCount; ++i)
        m_Vertices[size_t(i)].position += m_Vertices[size_t(i)].normal;
}
