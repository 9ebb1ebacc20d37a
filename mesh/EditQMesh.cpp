/*
 * Keeps the quad mesh's three linked arrays, points, UV points and faces, and saves, restores,
 * compares, copies and edits them. Faces refer to points and UV points by index and each UV point
 * refers to its point, so a removal in one array means renumbering the others. The record methods
 * change the arrays alone; a Rebuild must follow before the drawn shape matches. Restoring checks
 * the indices as they come in, and PostRestoreAction then derives the shape from the base
 * positions.
 */
#include "mesh/EditQMesh.h"

#include "foundation/SArchive.h"
#include "foundation/SFile.h"
#include "foundation/Trace.h"
#include "foundation/VecArchive.h"
#include "gui/Input.h"
#include "scene/Scene.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

long g_constructed = 0;

// Stored sizes: a point is three floats, an edge two longs, a face eight
// longs, a UV point two floats and a long.
constexpr uint32_t kPointBytes = 12;
// Needed only for reading: the save writes an edge count of zero, but a stored list may hold
// edges.
constexpr uint32_t kEdgeBytes = 8;
constexpr uint32_t kFaceBytes = 32;
constexpr uint32_t kUVPointBytes = 12;
// The points a comparison looks at first, one in this many: fewer than a
// brush's run of neighbours along a row, so a stroke's are met at once.
constexpr long kSampleStride = 16;

} // namespace

CEditQMesh::CEditQMesh()
{
    // The CEditMesh constructor has already run and set a "Mesh" name, which this one replaces.
    SetName(CScene::NewItemName("QMesh", g_constructed));
}

CEditQMesh::~CEditQMesh() = default;

// The order of the four lists is the file format, and InternalRestoreCore reads them in the same
// order. Only base is written of a point; display and normal come back through the rebuild, and
// flags are not kept.
void CEditQMesh::InternalSaveCore(SFile* file)
{
    CEditItem::InternalSaveCore(file);
    SArchive ar(file, SArchive::store);
    ar << static_cast<int32_t>(m_points.GetSize());
    for (QPoint const& p : m_points)
        ar << p.base;
    ar << uint32_t(0); // edges are never kept
    ar << static_cast<int32_t>(m_faces.GetSize());
    for (QFace const& f : m_faces)
        for (long v : {f.p0, f.p1, f.p2, f.p3, f.uv0, f.uv1, f.uv2, f.uv3})
            ar << static_cast<int32_t>(v);
    ar << static_cast<int32_t>(m_uvPoints.GetSize());
    for (QUVPoint const& uv : m_uvPoints)
        ar << uv.uv << static_cast<int32_t>(uv.index);
}

