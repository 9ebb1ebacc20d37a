// The quad mesh's rebuild: display positions from base positions (Morva map
// displacement, then smoothing), point normals, the render triangles, and
// the mesh-wide point operations that share their scratch.
#include "mesh/EditQMesh.h"

#include "app/Camera.h"
#include "app/Editor.h"
#include "app/Misc.h"
#include "foundation/Trace.h"
#include "gui/GUIRectManager.h"
#include "mesh/Brush.h"
#include "mesh/ImageSet.h"
#include "render/FrameDamage.h"
#include "render/FramePasses.h"
#include "render/GLDevice.h"
#include "render/LineDraw.h"
#include "scene/Material.h"
#include "scene/ObjProperties.h"
#include "scene/Scene.h"
#include "scene/SkinData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace {

// The map's brightness displaces around mid grey.
constexpr float kDisplacementOffset = -0.5f;
// "Smooth Intensity" below this runs no pass.
constexpr float kSmoothMinimum = 0.01f;
// Each pass smooths at most this much; more intensity runs more passes.
constexpr float kSmoothPassStep = 0.2f;
constexpr long kMaxSmoothPasses = 5;
// A pass of amount a moves a point 5a of the way to its faces' centres, so a
// full pass (0.2) lands on them.
constexpr float kSmoothGain = 5.0f;
// Skin weights spread over this many rings of neighbours.
constexpr int kSkinSmoothRounds = 6;

// The selection cross: its half length as a share of the box's diagonal.
constexpr float kCrossFraction = 0.025f;
constexpr uint32_t kCrossSelectingColour = 0xFFFF8800;
constexpr uint32_t kCrossColour = 0xFFFF4400;
constexpr uint32_t kCornersSelectedColour = 0xFFFF8800;
constexpr uint32_t kCornersColour = 0xFFFF00FF;

// Per-point scratch of the normals and the point smoothing: one mesh is
// rebuilt at a time.
CTempBufHelper g_scratch;

// Packed copies for the smoothing passes: 32-bit corners and bare positions
// stay in cache where the records would not. A triangle repeats its third
// corner.
struct SSmoothScratch {
    std::vector<uint32_t> corners;
    std::vector<CVec3> position;
    std::vector<CVec3> sum;
    std::vector<float> weight; // 1 / faces of the point; 0 for none
} g_smooth;

// A painted map counts even when it began as a copy of a default one.
bool MorvaMapIsSet(SString const& name)
{
    return name.Find("default") < 0 || name.Find('?') >= 0;
}

// Texel column (or row) pair and blend weight of a coordinate along a side
// of `size` texels. Off the map (and NaN) reads the nearest edge, so 1.0
// reads the last texel.
struct SSampleAxis {
    uint32_t i0, i1;
    float frac;

    SSampleAxis(float t, uint32_t size)
    {
        float x = t * float(size);
        if (!(x > 0.0f))
            x = 0.0f;
        else if (x > float(size))
            x = float(size);
        auto const i = uint32_t(x);
        frac = x - float(i);
        i0 = std::min(i, size - 1);
        i1 = std::min(i + 1, size - 1);
    }
};

// The mesh whose corners g_smooth holds for the rebuild running, which
// packs them once for all its passes; null outside a rebuild.
CEditQMesh const* g_packedFor = nullptr;

