// The scene document (".mrv"): the root chunk, whose core holds the version
// tag, then the thumbnail and one chunk per item in list order.
#include "foundation/FilePaths.h"
#include "foundation/SArchive.h"
#include "foundation/SFile.h"
#include "foundation/Trace.h"
#include "scene/EditItem.h"
#include "scene/ItemFactory.h"
#include "scene/Scene.h"
#include "scene/Services.h"
#include "scene/Thumbnail.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

// Reads a document into items of its own, so that nothing reaches the scene
// before the whole file has been read.
class CSceneDocument : public CChunker {
public:
    explicit CSceneDocument(CScene const& scene) : m_scene(scene) {}

    uint32_t GetChunkID() const override { return CScene::kChunkID; }
    uint32_t GetVersion() const override { return 1; }
    void InternalSaveCore(SFile*) override {}
    void InternalRestoreCore(SFile* file) override
    {
        // Read and discarded, as the scene's own restore does.
        SArchive ar(file, SArchive::load);
        SString tag, text1, text2;
        STime time;
        uint32_t word = 0;
        ar >> tag >> text1 >> time >> text2 >> word;
    }
    // Items only: the thumbnail, a stray curve and foreign chunks are skipped.
    CChunker* GetSubChunkReader(uint32_t id, uint32_t) override
    {
        CEditItem* item = CEditItemFactory::CreateItemFromID(id);
        if (item)
            items.emplace_back(item);
        return item;
    }
    bool SkipsSubChunk(uint32_t id) const override { return m_scene.SkipsSubChunk(id); }

    std::vector<std::unique_ptr<CEditItem>> items;

private:
    CScene const& m_scene;
};

// An item that is its own parent, or one of a loop of parents, goes to the
// top level: the tree and every walk up it need parent links that end.
// Parent IDs name the first item of that ID, as look-ups do.
void BreakParentLoops(std::vector<std::unique_ptr<CEditItem>>& items, SFile* file)
{
    std::unordered_map<long, size_t> byID;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i]->GetItemID() != -1) // no ID: nobody's parent
            byID.emplace(items[i]->GetItemID(), i);
    // One walk up from each item not yet seen; a walk that meets its own
    // path has found a loop: the path from that item on.
    enum : char { kUnseen, kOnPath, kDone };
    std::vector<char> state(items.size(), kUnseen);
    std::vector<char> looped(items.size(), 0);
    std::vector<size_t> path;
    for (size_t i = 0; i < items.size(); ++i) {
        path.clear();
        size_t at = i;
        bool loop = false;
        for (;;) {
            if (state[at] != kUnseen) {
                loop = state[at] == kOnPath;
                break;
            }
            state[at] = kOnPath;
            path.push_back(at);
            auto parent = byID.find(items[at]->GetParentID());
            if (parent == byID.end())
                break;
            at = parent->second;
        }
        if (loop) {
            for (size_t k = path.size(); k-- > 0;) {
                looped[path[k]] = 1;
                if (path[k] == at)
                    break;
            }
        }
        for (size_t k : path)
            state[k] = kDone;
    }
    for (size_t i = 0; i < items.size(); ++i) {
        if (!looped[i])
            continue;
        CX_Trace("Scene: item %ld sits in a loop of parents; it goes to the top", items[i]->GetItemID());
        items[i]->GetGroup().SetParentID(-1);
        file->NoteRepair();
    }
}

CThumbnail& SceneThumbnail()
{
    return gpMisc && gpMisc->thumbnail ? *gpMisc->thumbnail : g_thumbnail;
}

// Once per load, after it: the document is open, and the user should know
// that some of it was not as stored.
void ReportRepairs(int repairs)
{
    SString text;
    text.Format("%d value%s in this document could not be used as stored and %s repaired.", repairs,
                repairs == 1 ? "" : "s", repairs == 1 ? "was" : "were");
    CX_Trace("Scene: %s", text.c_str());
    SMessageBox(text.c_str(), MB_OK, 0);
}

} // namespace

void CScene::SaveThumbnail(SFile* file)
{
    CThumbnail& thumbnail = SceneThumbnail();
    thumbnail.SetMode(false);
    thumbnail.SaveChunk(file);
}

