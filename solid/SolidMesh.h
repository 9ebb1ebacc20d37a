// A light quad mesh made from a voxel solid: one quad on every face between
// an inside and an outside cell, corners shared and pulled onto the surface
// the voxels record.
#pragma once

#include "foundation/Vec.h"

#include <cstdint>
#include <vector>

class CSolid;
struct CVox;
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
    // without bits gives none.
    void BuildSolid(const CSolid& solid, float step);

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
    // x output scale, normals their direction from the origin, texture
    // coordinates a planar projection along z over the positions' box (0
    // along an axis in which the box is flat).
    void FillBuffers(uint32_t* indices, PN_UV_VERTEX* vertices, long base, const CVec3& offset, float scale) const;

    // Writes the mesh as OBJ-like text: points over the source width, the
    // planar texture coordinates, faces last corner first. False when the
    // file cannot be opened.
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

private:
    std::vector<CVec3> m_points;
    std::vector<CFace> m_faces;
    float m_sourceWidth = 0.0f;
    float m_sourceHeight = 0.0f;
    float m_outputScale = 1.0f;
    // The solid's voxel in cell (x, y, z) while it is built: from the plane
    // tables when they hold plane z, else from the map.
    const CVox* BuildingVox(long x, long y, long z) const;

    // The solid being built, for the corner averaging.
    const CSolid* m_building = nullptr;
    // The voxels of three cell planes by cell, plane k in table k mod 3.
    std::vector<const CVox*> m_voxPlanes[3];
    long m_voxPlaneOf[3] = {-1, -1, -1};
};

} // namespace nsSolid
