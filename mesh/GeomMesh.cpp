/*
 * Stores a polygon mesh as vertices, faces and normals that refer to each other by index, and
 * derives its connectivity and shading data. Faces enter through AddFace; UpdateEdges then turns
 * their corner loops into half-edges kept on the vertices, and the later passes walk those
 * half-edges to flag borders, share normals and merge texture coordinates. UpdateMeshState runs
 * these passes in the order they depend on each other, so it belongs after a change to the faces.
 * Deleting elements renumbers the stored indices straight away. The iterators at the end read the
 * finished lists face by face or triangle by triangle.
 */
#include "mesh/GeomMesh.h"

#include "foundation/Trace.h"

#include <algorithm>

namespace {
// What a failed index check hands back, so callers never read past a list.
const CVec2 kNoUV(0.0f, 0.0f);
// Besides answering a failed lookup, this fills new entries of the normal list until BuildNormals
// computes them.
const CVec3 kNoNorm(0.0f, 1.0f, 0.0f);
// Marks an index not assigned yet while normals and UV slots are being handed out.
constexpr uint32_t kUnset = 0xFFFFFFFFu;
} // namespace

// ----------------------------------------------------------------------------

const CVec2& CModelVert::UV(uint32_t slot) const
{
    if (!SCHECK(slot < uvs.size()))
        return kNoUV;
    return uvs[slot];
}

// ----------------------------------------------------------------------------

CModelFace::CModelFace(const uint32_t* ids, int n, CMesh& mesh, const CVec2* uvs)
{
    // Clamping before the cast keeps a bad count bad: 259 would wrap to 3 and pass AddFace, but is
    // stored as 255 and refused. A count of 6 stays 6 although only four corners are stored.
    count = static_cast<uint8_t>(std::clamp(n, 0, 255));
    for (int k = 0; k < std::min(n, static_cast<int>(kMaxCorners)); ++k) {
        corners[k].id = ids[k];
        if (ids[k] >= mesh.NumVerts())
            continue;
        CModelVert& v = mesh.Vert(ids[k]);
        corners[k].uv = static_cast<uint32_t>(v.uvs.size());
        // The entry is added to the mesh's vertex at construction, before AddFace decides on the
        // face. CreateUVGroups later merges these one-per-corner entries.
        v.uvs.push_back(uvs ? uvs[k] : kNoUV);
    }
}

CModelFace::Corner& CModelFace::Vert(int k)
{
    if (!SCHECK(k >= 0 && k < kMaxCorners))
        k = 0;
    return corners[k];
}

const CModelFace::Corner& CModelFace::Vert(int k) const
{
    // Casting const away is sound here because the non-const overload changes nothing itself.
    return const_cast<CModelFace*>(this)->Vert(k);
}

int CModelFace::FindVert(uint32_t v) const
{
    // Both limits are needed, since count can exceed the corners stored until AddFace has checked
    // the face.
    for (int k = 0; k < count && k < kMaxCorners; ++k)
        if (corners[k].id == v)
            return k;
    return -1;
}

int CModelFace::LookupVertID(uint32_t v) const
{
    int k = FindVert(v);
    SASSERT(k >= 0);
    // Turns the -1 of FindVert into slot 0, so the result can index corners directly. Use FindVert
    // where absence is an expected answer.
    return std::max(k, 0);
}

// ----------------------------------------------------------------------------

CMesh::~CMesh() = default;

// The new vertex takes the index NumVerts() had before the call. Growing the list can move it, so
// references obtained from Vert() must not be kept across this.
void CMesh::AddVert(const CModelVert& v) { m_verts.push_back(v); }

// Only stores the face. Its half-edges and shared normals do not exist until UpdateEdges and the
// grouping passes have run.
bool CMesh::AddFace(const CModelFace& f)
{
    if (!SCHECK(f.count >= 3 && f.count <= CModelFace::kMaxCorners))
        return false;
    for (int k = 0; k < f.count; ++k)
        if (!SCHECK(f.corners[k].id < m_verts.size()))
            return false;
    m_faces.push_back(f);
    return true;
}

void CMesh::AddEdge(uint32_t from, uint32_t to, uint32_t face, uint32_t flags)
{
    Vert(from).edges.push_back(CHalfEdge{to, face, flags});
}

