/*
 * Turns a triangle mesh into blocky quads. Finalize files the triangles in a cubic octree,
 * MeshTree marks the occupied leaves in a byte grid, and AddFaces emits a quad wherever an
 * occupied cell meets an empty one. Finalize has to run first, and the dialog's level must stay
 * the same from there to MeshTree: leaf cells are counted at the tree's depth, while the grid is
 * sized from the level read again.
 */
#include "solid/OctMerge.h"

#include "mesh/EditQMesh.h"

#include <algorithm>
#include <vector>

CMetaMergeDialog gMetaMergeDialog;

namespace {

// Face bits, one per side of a cell.
enum : unsigned { kMinusX = 1, kPlusX = 2, kMinusY = 4, kPlusY = 8, kMinusZ = 16, kPlusZ = 32 };

// The three faces each corner (x 4, y 2, z 1) lies on.
constexpr unsigned kCornerFaces[8] = {
    kMinusX | kMinusY | kMinusZ, kMinusX | kMinusY | kPlusZ, kMinusX | kPlusY | kMinusZ, kMinusX | kPlusY | kPlusZ,
    kPlusX | kMinusY | kMinusZ,  kPlusX | kMinusY | kPlusZ,  kPlusX | kPlusY | kMinusZ,  kPlusX | kPlusY | kPlusZ};

// Each face's corners, wound outward.
struct SFaceQuad {
    unsigned bit;
    int corner[4];
};
// For kMinusX the corners 0, 1, 3, 2 are (0,0,0), (0,0,1), (0,1,1), (0,1,0), whose right-handed
// normal points to -x.
constexpr SFaceQuad kFaceQuads[6] = {{kMinusX, {0, 1, 3, 2}}, {kPlusX, {6, 7, 5, 4}}, {kMinusY, {0, 4, 5, 1}},
                                     {kPlusY, {2, 3, 7, 6}},  {kMinusZ, {2, 6, 4, 0}}, {kPlusZ, {1, 5, 7, 3}}};

} // namespace

int32_t COctMerge::Level() { return std::clamp(gMetaMergeDialog.m_level, 0, CMetaMergeDialog::kMaxLevel); }

void COctMerge::Finalize()
{
    delete m_octree;
    m_octree = new MathOctree<STraceTri const*>;
    // The tree keeps the addresses of the triangles, so m_triangles must not move its elements
    // while the tree is in use.
    for (STraceTri const& tri : m_triangles)
        m_octree->Insert(&tri, TriangleBox(tri));
    // Has to precede the split, which takes its centres from the root's box.
    m_octree->MakeSquare();
    // With a limit of 0 items, a node holding even one triangle splits until the level is reached.
    m_octree->Subdivide(0, Level(), triangle_voxel_intersector());
    m_box = m_octree->GetRoot()->m_box;
}

void COctMerge::MeshTree(CEditQMesh* target)
{
    m_start = std::clock();
    m_target = target;
    target->Empty();
    if (!m_octree)
        return;
    int32_t const level = Level();
    m_n = 1 << level;
    // The trailing () zeroes the grid; the visitor writes nothing but ones.
    m_grid.reset(new unsigned char[size_t(m_n) * size_t(m_n) * size_t(m_n)]());
    octree_volume_visitor visitor{m_grid.get(), level};
    // Leaves above the level hold no items, so every cell visited is at it.
    m_octree->VolumeVisit(visitor);
    AddFaces();
    target->AddGenericUVPoints();
    m_grid.reset();
}

void COctMerge::AddFaces()
{
    int32_t const n = m_n;
    AABB3 const& root = m_octree->GetRoot()->m_box;
    CVec3 const cell = (root.max - root.min) * (1.0f / float(n));
    // Outside the grid counts as empty, so cells on its border get faces there and the mesh
    // closes.
    auto occupied = [&](int32_t x, int32_t y, int32_t z) {
        return x >= 0 && y >= 0 && z >= 0 && x < n && y < n && z < n &&
               m_grid[(size_t(z) * size_t(n) + size_t(y)) * size_t(n) + size_t(x)] != 0;
    };
    size_t const layerSize = size_t(n + 1) * size_t(n + 1);
    // The corner points of planes z and z + 1, by plane parity.
    std::vector<long> layers[2] = {std::vector<long>(layerSize, -1), std::vector<long>(layerSize, -1)};
    for (int32_t z = 0; z < n; ++z) {
        // Plane z + 1 takes over the slot of plane z - 1, whose points are done with. Plane z
        // keeps the points made one layer earlier, so neighbouring layers share them.
        std::fill(layers[(z + 1) & 1].begin(), layers[(z + 1) & 1].end(), -1);
        for (int32_t y = 0; y < n; ++y)
            for (int32_t x = 0; x < n; ++x) {
                if (!occupied(x, y, z))
                    continue;
                unsigned faces = 0;
                faces |= occupied(x - 1, y, z) ? 0u : unsigned(kMinusX);
                faces |= occupied(x + 1, y, z) ? 0u : unsigned(kPlusX);
                faces |= occupied(x, y - 1, z) ? 0u : unsigned(kMinusY);
                faces |= occupied(x, y + 1, z) ? 0u : unsigned(kPlusY);
                faces |= occupied(x, y, z - 1) ? 0u : unsigned(kMinusZ);
                faces |= occupied(x, y, z + 1) ? 0u : unsigned(kPlusZ);
                if (!faces)
                    continue;
                long point[8];
                for (int c = 0; c < 8; ++c) {
                    point[c] = -1;
                    // Corners on no open face stay at -1; the quads below do not ask for them.
                    if (!(kCornerFaces[c] & faces))
                        continue;
                    int32_t const cx = x + (c >> 2), cy = y + ((c >> 1) & 1), cz = z + (c & 1);
                    long& entry = layers[cz & 1][size_t(cy) * size_t(n + 1) + size_t(cx)];
                    if (entry < 0)
                        entry = m_target->AddPoint(root.min + CVec3(float(cx) * cell.x, float(cy) * cell.y,
                                                                    float(cz) * cell.z));
                    point[c] = entry;
                }
                for (SFaceQuad const& q : kFaceQuads)
                    if (faces & q.bit)
                        m_target->AddOrderedQuad(point[q.corner[0]], point[q.corner[1]], point[q.corner[2]],
                                                 point[q.corner[3]]);
            }
    }
}
