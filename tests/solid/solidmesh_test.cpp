/*
 * Checks the surface mesh built from a grid of set cells against answers worked out separately,
 * then checks what the solid item and the solid model hand out from such a grid. The builder tests
 * fill a CSolid by hand or by voxelising shapes, call BuildSolid, and compare its faces and points
 * with plain cell rules, volumes or a slow version of the smoothing. With g_UseCubes set, points
 * stay on the cell corners; with it clear, they move to nearby voxels and are smoothed. The flag
 * is global, so it must be back at 0 before the next smooth build.
 */
#include "mesh/EditQMesh.h"
#include "scene/MessageRouter.h"
#include "scene/Scene.h"
#include "scene/UndoManager.h"
#include "solid/DialogSolid.h"
#include "solid/EditSolid.h"
#include "solid/SolidMesh.h"
#include "solid/SolidModel.h"
#include "support/TraceRecorder.h"
#include "SolidTestItems.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// Six times the signed volume of the faces' triangles (a, b, c), (a, c, d).
double Volume6(const std::vector<CVec3>& p, const std::vector<nsSolid::CFace>& faces)
{
    // Each triangle adds the triple product of its corners, six times the signed volume of the
    // tetrahedron it spans with the origin. On a closed surface wound one way the parts outside
    // cancel, so the place of the origin does not matter and the sign tells the winding: a unit
    // cube gives 6 or -6.
    double v = 0;
    auto tri = [&](int32_t a, int32_t b, int32_t c) { v += Dot(p[size_t(a)], Cross(p[size_t(b)], p[size_t(c)])); };
    for (const auto& f : faces) {
        tri(f.a, f.b, f.c);
        tri(f.a, f.c, f.d);
    }
    return v;
}


// Holds g_UseCubes at 1 for a scope and clears it on the way out, also when a failed ASSERT
// returns early from the test. The destructor writes 0, not the earlier value, so these scopes
// must not be nested.
struct UseCubes {
    UseCubes() { g_UseCubes = 1; }
    ~UseCubes() { g_UseCubes = 0; }
};

// A long bar with a ball on it, about 150 cells wide so that rows of cells
// span several machine words, then cut at random: cleared cells keep their
// voxels (which must not count), and some voxels face the other way, as a
// triangle wound backwards leaves them.
struct CutBar {
    // The grid lives inside the item, so the reference from Solid() holds only as long as the
    // CutBar does.
    CEditSolid item;
    CutBar()
    {
        // 2.8 long at a cell size of 0.02 is 140 cells, before the empty margin. The ball reaches
        // past the bar's sides in y and z, so the two shapes overlap without either hiding the
        // other.
        std::unique_ptr<SoupItem> bar(MakeBox(CVec3(0, 0, 0), CVec3(2.8f, 0.3f, 0.35f)));
        std::unique_ptr<SoupItem> ball(MakeIcosphere(2, 0.3f, CVec3(1.3f, 0.15f, 0.2f)));
        item.SetCellSize(0.02f);
        item.SolidFromItems({bar.get(), ball.get()});
        CSolid& g = item.GetSolid();
        // The seed is fixed, but C++ leaves the order in which arguments are evaluated open, so
        // compilers may cut different cells. The tests work out their answers from the finished
        // grid and so do not depend on which cells were hit.
        std::mt19937 rng(11);
        for (int k = 0; k < 400; ++k)
            g.Clear(rng() % g.Width(), rng() % g.Height(), rng() % g.Depth());
        // About one voxel in five is turned round. Adding such normals as they are would let
        // opposite ones cancel, so this brings the sign handling in the corner normals into play.
        g.Voxels().ForAny([&](CVoxMap::Entry& e) {
            if (rng() % 5 == 0)
                e.second.normal = -e.second.normal;
        });
    }
    const CSolid& Solid() { return item.GetSolid(); }
};