// Fills the packed corners (unless the running rebuild has) and positions.
// False when a corner names no point: nothing may then read through them.
bool PackMesh(CEditQMesh const* mesh, SSmoothScratch& s)
{
    SArray<QPoint, QPoint&> const& points = mesh->Points();
    if (g_packedFor != mesh) {
        SArray<QFace, QFace&> const& faces = mesh->Faces();
        s.corners.resize(size_t(4 * faces.GetSize()));
        uint32_t* corner = s.corners.data();
        // Unsigned, so that a negative index is out of range too.
        auto const n = uint64_t(points.GetSize());
        bool inside = true;
        for (QFace const& f : faces) {
            inside = inside && uint64_t(f.p0) < n && uint64_t(f.p1) < n && uint64_t(f.p2) < n && uint64_t(f.p3) < n;
            corner[0] = uint32_t(f.p0);
            corner[1] = uint32_t(f.p1);
            corner[2] = uint32_t(f.p2);
            corner[3] = uint32_t(f.p3);
            corner += 4;
        }
        if (!inside)
            return false;
    }
    s.position.resize(size_t(points.GetSize()));
    s.sum.resize(size_t(points.GetSize()));
    CVec3* pos = s.position.data();
    for (QPoint const& p : points)
        *pos++ = p.display;
    return true;
}

int FaceCorners(QFace const& f, long* p)
{
    p[0] = f.p0;
    p[1] = f.p1;
    p[2] = f.p2;
    p[3] = f.p3;
    return f.NumCorners();
}

} // namespace

void CEditQMesh::Rebuild()
{
    RebuildShape();
    g_DirtyViewManager.SetDirtyViewFlags();
    DirtyGui(kPassActive);
}

namespace {
// Where a point was drawn before a rebuild, and how it was lit.
struct SPointLook {
    CVec3 display, normal;
};
std::vector<SPointLook> g_looks;
std::vector<unsigned char> g_moved;

bool SameLook(SPointLook const& a, QPoint const& p)
{
    // Bitwise: a point that was no number and still is has not moved.
    return std::memcmp(&a.display, &p.display, sizeof(CVec3)) == 0 &&
           std::memcmp(&a.normal, &p.normal, sizeof(CVec3)) == 0;
}
} // namespace

void CEditQMesh::RebuildMoved()
{
    // A pose moves the drawing by the bones as well.
    CEditor const* editor = CEditor::Get();
    long const nPoints = m_points.GetSize();
    if (editor && editor->IsPosing()) {
        Rebuild();
        return;
    }
    g_looks.resize(size_t(nPoints));
    for (long i = 0; i < nPoints; ++i)
        g_looks[size_t(i)] = SPointLook{m_points[i].display, m_points[i].normal};
    // A shape built names only points of its faces: the walk below may
    // read them unchecked.
    if (!RebuildShape() || m_points.GetSize() != nPoints) {
        g_DirtyViewManager.SetDirtyViewFlags();
        DirtyGui(kPassActive);
        return;
    }
    // A face is drawn anew where any corner moved or turned: its pixels lie
    // within its corners, before and after.
    g_moved.assign(size_t(nPoints), 0);
    for (long i = 0; i < nPoints; ++i)
        g_moved[size_t(i)] = !SameLook(g_looks[size_t(i)], m_points[i]);
    CBoundingBox box;
    bool finite = true;
    long p[4];
    for (QFace const& f : m_faces) {
        int const n = FaceCorners(f, p);
        bool moved = false;
        for (int k = 0; k < n; ++k)
            moved = moved || g_moved[size_t(p[k])];
        if (!moved)
            continue;
        for (int k = 0; k < n; ++k) {
            CVec3 const& was = g_looks[size_t(p[k])].display;
            CVec3 const& now = m_points[p[k]].display;
            // A corner that is no number may be drawn anywhere.
            finite = finite && IsFinite(was) && IsFinite(now);
            box.ExtendToPoint(was);
            box.ExtendToPoint(now);
        }
    }
    if (!finite) {
        g_DirtyViewManager.SetDirtyViewFlags();
        DirtyGui(kPassActive);
        return;
    }
    if (box.IsEmpty())
        return;
    // The mirrored copy changes with it.
    CBoundingBox const drawn = WithMirroredCopy(box);
    gFrame.DamageSpace(drawn.min, drawn.max);
}

