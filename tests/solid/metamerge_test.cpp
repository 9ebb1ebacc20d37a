// The meta merge: triangles become the closed blocky quad mesh of the grid
// cells they touch, corner points shared between neighbouring cells.
#include "solid/OctMerge.h"

#include "foundation/SimpleVertex.h"
#include "mesh/EditQMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <map>
#include <utility>
#include <vector>

namespace {

// A tiny triangle at each point, and the merge of them at a level.
struct Merge {
    std::deque<SIMPLEVERTEX> vertices;
    COctMerge merge;
    CEditQMesh mesh;

    Merge(std::vector<CVec3> const& points, int32_t level)
    {
        gMetaMergeDialog.m_level = level;
        for (CVec3 const& p : points) {
            vertices.emplace_back(p, CVec3(0, 0, 1));
            vertices.emplace_back(p + CVec3(0.01f, 0, 0), CVec3(0, 0, 1));
            vertices.emplace_back(p + CVec3(0, 0.01f, 0), CVec3(0, 0, 1));
            size_t const n = vertices.size();
            merge.AppendTriangle(STraceTri(&vertices[n - 3], &vertices[n - 2], &vertices[n - 1], 1));
        }
        merge.Finalize();
        merge.MeshTree(&mesh);
        gMetaMergeDialog.m_level = 4;
    }

    long Points() const { return mesh.Points().GetSize(); }
    long Quads() const { return mesh.Faces().GetSize(); }

    // Every edge is walked once each way; returns the volume the faces
    // enclose, positive when they face outward.
    double ClosedVolume() const
    {
        std::map<std::pair<long, long>, int> edges;
        double signedVolume = 0.0;
        // Measured from a point of the mesh: far from the origin the float
        // corners would drown a small volume in rounding.
        CVec3 const o = mesh.Points()[0].base;
        for (long i = 0; i < mesh.Faces().GetSize(); ++i) {
            QFace const& f = mesh.Faces()[i];
            long const c[4] = {f.p0, f.p1, f.p2, f.p3};
            EXPECT_EQ(f.NumCorners(), 4);
            for (int k = 0; k < 4; ++k)
                ++edges[{c[k], c[(k + 1) % 4]}];
            CVec3 const a = mesh.Points()[c[0]].base - o;
            for (int k = 1; k < 3; ++k)
                signedVolume += Dot(a, Cross(mesh.Points()[c[k]].base - o, mesh.Points()[c[k + 1]].base - o)) / 6.0;
        }
        for (auto const& [edge, count] : edges) {
            EXPECT_EQ(count, 1);
            EXPECT_EQ(edges.count({edge.second, edge.first}), 1u);
        }
        return signedVolume;
    }
};

// The cube the root becomes, and one cell's volume at a level.
double CellVolume(COctMerge const& merge, int level)
{
    AABB3 const box = merge.GetAABB();
    double const edge = double(box.max.x - box.min.x) / double(1 << level);
    return edge * edge * edge;
}

} // namespace

TEST(MetaMerge, OneCellGivesACube)
{
    Merge m({CVec3(1, 2, 3)}, 0);
    EXPECT_EQ(m.Points(), 8);
    EXPECT_EQ(m.Quads(), 6);
    EXPECT_EQ(m.mesh.UVPoints().GetSize(), 8);
    EXPECT_NEAR(m.ClosedVolume(), CellVolume(m.merge, 0), CellVolume(m.merge, 0) * 1e-3);
}

TEST(MetaMerge, NeighboursShareTheirFace)
{
    // Corners at 0 and 4 make a 4-unit cube of 1-unit cells at level 2:
    // cells (0,0,0) and (3,3,3), and (1,0,0) beside the first.
    Merge m({CVec3(0.001f, 0.001f, 0.001f), CVec3(3.98f, 3.98f, 3.98f), CVec3(1.5f, 0.5f, 0.5f)}, 2);
    EXPECT_EQ(m.Points(), 12 + 8);
    EXPECT_EQ(m.Quads(), 10 + 6);
    EXPECT_NEAR(m.ClosedVolume(), 3 * CellVolume(m.merge, 2), CellVolume(m.merge, 2) * 1e-3);
}

TEST(MetaMerge, LevelIsBounded)
{
    EXPECT_EQ((Merge({CVec3(0, 0, 0)}, -5).Quads()), 6);
    gMetaMergeDialog.m_level = 40;
    EXPECT_EQ(COctMerge::Level(), CMetaMergeDialog::kMaxLevel);
    gMetaMergeDialog.m_level = 4;
    // A single tiny triangle at the deepest level still fills cells.
    Merge deep({CVec3(0, 0, 0)}, 40);
    EXPECT_GE(deep.Quads(), 6);
    EXPECT_GT(deep.ClosedVolume(), 0.0);
}
