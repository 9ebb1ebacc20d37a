// Each scene item's chunk as it saves now, through a scratch file: equal
// bytes mean equal items, whatever kind they are.
#pragma once

#include "foundation/SFile.h"
#include "scene/EditItem.h"
#include "scene/Scene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

inline std::vector<std::vector<unsigned char>> ItemChunks(CScene& scene, std::filesystem::path const& scratch)
{
    std::vector<std::vector<unsigned char>> chunks;
    for (CEditItem* item : scene.GetItems()) {
        SFile file;
        EXPECT_TRUE(file.Open(scratch.c_str(), SFile::modeWrite));
        EXPECT_TRUE(item->SaveChunk(&file));
        EXPECT_EQ(file.Close(), 0);
        std::ifstream in(scratch, std::ios::binary);
        chunks.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return chunks;
}
