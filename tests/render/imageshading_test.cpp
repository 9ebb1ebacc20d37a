// The image operations the relief and solid tools take from the image
// library: region numbers, span clamps, erosion and normals.
#include "render/Image.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

CImageF Filled(int channels, int w, int h, float v)
{
    CImageF img(channels);
    img.Init(CPoint(w, h));
    std::fill(img.FBuf(), img.FBuf() + img.PixelCount() * channels, v);
    return img;
}

TEST(ServiceContractImage, RegionsNumberEachColour)
{
    CImageRGB rgb;
    rgb.Init(CPoint(3, 1));
    unsigned char const bytes[9] = {0, 0, 0, 1, 2, 3, 255, 255, 255};
    std::copy(bytes, bytes + 9, rgb.Bits());
    CImageF regions(1);
    MakeRegions(regions, rgb);
    EXPECT_EQ(regions.FBuf()[0], 0.0f);
    EXPECT_EQ(regions.FBuf()[1], 65536.0f + 512.0f + 3.0f);
    EXPECT_EQ(regions.FBuf()[2], 16777215.0f);  // exact in a float
}

TEST(ServiceContractImage, SpansOutsideRegionsAreHeldTo32)
{
    CImageF spans = Filled(8, 2, 1, 50.0f);
    spans.FBuf()[3] = 10.0f;
    CImageF regions = Filled(1, 2, 1, 0.0f);
    regions.FBuf()[1] = 7.0f;
    ClampRegionSpans(spans, regions);
    EXPECT_EQ(spans.FBuf()[0], 32.0f);
    EXPECT_EQ(spans.FBuf()[3], 10.0f);
    EXPECT_EQ(spans.FBuf()[8], 50.0f);  // inside a region: kept
}

TEST(ServiceContractImage, ErosionAveragesOnlyWholeNeighbourhoodsOfOneRegion)
{
    // 4 x 3: one bright pixel at (1, 1); region 1 everywhere but (3, 1).
    CImageF in = Filled(1, 4, 3, 0.0f);
    *in.Pixel(1, 1) = 9.0f;
    CImageF regions = Filled(1, 4, 3, 1.0f);
    *regions.Pixel(3, 1) = 2.0f;
    ErodeF(in, in, regions);  // in place
    EXPECT_FLOAT_EQ(*in.Pixel(1, 1), 1.0f);  // mean of nine
    EXPECT_FLOAT_EQ(*in.Pixel(2, 1), 0.0f);  // touches region 2: copied
    EXPECT_FLOAT_EQ(*in.Pixel(0, 0), 0.0f);  // on the edge: copied
}

TEST(ServiceContractImage, NormalsOfAHeightRampLeanAgainstTheSlope)
{
    CImageF height(1);
    height.Init(CPoint(3, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            *height.Pixel(x, y) = float(x);
    CImageF normals(3);
    Height2Norm(normals, height);
    float const k = 1.0f / std::sqrt(2.0f);
    for (int x = 0; x < 3; ++x) {
        float const* n = normals.Pixel(x, 1);
        EXPECT_NEAR(n[0], -k, 1e-6f);
        EXPECT_NEAR(n[1], 0.0f, 1e-6f);
        EXPECT_NEAR(n[2], k, 1e-6f);
    }
    CImageF column = Filled(1, 1, 1, 5.0f);  // no neighbours: flat
    Height2Norm(normals, column);
    EXPECT_EQ(normals.Pixel(0, 0)[2], 1.0f);
}

TEST(ServiceContractImage, SoftenedNormalsStayUnitAndOpposedOnesGoFlat)
{
    CImageF normals = Filled(3, 2, 1, 0.0f);
    float const left[3] = {1, 0, 0}, right[3] = {-1, 0, 0};
    std::copy(left, left + 3, normals.Pixel(0, 0));
    std::copy(right, right + 3, normals.Pixel(1, 0));
    SoftenNorm(normals, normals);
    EXPECT_EQ(normals.Pixel(0, 0)[2], 1.0f);  // the sum cancels
    EXPECT_EQ(normals.Pixel(1, 0)[0], 0.0f);

    CImageF tilted = Filled(3, 3, 3, 0.0f);
    for (int i = 0; i < 9; ++i) {
        tilted.FBuf()[i * 3] = float(i % 3);
        tilted.FBuf()[i * 3 + 2] = 1.0f;
    }
    CImageF soft(3);
    SoftenNorm(soft, tilted);
    for (long i = 0; i < soft.PixelCount(); ++i) {
        float const* n = soft.FBuf() + i * 3;
        EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0f, 1e-5f);
    }
}

} // namespace
