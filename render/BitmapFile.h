// The one reader of BMP and JPEG images, and the BMP and TGA writers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

class SGLTexture;

// Readers refuse images wider or taller than this.
constexpr int kMaxImageSide = 16384;
// A JPEG header may claim any size; decoding stops at this many pixels.
constexpr int64_t kMaxJpegPixels = int64_t(8192) * 8192;

// The pixels of one image file: 3 bytes per pixel (blue, green, red), rows
// from the bottom of the picture to the top, each row GetStride() bytes after
// the one before it. A failed read leaves no data.
class CBitmapFile {
public:
    CBitmapFile();
    explicit CBitmapFile(char const* path);
    ~CBitmapFile();
    CBitmapFile(CBitmapFile const&) = delete;
    CBitmapFile& operator=(CBitmapFile const&) = delete;

    // Reads a file named "*.bmp" or "*.jpg" (any case); any other name, and
    // any file that is not a plain 24-bit BMP or a colour JPEG, gives no data.
    // Returns whether pixels were read.
    bool Init(char const* path);
    bool InitBMP(char const* path);
    bool InitJPG(char const* path);
    // The same readers over bytes already in memory.
    bool InitBMPMemory(unsigned char const* bytes, size_t size);
    bool InitJPGMemory(unsigned char const* bytes, size_t size);

    void Free();

    unsigned char* GetData() const { return m_pData; }
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    int32_t GetStride() const { return m_Stride; }
    // The 52 BMP header bytes after the "BM" signature of the last BMP read.
    unsigned char const* GetHeader() const { return m_Header; }

private:
    bool TakeBMP(unsigned char const* header, uint64_t fileSize, uint32_t& offset);
    bool DecodeJPG(std::FILE* file, unsigned char const* bytes, size_t size);

    unsigned char* m_pData = nullptr;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Stride = 0;
    unsigned char m_Header[52] = {};
};

// Bytes in one BMP pixel row: width × 3 rounded up to a multiple of 4.
inline int32_t BmpRowBytes(int32_t width) { return (width * 3 + 3) & ~3; }

// Fills the 54-byte header of a 24-bit, uncompressed, bottom-up BMP.
void InitBmpHeader(unsigned char* header, long width, long height);

// Writes a 24-bit BMP. `pixels` holds rows of blue, green, red, the bottom row
// first, `stride` bytes apart (the layout CBitmapFile reads). False when the
// file cannot be written.
bool WriteBMP(char const* path, unsigned char const* pixels, int width, int height, int stride);

// Writes a 32-bit TGA with alpha. `pixels` holds width × height 4-byte pixels
// (blue, green, red, alpha), the first row the top of the picture. False when
// the file cannot be written.
bool WriteTGA(char const* path, unsigned char* pixels, int width, int height);

// No bump textures are made: always null.
SGLTexture* CreateBumpMap(SGLTexture* texture);
