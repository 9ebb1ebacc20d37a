// Image loading and texture painting costs: a 4096 × 4096 BMP and JPEG read
// through CBitmapFile (beside libjpeg's own decode of the same file), and 100
// lock/write/unlock cycles of a 2048 × 2048 texture. The BMP load's target:
// at most twice a plain fread of the file, the two taken in turns after a
// warm-up.
#include "render/BitmapFile.h"
#include "render/GLDevice.h"

#include "support/EglContext.h"
#include "support/JpegMaker.h"

#include "bench/Budget.h"

#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <jpeglib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kSide = 4096;
constexpr double kLoadTarget = 2.0;

// The benchmark's files, made once per run in a private temp folder.
struct Files {
    fs::path dir;
    std::string bmp, jpg;

    Files()
    {
        dir = fs::temp_directory_path() / ("morva_images_bench_" + std::to_string(getpid()));
        fs::create_directories(dir);
        bmp = (dir / "big.bmp").string();
        jpg = (dir / "big.jpg").string();
        // A smooth picture with some detail, so the JPEG is of a usual size.
        std::vector<unsigned char> rgb(size_t(kSide) * kSide * 3);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                unsigned char* p = &rgb[(size_t(y) * kSide + x) * 3];
                p[0] = uint8_t(x / 16);
                p[1] = uint8_t(y / 16);
                p[2] = uint8_t((x ^ y) & 0x3F);
            }
        WriteFileBytes(jpg.c_str(), EncodeJpeg(rgb.data(), kSide, kSide, 3, 90));
        std::vector<unsigned char> bgr(size_t(BmpRowBytes(kSide)) * kSide);
        std::memcpy(bgr.data(), rgb.data(), std::min(bgr.size(), rgb.size()));
        WriteBMP(bmp.c_str(), bgr.data(), kSide, kSide, BmpRowBytes(kSide));
    }
    ~Files() { fs::remove_all(dir); }
};

Files& TheFiles()
{
    static Files files;
    return files;
}

// libjpeg alone: stdio source, RGB scanlines into one buffer.
double LibjpegDecodeMs(std::string const& path)
{
    auto start = std::chrono::steady_clock::now();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return -1;
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, f);
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    std::vector<unsigned char> pixels(size_t(info.output_width) * info.output_height * info.output_components);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels.data() + size_t(info.output_scanline) * info.output_width * info.output_components;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(f);
    benchmark::DoNotOptimize(pixels.data());
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The file's bytes alone: opened, read whole with one fread into a fresh
// buffer, closed. Milliseconds.
double FreadMs(std::string const& path)
{
    auto start = std::chrono::steady_clock::now();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return -1;
    size_t const size = size_t(fs::file_size(path));
    auto* bytes = static_cast<unsigned char*>(std::malloc(size));
    size_t const got = bytes ? std::fread(bytes, 1, size, f) : 0;
    std::fclose(f);
    benchmark::DoNotOptimize(bytes);
    std::free(bytes);
    if (got != size)
        return -1;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_LoadBmp4096(benchmark::State& state)
{
    std::string const& path = TheFiles().bmp;
    double loadMs = 0.0, freadMs = 0.0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        CBitmapFile file(path.c_str());
        if (!file.GetData())
            state.SkipWithError("BMP not read");
        benchmark::DoNotOptimize(file.GetData());
        loadMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // Interleaved, so both see the same machine.
        state.PauseTiming();
        freadMs += FreadMs(path);
        state.ResumeTiming();
    }
    double const n = double(std::max<int64_t>(state.iterations(), 1));
    state.counters["load_ms"] = loadMs / n;
    state.counters["fread_ms"] = freadMs / n;
    state.counters["pixels_per_s"] = benchmark::Counter(double(kSide) * kSide * n, benchmark::Counter::kIsRate);
    double const ratio = freadMs > 0.0 ? loadMs / freadMs : 0.0;
    char line[160];
    std::snprintf(line, sizeof line, "BMP load %.1f ms / fread %.1f ms = %.2fx %s", loadMs / n, freadMs / n, ratio,
                  AtMost(ratio, kLoadTarget, "x").c_str());
    state.SetLabel(line);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(path)));
}

void BM_LoadJpeg4096(benchmark::State& state)
{
    std::string const& path = TheFiles().jpg;
    for (auto _ : state) {
        CBitmapFile file(path.c_str());
        if (!file.GetData())
            state.SkipWithError("JPEG not read");
        benchmark::DoNotOptimize(file.GetData());
    }
    // libjpeg's own decode of the same file, best of three, in this run.
    double best = 1e30;
    for (int i = 0; i < 3; ++i)
        best = std::min(best, LibjpegDecodeMs(path));
    state.counters["libjpeg_ms"] = best;
}

// 100 cycles of locking, writing every texel and unlocking. With a GL
// context each unlock uploads the texture.
void TextureCycles(benchmark::State& state, bool withContext)
{
    std::unique_ptr<EglContext> gl;
    if (withContext) {
        gl = std::make_unique<EglContext>(64, 64);
        if (!gl->Ok()) {
            state.SkipWithError(gl->Error().c_str());
            return;
        }
    }
    SGLDevice device;
    SGLTexture* texture = nullptr;
    if (device.CreateTexture(2048, 2048, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr) != 0) {
        state.SkipWithError("no texture");
        return;
    }
    uint32_t value = 0;
    for (auto _ : state) {
        for (int cycle = 0; cycle < 100; ++cycle) {
            D3DLOCKED_RECT locked{};
            texture->LockRect(0, &locked, nullptr, 0);
            auto* texels = static_cast<uint32_t*>(locked.pBits);
            ++value;
            for (size_t i = 0; i < size_t(2048) * 2048; ++i)
                texels[i] = value;
            texture->UnlockRect(0);
        }
        if (withContext)
            glFinish();
    }
    texture->Release();
    state.SetLabel("100 cycles per iteration");
}

void BM_TextureCycles2048(benchmark::State& state) { TextureCycles(state, false); }
void BM_TextureCycles2048Upload(benchmark::State& state) { TextureCycles(state, true); }

} // namespace

BENCHMARK(BM_LoadBmp4096)->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(0.5);
BENCHMARK(BM_LoadJpeg4096)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TextureCycles2048)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TextureCycles2048Upload)->Unit(benchmark::kMillisecond)->UseRealTime();
