#include "scene/ObjProperties.h"

#include "foundation/SArchive.h"
#include "foundation/Trace.h"
#include "render/GLDevice.h"
#include "scene/TriMesh.h"

#include <cmath>

OPF_RANGE const gOPFRange[NUM_OPF] = {
    {-2.0f, 2.0f, 0.1f},        // displacement
    {0.0f, 1.0f, 0.0f},         // smooth intensity
    {0.0f, 1.0f, 1.0f},         // bump intensity
    {0.0f, 6.2831855f, 0.0f},   // base-light orientation
    {0.0f, 6.2831855f, 0.0f},   // highlight orientation
    {0.0f, 1.0f, 0.1f},         // detail map u scale
    {0.0f, 1.0f, 0.1f},         // detail map v scale
    {0.0f, 1.0f, 1.0f},         // shadow intensity
    {0.0f, 1.0f, 0.0f},         // texture base u
    {0.0f, 1.0f, 0.0f},         // texture base v
    {0.0f, 1.0f, 1.0f},         // texture end u
    {0.0f, 1.0f, 1.0f},         // texture end v
    {-2.0f, 2.0f, 0.1f},        // warp displacement
};

char const* const gOPFTip[NUM_OPF] = {
    "Morva Displacement",   "Smooth Intensity",  "Bump Intensity",
    "Base Light Orientation", "Highlight Orientation", "Detail Map U Scale",
    "Detail Map V Scale",   "Shadow Intensity",  "Texture Base U",
    "Texture Base V",       "Texture End U",     "Texture End V",
    "Warp Displacement",
};

namespace {

constexpr uint16_t kNameCount = 2;

// Render states and values, in the device's numbering.
constexpr uint32_t kRsZWrite = 14, kRsAlphaTest = 15, kRsSrcBlend = 19, kRsDestBlend = 20,
                   kRsAlphaRef = 24, kRsAlphaFunc = 25, kRsAlphaBlend = 27;
constexpr uint32_t kBlendOne = 2, kBlendSrcAlpha = 5, kBlendInvSrcAlpha = 6, kCmpGreater = 5;
constexpr uint16_t kWordCount = 4;

} // namespace

CObjProperties::CObjProperties()
    : m_name("NULL-NAME"), m_segments(32), m_word1(0), m_word2(0), m_renderFlags(0)
{
    for (int i = 0; i < NUM_OPF; ++i)
        m_opf[i] = gOPFRange[i].def;
}

float CObjProperties::GetOPF(long index) const
{
    if (!SCHECK(index >= 0 && index < NUM_OPF))
        return 0.0f;
    return m_opf[index];
}

void CObjProperties::SetOPF(long index, float value)
{
    if (SCHECK(index >= 0 && index < NUM_OPF))
        m_opf[index] = value;
}

void CObjProperties::PrivateSetMorvaResolution(float r)
{
    double const s = 252.0 * double(r) * double(r) + 4.0;
    if (!(s >= kMinSegments))  // also catches NaN
        m_segments = kMinSegments;
    else if (s >= kMaxSegments + 1)
        m_segments = kMaxSegments;
    else
        m_segments = static_cast<uint32_t>(s);
}

float CObjProperties::GetMorvaResolution() const
{
    return std::sqrt((static_cast<float>(m_segments) - 4.0f) / 252.0f);
}

long CObjProperties::GetERPass() const
{
    if (m_renderFlags & RF_ADDITIVE)
        return 2;
    if (m_renderFlags & RF_CUTOUT)
        return 1;
    return 0;
}

