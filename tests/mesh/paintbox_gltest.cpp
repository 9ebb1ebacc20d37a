// A texel painted through the paint box's words shows when the item draws.
#include "mesh/EditQMesh.h"
#include "mesh/ImagePaintBox.h"

#include "app/Misc.h"
#include "app/ToolManager.h"
#include "render/BitmapFile.h"
#include "render/GLDevice.h"
#include "scene/ObjProperties.h"
#include "scene/Scene.h"
#include "scene/UndoManager.h"
#include "support/EglContext.h"
#include "support/ItemFolderTest.h"
#include "support/QMeshGrid.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <vector>

namespace {

constexpr int W = 64, H = 64;
constexpr int kSide = 256;

// One context for the program: the texture store's GL names belong to it.
EglContext& Context()
{
    static EglContext gl(W, H);
    return gl;
}

class PaintBoxGL : public ItemFolderTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Context().Ok()) << Context().Error();
        ItemFolderTest::SetUp();
        m_saved = gD3D;
        gD3D = &m_device;
        gpToolManager = &m_tools;
        gpUndoManager = &m_undo;
        m_device.SetWindowSize(W, H);
        CMat4 world, view, projection;
        CVec3 eye(0.5f, 0.5f, 2.0f), at(0.5f, 0.5f, 0.0f), up(0, 1, 0);
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        D3DXMatrixPerspectiveFovLH(&projection, 3.14159265f / 3.0f, 1.0f, 0.5f, 10.0f);
        m_device.SetTransform(D3DTS_PROJECTION, &projection);
        m_device.SetTransform(D3DTS_VIEW, &view);
        m_device.SetTransform(D3DTS_WORLD, &world);
    }
    void TearDown() override
    {
        gpToolManager = nullptr;
        gpUndoManager = nullptr;
        gD3D = m_saved;
        ItemFolderTest::TearDown();
    }

    // The pixel at the middle of the view after the item draws, 0xRRGGBBAA.
    uint32_t MiddlePixel(CEditItem& item)
    {
        Context().ClearAll();
        item.PrepareForRender();
        item.Render(ER_OPAQUE);
        glFinish();
        return Context().Pixel(W / 2, H / 2);
    }

    CMisc m_misc;
    CToolManager m_tools;
    CUndoManager m_undo;
    SGLDevice m_device;
    SGLDevice* m_saved = nullptr;
};

int Red(uint32_t rgba) { return int(rgba >> 24); }
int Green(uint32_t rgba) { return int((rgba >> 16) & 0xFF); }

} // namespace

TEST_F(PaintBoxGL, PaintedTexelIsDrawn)
{
    std::vector<unsigned char> grey(size_t(BmpRowBytes(kSide)) * kSide, 160);
    ASSERT_TRUE(WriteBMP("grey.bmp", grey.data(), kSide, kSide, BmpRowBytes(kSide)));
    CScene scene;
    CEditQMesh plate;
    MakeQMeshGrid(plate, 2);
    // Both sides draw, whichever way the plate faces the camera.
    plate.GetProperties().SetRenderFlags(plate.GetProperties().GetRenderFlags() | RF_TWOSIDED);
    plate.GetGroup().SetItemID(1);
    scene.AddItem(&plate);
    CEditItem* item = scene.SelectedItem();
    ASSERT_NE(item, nullptr);

    CImagePaintBox box;
    box.ExecuteMessage("LoadTexture:grey.bmp");
    item->Rebuild();
    uint32_t const before = MiddlePixel(*item);
    ASSERT_GT(Green(before), 40) << std::hex << before;
    EXPECT_NEAR(Red(before), Green(before), 8) << std::hex << before;

    box.ExecuteMessage("SetPaintBrush:1,64,0.5");
    box.paintColour = CVec4(1, 0, 0, 1);
    box.ExecuteMessage("START:Paint");
    // Back and forth across the middle: each pass moves the texels a
    // quarter of the way to the paint colour.
    for (int i = 0; i < 20; ++i)
        box.ExecuteMessage("Paint:0.46,0.5:0.54,0.5");
    box.ExecuteMessage("END:Paint");
    uint32_t const after = MiddlePixel(*item);
    EXPECT_GT(Red(after), Green(after) + 40) << std::hex << after;
}
