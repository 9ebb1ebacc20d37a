// Sculpting a quad mesh: each warp word lays brush dabs along the stroke,
// moves the base positions under them, then rebuilds once.
#include "mesh/EditQMesh.h"

#include "app/Misc.h"
#include "app/MorvaApp.h"
#include "foundation/Trace.h"
#include "mesh/Brush.h"
#include "mesh/ImagePaintBox.h"
#include "render/LineDraw.h"
#include "scene/MessageData.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Dabs lie this many radii apart along the stroke.
constexpr float kDabSpacing = 0.2f;
// A dab moves a point at most this many radii.
constexpr float kWarpStep = 0.25f;
// The pinch after each dab pulls this share of the falloff.
constexpr float kPinchShare = 0.2f;
// A brush whose pinch is at most this adds no pinch to its dabs.
constexpr float kPinchThreshold = 0.05f;
// Noise draws from 0..31999, mapped onto [-1, 1).
constexpr int kNoiseRange = 32000;
// The size cursor: one circle per coordinate plane, each of 16 segments.
constexpr int kCursorSegments = 16;
constexpr uint32_t kCursorColour = 0xFFFF0088;

// One dab's brush, mirrored across x = 0 where asked.
CVec3 gPaintPos, gPaintDir, gMirrorPos, gMirrorDir;
bool gMirroredBrush = false;
// The stroke: length since the last dab and the last word's surface point.
float sWarpDist = 0.0f;
CVec3 sWarpLastPos;
bool sWarpFirstTime = true;
// A point inside a smoothing dab: its face-centre sum taken before any
// point moves.
struct SSmoothPoint {
    long point;
    float d2;
    CTempBufHelper::Record record;
};
std::vector<SSmoothPoint> g_inside;

using WARP_DIST_FN = float (*)(CVec3 const&);

float WarpDist(CVec3 const& p)
{
    gMirroredBrush = false;
    return LengthSq(p - gPaintPos);
}

// Ties go to the unmirrored brush.
float WarpDistMirror(CVec3 const& p)
{
    float const d1 = LengthSq(p - gPaintPos);
    float const d2 = LengthSq(p - gMirrorPos);
    gMirroredBrush = d1 > d2;
    return gMirroredBrush ? d2 : d1;
}

CVec3 const& BrushDir() { return gMirroredBrush ? gMirrorDir : gPaintDir; }
CVec3 const& BrushPos() { return gMirroredBrush ? gMirrorPos : gPaintPos; }

// Sets the dab's brush; without a direction the last one stays.
WARP_DIST_FN InitWarpFn(CVec3 const& pos, CVec3 const* dir)
{
    gPaintPos = pos;
    gMirrorPos = CVec3(-pos.x, pos.y, pos.z);
    if (dir) {
        gPaintDir = *dir;
        gMirrorDir = CVec3(-dir->x, dir->y, dir->z);
    }
    bool const mirror = g_options && g_options[OP_MIRROR_WARP_PAINTING];
    return mirror ? &WarpDistMirror : &WarpDist;
}

// Points in runs of consecutive indices, each with the box of its base
// positions: a dab visits only the runs whose box reaches the brush, which
// gives the same points as a visit of all (a point's distance is never
// below its box's). Meshes from grids keep neighbours in nearby runs.
constexpr long kRun = 256;

struct SRunBox {
    CVec3 lo, hi;
};

struct SBrushIndex {
    // The mesh the boxes belong to while one of its warp words runs; null
    // when each dab boxes the points afresh.
    CEditQMesh const* owner = nullptr;
    std::vector<SRunBox> runs;
} g_index;

SRunBox BoxOf(QPoint const* p, long n)
{
    SRunBox box{CVec3(VERY_HIGH, VERY_HIGH, VERY_HIGH), CVec3(-VERY_HIGH, -VERY_HIGH, -VERY_HIGH)};
    for (long i = 0; i < n; ++i) {
        CVec3 const& b = p[i].base;
        // Written so that a coordinate that is not a number is passed over.
        for (int k = 0; k < 3; ++k) {
            if (b[k] < box.lo[k])
                box.lo[k] = b[k];
            if (b[k] > box.hi[k])
                box.hi[k] = b[k];
        }
    }
    return box;
}

