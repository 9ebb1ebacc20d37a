// A lathe and the quad mesh converted from it draw over the same pixels.
#include "mesh/EditQMesh.h"

#include "app/Misc.h"
#include "render/GLDevice.h"
#include "scene/EditLathe.h"
#include "scene/ObjProperties.h"
#include "support/EglContext.h"
#include "support/ItemFolderTest.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Draws a lathe and the quad mesh converted from it through one device and camera, and compares
// which pixels each covers. The fixture puts its own device in gD3D for the test and restores the
// earlier pointer afterwards. Coverage clears the picture, draws one item and returns a flag per
// pixel, row by row, so two results compare index by index.
constexpr int W = 96, H = 72;

// One context for the program: the texture store's GL names belong to it.
EglContext& Context()
{
    static EglContext gl(W, H);
    return gl;
}

class QMeshRebuildGL : public ItemFolderTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Context().Ok()) << Context().Error();
        ItemFolderTest::SetUp();
        m_saved = gD3D;
        gD3D = &m_device;
        m_device.SetWindowSize(W, H);
        CMat4 world, view, projection;
        CVec3 eye(0, 1, -5), at(0, 1, 0), up(0, 1, 0);
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        D3DXMatrixPerspectiveFovLH(&projection, 3.14159265f / 3.0f, float(W) / float(H), 1.0f, 100.0f);
        m_device.SetTransform(D3DTS_PROJECTION, &projection);
        m_device.SetTransform(D3DTS_VIEW, &view);
        m_device.SetTransform(D3DTS_WORLD, &world);
    }
    void TearDown() override
    {
        // m_device dies with the fixture, so gD3D must not keep pointing at it.
        gD3D = m_saved;
        ItemFolderTest::TearDown();
    }

    // Which pixels the item covers.
    std::vector<bool> Coverage(CEditItem& item)
    {
        Context().ClearAll();
        item.PrepareForRender();
        item.Render(ER_OPAQUE);
        glFinish();
        // The mask drops the lowest byte: a pixel counts as covered only if one of its upper 24
        // bits is set.
        std::vector<bool> covered(size_t(W * H));
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                covered[size_t(y * W + x)] = (Context().Pixel(x, y) & 0xFFFFFF00u) != 0;
        return covered;
    }

    CMisc m_misc;
    SGLDevice m_device;
    SGLDevice* m_saved = nullptr;
};

} // namespace

TEST_F(QMeshRebuildGL, ConvertedLatheCoversTheSamePixels)
{
    CPolyLine profile;
    for (int i = 0; i < 60; ++i) {
        // t runs from 0 to 1 inclusive, so the radius goes from 0.3 to 1.1 and back while the
        // height climbs from 0 to 2, centred on the camera's y = 1.
        float const t = float(i) / 59.0f;
        profile.AddPoint(CVec3(0.3f + 0.8f * std::sin(t * 3.14159265f), 2.0f * t, 0.0f));
    }
    CEditCurve stroke(profile, CVec3(0, 0, 1));
    CEditLathe lathe;
    lathe.GetProperties().SetOPF(OPF_SMOOTH, 0.0f);
    lathe.AddNewCurve(stroke);
    ASSERT_GT(lathe.NumExportTris(), 100);

    std::unique_ptr<CEditItem> converted(lathe.ConvertToMesh());
    // The cast only borrows; converted still owns the mesh.
    auto* mesh = dynamic_cast<CEditQMesh*>(converted.get());
    ASSERT_NE(mesh, nullptr);
    mesh->Rebuild();
    // The lathe's grid cells come back as quads.
    long quads = 0;
    for (QFace const& f : mesh->Faces())
        quads += f.NumCorners() == 4;
    EXPECT_GT(quads, mesh->Faces().GetSize() / 2);

    std::vector<bool> const want = Coverage(lathe);
    std::vector<bool> const got = Coverage(*mesh);
    int covered = 0, differ = 0;
    for (size_t i = 0; i < want.size(); ++i) {
        covered += want[i];
        differ += want[i] != got[i];
    }
    // Two blank pictures would agree perfectly, so the lathe must cover enough pixels first. With
    // 1000 covered, the limit below allows 20 to differ.
    EXPECT_GT(covered, 250);
    // Only the odd outline pixel may round the other way.
    EXPECT_LE(differ, covered / 50) << differ << " of " << covered;
}
