// Point editing of a quad mesh: projection onto the items below it, point
// picking and selection, transforms and the widget's soft selection.
#include "mesh/EditQMesh.h"

#include "app/Camera.h"
#include "app/Misc.h"
#include "foundation/Trace.h"
#include "mesh/Brush.h"
#include "mesh/ImagePaintBox.h"
#include "mesh/WidgitVert.h"
#include "scene/PolyLine.h"
#include "scene/Scene.h"
#include "scene/TriMesh.h"
#include "solid/OctMerge.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <utility>
#include <vector>

namespace {

// TestRay's distance is the nearest point's plus this, so that an item's
// surface wins over its points at the same distance.
constexpr float kPointPickSlack = 0.05f;
// MapEdgesToCurve resamples the curve to this many points.
constexpr long kCurveSamples = 256;
// The widget's colours from the centre (weight 1) out to the rim.
constexpr uint32_t kWidgitRimColour = 0x000000FF;
constexpr uint32_t kWidgitCentreColour = 0xFF80FFFF;

// False while no option table exists, so code that asks before options are loaded sees each option
// as off.
bool OptionOn(int n)
{
    return g_options && g_options[n];
}

bool Masked(QPoint const& p)
{
    return OptionOn(OP_IGNORE_MASKED) && (p.flags & QPF_MASKED);
}

// A zero vector comes back unchanged instead of being divided by its length.
CVec3 Unit(CVec3 const& v)
{
    float const length = Length(v);
    return length > 0.0f ? v * (1.0f / length) : v;
}

// Squared distance of p from the line through o along the unit d.
float LineDistSq(CVec3 const& p, CVec3 const& o, CVec3 const& d)
{
    // Taking the part along d away from v leaves the perpendicular offset: v = (3, 4, 0) with d =
    // (1, 0, 0) leaves (0, 4, 0), so the result is 16. It holds only when d has length 1.
    CVec3 const v = p - o;
    return LengthSq(v - d * Dot(v, d));
}

} // namespace

// Finds the nearest hit among the scene's other items. On a miss out keeps its old value, which
// MapEdgesToCurve relies on for its fallback.
bool CEditQMesh::IntersectChildren(CRay const& ray, CVec3* out)
{
    CScene* scene = CScene::Get();
    if (!scene)
        return false;
    // With a unit direction the distances reported by different items share one scale and can be
    // compared.
    CRay const unit(ray.origin, Unit(ray.direction));
    float best = VERY_HIGH;
    bool hit = false;
    scene->StartIterating();
    while (CEditItem* item = scene->GetNext()) {
        if (item == this)
            continue;
        CMorvaPrimBase const* prim = item->GetMorvaPrim();
        CVec3 point;
        float distance = 0.0f;
        if (prim && prim->RayTracePoint(unit, &point, &distance) && distance < best) {
            best = distance;
            *out = point;
            hit = true;
        }
    }
    return hit;
}

void CEditQMesh::JumpPointsToSurface()
{
    for (QPoint& p : m_points) {
        if (!(p.flags & QPF_SELECTED))
            continue;
        CVec3 hit;
        // The ray starts one normal length outside the point and runs inward, so a surface
        // slightly above is found as well as one below. With base at z = 0 and normal (0, 0, 1),
        // it starts at z = 1: a surface at 0.4 lifts the point, one at -3 lowers it. A miss leaves
        // the point where it was.
        if (IntersectChildren(CRay(p.base + p.normal, -p.normal), &hit))
            p.base = hit;
    }
}

// Picks the point closest to the line from m_rayOrigin through target, so m_rayOrigin must be set
// before the call. Returns -1 when no point qualifies.
long CEditQMesh::GetPointFrom3D(CVec3 const& target)
{
    CVec3 const d = Unit(target - m_rayOrigin);
    bool const fastEdit = OptionOn(OP_FAST_EDIT);
    long best = -1;
    float bestDist = VERY_HIGH;
    for (long i = 0; i < m_points.GetSize(); ++i) {
        QPoint const& p = m_points.GetData()[i];
        float const dist = LineDistSq(p.base, m_rayOrigin, d);
        if (!(dist < bestDist))
            continue;
        // A rejected point must not lower bestDist, or a masked or back-facing point near the line
        // would hide a usable one farther off. Fast edit lifts the facing test but not the mask
        // test.
        if ((Dot(p.normal, d) >= 0.0f && !fastEdit) || Masked(p))
            continue;
        best = i;
        bestDist = dist;
    }
    return best;
}