void BoxRuns(SBrushIndex& index, QPoint const* points, long n)
{
    index.runs.resize(size_t((n + kRun - 1) / kRun));
    for (size_t r = 0; r < index.runs.size(); ++r) {
        long const first = long(r) * kRun;
        index.runs[r] = BoxOf(points + first, std::min(kRun, n - first));
    }
}

float BoxDistSq(SRunBox const& box, CVec3 const& c)
{
    CVec3 d;
    for (int k = 0; k < 3; ++k)
        d[k] = c[k] < box.lo[k] ? box.lo[k] - c[k] : c[k] > box.hi[k] ? c[k] - box.hi[k] : 0.0f;
    return LengthSq(d);
}

template <WARP_DIST_FN Dist, class Fn>
void VisitPoints(SBrushIndex& index, QPoint* points, long n, float r2, bool mirror, Fn& fn)
{
    for (size_t r = 0; r < index.runs.size(); ++r) {
        SRunBox const& box = index.runs[r];
        bool const near = BoxDistSq(box, gPaintPos) < r2 || (mirror && BoxDistSq(box, gMirrorPos) < r2);
        if (!near)
            continue;
        long const first = long(r) * kRun;
        long const last = std::min(first + kRun, n);
        bool moved = false;
        for (long i = first; i < last; ++i) {
            float const d2 = Dist(points[i].base);
            if (d2 < r2) {
                fn(points[i], i, d2);
                moved = true;
            }
        }
        if (moved)
            index.runs[r] = BoxOf(points + first, last - first);
    }
}

// Runs fn(point, index, d²) on every point whose base lies inside the
// brush (d² < R²), with BrushDir and BrushPos set for it.
template <class Fn>
void ForEachInBrush(CEditQMesh const* mesh, WARP_DIST_FN dist, SArray<QPoint, QPoint&>& points, float radius, Fn fn)
{
    float const r2 = radius * radius;
    QPoint* p = points.GetData();
    long const n = points.GetSize();
    if (g_index.owner != mesh) {
        g_index.owner = nullptr;
        BoxRuns(g_index, p, n);
    }
    if (dist == &WarpDistMirror)
        VisitPoints<WarpDistMirror>(g_index, p, n, r2, true, fn);
    else
        VisitPoints<WarpDist>(g_index, p, n, r2, false, fn);
}

// Re-boxes the runs that hold the listed points, after they moved.
template <class List>
void RefitRuns(SBrushIndex& index, QPoint const* points, long n, List const& moved)
{
    long last = -1;
    for (auto const& m : moved) {
        long const run = m.point / kRun;
        if (run == last)
            continue;
        last = run;
        long const first = run * kRun;
        index.runs[size_t(run)] = BoxOf(points + first, std::min(kRun, n - first));
    }
}

// The faces of each point, once per corner: start[i] .. start[i + 1] index
// faces. Warps move points, never faces, so one stroke builds it once.
struct SFacesOfPoints {
    CEditQMesh const* owner = nullptr;
    long stroke = -1;
    QFace const* data = nullptr;
    long faceCount = -1;
    long pointCount = -1;
    std::vector<uint32_t> start;
    std::vector<uint32_t> faces;
} g_faces;
// Counts the strokes, so that a stroke's face lists are not taken for the
// next one's.
long g_stroke = 0;

void BuildFacesOfPoints(SArray<QFace, QFace&> const& faces, long nPoints, SFacesOfPoints& out)
{
    out.start.assign(size_t(nPoints) + 1, 0);
    for (QFace const& f : faces) {
        ++out.start[size_t(f.p0) + 1];
        ++out.start[size_t(f.p1) + 1];
        ++out.start[size_t(f.p2) + 1];
        if (f.NumCorners() == 4)
            ++out.start[size_t(f.p3) + 1];
    }
    for (size_t i = 1; i < out.start.size(); ++i)
        out.start[i] += out.start[i - 1];
    out.faces.resize(out.start.back());
    std::vector<uint32_t> fill(out.start.begin(), out.start.end() - 1);
    for (long i = 0; i < faces.GetSize(); ++i) {
        QFace const& f = faces.GetData()[i];
        out.faces[fill[size_t(f.p0)]++] = uint32_t(i);
        out.faces[fill[size_t(f.p1)]++] = uint32_t(i);
        out.faces[fill[size_t(f.p2)]++] = uint32_t(i);
        if (f.NumCorners() == 4)
            out.faces[fill[size_t(f.p3)]++] = uint32_t(i);
    }
}