// The faces the cell rules give, read plainly cell by cell: corner
// positions of each quad in the order the walk makes them.
std::vector<std::array<CVec3, 4>> RuleFaces(const CSolid& g)
{
    // Each bound is one more than the grid's side. So z runs up to Depth itself, where a set cell
    // in the last plane gets its lid, while x and y run from 1 to Width - 1 and Height - 1. The
    // neighbour tests therefore ask about cells one past the last as well.
    long const W = g.Width() + 1, H = g.Height() + 1, D = g.Depth() + 1;
    // Plane 0 counts as all outside.
    auto in = [&](long x, long y, long z) { return z >= 1 && g.Inside(x, y, z); };
    auto P = [](long x, long y, long z) { return CVec3(float(x), float(y), float(z)); };
    std::vector<std::array<CVec3, 4>> faces;
    // The nesting and the order of the cases are part of the answer, since faces are compared by
    // index: x runs fastest, and within a cell come the z face, then low x, high x, low y and high
    // y.
    for (long z = 1; z < D; ++z)
        for (long y = 1; y < H - 1; ++y)
            for (long x = 1; x < W - 1; ++x) {
                // A z face lies between a cell and the one beneath it and is made wherever the two
                // differ, even when this cell is clear. A lone cell at z = 5 gets its floor at z =
                // 5 and its lid at z = 6. The two corner orders are opposite, so by the right-hand
                // rule both normals point into the solid.
                bool const c = in(x, y, z), below = in(x, y, z - 1);
                if (below && !c)
                    faces.push_back({P(x, y + 1, z), P(x + 1, y + 1, z), P(x + 1, y, z), P(x, y, z)});
                else if (!below && c)
                    faces.push_back({P(x, y, z), P(x + 1, y, z), P(x + 1, y + 1, z), P(x, y + 1, z)});
                // Side faces come from set cells only, one for each clear neighbour. Letting clear
                // cells make them too would give each of these faces twice.
                if (!c)
                    continue;
                if (!in(x - 1, y, z))
                    faces.push_back({P(x, y, z), P(x, y + 1, z), P(x, y + 1, z + 1), P(x, y, z + 1)});
                if (!in(x + 1, y, z))
                    faces.push_back({P(x + 1, y + 1, z), P(x + 1, y, z), P(x + 1, y, z + 1), P(x + 1, y + 1, z + 1)});
                if (!in(x, y - 1, z))
                    faces.push_back({P(x, y, z + 1), P(x + 1, y, z + 1), P(x + 1, y, z), P(x, y, z)});
                if (!in(x, y + 1, z))
                    faces.push_back({P(x + 1, y + 1, z + 1), P(x, y + 1, z + 1), P(x, y + 1, z), P(x + 1, y + 1, z)});
            }
    return faces;
}

} // namespace

// ---------------------------------------------------------------------------
// The mesher

TEST(SolidMeshBuild, OneCellAndTwoCells)
{
    CSolid s;
    s.Init(16, 12, 12);
    s.Set(5, 5, 5);
    // This is the only voxel, so each of the cell's eight corners has it as its mean and all
    // points coincide. Smoothing then moves them by differences of equal positions, which are
    // zero, so the comparison below can be exact.
    s.AddVox(5, 5, 5, CVec3(5.3f, 5.4f, 5.6f), CVec3(0, 0, 1));
    nsSolid::CMesh m;
    m.BuildSolid(s, 1.0f);
    EXPECT_EQ(m.Faces().size(), 6u);
    ASSERT_EQ(m.Points().size(), 8u);
    for (const CVec3& p : m.Points())
        EXPECT_EQ(p, CVec3(5.3f, 5.4f, 5.6f));
    {
        // On the cell corners the block is a unit cube, so Volume6 gives 6 in size. The inward
        // winding makes the sum negative, hence the fabs.
        UseCubes cubes;
        m.BuildSolid(s, 1.0f);
        double const v = Volume6(m.Points(), m.Faces());
        EXPECT_NEAR(std::fabs(v), 6.0, 1e-9);
        for (const CVec3& p : m.Points())
            for (int a = 0; a < 3; ++a)
                EXPECT_TRUE(p[a] == 5.0f || p[a] == 6.0f);
    }
    // Two cells that share a side: 12 faces less the 2 between them is 10, and 16 corners less the
    // 4 in common is 12. The mesh is used again, so the counts also show that a build replaces the
    // one before.
    s.Set(6, 5, 5);
    m.BuildSolid(s, 1.0f);
    EXPECT_EQ(m.Faces().size(), 10u);
    EXPECT_EQ(m.Points().size(), 12u);
    EXPECT_TRUE(Watertight(m.Faces()));
}

