// A texel painted through the paint box's words shows when the item draws,
// and a painted map draws as a fresh load of its pixels does.
#include "mesh/EditQMesh.h"
#include "mesh/ImagePaintBox.h"
#include "mesh/ImageSet.h"

#include "app/Misc.h"
#include "app/ToolManager.h"
#include "render/BitmapFile.h"
#include "render/GLDevice.h"
#include "scene/Material.h"
#include "scene/ObjProperties.h"
#include "scene/Scene.h"
#include "scene/UndoManager.h"
#include "support/EglContext.h"
#include "support/ItemFolderTest.h"
#include "support/QMeshGrid.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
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

    // A flat quad mesh added to the scene, selected for the paint box.
    static CEditItem* AddPlate(CScene& scene, unsigned long renderFlags = 0)
    {
        CEditQMesh plate;
        MakeQMeshGrid(plate, 2);
        plate.GetProperties().SetRenderFlags(plate.GetProperties().GetRenderFlags() | renderFlags);
        plate.GetGroup().SetItemID(1);
        scene.AddItem(&plate);
        return scene.SelectedItem();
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
    // Both sides draw, whichever way the plate faces the camera.
    CEditItem* item = AddPlate(scene, RF_TWOSIDED);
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

namespace {

// The context's pixels with the texture drawn over all of them, its texture
// coordinates running from `from` to `to` on each axis: past a side of the
// map the texels it draws are minified, short of one magnified.
std::vector<uint8_t> Drawn(SGLTexture* texture, float from, float to)
{
    Context().ClearAll();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    for (GLenum const state : {GL_DEPTH_TEST, GL_BLEND, GL_LIGHTING, GL_CULL_FACE, GL_ALPHA_TEST, GL_SCISSOR_TEST,
                               GL_STENCIL_TEST})
        glDisable(state);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture->GetGLName());
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glBegin(GL_QUADS);
    glTexCoord2f(from, from);
    glVertex2f(-1, -1);
    glTexCoord2f(to, from);
    glVertex2f(1, -1);
    glTexCoord2f(to, to);
    glVertex2f(1, 1);
    glTexCoord2f(from, to);
    glVertex2f(-1, 1);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    glFinish();
    return Context().ReadRGBA();
}

// How many bytes of two pictures differ.
int Differ(std::vector<uint8_t> const& a, std::vector<uint8_t> const& b)
{
    int n = std::abs(int(a.size()) - int(b.size()));
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        n += a[i] != b[i];
    return n;
}

struct TextureRelease {
    void operator()(SGLTexture* texture) const { texture->Release(); }
};

} // namespace

// What the views show of a painted map, at a zoom that shrinks it (where a
// map with more levels would draw from them) and one that enlarges it, is
// what a fresh load of the same pixels shows: its first press copies it as
// shown, and each stroke's step sends only its texels.
TEST_F(PaintBoxGL, APaintedMapDrawsAsAFreshLoadOfItsPixelsAtEveryZoom)
{
    // Texels that differ from their neighbours, so that any level or filter
    // drawn otherwise shows.
    std::vector<unsigned char> pattern(size_t(BmpRowBytes(kSide)) * kSide);
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<unsigned char>((i * 2654435761u) >> 24);
    ASSERT_TRUE(WriteBMP("pattern.bmp", pattern.data(), kSide, kSide, BmpRowBytes(kSide)));
    CScene scene;
    CEditItem* item = AddPlate(scene);
    ASSERT_NE(item, nullptr);
    CImagePaintBox box;
    box.ExecuteMessage("LoadTexture:pattern.bmp");
    SGLTexture* const loaded = g_imageset.GetTexture(item->GetMaterial()->GetMap(MM_BASECOLOUR));
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->GetLevelCount(), 2u);
    struct Zoom {
        char const* what;
        float from, to;
    } const zooms[] = {{"shrunk to a quarter", -1.5f, 2.5f}, {"shrunk a little", 0.1f, 1.3f}, {"enlarged", 0.3f, 0.5f}};
    std::vector<std::vector<uint8_t>> before;
    for (Zoom const& z : zooms)
        before.push_back(Drawn(loaded, z.from, z.to));

    box.paintColour = CVec4(0.2f, 0.9f, 0.4f, 1);
    box.ExecuteMessage("START:Paint");
    SGLTexture* const painted = box.target;
    ASSERT_NE(painted, nullptr);
    ASSERT_NE(painted, loaded) << "the loaded map was painted in place";
    for (size_t k = 0; k < std::size(zooms); ++k)
        EXPECT_EQ(Differ(Drawn(painted, zooms[k].from, zooms[k].to), before[k]), 0)
            << zooms[k].what << ": the press showed a change";
    // Strokes whose steps are drawn as they come, across the map's edges too.
    for (char const* step : {"Paint:0.1,0.2:0.15,0.25:0.2,0.3", "Paint:0.25,0.3:0.3,0.32", "Paint:0.97,0.6:1.02,0.62",
                             "Paint:0.5,0.98:0.52,1.03"}) {
        box.ExecuteMessage(step);
        Drawn(painted, zooms[0].from, zooms[0].to);
    }
    box.ExecuteMessage("END:Paint");
    std::vector<std::vector<uint8_t>> shown;
    for (Zoom const& z : zooms)
        shown.push_back(Drawn(painted, z.from, z.to));

    // The document's copy of it, opened again (saving sends it all anew).
    ASSERT_TRUE(ISaveTextureToFile("painted.bmp", painted));
    std::unique_ptr<SGLTexture, TextureRelease> const fresh(LoadTextureFile("painted.bmp", false, nullptr));
    ASSERT_TRUE(fresh);
    for (size_t k = 0; k < std::size(zooms); ++k) {
        EXPECT_GT(Differ(shown[k], before[k]), 0) << zooms[k].what << ": the strokes do not show";
        EXPECT_EQ(Differ(shown[k], Drawn(fresh.get(), zooms[k].from, zooms[k].to)), 0)
            << zooms[k].what << ": the painted map draws otherwise than a fresh load of its pixels";
    }
}