// Each list follows its count. When a count cannot be read the method returns, keeping the lists
// restored so far and leaving the later ones empty.
void CEditQMesh::InternalRestoreCore(SFile* file)
{
    CEditItem::InternalRestoreCore(file);
    m_points.RemoveAll();
    m_uvPoints.RemoveAll();
    m_faces.RemoveAll();
    m_pointSelection = 0;
    SArchive ar(file, SArchive::load);

    int32_t nPoints = 0;
    if (!ar.ReadCount(nPoints, kPointBytes))
        return;
    m_points.SetSize(nPoints);
    for (QPoint& p : m_points) {
        ar >> p.base;
        p.display = p.base;
        p.normal = CVec3(0.5f, 0.5f, -0.5f); // until the rebuild
    }

    uint32_t nEdges = 0;
    if (!ar.ReadCount(nEdges, kEdgeBytes))
        return;
    // Stored edges are read and dropped, because the faces come right after them in the stream.
    for (uint32_t i = 0; i < nEdges; ++i) {
        int32_t a = 0, b = 0;
        ar >> a >> b;
    }

    int32_t nFaces = 0;
    if (!ar.ReadCount(nFaces, kFaceBytes))
        return;
    // Faces are stored before the UV points, so their corners wait here until the UV count is
    // known and they can be checked.
    std::vector<int32_t> corners(static_cast<size_t>(nFaces) * 8);
    for (int32_t& c : corners)
        ar >> c;

    int32_t nUV = 0;
    if (!ar.ReadCount(nUV, kUVPointBytes))
        return;
    m_uvPoints.SetSize(nUV);
    long badUV = 0;
    for (QUVPoint& uv : m_uvPoints) {
        int32_t index = 0;
        ar >> uv.uv >> index;
        // A UV point with a bad index is moved to point 0 instead of being removed, since removing
        // it would shift the UV numbers that the faces use.
        if (index < 0 || index >= nPoints) {
            ++badUV;
            index = 0;
        }
        uv.index = index;
    }
    // Without points even index 0 names nothing, so the UV points go too.
    if (badUV > 0 && nPoints == 0)
        m_uvPoints.RemoveAll();

    // The file's indices are checked here, once, so that nothing later
    // reads past an array.
    long badFaces = 0;
    long const uvCount = m_uvPoints.GetSize();
    for (int32_t f = 0; f < nFaces; ++f) {
        // Eight values a face: c[0] to c[3] are point corners, c[4] to c[7] UV corners. Face 2
        // starts at corners[16]. One bad corner drops the whole face.
        int32_t const* c = &corners[static_cast<size_t>(f) * 8];
        bool ok = true;
        for (int k = 0; k < 4; ++k)
            ok = ok && c[k] >= 0 && c[k] < nPoints && c[4 + k] >= 0 && c[4 + k] < uvCount;
        if (!ok) {
            ++badFaces;
            continue;
        }
        QFace face(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]);
        m_faces.Add(face);
    }
    if (badUV > 0 || badFaces > 0) {
        CX_Trace("Quad mesh: %ld UV points and %ld faces name corners that are not stored", badUV, badFaces);
        // Tells the file that the loaded mesh differs from what was stored.
        file->NoteRepair();
    }
}

CChunker* CEditQMesh::GetSubChunkReader(uint32_t id, uint32_t version)
{
    // Has to come before the base call, which would hand out a reader for the free mesh chunk.
    if (SkipsSubChunk(id))
        return nullptr;
    return CEditMesh::GetSubChunkReader(id, version);
}

void CEditQMesh::PostRestoreAction()
{
    // Restoring left display equal to base and a placeholder normal in each point; the rebuild
    // replaces both.
    Rebuild();
    UpdateBoundingBox();
}

CEditItem* CEditQMesh::Copy() const
{
    auto* mesh = new CEditQMesh;
    // A copy (an undo state's) is in no view: its shape shows nowhere.
    mesh->TakeEqual(this);
    // RebuildShape does the work of a rebuild without marking views for redrawing.
    mesh->RebuildShape();
    return mesh;
}

// Faces are compared as whole records: their eight corners, no padding.
static_assert(sizeof(QFace) == 8 * sizeof(int32_t), "a face is its eight corners");

// Compares what the chunks save, so a change of selection, flags or UV marks alone is no
// difference. Floats are compared by their bits. The cast is unchecked: other must be a
// CEditQMesh.
CEditItem::ESavedMatch CEditQMesh::CompareOwnSaved(CEditItem const& other) const
{
    auto const& o = static_cast<CEditQMesh const&>(other);
    long const nPoints = m_points.GetSize(), nFaces = m_faces.GetSize(), nUV = m_uvPoints.GetSize();
    if (nPoints != o.m_points.GetSize() || nFaces != o.m_faces.GetSize() || nUV != o.m_uvPoints.GetSize())
        return ESavedMatch::Differs;
    // The bases first: a stroke or a move changes them. A stroke moves runs
    // of neighbouring points, which every kSampleStride-th point finds at a
    // fraction of the reads; then every point.
    QPoint const *p = m_points.GetData(), *q = o.m_points.GetData();
    // With 100 points the first pass reads points 0, 16, 32 and so on to 96, seven in all; the
    // second reads all 100. An unchanged mesh pays for both passes.
    for (long stride : {kSampleStride, 1L})
        for (long i = 0; i < nPoints; i += stride)
            if (std::memcmp(&p[i].base, &q[i].base, sizeof(CVec3)) != 0)
                return ESavedMatch::Differs;
    if (nFaces > 0 && std::memcmp(m_faces.GetData(), o.m_faces.GetData(), sizeof(QFace) * size_t(nFaces)) != 0)
        return ESavedMatch::Differs;
    QUVPoint const *u = m_uvPoints.GetData(), *v = o.m_uvPoints.GetData();
    for (long i = 0; i < nUV; ++i)
        if (std::memcmp(&u[i].uv, &v[i].uv, sizeof(CVec2)) != 0 || u[i].index != v[i].index)
            return ESavedMatch::Differs;
    // The free mesh is compared last, as the chunk holds it too.
    return CEditMesh::CompareOwnSaved(other);
}

