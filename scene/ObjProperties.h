// An item's saved surface parameters: its name, the item whose material it
// renders with, the surface resolution, render flags and thirteen tuning
// values that the property sliders edit.
#pragma once

#include "foundation/Chunk.h"
#include "foundation/SString.h"

#include <cstdint>

constexpr int NUM_OPF = 13;

// The tuning values, by index.
enum EOPF {
    OPF_DISPLACEMENT = 0,
    OPF_SMOOTH = 1,
    OPF_BUMP = 2,
    OPF_BASELIGHT_ANGLE = 3,
    OPF_HIGHLIGHT_ANGLE = 4,
    OPF_DETAIL_USCALE = 5,
    OPF_DETAIL_VSCALE = 6,
    OPF_SHADOW = 7,
    OPF_TEXTURE_BASE_U = 8,
    OPF_TEXTURE_BASE_V = 9,
    OPF_TEXTURE_END_U = 10,
    OPF_TEXTURE_END_V = 11,
    OPF_WARP_DISPLACEMENT = 12,
};

// Minimum, maximum and default of one tuning value.
struct OPF_RANGE {
    float min, max, def;
};
extern OPF_RANGE const gOPFRange[NUM_OPF];
extern char const* const gOPFTip[NUM_OPF];

// Render-flag bits.
enum : uint32_t {
    RF_CUTOUT = 1,     // alpha-tested, drawn in pass 1
    RF_ADDITIVE = 2,   // added onto what is behind, drawn in pass 2
    RF_TWOSIDED = 4,   // drawn again with the cull mode reversed
    RF_POSE_IDENTITY = 16,  // while posing, drawn with the identity world
};

class CObjProperties : public CChunker {
public:
    static constexpr uint32_t kChunkID = 0x45010002;
    static constexpr int kMinSegments = 4;
    static constexpr int kMaxSegments = 256;

    CObjProperties();
    CObjProperties(CObjProperties const&) = default;
    CObjProperties& operator=(CObjProperties const&) = default;

    uint32_t GetChunkID() const override { return kChunkID; }
    uint32_t GetVersion() const override { return 1; }
    void InternalSaveCore(SFile* file) override;
    void InternalRestoreCore(SFile* file) override;

    SString const& GetName() const { return m_name; }
    void SetName(SString const& name) { m_name = name; }
    SString const& GetMaterialName() const { return m_materialName; }
    void SetMaterialName(SString const& name) { m_materialName = name; }

    // An index outside 0 to 12 traces and changes nothing (reads give 0).
    // Ranges are the sliders' business, not checked here.
    float GetOPF(long index) const;
    void SetOPF(long index, float value);
    // The value brought into the range the controls can give that index
    // (its slider's row; the displacement, which scaling multiplies, is
    // left as it is). A document's values are read through it.
    static float ClampOPF(long index, float value);

    // Segments = whole part of 252 r² + 4, kept within 4 to 256.
    void PrivateSetMorvaResolution(float r);
    float GetMorvaResolution() const;
    long GetNumMeshSegments() const { return static_cast<long>(m_segments); }

    // Word 1 is the displacement pass count, word 2 the smoothing pass
    // count that ApplySmoothing last used (CTriMesh).
    uint32_t GetWord1() const { return m_word1; }
    uint32_t GetWord2() const { return m_word2; }
    void SetWord1(uint32_t w) { m_word1 = w; }
    void SetWord2(uint32_t w) { m_word2 = w; }

    uint32_t GetRenderFlags() const { return m_renderFlags; }
    void SetRenderFlags(uint32_t flags) { m_renderFlags = flags; }
    // 2 additive, 1 cut-out, else 0.
    long GetERPass() const;
    // Depth writes, alpha test and blending for the render flags.
    void SetupRenderStatesFromFlags() const;

private:
    SString m_name;
    SString m_materialName;
    uint32_t m_segments;
    uint32_t m_word1;
    uint32_t m_word2;
    uint32_t m_renderFlags;
    float m_opf[NUM_OPF];
};