bool CEditQMesh::VisitTexturedTriangles(TexturedTriangleVisitor const& visit) const
{
    // Drawn as the last rebuild left it: a rebuild owed may draw it elsewhere.
    if (m_rebuild || !IndicesValid() || !UVPointsValid() || m_prim.GetTriangleCount() == 0)
        return false;
    QPoint const* points = m_points.GetData();
    QUVPoint const* uvs = m_uvPoints.GetData();
    // The render triangles' corners, as the rebuild lays them.
    auto const triangle = [&](long a, long b, long c) {
        CVec3 const corners[3] = {points[uvs[a].index].display, points[uvs[b].index].display,
                                  points[uvs[c].index].display};
        CVec2 const texCoords[3] = {uvs[a].uv, uvs[b].uv, uvs[c].uv};
        visit(corners, texCoords);
    };
    for (QFace const& f : m_faces) {
        triangle(f.uv1, f.uv2, f.uv0);
        if (f.p3 != f.p2)
            triangle(f.uv3, f.uv0, f.uv2);
    }
    return true;
}

bool CEditQMesh::RebuildShape()
{
    m_rebuild = false;
    for (QPoint& p : m_points)
        p.display = p.base;
    m_normalsCurrent = false;
    if (SCHECK(PackMesh(this, g_smooth) && UVPointsValid())) {
        g_packedFor = this;
        ApplyMorvaMapping();
        ApplySmoothing();
        g_packedFor = nullptr;
        CreateMorvaPrim();
    } else {
        CX_Trace("Quad mesh %s: a face or UV point names no point; nothing drawn", GetName().c_str());
        m_prim.Reset();
        UpdateBoundingBox();
        return false;
    }
    UpdateBoundingBox();
    return true;
}

void CEditQMesh::ApplyMorvaMapping()
{
    float const amount = m_properties.GetOPF(OPF_DISPLACEMENT);
    // A non-finite amount would turn every position into NaN.
    if (!std::isfinite(amount))
        return;
    CMaterial const* material = GetMaterial();
    long const slot = material ? material->GetMap(MM_MORVA) : INVALID_IMAGE;
    bool const wanted = std::fabs(amount) > VERY_SMALL && MorvaMapIsSet(g_imageset.GetName(slot));
    if (!wanted && m_properties.GetWord1() == 0)
        return;
    CalcNormals();
    ApplyDisplacementMap(amount, kDisplacementOffset);
}

void CEditQMesh::ApplyDisplacementMap(float amount, float offset)
{
    CMaterial const* material = GetMaterial();
    SGLTexture const* map = material ? g_imageset.GetTexture(material->GetMap(MM_MORVA)) : nullptr;
    if (!SCHECK(map != nullptr))
        return;
    if (!std::isfinite(amount) || !std::isfinite(offset))
        return;
    uint32_t const width = map->GetWidth();
    uint32_t const height = map->GetHeight();
    unsigned char const* texels = map->GetPixels();
    if (!texels || width < 1 || height < 1 || !UVPointsValid())
        return;
    size_t const pitch = size_t(width) * 4;

    long const nPoints = m_points.GetSize();
    long const nUV = m_uvPoints.GetSize();
    QPoint* points = m_points.GetData();
    QUVPoint const* uvs = m_uvPoints.GetData();
    for (long i = 0; i < nPoints; ++i)
        points[i].uvCount = 0;
    for (long i = 0; i < nUV; ++i)
        ++points[uvs[i].index].uvCount;

    // The sample is the red byte: textures hold RGBA.
    auto const texel = [&](uint32_t x, uint32_t y) { return float(texels[y * pitch + 4 * size_t(x)]); };
    float const scale = amount / 255.0f;
    float const shift = offset * amount;
    for (long i = 0; i < nUV; ++i) {
        SSampleAxis const sx(uvs[i].uv.x, width);
        SSampleAxis const sy(uvs[i].uv.y, height);
        float const s = (1.0f - sy.frac) * ((1.0f - sx.frac) * texel(sx.i0, sy.i0) + sx.frac * texel(sx.i1, sy.i0)) +
                        sy.frac * ((1.0f - sx.frac) * texel(sx.i0, sy.i1) + sx.frac * texel(sx.i1, sy.i1));
        QPoint& p = points[uvs[i].index];
        p.display += p.normal * ((s * scale + shift) / float(p.uvCount));
    }
    m_normalsCurrent = false;
}

