// A sketch: an item that only keeps drawn curves, guide strokes beside the
// modelled objects. It builds nothing and draws its curves as lines.
#pragma once

#include "foundation/Chunk.h"
#include "scene/EditMultiLine.h"
#include "scene/ItemFactory.h"

#include <cstdint>

// The sketch's marker (chunk 0x3D010005, the bone pose chunk's number: the
// two never meet in one item). It holds one u32, always 1; loading skips it.
class CSketchChunker : public CChunker {
public:
    enum : uint32_t { kChunkID = 0x3D010005 };

    uint32_t GetChunkID() const override { return kChunkID; }
    uint32_t GetVersion() const override { return 1; }
    void InternalSaveCore(SFile* file) override;
    void InternalRestoreCore(SFile* file) override;
};

class CEditSketch : public CEditMultiLineBase {
public:
    enum : uint32_t { kChunkID = CHUNK_EDIT_SKETCH };

    // Named "Sketch" and the next sketch number.
    CEditSketch();
    ~CEditSketch() override;

    uint32_t GetChunkID() const override { return kChunkID; }
    uint32_t GetVersion() const override { return 1; }
    // The multi-line sub-chunks, then the marker.
    void InternalSaveSubChunks(SFile* file) override;
    // The marker has nothing to keep: it is skipped on load.
    bool SkipsSubChunk(uint32_t id) const override;
    CEditItem* Copy() const override;
    SString GetClassID() const override { return "EDITSKETCH"; }
    void Rebuild() override {}
    void PrepareForRender() override;
    SString GetTypeName() const override { return "Sketch"; }
};

// Makes the sketch known to the item factory; calling it again changes
// nothing.
void RegisterSketchItem();
