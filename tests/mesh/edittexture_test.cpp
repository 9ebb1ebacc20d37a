// The per-item paint texture: its copy of a store image, spots, strokes
// round the seam, the point blend, the dropper, its bake and its BMP save.
#include "mesh/EditTexture.h"

#include "foundation/FilePaths.h"
#include "mesh/ImageSet.h"
#include "platform/GLUTInput.h"
#include "render/BitmapFile.h"
#include "render/GLDevice.h"
#include "scene/ObjProperties.h"
#include "support/ItemFolderTest.h"
#include "support/PrimHolderItem.h"
#include "support/ScriptedAnswers.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kSide = 64;
// Neither 0 nor 255, so paint can push a texel's bytes either way and still be told from the
// untouched image.
constexpr unsigned char kGrey = 100;

// A flat surface over [0, 1]² facing +z, looked up by UV.
class FlatItem : public PrimHolderItem {
public:
    // UV and position are the same numbers here, so a texel's place on the surface follows from
    // its index: texel (5, 5) has its centre at 5.5 / 64 in x and y, with z 0.
    bool LookupFromUV(CVec2 const& uv, CVec3* position, CVec3* normal) override
    {
        *position = CVec3(uv.x, uv.y, 0.0f);
        *normal = CVec3(0, 0, 1);
        return true;
    }
};

// Gives each test a fresh 64 x 64 image of one grey, written as a BMP, loaded into a slot of the
// image set and copied from there by the texture under test.
class EditTextureTest : public ItemFolderTest {
protected:
    void SetUp() override
    {
        ItemFolderTest::SetUp();
        // Sized by the BMP row length, not the width, because rows in that format are padded to
        // whole multiples of four bytes.
        std::vector<unsigned char> grey(size_t(BmpRowBytes(kSide)) * kSide, kGrey);
        ASSERT_TRUE(WriteBMP("grey.bmp", grey.data(), kSide, kSide, BmpRowBytes(kSide)));
        slot = g_imageset.CndLoad("grey.bmp", "maps_default.BMP");
        texture = std::make_unique<CEditTexture>(slot);
        ASSERT_NE(texture->GetTexture(), nullptr);
        ASSERT_EQ(texture->GetWidth(), kSide);
    }
    void TearDown() override
    {
        // The modifier keys are cached outside the fixture; left set, a Ctrl or Shift from one
        // test would change what painting does in the next.
        CacheModifiers(0);
        texture.reset();
        ItemFolderTest::TearDown();
    }

    // Rows follow one another from y = 0 with four bytes to a texel. The pointer leads into the
    // live image, so tests also write through it.
    unsigned char* Texel(int x, int y) { return texture->GetTexture()->GetPixels() + (size_t(y) * kSide + x) * 4; }
    // Looks at the first byte alone: paint that leaves that byte at 100 does not count as a
    // change.
    bool Changed(int x, int y) { return Texel(x, y)[0] != kGrey; }

    long slot = 0;
    std::unique_ptr<CEditTexture> texture;
};

TEST_F(EditTextureTest, CopiesTheSlotsImageAndCountsInstances)
{
    EXPECT_EQ(CEditTexture::edittexcount, 1);
    EXPECT_EQ(texture->GetTexture()->GetLevelCount(), 1u);
    EXPECT_EQ(texture->GetFileName(), "grey.BMP");
    EXPECT_EQ(Texel(10, 10)[1], kGrey);
    texture.reset();
    EXPECT_EQ(CEditTexture::edittexcount, 0);
}

TEST_F(EditTextureTest, StrokeWrapsAcrossTheSeam)
{
    texture->brush = CVec4(1, 4, 0.5f, 0);
    int const row = kSide / 2;
    // The half texel puts v at the middle of row 32, so the stroke runs along that row and not
    // along the border of two.
    float const v = (row + 0.5f) / kSide;
    // In texels this goes from 60.8 to 3.2: 6.4 texels across the seam, against 57.6 the other
    // way.
    texture->PaintStroke(CVec2(0.95f, v), CVec2(0.05f, v));
    EXPECT_TRUE(Changed(kSide - 2, row));
    EXPECT_TRUE(Changed(0, row));
    EXPECT_TRUE(Changed(2, row));
    // The short way round: the middle of the row is untouched.
    EXPECT_FALSE(Changed(kSide / 2, row));
    EXPECT_FALSE(Changed(kSide / 4, row));
}

TEST_F(EditTextureTest, StrokeOfAHugeJumpEndsWithBoundedSpots)
{
    texture->brush = CVec4(1, 2, 0.5f, 0);
    // Uncapped, the spot count of this jump would pass a hundred billion.
    texture->PaintStroke(CVec2(0.5f, 0.5f), CVec2(0.5f, 1.0e9f));
    EXPECT_TRUE(Changed(kSide / 2, kSide / 2));
}

