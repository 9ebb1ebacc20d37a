// The quad mesh's command words and its whole-mesh operations: mirror,
// extrude, explode, attach and the front/back texture layout.
#include "mesh/EditQMesh.h"

#include "app/Editor.h"
#include "app/Misc.h"
#include "app/ToolTransform.h"
#include "foundation/Trace.h"
#include "foundation/XCompat.h"
#include "gui/GUIRectManager.h"
#include "mesh/WidgitVert.h"
#include "render/FramePasses.h"
#include "scene/EditCurve.h"
#include "scene/MessageData.h"
#include "scene/MessageRouter.h"
#include "scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <memory>
#include <vector>

namespace {

// "Curve" "New" lays this many points along the scratch curve.
constexpr int kCurvePoints = 12;
// Windows' virtual key of the left Shift key: "Smooth" runs 5 passes.
constexpr int kLeftShift = 0xA0;
constexpr int kShiftSmoothPasses = 5;
// Open edges this near the plane (a share of the mesh's size) are snapped
// onto it by the mirror; farther ones are open ends of their own.
constexpr float kMirrorSnapShare = 0.001f;
// Points this near the plane (a share of the mesh's size) lie on it.
constexpr float kMirrorPlaneShare = 1e-5f;

void SendUndo(char const* what)
{
    if (gpMessageRouter)
        gpMessageRouter->EmitInstantMessage(SString("!UndoManager:SaveEditItem:") + what);
}

int Corners(QFace const& f, long* p, long* uv)
{
    p[0] = f.p0, p[1] = f.p1, p[2] = f.p2, p[3] = f.p3;
    uv[0] = f.uv0, uv[1] = f.uv1, uv[2] = f.uv2, uv[3] = f.uv3;
    return f.NumCorners();
}

} // namespace