TEST(SolidMeshBuild, FacesFollowTheCellRulesWithSharedCorners)
{
    CutBar bar;
    // Guards the fixture: only a row of more than 128 cells needs over two 64-bit words.
    ASSERT_GT(bar.Solid().Width(), 128);
    UseCubes cubes;
    nsSolid::CMesh m;
    m.BuildSolid(bar.Solid(), 1.0f);
    auto const want = RuleFaces(bar.Solid());
    ASSERT_EQ(m.Faces().size(), want.size());
    for (size_t f = 0; f < want.size(); ++f) {
        const nsSolid::CFace& q = m.Faces()[f];
        int32_t const k[4] = {q.a, q.b, q.c, q.d};
        // Exact equality is fair here, because cube corners are small whole numbers, which a float
        // holds exactly.
        for (int i = 0; i < 4; ++i)
            ASSERT_EQ(m.Points()[size_t(k[i])], want[f][i]) << "face " << f << " corner " << i;
    }
    // One point a corner.
    std::set<std::array<float, 3>> corners;
    // In cube mode equal positions mean the same grid corner, so a corner made twice would leave
    // the set smaller than the point list.
    for (const CVec3& p : m.Points())
        corners.insert({p.x, p.y, p.z});
    EXPECT_EQ(corners.size(), m.Points().size());
}

TEST(SolidMeshBuild, CornersStartAtTheirVoxelsMeanAndSettleAcrossTheNormal)
{
    CutBar bar;
    const CSolid& g = bar.Solid();
    nsSolid::CMesh lattice, smooth;
    {
        // The cube build has to end its scope before the smooth one starts. Both number their
        // points alike, so lattice point i tells which grid corner smooth point i came from.
        UseCubes cubes;
        lattice.BuildSolid(g, 1.0f);
    }
    smooth.BuildSolid(g, 1.0f);
    ASSERT_EQ(smooth.Faces().size(), lattice.Faces().size());
    size_t const n = lattice.Points().size();
    ASSERT_EQ(smooth.Points().size(), n);

    // Each corner at the mean of the voxels of the set cells around it, its
    // normal theirs, each turned to the side of those before it.
    std::vector<CVec3> p(n), normal(n);
    for (size_t i = 0; i < n; ++i) {
        CVec3 const c = lattice.Points()[i];
        // The coordinates are whole, so the casts lose nothing. The eight cells that touch corner
        // (x, y, z) are those from x - 1 to x, and likewise in y and z.
        long const x = long(c.x), y = long(c.y), z = long(c.z);
        CVec3 sum, nsum;
        int count = 0;
        for (long dz = z - 1; dz <= z; ++dz)
            for (long dy = y - 1; dy <= y; ++dy)
                for (long dx = x - 1; dx <= x; ++dx)
                    if (g.Inside(dx, dy, dz))
                        if (const CVox* v = g.GetVox(dx, dy, dz)) {
                            sum += v->position;
                            // The sign is chosen against the sum so far, so the visiting order z,
                            // y, x is part of the rule. The first voxel meets a zero sum and is
                            // kept as it is; (0, 0, 1) followed by (0, 0, -1) adds up to (0, 0, 2)
                            // instead of cancelling.
                            nsum += Dot(nsum, v->normal) < 0.0f ? -v->normal : v->normal;
                            ++count;
                        }
        // A corner with no voxel around it stays on the lattice, and the length test in the passes
        // below then keeps it from moving at all.
        p[i] = count ? sum / float(count) : c;
        normal[i] = Normalised(nsum);
    }
    // Three passes: each point moves by the mean of its face edges, less
    // the part along its normal.
    for (int pass = 0; pass < 3; ++pass) {
        // Moves are gathered from the positions at the start of the pass and applied after the
        // loop over the faces, so no point sees a neighbour that has already moved.
        std::vector<CVec3> move(n);
        std::vector<int> uses(n);
        for (const nsSolid::CFace& f : lattice.Faces()) {
            int32_t const k[4] = {f.a, f.b, f.c, f.d};
            for (int i = 0; i < 4; ++i) {
                // The mask takes corner 3 back to corner 0 for the closing edge. An edge shared by
                // two faces is added twice, but uses counts it twice as well, so the mean stays in
                // balance.
                size_t const a = size_t(k[i]), b = size_t(k[(i + 1) & 3]);
                move[a] += p[b] - p[a];
                move[b] += p[a] - p[b];
                ++uses[a], ++uses[b];
            }
        }
        for (size_t i = 0; i < n; ++i)
            if (uses[i] && LengthSq(normal[i]) > 0.0f) {
                // Takes the part along the normal out of the mean move: (1, 0, 2) with normal (0,
                // 0, 1) leaves (1, 0, 0). The point slides within the surface, so smoothing does
                // not pull the solid inward.
                CVec3 const t = move[i] / float(uses[i]);
                p[i] += t - normal[i] * Dot(t, normal[i]);
            }
    }
    float worst = 0.0f;
    for (size_t i = 0; i < n; ++i)
        worst = std::max(worst, Length(smooth.Points()[i] - p[i]));
    EXPECT_LT(worst, 1e-3f);
}