// Removes the first match in one direction only; the half-edge to -> from belongs to the other
// vertex and stays.
void CMesh::DeleteEdge(uint32_t from, uint32_t to)
{
    auto& edges = Vert(from).edges;
    auto it = std::find_if(edges.begin(), edges.end(), [to](const CHalfEdge& e) { return e.target == to; });
    if (it != edges.end())
        edges.erase(it);
}

void CMesh::DeleteFace(uint32_t f)
{
    if (!SCHECK(f < m_faces.size()))
        return;
    // A copy, because the corners are needed for the edge loop and the erase below overwrites the
    // element.
    const CModelFace face = m_faces[f];
    for (int k = 0; k < face.count; ++k)
        DeleteEdge(face.corners[k].id, face.corners[(k + 1) % face.count].id);
    // Erasing shifts each later face down by one, so half-edges that name a higher face must
    // follow: with face 2 deleted, a reference to 5 becomes 4.
    m_faces.erase(m_faces.begin() + f);
    for (auto& v : m_verts)
        for (auto& e : v.edges)
            if (e.face > f)
                --e.face;
}

void CMesh::DeleteVert(uint32_t v)
{
    if (!SCHECK(v < m_verts.size()))
        return;
    // Counts down because DeleteFace shifts the faces behind the deleted one, and those have
    // already been checked.
    for (size_t f = m_faces.size(); f-- > 0;)
        if (m_faces[f].FindVert(v) >= 0)
            DeleteFace(static_cast<uint32_t>(f));
    // With the faces using v gone, the remaining higher ids close the gap, in corners here and in
    // half-edge targets below. This must match the erase at the end, which moves those vertices
    // down by one.
    for (auto& face : m_faces)
        for (int k = 0; k < face.count; ++k)
            if (face.corners[k].id > v)
                --face.corners[k].id;
    for (auto& vert : m_verts)
        for (auto& e : vert.edges)
            if (e.target > v)
                --e.target;
    m_verts.erase(m_verts.begin() + v);
}

// ----------------------------------------------------------------------------

CModelVert& CMesh::Vert(uint32_t i)
{
    if (!SCHECK(i < m_verts.size())) {
        // Reset on each use, so what one caller writes into it does not reach the next.
        static CModelVert scratch;
        return m_verts.empty() ? (scratch = CModelVert()) : m_verts[0];
    }
    return m_verts[i];
}

const CModelVert& CMesh::Vert(uint32_t i) const { return const_cast<CMesh*>(this)->Vert(i); }

CModelFace& CMesh::Face(uint32_t i)
{
    if (!SCHECK(i < m_faces.size())) {
        static CModelFace scratch;
        return m_faces.empty() ? (scratch = CModelFace()) : m_faces[0];
    }
    return m_faces[i];
}

const CModelFace& CMesh::Face(uint32_t i) const { return const_cast<CMesh*>(this)->Face(i); }

const CVec3& CMesh::GetNorm(uint32_t i) const
{
    if (!SCHECK(i < m_norms.size()))
        return kNoNorm;
    return m_norms[i];
}

const CVec2& CMesh::UV(const CFaceVert& fv) const
{
    const CModelFace::Corner& c = Face(fv.face).Vert(fv.slot);
    return UV(c.id, c.uv);
}

// Unlike Vert(), an unknown start vertex quietly gives null. The pointer leads into the vertex's
// edge list, so adding or deleting edges there invalidates it.
CHalfEdge* CMesh::LookupEdge(uint32_t from, uint32_t to)
{
    if (from >= m_verts.size())
        return nullptr;
    for (auto& e : m_verts[from].edges)
        if (e.target == to)
            return &e;
    return nullptr;
}

const CHalfEdge* CMesh::LookupEdge(uint32_t from, uint32_t to) const
{
    return const_cast<CMesh*>(this)->LookupEdge(from, to);
}

// The outputs are written only on success.
bool CMesh::LookupEdgeFVs(uint32_t a, uint32_t b, CFaceVert* fvA, CFaceVert* fvB) const
{
    const CHalfEdge* e = LookupEdge(a, b);
    if (!SCHECK(e && e->face < m_faces.size()))
        return false;
    const CModelFace& f = m_faces[e->face];
    *fvA = CFaceVert{e->face, f.LookupVertID(a)};
    *fvB = CFaceVert{e->face, f.LookupVertID(b)};
    return true;
}

// Indexes the vertex list unchecked, so v must be valid.
int CMesh::EdgeInFace(uint32_t v, uint32_t f) const
{
    const auto& edges = m_verts[v].edges;
    for (size_t i = 0; i < edges.size(); ++i)
        if (edges[i].face == f)
            return static_cast<int>(i);
    return -1;
}