// A ray that meets this mesh takes the point nearest the hit, with no facing or mask test. Only a
// miss falls back to the distance from the line.
long CEditQMesh::FindPointNearRay(CRay const& ray)
{
    CRay const unit(ray.origin, Unit(ray.direction));
    CVec3 hit;
    float distance = 0.0f;
    if (m_prim.RayTracePoint(unit, &hit, &distance)) {
        long best = -1;
        float bestDist = VERY_HIGH;
        for (long i = 0; i < m_points.GetSize(); ++i) {
            float const d = LengthSq(m_points.GetData()[i].base - hit);
            if (d < bestDist) {
                best = i;
                bestDist = d;
            }
        }
        return best;
    }
    // GetPointFrom3D reads the origin from the member, so it is stored first; it stays changed
    // after the call.
    m_rayOrigin = unit.origin;
    return GetPointFrom3D(unit.origin + unit.direction);
}

void CEditQMesh::ClearPointSelection()
{
    for (QPoint& p : m_points)
        p.flags &= ~uint32_t(QPF_SELECTED);
}

// Works only in selection mode 1. A masked point can lose its selection here but can't gain one.
void CEditQMesh::InvertSelection()
{
    if (m_pointSelection != 1)
        return;
    for (QPoint& p : m_points) {
        if (p.flags & QPF_SELECTED)
            p.flags &= ~uint32_t(QPF_SELECTED);
        else if (!Masked(p))
            p.flags |= QPF_SELECTED;
    }
}

void CEditQMesh::CreateTempPointSelection()
{
    if (m_pointSelection != 0)
        return;
    ClearPointSelection();
    // InvertSelection returns at once unless the mode is 1, so the mode is raised for the call.
    // Inverting an empty selection selects every point that isn't masked; the flags stay set after
    // the mode drops back to 0.
    m_pointSelection = 1;
    InvertSelection();
    m_pointSelection = 0;
}

// An index out of range still enters mode 1, with nothing selected.
void CEditQMesh::SelectUniquePoint(long index)
{
    ClearPointSelection();
    if (m_points.IsValidIndex(index))
        m_points[index].flags |= QPF_SELECTED;
    m_pointSelection = 1;
}

long CEditQMesh::GetUniquePoint() const
{
    if (m_pointSelection != 1)
        return -1;
    long found = -1;
    for (long i = 0; i < m_points.GetSize(); ++i) {
        if (!(m_points.GetData()[i].flags & QPF_SELECTED))
            continue;
        // A second selected point means the selection isn't unique, which gives the same -1 as
        // none at all.
        if (found >= 0)
            return -1;
        found = i;
    }
    return found;
}

void CEditQMesh::SelectEditItem(CRay const&)
{
    bool const was = m_pointSelection != 0;
    // Only the mode is reset; the points keep their QPF_SELECTED flags.
    m_pointSelection = 0;
    if (was)
        g_DirtyViewManager.SetDirtyViewFlags();
}

bool CEditQMesh::IsSubObjectSelected()
{
    if (m_pointSelection != 1)
        return false;
    for (QPoint const& p : m_points)
        if (p.flags & QPF_SELECTED)
            return true;
    return false;
}

bool CEditQMesh::TestRay(CRay const& ray, float* distance, float* along)
{
    float bestDist = VERY_HIGH, bestAlong = VERY_HIGH;
    CVec3 const d = Unit(ray.direction);
    bool found = false;
    for (QPoint const& p : m_points) {
        float const dist = LineDistSq(p.base, ray.origin, d);
        if (dist < bestDist) {
            bestDist = dist;
            // Measured along the unit direction from the ray's origin, so it is negative for a
            // point behind it.
            bestAlong = Dot(p.base - ray.origin, d);
            found = true;
        }
    }
    // The loop compares squares, and the root is taken once: a squared distance of 0.04 is
    // reported as 0.2 + 0.05 = 0.25. Without points both outputs are VERY_HIGH.
    if (found)
        bestDist = std::sqrt(bestDist) + kPointPickSlack;
    if (distance)
        *distance = bestDist;
    if (along)
        *along = bestAlong;
    return found;
}

