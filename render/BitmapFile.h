// The one reader of BMP and JPEG images, and the BMP and TGA writers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

class SGLTexture;

// Readers refuse images wider or taller than this.
constexpr int kMaxImageSide = 16384;
// A JPEG header may claim any size; decoding stops at this many pixels,
// those of a square of kMaxJpegSquare.
constexpr int kMaxJpegSquare = 8192;
constexpr int64_t kMaxJpegPixels = int64_t(kMaxJpegSquare) * kMaxJpegSquare;

// Why an image file gave no pixels, as the reader found it.
struct SImageReadFailure {
    enum EReason {
        NONE,             // read, or nothing tried yet
        NO_FILE,          // nothing of that name
        NOT_A_FILE,       // a folder or a device
        CANNOT_OPEN,      // there, but not to be read
        UNKNOWN_NAME,     // neither "*.bmp" nor "*.jpg"
        EMPTY,            // no bytes at all
        NOT_BMP,          // no "BM" signature
        BMP_BITS,         // value: bits per pixel other than 24
        BMP_COMPRESSED,   // value: the compression
        BMP_KIND,         // another header or plane count
        BMP_TOP_DOWN,     // rows stored top first
        NO_PIXELS,        // a width or height of 0 or less
        TOO_LARGE,        // width x height past the reader's caps
        CUT_SHORT,        // the file ends before its pixels do
        NOT_JPEG,         // no JPEG start marker
        JPEG_COMPONENTS,  // value: colour components other than 3
        DAMAGED,          // the JPEG decoder gave up
        NO_MEMORY,        // the pixels could not be held
    };
    EReason reason = NONE;
    bool jpeg = false;  // which reader it was
    long value = 0;
    long width = 0, height = 0;

    // What follows the file's name in a message: "is a grey-scale JPEG (1
    // component); Morva reads colour JPEG and 24-bit BMP images."
    std::string Text() const;
};

// An image file that was there but gave no pixels, and why.
struct SUnreadImage {
    std::string path;
    SImageReadFailure why;
};

// The sentence that tells the user an image was not read: `what` names the
// image ("The image", "The map"), the path follows in quotes, then the reason.
std::string UnreadImageText(char const* what, char const* path, SImageReadFailure const& failure);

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
    // Why the last read gave no data.
    SImageReadFailure const& GetFailure() const { return m_failure; }

    unsigned char* GetData() const { return m_pData; }
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    int32_t GetStride() const { return m_Stride; }
    // The 52 BMP header bytes after the "BM" signature of the last BMP read.
    unsigned char const* GetHeader() const { return m_Header; }

private:
    bool TakeBMP(unsigned char const* header, uint64_t fileSize, uint32_t& offset);
    bool DecodeJPG(std::FILE* file, unsigned char const* bytes, size_t size);
    // Opens path for reading; null, with the reason noted, when it cannot.
    std::FILE* Open(char const* path, bool jpeg);
    // Notes the reason, drops any pixels and returns false.
    bool Fail(SImageReadFailure::EReason reason, long value = 0);

    unsigned char* m_pData = nullptr;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Stride = 0;
    unsigned char m_Header[52] = {};
    SImageReadFailure m_failure;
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
