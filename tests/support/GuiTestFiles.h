// Small skin images and font files for the GUI tests, and a device that
// records what the drawing code asks of it.
#pragma once

#include "render/BitmapFile.h"
#include "render/GLDevice.h"


#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

// A scratch folder removed with its files.
class ScratchFolder {
public:
    ScratchFolder()
    {
        char name[] = "/tmp/morva_gui_XXXXXX";
        m_path = mkdtemp(name) ? name : "/tmp";
    }
    ~ScratchFolder()
    {
        for (auto const& f : m_files)
            std::remove(f.c_str());
        rmdir(m_path.c_str());
    }
    ScratchFolder(ScratchFolder const&) = delete;
    ScratchFolder& operator=(ScratchFolder const&) = delete;
    std::string File(std::string const& name)
    {
        m_files.push_back(m_path + "/" + name);
        return m_files.back();
    }

private:
    std::string m_path;
    std::vector<std::string> m_files;
};

struct TestRgb {
    uint8_t r, g, b;
};

// Writes a 24-bit BMP whose texel (x, y), y from the top, is texel(x, y).
inline bool WriteTestBmp(std::string const& path, int w, int h, std::function<TestRgb(int, int)> const& texel)
{
    int const stride = BmpRowBytes(w);
    std::vector<unsigned char> rows(size_t(stride) * h, 0);
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < w; ++x) {
            TestRgb const t = texel(x, h - 1 - r);
            unsigned char* p = &rows[size_t(r) * stride + 3 * x];
            p[0] = t.b;
            p[1] = t.g;
            p[2] = t.r;
        }
    return WriteBMP(path.c_str(), rows.data(), w, h, stride);
}

// A font file of W x H texels whose glyph g (code 32 + g) is the cell
// (g x glyphW, 0, glyphW wide, glyphH high) in texel units, all texels white
// and opaque.
inline std::vector<uint8_t> MakeTestFont(uint32_t w, uint32_t h, uint32_t glyphW, uint32_t glyphH)
{
    std::vector<uint8_t> out{'S', 'F', 'N', 'T'};
    auto u32 = [&out](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(v >> (8 * i)));
    };
    auto f32 = [&u32](float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        u32(bits);
    };
    u32(w);
    u32(h);
    for (uint32_t g = 0; g < 96; ++g) {
        uint32_t const x = (g * glyphW) % w;
        f32(float(x) / w);
        f32(0.0f);
        f32(float(x + glyphW) / w);
        f32(float(glyphH) / h);
    }
    out.insert(out.end(), size_t(w) * h * 4, 255);
    out.insert(out.end(), {'T', 'N', 'F', 'S'});
    return out;
}

// A device published as gD3D that records every call it takes.
class RecordingDevice {
public:
    RecordingDevice()
    {
        m_saved = gD3D;
        gD3D = &device;
        device.SetCallHook(&RecordingDevice::Hook, this);
    }
    ~RecordingDevice()
    {
        device.SetCallHook(nullptr, nullptr);
        gD3D = m_saved;
    }
    RecordingDevice(RecordingDevice const&) = delete;
    RecordingDevice& operator=(RecordingDevice const&) = delete;

    std::vector<SGLCall> Draws() const
    {
        std::vector<SGLCall> out;
        for (auto const& c : calls)
            if (c.op == SGLCall::DRAW_PRIMITIVE_UP || c.op == SGLCall::DRAW_INDEXED_PRIMITIVE_UP ||
                c.op == SGLCall::DRAW_PRIMITIVE || c.op == SGLCall::DRAW_INDEXED_PRIMITIVE)
                out.push_back(c);
        return out;
    }
    // The last value a render state was set to, or -1.
    long LastState(uint32_t state) const
    {
        long v = -1;
        for (auto const& c : calls)
            if (c.op == SGLCall::RENDER_STATE && c.a == state)
                v = long(c.b);
        return v;
    }

    SGLDevice device;
    std::vector<SGLCall> calls;

private:
    static void Hook(SGLCall const& call, void* self) { static_cast<RecordingDevice*>(self)->calls.push_back(call); }
    SGLDevice* m_saved = nullptr;
};
