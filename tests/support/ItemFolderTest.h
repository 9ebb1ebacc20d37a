// A fixture for item tests that save and load: a scratch working folder
// holding the default maps every material loads, removed afterwards.
#pragma once

#include "foundation/Chunk.h"
#include "foundation/SFile.h"
#include "render/BitmapFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// SetUp makes a fresh folder the process's current one, so relative names in a test resolve there,
// and TearDown undoes this; Save writes into the same folder and returns the bytes. A derived
// fixture that overrides SetUp or TearDown must call these too.
class ItemFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A writable array, as mkdtemp puts the folder's real name over the X's.
        char pattern[] = "/tmp/morva-items-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        // One row of two grey texels: 2 x 3 = 6 bytes, then two zeros up to the stride of 8.
        unsigned char const pixels[8] = {128, 128, 128, 128, 128, 128, 0, 0};
        for (char const* name : {"maps_default.BMP", "baselights_default.BMP", "highlights_default.BMP",
                                 "maps_white.BMP", "maps_defaultmorva.BMP"})
            ASSERT_TRUE(WriteBMP((m_dir / name).c_str(), pixels, 2, 1, 8));
        m_oldDir = std::filesystem::current_path();
        std::filesystem::current_path(m_dir);
    }
    void TearDown() override
    {
        // Step out first, or the process would stay in a deleted folder.
        std::filesystem::current_path(m_oldDir);
        std::filesystem::remove_all(m_dir);
    }

    // The bytes of the chunker saved to a file.
    std::vector<unsigned char> Save(CChunker& chunker)
    {
        std::string const path = (m_dir / "item.bin").string();
        SFile file;
        // EXPECT, as ASSERT cannot be used in a function that returns a value; after a failure the
        // test runs on.
        EXPECT_TRUE(file.Open(path.c_str(), SFile::modeWrite));
        EXPECT_TRUE(chunker.SaveChunk(&file));
        EXPECT_EQ(file.Close(), 0);
        std::ifstream in(path, std::ios::binary);
        return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    std::filesystem::path m_dir;
    std::filesystem::path m_oldDir;
};
