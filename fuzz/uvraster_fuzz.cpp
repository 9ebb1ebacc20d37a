// Arbitrary floats through the UV rasteriser, the sculpt-map writer and the
// render map: every texel called back must lie in the target, and every
// splat must end.
//
// Layout: two bytes of target size, a byte of triangle count, six raw floats
// per triangle; then a byte of point count, per point five raw floats (x, y,
// z, u, v), a byte of face count and four corner bytes per face.
#include "mesh/EditQMesh.h"
#include "mesh/RenderMap.h"
#include "mesh/UVRaster.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

class CReader {
public:
    CReader(uint8_t const* data, size_t size) : m_data(data), m_size(size) {}
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    float Float()
    {
        float f = 0;
        if (m_size - m_at >= 4) {
            std::memcpy(&f, m_data + m_at, 4);
            m_at += 4;
        }
        return f;
    }

private:
    uint8_t const* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// Small counts keep each input quick; huge faces still splat to the cap.
constexpr int kMaxSide = 64;
constexpr int kMaxTriangles = 16;
constexpr int kMaxPoints = 8;
constexpr int kMaxFaces = 4;

CPoint g_target;

void CheckTexel(CPoint const& texel, CVec3 const&, CVec3 const&)
{
    if (texel.x < 0 || texel.y < 0 || texel.x >= g_target.x || texel.y >= g_target.y)
        std::abort();
}

std::string const& MapPath()
{
    static std::string const path = "/tmp/morva-uvraster-fuzz-" + std::to_string(::getpid()) + ".BMP";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    CReader in(data, size);
    g_target = CPoint(1 + in.Byte() % kMaxSide, 1 + in.Byte() % kMaxSide);
    Rasterizer raster(g_target, CheckTexel);
    int const triangles = in.Byte() % (kMaxTriangles + 1);
    Color const c;
    for (int i = 0; i < triangles; ++i) {
        float v[6];
        for (float& f : v)
            f = in.Float();
        raster.DrawTriangle(c, v[0], v[1], c, v[2], v[3], c, v[4], v[5]);
    }

    CEditQMesh mesh;
    int const points = in.Byte() % (kMaxPoints + 1);
    for (int i = 0; i < points; ++i) {
        CVec3 p;
        p.x = in.Float(), p.y = in.Float(), p.z = in.Float();
        long const index = mesh.AddPoint(p);
        mesh.Points()[index].display = p;
        QUVPoint u{CVec2(in.Float(), in.Float()), index, 0};
        mesh.UVPoints().Add(u);
    }
    int const faces = points ? in.Byte() % (kMaxFaces + 1) : 0;
    for (int i = 0; i < faces; ++i) {
        long k[4];
        for (long& corner : k)
            corner = in.Byte() % points;
        QFace f(k[0], k[1], k[2], k[3], k[0], k[1], k[2], k[3]);
        mesh.Faces().Add(f);
    }
    mesh.ExportSculptie(MapPath().c_str());
    mesh.BeginIterateUVPoints(g_target, CheckTexel);
    RMapBegin();
    mesh.ExportRMap();
    std::remove(MapPath().c_str());
    return 0;
}
