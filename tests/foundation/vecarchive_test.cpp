/*
 * Checks that vectors pass through SArchive as bare 32-bit floats, x first and lowest byte first,
 * with nothing between them. One test stores to a temporary file, compares its bytes, then loads
 * those same bytes through an in-memory SFile. The other loads hand-built bytes that hold
 * non-finite values.
 */
#include "foundation/VecArchive.h"
#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Shifting the bits yields the lowest byte first on any host: 1.5f is 0x3FC00000 and becomes 00 00
// C0 3F.
std::vector<unsigned char> FloatBytes(std::initializer_list<float> values)
{
    std::vector<unsigned char> bytes;
    for (float f : values) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<unsigned char>(bits >> (8 * i)));
    }
    return bytes;
}

TEST(VecArchive, WritesComponentsInOrderAndReadsThemBack)
{
    const std::string path =
        (std::filesystem::temp_directory_path() / ("morva_vecarchive_" + std::to_string(getpid()))).string();
    {
        SFile file;
        ASSERT_TRUE(file.Open(path.c_str(), SFile::modeWrite));
        SArchive ar(&file, SArchive::store);
        ar << CVec3(1.5f, -2, 3e10f) << CVec2(0.25f, -0.0f);
        EXPECT_FALSE(ar.Failed());
        EXPECT_EQ(file.Close(), 0);
    }
    // Five floats take 20 bytes, so the larger buffer lets surplus output show up as a length
    // mismatch.
    std::vector<unsigned char> stored(64);
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    stored.resize(std::fread(stored.data(), 1, stored.size(), f));
    std::fclose(f);
    std::remove(path.c_str());
    EXPECT_EQ(stored, FloatBytes({1.5f, -2, 3e10f, 0.25f, -0.0f}));

    SFile file;
    ASSERT_TRUE(file.OpenMemory(stored.data(), stored.size()));
    SArchive ar(&file, SArchive::load);
    CVec3 v;
    CVec2 w;
    ar >> v >> w;
    EXPECT_EQ(v, CVec3(1.5f, -2, 3e10f));
    // 0 and -0.0f compare equal; the sign was checked by the byte comparison above.
    EXPECT_EQ(w, CVec2(0.25f, 0));
    EXPECT_FALSE(ar.Failed());
    EXPECT_EQ(file.ReadErrors(), 0);
    file.Close();
}

TEST(VecArchive, NonFiniteComponentsReadAsZeroAndCountAsARepair)
{
    const auto bytes = FloatBytes({1, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 4, 5});
    SFile file;
    ASSERT_TRUE(file.OpenMemory(bytes.data(), bytes.size()));
    SArchive ar(&file, SArchive::load);
    TraceRecorder traces;
    CVec3 v;
    CVec2 w;
    ar >> v >> w;
    EXPECT_EQ(v, CVec3(1, 0, 0));
    EXPECT_EQ(w, CVec2(4, 5));
    EXPECT_EQ(traces.Count("not a finite number"), 1);
    // NaN and infinity in the same vector count as one repair, and w still reads from the right
    // offset.
    EXPECT_EQ(file.Repairs(), 1);
    EXPECT_EQ(file.ReadErrors(), 0);
    file.Close();
}

} // namespace
