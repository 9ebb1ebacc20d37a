// Byte and float images and the per-pixel operations of the image inflation.
//
// Every operation is a free function taking its output first. It resizes the
// output to its input's size, does nothing when the input is empty, and traces
// an assertion and does nothing when channel counts or sizes do not fit.
#pragma once

#include "foundation/Vec.h"
#include "foundation/WinGeometry.h"

#include <cstddef>

struct SImageReadFailure;

// An image of fixed-size pixels stored row after row without padding. Row 0 is
// the first row of the source (the bottom row of a picture read from a file).
class CImage {
public:
    explicit CImage(int bytesPerPixel);
    CImage(CImage const& other);
    // Copies the pixels of an image with the same pixel size (see Copy).
    CImage& operator=(CImage const& other);
    virtual ~CImage();

    // Resizes; a new buffer is zero-filled. An unchanged size keeps the pixels.
    void Init(CPoint const& size);
    void Free();
    // Exchanges the pixels of two images with the same pixel size.
    void Swap(CImage& other);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    CPoint Size() const { return CPoint(m_width, m_height); }
    int BytesPerPixel() const { return m_bytesPerPixel; }
    int RowBytes() const { return m_rowBytes; }
    long PixelCount() const { return m_pixelCount; }
    bool HasPixels() const { return m_pixelCount > 0; }
    bool SameSize(CImage const& other) const
    {
        return m_width == other.m_width && m_height == other.m_height;
    }
    unsigned char* Bits() { return m_bits; }
    unsigned char const* Bits() const { return m_bits; }

    // Largest width or height Init accepts.
    static constexpr int kMaxSide = 32768;

protected:
    int m_width = 0;
    int m_height = 0;
    unsigned char* m_bits = nullptr;
    int m_bytesPerPixel;
    int m_rowBytes = 0;
    long m_pixelCount = 0;
};

// N floats per pixel.
class CImageF : public CImage {
public:
    explicit CImageF(int channels);
    CImageF(CImageF const& other) = default;
    // Channel counts are fixed: an image with another count is not copied.
    CImageF& operator=(CImageF const& other)
    {
        CImage::operator=(other);
        return *this;
    }

    int Channels() const { return m_channels; }
    float* FBuf() { return reinterpret_cast<float*>(m_bits); }
    float const* FBuf() const { return reinterpret_cast<float const*>(m_bits); }
    float* Pixel(int x, int y) { return FBuf() + (static_cast<std::size_t>(y) * m_width + x) * m_channels; }
    float const* Pixel(int x, int y) const
    {
        return FBuf() + (static_cast<std::size_t>(y) * m_width + x) * m_channels;
    }

    // The pixels as 3-float vectors; asserts three channels (null otherwise).
    CVec3* GetVec3();
    CVec3 const* GetVec3() const;

    // Bilinear sample of every channel into out (Channels() floats). The point
    // is clamped to the image; an empty image gives zeros.
    void TapF(float* out, float x, float y) const;

private:
    int m_channels;
};

template <int N>
class CImageFN : public CImageF {
public:
    CImageFN() : CImageF(N) {}
};

// Three bytes per pixel: red, green, blue.
class CImageRGB : public CImage {
public:
    CImageRGB() : CImage(3) {}

    // Reads a BMP or JPEG file, rows in file order (bottom row first). A file
    // that cannot be read leaves the image as it was and gives false, with
    // the reader's reason in why when it is given.
    bool LoadFile(char const* path, SImageReadFailure* why = nullptr);

    unsigned char* RBuf() { return m_bits; }
    unsigned char* GBuf() { return m_bits ? m_bits + 1 : nullptr; }
    unsigned char* BBuf() { return m_bits ? m_bits + 2 : nullptr; }
    unsigned char const* RBuf() const { return m_bits; }
    unsigned char const* GBuf() const { return m_bits ? m_bits + 1 : nullptr; }
    unsigned char const* BBuf() const { return m_bits ? m_bits + 2 : nullptr; }
};

// The eight span directions; entries 2k and 2k + 1 are opposite.
struct SSpanDir {
    int dx, dy;
    float length;
};
extern SSpanDir const gSpanDir[8];
// One step per pair of opposite span directions.
struct SArcDir {
    int dx, dy;
};
extern SArcDir const gArcDir[4];

// Resizes dst to src and copies the pixels; both must have the same pixel size.
void Copy(CImage& dst, CImage const& src);

// Red byte / 255 (1 channel).
void Col2F(CImageF& out, CImageRGB const& in);
// Each byte mapped to -1..1 (3 channels).
void Col2Vec(CImageF& out, CImageRGB const& in);
void Mult(CImageF& img, float k);
// 1 where the red byte is 129 or more, else 0 (1 channel).
void MakeRegionsV(CImageF& out, CImageRGB const& in);

// 1 on both pixels of every change of region value between neighbours.
void RegionBoundary(CImageF& out, CImageF const& regions);
// Distance from the region boundaries: 0.5 on them, growing by 1 per front.
void RegionChamfer(CImageF& out, CImageF const& regions);
// 8 channels: per direction of gSpanDir, the distance to the next region change.
void RegionSpans(CImageF& out, CImageF const& regions);
// Caps every channel of an 8-channel span image.
void ClampSpans(CImageF& spans, float max);

