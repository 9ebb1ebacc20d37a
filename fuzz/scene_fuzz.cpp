// Loads arbitrary bytes as a scene, then works the loaded items' hierarchy:
// the tree, reparenting driven by the input's last bytes, a merge of the
// same items, and deleting what lies below a selection. Whatever IDs and
// parent links the file holds, the tree holds every item once, no reparent
// makes a loop, a merge leaves IDs unique, and deletes leave nothing behind.
#include "foundation/SFile.h"
#include "mesh/MeshItems.h"
#include "scene/EditItem.h"
#include "scene/Scene.h"
#include "scene/SceneTree.h"
#include "solid/SolidItems.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace {

#define Check(cond)                                                                   \
    do {                                                                              \
        if (!(cond)) {                                                                \
            std::fprintf(stderr, "scene_fuzz.cpp %d: %s\n", __LINE__, #cond);         \
            std::abort();                                                             \
        }                                                                             \
    } while (0)

// Every item once in the tree.
void CheckTree(CScene& scene)
{
    long count = 0;
    std::set<CEditItem*> seen;
    scene.GetSceneTree()->RecurseFunc([&](CEditItem* item) {
        Check(scene.ContainsItem(item));
        Check(seen.insert(item).second);
        ++count;
    });
    Check(count == scene.GetNumItems());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    static bool const registered = [] {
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
    long const n = scene.GetNumItems();
    CheckTree(scene);
    if (n == 0)
        return 0;

    // Reparenting from the last bytes: item index, then parent index (the
    // last value meaning none).
    size_t const ops = size < 16 ? size / 2 : 8;
    for (size_t k = 0; k < ops; ++k) {
        CEditItem* item = scene.GetItem(data[size - 1 - 2 * k] % n);
        long const p = data[size - 2 - 2 * k] % (n + 1);
        long const parentID = p == n ? -1 : scene.GetItem(p)->GetItemID();
        if (scene.SetParent(item, parentID))
            Check(!scene.GetSceneTree()->IsParent(item, scene.LookUpEditItem(parentID), false));
        CheckTree(scene);
    }

    // Merge the items onto themselves: the file's half gets fresh IDs.
    std::set<long> before;
    for (CEditItem* item : scene.GetItems())
        before.insert(item->GetItemID());
    scene.SetMergeTargetFlags();
    for (long i = 0; i < n; ++i) {
        CEditItem* copy = scene.GetItem(i)->Copy();
        auto* reader = static_cast<CEditItem*>(scene.GetSubChunkReader(copy->GetChunkID(), 1));
        if (reader) {
            reader->CloneIdentity(copy);
            reader->SetFlag(EF_TRANSIENT_MARKS, false);
        }
        delete copy;
    }
    scene.ReIDMergedObjects();
    scene.ClearMergeTargetFlags();
    std::set<long> after;
    for (long i = n; i < scene.GetNumItems(); ++i) {
        long const id = scene.GetItem(i)->GetItemID();
        Check(before.count(id) == 0 && after.insert(id).second);
    }
    CheckTree(scene);

    scene.Select(scene.GetItem(data[0] % scene.GetNumItems()));
    scene.DeleteSelection("Delete");
    Check(scene.SelectedItem() == nullptr);
    CheckTree(scene);
    scene.EmptyScene(true);
    Check(scene.GetNumItems() == 0);
    return 0;
}
