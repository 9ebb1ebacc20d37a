/*
 * Fills a triangle mesh from a document chunk, a model file read by CObjLoader or a built-in
 * pyramid, and writes it back to a chunk. The builders reset the mesh, allocate for known counts
 * and then add vertices before triangles, while the chunk reader fills the arrays directly and
 * sets the counts itself. Each of these paths also sets the backup position and normal of every
 * vertex. InternalSaveCore and InternalRestoreCore must stream the same fields in the same order.
 */
#include "mesh/FreeMesh.h"

#include "foundation/SArchive.h"
#include "foundation/SFile.h"
#include "foundation/Trace.h"
#include "foundation/VecArchive.h"
#include "mesh/ObjLoader.h"

#include <algorithm>

namespace {

// Stored sizes: eight floats a vertex, three indices a triangle.
constexpr uint32_t kVertexBytes = 32;
constexpr uint32_t kTriangleBytes = 12;

// The pyramid: three base corners in y = 0 and the apex, the uv of each,
// the point its normals point away from, and its four faces.
CVec3 const kPyramidCorners[4] = {CVec3(0.0f, 0.0f, -0.5f), CVec3(-0.5f, 0.0f, 0.5f), CVec3(0.5f, 0.0f, 0.5f),
                                  CVec3(0.0f, 1.0f, 0.0f)};
CVec2 const kPyramidUVs[4] = {CVec2(0.0f, 0.0f), CVec2(0.5f, 0.0f), CVec2(1.0f, 0.0f), CVec2(0.5f, 1.0f)};
CVec3 const kPyramidInside(0.0f, 0.5f, 0.0f);
uint32_t const kPyramidFaces[4][3] = {{2, 1, 0}, {1, 3, 0}, {0, 3, 2}, {1, 2, 3}};

} // namespace

// The backup positions and normals are not stored, since restoring rebuilds them from the main
// ones. Any change to the fields written here must also reach the reader and the stored sizes
// above.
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
    // Emptied before anything is read, so a refused chunk leaves no old triangles behind.
    m_mesh->Reset();
    SArchive ar(file, SArchive::load);
    int32_t nVerts = 0, nTris = 0;
    ar >> nVerts >> nTris;
    // Worked out in 64 bits so that large counts cannot overflow. Four vertices and four triangles
    // need 4 * 32 + 4 * 12 = 176 bytes. The check comes before allocation, so a damaged count
    // never sizes a buffer.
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
    // The vertices were written straight into the array, so the count has to be set by hand.
    m_mesh->SetVertexCount(nVerts);
    CMorvaTri* t = m_mesh->GetTris();
    long kept = 0;
    long dropped = 0;
    for (int32_t i = 0; i < nTris; ++i) {
        int32_t a = 0, b = 0, c = 0;
        // All three indices are read before any is judged, which keeps the archive in step for the
        // next triangle.
        ar >> a >> b >> c;
        if (a < 0 || b < 0 || c < 0 || a >= nVerts || b >= nVerts || c >= nVerts) {
            ++dropped;
            continue;
        }
        // Kept triangles close up over dropped ones: if the second of three is dropped, the third
        // moves to index 1 and the count becomes 2.
        t[kept++] = CMorvaTri(uint32_t(a), uint32_t(b), uint32_t(c));
    }
    m_mesh->SetTriangleCount(kept);
    if (dropped > 0) {
        CX_Trace("Free mesh: %ld triangles name no stored vertex; dropped", dropped);
        file->NoteRepair();
    }
}

// ---------------------------------------------------------------------------

