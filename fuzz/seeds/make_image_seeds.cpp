// Writes the seed files of fuzz/corpus/bmp and fuzz/corpus/jpeg. Run from the
// source root:
//   c++ -std=c++17 -I. -Itests fuzz/seeds/make_image_seeds.cpp render/BitmapFile.cpp \
//       foundation/Trace.cpp -ljpeg -o /tmp/seeds && /tmp/seeds
#include "render/BitmapFile.h"
#include "support/JpegMaker.h"

#include <string>
#include <vector>

// Generates small images from a fixed byte pattern, so each run starts from the same pixels. The
// loop writes a BMP and a colour JPEG per size, a grey JPEG follows, and the last block drives
// libjpeg directly to make a progressive file.
int main()
{
    auto pattern = [](int w, int h, int c) {
        std::vector<unsigned char> p(size_t(w) * h * c);
        // Gives 11, 48, 85 and so on, wrapping at 256: byte 7 is 270 - 256 = 14.
        for (size_t i = 0; i < p.size(); ++i)
            p[i] = static_cast<unsigned char>(i * 37 + 11);
        return p;
    };
    // Widths 1, 3 and 5 make 24-bit rows of 3, 9 and 15 bytes, which BMP pads to a multiple of
    // four; 16 makes 48 and needs no padding.
    struct Size { int w, h; } const sizes[] = {{1, 1}, {3, 2}, {5, 3}, {16, 9}};
    for (auto s : sizes) {
        std::string tag = std::to_string(s.w) + "x" + std::to_string(s.h);
        auto bgr = pattern(BmpRowBytes(s.w), s.h, 1);
        WriteBMP(("fuzz/corpus/bmp/" + tag + ".bmp").c_str(), bgr.data(), s.w, s.h, BmpRowBytes(s.w));
        auto rgb = pattern(s.w, s.h, 3);
        WriteFileBytes(("fuzz/corpus/jpeg/" + tag + ".jpg").c_str(), EncodeJpeg(rgb.data(), s.w, s.h, 3, 90));
    }
    auto grey = pattern(8, 8, 1);
    WriteFileBytes("fuzz/corpus/jpeg/grey8x8.jpg", EncodeJpeg(grey.data(), 8, 8, 1, 90));
    // Default chroma subsampling, a path the test images do not take.
    {
        auto rgb = pattern(17, 11, 3);
        jpeg_compress_struct info;
        jpeg_error_mgr error;
        info.err = jpeg_std_error(&error);
        jpeg_create_compress(&info);
        // Null with size zero makes jpeg_mem_dest allocate the buffer itself, leaving the caller
        // to free it.
        unsigned char* out = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest(&info, &out, &size);
        info.image_width = 17;
        info.image_height = 11;
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        // The defaults depend on in_color_space, so it is set before this call, and the
        // progressive script comes after it.
        jpeg_set_defaults(&info);
        jpeg_simple_progression(&info);
        jpeg_start_compress(&info, TRUE);
        while (info.next_scanline < info.image_height) {
            JSAMPROW row = rgb.data() + size_t(info.next_scanline) * 17 * 3;
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
        jpeg_destroy_compress(&info);
        WriteFileBytes("fuzz/corpus/jpeg/progressive17x11.jpg", std::vector<unsigned char>(out, out + size));
        free(out);
    }
    return 0;
}