// The falloff at d² from the brush centre.
float Falloff(float strength, float softness, float d2, float radius)
{
    return BrushIntensity(strength, softness, std::sqrt(d2) / radius);
}

bool UsableRadius(float r)
{
    return std::isfinite(r) && r > 0.0f;
}

} // namespace

float CEditQMesh::msWarpRadius = 0.5f;
bool CEditQMesh::msDrawWarpCursor = false;
CVec3 CEditQMesh::msWarpStart;

CVec3 ProjectOntoAnchorPlane(CVec3 const& origin, CVec3 const& target, CVec3 const& anchor)
{
    CVec3 const ray = target - origin;
    CVec3 const toAnchor = anchor - origin;
    float const along = Dot(ray, toAnchor);
    float const t = LengthSq(toAnchor) / along;
    if (!(std::fabs(along) > VERY_SMALL) || !std::isfinite(t))
        return target;
    return origin + ray * t;
}

void CEditQMesh::SetRayOrigin(CVec3 const& origin)
{
    m_rayOrigin = origin;
    sWarpFirstTime = true;
    ++g_stroke;
}

CVec3 CEditQMesh::GetSurfacePoint(CVec3 const& point)
{
    CVec3 hit;
    float distance = 0.0f;
    if (m_prim.RayTracePoint(CRay(m_rayOrigin, point - m_rayOrigin), &hit, &distance))
        return hit;
    return ProjectOntoAnchorPlane(m_rayOrigin, point, m_anchor);
}

long CEditQMesh::Warp(SString const& action, CVec3 const& point)
{
    enum EWarp { ADD, SUB, INFLATE, DEFLATE, SMOOTH, PINCH, FLATTEN, FLATTEN_LOCAL, NOISE };
    static struct {
        char const* word;
        EWarp op;
    } const kWords[] = {
        {"WarpAdd", ADD},         {"WarpSub", SUB},         {"WarpInflate", INFLATE},
        {"WarpDeflate", DEFLATE}, {"WarpSmooth", SMOOTH},   {"WarpPinch", PINCH},
        {"WarpFlatten", FLATTEN}, {"WarpFlattenLocal", FLATTEN_LOCAL}, {"WarpNoise", NOISE},
    };
    EWarp op = ADD;
    bool known = false;
    for (auto const& w : kWords)
        if (action == w.word) {
            op = w.op;
            known = true;
        }
    if (!known)
        return -1;
    // A size click without a drag leaves R at 0: no spacing, no falloff.
    float const radius = msWarpRadius;
    if (!UsableRadius(radius) || !IsFinite(point))
        return 0;

    CVec3 const surface = GetSurfacePoint(point);
    CVec3 toViewer = m_rayOrigin - surface;
    float const viewLength = Length(toViewer);
    CVec3 const view = viewLength > 0.0f ? toViewer * (1.0f / viewLength) : CVec3(0.0f, 0.0f, 0.0f);
    float const spacing = kDabSpacing * radius;
    CVec3 move(0.0f, 0.0f, 0.0f);
    if (sWarpFirstTime) {
        sWarpDist = spacing;
        sWarpLastPos = surface;
        sWarpFirstTime = false;
    } else {
        move = surface - sWarpLastPos;
        CVec3 const across = move - view * Dot(move, view);
        sWarpLastPos = surface;
        sWarpDist += Length(across);
    }
    float const moveLength = Length(move);
    long dabs = 0;
    // The dabs of one word share one boxing of the points.
    BoxRuns(g_index, m_points.GetData(), m_points.GetSize());
    g_index.owner = this;
    while (sWarpDist > spacing) {
        sWarpDist -= spacing;
        // Back along the move, the newest nearest the surface point; with no
        // move (the radius shrank) the dab lies at the surface point.
        CVec3 const pos = moveLength > 0.0f ? surface - move * (sWarpDist / moveLength) : surface;
        CVec4 const brush = gpPaintBox ? gpPaintBox->brushes[CImagePaintBox::GetBrushType()] : CVec4(0, 0, 0, 0);
        switch (op) {
        case ADD: WarpEffect(pos, &view, 1.0f, brush); break;
        case SUB: WarpEffect(pos, &view, -1.0f, brush); break;
        case INFLATE: WarpEffect(pos, nullptr, 1.0f, brush); break;
        case DEFLATE: WarpEffect(pos, nullptr, -1.0f, brush); break;
        case SMOOTH: WarpSmooth(pos, &view, brush); break;
        case PINCH: WarpPinch(pos, &view, brush); break;
        case FLATTEN: WarpFlatten(pos, &view, brush); break;
        case FLATTEN_LOCAL: WarpFlattenLocal(pos, &view, brush); break;
        case NOISE: WarpNoise(pos, &view, brush); break;
        }
        if (op != SMOOTH && op != PINCH && brush.w > kPinchThreshold)
            WarpPinch(pos, &view, brush);
        ++dabs;
    }
    g_index.owner = nullptr;
    // The shape follows each word, so the next word's dabs meet it; the
    // drawing waits for the frame, which shows every word that came before
    // it at once rather than a render a word.
    if (dabs > 0) {
        RebuildMoved();
        if (pTheApp)
            pTheApp->RenderAuto("Warp");
    }
    return dabs;
}

