// Animation keys: growth and bounds of the key list, and the pose and key
// chunks, including damaged ones.
#include "scene/KeyFrame.h"

#include "foundation/SFile.h"
#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

CMat4 Numbered(float base)
{
    CMat4 m;
    for (int i = 0; i < 16; ++i)
        m.m[i] = base + float(i);
    return m;
}

Bytes Save(CChunker& chunker)
{
    char path[] = "/tmp/morva-keyframe-XXXXXX";
    int fd = ::mkstemp(path);
    EXPECT_GE(fd, 0);
    ::close(fd);
    {
        SFile file;
        EXPECT_TRUE(file.Open(path, SFile::modeWrite));
        EXPECT_TRUE(chunker.SaveChunk(&file));
        EXPECT_EQ(file.Close(), 0);
    }
    std::ifstream in(path, std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path);
    return bytes;
}

bool Load(CChunker& chunker, Bytes const& bytes, int* repairs = nullptr)
{
    SFile file;
    EXPECT_TRUE(file.OpenMemory(bytes.data(), bytes.size()));
    bool const ok = chunker.RestoreChunk(&file);
    if (repairs)
        *repairs = file.Repairs();
    return ok;
}

void PutWord(Bytes& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

// Chunk core offsets: after the 16-byte header, the size word, then the count.
constexpr size_t kSizeWord = 16;
constexpr size_t kCountWord = 20;

} // namespace

TEST(KeyFrame, GrowsToTheFrameWithIdentityKeys)
{
    KEYFRAMES keys(2, CKeyFrame(Numbered(1.0f)));
    CKeyFrame* key = GetKeyFrame(keys, 5);
    ASSERT_NE(key, nullptr);
    ASSERT_EQ(keys.size(), 6u);
    EXPECT_EQ(key, &keys[5]);
    EXPECT_EQ(CMat4(keys[1]), Numbered(1.0f));
    for (size_t i = 2; i < 6; ++i)
        EXPECT_EQ(CMat4(keys[i]), CMat4()) << i;

    // A frame already there neither grows nor resets the list.
    *GetKeyFrame(keys, 3) = Numbered(7.0f);
    EXPECT_EQ(keys.size(), 6u);
    EXPECT_EQ(CMat4(keys[3]), Numbered(7.0f));
}

TEST(KeyFrame, FramesOutOfRangeHaveNoKey)
{
    KEYFRAMES keys(3);
    for (long frame : {-1L, -1000000L, kMaxKeyFrames, 2147483647L}) {
        EXPECT_EQ(GetKeyFrame(keys, frame), nullptr) << frame;
        EXPECT_EQ(keys.size(), 3u) << frame;
    }
    EXPECT_NE(GetKeyFrame(keys, kMaxKeyFrames - 1), nullptr);
    EXPECT_EQ(keys.size(), size_t(kMaxKeyFrames));
}

TEST(KeyFrameChunk, KeysAndPoseRoundTrip)
{
    KEYFRAMES keys = {CKeyFrame(Numbered(0.0f)), CKeyFrame(), CKeyFrame(Numbered(-3.5f))};
    CKeyframeChunker writer(&keys);
    Bytes bytes = Save(writer);
    // Header, size word, count, three keys of 64 bytes.
    ASSERT_EQ(bytes.size(), 16u + 8u + 3u * 64u);
    EXPECT_EQ(bytes[kSizeWord], 64);
    EXPECT_EQ(bytes[kCountWord], 3);
    // Element order m00, m01, ...: the first key's floats count up.
    float m01;
    std::memcpy(&m01, &bytes[kCountWord + 4 + 4], 4);
    EXPECT_EQ(m01, 1.0f);

    KEYFRAMES read(7, CKeyFrame(Numbered(9.0f)));
    CKeyframeChunker reader(&read);
    ASSERT_TRUE(Load(reader, bytes));
    ASSERT_EQ(read.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(CMat4(read[i]), CMat4(keys[i])) << i;

    CMat4 pose = Numbered(2.0f);
    CBoneChunker poseWriter(&pose);
    Bytes poseBytes = Save(poseWriter);
    ASSERT_EQ(poseBytes.size(), 16u + 64u);
    CMat4 readPose;
    CBoneChunker poseReader(&readPose);
    ASSERT_TRUE(Load(poseReader, poseBytes));
    EXPECT_EQ(readPose, pose);
}

TEST(KeyFrameChunk, DamagedChunksReadSafely)
{
    KEYFRAMES keys = {CKeyFrame(Numbered(0.0f)), CKeyFrame(Numbered(16.0f))};
    CKeyframeChunker writer(&keys);
    Bytes const good = Save(writer);

    struct Case {
        char const* name;
        size_t at;
        uint32_t value;
        bool ok;
        size_t keys;
        int asserts;
    };
    Case const cases[] = {
        // A wrong size word is reported; the keys are still read as 64 bytes.
        {"size word", kSizeWord, 48, true, 2, 1},
        {"negative count", kCountWord, 0xFFFFFFFFu, false, 0, 0},
        {"count beyond the core", kCountWord, 3, false, 0, 0},
        {"huge count", kCountWord, 0x7FFFFFFFu, false, 0, 0},
    };
    for (Case const& c : cases) {
        Bytes bytes = good;
        PutWord(bytes, c.at, c.value);
        KEYFRAMES read(5);
        CKeyframeChunker reader(&read);
        TraceRecorder trace;
        EXPECT_EQ(Load(reader, bytes), c.ok) << c.name;
        EXPECT_EQ(read.size(), c.keys) << c.name;
        EXPECT_EQ(trace.Count("KeyFrame.cpp"), c.asserts) << c.name;
    }

    // A key that is not a number reads as the identity; the others stay.
    Bytes bytes = good;
    float nan = std::numeric_limits<float>::quiet_NaN();
    std::memcpy(&bytes[kCountWord + 4 + 64 + 5 * 4], &nan, 4);
    KEYFRAMES read;
    CKeyframeChunker reader(&read);
    int repairs = 0;
    EXPECT_TRUE(Load(reader, bytes, &repairs));
    EXPECT_EQ(repairs, 1);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(CMat4(read[0]), Numbered(0.0f));
    EXPECT_EQ(CMat4(read[1]), CMat4());
}

TEST(KeyFrameChunk, KeysPastTheLastFrameAreDropped)
{
    // A count above the frame bound, with the bytes there to back it: the
    // frames a bone can hold load, the rest go as one repair.
    KEYFRAMES keys(static_cast<size_t>(kMaxKeyFrames) + 1);
    keys[size_t(kMaxKeyFrames) - 1].m[12] = 3.0f;
    keys[size_t(kMaxKeyFrames)].m[12] = 4.0f;
    CKeyframeChunker writer(&keys);
    Bytes bytes = Save(writer);
    KEYFRAMES read(1);
    CKeyframeChunker reader(&read);
    int repairs = 0;
    EXPECT_TRUE(Load(reader, bytes, &repairs));
    EXPECT_EQ(repairs, 1);
    ASSERT_EQ(read.size(), size_t(kMaxKeyFrames));
    EXPECT_EQ(read.back().m[12], 3.0f);
}
