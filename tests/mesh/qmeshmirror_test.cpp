// Mirror on meshes drawn left of, right of and across the plane x = 0: the
// result is closed along the plane, symmetric, consistently wound, and made
// from the half that holds the object.
#include "mesh/EditQMesh.h"
#include "mesh/MeshItems.h"

#include "scene/EditCurve.h"
#include "scene/EditLathe.h"
#include "scene/ObjProperties.h"
#include "support/ItemFolderTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kOnPlane = 1e-5f;

// A lathe as a new user draws it in the Front view: one stroke from
// (axis, 1) down to (axis, -1), bowing out by bow, turned about the line
// through its ends; capped, as a new lathe is. Converted to a quad mesh.
std::unique_ptr<CEditQMesh> DrawnLathe(float axis, float bow)
{
    CPolyLine stroke;
    for (int i = 0; i <= 30; ++i) {
        float const t = float(i) / 30.0f;
        stroke.AddPoint(CVec3(axis + bow * std::sin(t * kPi), 1.0f - 2.0f * t, 0.0f));
    }
    CEditLathe lathe;
    lathe.SetFlag(EF_FLIPPED, true);
    CObjProperties& properties = lathe.GetProperties();
    properties.SetRenderFlags(properties.GetRenderFlags() | TMF_CAP_ENDS);
    CEditCurve curve(stroke, CVec3(0, 0, 1));
    lathe.AddNewCurve(curve);
    std::unique_ptr<CEditItem> converted(lathe.ConvertToMesh());
    auto* mesh = dynamic_cast<CEditQMesh*>(converted.get());
    if (!mesh)
        return nullptr;
    converted.release();
    return std::unique_ptr<CEditQMesh>(mesh);
}

// An open tube of quads along x from x0 to x1, eight around and eight long.
std::unique_ptr<CEditQMesh> Tube(float x0, float x1)
{
    auto mesh = std::make_unique<CEditQMesh>();
    int const around = 8, rings = 9;
    for (int r = 0; r < rings; ++r)
        for (int k = 0; k < around; ++k) {
            float const a = 2.0f * kPi * float(k) / float(around);
            mesh->AddPoint(CVec3(x0 + (x1 - x0) * float(r) / float(rings - 1), std::cos(a), std::sin(a)));
        }
    for (int r = 0; r + 1 < rings; ++r)
        for (int k = 0; k < around; ++k)
            mesh->AddOrderedQuad(r * around + k, r * around + (k + 1) % around, (r + 1) * around + (k + 1) % around,
                                 (r + 1) * around + k);
    mesh->AddGenericUVPoints();
    return mesh;
}

// Each undirected edge with the number of faces using it, and each
// directed edge's count less its reverse's.
struct Edges {
    std::map<std::pair<long, long>, int> uses;
    std::map<std::pair<long, long>, int> winding;
};

Edges EdgesOf(CEditQMesh const& mesh)
{
    Edges out;
    for (QFace const& f : mesh.Faces()) {
        long const p[4] = {f.p0, f.p1, f.p2, f.p3};
        int const n = f.NumCorners();
        for (int k = 0; k < n; ++k) {
            long const a = p[k], b = p[(k + 1) % n];
            ++out.uses[std::minmax(a, b)];
            ++out.winding[{a, b}];
            --out.winding[{b, a}];
        }
    }
    return out;
}

// Open edges (used by one face) with both ends on the plane x = 0.
int OpenEdgesOnPlane(CEditQMesh const& mesh)
{
    int n = 0;
    for (auto const& [edge, uses] : EdgesOf(mesh).uses)
        n += uses == 1 && std::fabs(mesh.Points()[edge.first].base.x) < kOnPlane &&
             std::fabs(mesh.Points()[edge.second].base.x) < kOnPlane;
    return n;
}

int OpenEdges(CEditQMesh const& mesh)
{
    int n = 0;
    for (auto const& [edge, uses] : EdgesOf(mesh).uses)
        n += uses == 1;
    return n;
}

// Whether every directed edge used twice or more has its reverse.
bool ConsistentlyWound(CEditQMesh const& mesh)
{
    Edges const e = EdgesOf(mesh);
    for (auto const& [edge, balance] : e.winding)
        if (balance != 0 && e.uses.at(std::minmax(edge.first, edge.second)) > 1)
            return false;
    return true;
}

// The signed volume the faces enclose (outward winding gives the sign the
// source had).
double Volume(CEditQMesh const& mesh)
{
    double v = 0.0;
    for (QFace const& f : mesh.Faces()) {
        long const p[4] = {f.p0, f.p1, f.p2, f.p3};
        CVec3 const& a = mesh.Points()[p[0]].base;
        for (int k = 1; k + 1 < f.NumCorners(); ++k)
            v += Dot(a, Cross(mesh.Points()[p[k]].base, mesh.Points()[p[k + 1]].base)) / 6.0;
    }
    return v;
}

float MaxX(CEditQMesh const& mesh, float sign)
{
    float most = 0.0f;
    for (QPoint const& p : mesh.Points())
        most = std::max(most, sign * p.base.x);
    return most;
}