TEST_F(EditTextureTest, PointBlendsTheColourByItsAlpha)
{
    texture->brushColour = CVec4(1, 0, 0, 0.5f);  // alpha byte 127
    // InternalPaintPoint is called directly here, so the test itself must lock the target first
    // and unlock it afterwards.
    ASSERT_TRUE(texture->LockTarget());
    texture->InternalPaintPoint(CVec2(10.5f / kSide, 20.5f / kSide));
    texture->UnlockTarget();
    // The weights 127 and 128 add up to 255 but the sum is divided by 256: (32385 + 12800) / 256
    // gives 176 in whole numbers.
    EXPECT_EQ(Texel(10, 20)[0], (255 * 127 + kGrey * 128) / 256);
    // The brush has no green or blue, so only the old grey's share is left: 12800 / 256 = 50.
    EXPECT_EQ(Texel(10, 20)[1], kGrey * 128 / 256);
    EXPECT_EQ(Texel(10, 20)[2], kGrey * 128 / 256);
    EXPECT_FALSE(Changed(11, 20));
}

TEST_F(EditTextureTest, CtrlPicksTheColourAndPaintsNothing)
{
    unsigned char* t = Texel(30, 31);
    // Bytes that turn into exact colour parts when divided by 255: 51 becomes 0.2.
    t[0] = 255, t[1] = 0, t[2] = 51, t[3] = 255;
    CacheModifiers(GLUT_ACTIVE_CTRL);
    texture->PaintPoint(CVec2(30.2f / kSide, 31.2f / kSide));
    EXPECT_EQ(texture->brushColour, CVec4(1, 0, 0.2f, 1));
    // The texel picked from already differs from grey, so a neighbour is what shows that nothing
    // was painted.
    EXPECT_FALSE(Changed(29, 31));

    // Shift smooths: the lone red texel among grey ones goes greyer.
    CacheModifiers(GLUT_ACTIVE_SHIFT);
    texture->brush = CVec4(1, 6, 0.5f, 0);
    // Repeated so that smoothing adds up to a visible change even if one pass moves the bytes very
    // little.
    for (int i = 0; i < 20; ++i)
        texture->PaintPoint(CVec2(30.2f / kSide, 31.2f / kSide));
    EXPECT_LT(Texel(30, 31)[0], 255);
    EXPECT_GT(Texel(30, 31)[1], 0);
}

TEST_F(EditTextureTest, ApplyEditItemRaisesTexelsToTheSourcesDistance)
{
    FlatItem target;
    // Two triangles make a square from -1 to 3 at height 0.125, so every point of the target's
    // unit square has the source straight above it, well away from the source's edges.
    PrimHolderItem source({{CVec3(-1, -1, 0.125f), CVec3(3, -1, 0.125f), CVec3(3, 3, 0.125f)},
                           {CVec3(-1, -1, 0.125f), CVec3(3, 3, 0.125f), CVec3(-1, 3, 0.125f)}});
    target.GetProperties().SetOPF(OPF_DISPLACEMENT, 0.0f);
    texture->ApplyEditItem(&target, &source, 4);
    EXPECT_FALSE(Changed(5, 5));  // no reach: nothing

    // With a reach of 0.5 the source's height is 0.125 / 0.5 = 0.25 of it; adding the middle value
    // 0.5 gives 0.75, or 191 as a byte.
    target.GetProperties().SetOPF(OPF_DISPLACEMENT, 0.5f);
    // Set above the 191 that the bake works out for this texel, to show that the larger value
    // wins.
    Texel(7, 7)[0] = 250;
    texture->ApplyEditItem(&target, &source, 4);
    EXPECT_EQ(Texel(5, 5)[0], 191);  // (0.25 + 0.5) x 255
    EXPECT_EQ(Texel(5, 5)[3], 191);
    EXPECT_EQ(Texel(7, 7)[0], 250);  // never lowered
}

TEST_F(EditTextureTest, SaveTextureWritesABmpWhereTheUserChose)
{
    std::string const path = (m_dir / "layer.bmp").string();
    SString name;
    {
        ScriptedAnswers answers({"cancel"});
        EXPECT_FALSE(texture->SaveTexture(name));
    }
    {
        ScriptedAnswers answers({path});
        EXPECT_TRUE(texture->SaveTexture(name));
    }
    EXPECT_EQ(std::string(name.c_str()), path);
    // The chosen path is also remembered as the last one used for sketches.
    EXPECT_EQ(std::string(g_filepaths.GetLastPath(CFilePaths::FP_SKETCH).c_str()), path);
    CBitmapFile back(path.c_str());
    ASSERT_NE(back.GetData(), nullptr);
    EXPECT_EQ(back.GetWidth(), kSide);
    EXPECT_EQ(back.GetData()[0], kGrey);
}

} // namespace
