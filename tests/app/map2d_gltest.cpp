// A texture-map view drawn on the offscreen context: the selected item's map
// lands at the view's place and size, its texture window and the brush circle
// are outlined in their colours, and without a map the captions stand in the
// view instead.
#include "gui/GUIRenderPrimitives.h"
#include "mesh/ImagePaintBox.h"
#include "mesh/ImageSet.h"
#include "render/LineDraw.h"
#include "render/BitmapFile.h"
#include "scene/Material.h"
#include "scene/ObjProperties.h"

#include "ViewTest.h"
#include "support/EglContext.h"
#include "support/MapsFolder.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

// A 64-texel map in four quadrants: red, green above; blue, white below.
constexpr int kMap = 64;
constexpr uint32_t kRed = 0xFF0000FFu, kGreen = 0x00FF00FFu, kBlue = 0x0000FFFFu, kWhite = 0xFFFFFFFFu;
// The outline colours as the framebuffer holds them (RGBA).
constexpr uint32_t kWindowOutline = 0xFF8000FFu, kBrushOutline = 0x0080FFFFu;
constexpr float kBrushSize = 16;

class Map2DGL : public ViewTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_gl.Ok()) << m_gl.Error();
        ViewTest::SetUp();
        char pattern[] = "/tmp/morva-map2d-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        // The captions need the font and the palette the program ships.
        std::filesystem::path const old = std::filesystem::current_path();
        std::filesystem::current_path(MORVA_RESOURCE_DIR);
        bool const loaded = LoadGuiResources();
        std::filesystem::current_path(old);
        ASSERT_TRUE(loaded);
        // Controls only under the mouse, and the mouse away from the view:
        // the view draws its map and outlines alone, the brush at its centre.
        g_options[OP_EXPERT_GUI] = 1;
        gpWindowsGUI->mousePoint = CPoint(kW - 1, kH - 1);
        gpPaintBox->activeTexture = 3;
        gpPaintBox->brushes[CImagePaintBox::GetBrushType()].y = kBrushSize;
        view = MapView(VIEW_FIRST_MAP + 2);
    }
    void TearDown() override
    {
        gGUIRenderManager.Release();
        ViewTest::TearDown();  // releases the text's device objects
        if (!dir.empty())
            std::filesystem::remove_all(dir);
    }

    // A map view with a 400 x 300 inside at (1, 1).
    CSMap2DView* MapView(int viewport)
    {
        gui->ChangeLayout(5);
        gui->freeRect = CRect(0, 0, 1000, 1000);
        auto* v = gui->views[viewport]->Get2DMapView();
        v->SetDimension(CVec4(0, 0, 0.402f, 0.302f));
        return v;
    }
    // An item whose base-colour and Morva maps are the quadrant map, with a
    // texture window in the middle half of it.
    void SelectPaintedItem()
    {
        std::vector<unsigned char> bgr(kMap * kMap * 3);
        for (int y = 0; y < kMap; ++y)
            for (int x = 0; x < kMap; ++x) {
                bool const top = y >= kMap / 2, left = x < kMap / 2;  // rows run bottom up
                uint32_t const c = top ? (left ? kRed : kGreen) : (left ? kBlue : kWhite);
                unsigned char* p = &bgr[size_t(y * kMap + x) * 3];
                p[0] = uint8_t(c >> 8), p[1] = uint8_t(c >> 16), p[2] = uint8_t(c >> 24);
            }
        std::string const file = dir + "/quadrants.bmp";
        ASSERT_TRUE(WriteBMP(file.c_str(), bgr.data(), kMap, kMap, kMap * 3));
        long const slot = g_imageset.CndLoad(file.c_str(), file.c_str());
        ASSERT_NE(g_imageset.GetTexture(slot), nullptr);
        CEditItem* item = AddSelected({});
        item->GetMaterial()->SetMap(3, slot);
        item->GetMaterial()->SetMap(4, slot);
        CObjProperties& p = item->GetProperties();
        p.SetOPF(OPF_TEXTURE_BASE_U, 0.25f);
        p.SetOPF(OPF_TEXTURE_BASE_V, 0.25f);
        p.SetOPF(OPF_TEXTURE_END_U, 0.75f);
        p.SetOPF(OPF_TEXTURE_END_V, 0.75f);
    }
    void Draw()
    {
        m_gl.ClearAll(0, 0, 0, 1);
        CEditor::Get()->renderFlags = 3;
        view->MarkSceneDirty();
        view->Render();
    }
    // Whether a pixel of the colour lies within a pixel of the point: lines
    // on whole coordinates may land on either side.
    bool Near(int x, int y, uint32_t colour) const
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (m_gl.Pixel(x + dx, y + dy) == colour)
                    return true;
        return false;
    }
    // How many pixels of the box differ from the colour.
    int Marked(CRect const& box, uint32_t ground) const
    {
        int n = 0;
        for (long y = box.top; y < box.bottom; ++y)
            for (long x = box.left; x < box.right; ++x)
                n += m_gl.Pixel(int(x), int(y)) != ground;
        return n;
    }

    EglContext m_gl{kW, kH};
    MapsFolder maps;  // the items' materials load the default maps
    std::string dir;
    CSMap2DView* view = nullptr;
};

// The inside is 400 x 300 at (1, 1): the unit square is 300 pixels wide, its
// corner at (51, 1), and the centre at (201, 151).
constexpr int kLeft = 51, kTop = 1, kSide = 300, kCentreX = 201, kCentreY = 151;