void CEditQMesh::ApplySmoothing()
{
    float const s = m_properties.GetOPF(OPF_SMOOTH);
    long passes = 0;
    if (std::isfinite(s) && s >= kSmoothMinimum) {
        // Capped as a float: a huge intensity has no integer to truncate to.
        float const steps = std::min(s / kSmoothPassStep, float(kMaxSmoothPasses));
        passes = std::max(static_cast<long>(steps), 1L);
    }
    SmoothPasses(passes > 0 ? s / float(passes) : 0.0f, passes);
    if (!m_normalsCurrent)
        CalcNormals();
}

CTempBufHelper::Record const* CEditQMesh::SumFaceCentres(CVec3 QPoint::*position) const
{
    QPoint const* points = m_points.GetData();
    CTempBufHelper::Record* r = g_scratch.SetSize(m_points.GetSize());
    long p[4];
    for (QFace const& f : m_faces) {
        int const n = FaceCorners(f, p);
        CVec3 c = points[p[0]].*position;
        for (int k = 1; k < n; ++k)
            c += points[p[k]].*position;
        c *= 1.0f / float(n);
        for (int k = 0; k < n; ++k) {
            r[p[k]].sum += c;
            ++r[p[k]].count;
        }
    }
    return r;
}

void CEditQMesh::Smooth(float amount)
{
    SmoothPasses(amount, 1);
}

void CEditQMesh::SmoothPasses(float amount, long passes)
{
    long const nPoints = m_points.GetSize();
    long const nFaces = m_faces.GetSize();
    if (nFaces == 0 || nPoints == 0 || passes < 1 || !std::isfinite(amount))
        return;
    SSmoothScratch& s = g_smooth;
    if (!PackMesh(this, s))
        return;
    s.weight.assign(size_t(nPoints), 0.0f);
    uint32_t const* corner = s.corners.data();
    for (long f = 0; f < nFaces; ++f, corner += 4) {
        s.weight[corner[0]] += 1.0f;
        s.weight[corner[1]] += 1.0f;
        s.weight[corner[2]] += 1.0f;
        if (corner[3] != corner[2])
            s.weight[corner[3]] += 1.0f;
    }
    for (float& w : s.weight)
        w = w > 0.0f ? 1.0f / w : 0.0f;
    QPoint* points = m_points.GetData();
    CVec3* pos = s.position.data();
    CVec3* sum = s.sum.data();

    // Each point moves 5a of the way to the mean centre of its faces.
    float const gain = kSmoothGain * amount;
    for (long pass = 0; pass < passes; ++pass) {
        std::fill_n(sum, nPoints, CVec3(0.0f, 0.0f, 0.0f));
        uint32_t const* c = s.corners.data();
        for (long f = 0; f < nFaces; ++f, c += 4) {
            CVec3 const centre3 = pos[c[0]] + pos[c[1]] + pos[c[2]];
            if (c[3] == c[2]) {
                CVec3 const centre = centre3 * (1.0f / 3.0f);
                sum[c[0]] += centre;
                sum[c[1]] += centre;
                sum[c[2]] += centre;
            } else {
                CVec3 const centre = (centre3 + pos[c[3]]) * 0.25f;
                sum[c[0]] += centre;
                sum[c[1]] += centre;
                sum[c[2]] += centre;
                sum[c[3]] += centre;
            }
        }
        float const* w = s.weight.data();
        for (long i = 0; i < nPoints; ++i)
            if (w[i] > 0.0f)
                pos[i] += (sum[i] * w[i] - pos[i]) * gain;
    }
    for (long i = 0; i < nPoints; ++i)
        points[i].display = pos[i];
    m_normalsCurrent = false;
}

