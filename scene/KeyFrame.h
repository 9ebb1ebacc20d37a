// Animation keys: a poseable item's pose matrix for each frame, and the two
// sub-chunks a bone stores its pose and its keys in.
#pragma once

#include "foundation/Chunk.h"
#include "foundation/Matrix.h"

#include <cstdint>
#include <vector>

class SArchive;

// One frame's pose; a new key is the identity.
class CKeyFrame : public CMat4 {
public:
    CKeyFrame() = default;
    // Implicit, so a pose can be stored as a key by plain assignment.
    CKeyFrame(CMat4 const& m) : CMat4(m) {}
};

using KEYFRAMES = std::vector<CKeyFrame>;

// Frames run from 0 to kMaxKeyFrames - 1. The bound keeps a stray frame
// number (from a command or a file) from growing every bone's key list
// without limit.
constexpr long kMaxKeyFrames = 10000;

// The key of the frame, the list first grown to frame + 1 keys when it is
// shorter (new keys are the identity). Null, list untouched, for a frame
// outside 0 .. kMaxKeyFrames - 1.
CKeyFrame* GetKeyFrame(KEYFRAMES& keys, long frame);

// A matrix as 16 floats, m00, m01, ... m33.
void WriteMatrix(SArchive& ar, CMat4 const& m);
// A matrix with an element that is not a finite number reads as the
// identity and counts as a repair of the file. False then, or when the read failed.
bool ReadMatrix(SArchive& ar, CMat4& m);

// The bone's pose matrix (chunk 0x3D010005).
class CBoneChunker : public CChunker {
public:
    enum : uint32_t { kChunkID = 0x3D010005 };

    explicit CBoneChunker(CMat4* pose) : m_pose(pose) {}

    uint32_t GetChunkID() const override { return kChunkID; }
    uint32_t GetVersion() const override { return 1; }
    void InternalSaveCore(SFile* file) override;
    void InternalRestoreCore(SFile* file) override;

private:
    CMat4* m_pose;
};

// The keys (chunk 0x3D010007): the key size in bytes (64), the key count,
// then the keys as 16 floats each.
class CKeyframeChunker : public CChunker {
public:
    enum : uint32_t { kChunkID = 0x3D010007 };
    enum : int32_t { kKeySize = 16 * sizeof(float) };

    explicit CKeyframeChunker(KEYFRAMES* keys) : m_keys(keys) {}

    uint32_t GetChunkID() const override { return kChunkID; }
    uint32_t GetVersion() const override { return 1; }
    void InternalSaveCore(SFile* file) override;
    // A size word other than 64 is reported and the keys are read as 16
    // floats each regardless. A count the core cannot hold leaves no keys
    // and marks the chunk broken; keys past kMaxKeyFrames are dropped and
    // counted as a repair.
    void InternalRestoreCore(SFile* file) override;

private:
    KEYFRAMES* m_keys;
};
