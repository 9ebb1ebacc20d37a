// The scene document (".mrv"): the root chunk, whose core holds the version
// tag, then the thumbnail and one chunk per item in list order.
#include "foundation/ByteOrder.h"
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
// before the whole file has been read. The root's sub-chunks are walked here
// rather than by the chunk layer, so that damage ends one item, not the
// read: an item whose header is sound but whose inside is broken is left
// out and the walk goes on at its end; a header that is broken itself is
// passed over to the next sound item header; a chunk that runs past the
// end of a document cut short ends the walk.
class CDocumentReader {
public:
    CDocumentReader(SFile& file, CScene::SLoadReport& report) : m_file(file), m_report(report) {}

    // False when the file is no scene document; otherwise items holds what
    // came back and the report what was lost.
    bool Read();

    std::vector<std::unique_ptr<CEditItem>> items;
    // Values put right inside items that were then left out.
    int droppedRepairs = 0;

private:
    // Where the root's sub-chunks start: at its sub-chunk offset when a
    // sound header (or the end) lies there, else where its core ends.
    long long FindSubChunks(SChunkHeader const& root, long long end);
    void ReadItems(long long pos, long long rootEnd);
    // Restores the item from its chunk at pos; false when it had to be
    // left out.
    bool ReadItem(long long pos, SChunkHeader const& header, std::unique_ptr<CEditItem> item);
    // The next byte from pos on where a sound item (or thumbnail) header
    // lies, or the end.
    long long FindNextChunk(long long pos, long long end);
    // Whether a header at pos looks like one the document's writer made.
    bool IsSoundChunkAt(long long pos, long long end, bool itemsOnly);
    bool Peek(long long pos, long long end, SChunkHeader& header);
    void NoteDamage(long long at)
    {
        if (m_report.damagedAt < 0 || at < m_report.damagedAt)
            m_report.damagedAt = at;
    }

    SFile& m_file;
    CScene::SLoadReport& m_report;
};

bool CDocumentReader::Peek(long long pos, long long end, SChunkHeader& header)
{
    return CHR_LoadHeader(&m_file, pos, end, header);
}

bool CDocumentReader::Read()
{
    long long const length = m_file.GetLength();
    m_file.SetReadLimit(-1);
    SChunkHeader root;
    unsigned char id[4];
    m_file.SetPosition(0);
    if (length < 4 || !m_file.ReadBytes(id, sizeof id) || S_LoadLE32(id) != CScene::kChunkID) {
        CX_Trace("Scene: not a scene document (it does not start with a scene chunk)");
        return false;
    }
    m_report.document = true;
    if (!Peek(0, length, root)) {
        CX_Trace("Scene: the document is cut short inside its first header, at byte %lld", length);
        m_report.cutShortAt = length;
        return true;
    }
    // The root's size should be the file's length. More: the file was cut
    // short. Less: either bytes were added after it, or the size is damaged
    // and items lie past it; the walk looks on to the file's end.
    long long rootEnd = root.size;
    if (root.size > length) {
        CX_Trace("Scene: the document is %u bytes long but only %lld were found", root.size, length);
        m_report.cutShortAt = length;
        rootEnd = length;
    } else if (root.size < kChunkHeaderSize) {
        CX_Trace("Scene: the document's first header has size %u", root.size);
        NoteDamage(0);
        rootEnd = length;
    }
    ReadItems(FindSubChunks(root, rootEnd), rootEnd);
    m_file.SetReadLimit(-1);
    return true;
}

long long CDocumentReader::FindSubChunks(SChunkHeader const& root, long long end)
{
    // Read and discarded, as the scene's own restore does; but its end is
    // where the sub-chunks lie when the header's offset cannot be trusted.
    long long const outer = m_file.SetReadLimit(end);
    m_file.SetPosition(kChunkHeaderSize);
    long long coreEnd = -1;
    {
        int const errors = m_file.ReadErrors();
        SArchive ar(&m_file, SArchive::load);
        SString tag, text1, text2;
        STime time;
        uint32_t word = 0;
        ar >> tag >> text1 >> time >> text2 >> word;
        if (m_file.ReadErrors() == errors)
            coreEnd = m_file.GetPosition();
    }
    m_file.SetReadLimit(outer);
    long long const offset = root.subChunkOffset;
    bool const offsetFits = offset >= kChunkHeaderSize && offset <= root.size && offset <= end;
    if (offsetFits && (offset == end || offset == coreEnd || IsSoundChunkAt(offset, end, false)))
        return offset;
    if (coreEnd >= 0) {
        CX_Trace("Scene: the document's first header puts its items at %lld; they start at %lld", offset, coreEnd);
        NoteDamage(0);
        return coreEnd;
    }
    // The core itself is cut short or broken: nothing follows it.
    if (m_report.cutShortAt < 0)
        NoteDamage(0);
    return end;
}