// ---------------------------------------------------------------------------
// Dabs

void CEditQMesh::WarpEffect(CVec3 const& pos, CVec3 const* dir, float sign, CVec4 const& brush)
{
    float const radius = msWarpRadius;
    if (!UsableRadius(radius))
        return;
    float const step = kWarpStep * radius * sign;
    ForEachInBrush(this, InitWarpFn(pos, dir), m_points, radius, [&](QPoint& p, long, float d2) {
        float const f = Falloff(brush.x, brush.z, d2, radius);
        p.base += (dir ? BrushDir() : p.normal) * (f * step);
    });
}

void CEditQMesh::WarpNoise(CVec3 const& pos, CVec3 const* dir, CVec4 const& brush)
{
    float const radius = msWarpRadius;
    if (!UsableRadius(radius))
        return;
    float const step = kWarpStep * radius;
    ForEachInBrush(this, InitWarpFn(pos, dir), m_points, radius, [&](QPoint& p, long, float d2) {
        float const f = Falloff(brush.x, brush.z, d2, radius);
        float const r = float(std::rand() % kNoiseRange) / float(kNoiseRange / 2) - 1.0f;
        p.base += p.normal * (f * step * r);
    });
}

void CEditQMesh::WarpFlatten(CVec3 const& pos, CVec3 const* dir, CVec4 const& brush)
{
    float const radius = msWarpRadius;
    if (!UsableRadius(radius))
        return;
    ForEachInBrush(this, InitWarpFn(pos, dir), m_points, radius, [&](QPoint& p, long, float d2) {
        float const f = Falloff(brush.x, brush.z, d2, radius);
        float const t = Dot(BrushDir(), p.base - BrushPos());
        p.base -= BrushDir() * (f * t);
    });
}

void CEditQMesh::WarpFlattenLocal(CVec3 const& pos, CVec3 const* dir, CVec4 const& brush)
{
    float const radius = msWarpRadius;
    if (!UsableRadius(radius))
        return;
    WARP_DIST_FN const dist = InitWarpFn(pos, dir);
    // The plane's normal: the falloff-weighted normals of the inner points.
    CVec3 normal(0.0f, 0.0f, 0.0f);
    ForEachInBrush(this, dist, m_points, radius, [&](QPoint& p, long, float d2) {
        if (2.0f * d2 < radius * radius)
            normal += p.normal * Falloff(brush.x, brush.z, 2.0f * d2, radius);
    });
    float const length = Length(normal);
    if (!(length > VERY_SMALL))
        return;
    normal *= 1.0f / length;
    ForEachInBrush(this, dist, m_points, radius, [&](QPoint& p, long, float d2) {
        float const f = Falloff(brush.x, brush.z, d2, radius);
        p.base -= normal * (f * Dot(normal, p.base - pos));
    });
}