void CEditQMesh::Transform(CMat4* points, CMat4* normals)
{
    if (!SCHECK(points != nullptr))
        return;
    // With a point selection only the selected base positions move, and Rebuild follows. Otherwise
    // the whole item moves: base, display and, if a matrix is given, normals are transformed
    // directly.
    if (m_pointSelection != 0) {
        for (QPoint& p : m_points)
            if (p.flags & QPF_SELECTED)
                D3DXVec3TransformCoord(&p.base, &p.base, points);
        Rebuild();
        return;
    }
    CEditMultiLine::Transform(points, normals);
    for (QPoint& p : m_points) {
        D3DXVec3TransformCoord(&p.base, &p.base, points);
        D3DXVec3TransformCoord(&p.display, &p.display, points);
        if (normals)
            D3DXVec3TransformNormal(&p.normal, &p.normal, normals);
    }
}

void CEditQMesh::WidgitTransform(CMat4 const& m)
{
    std::vector<CWidgitVert> const* verts = gpMisc ? &gpMisc->GetWidgitVerts() : nullptr;
    long const n = m_points.GetSize();
    // Weights belong to points by index, so a list of another length can't be applied and nothing
    // moves.
    if (!verts || long(verts->size()) != n)
        return;
    bool const selectedOnly = m_pointSelection == 2;
    QPoint* points = m_points.GetData();
    CWidgitVert const* w = verts->data();
    for (long i = 0; i < n; ++i) {
        if (selectedOnly && !(points[i].flags & QPF_SELECTED))
            continue;
        CVec3 moved;
        D3DXVec3TransformCoord(&moved, &points[i].base, &m);
        // Blends the old and the transformed position: with weight 0.25, a point the matrix would
        // take from x = 0 to x = 8 stops at x = 2.
        points[i].base = moved * w[i].weight + points[i].base * (1.0f - w[i].weight);
    }
}

void CEditQMesh::SetupWidgitWeights(long centre, std::vector<CWidgitVert>& verts)
{
    long const n = m_points.GetSize();
    if (!m_points.IsValidIndex(centre))
        return;
    verts.resize(size_t(n));
    QPoint const* points = m_points.GetData();
    CVec3 const c = points[centre].base;
    float largest = 0.0f;
    for (long i = 0; i < n; ++i) {
        verts[size_t(i)].position = points[i].base;
        // The weight holds the plain distance from the centre for now; the last loop turns it into
        // a falloff weight once the largest is known.
        verts[size_t(i)].weight = Length(points[i].base - c);
        largest = std::max(largest, verts[size_t(i)].weight);
    }
    if (largest < VERY_SMALL)
        return;
    CVec4 const brush = gpPaintBox ? gpPaintBox->brushes[CImagePaintBox::GetBrushType()] : CVec4(1, 8, 0.5f, 0);
    // The distance at which the falloff reaches its rim. With largest = 10 and brush.x = 0.5 it is
    // 5: a point 2 away gets t = 0.6 and s = 0.4, and one 5 or more away gets t = 0.
    float const run = largest * brush.x;
    SFloatColour const rim(kWidgitRimColour), centreColour(kWidgitCentreColour);
    for (CWidgitVert& v : verts) {
        // A run of 0 (strength 0) moves the centre alone.
        float t = run > 0.0f ? 1.0f - v.weight / run : (v.weight > 0.0f ? 0.0f : 1.0f);
        t = std::clamp(t, 0.0f, 1.0f);
        float const s = 1.0f - t;
        v.weight = BrushIntensity(1.0f, brush.z, s);
        v.colour = uint32_t((rim * s + centreColour * t).ToDWORD());
    }
}

// ---------------------------------------------------------------------------
// Curve mapping and meta merge