void CEditQMesh::ExecuteAction(SString const& action, SString const& args)
{
    // Every word goes on to the curve item's words too; those the mesh ran
    // were taken whatever the base says of them.
    bool mine = true;
    if (action.Find("Warp") == 0) {
        // The item's words run first. They ask the active pass of every word,
        // but run no warp word: the warp says itself what it changed, so
        // the views draw only that (render/FrameDamage.h).
        unsigned long const passes = gpGUIRectManager ? gpGUIRectManager->dirty : 0;
        CEditMultiLine::ExecuteAction(action, args);
        if (gpGUIRectManager)
            gpGUIRectManager->dirty = (gpGUIRectManager->dirty & ~kPassActive) | (passes & kPassActive);
        Warp(action, DataToSVector3(args));
        Taken();
        return;
    } else if (action == "SetRayOrigin") {
        // Where the stroke's rays start from changes nothing drawn.
        SetRayOrigin(DataToSVector3(args));
        Taken();
        return;
    } else if (action == "Curve" && args == "New") {
        CEditCurve const* curve = gpMisc ? gpMisc->scratchCurve : nullptr;
        if (curve) {
            CPolyLine const& line = curve->GetPolyLine();
            float const length = line.Length();
            CVec3 normal = curve->GetFreeDir();
            Normalise(&normal);
            long previous = GetUniquePoint();
            for (int k = 0; k < kCurvePoints; ++k) {
                CVec3 const target = line.GetAtLength(length * float(k) / float(kCurvePoints - 1));
                CVec3 projected = ProjectOntoAnchorPlane(m_rayOrigin, target, m_anchor);
                IntersectChildren(CRay(m_rayOrigin, target - m_rayOrigin), &projected);
                long const added = AddPoint(projected);
                m_points[added].normal = -normal;
                m_newPoint = added;
                if (previous != -1)
                    m_previousPoint = previous;
                previous = added;
            }
        }
        m_pointSelection = 0;
        // The stroke that drew the curve is over: no view is in a drag.
        if (gpGUIRectManager)
            gpGUIRectManager->dragView = nullptr;
    } else if (action == "QPoint") {
        CVec3 const target = DataToSVector3(args);
        m_projected = ProjectOntoAnchorPlane(m_rayOrigin, target, m_anchor);
        IntersectChildren(CRay(m_rayOrigin, target - m_rayOrigin), &m_projected);
    } else if (action == "AddQ" && args == "Point") {
        long const added = AddPoint(m_projected);
        CVec3 normal = m_projected - m_rayOrigin;
        Normalise(&normal);
        m_points[added].normal = -normal;
        long const unique = GetUniquePoint();
        m_newPoint = added;
        if (unique != -1)
            m_previousPoint = unique;
        SelectUniquePoint(added);
    } else if (action == "SetFirstPoint") {
        // No point found leaves the index as it was.
        long const found = GetPointFrom3D(DataToSVector3(args));
        if (found >= 0)
            m_newPoint = found;
    } else if (action == "QEdge") {
        long const found = GetPointFrom3D(DataToSVector3(args));
        if (found >= 0)
            m_previousPoint = found;
    } else if (action == "WidgitMove" || action == "WidgitRotate") {
        CMat4 m;
        if (action == "WidgitMove") {
            GetMoveTransform(DataToMaskedMoveVector(args), &m);
        } else {
            // A rotation starts again from where the drag began.
            if (gpMisc) {
                std::vector<CWidgitVert> const& verts = gpMisc->GetWidgitVerts();
                for (size_t i = 0; i < verts.size() && long(i) < m_points.GetSize(); ++i)
                    m_points[long(i)].base = verts[i].position;
            }
            CVec3 const centre = gpMisc ? gpMisc->transformCentre : CVec3();
            CVec3 const axis = gpMisc ? gpMisc->rotationAxis : CVec3(0, 1, 0);
            GetRotateTransform(centre, axis, DataToFloat(args), &m);
        }
        WidgitTransform(m);
        if (CEditor* editor = CEditor::Get())
            editor->DynamicUpdate();
    } else if (action == "Smooth" && args == "Curve") {
        CreateTempPointSelection();
        int const passes = (GetAsyncKeyState(kLeftShift) & 0x8000) ? kShiftSmoothPasses : 1;
        for (int i = 0; i < passes; ++i)
            SmoothPoints();
        Rebuild();
    } else if (action == "Mesh") {
        if (args == "Extrude") {
            Extrude();
            DirtyGui(kPassAll);
        } else if (args == "Subdivide") {
            Subdivide();
            DirtyGui(kPassAll);
        } else if (args == "AttachChildren") {
            AttachChildren();
            DirtyGui(kPassAll);
        } else if (args == "InvertSelection") {
            InvertSelection();
        } else if (args == "JumpToSurface") {
            SendUndo("JumpToSurface");
            long const flag = m_pointSelection;
            if (flag == 0) {
                ClearPointSelection();
                m_pointSelection = 1;
                InvertSelection();
            }
            JumpPointsToSurface();
            m_pointSelection = flag;
            Rebuild();
        }
    } else {
        mine = false;
    }
    CEditMultiLine::ExecuteAction(action, args);
    if (mine)
        Taken();
}

// ---------------------------------------------------------------------------
// Mirror

void CEditQMesh::DeleteMirror()
{
    for (QPoint& p : m_points)
        p.flags |= QPF_SELECTED;
    long p[4], uv[4];
    for (QFace const& f : m_faces) {
        int const n = Corners(f, p, uv);
        bool someRight = false;
        float meanX = 0.0f;
        for (int k = 0; k < n; ++k) {
            float const x = m_points.IsValidIndex(p[k]) ? m_points[p[k]].base.x : 0.0f;
            someRight = someRight || x > VERY_SMALL;
            meanX += x;
        }
        if (!someRight || meanX / float(n) < VERY_SMALL)
            continue;
        for (int k = 0; k < n; ++k)
            if (m_points.IsValidIndex(p[k]))
                m_points[p[k]].flags &= ~uint32_t(QPF_SELECTED);
    }
    FastDeletePoints();
    DeleteFloatingPoints();
}