void CEditQMesh::CalcNormals()
{
    long const nPoints = m_points.GetSize();
    long const nFaces = m_faces.GetSize();
    if (nPoints == 0)
        return;
    SSmoothScratch& s = g_smooth;
    if (!PackMesh(this, s))
        return;
    CVec3 const* pos = s.position.data();
    CVec3* sum = s.sum.data();
    std::fill_n(sum, nPoints, CVec3(0.0f, 0.0f, 0.0f));
    uint32_t const* c = s.corners.data();
    for (long f = 0; f < nFaces; ++f, c += 4) {
        CVec3 const& a = pos[c[0]];
        CVec3 n = Cross(pos[c[1]] - a, pos[c[2]] - a);
        if (c[3] != c[2]) {
            n += Cross(pos[c[3]] - pos[c[2]], a - pos[c[2]]);
            sum[c[3]] += n;
        }
        sum[c[0]] += n;
        sum[c[1]] += n;
        sum[c[2]] += n;
    }
    // A point of no face, or of only degenerate ones, keeps its normal.
    QPoint* points = m_points.GetData();
    for (long i = 0; i < nPoints; ++i) {
        float const lengthSq = LengthSq(sum[i]);
        if (lengthSq > 0.0f && std::isfinite(lengthSq))
            points[i].normal = sum[i] * (1.0f / std::sqrt(lengthSq));
    }
    m_normalsCurrent = true;
}

void CEditQMesh::CreateMorvaPrim()
{
    long const nPoints = m_points.GetSize();
    long const nUV = m_uvPoints.GetSize();
    long const nFaces = m_faces.GetSize();
    m_prim.SetSymmetrical(GetFlag(EF_LOCAL_MIRROR));
    m_prim.AllocateInternalBuffers(nUV, 2 * nFaces);
    if (!m_prim.IsAllocated())
        return;
    QPoint* points = m_points.GetData();
    if (nUV > 0 && nPoints > 0) {
        CEditor const* editor = CEditor::Get();
        bool const posed =
            (m_properties.GetRenderFlags() & TMF_SKINNED) != 0 && editor != nullptr && editor->IsPosing();
        CalcSkinning(&points[0].display, nPoints, sizeof(QPoint));
        if (posed)
            m_normalsCurrent = false;
    }
    if (!m_normalsCurrent)
        CalcNormals();

    if (!UVPointsValid())
        return;
    SIMPLEVERTEX* v = m_prim.GetVertices();
    QUVPoint const* uvs = m_uvPoints.GetData();
    for (long i = 0; i < nUV; ++i) {
        QPoint const& p = points[uvs[i].index];
        v[i].position = p.display;
        v[i].normal = p.normal;
        v[i].uv = uvs[i].uv;
    }
    CMorvaTri* t = m_prim.GetTris();
    long count = 0;
    // Unsigned, so that a negative index is out of range too.
    auto const n = uint64_t(nUV);
    bool inside = true;
    for (QFace const& f : m_faces) {
        inside = inside && uint64_t(f.uv0) < n && uint64_t(f.uv1) < n && uint64_t(f.uv2) < n && uint64_t(f.uv3) < n;
        t[count++] = CMorvaTri(uint32_t(f.uv1), uint32_t(f.uv2), uint32_t(f.uv0));
        if (f.p3 != f.p2)
            t[count++] = CMorvaTri(uint32_t(f.uv3), uint32_t(f.uv0), uint32_t(f.uv2));
    }
    if (!SCHECK(inside)) {
        CX_Trace("Quad mesh %s: a face names no UV point; nothing drawn", GetName().c_str());
        m_prim.Reset();
        return;
    }
    m_prim.SetVertexCount(nUV);
    m_prim.SetTriangleCount(count);
}