TEST_F(Map2DGL, TheMapFillsItsSquareWithTheWindowAndBrushOutlinedOverIt)
{
    SelectPaintedItem();
    Draw();
    ASSERT_EQ(view->GetActiveRect(), CRect(1, 1, 401, 301));
    // Each quadrant's middle, and pixels just inside two corners of the
    // square (the filtered edge texel aside).
    int const q = kSide / 4;
    struct Case {
        int x, y;
        uint32_t colour;
    } const texels[] = {
        {kLeft + q / 2, kTop + q / 2, kRed},        {kLeft + kSide - q / 2, kTop + q / 2, kGreen},
        {kLeft + q / 2, kTop + kSide - q / 2, kBlue}, {kLeft + kSide - q / 2, kTop + kSide - q / 2, kWhite},
        {kLeft + 4, kTop + 4, kRed},                {kLeft + kSide - 5, kTop + kSide - 5, kWhite},
    };
    for (Case const& c : texels)
        EXPECT_EQ(m_gl.Pixel(c.x, c.y), c.colour) << c.x << "," << c.y;
    // Left of the square the view is only cleared.
    uint32_t const ground = m_gl.Pixel(kLeft - 10, kCentreY);
    EXPECT_NE(ground, kRed);
    EXPECT_NE(ground, kBlue);

    // The texture window (0.25..0.75) outlined at 75 and 225 pixels in.
    int const a = kLeft + q, b = kLeft + 3 * q, top = kTop + q, bottom = kTop + 3 * q;
    for (auto [x, y] : {std::pair{(a + b) / 2, top}, {(a + b) / 2, bottom}, {a, top + 40}, {b, bottom - 40}})
        EXPECT_TRUE(Near(x, y, kWindowOutline)) << "window edge at " << x << "," << y;
    EXPECT_FALSE(Near(kLeft + q / 2, kTop + q / 2, kWindowOutline));

    // The brush circle about the centre: 8 texels of a 64-texel map are
    // 37.5 pixels on a 300-pixel square.
    float const r = 0.5f * kBrushSize * kSide / kMap;
    int const ri = int(r);
    for (auto [x, y] : {std::pair{kCentreX, kCentreY + ri}, {kCentreX + ri, kCentreY}, {kCentreX, kCentreY - ri},
                        {kCentreX - ri, kCentreY}})
        EXPECT_TRUE(Near(x, y, kBrushOutline)) << "brush at " << x << "," << y;
    EXPECT_FALSE(Near(kCentreX, kCentreY, kBrushOutline)) << "the circle is hollow";
}

TEST_F(Map2DGL, ZoomedOutTheMapAndTheOverlayLinesShrinkAboutTheCentre)
{
    SelectPaintedItem();
    view->zoom = 0.5f;
    // A 2D overlay line in texture coordinates, drawn through the 2D camera.
    constexpr uint32_t kMagenta = 0xFF00FFFFu;
    g_LineDraw.Line2D(CVec2(0.1f, 0.9f), CVec2(0.9f, 0.9f), 0xFFFF00FFu, 0xFFFF00FFu);
    Draw();
    g_LineDraw.Clear();
    // The square is 150 pixels wide about the same centre: its corner at
    // (126, 76).
    int const side = kSide / 2, left = kCentreX - side / 2, top = kCentreY - side / 2, q = side / 4;
    EXPECT_EQ(m_gl.Pixel(left + q / 2, top + q / 2), kRed);
    EXPECT_EQ(m_gl.Pixel(left + side - q / 2, top + side - q / 2), kWhite);
    EXPECT_NE(m_gl.Pixel(left - 4, top + q / 2), kRed) << "the map reaches past its square";
    int const lineY = top + int(0.9f * float(side));
    for (int x : {left + side / 4, kCentreX, left + 3 * side / 4})
        EXPECT_TRUE(Near(x, lineY, kMagenta)) << "overlay line at " << x << "," << lineY;
    EXPECT_FALSE(Near(left + side / 20 - 4, lineY, kMagenta)) << "the line runs past its end";
}

TEST_F(Map2DGL, OnTheMorvaMapNoWindowIsOutlined)
{
    SelectPaintedItem();
    gpPaintBox->activeTexture = 4;
    view = MapView(VIEW_LAST_MAP);
    Draw();
    int const q = kSide / 4;
    EXPECT_EQ(m_gl.Pixel(kLeft + q / 2, kTop + q / 2), kRed);
    for (auto [x, y] : {std::pair{kLeft + 2 * q, kTop + q}, {kLeft + q, kTop + 2 * q}})
        EXPECT_FALSE(Near(x, y, kWindowOutline)) << x << "," << y;
}

TEST_F(Map2DGL, WithoutAMapTheCaptionsStandAboutTheCentre)
{
    struct Case {
        char const* what;
        bool select;
    } const cases[] = {{"nothing selected", false}, {"an item without a base-colour map", true}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.select) {
            CEditItem* item = AddSelected({});
            item->GetMaterial()->SetMap(3, INVALID_IMAGE);
        }
        Draw();
        uint32_t const ground = m_gl.Pixel(kCentreX - 100, kCentreY + 100);
        // Two lines of text right of the centre less 30: one from 8 above
        // it, one from 8 below it.
        CRect const above(kCentreX - 30, kCentreY - 8, kCentreX + 120, kCentreY + 4);
        CRect const below(kCentreX - 30, kCentreY + 8, kCentreX + 120, kCentreY + 20);
        EXPECT_GT(Marked(above, ground), 40);
        EXPECT_GT(Marked(below, ground), 40);
        // Nothing of a map, away from the captions and the brush.
        EXPECT_EQ(Marked(CRect(kLeft + 2, kTop + 2, kLeft + 120, kTop + 100), ground), 0);
    }
}

} // namespace
