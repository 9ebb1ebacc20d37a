// A light quad mesh made from a voxel solid: one quad on every face between
// an inside and an outside cell, corners shared and pulled onto the surface
// the voxels record.
#pragma once

#include "foundation/Vec.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CImageF;
class CImageRGB;
class CSolid;
struct PN_UV_VERTEX;

namespace nsSolid {

// Four point indices in winding order. A face with one pair of equal
// neighbouring indices stands for a triangle.
struct CFace {
    int32_t a, b, c, d;
};

class CMesh {
public:
    // Replaces points and faces by the surface of the solid; a solid
    // without bits gives none. Unless g_UseCubes is set the corners are then
    // evened out along the surface, each moving across the normal of the
    // voxels that placed it, so that the quads shade smoothly.
    void BuildSolid(const CSolid& solid, float step);

    // Replaces points and faces by the relief of a one-channel height image
    // sampled every `cell` pixels over its positive area, then runs
    // MirrorQuads. False, and nothing built, for an empty or multi-channel
    // image, a cell that is not a finite number above 0, or a grid too big.
    bool BuildQuad(const CImageF& image, float cell);
    // cache[slot], appending first an image point; a point off the shape
    // (height below VERY_SMALL) moves to the nearest shape sample around it.
    int32_t AddPoint(float x, float y, float z, long slot, int32_t* cache);
    // Pushes border points to the outline, relaxes the interior and, under
    // the Inflate Image settings, mirrors it into a closed pillow.
    void MirrorQuads();
    // Moves the point's x and y to the nearest low sample around it, its
    // height to 0.
    void PushToBorder(CVec3& point) const;
    // Six passes of shrinking Laplacian smoothing over the face edges.
    void Smooth();
    // A terraced block mesh of the image, one level per cell of height;
    // returns the point count (0 for an image or cell BuildQuad refuses).
    long BuildOct(const CImageF& image, float cell);
    // Paints each point red in the image.
    void Render(CImageRGB& image) const;

    // Appends a face; a negative index fails an assertion and the face is
    // kept all the same.
    void AddFace(int32_t a, int32_t b, int32_t c, int32_t d);
    // The face with its winding reversed.
    void AddFaceR(int32_t a, int32_t b, int32_t c, int32_t d) { AddFace(d, c, b, a); }
    void AddFaceF(int32_t a, int32_t b, int32_t c, int32_t d) { m_faces.push_back(CFace{a, b, c, d}); }
    // cache[slot], appending the point (x, y, z) first when the slot holds -1.
    int32_t AddPointSimple(float x, float y, float z, long slot, int32_t* cache);
    // The same for lattice corner (x, y, z) of the solid being built: at the
    // mean of the surface voxels of the set cells around it, or at the
    // corner itself under g_UseCubes or without such cells.
    int32_t AddPointSolid(long x, long y, long z, long slot, int32_t* cache);

    // The mesh as triangles: each face (a, b, c, d) gives c, b, a and a, d,
    // c, base added to every index. Positions are (point + offset) x scale
    // x output scale, normals the area-weighted normals of those triangles
    // around each point, texture coordinates a planar projection along z
    // over the positions' box (0 along an axis in which the box is flat).
    void FillBuffers(uint32_t* indices, PN_UV_VERTEX* vertices, long base, const CVec3& offset, float scale) const;

    // Writes the mesh as OBJ-like text: points over the source width, the
    // planar texture coordinates, faces last corner first, numbers in the C
    // locale. False when the file cannot be written whole, and nothing
    // written without a source size.
    bool Save(const char* path) const;
    // Stored meshes are not read back.
    void Load(const char*) {}

    std::vector<CVec3>& Points() { return m_points; }
    const std::vector<CVec3>& Points() const { return m_points; }
    std::vector<CFace>& Faces() { return m_faces; }
    const std::vector<CFace>& Faces() const { return m_faces; }
    float SourceWidth() const { return m_sourceWidth; }
    float SourceHeight() const { return m_sourceHeight; }
    float OutputScale() const { return m_outputScale; }
    // Image samples the last image build took: its work.
    size_t SamplesTaken() const { return m_samples; }

private:
    std::vector<CVec3> m_points;
    std::vector<CFace> m_faces;
    float m_sourceWidth = 0.0f;
    float m_sourceHeight = 0.0f;
    float m_outputScale = 1.0f;
    // The image height at (x, y); 0 for a sample that is not finite.
    float HeightAt(float x, float y) const;
    // Shared checks and sizes of the image builders.
    bool StartImage(const CImageF& image, float cell, long& W, long& H);

    // The height image being built and the edge search step.
    const CImageF* m_image = nullptr;
    float m_searchStep = 0.0f;
    mutable size_t m_samples = 0;

    // The solid being built, for the corner averaging.
    const CSolid* m_building = nullptr;
    // A surface voxel's position and normal, copied out of the solid's map
    // so that the voxels of a plane lie together.
    struct SSurfaceVoxel {
        CVec3 position, normal;
    };
    // The voxels of set cells in three cell planes, plane k in table k mod
    // 3, by cell; one more column and row than the grid, left empty, so a
    // corner's four cells of a plane need no checks. Each table points into
    // its plane's copies.
    std::vector<const SSurfaceVoxel*> m_voxPlanes[3];
    std::vector<SSurfaceVoxel> m_planeVoxels[3];
    long m_voxPlaneOf[3] = {-1, -1, -1};
    long m_tableWidth = 0;
    // Moves the position to the mean of the voxels of the set cells around
    // corner (x, y, z) and adds their normals to normal; both stay as they
    // are without such voxels.
    void CornerOnSurface(long x, long y, long z, CVec3& position, CVec3& normal) const;
    // While a solid is built: the surface normal at each point (zero where
    // no voxel gave one).
    std::vector<CVec3> m_surfaceNormals;
    // Evens out the points along the surface, each moving only across its
    // normal.
    void SettleOnSurface(int passes);
};

} // namespace nsSolid
