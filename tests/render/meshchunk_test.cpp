// Mesh chunk buffers: which counts keep, remake or refuse them, and at which
// index width.
#include "render/MeshChunk.h"

#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A fresh device buffer is zeroed, so a mark written into a kept buffer
// survives while a remade one loses it (even at the same address).
constexpr unsigned char kMark = 0xA5;

// ASSERT_EQ returns from the function it stands in, which therefore has to be void; a failed lock
// ends Mark but not the calling test.
template <class Buffer>
void Mark(Buffer* buffer)
{
    void* p = nullptr;
    ASSERT_EQ(buffer->Lock(0, 0, &p, 0), 0);
    *static_cast<unsigned char*>(p) = kMark;
}

// A null or empty buffer counts as unmarked, so a freed buffer can be tested without a separate
// null check.
template <class Buffer>
bool Marked(Buffer* buffer)
{
    return buffer && buffer->GetLength() > 0 && buffer->GetBytes()[0] == kMark;
}

// The chunk allocates through the global gD3D, so each test points it at a device of its own. The
// old pointer is put back afterwards, as m_device dies with the fixture and the global would be
// left dangling.
class MeshChunkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = gD3D;
        gD3D = &m_device;
    }
    void TearDown() override { gD3D = m_saved; }

    SGLDevice m_device;
    SGLDevice* m_saved = nullptr;
};

enum Keep { Remade, Kept };

// The two Keep values of a sequence's first step are not read, since there is no earlier buffer to
// compare with.
struct Step {
    unsigned long vertices, indices;
    Keep vertexBuffer, indexBuffer;  // against the step before
    D3DFORMAT indexFormat;
};

struct Sequence {
    char const* name;
    std::vector<Step> steps;
};

}  // namespace

// One chunk lives through a whole sequence, so each step starts from the buffers the last one
// left. The width changes after 65536 vertices because their highest index, 65535, is the largest
// a 16-bit index can hold.
TEST_F(MeshChunkTest, AllocationSequences)
{
    auto const I16 = D3DFMT_INDEX16, I32 = D3DFMT_INDEX32;
    std::vector<Sequence> const sequences = {
        {"same counts keep both", {{100, 300, Remade, Remade, I16}, {100, 300, Kept, Kept, I16}}},
        {"index count only remakes the index buffer",
         {{100, 300, Remade, Remade, I16}, {100, 600, Kept, Remade, I16}, {100, 150, Kept, Remade, I16}}},
        {"vertex count only keeps the index buffer", {{100, 300, Remade, Remade, I16}, {200, 300, Remade, Kept, I16}}},
        {"65536 vertices are 16-bit, 65537 are 32-bit",
         {{65536, 300, Remade, Remade, I16}, {65537, 300, Remade, Remade, I32}}},
        {"crossing back to 16-bit remakes the index buffer",
         {{70000, 300, Remade, Remade, I32}, {70000, 300, Kept, Kept, I32}, {60000, 300, Remade, Remade, I16}}},
    };

    for (auto const& seq : sequences) {
        SCOPED_TRACE(seq.name);
        CMeshChunk chunk;
        for (size_t i = 0; i < seq.steps.size(); ++i) {
            Step const& s = seq.steps[i];
            SCOPED_TRACE("step " + std::to_string(i));
            chunk.AllocateD3DBuffers(s.vertices, s.indices);
            ASSERT_TRUE(chunk.IsReady());
            SGLVertexBuffer* vb = chunk.GetVertexBuffer();
            SGLIndexBuffer* ib = chunk.GetIndexBuffer();
            if (i > 0) {
                EXPECT_EQ(Marked(vb), s.vertexBuffer == Kept);
                EXPECT_EQ(Marked(ib), s.indexBuffer == Kept);
            }
            EXPECT_EQ(vb->GetLength(), s.vertices * 32);
            EXPECT_EQ(vb->GetFVF(), FVF_XYZ_NORMAL_UV);
            // Four bytes are reserved per index at both widths: 300 indices take 1200 bytes even
            // in the 16-bit format. The format alone therefore has to trigger a remake when the
            // index count stays the same.
            EXPECT_EQ(ib->GetLength(), s.indices * 4);
            EXPECT_EQ(ib->GetFormat(), s.indexFormat);
            EXPECT_EQ(chunk.GetIndexFormat(), s.indexFormat);
            EXPECT_EQ(chunk.GetVertexCount(), s.vertices);
            EXPECT_EQ(chunk.GetIndexCount(), s.indices);
            // Marking comes after the checks, so the next step finds the mark only if this very
            // buffer was kept.
            Mark(vb);
            Mark(ib);
        }
    }
}

TEST_F(MeshChunkTest, ResetAndEmptyIndexList)
{
    CMeshChunk chunk;
    EXPECT_FALSE(chunk.IsReady());
    chunk.AllocateD3DBuffers(10, 0);
    EXPECT_FALSE(chunk.IsReady());
    EXPECT_EQ(chunk.GetIndexBuffer(), nullptr);

    chunk.AllocateD3DBuffers(10, 30);
    ASSERT_TRUE(chunk.IsReady());
    Mark(chunk.GetVertexBuffer());
    Mark(chunk.GetIndexBuffer());
    // Reset withdraws readiness but frees nothing. The next allocation with the same counts finds
    // both buffers again, marks included.
    chunk.Reset();
    EXPECT_FALSE(chunk.IsReady());
    chunk.AllocateD3DBuffers(10, 30);
    EXPECT_TRUE(chunk.IsReady());
    EXPECT_TRUE(Marked(chunk.GetVertexBuffer()));
    EXPECT_TRUE(Marked(chunk.GetIndexBuffer()));

    // Dropping to no indices frees the index buffer and leaves it not ready.
    chunk.AllocateD3DBuffers(10, 0);
    EXPECT_FALSE(chunk.IsReady());
    EXPECT_EQ(chunk.GetIndexBuffer(), nullptr);
    EXPECT_TRUE(Marked(chunk.GetVertexBuffer()));
}

// A refused call leaves the chunk not ready, yet the old buffer and its count of 10 remain. The
// size has to be checked before anything is released, or the earlier contents would be lost.
TEST_F(MeshChunkTest, RefusedCountsAssertAndKeepTheOldBuffers)
{
    CMeshChunk chunk;
    chunk.AllocateD3DBuffers(10, 30);
    Mark(chunk.GetVertexBuffer());
    TraceRecorder trace;
    // 2^27 vertices of 32 bytes would wrap a 32-bit byte length to 0.
    chunk.AllocateD3DBuffers(1ul << 27, 30);
    EXPECT_FALSE(chunk.IsReady());
    EXPECT_EQ(trace.Asserts(), 1);
    EXPECT_TRUE(Marked(chunk.GetVertexBuffer()));
    EXPECT_EQ(chunk.GetVertexCount(), 10u);

    // Without a device the call is refused even though the counts match the buffers already held.
    // The assert count is a running total, so 2 means one more; TearDown restores gD3D.
    gD3D = nullptr;
    chunk.AllocateD3DBuffers(10, 30);
    EXPECT_FALSE(chunk.IsReady());
    EXPECT_EQ(trace.Asserts(), 2);
}
