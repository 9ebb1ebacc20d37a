#include "mesh/FreeMesh.h"

#include "foundation/SArchive.h"
#include "foundation/SFile.h"
#include "foundation/Trace.h"
#include "foundation/VecArchive.h"

namespace {

// Stored sizes: eight floats a vertex, three indices a triangle.
constexpr uint32_t kVertexBytes = 32;
constexpr uint32_t kTriangleBytes = 12;

} // namespace

void CFreeMeshChunker::InternalSaveCore(SFile* file)
{
    if (!SCHECK(m_mesh != nullptr))
        return;
    SArchive ar(file, SArchive::store);
    long const nVerts = m_mesh->GetVertexCount();
    long const nTris = m_mesh->GetTriangleCount();
    ar << static_cast<int32_t>(nVerts) << static_cast<int32_t>(nTris);
    SIMPLEVERTEX const* v = m_mesh->GetVertices();
    for (long i = 0; i < nVerts; ++i)
        ar << v[i].position << v[i].normal << v[i].uv;
    CMorvaTri const* t = m_mesh->GetTris();
    for (long i = 0; i < nTris; ++i)
        ar << static_cast<int32_t>(t[i].a) << static_cast<int32_t>(t[i].b) << static_cast<int32_t>(t[i].c);
}

void CFreeMeshChunker::InternalRestoreCore(SFile* file)
{
    if (!SCHECK(m_mesh != nullptr))
        return;
    m_mesh->Reset();
    SArchive ar(file, SArchive::load);
    int32_t nVerts = 0, nTris = 0;
    ar >> nVerts >> nTris;
    long long const need = static_cast<long long>(nVerts) * kVertexBytes + static_cast<long long>(nTris) * kTriangleBytes;
    if (ar.Failed() || nVerts < 0 || nTris < 0 || need > ar.BytesLeft() || nVerts > CMeshBase::kMaxVertices ||
        nTris > CMeshBase::kMaxTriangles) {
        CX_Trace("Free mesh: %d vertices and %d triangles do not fit the chunk; not read", nVerts, nTris);
        file->NoteBrokenData();
        return;
    }
    m_mesh->AllocateInternalBuffers(nVerts, nTris);
    SIMPLEVERTEX* v = m_mesh->GetVertices();
    for (int32_t i = 0; i < nVerts; ++i) {
        ar >> v[i].position >> v[i].normal >> v[i].uv;
        v[i].backupPosition = v[i].position;
        v[i].backupNormal = v[i].normal;
    }
    m_mesh->SetVertexCount(nVerts);
    CMorvaTri* t = m_mesh->GetTris();
    long kept = 0;
    long dropped = 0;
    for (int32_t i = 0; i < nTris; ++i) {
        int32_t a = 0, b = 0, c = 0;
        ar >> a >> b >> c;
        if (a < 0 || b < 0 || c < 0 || a >= nVerts || b >= nVerts || c >= nVerts) {
            ++dropped;
            continue;
        }
        t[kept++] = CMorvaTri(uint32_t(a), uint32_t(b), uint32_t(c));
    }
    m_mesh->SetTriangleCount(kept);
    if (dropped > 0) {
        CX_Trace("Free mesh: %ld triangles name no stored vertex; dropped", dropped);
        file->NoteRepair();
    }
}