class QMeshMirror : public ItemFolderTest {
protected:
    void SetUp() override
    {
        ItemFolderTest::SetUp();
        RegisterMeshItems();
    }
};

} // namespace

TEST_F(QMeshMirror, ClosesThePlaneOnWhicheverSideTheObjectLies)
{
    struct Case {
        char const* what;
        std::unique_ptr<CEditQMesh> mesh;
        float keptSide; // +1: the right half is kept, -1: the left
    };
    Case cases[] = {
        // The reproduction: a lathe whose axis lies a little off the plane.
        {"axis just left", DrawnLathe(-0.03f, 0.5f), 1},
        {"axis just right", DrawnLathe(0.04f, 0.5f), 1},
        {"axis on the plane", DrawnLathe(0.0f, 0.5f), 1},
        {"mostly left", DrawnLathe(-0.35f, 0.5f), 1},
        {"wholly right", DrawnLathe(2.0f, 0.5f), 1},
        {"wholly left", DrawnLathe(-2.0f, 0.5f), -1},
        {"open tube across", Tube(-0.6f, 1.5f), 1},
        {"open tube left", Tube(-1.5f, -0.3f), -1},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.mesh, nullptr);
        CEditQMesh& mesh = *c.mesh;
        ASSERT_GT(mesh.Faces().GetSize(), 20);
        int const openBefore = OpenEdges(mesh);
        int const openOnPlaneBefore = OpenEdgesOnPlane(mesh);
        bool const closedBefore = openBefore == 0;
        double const volumeBefore = Volume(mesh);
        float const reach = MaxX(mesh, c.keptSide);

        mesh.Mirror();

        ASSERT_GT(mesh.Faces().GetSize(), 0);
        EXPECT_LE(OpenEdgesOnPlane(mesh), openOnPlaneBefore);
        EXPECT_TRUE(ConsistentlyWound(mesh));
        if (closedBefore) {
            EXPECT_EQ(OpenEdges(mesh), 0);
            // Still turned out: the volume keeps its sign.
            EXPECT_GT(Volume(mesh) * volumeBefore, 0.0);
        }
        // The kept half reaches as far as the object did on its side, and
        // the other half is its mirror image.
        EXPECT_NEAR(MaxX(mesh, 1), reach, 1e-5f);
        EXPECT_NEAR(MaxX(mesh, -1), reach, 1e-5f);
        std::vector<CVec3> sorted, mirrored;
        for (QPoint const& p : mesh.Points()) {
            sorted.push_back(p.base);
            mirrored.push_back(CVec3(-p.base.x, p.base.y, p.base.z));
        }
        auto const less = [](CVec3 const& a, CVec3 const& b) {
            return std::make_tuple(a.y, a.z, a.x) < std::make_tuple(b.y, b.z, b.x);
        };
        std::sort(sorted.begin(), sorted.end(), less);
        std::sort(mirrored.begin(), mirrored.end(), less);
        ASSERT_EQ(sorted.size(), mirrored.size());
        float worst = 0.0f;
        for (size_t i = 0; i < sorted.size(); ++i)
            worst = std::max(worst, Length(sorted[i] - mirrored[i]));
        EXPECT_LT(worst, 1e-5f);
        // Every corner's UV point belongs to the corner's point.
        for (QFace const& f : mesh.Faces()) {
            long const p[4] = {f.p0, f.p1, f.p2, f.p3}, uv[4] = {f.uv0, f.uv1, f.uv2, f.uv3};
            for (int k = 0; k < 4; ++k) {
                ASSERT_TRUE(mesh.UVPoints().IsValidIndex(uv[k]));
                EXPECT_EQ(mesh.UVPoints()[uv[k]].index, p[k]);
            }
        }
    }
}

TEST_F(QMeshMirror, CutFacesKeepTheirTextureAlongTheCut)
{
    // One quad across the plane, its texture running with x: the new
    // corners on the plane take the texture coordinate found there.
    CEditQMesh mesh;
    mesh.AddPoint(CVec3(-1, 0, 0));
    mesh.AddPoint(CVec3(3, 0, 0));
    mesh.AddPoint(CVec3(3, 1, 0));
    mesh.AddPoint(CVec3(-1, 1, 0));
    for (long i = 0; i < 4; ++i) {
        QUVPoint uv{CVec2(float(i == 1 || i == 2), float(i >= 2)), i, 0};
        mesh.UVPoints().Add(uv);
    }
    QFace quad(0, 1, 2, 3, 0, 1, 2, 3);
    mesh.Faces().Add(quad);
    mesh.Mirror();
    ASSERT_EQ(mesh.Faces().GetSize(), 2);
    int onPlane = 0;
    for (QUVPoint const& uv : mesh.UVPoints())
        if (std::fabs(mesh.Points()[uv.index].base.x) < kOnPlane) {
            ++onPlane;
            EXPECT_NEAR(uv.uv.x, 0.25f, 1e-6f);
        }
    EXPECT_EQ(onPlane, 2);
    EXPECT_EQ(OpenEdgesOnPlane(mesh), 0);
}
