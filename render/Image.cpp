/*
 * Holds the pixel buffers of byte and float images, fills them from picture files, samples them
 * and turns bytes into floats. Init, Free and Swap change a buffer together with its sizes and
 * pixel count, so a count of zero goes with a null buffer. The conversions call Init on their
 * output and then write every pixel, since Init keeps the old pixels when the size is unchanged.
 */
#include "render/Image.h"

#include "foundation/LargeMemory.h"
#include "foundation/Trace.h"
#include "render/BitmapFile.h"

#include <cmath>
#include <cstring>
#include <utility>

SSpanDir const gSpanDir[8] = {
    {1, 0, 1.0f},         {-1, 0, 1.0f},        {0, 1, 1.0f},          {0, -1, 1.0f},
    {1, 1, 1.41421356f},  {-1, -1, 1.41421356f}, {-1, 1, 1.41421356f}, {1, -1, 1.41421356f},
};
// Entry k is the step of gSpanDir[2k], so the two tables must keep the same order.
SArcDir const gArcDir[4] = {{1, 0}, {0, 1}, {1, 1}, {-1, 1}};

static_assert(sizeof(CVec3) == 3 * sizeof(float), "GetVec3 views the floats as vectors");

namespace {

// Beyond this a request is a bad size, not an image.
constexpr std::size_t kMaxImageBytes = std::size_t(1) << 31;

}  // namespace

CImage::CImage(int bytesPerPixel) : m_bytesPerPixel(bytesPerPixel > 0 ? bytesPerPixel : 1)
{
    SASSERT(bytesPerPixel > 0);
}

CImage::CImage(CImage const& other) : m_bytesPerPixel(other.m_bytesPerPixel)
{
    Copy(*this, other);
}

CImage& CImage::operator=(CImage const& other)
{
    // An empty source changes nothing: the target keeps its pixels.
    if (this != &other)
        Copy(*this, other);
    return *this;
}

CImage::~CImage()
{
    delete[] m_bits;
}

void CImage::Init(CPoint const& size)
{
    if (size.x == m_width && size.y == m_height)
        return;
    // Freed before the size is checked, so a refused size leaves the image empty rather than with
    // its old pixels.
    Free();
    if (size.x <= 0 || size.y <= 0)
        return;
    if (!SCHECK(size.x <= kMaxSide && size.y <= kMaxSide))
        return;
    std::size_t bytes = std::size_t(size.x) * std::size_t(size.y) * std::size_t(m_bytesPerPixel);
    // The side limit alone still admits 32768 × 32768 pixels, which at 4 bytes each would be 2^32
    // bytes and is refused here.
    if (!SCHECK(bytes <= kMaxImageBytes))
        return;
    // Zero-filled, so pixels an operation leaves alone never hold stale memory.
    m_bits = new unsigned char[bytes];
    AdviseHugePages(m_bits, bytes);
    std::memset(m_bits, 0, bytes);
    // Set only once the buffer exists: if new throws, the image stays empty and consistent.
    m_width = int(size.x);
    m_height = int(size.y);
    m_rowBytes = m_width * m_bytesPerPixel;
    m_pixelCount = long(m_width) * m_height;
}

void CImage::Free()
{
    delete[] m_bits;
    m_bits = nullptr;
    m_width = m_height = 0;
    m_rowBytes = 0;
    m_pixelCount = 0;
}

void CImage::Swap(CImage& other)
{
    // The pixel size stays with each object, so a buffer of another pixel size would not fit its
    // new owner.
    if (!SCHECK(m_bytesPerPixel == other.m_bytesPerPixel))
        return;
    std::swap(m_width, other.m_width);
    std::swap(m_height, other.m_height);
    std::swap(m_bits, other.m_bits);
    std::swap(m_rowBytes, other.m_rowBytes);
    std::swap(m_pixelCount, other.m_pixelCount);
}

CImageF::CImageF(int channels) : CImage(4 * (channels > 0 ? channels : 1)), m_channels(channels > 0 ? channels : 1)
{
}

CVec3* CImageF::GetVec3()
{
    if (!SCHECK(m_channels == 3))
        return nullptr;
    // A view into the buffer, not a copy: it dangles once Init resizes or Free is called, and
    // after Swap it shows the other image's pixels.
    return reinterpret_cast<CVec3*>(m_bits);
}

CVec3 const* CImageF::GetVec3() const
{
    return const_cast<CImageF*>(this)->GetVec3();
}

