/*
 * Builds the surfaces of the lathe, line and loft items from their curves. Each CreateMorvaPrim
 * takes the curves as polylines, leaves the primitive reset when there is nothing to build from,
 * and otherwise passes them to Init with the segment count and the mirror and flip flags. The
 * lathe first adds mirrored profiles, and the loft makes up missing sections. The loft also turns
 * its curves' view directions along with itself, because the next rebuild reads them again.
 */
#include "scene/MultiLineItems.h"

#include "foundation/Trace.h"
#include "scene/EditLathe.h"
#include "scene/EditLine.h"
#include "scene/EditLoft.h"
#include "scene/ItemFactory.h"
#include "scene/LatheFactory.h"
#include "scene/Scene.h"
#include "scene/Services.h"

#include <cmath>

namespace {

bool HasPoints(SArray<CPolyLine, CPolyLine&> const& lines)
{
    for (long i = 0; i < lines.GetSize(); ++i)
        if (lines[i].NumPoints() > 0)
            return true;
    return false;
}

// A polyline with more than one point whose middle lies off x = 0.
bool OffMirrorPlane(CPolyLine const& line)
{
    // Index n / 2 is the middle of five points (2) but the last of two (1). A middle within 0.01
    // of the plane counts as on it, since its mirror image would nearly coincide with it.
    long const n = line.NumPoints();
    return n > 1 && std::fabs(line.GetPoint(n / 2).x) > 0.01f;
}

long g_latheCount = 0;
long g_lineCount = 0;
long g_loftCount = 0;

} // namespace

void RegisterMultiLineItems()
{
    CEditItemFactory::RegisterItem(CEditLathe::kChunkID, []() -> CEditItem* { return new CEditLathe; });
    CEditItemFactory::RegisterItem(CEditLine::kChunkID, []() -> CEditItem* { return new CEditLine; });
    CEditItemFactory::RegisterItem(CEditLoft::kChunkID, []() -> CEditItem* { return new CEditLoft; });
    CEditItemFactory::RegisterCurve([]() -> CEditBase* { return new CEditCurve; });
}

// ---------------------------------------------------------------------------
// Lathe

CEditLathe::CEditLathe() { SetName(CScene::NewItemName("Lathe", g_latheCount)); }

CEditItem* CEditLathe::Copy() const
{
    // The constructor runs for a copy too, so it also goes through NewItemName before MakeEqual.
    auto* copy = new CEditLathe;
    copy->m_prim = m_prim;
    copy->MakeEqual(this);
    return copy;
}

void CEditLathe::CreateMorvaPrim()
{
    SArray<CPolyLine, CPolyLine&> lines;
    CopyPolyLines(lines);
    if (!HasPoints(lines)) {
        m_prim.Reset();
        return;
    }
    CVec3 normal(1.0f, 0.0f, 0.0f);
    CVec3 centre = g_ZeroVector;
    bool const localMirror = GetFlag(EF_LOCAL_MIRROR);
    if (localMirror) {
        long const n = lines.GetSize();
        // The first two profiles define the plane and get no mirror image themselves. n was read
        // before any Add, so the loop never mirrors its own additions: four two-point profiles
        // become six.
        if (n > 2) {
            MirrorPlane(lines[0], lines[1], &normal, &centre);
            for (long i = 2; i < n; ++i)
                if (lines[i].NumPoints() > 1) {
                    CPolyLine copy(lines[i]);
                    copy.Mirror(normal, centre);
                    lines.Add(copy);
                }
        } else {
            // With one or two profiles the plane stays x = 0, which is what the initial normal and
            // centre describe to Init.
            for (long i = 0; i < n; ++i)
                if (OffMirrorPlane(lines[i])) {
                    CPolyLine copy(lines[i]);
                    copy.Mirror();
                    lines.Add(copy);
                }
        }
    }
    bool const capEnds = (m_properties.GetRenderFlags() & TMF_CAP_ENDS) != 0;
    // A global carries this setting, so it is set just around Init and cleared afterwards, or it
    // would stay on for later builds.
    gCapEnds = capEnds;
    m_prim.Init(lines, static_cast<unsigned long>(m_properties.GetNumMeshSegments()), localMirror,
                GetFlag(EF_FLIPPED), normal, centre);
    gCapEnds = false;
}