void CEditQMesh::Mirror()
{
    if (!SCHECK(IndicesValid()))
        return;
    CBoundingBox box;
    for (QPoint const& p : m_points)
        box.ExtendToPoint(p.base);
    float const size = box.IsEmpty() ? 0.0f : Length(box.max - box.min);
    float const onPlane = std::max(QUITE_SMALL, kMirrorPlaneShare * size);
    // A mesh with nothing right of the plane is mirrored from its left: the
    // result is the same symmetric mesh, and the object is not lost.
    if (!ReachesRightOfPlane(onPlane)) {
        for (QPoint& p : m_points)
            p.base.x = -p.base.x;
        FlipFaceNormals();
    }
    CutAtMirrorPlane(onPlane);
    DeleteMirror();
    // Only open edges at the plane close onto it: a tube's ends stay open.
    float const snap = kMirrorSnapShare * size;
    SelectBoundaryPoints();
    for (QPoint& p : m_points)
        if ((p.flags & QPF_SELECTED) && std::fabs(p.base.x) < snap)
            p.base.x = 0.0f;
    ClearPointSelection();

    long const nP = m_points.GetSize();
    long const nUV = m_uvPoints.GetSize();
    long const nF = m_faces.GetSize();
    // A point this near x = 0 lies on the plane and is shared.
    auto const shared = [&](long point) { return std::fabs(m_points[point].base.x) < QUITE_SMALL; };
    for (long i = 0; i < nP; ++i) {
        CVec3 const b = m_points[i].base;
        AddPoint(CVec3(-b.x, b.y, b.z));
    }
    for (long j = 0; j < nUV; ++j) {
        QUVPoint copy = m_uvPoints[j];
        if (!shared(copy.index))
            copy.index += nP;
        m_uvPoints.Add(copy);
    }
    long p[4], uv[4];
    for (long f = 0; f < nF; ++f) {
        int const n = Corners(m_faces[f], p, uv);
        // Reversed, so that the copy faces out as well.
        int const order[4] = {2, 1, 0, n == 4 ? 3 : 0};
        long q[4], u[4];
        for (int k = 0; k < 4; ++k) {
            long const pk = p[order[k]], uk = uv[order[k]];
            bool const on = shared(pk);
            q[k] = on ? pk : pk + nP;
            u[k] = on ? uk : uk + nUV;
        }
        QFace mirrored(q[0], q[1], q[2], q[3], u[0], u[1], u[2], u[3]);
        m_faces.Add(mirrored);
    }
    DeleteFloatingPoints();
    Rebuild();
}

bool CEditQMesh::ReachesRightOfPlane(float onPlane) const
{
    long p[4], uv[4];
    for (QFace const& f : m_faces) {
        int const n = Corners(f, p, uv);
        for (int k = 0; k < n; ++k)
            if (m_points[p[k]].base.x > onPlane)
                return true;
    }
    return false;
}

void CEditQMesh::CutAtMirrorPlane(float onPlane)
{
    // Points this near the plane lie on it, so that no sliver of a face is
    // cut off beside them.
    for (QPoint& p : m_points)
        if (std::fabs(p.base.x) <= onPlane)
            p.base.x = 0.0f;

    // One new point per cut edge and one UV point per cut UV edge, shared
    // by the faces on either side of it.
    std::map<std::pair<long, long>, long> cutPoints, cutUVs;
    struct Corner {
        long point, uv;
    };
    // The index made for the edge the first time it is cut.
    auto once = [](std::map<std::pair<long, long>, long>& made, long a, long b, auto make) {
        auto const [at, fresh] = made.emplace(std::minmax(a, b), -1);
        if (fresh)
            at->second = make();
        return at->second;
    };
    auto cut = [&](Corner a, Corner b) {
        CVec3 const pa = m_points[a.point].base, pb = m_points[b.point].base;
        float const t = pa.x / (pa.x - pb.x);
        long const point = once(cutPoints, a.point, b.point, [&] {
            CVec3 at = pa + (pb - pa) * t;
            at.x = 0.0f;
            return AddPoint(at);
        });
        long const uv = once(cutUVs, a.uv, b.uv, [&] {
            CVec2 const ua = m_uvPoints[a.uv].uv, ub = m_uvPoints[b.uv].uv;
            QUVPoint made{ua + (ub - ua) * t, point, 0};
            return m_uvPoints.Add(made);
        });
        return Corner{point, uv};
    };

    long const nF = m_faces.GetSize();
    long p[4], uv[4];
    for (long f = 0; f < nF; ++f) {
        int const n = Corners(m_faces[f], p, uv);
        bool left = false, right = false;
        for (int k = 0; k < n; ++k) {
            float const x = m_points[p[k]].base.x;
            left = left || x < 0.0f;
            right = right || x > 0.0f;
        }
        if (!left || !right)
            continue;
        // The part right of the plane: its corners there or on the plane,
        // and a new corner wherever an edge crosses it.
        Corner kept[8];
        int m = 0;
        for (int k = 0; k < n; ++k) {
            Corner const a{p[k], uv[k]}, b{p[(k + 1) % n], uv[(k + 1) % n]};
            float const xa = m_points[a.point].base.x, xb = m_points[b.point].base.x;
            if (xa >= 0.0f)
                kept[m++] = a;
            if ((xa < 0.0f && xb > 0.0f) || (xa > 0.0f && xb < 0.0f))
                kept[m++] = cut(a, b);
        }
        // As quads and a last triangle fanned from the first corner; the
        // left part goes with the rest of the left half.
        auto face = [&](int a, int b, int c, int d) {
            return d < 0 ? QFace(kept[a].point, kept[b].point, kept[c].point, kept[a].uv, kept[b].uv, kept[c].uv)
                         : QFace(kept[a].point, kept[b].point, kept[c].point, kept[d].point, kept[a].uv,
                                 kept[b].uv, kept[c].uv, kept[d].uv);
        };
        m_faces[f] = face(0, 1, 2, m >= 4 ? 3 : -1);
        for (int k = 3; k + 1 < m; k += 2) {
            QFace more = face(0, k, k + 1, k + 2 < m ? k + 2 : -1);
            m_faces.Add(more);
        }
    }
}

