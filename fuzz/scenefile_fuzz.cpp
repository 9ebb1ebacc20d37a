// Opens arbitrary bytes as a scene document into a scene that holds an item,
// then merges them. The round trip holds for whatever loads: it saves, opens
// again with nothing refused and nothing left to repair, and saves to the
// same bytes.
#include "foundation/SFile.h"
#include "mesh/EditQMesh.h"
#include "mesh/MeshItems.h"
#include "scene/EditItem.h"
#include "scene/Scene.h"
#include "scene/Thumbnail.h"
#include "solid/SolidItems.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

bool UniqueIDs(CScene const& scene)
{
    std::set<long> ids;
    for (CEditItem const* item : scene.GetItems())
        if (item->GetItemID() == -1 || !ids.insert(item->GetItemID()).second)
            return false;
    return true;
}

void Load(CScene& scene, uint8_t const* data, size_t size, CScene::ELoad how)
{
    std::vector<CEditItem*> const before(scene.GetItems().begin(), scene.GetItems().end());
    std::vector<long> ids;
    for (CEditItem* item : before)
        ids.push_back(item->GetItemID());
    SFile in;
    if (!in.OpenMemory(data, size))
        return;
    if (!scene.LoadDocument(&in, how)) {
        // A failed load changes nothing.
        std::vector<CEditItem*> const after(scene.GetItems().begin(), scene.GetItems().end());
        if (after != before)
            std::abort();
        for (size_t i = 0; i < before.size(); ++i)
            if (before[i]->GetItemID() != ids[i])
                std::abort();
        return;
    }
    if (!UniqueIDs(scene))
        std::abort();
    for (CEditItem const* item : scene.GetItems())
        if (item->GetFlags() & EF_TRANSIENT_MARKS)
            std::abort();
}

// The scene saved to path, and the bytes written; empty when the save failed.
std::string Save(CScene& scene, char const* path)
{
    SFile out;
    if (!out.Open(path, SFile::modeWrite) || !scene.SaveChunk(&out) || out.Close() != 0)
        return {};
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    // The working folder, which holds the default maps, takes the documents.
    static bool const registered = [] {
        RegisterMeshItems();
        RegisterSolidItems();
        return true;
    }();
    (void)registered;

    CThumbnail thumbnail;
    SFile raw;
    if (raw.OpenMemory(data, size))
        thumbnail.RestoreChunk(&raw);

    CScene scene;
    CEditQMesh present;
    QPoint point;
    present.Points().Add(point);
    present.GetGroup().SetItemID(1);
    scene.AddItem(&present);

    Load(scene, data, size, CScene::ELoad::Open);
    Load(scene, data, size, CScene::ELoad::Merge);

    // A plain file: the safe save's sync would slow every run down to the disk.
    std::string const first = Save(scene, "document.mrv");
    if (first.empty())
        return 0;
    long const count = scene.GetNumItems();
    if (!scene.OpenChunkerFile("document.mrv") || scene.GetNumItems() != count || scene.GetLastLoadRepairs() != 0)
        std::abort();
    if (Save(scene, "again.mrv") != first)
        std::abort();
    return 0;
}