// Blackman-window smoothing along x then y with a per-pixel radius, at the
// pixels where mask > 0 (all pixels without a mask). out may be in.
void SmoothPatternF(CImageF& out, CImageF const& in, CImageF const& radius, CImageF const* mask);
// Makes the weight table cover radii 0..n (SmoothPatternF sizes it itself).
void AllocWeights(long n);
void ClearWeights();

// 4 channels: per direction pair, the position between the two region edges (-1..1).
void Spans2Arcs(CImageF& out, CImageF const& spans);
// Refits the arc coordinates along every line of each arc direction so that
// they meet the normals at the fixed pixels.
void RemapArcs(CImageF& out, CImageF const& arcs, CImageF const& normals, CImageF const& fixed);
// 3 channels: unit normals of the pseudo-sphere given by the arc coordinates.
void Arcs2Norm(CImageF& out, CImageF const& arcs);
// Sets the normal to (0, 0, 1) where the region value is 0.
void ClearRegionNorm(CImageF& normals, CImageF const& regions);
// 1 channel: height of a rounded profile from the spans, 0 outside the region.
void Spans2Height(CImageF& out, CImageF const& regions, CImageF const& scale, CImageF const& spans);

// Largest slope mismatch of the last RippleZ step.
extern float gMaxV;
// One step of a damped relaxation of the height field z towards the slopes of
// the normals, inside the mask. Border pixels of out are left as they were.
void RippleZ(CImageF& out, CImageF const& z, CImageF const& zPrevious, CImageF const& normals,
             CImageF const& mask);
// 1 channel: the source blurred by nine bilinear taps inside the region, 0
// outside; capped at maxHeight when capHeight is set.
void ChamferHeight(CImageF& out, CImageF const& regions, CImageF const& source, bool capHeight = false,
                   float maxHeight = 0.0f);

// The region of each pixel as its colour taken as one number (byte 0 ×
// 65536 + byte 1 × 256 + byte 2), so every colour is its own region.
void MakeRegions(CImageF& out, CImageRGB const& in);
// Clamps the 8 span channels to 32 where the region is 0 (outside).
void ClampRegionSpans(CImageF& spans, CImageF const& regions);
// Each pixel whose 3 × 3 neighbourhood lies inside the image and in its own
// region becomes the mean of those nine pixels; the others are copied.
void ErodeF(CImageF& out, CImageF const& in, CImageF const& regions);
// Unit normals (3 channels) of a height image (1 channel) from the height
// differences of each pixel's neighbours, taken within the image.
void Height2Norm(CImageF& out, CImageF const& height);
// Each normal averaged with its neighbours in the image and made unit again;
// a sum of zero length gives (0, 0, 1).
void SoftenNorm(CImageF& out, CImageF const& normals);
// Each interior normal tilted against the slope of the displacement image (1
// channel, the normals' size) measured across the normal's tangent plane;
// border pixels are copied.
void MicroTiltNorm(CImageF& out, CImageF const& normals, CImageF const& displacement);

// -- previews of the relief (ImagePreview.cpp) -------------------------------
// Byte images made from the float ones for showing a relief as it is built.
// out may be one of the inputs.

// The light the previews shade against: up and to the left of the viewer
// (row 0 is the bottom of the picture, so +y is up).
extern CVec3 const kPreviewLight;
// Per channel, a + b held at 255; a and b of one size.
void Add(CImageRGB& out, CImageRGB const& a, CImageRGB const& b);
// Per channel, a × b / 255; a and b of one size.
void Mult(CImageRGB& out, CImageRGB const& a, CImageRGB const& b);
// Grey diffuse shading of unit normals (3 channels): 255 × max(0, n · light).
void Light(CImageRGB& out, CImageF const& normals, CVec3 const& light = kPreviewLight);
// Grey highlight of unit normals for a viewer on +z: 255 × max(0, n · h)^32,
// with h halfway between the light and the viewer.
void Spec(CImageRGB& out, CImageF const& normals, CVec3 const& light = kPreviewLight);
// Channel 0 in false colour over its range: lowest blue, then cyan, green,
// yellow, highest red. A flat or non-finite image shows blue.
void ColourF(CImageRGB& out, CImageF const& in);
// Each normal's colour read from a light image used as a sphere map: x and y
// of the normal from -1..1 across its width and height.
void LightMap(CImageRGB& out, CImageF const& normals, CImageRGB const& light);
// The shading with each pixel of a region (regions > 0) moved along its
// normal's x and y by its displacement, landing only inside its own region.
void MicroWalk(CImageRGB& out, CImageRGB const& shading, CImageF const& normals, CImageF const& micro,
               CImageF const& regions);
// Box blur, along x then along y, whose half-width at each pixel is its
// radius value (0 to 32), over the pixels of the same region only.
void SmoothF(CImageF& out, CImageF const& in, CImageF const& radius, CImageF const& regions);