TEST(SolidMeshBuild, EmptySolidsMeshToNothing)
{
    CSolid none;
    nsSolid::CMesh m;
    m.BuildSolid(none, 1.0f);
    EXPECT_TRUE(m.Points().empty());
    EXPECT_TRUE(m.Faces().empty());
    // This grid has a size but no set cell, unlike the one above, which was never given a size.
    CSolid cleared;
    cleared.Init(8, 8, 8);
    m.BuildSolid(cleared, 1.0f);
    EXPECT_TRUE(m.Faces().empty());

    // An item without a grid reports counts of 0, and ConvertToMesh answers with null, not with an
    // empty mesh.
    CEditSolid item;
    EXPECT_EQ(item.NumExportTris(), 0);
    EXPECT_EQ(item.NumExportVerts(), 0);
    EXPECT_EQ(item.ConvertToMesh(), nullptr);
}

TEST(SolidMeshBuild, RandomShapesAreWatertightAndWoundAlike)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    // Signs are counted over all twelve builds, six runs in two modes, so one mesh wound against
    // the others shows up at the end.
    int positive = 0, negative = 0;
    for (int run = 0; run < 6; ++run) {
        std::vector<std::unique_ptr<SoupItem>> items;
        std::list<CEditItem*> list;
        for (int k = 0; k < 3; ++k) {
            CVec3 const c(u(rng), u(rng), u(rng));
            // Balls for k = 0 and 2, a box for k = 1. Radii lie between 0.2 and 0.6 and box widths
            // between 0.3 and 0.9, so even the thinnest shape is about five cells across.
            if (k & 1)
                items.emplace_back(MakeBox(c, c + CVec3(0.6f + u(rng) * 0.3f, 0.5f, 0.7f)));
            else
                items.emplace_back(MakeIcosphere(2, 0.4f + 0.2f * u(rng), c));
            list.push_back(items.back().get());
        }
        CEditSolid solid;
        solid.SetCellSize(0.06f);
        solid.SolidFromItems(list);
        CSolid& g = solid.GetSolid();
        // A few random cuts make holes, overhangs and cells that touch at
        // edges only.
        for (int k = 0; k < 12; ++k)
            g.Clear(rng() % g.Width(), rng() % g.Height(), rng() % g.Depth());
        for (bool cubes : {false, true}) {
            // The flag goes back to 0 straight after the build, before an ASSERT that could leave
            // the test with it still set.
            g_UseCubes = cubes;
            nsSolid::CMesh m;
            m.BuildSolid(g, 1.0f);
            g_UseCubes = 0;
            ASSERT_GT(m.Faces().size(), 100u);
            EXPECT_TRUE(Watertight(m.Faces())) << "run " << run;
            double const v = Volume6(m.Points(), m.Faces());
            (v > 0 ? positive : negative) += 1;
            // Only cube corners enclose exactly one unit of volume for each set cell; smoothed
            // points have no such simple answer.
            if (cubes) {
                long set = 0;
                for (long z = 0; z < g.Depth(); ++z)
                    for (long y = 0; y < g.Height(); ++y)
                        for (long x = 0; x < g.Width(); ++x)
                            set += g.Inside(x, y, z);
                EXPECT_NEAR(std::fabs(v) / 6.0, double(set), 1e-6 * double(set));
            }
        }
    }
    EXPECT_TRUE(positive == 0 || negative == 0) << positive << " positive, " << negative << " negative";
}