void CFreeMesh::InitFromFile(SStdioFile& file)
{
    Reset();
    CObjLoader loader;
    loader.InitFromFile(file);
    long const nVerts = long(loader.verts.size());
    long const nTris = long(loader.tris.size());
    AllocateInternalBuffers(nVerts, nTris);
    if (!IsAllocated())
        return;
    // Notes whether the normal pass below is needed at all; it is skipped when the file gives
    // every corner a normal.
    bool someWithout = false;
    for (OBJVert const& corner : loader.verts) {
        SIMPLEVERTEX v(loader.positions[size_t(corner.position)], CVec3(0.0f, 0.0f, 0.0f));
        if (corner.uv >= 0) {
            CVec2 const& t = loader.uvs[size_t(corner.uv)];
            // A v of 0.25 becomes 0.75. Coordinates outside 0..1 are cut off rather than wrapped,
            // so a u of 1.5 becomes 1.
            v.uv = CVec2(std::clamp(t.x, 0.0f, 1.0f), std::clamp(1.0f - t.y, 0.0f, 1.0f));
        } else {
            v.uv = CVec2(0.0f, 0.0f);
        }
        // A missing normal stays at the zero given above, the starting value that the summing
        // below relies on.
        if (corner.normal >= 0)
            v.normal = loader.normals[size_t(corner.normal)];
        else
            someWithout = true;
        v.backupPosition = v.position;
        AddVert(v);
    }
    for (CObjLoader::Triangle const& t : loader.tris)
        AddTri(CMorvaTri(uint32_t(t.v[0]), uint32_t(t.v[1]), uint32_t(t.v[2])));
    if (someWithout) {
        // Every triangle lends its area-weighted normal to its corners that
        // the file gave none.
        SIMPLEVERTEX* v = GetVertices();
        CMorvaTri const* tris = GetTris();
        for (long i = 0; i < GetTriangleCount(); ++i) {
            CMorvaTri const& t = tris[i];
            // The cross product is twice the triangle's area long, so larger triangles weigh more.
            CVec3 const n = Cross(v[t.b].position - v[t.a].position, v[t.c].position - v[t.a].position);
            for (uint32_t k : {t.a, t.b, t.c})
                if (loader.verts[k].normal < 0)
                    v[k].normal += n;
        }
        for (long i = 0; i < nVerts; ++i)
            if (loader.verts[size_t(i)].normal < 0) {
                float const length = Length(v[i].normal);
                // A sum of zero, as from a corner used only by flat triangles of no area, stays
                // zero instead of being divided by zero.
                if (length > 0.0f)
                    v[i].normal *= 1.0f / length;
            }
    }
    // Copied last, once the computed normals are final; copying while adding vertices would have
    // stored zeros for them.
    for (long i = 0; i < nVerts; ++i)
        GetVertices()[i].backupNormal = GetVertices()[i].normal;
}

void CFreeMesh::InitAsPyramid()
{
    Reset();
    AllocateInternalBuffers(4, 4);
    if (!IsAllocated())
        return;
    for (int i = 0; i < 4; ++i) {
        // The apex gets (0, 1, 0), and the corner at z = -0.5 gets about (0, -0.71, -0.71). Faces
        // share the four vertices, so each has one normal for all its faces.
        CVec3 outward = kPyramidCorners[i] - kPyramidInside;
        outward.Normalise();
        SIMPLEVERTEX v(kPyramidCorners[i], outward);
        v.uv = kPyramidUVs[i];
        v.backupPosition = v.position;
        v.backupNormal = v.normal;
        AddVert(v);
    }
    for (auto const& f : kPyramidFaces)
        AddTri(CMorvaTri(f[0], f[1], f[2]));
}

void CFreeMesh::CalcVertUVs()
{
    SIMPLEVERTEX* v = GetVertices();
    for (long i = 0; i < GetVertexCount(); ++i)
        v[i].uv = CVec2(2.0f * v[i].normal.x + 1.0f, 2.0f * v[i].normal.y + 1.0f);
}

// Discards the present normals and rebuilds them from positions in three passes: clear, sum,
// normalise. The backup normals are not touched.
void CFreeMesh::CalcVertNormals()
{
    SIMPLEVERTEX* v = GetVertices();
    long const n = GetVertexCount();
    for (long i = 0; i < n; ++i)
        v[i].normal = CVec3(0.0f, 0.0f, 0.0f);
    CMorvaTri const* tris = GetTris();
    for (long i = 0; i < GetTriangleCount(); ++i) {
        CMorvaTri const& t = tris[i];
        // A triangle with an index past the vertex count is passed over, as it would read and
        // write outside the array.
        if (!SCHECK(long(t.a) < n && long(t.b) < n && long(t.c) < n))
            continue;
        // The triangle (0,0,0), (1,0,0), (0,1,0) adds (0,0,1); with legs twice as long it adds
        // (0,0,4). Swapping two corners reverses the direction.
        CVec3 const normal = Cross(v[t.b].position - v[t.a].position, v[t.c].position - v[t.a].position);
        for (uint32_t k : {t.a, t.b, t.c})
            v[k].normal += normal;
    }
    for (long i = 0; i < n; ++i) {
        float const length = Length(v[i].normal);
        if (length > 0.0f)
            v[i].normal *= 1.0f / length;
    }
}
