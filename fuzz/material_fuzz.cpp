// Reads arbitrary bytes as the core of an object-properties or a material
// chunk (the first byte chooses), then saves and reads the result again.
#include "foundation/SFile.h"
#include "scene/Material.h"
#include "scene/ObjProperties.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Feeds raw bytes to the core reader of one of two classes, picked by the low bit of the first
// byte, and aborts if what was read breaks that class's limits. ReadCore opens the bytes in
// memory. Once the limits hold, RoundTrip saves the object to a temporary file and restores it
// into a second object of the same class.
void ReadCore(CChunker& object, uint8_t const* data, size_t size)
{
    SFile file;
    if (file.OpenMemory(data, size)) {
        object.InternalRestoreCore(&file);
        file.Close();
    }
}

void RoundTrip(CChunker& from, CChunker& to)
{
    // The process ID keeps fuzzers running side by side from sharing one file.
    static std::string const path = "/tmp/morva_material_fuzz_" + std::to_string(getpid());
    SFile out;
    if (!out.Open(path.c_str(), SFile::modeWrite))
        return;
    from.SaveChunk(&out);
    // The file is closed before it is opened again, so the reader sees everything that was
    // written.
    out.Close();
    SFile in;
    if (in.Open(path.c_str(), SFile::modeRead)) {
        to.RestoreChunk(&in);
        in.Close();
    }
    std::remove(path.c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    // An empty input has no selector byte, and size - 1 would wrap to a huge length.
    if (size == 0)
        return 0;
    if (data[0] & 1) {
        CMaterial material;
        ReadCore(material, data + 1, size - 1);
        for (long i = 0; i < NUM_MATERIAL_COLOURS; ++i) {
            CVec4 const c = material.GetColour(i);
            for (float v : {c.x, c.y, c.z, c.w})
                if (!std::isfinite(v))
                    std::abort();
        }
        CMaterial copy;
        RoundTrip(material, copy);
    } else {
        CObjProperties properties;
        ReadCore(properties, data + 1, size - 1);
        if (properties.GetNumMeshSegments() < CObjProperties::kMinSegments ||
            properties.GetNumMeshSegments() > CObjProperties::kMaxSegments)
            std::abort();
        for (long i = 0; i < NUM_OPF; ++i)
            if (!std::isfinite(properties.GetOPF(i)))
                std::abort();
        CObjProperties copy;
        RoundTrip(properties, copy);
    }
    return 0;
}
