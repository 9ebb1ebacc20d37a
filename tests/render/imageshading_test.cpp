// The image operations the relief and solid tools take from the image
// library: region numbers, span clamps, erosion and normals.
#include "render/Image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

namespace {

// Init sets the size first, as the fill takes its length from PixelCount(). Multiplying by
// channels gives v to each float of each pixel, not just to the first channel.
CImageF Filled(int channels, int w, int h, float v)
{
    CImageF img(channels);
    img.Init(CPoint(w, h));
    std::fill(img.FBuf(), img.FBuf() + img.PixelCount() * channels, v);
    return img;
}

// The first byte of a pixel weighs 65536, the second 256 and the third 1, so {1, 2, 3} becomes
// 66051 and black becomes 0. White gives 2^24 - 1, still within the range where a float holds each
// whole number, so two colours cannot round to one region.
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

// Region 0 stands for outside. The spans image has eight floats per pixel, so indices 0 to 7
// belong to the first pixel, in region 0, and index 8 opens the second, in region 7. The clamp is
// an upper limit: 50 drops to 32 while 10 passes unchanged.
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
    // The window around (1, 1) covers columns 0 to 2, all in region 1, so the mean is 9 / 9 = 1.
    // The window around (2, 1) also holds the bright pixel but reaches column 3, so it keeps its
    // 0, where averaging would have raised it.
    CImageF regions = Filled(1, 4, 3, 1.0f);
    *regions.Pixel(3, 1) = 2.0f;
    ErodeF(in, in, regions);  // in place
    EXPECT_FLOAT_EQ(*in.Pixel(1, 1), 1.0f);  // mean of nine
    EXPECT_FLOAT_EQ(*in.Pixel(2, 1), 0.0f);  // touches region 2: copied
    EXPECT_FLOAT_EQ(*in.Pixel(0, 0), 0.0f);  // on the edge: copied
}

// Height rises by 1 per pixel along x and is constant along y, so the normal is (-1, 0, 1) divided
// by its length, the square root of 2. The end columns must give the same slope although they have
// a neighbour on one side only: a one-pixel difference must not be divided by two.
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