// ----------------------------------------------------------------------------

void CMesh::UpdateEdges()
{
    // Mark and sweep: clear the marks, mark or create a half-edge for each face side, then drop
    // those left unmarked. Reusing existing half-edges, rather than rebuilding the lists,
    // preserves flags such as kSharp.
    for (auto& v : m_verts)
        for (auto& e : v.edges)
            e.flags &= ~CHalfEdge::kMark;
    for (size_t f = 0; f < m_faces.size(); ++f) {
        const CModelFace& face = m_faces[f];
        for (int k = 0; k < face.count; ++k) {
            // The modulo closes the loop: a triangle 7, 8, 9 gives 7->8, 8->9 and 9->7. A
            // neighbour wound the same way runs the shared side in the opposite direction, which
            // is how the two are paired.
            uint32_t from = face.corners[k].id, to = face.corners[(k + 1) % face.count].id;
            // When two faces run a side in the same direction, they share one half-edge, which
            // keeps the face it was created with.
            if (CHalfEdge* e = LookupEdge(from, to))
                e->flags |= CHalfEdge::kMark;
            else
                AddEdge(from, to, static_cast<uint32_t>(f), CHalfEdge::kMark);
        }
    }
    for (auto& v : m_verts)
        v.edges.erase(std::remove_if(v.edges.begin(), v.edges.end(),
                                     [](const CHalfEdge& e) { return !(e.flags & CHalfEdge::kMark); }),
                      v.edges.end());
}

void CMesh::UpdateMeshFlags()
{
    // Cleared for the whole mesh first, because an edge sets flags on both its ends; clearing
    // inside the main loop would wipe what earlier vertices had set.
    for (auto& v : m_verts)
        v.flags &= ~(CModelVert::kBorder | CModelVert::kSharp);
    for (uint32_t v = 0; v < m_verts.size(); ++v) {
        for (auto& e : m_verts[v].edges) {
            if (LookupEdge(e.target, v)) {
                e.flags &= ~CHalfEdge::kBorder;
            } else {
                e.flags |= CHalfEdge::kBorder;
                m_verts[v].flags |= CModelVert::kBorder;
                m_verts[e.target].flags |= CModelVert::kBorder;
            }
            if (e.flags & CHalfEdge::kSharp) {
                m_verts[v].flags |= CModelVert::kSharp;
                m_verts[e.target].flags |= CModelVert::kSharp;
            }
        }
    }
}

// Needs the half-edges from UpdateEdges and must run before CreateUVGroups, which merges
// coordinates across edges not marked sharp and so would remove the differences looked for here.
// It only adds kSharp and never clears it.
void CMesh::GuessSharpEdges()
{
    // The coordinate a face uses at one of its vertices.
    auto cornerUV = [this](uint32_t face, uint32_t v) {
        const CModelFace& f = m_faces[face];
        return UV(v, f.Vert(f.LookupVertID(v)).uv);
    };
    for (uint32_t v = 0; v < m_verts.size(); ++v) {
        for (auto& e : m_verts[v].edges) {
            const CHalfEdge* opp = LookupEdge(e.target, v);
            if (!opp || e.face >= m_faces.size() || opp->face >= m_faces.size())
                continue;
            // The coordinates are compared at both ends, as two faces may agree at one end of a
            // seam and part at the other.
            bool seam = cornerUV(e.face, v) != cornerUV(opp->face, v) ||
                        cornerUV(e.face, e.target) != cornerUV(opp->face, e.target);
            // Both ends lie on the plane x = 0, so the edge is marked sharp even where the
            // coordinates agree.
            bool onMirror = std::abs(m_verts[v].pos.x) < VERY_SMALL &&
                            std::abs(m_verts[e.target].pos.x) < VERY_SMALL;
            if (seam || onMirror)
                e.flags |= CHalfEdge::kSharp;
        }
    }
}

