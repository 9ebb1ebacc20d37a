/*
 * Reads BMP and JPEG pictures, from a path or from bytes in memory, into one malloc'ed block of
 * 3-byte blue, green, red pixels with the bottom row first, and writes BMP and TGA files. A read
 * frees the previous picture, checks the header against the size limits, sets the size fields, and
 * then fills the block. A refused read ends in Fail, which leaves the object without pixels and
 * records the reason that Text later words. JPEG errors reach the same end by a jump out of
 * libjpeg back into DecodeJPG.
 */
#include "render/BitmapFile.h"

#include "foundation/SFile.h"
#include "foundation/Trace.h"

#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <utility>

#include <jpeglib.h>
#include <jerror.h>

namespace {

// The bytes are joined by shifts, low byte first, so neither the machine's byte order nor the
// alignment of p matters: 18 00 (hex) gives 24.
uint16_t Get16(unsigned char const* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Get32(unsigned char const* p)
{
    // Each byte is widened before its shift; as an int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
// Keeps the low 16 bits of v and drops the rest, so the caller must bound the value first, as
// WriteTGA does with 0xFFFF.
void Put16(unsigned char* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void Put32(unsigned char* p, uint32_t v)
{
    // Byte i takes bits 8*i and up: 54 is stored as 36 00 00 00 (hex).
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// Whether the path's last four characters are `ext` (lower case, with the dot).
bool HasExtension(char const* path, char const* ext)
{
    // The length is checked first because the loop indexes back from the end; a path that is
    // nothing but ".bmp" still matches.
    size_t n = std::strlen(path);
    if (n < 4)
        return false;
    // tolower is undefined for negative values, which a plain char can hold for non-ASCII names,
    // hence the cast.
    for (int i = 0; i < 4; ++i)
        if (std::tolower(static_cast<unsigned char>(path[n - 4 + i])) != ext[i])
            return false;
    return true;
}

// A 14-byte file header followed by a 40-byte info header.
constexpr int kBmpHeaderBytes = 54;

// Told after every refusal of a kind of file, so the user knows what to bring.
char const kWhatIsRead[] = "Morva reads colour JPEG and 24-bit BMP images.";

// Why fewer bytes than a BMP header hold are no image.
SImageReadFailure::EReason ShortBmpReason(unsigned char const* bytes, size_t size)
{
    // Tested before any byte is read: bytes may be null, or a buffer nothing was read into, when
    // size is 0.
    if (size == 0)
        return SImageReadFailure::EMPTY;
    if (size >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
        return SImageReadFailure::CUT_SHORT;
    return SImageReadFailure::NOT_BMP;
}

// Closes the file on each way out of a reader. It accepts null, which is what Open returns on a
// refusal.
struct FileCloser {
    FILE* f;
    ~FileCloser()
    {
        if (f)
            std::fclose(f);
    }
};

} // namespace

// Gives the end of a sentence whose subject UnreadImageText puts in front. What value means
// depends on the reason: a folder flag, the bits per pixel or the number of colour components.
std::string SImageReadFailure::Text() const
{
    std::string const read = kWhatIsRead;
    switch (reason) {
    case NONE:
        break;
    case NO_FILE:
        return "does not exist.";
    case NOT_A_FILE:
        return value ? "is a folder, not an image file." : "is a device or a pipe, not an image file.";
    case CANNOT_OPEN:
        return "could not be opened: Morva may not read it.";
    case UNKNOWN_NAME:
        return "is named neither \"*.jpg\" nor \"*.bmp\"; Morva reads colour JPEG (\"*.jpg\") and 24-bit BMP "
               "(\"*.bmp\") images.";
    case EMPTY:
        return "is empty.";
    case NOT_BMP:
        return "is not a BMP image, although its name ends in \".bmp\"; " + read;
    case BMP_BITS:
        return "is a BMP of " + std::to_string(value) + (value == 1 ? " bit" : " bits") + " per pixel; " + read;
    case BMP_COMPRESSED:
        return "is a compressed BMP; " + read;
    case BMP_KIND:
        return "is a BMP of a kind Morva does not read; " + read;
    case BMP_TOP_DOWN:
        return "is a top-down BMP; Morva reads colour JPEG and bottom-up 24-bit BMP images.";
    case NO_PIXELS:
        return "holds no pixels.";
    case TOO_LARGE: {
        // The size is named only when both sides are known. When libjpeg itself refuses an image
        // as too big, no width or height is recorded, and the bracket is left out.
        std::string size = width > 0 && height > 0
                               ? " (" + std::to_string(width) + " x " + std::to_string(height) + " pixels)"
                               : std::string();
        std::string const square = std::to_string(kMaxJpegSquare);
        return "is too large" + size + "; Morva reads images of at most " + std::to_string(kMaxImageSide) +
               " pixels on a side, and JPEG images of at most " + square + " x " + square + " pixels in all.";
    }
    case CUT_SHORT:
        return "is cut short: the file ends before its pixels do.";
    case NOT_JPEG:
        return "is not a JPEG image, although its name ends in \".jpg\"; " + read;
    case JPEG_COMPONENTS:
        if (value == 1)
            return "is a grey-scale JPEG (1 component); " + read;
        if (value == 4)
            return "is a CMYK JPEG (4 components); " + read;
        return "is a JPEG of " + std::to_string(value) + " colour components; " + read;
    case DAMAGED:
        return jpeg ? "is damaged: its JPEG data could not be decoded."
                    : "is damaged: its BMP header does not hold together.";
    case NO_MEMORY:
        return "is too large to hold in memory.";
    }
    return "could not be read.";
}

std::string UnreadImageText(char const* what, char const* path, SImageReadFailure const& failure)
{
    return std::string(what) + " \"" + (path ? path : "") + "\" " + failure.Text();
}

CBitmapFile::CBitmapFile() = default;

CBitmapFile::CBitmapFile(char const* path)
{
    // With a null or empty path Init is not run and nothing is refused; calling Init with the same
    // path would record a failure.
    if (path && *path)
        Init(path);
}

CBitmapFile::~CBitmapFile() { Free(); }

// Also zeroes the size fields, so no size outlives its pixels. Repeating it is harmless, and the
// recorded failure is kept, which lets Fail call it.
void CBitmapFile::Free()
{
    std::free(m_pData);
    m_pData = nullptr;
    m_Width = m_Height = m_Stride = 0;
}

bool CBitmapFile::Init(char const* path)
{
    Free();
    m_failure = SImageReadFailure();
    if (!path)
        return Fail(SImageReadFailure::NO_FILE);
    // The name alone picks the decoder, not the content. Only the last four characters count, in
    // either case: "A.JPG" is read as JPEG, while "a.jpeg" is an unknown name.
    if (HasExtension(path, ".bmp"))
        return InitBMP(path);
    if (HasExtension(path, ".jpg"))
        return InitJPG(path);
    return Fail(SImageReadFailure::UNKNOWN_NAME);
}

// Returns false so that a reader can return its result directly. It sets the reason and value
// only: the jpeg flag, width and height noted beforehand stay for Text.
bool CBitmapFile::Fail(SImageReadFailure::EReason reason, long value)
{
    Free();
    m_failure.reason = reason;
    m_failure.value = value;
    return false;
}

std::FILE* CBitmapFile::Open(char const* path, bool jpeg)
{
    m_failure = SImageReadFailure();
    m_failure.jpeg = jpeg;
    if (std::FILE* file = S_fopen(path, "rb"))
        return file;
    // The file layer takes only regular files and says not why it refused.
    struct stat st;
    // Run only after the open was refused, to find out why. The order matters: the path must exist
    // before its kind can be judged, and a regular file that still would not open is left as
    // unreadable.
    if (::stat(S_ResolvePathCase(path, false).c_str(), &st) != 0)
        Fail(SImageReadFailure::NO_FILE);
    else if (!S_ISREG(st.st_mode))
        Fail(SImageReadFailure::NOT_A_FILE, S_ISDIR(st.st_mode) ? 1 : 0);
    else
        Fail(SImageReadFailure::CANNOT_OPEN);
    return nullptr;
}

// Checks a BMP header (all 54 bytes, signature first) against the file size,
// and on success sets the size fields and gives the offset of the pixels.
bool CBitmapFile::TakeBMP(unsigned char const* h, uint64_t fileSize, uint32_t& offset)
{
    if (h[0] != 'B' || h[1] != 'M') {
        CX_Trace("BMP: no BM signature");
        return Fail(SImageReadFailure::NOT_BMP);
    }
    // The copy starts after the two signature bytes. It is made before the remaining checks, so a
    // file refused below has already replaced m_Header.
    std::memcpy(m_Header, h + 2, sizeof m_Header);
    // Counted from the start of the file, signature included.
    offset = Get32(h + 10);
    uint32_t infoSize = Get32(h + 14);
    // Width and height are signed; a negative height is a top-down file.
    int64_t width = int32_t(Get32(h + 18));
    // The cast to int32_t brings out the sign before widening: 9C FF FF FF (hex) is -100, not
    // 4294967196.
    int64_t height = int32_t(Get32(h + 22));
    uint16_t planes = Get16(h + 26);
    uint16_t bits = Get16(h + 28);
    uint32_t compression = Get32(h + 30);
    // A longer info header is accepted as long as these fields agree; its extra bytes are passed
    // over because the pixels are found by offset.
    if (infoSize < 40 || planes != 1 || bits != 24 || compression != 0) {
        CX_Trace("BMP: not a plain 24-bit file (info %u, planes %u, bits %u, compression %u)",
                 unsigned(infoSize), unsigned(planes), unsigned(bits), unsigned(compression));
        // Reported from the most basic mismatch down, so a compressed 8-bit file is told as 8 bits
        // per pixel, not as compressed.
        if (infoSize < 40 || planes != 1)
            return Fail(SImageReadFailure::BMP_KIND);
        if (bits != 24)
            return Fail(SImageReadFailure::BMP_BITS, bits);
        return Fail(SImageReadFailure::BMP_COMPRESSED, long(compression));
    }
    if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide) {
        CX_Trace("BMP: unsupported size %lld x %lld", (long long)width, (long long)height);
        // Noted before Fail, which keeps them, so that Text can name the size.
        m_failure.width = long(width);
        m_failure.height = long(height);
        if (width < 1 || height == 0)
            return Fail(SImageReadFailure::NO_PIXELS);
        return Fail(height < 0 ? SImageReadFailure::BMP_TOP_DOWN : SImageReadFailure::TOO_LARGE);
    }
    // A row in the file is padded to a multiple of four bytes: 5 pixels take 15 bytes and a stride
    // of 16.
    int32_t stride = BmpRowBytes(int32_t(width));
    // The sums are made in 64 bits so that a huge offset cannot wrap round and seem to fit. A 5 x
    // 2 image at offset 54 needs 54 + 16 * 2 = 86 bytes, the last row's padding included; bytes
    // beyond that are allowed.
    if (uint64_t(offset) < 14 + uint64_t(infoSize) ||
        uint64_t(offset) + uint64_t(stride) * uint64_t(height) > fileSize) {
        CX_Trace("BMP: pixel rows do not fit the file (offset %u, %lld x %lld)", unsigned(offset),
                 (long long)width, (long long)height);
        // Pixels said to start inside the header are a damaged header.
        return Fail(uint64_t(offset) < 14 + uint64_t(infoSize) ? SImageReadFailure::DAMAGED
                                                                : SImageReadFailure::CUT_SHORT);
    }
    // Set only once every check has passed; the readers size their buffer from these fields.
    m_Width = int32_t(width);
    m_Height = int32_t(height);
    m_Stride = stride;
    return true;
}

bool CBitmapFile::InitBMP(char const* path)
{
    Free();
    FileCloser file{Open(path, false)};
    if (!file.f)
        return false;
    unsigned char header[kBmpHeaderBytes];
    uint32_t offset = 0;
    long fileSize = -1;
    if (std::fseek(file.f, 0, SEEK_END) == 0)
        fileSize = std::ftell(file.f);
    size_t got = 0;
    // The read is tried only after the seek back to the start. If a seek fails, got stays 0 and
    // ShortBmpReason never looks at the unfilled header.
    if (fileSize < 0 || std::fseek(file.f, 0, SEEK_SET) != 0 ||
        (got = std::fread(header, 1, sizeof header, file.f)) != sizeof header) {
        CX_Trace("BMP: cannot read the header of %s", path);
        return Fail(ShortBmpReason(header, got));
    }
    // TakeBMP has already recorded its reason.
    if (!TakeBMP(header, uint64_t(fileSize), offset))
        return false;
    if (std::fseek(file.f, long(offset), SEEK_SET) != 0)
        return Fail(SImageReadFailure::CUT_SHORT);
    size_t bytes = size_t(m_Stride) * size_t(m_Height);
    // The rows are kept as they lie in the file, bottom row first and with their padding, so a
    // single read fills the block.
    m_pData = static_cast<unsigned char*>(std::malloc(bytes));
    if (!m_pData)
        return Fail(SImageReadFailure::NO_MEMORY);
    if (std::fread(m_pData, 1, bytes, file.f) != bytes) {
        CX_Trace("BMP: short read in %s", path);
        return Fail(SImageReadFailure::CUT_SHORT);
    }
    return true;
}

// Goes the way of InitBMP without a file. The pixels are copied, so the caller keeps its bytes and
// may free them afterwards.
bool CBitmapFile::InitBMPMemory(unsigned char const* bytes, size_t size)
{
    Free();
    m_failure = SImageReadFailure();
    uint32_t offset = 0;
    if (!bytes || size < size_t(kBmpHeaderBytes))
        return Fail(ShortBmpReason(bytes, bytes ? size : 0));
    if (!TakeBMP(bytes, size, offset))
        return false;
    size_t n = size_t(m_Stride) * size_t(m_Height);
    m_pData = static_cast<unsigned char*>(std::malloc(n));
    if (!m_pData)
        return Fail(SImageReadFailure::NO_MEMORY);
    // In bounds because TakeBMP checked offset plus all rows against size.
    std::memcpy(m_pData, bytes + offset, n);
    return true;
}

// JPEG decoding. libjpeg's own error handler ends the process; this one jumps
// back to the reader, which then fails with no data.
namespace {

// libjpeg hands its callbacks a pointer to mgr, which they cast back to the whole struct; mgr must
// therefore stay the first member.
struct JpegError {
    jpeg_error_mgr mgr;
    // Filled by setjmp in DecodeJPG and usable only while that call is running.
    jmp_buf jump;
    // The source ran out; the decoder goes on as if the end marker came.
    bool ended = false;
};

// libjpeg requires that error_exit does not return. The jump runs no destructors, so the functions
// it leaves must hold no object that needs one.
[[noreturn]] void JpegErrorExit(j_common_ptr info)
{
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    CX_Trace("JPEG: %s", text);
    longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// Why the decoder gave up, in the reader's terms.
SImageReadFailure::EReason JpegReason(JpegError const& error)
{
    // Whatever goes wrong after the bytes ran out comes of the missing rest.
    if (error.ended)
        return SImageReadFailure::CUT_SHORT;
    // The code of the last message libjpeg raised. Codes not listed here count as damage.
    switch (error.mgr.msg_code) {
    case JERR_NO_SOI:
        return SImageReadFailure::NOT_JPEG;
    // Comes from an empty file; empty bytes in memory are refused before decoding starts.
    case JERR_INPUT_EMPTY:
        return SImageReadFailure::EMPTY;
    case JERR_EMPTY_IMAGE:
        return SImageReadFailure::NO_PIXELS;
    case JERR_IMAGE_TOO_BIG:
        return SImageReadFailure::TOO_LARGE;
    case JERR_OUT_OF_MEMORY:
        return SImageReadFailure::NO_MEMORY;
    default:
        return SImageReadFailure::DAMAGED;
    }
}

void JpegMessage(j_common_ptr info, int level)
{
    // Negative levels are warnings about the data, the others mere tracing. A warning not handled
    // below is ignored and decoding goes on.
    if (level >= 0)
        return;
    auto* error = reinterpret_cast<JpegError*>(info->err);
    // Running out of bytes is fine when every scanline already arrived (only
    // the end marker is missing); the decoder reads ahead, so that is only
    // known when it next needs bits it cannot have. A file that ends inside
    // its scan data would decode as grey padding: refuse it instead.
    if (info->err->msg_code == JWRN_JPEG_EOF) {
        // The warning may come again at each refill past the end, so it is traced once.
        if (!error->ended)
            CX_Trace("JPEG: the file ends without its end marker");
        error->ended = true;
    } else if (info->err->msg_code == JWRN_HIT_MARKER && error->ended) {
        // The decoder wants more bits but stands at the end marker supplied for the missing rest.
        // Without ended, the same warning comes from a marker inside the data and is let pass.
        JpegErrorExit(info);
    }
}

} // namespace

bool CBitmapFile::InitJPG(char const* path)
{
    Free();
    // An error jump lands in DecodeJPG, below this function, so the file is still closed on the
    // way out.
    FileCloser file{Open(path, true)};
    if (!file.f)
        return false;
    return DecodeJPG(file.f, nullptr, 0);
}

bool CBitmapFile::InitJPGMemory(unsigned char const* bytes, size_t size)
{
    Free();
    m_failure = SImageReadFailure();
    // Set here because Open, which does it for files, is not used; Text words damage by this flag.
    m_failure.jpeg = true;
    if (!bytes || size == 0)
        return Fail(SImageReadFailure::EMPTY);
    return DecodeJPG(nullptr, bytes, size);
}

// Decodes from `file` when it is set, else from the bytes in memory.
bool CBitmapFile::DecodeJPG(std::FILE* file, unsigned char const* bytes, size_t size)
{
    jpeg_decompress_struct info;
    JpegError error;
    // The handlers must be in place before the decoder is created, since creating it can already
    // raise an error.
    info.err = jpeg_std_error(&error.mgr);
    error.mgr.error_exit = JpegErrorExit;
    error.mgr.emit_message = JpegMessage;
    // Gives 0 when set and 1 when JpegErrorExit jumps here. A half-filled block is still reached
    // through the member m_pData, which Fail frees; a local pointer changed since the setjmp could
    // not be relied on.
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return Fail(JpegReason(error));
    }
    jpeg_create_decompress(&info);
    if (file)
        jpeg_stdio_src(&info, file);
    else
        jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
    // TRUE makes a stream that holds only tables an error, so the return value needs no check.
    jpeg_read_header(&info, TRUE);
    if (info.num_components != 3) {
        CX_Trace("JPEG: %d colour components, only 3 are read", info.num_components);
        jpeg_destroy_decompress(&info);
        return Fail(SImageReadFailure::JPEG_COMPONENTS, info.num_components);
    }
#ifdef JCS_EXTENSIONS
    // The decoder can write blue, green, red itself, sparing a pass over the pixels.
    info.out_color_space = JCS_EXT_BGR;
    bool const swap = false;
#else
    info.out_color_space = JCS_RGB;
    bool const swap = true;
#endif
    // Tested before decompression starts, which is when libjpeg allocates its large working
    // buffers. The product is made in 64 bits, and an image within both side limits can still
    // exceed the pixel total.
    if (int64_t(info.image_width) * int64_t(info.image_height) > kMaxJpegPixels ||
        info.image_width > unsigned(kMaxImageSide) || info.image_height > unsigned(kMaxImageSide)) {
        CX_Trace("JPEG: image of %u x %u is too large", unsigned(info.image_width),
                 unsigned(info.image_height));
        m_failure.width = long(info.image_width);
        m_failure.height = long(info.image_height);
        jpeg_destroy_decompress(&info);
        return Fail(SImageReadFailure::TOO_LARGE);
    }
    jpeg_start_decompress(&info);
    if (info.output_components != 3 || info.output_width == 0 || info.output_height == 0) {
        jpeg_destroy_decompress(&info);
        return Fail(info.output_components != 3 ? SImageReadFailure::JPEG_COMPONENTS : SImageReadFailure::NO_PIXELS,
                    info.output_components);
    }
    m_Width = int32_t(info.output_width);
    m_Height = int32_t(info.output_height);
    // Unlike a BMP's, these rows have no padding: 5 pixels give 15 bytes, not 16. Code that walks
    // the pixels must step by m_Stride.
    m_Stride = m_Width * 3;
    m_pData = static_cast<unsigned char*>(std::malloc(size_t(m_Stride) * size_t(m_Height)));
    if (!m_pData) {
        jpeg_destroy_decompress(&info);
        return Fail(SImageReadFailure::NO_MEMORY);
    }
    // The first scanline is the top of the picture: store it as the last row.
    while (info.output_scanline < info.output_height) {
        // With a height of 4, scanline 0 goes to row 3 and scanline 3 to row 0.
        JSAMPROW row = m_pData + size_t(m_Height - 1 - int32_t(info.output_scanline)) * size_t(m_Stride);
        // A call that yields no line would not advance output_scanline, and the loop would never
        // end.
        if (jpeg_read_scanlines(&info, &row, 1) != 1)
            break;
        if (swap)
            for (int32_t x = 0; x < m_Width; ++x)
                std::swap(row[3 * x], row[3 * x + 2]);
    }
    // jpeg_finish_decompress raises an error if scanlines are left unread, so it is called only
    // for a complete image.
    bool complete = info.output_scanline == info.output_height;
    if (complete)
        jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    if (!complete)
        return Fail(SImageReadFailure::CUT_SHORT);
    return true;
}

// Copies a fixed 24-bit header and overwrites the sizes, so the template's 1280 x 960 never
// reaches the caller. header must have room for 54 bytes, and nothing is checked here. For 5 x 2
// the image size is 16 * 2 = 32 and the file size 86.
void InitBmpHeader(unsigned char* header, long width, long height)
{
    static unsigned char const kTemplate[kBmpHeaderBytes] = {
        'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,           // file header
        40, 0, 0, 0, 0x00, 0x05, 0, 0, 0xC0, 0x03, 0, 0,        // size, 1280 x 960
        1, 0, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0,                    // planes, bits, compression, image size
        0xC4, 0x0E, 0, 0, 0xC4, 0x0E, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::memcpy(header, kTemplate, kBmpHeaderBytes);
    uint32_t imageSize = uint32_t(BmpRowBytes(int32_t(width))) * uint32_t(height);
    Put32(header + 2, kBmpHeaderBytes + imageSize);
    Put32(header + 18, uint32_t(width));
    Put32(header + 22, uint32_t(height));
    Put32(header + 34, imageSize);
}

// Writes the rows in the order given, so the first one must be the bottom of the picture, as
// CBitmapFile stores it. stride may be larger than a packed row; what lies beyond the pixels is
// skipped and the file gets its own padding.
bool WriteBMP(char const* path, unsigned char const* pixels, int width, int height, int stride)
{
    if (!path || !pixels || width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide ||
        stride < width * 3)
        return false;
    FILE* f = std::fopen(path, "wb");
    if (!f) {
        CX_Trace("BMP: cannot write %s", path);
        return false;
    }
    unsigned char header[kBmpHeaderBytes];
    InitBmpHeader(header, width, height);
    bool ok = std::fwrite(header, 1, sizeof header, f) == sizeof header;
    int32_t rowBytes = BmpRowBytes(width);
    // Three bytes are the most a row can need: a width of 5 takes 1, and a width of 4 takes none,
    // where fwrite returns the 0 it is compared with.
    unsigned char const pad[3] = {0, 0, 0};
    for (int y = 0; ok && y < height; ++y) {
        ok = std::fwrite(pixels + size_t(y) * size_t(stride), 1, size_t(width) * 3, f) == size_t(width) * 3 &&
             std::fwrite(pad, 1, size_t(rowBytes - width * 3), f) == size_t(rowBytes - width * 3);
    }
    // fclose stands first so that it runs even after a failed write. Its result counts because
    // buffered bytes may only reach the disk here.
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}

// Takes packed 4-byte pixels and writes them unconverted, so they must already be in TGA's blue,
// green, red, alpha order. The 0xFFFF limit comes from the header's 16-bit size fields.
bool WriteTGA(char const* path, unsigned char* pixels, int width, int height)
{
    if (!path || !pixels || width < 1 || height < 1 || width > 0xFFFF || height > 0xFFFF)
        return false;
    // A safe save: a failed write leaves an older file of that name as it was.
    // The file layer traces why a file cannot be opened.
    SFile f;
    if (!f.Open(path, SFile::modeWrite | SFile::modeSafe))
        return false;
    unsigned char header[18] = {};
    header[2] = 2;   // uncompressed true colour
    header[7] = 32;  // colour-map entry size, kept although there is no map
    Put16(header + 12, uint32_t(width));
    Put16(header + 14, uint32_t(height));
    // Bits per pixel, matching the 4 bytes a pixel takes in rowBytes.
    header[16] = 32;
    header[17] = 8;  // 8 alpha bits, origin at the bottom left
    bool ok = f.Write(header, sizeof header) == 1;
    size_t rowBytes = size_t(width) * 4;
    // The buffer's first row is the top of the picture; TGA starts at the bottom.
    for (int y = height - 1; ok && y >= 0; --y)
        ok = f.Write(pixels + size_t(y) * rowBytes, long(rowBytes)) == 1;
    unsigned char footer[26] = {};
    // The first 8 bytes stay zero, meaning no extension or developer area. The 17 characters
    // follow, and the last byte stays zero as their end: 8 + 17 + 1 = 26.
    std::memcpy(footer + 8, "TRUEVISION-XFILE.", 17);
    ok = ok && f.Write(footer, sizeof footer) == 1;
    if (!ok) {
        f.Abandon();
        return false;
    }
    // Reached only when every write succeeded; the save still counts as failed if closing does.
    return f.Close() == 0;
}

SGLTexture* CreateBumpMap(SGLTexture*) { return nullptr; }