namespace {

// The dialogs' hints: the type, and the filter a Windows panel would show.
char const kDocumentExtension[] = "mrv";
char const kDocumentFilter[] = "MRV (*.mrv) |*.MRV|All Files (*.*) |*.*||";
// g_FileDialogExtMode's scene documents.
constexpr int kDocumentMode = 3;

// The document the user picks, remembered as the last scene path; empty
// when cancelled.
SString AskForDocument(bool open)
{
    ChangeToWorkingRoot();
    g_FileDialogExtMode = kDocumentMode;
    SFileDialog dialog(open, kDocumentExtension, g_filepaths.GetLastPath(CFilePaths::FP_SCENE), 0,
                       kDocumentFilter);
    if (dialog.DoModal() != 1)
        return SString();
    g_filepaths.SetLastPath(CFilePaths::FP_SCENE, dialog.path);
    return dialog.path;
}

void ReportFileFailure(char const* what, SString const& path, char const* after)
{
    SString const text = SString(what) + " \"" + path + "\"" + after;
    SMessageBox(text, MB_OK, 0);
}

} // namespace

void CScene::SaveChunker()
{
    SString const path = AskForDocument(false);
    if (path.IsEmpty())
        return;
    if (!SaveChunkerFile(path))
        ReportFileFailure("Could not save the scene to", path, ". Any file there is unchanged.");
}

void CScene::LoadChunker(bool open)
{
    SString const path = AskForDocument(true);
    if (!path.IsEmpty()) {
        bool const ok = open ? OpenChunkerFile(path) : MergeChunkerFile(path);
        if (!ok)
            ReportFileFailure("Could not read the scene document", path, ". The scene is unchanged.");
    }
    g_DirtyViewManager.SetDirtyViewFlags();
}

bool CScene::SaveChunkerFile(SString const& path)
{
    // First, so the materials name the files their painted textures went to.
    if (!CImagePaintBox::SaveAllImages(path))
        CX_Trace("Scene: some painted textures of \"%s\" were not saved", path.c_str());
    SFile file;
    bool ok = file.Open(path.c_str(), SFile::modeWrite | SFile::modeSafe);
    if (ok) {
        if (SaveChunk(&file)) {
            ok = file.Close() == 0;
        } else {
            file.Abandon();
            ok = false;
        }
    }
    if (!ok)
        CX_Trace("Scene: \"%s\" could not be saved; any old file there is unchanged", path.c_str());
    g_DirtyViewManager.SetDirtyViewFlags();
    return ok;
}

bool CScene::LoadChunkerFile(SString const& path)
{
    SFile file;
    if (!file.Open(path.c_str(), SFile::modeRead)) {
        CX_Trace("Scene: \"%s\" could not be opened", path.c_str());
        return false;
    }
    return LoadDocument(&file, ELoad::Append);
}

bool CScene::OpenChunkerFile(SString const& path)
{
    SFile file;
    if (!file.Open(path.c_str(), SFile::modeRead)) {
        CX_Trace("Scene: \"%s\" could not be opened", path.c_str());
        return false;
    }
    return LoadDocument(&file, ELoad::Open);
}

bool CScene::MergeChunkerFile(SString const& path)
{
    SFile file;
    if (!file.Open(path.c_str(), SFile::modeRead)) {
        CX_Trace("Scene: \"%s\" could not be opened", path.c_str());
        return false;
    }
    return LoadDocument(&file, ELoad::Merge);
}

bool CScene::LoadDocument(SFile* file, ELoad how)
{
    if (!file || !file->IsOpen() || file->IsWriting())
        return false;
    uint32_t id = 0, version = 0;
    long long next = 0;
    if (!CHR_PeekHeader(&id, &version, &next, file) || id != kChunkID) {
        CX_Trace("Scene: not a scene document (first chunk %08x)", id);
        return false;
    }
    m_lastLoadRepairs = 0;
    int const repairsBefore = file->Repairs();
    CSceneDocument document(*this);
    if (!document.RestoreChunk(file)) {
        CX_Trace("Scene: the document is damaged; nothing was loaded");
        return false;
    }
    BreakParentLoops(document.items, file);

    if (how == ELoad::Open)
        EmptyScene(false);
    if (how == ELoad::Merge)
        SetMergeTargetFlags();
    for (auto& item : document.items)
        m_items.AddTail(item.release());
    if (how == ELoad::Merge) {
        ReIDMergedObjects();
        ClearMergeTargetFlags();
    }
    // As after any restore: unique IDs however the file came to be written,
    // the tree, a full redraw and a render.
    PostRestoreAction();
    Select(nullptr);
    g_DirtyViewManager.SetDirtyViewFlags();
    m_lastLoadRepairs = file->Repairs() - repairsBefore;
    if (m_lastLoadRepairs > 0)
        ReportRepairs(m_lastLoadRepairs);
    return true;
}