void CEditQMesh::MakeEqual(CEditItem const* other)
{
    if (!SCHECK(other != nullptr) || other == this)
        return;
    TakeEqual(other);
    Rebuild();
}

// Copies the arrays when other is a quad mesh, otherwise only what CEditMesh::MakeEqual takes
// over. The selection mode is reset, but the flags inside the copied points come along. Callers
// follow it with Rebuild or RebuildShape.
void CEditQMesh::TakeEqual(CEditItem const* other)
{
    if (auto const* mesh = dynamic_cast<CEditQMesh const*>(other)) {
        m_points.Copy(mesh->m_points);
        m_uvPoints.Copy(mesh->m_uvPoints);
        m_faces.Copy(mesh->m_faces);
    }
    m_pointSelection = 0;
    CEditMesh::MakeEqual(other);
}

bool CEditQMesh::CloseObject()
{
    if (m_pointSelection != 0) {
        m_pointSelection = 0;
        return false;
    }
    return true;
}

bool CEditQMesh::DeleteSelectedSubObject()
{
    // The delete key that got here must not act again.
    gInput.lastKey = 0;
    // Only mode 1 deletes points; any other mode is just ended.
    if (m_pointSelection == 1) {
        FastDeletePoints();
        Rebuild();
    }
    m_pointSelection = 0;
    return m_points.IsEmpty();
}

bool CEditQMesh::UVPointsValid() const
{
    auto const n = uint64_t(m_points.GetSize());
    // The cast turns a negative index into a huge number, so one comparison catches both ends of
    // the range.
    for (QUVPoint const& uv : m_uvPoints)
        if (uint64_t(uv.index) >= n)
            return false;
    return true;
}

