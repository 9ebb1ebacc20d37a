// A scratch folder holding the default maps every material loads, made the
// current folder for as long as the object lives (benchmarks keep one for
// the whole run).
#pragma once

#include "render/BitmapFile.h"

#include <cstdlib>
#include <filesystem>
#include <string>

class MapsFolder {
public:
    MapsFolder()
    {
        char pattern[] = "/tmp/morva-maps-XXXXXX";
        if (!mkdtemp(pattern))
            return;
        m_dir = pattern;
        m_old = std::filesystem::current_path();
        std::filesystem::current_path(m_dir);
        unsigned char const grey[8] = {128, 128, 128, 128, 128, 128, 0, 0};
        for (char const* name : {"maps_default.BMP", "baselights_default.BMP", "highlights_default.BMP",
                                 "maps_white.BMP", "maps_defaultmorva.BMP"})
            WriteBMP(name, grey, 2, 1, 8);
    }
    ~MapsFolder()
    {
        if (m_dir.empty())
            return;
        std::filesystem::current_path(m_old);
        std::filesystem::remove_all(m_dir);
    }
    MapsFolder(MapsFolder const&) = delete;
    MapsFolder& operator=(MapsFolder const&) = delete;

    bool Ok() const { return !m_dir.empty(); }

private:
    std::string m_dir;
    std::filesystem::path m_old;
};