bool CDocumentReader::IsSoundChunkAt(long long pos, long long end, bool itemsOnly)
{
    SChunkHeader header;
    if (!Peek(pos, end, header))
        return false;
    bool const item = CEditItemFactory::IsItemID(header.id);
    if (!item && (itemsOnly || header.id != CThumbnail::kChunkID))
        return false;
    if (header.size < kChunkHeaderSize || header.size > end - pos || header.subChunkOffset < kChunkHeaderSize
        || header.subChunkOffset > header.size)
        return false;
    // Every item starts its sub-chunks with a sound one of its own.
    if (!item)
        return true;
    SChunkHeader first;
    long long const at = pos + header.subChunkOffset;
    return Peek(at, pos + header.size, first) && first.size >= kChunkHeaderSize
           && first.size <= pos + header.size - at;
}

long long CDocumentReader::FindNextChunk(long long pos, long long end)
{
    for (; pos + kChunkHeaderSize <= end; ++pos)
        if (IsSoundChunkAt(pos, end, false))
            return pos;
    return end;
}

bool CDocumentReader::ReadItem(long long pos, SChunkHeader const& header, std::unique_ptr<CEditItem> item)
{
    int const repairs = m_file.Repairs();
    m_file.ResetFirstBreak();
    m_file.SetPosition(pos + kChunkHeaderSize);
    if (!item->RestoreChunkAfterHeader(&m_file, pos, header)) {
        long long const at = m_file.FirstBreakAt() >= 0 ? m_file.FirstBreakAt() : pos;
        CX_Trace("Scene: the item at byte %lld is damaged at byte %lld and is left out", pos, at);
        NoteDamage(at);
        // What was put right in an item left out is not in the scene.
        droppedRepairs += m_file.Repairs() - repairs;
        return false;
    }
    items.push_back(std::move(item));
    return true;
}

void CDocumentReader::ReadItems(long long pos, long long rootEnd)
{
    long long const length = m_file.GetLength();
    long long const outer = m_file.SetReadLimit(length);
    while (pos < length) {
        // Past the root's end only whole items count, and they mean the
        // root's size is damaged; anything else there is ignored.
        if (pos >= rootEnd) {
            if (!IsSoundChunkAt(pos, length, true)) {
                CX_Trace("Scene: %lld bytes after the document's end are ignored", length - pos);
                break;
            }
            CX_Trace("Scene: an item lies past the end the document's first header gives (%lld)", rootEnd);
            NoteDamage(0);
        }
        SChunkHeader header;
        bool const whole = Peek(pos, length, header);
        bool const sound = whole && header.size >= kChunkHeaderSize && header.size <= length - pos;
        if (!sound) {
            // A chunk that goes on past the end of a document cut short is
            // the one the cut went through; nothing can follow it.
            bool const cut = m_report.cutShortAt >= 0 && (!whole || header.size >= kChunkHeaderSize);
            if (cut) {
                CX_Trace("Scene: the chunk at byte %lld is cut short at byte %lld", pos, length);
                if (!whole || header.id != CThumbnail::kChunkID)
                    ++m_report.objectsLost;
                break;
            }
            CX_Trace("Scene: the chunk header at byte %lld is damaged", pos);
            NoteDamage(pos);
            if (header.id != CThumbnail::kChunkID)
                ++m_report.objectsLost;
            pos = FindNextChunk(pos + 1, length);
            continue;
        }
        if (pos + header.size > rootEnd)
            NoteDamage(0);
        if (std::unique_ptr<CEditItem> item{CEditItemFactory::CreateItemFromID(header.id)}) {
            if (!ReadItem(pos, header, std::move(item)))
                ++m_report.objectsLost;
        } else if (header.id != CThumbnail::kChunkID) {
            CX_Trace("Scene: the chunk %08x at byte %lld is of no kind Morva reads; left out", header.id, pos);
            if (m_report.unknownAt < 0)
                m_report.unknownAt = pos;
            ++m_report.objectsLost;
        }
        pos += header.size;
    }
    m_file.SetReadLimit(outer);
}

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
char const kOpenQuestion[] = "Clear current model and open another scene?";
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
    // Opening replaces the scene, which cannot be undone: asked as New asks.
    if (open && GetNumItems() > 0 && SMessageBox(kOpenQuestion, MB_YESNO, 0) != IDYES) {
        g_DirtyViewManager.SetDirtyViewFlags();
        return;
    }
    SString const path = AskForDocument(true);
    if (!path.IsEmpty()) {
        bool const ok = open ? OpenChunkerFile(path) : MergeChunkerFile(path);
        if (!ok)
            SMessageBox((RefusalText(path) + " The scene is unchanged.").c_str(), MB_OK, 0);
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
    return LoadDocumentFile(path, ELoad::Append);
}

