// Loads arbitrary bytes as a scene root whose sub-chunks are made by the item
// factory, then saves what loaded and loads that again.
#include "foundation/SFile.h"
#include "mesh/MeshItems.h"
#include "scene/EditBone.h"
#include "scene/EditItem.h"
#include "scene/Scene.h"
#include "solid/SolidItems.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    static bool const registered = [] {
        RegisterBoneItems();
        RegisterMeshItems();
        RegisterSolidItems();
        return true;
    }();
    (void)registered;

    CScene scene;
    SFile in;
    if (!in.OpenMemory(data, size))
        return 0;
    scene.RestoreChunk(&in);
    for (long i = 0; i < scene.GetNumItems(); ++i) {
        CEditItem* item = scene.GetItem(i);
        if ((item->GetFlags() & EF_TRANSIENT_MARKS) || item->GetLayer() > kMaxLayer)
            std::abort();
    }

    // What loaded saves and loads again with the same item count.
    std::string path = "/tmp/morva-edititem-fuzz-" + std::to_string(::getpid());
    SFile out;
    if (out.Open(path.c_str(), SFile::modeWrite)) {
        scene.SaveChunk(&out);
        out.Close();
        SFile again;
        if (again.Open(path.c_str(), SFile::modeRead)) {
            long const before = scene.GetNumItems();
            scene.RestoreChunk(&again);
            if (scene.GetNumItems() != 2 * before)
                std::abort();
            again.Close();
        }
        ::unlink(path.c_str());
    }
    return 0;
}