void CObjProperties::SetupRenderStatesFromFlags() const
{
    if (!gD3D)
        return;
    bool const cutout = m_renderFlags & RF_CUTOUT;
    bool const additive = m_renderFlags & RF_ADDITIVE;
    if (cutout || additive)
        gD3D->SetRenderState(kRsZWrite, 0);
    if (cutout)
        gD3D->SetRenderState(kRsAlphaBlend, 1);
    gD3D->SetRenderState(kRsAlphaFunc, kCmpGreater);
    gD3D->SetRenderState(kRsAlphaRef, cutout ? 1 : 128);
    gD3D->SetRenderState(kRsAlphaTest, 1);
    if (additive)
        gD3D->SetRenderState(kRsAlphaBlend, 1);
    gD3D->SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
    gD3D->SetRenderState(kRsDestBlend, additive ? kBlendOne : kBlendInvSrcAlpha);
}

void CObjProperties::InternalSaveCore(SFile* file)
{
    SArchive ar(file, SArchive::store);
    ar << kNameCount << m_name << m_materialName;
    ar << kWordCount << m_segments << m_word1 << m_word2 << m_renderFlags;
    ar << static_cast<uint16_t>(NUM_OPF);
    for (float v : m_opf)
        ar << v;
}

// Older and newer records may hold more or fewer entries in each group: the
// known ones are taken, the rest skipped, missing ones keep their values.
void CObjProperties::InternalRestoreCore(SFile* file)
{
    SArchive ar(file, SArchive::load);

    uint16_t n = 0;
    ar >> n;
    SString* const names[kNameCount] = {&m_name, &m_materialName};
    for (uint16_t i = 0; i < n && !ar.Failed(); ++i) {
        SString name;
        ar >> name;
        if (i < kNameCount && !ar.Failed())
            *names[i] = name;
    }

    n = 0;
    ar >> n;
    uint32_t words[kWordCount] = {m_segments, m_word1, m_word2, m_renderFlags};
    for (uint16_t i = 0; i < n && !ar.Failed(); ++i) {
        uint32_t w = 0;
        ar >> w;
        if (i < kWordCount && !ar.Failed())
            words[i] = w;
    }
    // A resolution outside the range the surfaces are built for would make
    // every rebuild allocate without bound.
    if (words[0] < kMinSegments || words[0] > kMaxSegments) {
        CX_Trace("Object properties: %u segments brought into %d..%d", words[0], kMinSegments,
                 kMaxSegments);
        words[0] = words[0] < kMinSegments ? kMinSegments : kMaxSegments;
        file->NoteRepair();
    }
    // The displacement passes: no control sets them, and a rebuild runs at
    // most this many.
    if (words[1] > CTriMesh::kMaxDisplacementPasses) {
        CX_Trace("Object properties: %u displacement passes brought down to %u", words[1],
                 CTriMesh::kMaxDisplacementPasses);
        words[1] = CTriMesh::kMaxDisplacementPasses;
        file->NoteRepair();
    }
    m_segments = words[0];
    m_word1 = words[1];
    m_word2 = words[2];
    m_renderFlags = words[3];

    n = 0;
    ar >> n;
    for (uint16_t i = 0; i < n && !ar.Failed(); ++i) {
        float v = 0;
        ar >> v;
        if (i >= NUM_OPF || ar.Failed())
            continue;
        if (!std::isfinite(v)) {
            CX_Trace("Object properties: value %u is not a number; it keeps %g", unsigned(i), double(m_opf[i]));
            file->NoteRepair();
            continue;
        }
        float const kept = ClampOPF(i, v);
        if (kept != v) {
            CX_Trace("Object properties: %s %g brought to %g", gOPFTip[i], double(v), double(kept));
            file->NoteRepair();
        }
        m_opf[i] = kept;
    }
}

float CObjProperties::ClampOPF(long index, float value)
{
    if (index < 0 || index >= NUM_OPF)
        return value;
    // Scaling an item scales its displacement with it, by any factor: that
    // value may lie anywhere a finite number does.
    if (index == OPF_DISPLACEMENT)
        return value;
    OPF_RANGE const& range = gOPFRange[index];
    return value < range.min ? range.min : value > range.max ? range.max : value;
}