// Turns the clone halfway from its original to the next profile in angle order.
void CEditLathe::PlaceClone(long original, CEditCurve& clone)
{
    SArray<CPolyLine, CPolyLine&> lines;
    CopyPolyLines(lines);
    long const n = lines.GetSize();
    if (original < 0 || original >= n || lines[original].NumPoints() < 2)
        return;
    // The multi-profile factory measures the meridians' angles about the
    // axis the surface turns on.
    CEllipseLatheFactory const meridians(&lines);
    // A profile without points (a damaged document) gives no angles.
    if (!meridians.IsUsable())
        return;
    // k is a position in angle order, not a profile index; GetOrder maps one to the other.
    long k = 0;
    while (k < n && long(meridians.GetOrder(k)) != original)
        ++k;
    if (!SCHECK(k < n))
        return;
    float const here = meridians.GetAngle(original);
    float next = meridians.GetAngle(long(meridians.GetOrder((k + 1) % n)));
    // After the last profile comes the first, one full turn on. With the last at 3π/2 and the
    // first at 0, next becomes 2π and the clone turns by π/4. A lone profile gives a half turn.
    if (k == n - 1)
        next += 2.0f * float(M_PI);
    // Every ring turns about the profiles' common start, where ring 0's
    // centre lies.
    CVec3 pivot;
    for (long i = 0; i < n; ++i)
        pivot += lines[i].GetPoint(0);
    pivot = pivot / float(n);
    // The factory counts angles the other way round from the rotation.
    CMat4 turn, normals;
    GetRotateTransform(pivot, meridians.GetAxis(), -0.5f * (next - here), &turn);
    // Normals are directions, so they turn about the origin and pick up no shift from the pivot.
    GetRotateTransform(g_ZeroVector, meridians.GetAxis(), -0.5f * (next - here), &normals);
    clone.Transform(&turn, &normals);
}

// ---------------------------------------------------------------------------
// Line

CEditLine::CEditLine() { SetName(CScene::NewItemName("Line", g_lineCount)); }

CEditItem* CEditLine::Copy() const
{
    auto* copy = new CEditLine;
    copy->m_prim = m_prim;
    copy->MakeEqual(this);
    return copy;
}

void CEditLine::CreateMorvaPrim()
{
    SArray<CPolyLine, CPolyLine&> lines;
    CopyPolyLines(lines);
    if (!HasPoints(lines)) {
        m_prim.Reset();
        return;
    }
    // Unlike the lathe, no mirrored lines are added here; Init only gets the flag.
    m_prim.Init(lines, static_cast<unsigned long>(m_properties.GetNumMeshSegments()), GetFlag(EF_LOCAL_MIRROR),
                GetFlag(EF_FLIPPED));
}

// ---------------------------------------------------------------------------
// Loft

CEditLoft::CEditLoft() { SetName(CScene::NewItemName("Loft", g_loftCount)); }

CEditItem* CEditLoft::Copy() const
{
    auto* copy = new CEditLoft;
    copy->m_prim = m_prim;
    copy->MakeEqual(this);
    return copy;
}

void CEditLoft::CreateMorvaPrim()
{
    // Resetting first means the early return below leaves no old surface behind.
    m_prim.Reset();
    SArray<CPolyLine, CPolyLine&> lines;
    CopyPolyLines(lines);
    // The missing sections are made from the path's points.
    if (lines.IsEmpty() || lines[0].NumPoints() < 1)
        return;
    // A copy, so it does not depend on the array that grows below.
    CPolyLine const path = lines[0];
    CVec3 const p0 = path.GetPoint(0);
    if (lines.GetSize() == 1) {
        CPolyLine start;
        // A lone path gets a short section along x as its start. The array then holds two lines,
        // so the next block runs as well and adds the end.
        start.AddPoint(p0);
        start.AddPoint(p0 + CVec3(0.1f, 0.0f, 0.0f));
        lines.Add(start);
    }
    if (lines.GetSize() == 2) {
        // The end section is the path moved by its own first-to-last run: a path from (0,0,0) to
        // (0,5,0) gives one from (0,5,0) to (0,10,0).
        CPolyLine end(path);
        CVec3 const run = path.GetPoint(path.NumPoints() - 1) - p0;
        for (long i = 0; i < end.NumPoints(); ++i)
            end.GetPoint(i) += run;
        lines.Add(end);
    }
    // The loft faces the views its curves were drawn in: a stroke's free
    // direction is the view it was drawn along.
    CVec3 seen;
    for (long i = 0; i < m_curves.GetSize(); ++i)
        seen += m_curves[i].GetFreeDir();
    m_prim.SetViewDirection(seen);
    m_prim.Init(lines, static_cast<unsigned long>(m_properties.GetNumMeshSegments()), GetFlag(EF_LOCAL_MIRROR),
                GetFlag(EF_FLIPPED));
}

void CEditLoft::Transform(CMat4* points, CMat4* normals)
{
    CEditMultiLine::Transform(points, normals);
    if (!points)
        return;
    // The views the curves were drawn in turn with the loft, so a later
    // rebuild keeps the side it shows.
    CMat4 const& m = normals ? *normals : *points;
    for (long i = 0; i < m_curves.GetSize(); ++i) {
        CEditCurve& curve = m_curves[i];
        // Normalising keeps a scaling matrix from changing how much each curve weighs in the sum
        // CreateMorvaPrim takes.
        curve.SetFreeDir(Normalised(TransformDirection(curve.GetFreeDir(), m)));
    }
}