TEST(SolidMeshBuild, SaveWritesPointsUvsAndReversedFaces)
{
    nsSolid::CMesh m;
    CSolid s;
    s.Init(8, 4, 4);
    m.BuildSolid(s, 1.0f); // source width 8, height 4
    for (int i = 0; i < 10; ++i)
        m.Points().push_back(CVec3(float(i), 2.0f, 4.0f));
    // Saving turns the corner order round, drops the repeated corner and counts from 1, so 3, 3,
    // 7, 9 is written as 10, 8, 4. AddFaceR stores its corners reversed, so its face comes out of
    // the file in the order given here.
    m.AddFace(3, 3, 7, 9);
    m.AddFaceR(0, 1, 2, 3);
    // mkstemp writes the final name into this array, so it cannot be a string literal. It also
    // opens the file, which is closed again because Save takes a name.
    char path[] = "/tmp/morva-mesh-XXXXXX";
    int const fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_TRUE(m.Save(path));
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::remove(path);
    std::string const s1 = text.str();
    // Searching backwards from position 0 can match only at the start of the text, so this tests
    // the prefix.
    EXPECT_EQ(s1.rfind("m v: 10 f: 2\n", 0), 0u);
    // Point 1 is (1, 2, 4), and dividing by the width 8 gives these three numbers. The texture
    // pair below divides x by the width 8 and y by the height 4.
    EXPECT_NE(s1.find("v 0.1250 0.2500 0.5000\n"), std::string::npos);
    EXPECT_NE(s1.find("vt 0.1250 0.5000\n"), std::string::npos);
    EXPECT_NE(s1.find("f 10/10 8/8 4/4\n"), std::string::npos);
    EXPECT_NE(s1.find("f 1/1 2/2 3/3 4/4\n"), std::string::npos);
    EXPECT_FALSE(m.Save("/nonexistent-folder/x.obj"));
}

// ---------------------------------------------------------------------------
// The item's export