void CImageF::TapF(float* out, float x, float y) const
{
    if (!HasPixels()) {
        for (int c = 0; c < m_channels; ++c)
            out[c] = 0.0f;
        return;
    }
    // Clamped into the image; a one-pixel side samples its only pixel twice.
    auto axis = [](float v, int size, int& i0, int& i1, float& f) {
        float top = float(size - 1);
        v = v > 0.0f ? (v < top ? v : top) : 0.0f;  // NaN goes to 0
        int i = int(std::floor(v));
        // The far edge uses the last pair with full weight on its second pixel: size 4 and v = 3
        // give i = 2 and f = 1, so i + 1 stays inside.
        if (i > size - 2)
            i = size > 1 ? size - 2 : 0;
        i0 = i;
        i1 = size > 1 ? i + 1 : i;
        f = size > 1 ? v - float(i) : 0.0f;
    };
    int x0, x1, y0, y1;
    float fx, fy;
    axis(x, m_width, x0, x1, fx);
    axis(y, m_height, y0, y1, fy);
    float const* p00 = Pixel(x0, y0);
    float const* p10 = Pixel(x1, y0);
    float const* p01 = Pixel(x0, y1);
    float const* p11 = Pixel(x1, y1);
    for (int c = 0; c < m_channels; ++c)
        out[c] = ((1.0f - fx) * p00[c] + fx * p10[c]) * (1.0f - fy) + ((1.0f - fx) * p01[c] + fx * p11[c]) * fy;
}

bool CImageRGB::LoadFile(char const* path, SImageReadFailure* why)
{
    CBitmapFile file;
    bool const read = file.Init(path) && file.GetData();
    if (why)
        *why = file.GetFailure();
    if (!read)
        return false;
    int const w = file.GetWidth();
    int const h = file.GetHeight();
    CImageRGB loaded;
    loaded.Init(CPoint(w, h));
    if (!loaded.HasPixels()) {
        if (why)
            why->reason = SImageReadFailure::NO_MEMORY;
        return false;
    }
    for (int y = 0; y < h; ++y) {
        // Source rows step by the file's own stride, while the image's rows are packed.
        unsigned char const* src = file.GetData() + std::size_t(y) * std::size_t(file.GetStride());
        unsigned char* dst = loaded.m_bits + std::size_t(y) * std::size_t(loaded.m_rowBytes);
        // The file holds blue, green, red.
        for (int x = 0; x < w; ++x, src += 3, dst += 3) {
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
        }
    }
    // Only the buffers change hands; the old pixels are freed with loaded.
    Swap(loaded);
    return true;
}

void Copy(CImage& dst, CImage const& src)
{
    if (&dst == &src || !src.HasPixels())
        return;
    if (!SCHECK(dst.BytesPerPixel() == src.BytesPerPixel()))
        return;
    dst.Init(src.Size());
    if (!dst.SameSize(src))
        return;
    std::memcpy(dst.Bits(), src.Bits(), std::size_t(src.PixelCount()) * std::size_t(src.BytesPerPixel()));
}

void Col2F(CImageF& out, CImageRGB const& in)
{
    if (!in.HasPixels() || !SCHECK(out.Channels() == 1))
        return;
    out.Init(in.Size());
    float* o = out.FBuf();
    unsigned char const* p = in.Bits();
    for (long i = 0, n = in.PixelCount(); i < n; ++i, p += 3)
        o[i] = float(p[0]) / 255.0f;
}

void Col2Vec(CImageF& out, CImageRGB const& in)
{
    if (!in.HasPixels() || !SCHECK(out.Channels() == 3))
        return;
    out.Init(in.Size());
    float* o = out.FBuf();
    unsigned char const* p = in.Bits();
    // Both sides hold three values per pixel, so one counter serves both. 0 gives -1 and 255 gives
    // 1, but no byte gives exactly 0: 127 and 128 fall about 0.004 to either side.
    for (long i = 0, n = in.PixelCount() * 3; i < n; ++i)
        o[i] = float(p[i]) * (2.0f / 255.0f) - 1.0f;
}

void Mult(CImageF& img, float k)
{
    float* p = img.FBuf();
    for (long i = 0, n = img.PixelCount() * img.Channels(); i < n; ++i)
        p[i] *= k;
}

void MakeRegionsV(CImageF& out, CImageRGB const& in)
{
    if (!in.HasPixels() || !SCHECK(out.Channels() == 1))
        return;
    out.Init(in.Size());
    float* o = out.FBuf();
    unsigned char const* p = in.Bits();
    // The step of 3 skips green and blue, so a pure blue pixel gets 0 just as black does.
    for (long i = 0, n = in.PixelCount(); i < n; ++i, p += 3)
        o[i] = p[0] >= 129 ? 1.0f : 0.0f;
}
