// Meshes made from solids shade like the items they were made from: a
// ball's mesh has the ball's own normals, whichever merge made it, and Smooth
// moves them; a slender lathe a few cells thick has its own; a box, whose
// corner normals stand across its creases, keeps flat sides.
#include "mesh/EditQMesh.h"
#include "mesh/MeshItems.h"
#include "scene/EditCurve.h"
#include "scene/EditLathe.h"
#include "solid/EditSolid.h"
#include "support/ItemFolderTest.h"
#include "SolidTestItems.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <list>
#include <memory>
#include <vector>

namespace {

// A ball of 25 cells' radius, its sphere coarse (320 triangles) but shaded
// smooth by its normals: the facets are far larger than the cells.
constexpr float kCell = 0.04f;
constexpr float kRadius = 1.0f;
constexpr int kLevels = 2;

struct Spread {
    double mean = 0;
    float p95 = 0;
};

// Angles in degrees, summed up.
Spread Summary(std::vector<float> angles)
{
    Spread s;
    if (angles.empty())
        return s;
    std::sort(angles.begin(), angles.end());
    for (float a : angles)
        s.mean += a;
    s.mean /= double(angles.size());
    s.p95 = angles[angles.size() * 95 / 100];
    return s;
}

float Degrees(CVec3 const& a, CVec3 const& b)
{
    return std::acos(std::clamp(Dot(Normalised(a), Normalised(b)), -1.0f, 1.0f)) * 180.0f / 3.14159265f;
}

// Each point's normal against the ball's own normal there.
std::vector<float> ErrorsAgainstBall(CEditQMesh const& mesh)
{
    std::vector<float> errors;
    for (QPoint const& p : mesh.Points())
        errors.push_back(Degrees(p.normal, p.display));
    return errors;
}

std::unique_ptr<CEditQMesh> Meshed(CEditSolid& solid)
{
    std::unique_ptr<CEditItem> item(solid.ConvertToMesh());
    auto* mesh = dynamic_cast<CEditQMesh*>(item.get());
    if (!mesh)
        return nullptr;
    item.release();
    return std::unique_ptr<CEditQMesh>(mesh);
}

class MeshedShading : public ItemFolderTest {
protected:
    void SetUp() override
    {
        ItemFolderTest::SetUp();
        RegisterMeshItems();
    }
    // A solid of the items at the test's cell size.
    static void Voxelise(CEditSolid& solid, std::list<CEditItem*> items)
    {
        solid.SetCellSize(kCell);
        solid.SolidFromItems(items);
    }
};

} // namespace

TEST_F(MeshedShading, BallMeshHasTheBallsNormalsAndSmoothMovesThem)
{
    std::unique_ptr<SoupItem> ball(MakeIcosphere(kLevels, kRadius));
    std::unique_ptr<SoupItem> same(MakeIcosphere(kLevels, kRadius));
    std::unique_ptr<SoupItem> apart(MakeIcosphere(kLevels, kRadius, CVec3(5, 0, 0)));
    // The merges: voxelised together (Merge All, Merge Group), with another
    // taken away (Subtract Children) or kept in common (Boolean And).
    struct Case {
        char const* what;
        std::function<void(CEditSolid&)> make;
    };
    Case const cases[] = {
        {"merged", [&](CEditSolid& s) { Voxelise(s, {ball.get()}); }},
        {"subtracted",
         [&](CEditSolid& s) {
             Voxelise(s, {ball.get()});
             CEditSolid other;
             Voxelise(other, {apart.get()});
             s.BooleanOp(&other, false);
         }},
        {"intersected",
         [&](CEditSolid& s) {
             Voxelise(s, {ball.get()});
             CEditSolid other;
             Voxelise(other, {same.get()});
             s.BooleanOp(&other, true);
         }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        CEditSolid solid;
        c.make(solid);
        std::unique_ptr<CEditQMesh> mesh = Meshed(solid);
        ASSERT_NE(mesh, nullptr);
        ASSERT_GT(mesh->Points().GetSize(), 5000);
        Spread const before = Summary(ErrorsAgainstBall(*mesh));
        EXPECT_LT(before.mean, 0.8);
        EXPECT_LT(before.p95, 1.6f);

        std::vector<CVec3> normals;
        for (QPoint const& p : mesh->Points())
            normals.push_back(p.normal);
        mesh->ExecuteAction("Smooth", "Curve");
        std::vector<float> moved;
        for (long i = 0; i < mesh->Points().GetSize(); ++i)
            moved.push_back(Degrees(normals[size_t(i)], mesh->Points()[i].normal));
        EXPECT_GT(Summary(moved).mean, 0.05) << "Smooth left the shading as it was";
        Spread const after = Summary(ErrorsAgainstBall(*mesh));
        EXPECT_LT(after.mean, before.mean);
        EXPECT_LT(after.p95, 1.6f);
    }
}

TEST_F(MeshedShading, SlenderLatheMeshHasTheLathesNormals)
{
    // A spindle as a new user draws one: a lathe of a half ellipse 0.15
    // across and 1 high, at a coarse resolution, merged at the Medium cell
    // size: 7.5 cells thick at its widest.
    float const a = 0.15f, b = 1.0f;
    CPolyLine stroke;
    for (int i = 0; i <= 40; ++i) {
        float const t = float(i) / 40.0f * 3.14159265f;
        stroke.AddPoint(CVec3(a * std::sin(t), b * std::cos(t), 0.0f));
    }
    CEditLathe lathe;
    lathe.SetFlag(EF_FLIPPED, true);
    lathe.GetProperties().PrivateSetMorvaResolution(0.3f);
    CEditCurve curve(stroke, CVec3(0, 0, 1));
    lathe.AddNewCurve(curve);
    CEditSolid solid;
    solid.SetCellSize(0.02f);
    solid.SolidFromItems({&lathe});
    std::unique_ptr<CEditQMesh> mesh = Meshed(solid);
    ASSERT_NE(mesh, nullptr);
    // The spheroid's own normal; its two points, where the lathe closes
    // its rings, are left out.
    std::vector<float> errors;
    for (QPoint const& p : mesh->Points()) {
        CVec3 const q = p.display;
        if (std::fabs(q.y) < 0.9f * b)
            errors.push_back(Degrees(p.normal, CVec3(q.x / (a * a), q.y / (b * b), q.z / (a * a))));
    }
    ASSERT_GT(errors.size(), 2000u);
    Spread const s = Summary(errors);
    EXPECT_LT(s.mean, 1.8);
    EXPECT_LT(s.p95, 4.5f);
}

TEST_F(MeshedShading, BoxKeepsFlatSides)
{
    // A box of shared corners, shaded as such a mesh is: each corner's normal
    // the mean of its three sides'. Across those creases the voxels stay on
    // the flat sides.
    std::unique_ptr<SoupItem> box(MakeBox(CVec3(-0.5f, -0.5f, -0.5f), CVec3(0.5f, 0.5f, 0.5f)));
    box->normals.clear();
    for (CVec3 const& p : box->positions)
        box->normals.push_back(Normalised(p));
    CEditSolid solid;
    Voxelise(solid, {box.get()});
    std::unique_ptr<CEditQMesh> mesh = Meshed(solid);
    ASSERT_NE(mesh, nullptr);
    float worst = 0.0f;
    for (QPoint const& p : mesh->Points()) {
        float const out = std::max({std::fabs(p.base.x), std::fabs(p.base.y), std::fabs(p.base.z)});
        worst = std::max(worst, std::fabs(out - 0.5f));
    }
    EXPECT_LT(worst, kCell);
}