// Flood fill over the half-edges leaving v, each standing for v's corner in its face. Groups are
// numbered from 0 without gaps, which the callers rely on to size their lists. In a closed fan of
// four faces, one break edge still leaves a single group, because the fill goes round the other
// way; two break edges split it into two.
std::vector<int> CMesh::GroupEdges(uint32_t v, uint32_t breakFlag) const
{
    const auto& edges = m_verts[v].edges;
    std::vector<int> group(edges.size(), -1);
    std::vector<size_t> todo;
    int groups = 0;
    for (size_t start = 0; start < edges.size(); ++start) {
        if (group[start] >= 0)
            continue;
        group[start] = groups;
        todo.assign(1, start);
        while (!todo.empty()) {
            size_t m = todo.back();
            todo.pop_back();
            const CHalfEdge& e = edges[m];
            auto join = [&](int i) {
                // Numbering an entry as it is queued keeps it from being queued twice; -1 from
                // EdgeInFace is ignored here.
                if (i >= 0 && group[i] < 0) {
                    group[i] = groups;
                    todo.push_back(static_cast<size_t>(i));
                }
            };
            if (!(e.flags & breakFlag)) {
                // Across this edge: v's half-edge in the neighbouring face. A
                // non-manifold edge may leave none; that is a break.
                if (const CHalfEdge* opp = LookupEdge(e.target, v))
                    join(EdgeInFace(v, opp->face));
            }
            // Across the face's other edge at v: the half-edge of v whose
            // opposite lies in this face.
            for (size_t i = 0; i < edges.size(); ++i) {
                if (i == m)
                    continue;
                if (edges[i].flags & breakFlag)
                    continue;
                const CHalfEdge* opp = LookupEdge(edges[i].target, v);
                if (opp && opp->face == e.face)
                    join(static_cast<int>(i));
            }
        }
        ++groups;
    }
    return group;
}

// Indexes by corner id without a check, relying on AddFace having refused ids outside the
// vertices.
std::vector<std::vector<CFaceVert>> CMesh::CornersByVertex() const
{
    std::vector<std::vector<CFaceVert>> out(m_verts.size());
    for (uint32_t f = 0; f < m_faces.size(); ++f)
        for (int k = 0; k < m_faces[f].count; ++k)
            out[m_faces[f].corners[k].id].push_back(CFaceVert{f, k});
    return out;
}

void CMesh::CreateNormalGroups()
{
    m_norms.clear();
    for (auto& f : m_faces)
        for (auto& c : f.corners)
            c.norm = kUnset;
    for (uint32_t v = 0; v < m_verts.size(); ++v) {
        std::vector<int> group = GroupEdges(v, CHalfEdge::kNormalBreak);
        // Each vertex gets its own run of normals: with base 12, groups 0, 0, 1 become normals 12,
        // 12, 13.
        const uint32_t base = static_cast<uint32_t>(m_norms.size());
        int groups = group.empty() ? 0 : *std::max_element(group.begin(), group.end()) + 1;
        m_norms.resize(m_norms.size() + groups, kNoNorm);
        for (size_t i = 0; i < group.size(); ++i) {
            CModelFace& f = Face(m_verts[v].edges[i].face);
            int k = f.FindVert(v);
            if (k >= 0)
                f.corners[k].norm = base + group[i];
        }
    }
    // A corner no half-edge stands for (a merged non-manifold edge) gets a
    // normal of its own.
    for (auto& f : m_faces)
        for (int k = 0; k < CModelFace::kMaxCorners; ++k)
            if (k >= f.count)
                f.corners[k].norm = 0;
            else if (f.corners[k].norm == kUnset) {
                f.corners[k].norm = static_cast<uint32_t>(m_norms.size());
                m_norms.push_back(kNoNorm);
            }
}

void CMesh::CreateUVGroups()
{
    std::vector<std::vector<CFaceVert>> corners = CornersByVertex();
    for (uint32_t v = 0; v < m_verts.size(); ++v) {
        CModelVert& vert = m_verts[v];
        // Each corner's coordinate before the list is rebuilt.
        std::vector<CVec2> old(corners[v].size());
        // Copied out first because the vertex's list, which the corners still index, is cleared
        // below.
        for (size_t i = 0; i < old.size(); ++i)
            old[i] = UV(corners[v][i]);
        auto cornerIndex = [&](uint32_t face) {
            for (size_t i = 0; i < corners[v].size(); ++i)
                if (corners[v][i].face == face)
                    return static_cast<int>(i);
            return -1;
        };
        std::vector<int> group = GroupEdges(v, CHalfEdge::kSharp);
        std::vector<bool> done(corners[v].size(), false);
        vert.uvs.clear();
        int groups = group.empty() ? 0 : *std::max_element(group.begin(), group.end()) + 1;
        for (int g = 0; g < groups; ++g) {
            uint32_t slot = kUnset;
            for (size_t i = 0; i < group.size(); ++i) {
                if (group[i] != g)
                    continue;
                int c = cornerIndex(vert.edges[i].face);
                if (c < 0 || done[c])
                    continue;
                // The group's first corner supplies the coordinate and the rest take its slot, so
                // any differing values within a group are dropped.
                if (slot == kUnset) {
                    slot = static_cast<uint32_t>(vert.uvs.size());
                    vert.uvs.push_back(old[c]);
                }
                m_faces[corners[v][c].face].corners[corners[v][c].slot].uv = slot;
                done[c] = true;
            }
        }
        // Corners that no group reached keep their own coordinate in a slot of their own.
        for (size_t c = 0; c < done.size(); ++c)
            if (!done[c]) {
                m_faces[corners[v][c].face].corners[corners[v][c].slot].uv = static_cast<uint32_t>(vert.uvs.size());
                vert.uvs.push_back(old[c]);
            }
    }
}