// ---------------------------------------------------------------------------
// Extrude, attach, subdivide

void CEditQMesh::Extrude()
{
    SendUndo("Extrude");
    long const nP = m_points.GetSize();
    long const nUV = m_uvPoints.GetSize();
    long const nF = m_faces.GetSize();
    for (long i = 0; i < nP; ++i) {
        QPoint copy = m_points[i];
        copy.base.x = -copy.base.x;
        m_points.Add(copy);
    }
    for (long j = 0; j < nUV; ++j) {
        QUVPoint copy = m_uvPoints[j];
        copy.index += nP;
        m_uvPoints.Add(copy);
    }
    for (long f = 0; f < nF; ++f) {
        QFace const s = m_faces[f];
        QFace copy = s.NumCorners() == 4
                         ? QFace(s.p2 + nP, s.p1 + nP, s.p0 + nP, s.p3 + nP, s.uv2 + nUV, s.uv1 + nUV, s.uv0 + nUV,
                                 s.uv3 + nUV)
                         : QFace(s.p1 + nP, s.p0 + nP, s.p2 + nP, s.uv1 + nUV, s.uv0 + nUV, s.uv2 + nUV);
        m_faces.Add(copy);
    }
    Rebuild();
}

void CEditQMesh::AttachChildren()
{
    if (CScene* scene = CScene::Get()) {
        scene->StartIterating();
        while (CEditItem* item = scene->GetNext())
            if (item != this && item->IsMesh())
                if (auto const* mesh = dynamic_cast<CEditQMesh const*>(item))
                    AttachMesh(*mesh);
    }
    Rebuild();
}

void CEditQMesh::Subdivide()
{
    SASSERT(!"quad mesh subdivision is not offered");
}

// ---------------------------------------------------------------------------
// Explode

