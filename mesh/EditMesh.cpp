/*
 * Wraps a free triangle mesh as a scene item: saving, comparing and drawing work on m_prim, and
 * picking works on the item's box. Saving writes the base item's sub-chunks and then the mesh;
 * loading takes them back through GetSubChunkReader, and PostRestoreAction then refreshes the box.
 * Since TestRay measures against that box, code that changes the vertices has to update it as
 * well.
 */
#include "mesh/EditMesh.h"

#include "foundation/Trace.h"
#include "scene/Scene.h"

#include <cstring>

namespace {
long g_meshCount = 0;
} // namespace

CEditMesh::CEditMesh()
{
    SetName(CScene::NewItemName("Mesh", g_meshCount));
}

CEditMesh::~CEditMesh() = default;

CEditItem* CEditMesh::Copy() const
{
    auto* copy = new CEditMesh;
    copy->MakeEqual(this);
    return copy;
}

void CEditMesh::InternalSaveSubChunks(SFile* file)
{
    CEditItem::InternalSaveSubChunks(file);
    CFreeMeshChunker chunker(&m_prim);
    chunker.SaveChunk(file);
}

CChunker* CEditMesh::GetSubChunkReader(uint32_t id, uint32_t version)
{
    if (CChunker* reader = CEditItem::GetSubChunkReader(id, version))
        return reader;
    if (id != CFreeMeshChunker::kChunkID)
        return nullptr;
    // The reader is a member aimed at m_prim, so the returned pointer is good only while this item
    // lives.
    m_reader.SetMesh(&m_prim);
    return &m_reader;
}

// Triangles are compared as whole records: their three corners, no padding.
static_assert(sizeof(CMorvaTri) == 3 * sizeof(uint32_t), "a triangle is its three corners");

// Floats are compared by their bits, so 0.0 and -0.0 count as different. The cast is unchecked:
// other must be a CEditMesh.
CEditItem::ESavedMatch CEditMesh::CompareOwnSaved(CEditItem const& other) const
{
    CFreeMesh const& a = m_prim;
    CFreeMesh const& b = static_cast<CEditMesh const&>(other).m_prim;
    long const nVerts = a.GetVertexCount(), nTris = a.GetTriangleCount();
    if (nVerts != b.GetVertexCount() || nTris != b.GetTriangleCount())
        return ESavedMatch::Differs;
    SIMPLEVERTEX const* va = a.GetVertices();
    SIMPLEVERTEX const* vb = b.GetVertices();
    for (long i = 0; i < nVerts; ++i)
        if (std::memcmp(&va[i].position, &vb[i].position, sizeof(CVec3)) != 0 ||
            std::memcmp(&va[i].normal, &vb[i].normal, sizeof(CVec3)) != 0 ||
            std::memcmp(&va[i].uv, &vb[i].uv, sizeof(CVec2)) != 0)
            return ESavedMatch::Differs;
    // With no triangles the array pointers may be null, which memcmp must not be given.
    bool const sameTris = nTris == 0 || std::memcmp(a.GetTris(), b.GetTris(), sizeof(CMorvaTri) * size_t(nTris)) == 0;
    return sameTris ? ESavedMatch::Same : ESavedMatch::Differs;
}

void CEditMesh::PostRestoreAction()
{
    UpdateBoundingBox();
}

void CEditMesh::MakeEqual(CEditItem const* other)
{
    // An item of another class leaves m_prim as it is; only the multi-line part is then taken
    // over.
    if (auto const* mesh = dynamic_cast<CEditMesh const*>(other); mesh && mesh != this)
        m_prim = mesh->m_prim;
    CEditMultiLine::MakeEqual(other);
}

void CEditMesh::PrepareForRender()
{
    m_prim.PrepareForRender();
}

void CEditMesh::InitForRender()
{
    m_prim.SetBuffers();
}

void CEditMesh::DrawPrims()
{
    m_prim.DrawPrims();
}

// Drops a perpendicular from the box centre onto the ray's line. With origin (0,0,0), direction
// (0,0,2) and centre (3,0,4), dir is (0,0,1), along is 4 and distance is 3. A centre behind the
// origin gives a negative along and still returns true.
bool CEditMesh::TestRay(CRay const& ray, float* distance, float* along)
{
    CVec3 const toCentre = m_bbox.Center() - ray.origin;
    float const len = Length(ray.direction);
    // Written as a negation so that a NaN length is refused along with zero.
    if (!(len > 0.0f))
        return false;
    CVec3 const dir = ray.direction * (1.0f / len);
    float const t = Dot(toCentre, dir);
    if (along)
        *along = t;
    if (distance)
        *distance = Length(toCentre - dir * t);
    return true;
}

void CEditMesh::InitFromFile(SStdioFile& file)
{
    m_prim.InitFromFile(file);
    UpdateBoundingBox();
}