// Input and output are the same image here, so each sum must use the normals as they were before
// the call. If pixel 1 read the already flattened pixel 0, it would add (0, 0, 1) to (-1, 0, 0)
// and keep a negative x instead of 0. A zero sum has no direction to normalise, hence the flat (0,
// 0, 1).
TEST(ServiceContractImage, SoftenedNormalsStayUnitAndOpposedOnesGoFlat)
{
    CImageF normals = Filled(3, 2, 1, 0.0f);
    float const left[3] = {1, 0, 0}, right[3] = {-1, 0, 0};
    std::copy(left, left + 3, normals.Pixel(0, 0));
    std::copy(right, right + 3, normals.Pixel(1, 0));
    SoftenNorm(normals, normals);
    EXPECT_EQ(normals.Pixel(0, 0)[2], 1.0f);  // the sum cancels
    EXPECT_EQ(normals.Pixel(1, 0)[0], 0.0f);

    // The columns hold (0, 0, 1), (1, 0, 1) and (2, 0, 1), two of them longer than 1. The output
    // must be unit length even when the input is not, at edges and corners too.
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

// -- previews ---------------------------------------------------------------

CImageRGB Bytes(int w, int h, std::initializer_list<unsigned char> rgb)
{
    // The list holds three bytes per pixel, row by row, w * h * 3 in all; the copy takes its
    // length from the list, not from the image.
    CImageRGB img;
    img.Init(CPoint(w, h));
    std::copy(rgb.begin(), rgb.end(), img.Bits());
    return img;
}

// A normal image of one normal per pixel.
CImageF Normals(std::initializer_list<CVec3> normals)
{
    // The normals form a single row, so normal i lands at pixel (i, 0) and its result in an RGB
    // image starts at byte 3 * i.
    CImageF img(3);
    img.Init(CPoint(int(normals.size()), 1));
    float* p = img.FBuf();
    for (CVec3 const& n : normals) {
        *p++ = n.x;
        *p++ = n.y;
        *p++ = n.z;
    }
    return img;
}

// Add stops at 255: 200 + 100 gives 255, not the 44 a wrapped byte would hold. Mult treats 255 as
// one: 200 * 100 / 255 is 78.4 and gives 78, while 128 * 255 / 255 stays 128.
TEST(ServiceContractImage, SumsSaturateAndProductsScaleByteByByte)
{
    CImageRGB const a = Bytes(2, 1, {200, 100, 0, 255, 128, 1});
    CImageRGB const b = Bytes(2, 1, {100, 100, 0, 255, 255, 0});
    CImageRGB out;
    Add(out, a, b);
    EXPECT_EQ(std::vector<unsigned char>(out.Bits(), out.Bits() + 6),
              (std::vector<unsigned char>{255, 200, 0, 255, 255, 1}));
    Mult(out, a, b);
    EXPECT_EQ(std::vector<unsigned char>(out.Bits(), out.Bits() + 6),
              (std::vector<unsigned char>{78, 39, 0, 255, 128, 0}));
    // Images of two sizes are refused, and out kept.
    Add(out, a, Bytes(1, 1, {1, 1, 1}));
    EXPECT_EQ(out.Width(), 2);
}

TEST(ServiceContractImage, ShadingFacesTheLightAndTheHighlightPeaksHalfway)
{
    // The halfway vector lies between the light and a viewer on +z, and is scaled to unit length
    // before use as a normal. It is the fourth normal, so its highlight is read at byte 9; bytes 3
    // and 6 belong to the normals facing the viewer and facing away from the light.
    CVec3 half = kPreviewLight + CVec3(0, 0, 1);
    half /= D3DXVec3Length(&half);
    CImageF const n = Normals({kPreviewLight, CVec3(0, 0, 1), -kPreviewLight, half});
    CImageRGB light, spec;
    Light(light, n);
    Spec(spec, n);
    EXPECT_EQ(light.Bits()[0], 255);
    EXPECT_EQ(light.Bits()[3], static_cast<unsigned char>(kPreviewLight.z * 255.0f + 0.5f));
    EXPECT_EQ(light.Bits()[6], 0);  // turned away: black, not negative
    EXPECT_EQ(spec.Bits()[9], 255);
    EXPECT_LT(spec.Bits()[3], spec.Bits()[9]);
    EXPECT_EQ(spec.Bits()[6], 0);
    EXPECT_EQ(light.Bits()[0], light.Bits()[2]);  // grey
}

TEST(ServiceContractImage, FalseColourSpansTheRangeAndLightMapsLookUpTheNormal)
{
    CImageF values(1);
    values.Init(CPoint(4, 1));
    // The range runs from -2 to 6, so 2 sits at (2 + 2) / 8 = 0.5 and turns green, between blue at
    // the bottom and red at the top. NAN must not disturb the range and is coloured as the lowest
    // value.
    float const v[4] = {-2.0f, 6.0f, 2.0f, NAN};
    std::copy(v, v + 4, values.FBuf());
    CImageRGB colours;
    ColourF(colours, values);
    EXPECT_EQ(std::vector<unsigned char>(colours.Bits(), colours.Bits() + 12),
              (std::vector<unsigned char>{0, 0, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255}));
    // With equal values the range is zero wide; the result is the low-end blue rather than the
    // outcome of a division by zero.
    CImageF const flat = Filled(1, 2, 1, 3.0f);
    ColourF(colours, flat);
    EXPECT_EQ(colours.Bits()[2], 255);

    // A 3 x 3 light image: each normal reads the pixel its x and y point at.
    CImageRGB const sphere = Bytes(3, 3, {1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0, 5, 0, 0, 6, 0, 0, 7, 0, 0, 8, 0, 0, 9, 0, 0});
    // Components from -1 to 1 map to columns and rows 0 to 2: (0, 0, 1) reads the centre, 5, and
    // (-1, 1, 0) reads column 0 of the last row, 7. A y of 5 is held to the last row.
    CImageF const n = Normals({CVec3(0, 0, 1), CVec3(1, 0, 0), CVec3(-1, 1, 0), CVec3(NAN, 5, 0)});
    CImageRGB lit;
    LightMap(lit, n, sphere);
    EXPECT_EQ(lit.Bits()[0], 5);
    EXPECT_EQ(lit.Bits()[3], 6);
    EXPECT_EQ(lit.Bits()[6], 7);
    EXPECT_EQ(lit.Bits()[9], 8);  // not a number reads the middle column
}

TEST(ServiceContractImage, MicroReliefTiltsInteriorNormalsAndWalksPixelsWithinTheirRegion)
{
    // A displacement ramp rising along x tilts a flat normal towards -x.
    CImageF normals = Filled(3, 3, 3, 0.0f);
    for (long i = 0; i < normals.PixelCount(); ++i)
        normals.FBuf()[i * 3 + 2] = 1.0f;
    // The displacement climbs 1 per pixel, so the centre normal becomes (-1, 0, 1) scaled to unit
    // length, with components of about 0.707.
    CImageF micro(1);
    micro.Init(CPoint(3, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            *micro.Pixel(x, y) = float(x);
    CImageF tilted(3);
    MicroTiltNorm(tilted, normals, micro);
    float const* centre = tilted.Pixel(1, 1);
    EXPECT_NEAR(centre[0], -std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(centre[1], 0.0f, 1e-6f);
    EXPECT_NEAR(centre[2], std::sqrt(0.5f), 1e-5f);
    EXPECT_EQ(tilted.Pixel(0, 1)[2], 1.0f);  // border copied

    // A row of four: pixel 0 walks 2 to the right inside region 1; pixel 2
    // would walk into region 2 and stays.
    CImageRGB const shading = Bytes(4, 1, {10, 10, 10, 20, 20, 20, 30, 30, 30, 40, 40, 40});
    CImageF const right = Normals({CVec3(1, 0, 0), CVec3(0, 0, 1), CVec3(1, 0, 0), CVec3(0, 0, 1)});
    CImageF walk(1), regions(1);
    walk.Init(CPoint(4, 1));
    regions.Init(CPoint(4, 1));
    // A walk of 0.25 covers two pixels, so 0.125 covers one, which would take pixel 2 to pixel 3
    // in region 2. Colours are pushed, not fetched: pixel 0's 10 lands on pixel 2 while pixel 0
    // still shows 10. Had it fetched from pixel 2, it would show 30.
    float const w[4] = {0.25f, 0, 0.125f, 0}, r[4] = {1, 1, 1, 2};
    std::copy(w, w + 4, walk.FBuf());
    std::copy(r, r + 4, regions.FBuf());
    CImageRGB walked;
    MicroWalk(walked, shading, right, walk, regions);
    EXPECT_EQ(std::vector<unsigned char>({walked.Bits()[0], walked.Bits()[3], walked.Bits()[6], walked.Bits()[9]}),
              (std::vector<unsigned char>{10, 20, 10, 40}));
}

// Pixel 0 averages 0 and 3, as nothing lies to its left, and pixel 1 averages 0, 3 and 6 to get 3.
// The call works in place, so pixel 1 must still see the old 0: with the new 1.5 it would come to
// 3.5. The radius of 40 runs far past the row and must be cut at its ends.
TEST(ServiceContractImage, SmoothingKeepsToItsRegionAndItsRadius)
{
    CImageF in(1), radius(1), regions(1);
    in.Init(CPoint(5, 1));
    radius.Init(CPoint(5, 1));
    regions.Init(CPoint(5, 1));
    float const v[5] = {0, 3, 6, 100, 100}, rad[5] = {1, 1, 0, 1, 40}, reg[5] = {1, 1, 1, 2, 2};
    std::copy(v, v + 5, in.FBuf());
    std::copy(rad, rad + 5, radius.FBuf());
    std::copy(reg, reg + 5, regions.FBuf());
    SmoothF(in, in, radius, regions);
    EXPECT_FLOAT_EQ(in.FBuf()[0], 1.5f);
    EXPECT_FLOAT_EQ(in.FBuf()[1], 3.0f);
    EXPECT_FLOAT_EQ(in.FBuf()[2], 6.0f);    // radius 0: kept
    EXPECT_FLOAT_EQ(in.FBuf()[3], 100.0f);  // region 1 never leaks in
    EXPECT_FLOAT_EQ(in.FBuf()[4], 100.0f);
}

} // namespace