void CEditQMesh::Explode()
{
    CScene* scene = CScene::Get();
    long const nP = m_points.GetSize();
    long const nF = m_faces.GetSize();
    if (!scene || nF == 0 || !SCHECK(IndicesValid()))
        return;
    std::vector<std::vector<long>> facesOf(static_cast<size_t>(nP));
    long p[4], uv[4];
    for (long f = 0; f < nF; ++f) {
        int const n = Corners(m_faces[f], p, uv);
        for (int k = 0; k < n; ++k)
            facesOf[size_t(p[k])].push_back(f);
    }
    std::vector<int> state(static_cast<size_t>(nF), 0); // 0 unvisited, 1 queued, 2 done
    for (long start = 0; start < nF; ++start) {
        if (state[size_t(start)] != 0)
            continue;
        std::vector<long> piece;
        std::deque<long> queue{start};
        state[size_t(start)] = 1;
        while (!queue.empty()) {
            long const f = queue.front();
            queue.pop_front();
            if (!SCHECK(state[size_t(f)] == 1))
                continue;
            state[size_t(f)] = 2;
            piece.push_back(f);
            int const n = Corners(m_faces[f], p, uv);
            for (int k = 0; k < n; ++k)
                for (long g : facesOf[size_t(p[k])])
                    if (state[size_t(g)] == 0) {
                        state[size_t(g)] = 1;
                        queue.push_back(g);
                    }
        }
        auto mesh = std::make_unique<CEditQMesh>();
        std::vector<long> pointMap(static_cast<size_t>(nP), -1), uvMap(static_cast<size_t>(m_uvPoints.GetSize()), -1);
        for (long f : piece) {
            int const n = Corners(m_faces[f], p, uv);
            long q[4], u[4];
            for (int k = 0; k < n; ++k) {
                long& mp = pointMap[size_t(p[k])];
                if (mp < 0)
                    mp = mesh->m_points.Add(m_points[p[k]]);
                long& mu = uvMap[size_t(uv[k])];
                if (mu < 0) {
                    QUVPoint copy{m_uvPoints[uv[k]].uv, mp, 0};
                    mu = mesh->m_uvPoints.Add(copy);
                }
                q[k] = mp;
                u[k] = mu;
            }
            QFace face = n == 4 ? QFace(q[0], q[1], q[2], q[3], u[0], u[1], u[2], u[3])
                                : QFace(q[0], q[1], q[2], u[0], u[1], u[2]);
            mesh->m_faces.Add(face);
        }
        mesh->Rebuild();
        mesh->GetGroup().SetItemID(scene->GetNewUniqueID());
        scene->AddItem(mesh.get());
    }
}

// ---------------------------------------------------------------------------
// Front/back texture layout

void CEditQMesh::UVFrontBack()
{
    if (!SCHECK(IndicesValid()))
        return;
    CBoundingBox box;
    for (QPoint const& p : m_points)
        box.ExtendToPoint(p.base);
    m_uvPoints.RemoveAll();
    // A mesh flat in x or y lays that coordinate at 0.
    float const spanX = box.max.x - box.min.x, spanY = box.max.y - box.min.y;
    float const sx = spanX > 0.0f ? 1.0f / spanX : 0.0f;
    float const sy = spanY > 0.0f ? 1.0f / spanY : 0.0f;
    bool const stacked = box.min.x > box.min.y;
    CVec2 const scale = stacked ? CVec2(1.0f, 0.5f) : CVec2(0.5f, 1.0f);
    CVec2 const offset[2] = {CVec2(0.0f, 0.0f), stacked ? CVec2(0.0f, 0.5f) : CVec2(0.5f, 0.0f)};
    std::vector<long> sideUV[2] = {std::vector<long>(size_t(m_points.GetSize()), -1),
                                   std::vector<long>(size_t(m_points.GetSize()), -1)};
    for (QFace& f : m_faces) {
        CVec3 const& a = m_points[f.p0].base;
        CVec3 const& b = m_points[f.p1].base;
        CVec3 const& c = m_points[f.p2].base;
        int const side = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) < 0.0f ? 1 : 0;
        int32_t* slots[4][2] = {{&f.p0, &f.uv0}, {&f.p1, &f.uv1}, {&f.p2, &f.uv2}, {&f.p3, &f.uv3}};
        int const n = f.NumCorners();
        for (int k = 0; k < n; ++k) {
            long const point = *slots[k][0];
            long& made = sideUV[side][size_t(point)];
            if (made < 0) {
                CVec3 const& q = m_points[point].base;
                float u = (q.x - box.min.x) * sx;
                if (side == 1)
                    u = 1.0f - u;
                float const v = (q.y - box.min.y) * sy;
                QUVPoint uv{CVec2(u * scale.x + offset[side].x, (1.0f - v) * scale.y + offset[side].y), point, 0};
                made = m_uvPoints.Add(uv);
            }
            *slots[k][1] = made;
        }
        if (n == 3)
            f.uv3 = f.uv2;
    }
    Rebuild();
}