void CEditQMesh::WarpPinch(CVec3 const& pos, CVec3 const* dir, CVec4 const& brush)
{
    float const radius = msWarpRadius;
    if (!UsableRadius(radius))
        return;
    ForEachInBrush(this, InitWarpFn(pos, dir), m_points, radius, [&](QPoint& p, long, float d2) {
        float const f = Falloff(brush.w, brush.z, d2, radius) * kPinchShare;
        CVec3 const axis = BrushPos() - BrushDir() * Dot(BrushDir(), BrushPos() - p.base);
        p.base += (axis - p.base) * f;
    });
}

void CEditQMesh::WarpSmooth(CVec3 const& pos, CVec3 const* dir, CVec4 const& brush)
{
    float const radius = msWarpRadius;
    long const nPoints = m_points.GetSize();
    if (!UsableRadius(radius) || nPoints == 0)
        return;
    WARP_DIST_FN const dist = InitWarpFn(pos, dir);
    // Each point's faces, built once per stroke: only the faces that touch
    // the brush feed the points inside it.
    bool const inWord = g_index.owner == this;
    bool const current = inWord && g_faces.owner == this && g_faces.stroke == g_stroke &&
                         g_faces.data == m_faces.GetData() && g_faces.faceCount == m_faces.GetSize() &&
                         g_faces.pointCount == nPoints;
    if (!current) {
        if (!SCHECK(IndicesValid()))
            return;
        BuildFacesOfPoints(m_faces, nPoints, g_faces);
        g_faces.owner = inWord ? this : nullptr;
        g_faces.stroke = g_stroke;
        g_faces.data = m_faces.GetData();
        g_faces.faceCount = m_faces.GetSize();
        g_faces.pointCount = nPoints;
    }
    // Every sum is taken before any point moves.
    std::vector<SSmoothPoint>& inside = g_inside;
    inside.clear();
    QPoint const* points = m_points.GetData();
    QFace const* faces = m_faces.GetData();
    ForEachInBrush(this, dist, m_points, radius, [&](QPoint&, long i, float d2) {
        SSmoothPoint in{i, d2, {0, CVec3(0.0f, 0.0f, 0.0f)}};
        for (uint32_t k = g_faces.start[size_t(i)]; k < g_faces.start[size_t(i) + 1]; ++k) {
            QFace const& f = faces[g_faces.faces[k]];
            int const n = f.NumCorners();
            CVec3 c = points[f.p0].base + points[f.p1].base + points[f.p2].base;
            if (n == 4)
                c += points[f.p3].base;
            in.record.sum += c * (1.0f / float(n));
            ++in.record.count;
        }
        inside.push_back(in);
    });
    float const strength = std::sqrt(std::max(brush.x, 0.0f));
    QPoint* moving = m_points.GetData();
    for (SSmoothPoint const& in : inside) {
        if (in.record.count == 0)
            continue; // a point of no face stays
        float const f = Falloff(strength, brush.z, in.d2, radius);
        QPoint& q = moving[in.point];
        q.base = q.base * (1.0f - f) + in.record.sum * (f / float(in.record.count));
    }
    RefitRuns(g_index, moving, nPoints, inside);
}

// ---------------------------------------------------------------------------
// Size cursor

void CEditQMesh::DisplayWarpCursor()
{
    if (!msDrawWarpCursor)
        return;
    float const r = msWarpRadius;
    CVec3 const& c = msWarpStart;
    float const step = 2.0f * 3.14159265f / float(kCursorSegments);
    // xy, then yz, then xz.
    auto const onCircle = [&](int plane, int k) {
        float const a = std::cos(step * float(k)) * r, b = std::sin(step * float(k)) * r;
        switch (plane) {
        case 0: return c + CVec3(a, b, 0.0f);
        case 1: return c + CVec3(0.0f, a, b);
        default: return c + CVec3(a, 0.0f, b);
        }
    };
    for (int plane = 0; plane < 3; ++plane)
        for (int k = 0; k < kCursorSegments; ++k)
            g_DebugDraw.LineDynamic(onCircle(plane, k), onCircle(plane, k + 1), kCursorColour);
}