CVec3 CMesh::FaceNorm(uint32_t fi, bool drawPositions) const
{
    const CModelFace& f = Face(fi);
    auto p = [&](int k) -> const CVec3& {
        const CModelVert& v = Vert(f.corners[k].id);
        return drawPositions ? v.drawPos : v.pos;
    };
    CVec3 n = Cross(p(1) - p(0), p(2) - p(0));
    // A quad adds the cross product of its second triangle (0, 2, 3). The sum is taken before
    // normalizing, so the larger half weighs more when the quad is not flat.
    if (f.count == 4)
        n += Cross(p(2) - p(0), p(3) - p(0));
    D3DXVec3Normalize(&n, &n);
    return n;
}

// Fills the slots laid out by CreateNormalGroups, which must have run since the faces last
// changed. Face normals are added at unit length, so a small face counts as much as a large one.
void CMesh::BuildNormals(bool useDrawPositions)
{
    for (auto& n : m_norms)
        n = g_ZeroVector;
    for (uint32_t f = 0; f < m_faces.size(); ++f) {
        CVec3 n = useDrawPositions ? -FaceNorm(f, true) : FaceNorm(f, false);
        for (int k = 0; k < m_faces[f].count; ++k)
            if (SCHECK(m_faces[f].corners[k].norm < m_norms.size()))
                m_norms[m_faces[f].corners[k].norm] += n;
    }
    for (auto& n : m_norms)
        D3DXVec3Normalize(&n, &n);
}

// Grouping needs current half-edges, and BuildNormals needs the slots that grouping assigns. Sharp
// flags must be set beforehand, as GuessSharpEdges is not called here.
void CMesh::UpdateMeshState()
{
    UpdateEdges();
    UpdateMeshFlags();
    CreateNormalGroups();
    CreateUVGroups();
    BuildNormals(false);
}

// ----------------------------------------------------------------------------

void CMesh::SetWeight(float weight, uint32_t vertex, uint32_t bone)
{
    CModelVert& v = Vert(vertex);
    uint32_t n = std::min<uint32_t>(v.numWeights, CModelVert::kMaxWeights);
    // A slot equal to n means the bone is not in the list yet.
    uint32_t slot = n;
    for (uint32_t i = 0; i < n; ++i)
        if (v.bones[i] == bone)
            slot = i;
    if (slot == n) {
        if (n < CModelVert::kMaxWeights) {
            ++n;
        } else {
            // With all four slots taken, the bone of least weight is replaced, whatever the new
            // weight is.
            slot = static_cast<uint32_t>(std::min_element(v.weights, v.weights + n) - v.weights);
        }
    }
    v.weights[slot] = weight;
    v.bones[slot] = bone;
    v.numWeights = n;
    float sum = 0.0f;
    for (uint32_t i = 0; i < n; ++i)
        sum += v.weights[i];
    // Nothing meaningful to divide by, so the vertex ends up with no bones.
    if (sum < VERY_SMALL) {
        v.numWeights = 0;
        return;
    }
    // Scaled to add up to 1, so the stored value can differ from the one passed: adding 1.0 to
    // weights 0.5 and 0.5 gives 0.25, 0.25 and 0.5.
    for (uint32_t i = 0; i < n; ++i)
        v.weights[i] /= sum;
}

float CMesh::GetWeight(uint32_t vertex, uint32_t bone) const
{
    const CModelVert& v = Vert(vertex);
    for (uint32_t i = 0; i < v.numWeights && i < CModelVert::kMaxWeights; ++i)
        if (v.bones[i] == bone)
            return v.weights[i];
    return 0.0f;
}