bool CEditQMesh::IndicesValid() const
{
    long const nPoints = m_points.GetSize();
    long const nUV = m_uvPoints.GetSize();
    auto const inside = [](long i, long n) { return i >= 0 && i < n; };
    for (QUVPoint const& uv : m_uvPoints)
        if (!inside(uv.index, nPoints))
            return false;
    for (QFace const& f : m_faces) {
        bool const ok = inside(f.p0, nPoints) && inside(f.p1, nPoints) && inside(f.p2, nPoints) &&
                        inside(f.p3, nPoints) && inside(f.uv0, nUV) && inside(f.uv1, nUV) && inside(f.uv2, nUV) &&
                        inside(f.uv3, nUV);
        if (!ok)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Records

long CEditQMesh::AddPoint(CVec3 const& position)
{
    // Only base and normal are set here; display waits for the next rebuild.
    QPoint p;
    p.base = position;
    p.normal = -g_ForwardVector;
    return m_points.Add(p);
}

// Gives UV point i to point i, which is why a face's point corners can serve unchanged as its UV
// corners. UV points held before are overwritten.
void CEditQMesh::AddGenericUVPoints()
{
    long const n = m_points.GetSize();
    m_uvPoints.SetSize(n);
    QUVPoint* uv = m_uvPoints.GetData();
    for (long i = 0; i < n; ++i)
        uv[i] = QUVPoint{CVec2(0.0f, 0.0f), i, 0};
    for (QFace& f : m_faces) {
        f.uv0 = f.p0;
        f.uv1 = f.p1;
        f.uv2 = f.p2;
        f.uv3 = f.p3;
    }
}

long CEditQMesh::AddUVPointFromPoint(long point, long first)
{
    long const n = m_uvPoints.GetSize();
    QUVPoint const* uv = m_uvPoints.GetData();
    // A linear search from first. A UV point of the same point below first is not seen, and a new
    // one is then added; a negative first searches from the start.
    for (long i = std::max(first, 0L); i < n; ++i)
        if (uv[i].index == point)
            return i;
    QUVPoint made{CVec2(0.0f, 0.0f), point, QUVF_FROM_POINT};
    return m_uvPoints.Add(made);
}

void CEditQMesh::AddOrderedQuad(long a, long b, long c, long d)
{
    long q[4] = {a, b, c, d};
    int first = 0;
    for (int k = 0; k < 4; ++k) {
        SASSERT(q[k] >= 0);
        if (q[k] < q[first])
            first = k;
    }
    // Rotating rather than sorting keeps the winding, and so the side the quad faces. For 7, 3, 9,
    // 5 the smallest is at position 1, giving 3, 9, 5, 7.
    std::rotate(q, q + first, q + 4);
    QFace quad(q[0], q[1], q[2], q[3], 0, 0, 0, 0);
    m_faces.Add(quad);
}

void CEditQMesh::AttachMesh(CEditQMesh const& other)
{
    // Attaching a mesh to itself would append to the arrays while the loops walk them.
    if (&other == this)
        return;
    // Taken before anything is appended. With 10 points and 12 UV points here, other's point 0
    // becomes 10 and its UV point 0 becomes 12.
    long const pointBase = m_points.GetSize();
    long const uvBase = m_uvPoints.GetSize();
    for (QPoint const& p : other.m_points) {
        // Add takes a non-const reference, so the const record is copied first. The copy keeps its
        // flags, and with them its selection.
        QPoint copy = p;
        m_points.Add(copy);
    }
    for (QUVPoint const& uv : other.m_uvPoints) {
        QUVPoint copy = uv;
        copy.index += pointBase;
        m_uvPoints.Add(copy);
    }
    for (QFace const& f : other.m_faces) {
        QFace copy(f.p0 + pointBase, f.p1 + pointBase, f.p2 + pointBase, f.p3 + pointBase, f.uv0 + uvBase,
                   f.uv1 + uvBase, f.uv2 + uvBase, f.uv3 + uvBase);
        m_faces.Add(copy);
    }
}

void CEditQMesh::Empty()
{
    m_points.RemoveAll();
    m_uvPoints.RemoveAll();
    m_faces.RemoveAll();
    m_pointSelection = 0;
}

// Works in one pass per array: first old-to-new tables are built, then the records are packed in
// place and the faces renumbered. This keeps the cost linear however many points go, and the order
// of the survivors stays.
void CEditQMesh::FastDeletePoints()
{
    long const nPoints = m_points.GetSize();
    long const nUV = m_uvPoints.GetSize();
    QPoint* points = m_points.GetData();
    QUVPoint* uvs = m_uvPoints.GetData();

    // Maps old index to new, -1 for a deleted point. With points 1 and 3 of five selected it
    // becomes 0, -1, 1, -1, 2.
    std::vector<long> pointTo(static_cast<size_t>(nPoints), -1);
    long keptPoints = 0;
    for (long i = 0; i < nPoints; ++i)
        if (!(points[i].flags & QPF_SELECTED))
            pointTo[i] = keptPoints++;

    auto mapPoint = [&](long p) { return p >= 0 && p < nPoints ? pointTo[p] : -1; };
    // Built before any record moves, since it needs the UV points' old point indices.
    std::vector<long> uvTo(static_cast<size_t>(nUV), -1);
    long keptUV = 0;
    for (long i = 0; i < nUV; ++i)
        if (mapPoint(uvs[i].index) >= 0 && !(uvs[i].flags & QUVF_DELETE))
            uvTo[i] = keptUV++;

    // A new index is at most the old one, so packing upwards overwrites only records already moved
    // or deleted.
    for (long i = 0; i < nPoints; ++i)
        if (pointTo[i] >= 0 && pointTo[i] != i)
            points[pointTo[i]] = points[i];
    m_points.SetSize(keptPoints);
    for (long i = 0; i < nUV; ++i) {
        if (uvTo[i] < 0)
            continue;
        QUVPoint uv = uvs[i];
        uv.index = pointTo[uv.index];
        uvs[uvTo[i]] = uv;
    }
    m_uvPoints.SetSize(keptUV);

    auto mapUV = [&](long u) { return u >= 0 && u < nUV ? uvTo[u] : -1; };
    QFace* faces = m_faces.GetData();
    long keptFaces = 0;
    for (long i = 0; i < m_faces.GetSize(); ++i) {
        QFace const& f = faces[i];
        // The tables still speak of the old numbering, and mapPoint turns an index outside it into
        // -1, so such a face is dropped as well.
        long const p[4] = {mapPoint(f.p0), mapPoint(f.p1), mapPoint(f.p2), mapPoint(f.p3)};
        if (p[0] < 0 || p[1] < 0 || p[2] < 0 || p[3] < 0)
            continue;
        faces[keptFaces++] = QFace(p[0], p[1], p[2], p[3], mapUV(f.uv0), mapUV(f.uv1), mapUV(f.uv2), mapUV(f.uv3));
    }
    m_faces.SetSize(keptFaces);
}

void CEditQMesh::RemovePoint(long index)
{
    if (!SCHECK(index >= 0 && index < m_points.GetSize()))
        return;
    m_points.RemoveAt(index);
    // Lowers an index above the removed one: after removing 2, a 5 becomes 4 and a 1 stays.
    auto closeUp = [](int32_t& slot, long removed) {
        if (slot > removed)
            --slot;
    };
    // Runs from the end so that a removal shifts only UV points already visited. Each removed UV
    // point also costs a walk over all faces.
    for (long u = m_uvPoints.GetSize() - 1; u >= 0; --u) {
        if (m_uvPoints[u].index != index) {
            closeUp(m_uvPoints[u].index, index);
            continue;
        }
        m_uvPoints.RemoveAt(u);
        for (QFace& f : m_faces)
            for (int32_t* slot : {&f.uv0, &f.uv1, &f.uv2, &f.uv3})
                closeUp(*slot, u);
    }
    for (long i = m_faces.GetSize() - 1; i >= 0; --i) {
        QFace& f = m_faces[i];
        // Tested before the corners are renumbered, while index still means the removed point.
        if (f.p0 == index || f.p1 == index || f.p2 == index || f.p3 == index) {
            m_faces.RemoveAt(i);
            continue;
        }
        for (int32_t* slot : {&f.p0, &f.p1, &f.p2, &f.p3})
            closeUp(*slot, index);
    }
}

// Marks everything for deletion, clears the marks on what the faces use and lets FastDeletePoints
// drop the rest. The mark is the selection flag itself, so an earlier point selection is lost.
void CEditQMesh::DeleteFloatingPoints()
{
    long const nPoints = m_points.GetSize();
    long const nUV = m_uvPoints.GetSize();
    for (QPoint& p : m_points)
        p.flags |= QPF_SELECTED;
    for (QUVPoint& uv : m_uvPoints)
        uv.flags |= QUVF_DELETE;
    QPoint* points = m_points.GetData();
    QUVPoint* uvs = m_uvPoints.GetData();
    for (QFace const& f : m_faces) {
        // A triangle's fourth corner repeats its third, so three corners are enough to visit.
        int const corners = f.NumCorners();
        long const p[4] = {f.p0, f.p1, f.p2, f.p3};
        long const u[4] = {f.uv0, f.uv1, f.uv2, f.uv3};
        for (int k = 0; k < corners; ++k) {
            if (p[k] >= 0 && p[k] < nPoints)
                points[p[k]].flags &= ~uint32_t(QPF_SELECTED);
            if (u[k] >= 0 && u[k] < nUV)
                uvs[u[k]].flags &= ~uint32_t(QUVF_DELETE);
        }
    }
    FastDeletePoints();
}