TEST(SolidMeshExport, FillBuffersWritesScenePositionsSurfaceNormalsPlanarUvsAndTwoTrianglesAFace)
{
    CEditSolid item;
    item.SetCellSize(0.5f);
    item.SetOffset(CVec3(-1, -2, 0));
    CSolid& g = item.GetSolid();
    g.Init(8, 8, 8);
    g.Set(3, 3, 3);
    g.Set(4, 3, 3);
    UseCubes cubes;
    // Ten faces at two triangles each make 20. The cube flag stays set to the end of the test, so
    // that the item's vertices and the mesh built here agree point by point.
    long const tris = item.NumExportTris(), verts = item.NumExportVerts();
    ASSERT_EQ(tris, 20);
    ASSERT_EQ(verts, 12);
    nsSolid::CMesh m;
    m.BuildSolid(g, 1.0f);
    std::vector<uint32_t> idx(static_cast<size_t>(tris) * 3);
    std::vector<PN_UV_VERTEX> v(static_cast<size_t>(verts));
    // The 100 is added to each index, as for vertices placed behind 100 others; the vertices
    // themselves start at v[0].
    item.FillBuffers(idx.data(), v.data(), 100, false);
    for (size_t f = 0; f < m.Faces().size(); ++f) {
        const auto& q = m.Faces()[f];
        // The quad is split along a to c and both halves are written backwards, which turns the
        // mesh's inward winding outward.
        uint32_t const want[6] = {uint32_t(q.c), uint32_t(q.b), uint32_t(q.a), uint32_t(q.a), uint32_t(q.d),
                                  uint32_t(q.c)};
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(idx[f * 6 + k], want[k] + 100);
    }
    // Cells 3 .. 5 in x, 3 .. 4 in y: scene x 1 .. 2, y 0.5 .. 1.
    for (size_t i = 0; i < v.size(); ++i) {
        CVec3 const p = (m.Points()[i] + CVec3(-1, -2, 0)) * 0.5f;
        EXPECT_EQ(CVec3(v[i].x, v[i].y, v[i].z), p);
        // The texture spans the block's own x and y extents, with v upside down: y = 0.5 gives 1
        // and y = 1 gives 0.
        EXPECT_FLOAT_EQ(v[i].u, (p.x - 1.0f) / 1.0f);
        EXPECT_FLOAT_EQ(v[i].v, 1.0f - (p.y - 0.5f) / 0.5f);
        // The surface's own normals: each looks out of the block, along
        // every axis the point lies off its centre, and not along the
        // others.
        CVec3 const n(v[i].nx, v[i].ny, v[i].nz), off = p - CVec3(1.5f, 0.75f, 1.75f);
        EXPECT_NEAR(Length(n), 1.0f, 1e-5f);
        for (int a = 0; a < 3; ++a) {
            // The four corners where the two cells meet lie at x = 1.5, the block's centre, so
            // their normals may have no x part. Elsewhere a positive product means that the normal
            // points away from the centre.
            if (std::fabs(off[a]) < 1e-6f)
                EXPECT_NEAR(n[a], 0.0f, 1e-6f) << i << " axis " << a;
            else
                EXPECT_GT(n[a] * off[a], 0.0f) << i << " axis " << a;
        }
    }
}

TEST(SolidMeshExport, FlatBoxesGiveZeroTextureCoordinates)
{
    CEditSolid item;
    item.SetCellSize(1.0f);
    CSolid& g = item.GetSolid();
    g.Init(8, 8, 8);
    g.Set(2, 2, 2);
    // Every corner pulled onto one voxel: the box is a point.
    g.AddVox(2, 2, 2, CVec3(2.5f, 2.5f, 2.5f), CVec3(0, 0, 1));
    long const tris = item.NumExportTris(), verts = item.NumExportVerts();
    std::vector<uint32_t> idx(static_cast<size_t>(tris) * 3);
    std::vector<PN_UV_VERTEX> v(static_cast<size_t>(verts));
    item.FillBuffers(idx.data(), v.data(), 0, false);
    // The extents in x and y are 0 here, and dividing by them would give NaN, which fails a
    // comparison with 0.
    for (const PN_UV_VERTEX& p : v) {
        EXPECT_EQ(p.u, 0.0f);
        EXPECT_EQ(p.v, 0.0f);
    }
}

TEST(SolidMeshExport, SolidModelFillsAQuadMesh)
{
    std::unique_ptr<CAbstractModel> model(CAbstractModel::Factory());
    // The cast checks which kind of model the factory made and gives access to its grid; the
    // unique_ptr stays the owner.
    auto* solid = dynamic_cast<CSolidModel*>(model.get());
    ASSERT_NE(solid, nullptr);
    MakeTestSolid(solid->GetSolid());
    EXPECT_EQ(solid->GetSolid().Width(), 128);
    CEditQMesh mesh;
    solid->FillMesh(&mesh);
    EXPECT_EQ(mesh.Faces().GetSize(), 0);
    CSolid& g = solid->GetSolid();
    // Neighbours in y this time, with the same sum as for two cells in x: 12 points and 10 faces.
    g.Set(3, 3, 3);
    g.Set(3, 4, 3);
    solid->FillMesh(&mesh);
    EXPECT_EQ(mesh.Points().GetSize(), 12);
    EXPECT_EQ(mesh.Faces().GetSize(), 10);
}