// Counts a quad as two, matching the triangles CItAllTris visits.
size_t CMesh::NumTris() const
{
    size_t n = 0;
    for (const auto& f : m_faces)
        n += f.count == 4 ? 2 : 1;
    return n;
}

CVec3 CMesh::TriNorm(const uint32_t ids[3]) const
{
    CVec3 n = Cross(Vert(ids[1]).pos - Vert(ids[0]).pos, Vert(ids[2]).pos - Vert(ids[0]).pos);
    D3DXVec3Normalize(&n, &n);
    return n;
}

void CMesh::CalcBackfaceFrom(const CVec3& direction, bool drawPositions)
{
    // Starts with all vertices flagged and clears those touched by a face not pointing along the
    // direction. A vertex on the silhouette therefore counts as front-facing, and one without
    // faces stays flagged.
    for (auto& v : m_verts)
        v.flags |= CModelVert::kBackFacing;
    for (uint32_t f = 0; f < m_faces.size(); ++f)
        if (Dot(FaceNorm(f, drawPositions), direction) <= 0.0f)
            for (int k = 0; k < m_faces[f].count; ++k)
                m_verts[m_faces[f].corners[k].id].flags &= ~CModelVert::kBackFacing;
}

void CMesh::CalcBackface(const CVec3& direction) { CalcBackfaceFrom(direction, false); }
void CMesh::CalcDrawBackface(const CVec3& direction) { CalcBackfaceFrom(direction, true); }

void CMesh::TransformPoints(const void*)
{
    for (auto& v : m_verts)
        v.drawPos = v.pos;
}

// Works in place, so repeated calls accumulate until BuildNormals computes the list afresh.
void CMesh::TransformNormals(const CMat4& m)
{
    for (auto& n : m_norms)
        D3DXVec3TransformNormal(&n, &n, &m);
}

// ----------------------------------------------------------------------------

bool CItFaces::Next()
{
    // The signed comparison lets the starting value -1 work: an empty mesh gives 0 >= 0 and ends
    // at once. At the end the position stays on the last face.
    if (m_face + 1 >= static_cast<long>(m_mesh.NumFaces()))
        return false;
    ++m_face;
    return true;
}

int CItFaces::NumV() const { return Cur().count; }

const CModelFace& CItFaces::Cur() const
{
    SASSERT(m_face >= 0);
    return m_mesh.Face(static_cast<uint32_t>(std::max(m_face, 0L)));
}

// Corner access goes through the virtual Slot(), so the per-corner readers below also serve the
// triangle walk.
const CModelFace::Corner& CItFaces::Vert(int k) const { return Cur().Vert(Slot(k)); }
const CVec3& CItFaces::Pos(int k) const { return m_mesh.Vert(Vert(k).id).pos; }
const CVec3& CItFaces::DrawPos(int k) const { return m_mesh.Vert(Vert(k).id).drawPos; }
const CVec3& CItFaces::Norm(int k) const { return m_mesh.GetNorm(Vert(k).norm); }
const CVec2& CItFaces::UV(int k) const { return m_mesh.UV(Vert(k).id, Vert(k).uv); }
// Taken from the whole face, so both triangles of a quad report the same normal.
CVec3 CItFaces::Norm() const { return m_mesh.FaceNorm(GetCurFaceID(), false); }
CVec3 CItFaces::DrawNorm() const { return m_mesh.FaceNorm(GetCurFaceID(), true); }

bool CItFaces::Hidden() const
{
    // NumV() and Vert() follow the derived walk, so for a triangle only its own three corners are
    // tested.
    for (int k = 0; k < NumV(); ++k)
        if (m_mesh.Vert(Vert(k).id).flags & CModelVert::kHidden)
            return true;
    return false;
}

uint32_t CItFaces::GetCurFaceID() const
{
    SASSERT(m_face >= 0);
    return static_cast<uint32_t>(std::max(m_face, 0L));
}

bool CItAllTris::Next()
{
    // A quad's second half is served before moving on to the next face.
    if (m_face >= 0 && m_half == 0 && Cur().count == 4) {
        m_half = 1;
        return true;
    }
    m_half = 0;
    return CItFaces::Next();
}

int CItAllTris::Slot(int k) const
{
    // Corners 2, 3, 0 keep the quad's winding and share its 0-2 diagonal with the first half.
    static const int kSecond[3] = {2, 3, 0};
    if (k < 0 || k > 2)
        k = 0;
    return m_half ? kSecond[k] : k;
}