void CEditQMesh::MapEdgesToCurve(long n, CPolyLine& curve)
{
    if (curve.NumPoints() < 2)
        return;
    // Only the last n points of the mesh are mapped, or all of them when n is larger than the
    // mesh.
    n = std::min(n, m_points.GetSize());
    if (n < 1)
        return;
    for (long i = 0; i < curve.NumPoints(); ++i) {
        CVec3& p = curve.GetPoint(i);
        // Copied because p is overwritten with the anchor plane position before the ray through
        // the original point is built. That position stays if the ray hits no item. The caller's
        // curve is changed.
        CVec3 const target = p;
        p = ProjectOntoAnchorPlane(m_rayOrigin, target, m_anchor);
        IntersectChildren(CRay(m_rayOrigin, target - m_rayOrigin), &p);
    }
    curve.Resample(kCurveSamples);
    long const samples = curve.NumPoints();
    if (samples < 1)
        return;

    // (point, nearest sample), ordered along the curve.
    long const first = m_points.GetSize() - n;
    std::vector<std::pair<long, long>> pairs;
    for (long i = first; i < m_points.GetSize(); ++i) {
        CVec3& base = m_points[i].base;
        long best = 0;
        float bestDist = VERY_HIGH;
        for (long s = 0; s < samples; ++s) {
            float const d = LengthSq(curve.GetPoint(s) - base);
            if (d < bestDist) {
                best = s;
                bestDist = d;
            }
        }
        base = curve.GetPoint(best);
        pairs.emplace_back(i, best);
    }
    // Points that share a nearest sample keep their index order, so the neighbours used below are
    // well defined.
    std::stable_sort(pairs.begin(), pairs.end(), [](auto const& a, auto const& b) { return a.second < b.second; });

    // Every interior point halfway between its neighbours along the curve,
    // all measured before any moves.
    std::vector<CVec3> middle(pairs.size());
    // Written as k + 1 < size because size() - 1 would wrap around on an empty unsigned count.
    // With one or two pairs there is no interior point and the loop doesn't run.
    for (size_t k = 1; k + 1 < pairs.size(); ++k)
        middle[k] = (m_points[pairs[k - 1].first].base + m_points[pairs[k + 1].first].base) * 0.5f;
    for (size_t k = 1; k + 1 < pairs.size(); ++k)
        m_points[pairs[k].first].base = middle[k];
    // The outermost points are pinned to the curve's ends after the averaging, which therefore
    // used their nearest samples instead.
    m_points[pairs.front().first].base = curve.GetPoint(0);
    m_points[pairs.back().first].base = curve.GetPoint(samples - 1);
    // Averaging can pull interior points off the surface, so they are cast onto the items again
    // from m_rayOrigin; a miss keeps the average.
    for (size_t k = 1; k + 1 < pairs.size(); ++k) {
        CVec3& base = m_points[pairs[k].first].base;
        IntersectChildren(CRay(m_rayOrigin, base - m_rayOrigin), &base);
    }
}

void CEditQMesh::MetaMergeChildren()
{
    std::list<CEditItem*> items;
    MakeMeshList(items, nullptr);
    long expected = 0;
    for (CEditItem* item : items)
        if (CTriMesh const* mesh = item->GetTriMesh())
            expected += mesh->GetTriangleCount();
    // Sized in full beforehand, since AddToTraceTris is handed a bare pointer and a running count.
    // Both passes must choose the same meshes for the counts to agree.
    std::vector<STraceTri> tris(static_cast<size_t>(expected));
    long gathered = 0;
    for (CEditItem* item : items)
        if (CTriMesh const* mesh = item->GetTriMesh())
            mesh->AddToTraceTris(tris.data(), &gathered);
    SASSERT(gathered == expected);
    {
        COctMerge merge;
        for (long i = 0; i < gathered; ++i)
            merge.AppendTriangle(tris[size_t(i)]);
        merge.Finalize();
        // The merge reads the triangles, which point into the items' meshes,
        // this one's among them: the render mesh is rebuilt only after it.
        merge.MeshTree(this);
    }
    Rebuild();
}
