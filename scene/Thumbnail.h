// CThumbnail: the small picture saved at the head of every scene document,
// sampled from the frame on screen when the document is written.
#pragma once

#include "foundation/Chunk.h"

#include <cstdint>
#include <vector>

class CThumbnail : public CChunker {
public:
    enum : uint32_t { kChunkID = 0x66660001 };
    enum : uint16_t { kSize = 96 };

    uint32_t GetChunkID() const override { return kChunkID; }
    uint32_t GetVersion() const override { return 1; }
    // Writes 96 × 96 pixels sampled from the back buffer; zeros when the
    // frame cannot be read (no GL context).
    void InternalSaveCore(SFile* file) override;
    // Reads a picture of any size the chunk can hold.
    void InternalRestoreCore(SFile* file) override;

    // False (every scene save): the middle three quarters of the frame's
    // width. True: the upper right quarter of the frame.
    void SetMode(bool mode) { m_mode = mode; }
    bool GetMode() const { return m_mode; }

    uint16_t GetWidth() const { return m_width; }
    uint16_t GetHeight() const { return m_height; }
    // Width × height pixels of 4 bytes in the back buffer's order (B, G, R,
    // A), the top row first; empty before anything was saved or read.
    std::vector<unsigned char> const& GetPixels() const { return m_pixels; }

    // Fills a kSize × kSize picture, nearest-neighbour, from a frame of
    // width × height pixels whose rows lie pitch bytes apart.
    static void Sample(unsigned char const* frame, uint32_t width, uint32_t height, int32_t pitch, bool mode,
                       unsigned char* out);

private:
    // Samples the device's back buffer into m_pixels; false without one.
    bool GrabFrame();

    std::vector<unsigned char> m_pixels;
    uint16_t m_width = 0;
    uint16_t m_height = 0;
    bool m_mode = false;
};

// The one thumbnail of the program, which "Misc" points at.
extern CThumbnail g_thumbnail;