bool CScene::OpenChunkerFile(SString const& path)
{
    return LoadDocumentFile(path, ELoad::Open);
}

bool CScene::MergeChunkerFile(SString const& path)
{
    return LoadDocumentFile(path, ELoad::Merge);
}

bool CScene::LoadDocumentFile(SString const& path, ELoad how)
{
    SFile file;
    if (!file.Open(path.c_str(), SFile::modeRead)) {
        m_lastLoad = SLoadReport();
        CX_Trace("Scene: \"%s\" could not be opened", path.c_str());
        return false;
    }
    return LoadDocument(&file, how);
}

bool CScene::LoadDocument(SFile* file, ELoad how)
{
    m_lastLoad = SLoadReport();
    if (!file || !file->IsOpen() || file->IsWriting())
        return false;
    m_lastLoad.opened = true;
    int const repairsBefore = file->Repairs();
    CDocumentReader document(*file, m_lastLoad);
    bool const read = document.Read();
    m_lastLoad.objectsRead = static_cast<int>(document.items.size());
    // A damaged document of which nothing came back would only empty the
    // scene: it is refused like a file that is no document.
    if (!read || (document.items.empty() && m_lastLoad.Damaged())) {
        m_lastLoad.repairs = 0;
        CX_Trace("Scene: nothing was loaded: %s", m_lastLoad.RefusalReason().c_str());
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
    m_lastLoad.repairs = file->Repairs() - repairsBefore - document.droppedRepairs;
    // Once, after the load: the document is open, and the user should know
    // what of it was not as stored.
    SString const text = m_lastLoad.LossText();
    if (!text.IsEmpty()) {
        CX_Trace("Scene: %s", text.c_str());
        SMessageBox(text.c_str(), MB_OK, 0);
    }
    return true;
}

namespace {

SString Plural(long long n, char const* one, char const* many)
{
    SString text;
    text.Format("%lld %s", n, n == 1 ? one : many);
    return text;
}

} // namespace

SString CScene::SLoadReport::RefusalReason() const
{
    SString text;
    if (!opened)
        text = "it could not be opened";
    else if (!document)
        text = "it is not a Morva document";
    else if (cutShortAt >= 0 && (damagedAt < 0 || damagedAt >= cutShortAt))
        text.Format("it is cut short at byte %lld", cutShortAt);
    else if (damagedAt >= 0)
        text.Format("it has a damaged chunk at byte %lld", damagedAt);
    else if (unknownAt >= 0)
        text.Format("it holds only chunks of a kind Morva does not read (the first at byte %lld)", unknownAt);
    return text;
}

SString CScene::SLoadReport::LossText() const
{
    SString text;
    if (Damaged()) {
        text = "Morva opened what was whole of this document: " + Plural(objectsRead, "object", "objects")
               + ".";
        if (objectsLost > 0)
            text += " " + Plural(objectsLost, "object", "objects") + " could not be read.";
        SString reason;
        if (damagedAt >= 0) {
            reason.Format(" The document has a damaged chunk at byte %lld.", damagedAt);
            text += reason;
        }
        if (unknownAt >= 0) {
            reason.Format(" It holds a chunk of a kind Morva does not read at byte %lld.", unknownAt);
            text += reason;
        }
        if (cutShortAt >= 0) {
            reason.Format(" The document is cut short at byte %lld: whatever followed is lost.", cutShortAt);
            text += reason;
        }
    }
    if (repairs > 0) {
        SString repaired;
        repaired.Format("%d value%s in this document could not be used as stored and %s repaired.", repairs,
                        repairs == 1 ? "" : "s", repairs == 1 ? "was" : "were");
        text += text.IsEmpty() ? repaired : " " + repaired;
    }
    return text;
}

SString CScene::RefusalText(SString const& path) const
{
    SString text;
    text.Format("Morva could not open \"%.300s\": %s.", path.c_str(), m_lastLoad.RefusalReason().c_str());
    return text;
}