void CEditQMesh::UpdateBoundingBox()
{
    // The render vertices sit on the points (skinned ones included), and
    // the points are fewer.
    m_bbox.Init();
    for (QPoint const& p : m_points)
        m_bbox.ExtendToPoint(p.display);
}

void CEditQMesh::FlipFaceNormals()
{
    for (QFace& f : m_faces) {
        if (f.p3 != f.p2) {
            std::swap(f.p0, f.p2);
            std::swap(f.uv0, f.uv2);
        } else {
            std::swap(f.p0, f.p1);
            std::swap(f.uv0, f.uv1);
        }
    }
}

void CEditQMesh::SmoothPoints()
{
    long const nPoints = m_points.GetSize();
    if (nPoints == 0 || !SCHECK(IndicesValid()))
        return;
    QPoint* points = m_points.GetData();
    CTempBufHelper::Record const* r = SumFaceCentres(&QPoint::base);
    for (long i = 0; i < nPoints; ++i)
        if ((points[i].flags & QPF_SELECTED) && r[i].count > 0)
            points[i].base = r[i].sum * (1.0f / float(r[i].count));
}

void CEditQMesh::SelectBoundaryPoints()
{
    std::map<std::pair<long, long>, long> edges;
    long p[4];
    for (QFace const& f : m_faces) {
        int const n = FaceCorners(f, p);
        for (int k = 0; k < n; ++k) {
            long const a = p[k], b = p[(k + 1) % n];
            ++edges[{std::min(a, b), std::max(a, b)}];
        }
    }
    for (QPoint& point : m_points)
        point.flags &= ~uint32_t(QPF_SELECTED);
    for (auto const& [edge, uses] : edges) {
        if (uses != 1)
            continue;
        if (m_points.IsValidIndex(edge.first))
            m_points[edge.first].flags |= QPF_SELECTED;
        if (m_points.IsValidIndex(edge.second))
            m_points[edge.second].flags |= QPF_SELECTED;
    }
}

void CEditQMesh::SmoothSkin()
{
    CSkinData* skin = GetSkinData();
    if (!SCHECK(skin != nullptr) || !SCHECK(long(skin->Points().size()) == m_points.GetSize()))
        return;
    if (!SCHECK(IndicesValid()))
        return;
    std::vector<CSkinPoint>& points = skin->EditPoints();
    long p[4];
    for (int round = 0; round < kSkinSmoothRounds; ++round) {
        std::vector<CSkinPoint> const copy = points;
        for (QFace const& f : m_faces) {
            int const n = FaceCorners(f, p);
            // A triangle's corners are all neighbours; a quad's only along
            // its edges.
            for (int k = 0; k < n; ++k) {
                points[size_t(p[k])].AddInfluences(copy[size_t(p[(k + 1) % n])]);
                points[size_t(p[k])].AddInfluences(copy[size_t(p[(k + n - 1) % n])]);
            }
        }
        for (CSkinPoint& point : points)
            point.Normalise();
    }
}

void CEditQMesh::PrepareForRender()
{
    CScene const* scene = CScene::Get();
    bool const selecting = scene && scene->IsSelecting();
    bool const selected = IsSelected();
    if (selected && !m_bbox.IsEmpty()) {
        CVec3 const c = m_bbox.Center();
        float const half = kCrossFraction * Length(m_bbox.max - m_bbox.min);
        uint32_t const colour = selecting ? kCrossSelectingColour : kCrossColour;
        CVec3 const axes[3] = {CVec3(half, 0.0f, 0.0f), CVec3(0.0f, half, 0.0f), CVec3(0.0f, 0.0f, half)};
        for (CVec3 const& axis : axes)
            g_LineDraw.Line(c - axis, c + axis, g_ZeroVector, g_ZeroVector, colour, colour);
    }
    if (selecting && g_options && g_options[OP_SHOW_EDIT_CURVES])
        RenderBoundingBoxCorners(selected ? kCornersSelectedColour : kCornersColour);
    CEditMesh::PrepareForRender();
}
