// Reads arbitrary bytes as OBJ text with the quad mesh's reader, writes the
// mesh and reads that again, then reads the bytes with the index loader.
// The loader's triangles then fill the geometry item's half-edge mesh, which
// rebuilds. Every index handed out must lie inside its array, no quad mesh
// face may repeat a point, and a triangle must stay one through the writer.
#include "app/Misc.h"
#include "foundation/SFile.h"
#include "mesh/EditGeom.h"
#include "mesh/EditQMesh.h"
#include "mesh/ObjLoader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string TempPath(char const* what)
{
    return "/tmp/morva_obj_fuzz_" + std::to_string(getpid()) + what;
}

// A failed check names its line before it stops the run.
#define Check(ok) CheckAt((ok), __LINE__)
void CheckAt(bool ok, int line)
{
    if (!ok) {
        std::fprintf(stderr, "obj_fuzz.cpp:%d: check failed\n", line);
        std::abort();
    }
}

void CheckMesh(CEditQMesh const& mesh)
{
    long const np = mesh.Points().GetSize();
    long const nu = mesh.UVPoints().GetSize();
    for (QFace const& f : mesh.Faces())
        for (long i : {f.p0, f.p1, f.p2, f.p3})
            Check(i >= 0 && i < np);
    for (QFace const& f : mesh.Faces())
        for (long i : {f.uv0, f.uv1, f.uv2, f.uv3})
            Check(i >= 0 && i < nu);
    for (QFace const& f : mesh.Faces()) {
        Check(f.p0 != f.p1 && f.p0 != f.p2 && f.p1 != f.p2 && f.p0 != f.p3 && f.p1 != f.p3);
        Check((f.p2 == f.p3) == (f.uv2 == f.uv3));
    }
}

long Triangles(CEditQMesh const& mesh)
{
    long n = 0;
    for (QFace const& f : mesh.Faces())
        n += f.NumCorners() == 3;
    return n;
}

void ReadQuad(CEditQMesh& mesh, std::string const& path)
{
    SStdioFile file;
    if (file.Open(path.c_str(), SStdioFile::modeRead))
        mesh.InitFromFile(file);
    CheckMesh(mesh);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    static CMisc misc; // option bytes
    std::string const in = TempPath(".in.obj");
    std::string const out = TempPath(".out.obj");
    if (FILE* f = std::fopen(in.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }

    CEditQMesh mesh;
    ReadQuad(mesh, in);
    {
        SStdioFile file;
        if (file.Open(out.c_str(), SStdioFile::modeWrite)) {
            long counters[3] = {1, 1, 1};
            mesh.ExportOBJ(file, &counters[0], &counters[1], &counters[2]);
            file.Close();
        }
    }
    CEditQMesh back;
    ReadQuad(back, out);
    Check(back.Points().GetSize() == mesh.Points().GetSize());
    Check(back.Faces().GetSize() == mesh.Faces().GetSize());
    Check(Triangles(back) == Triangles(mesh));

    CObjLoader loader;
    loader.Load(in.c_str());
    for (OBJVert const& v : loader.verts) {
        Check(v.position >= 0 && size_t(v.position) < loader.positions.size());
        Check(v.uv >= -1 && v.uv < long(loader.uvs.size()));
        Check(v.normal >= -1 && v.normal < long(loader.normals.size()));
    }
    for (auto const& t : loader.tris)
        for (long i : t.v)
            Check(i >= 0 && size_t(i) < loader.verts.size());

    CEditGeom geom;
    geom.LoadObj(loader);
    geom.SetRebuild(true);
    geom.Rebuild();
    CMesh const& model = geom.GetMesh();
    for (CModelFace const& f : model.Faces())
        for (int k = 0; k < f.count; ++k) {
            Check(f.corners[k].id < model.NumVerts());
            Check(f.corners[k].norm < model.NumNorms());
            Check(f.corners[k].uv < model.Verts()[f.corners[k].id].uvs.size());
        }
    CTriMesh const* render = geom.GetTriMesh();
    Check(render->GetVertexCount() == 3 * render->GetTriangleCount());

    std::remove(in.c_str());
    std::remove(out.c_str());
    return 0;
}
