// The scene document (".mrv"): the root chunk, whose core holds the version
// tag, then the thumbnail and one chunk per item in list order.
#include "foundation/ByteOrder.h"
#include "foundation/FilePaths.h"
#include "foundation/SArchive.h"
#include "foundation/SFile.h"
#include "foundation/Trace.h"
#include "scene/EditItem.h"
#include "scene/ItemFactory.h"
#include "scene/ObjProperties.h"
#include "scene/Scene.h"
#include "scene/Services.h"
#include "scene/Thumbnail.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Bytes searched at once for the next sound chunk.
constexpr long long kScanBlock = 1 << 16;
// The largest property or group record compared with the one before it in
// damaged bytes: a real one holds a name and a few numbers, and a search
// through bytes full of record headers must stay quick.
constexpr long long kMaxComparedRecord = 4096;

// The objects whose remains a search through damaged bytes passed: those it
// can count, and those the bytes leave in doubt.
struct SRemains {
    int counted = 0;
    int perhaps = 0;
};

// An item's property record met in damaged bytes, with the group record
// that follows it when one does.
struct SRecordSeen {
    long long at = -1;
    bool read = false; // bytes holds it whole
    std::vector<unsigned char> bytes, group;
};

// Reads a document into items of its own, so that nothing reaches the scene
// before the whole file has been read. The root's sub-chunks are walked here
// rather than by the chunk layer, and no size is trusted before the chunk
// it heads has been seen to be sound: its header fits, its sub-chunks tile
// it exactly all the way down, and no item lies inside it. A sound item
// whose values do not read is left out and the walk goes on at its end.
// Anything else (a broken header, a size that overruns, bytes inserted or
// taken out) is damage: the walk searches forward from it for the next
// sound item header, so every item whose chunk lies whole anywhere in the
// file comes back. Damage that runs to the file's end of a document whose
// root goes on past it is the file being cut short.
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
    void ReadItems(long long pos);
    // Restores the item from its sound chunk at pos; false when it had to
    // be left out.
    bool ReadItem(long long pos, SChunkHeader const& header, std::unique_ptr<CEditItem> item);
    // The end of the chunk at pos when it is sound inside the file (below
    // the top, an item is a break too); else -1, with the first bad header
    // in brokenAt.
    long long SoundEnd(long long pos, int depth, long long& brokenAt);
    // Whether an item or the thumbnail starts at pos, sound.
    bool IsSoundChunkAt(long long pos);
    // The first place from `from` up to (not including) limit where a sound
    // item or thumbnail starts, else limit. The objects whose remains it
    // passes (the property record every item holds) are added to remains.
    long long FindNextChunk(long long from, long long limit, SRemains& remains);
    // Whether a whole property record starts at pos.
    bool IsPropertiesAt(long long pos);
    // The property record at pos and the group record after it.
    void ReadRecord(long long pos, SRecordSeen& record);
    // The bytes of the chunk at pos with the id; false when there is none
    // or it is too long to compare.
    bool ReadSmallChunk(long long pos, uint32_t id, std::vector<unsigned char>& bytes);
    // How the record stands to the one before it, with headerSince telling
    // whether an item header lies between them.
    enum class ERecord { kAnotherObject, kRepeated, kInDoubt };
    ERecord Compare(SRecordSeen const& before, SRecordSeen const& record, bool headerSince);
    // Whether sound parts, none of them an item, run end to end from `from`
    // to `to`, as one item's parts do.
    bool PartsRunBetween(long long from, long long to);
    // The byte to name for damage found at pos whose tree broke at brokenAt:
    // an item running into the next one is damaged at its own header.
    long long DamagedByte(long long pos, long long brokenAt);
    bool Peek(long long pos, long long end, SChunkHeader& header)
    {
        return CHR_LoadHeader(&m_file, pos, end, header);
    }
    void NoteDamage(long long at)
    {
        if (m_report.damagedAt < 0 || at < m_report.damagedAt)
            m_report.damagedAt = at;
    }

    SFile& m_file;
    CScene::SLoadReport& m_report;
    long long m_length = 0;
    // The root header's size: where the document says it ends.
    long long m_rootSize = 0;
    // Trees already judged, by position: their end, or -1 and where they
    // broke. A search through bytes full of headers then stays linear.
    std::unordered_map<long long, std::pair<long long, long long>> m_sound;
};

bool CDocumentReader::Read()
{
    m_length = m_file.GetLength();
    m_file.SetReadLimit(-1);
    SChunkHeader root;
    unsigned char id[4];
    m_file.SetPosition(0);
    if (m_length < 4 || !m_file.ReadBytes(id, sizeof id) || S_LoadLE32(id) != CScene::kChunkID) {
        CX_Trace("Scene: not a scene document (it does not start with a scene chunk)");
        return false;
    }
    m_report.document = true;
    if (!Peek(0, m_length, root)) {
        CX_Trace("Scene: the document is cut short inside its first header, at byte %lld", m_length);
        m_report.cutShortAt = m_length;
        return true;
    }
    m_rootSize = root.size;
    // The root's size should be the file's length. It only says where the
    // items end; the walk looks on to the file's end whatever it says.
    long long end = std::min<long long>(root.size, m_length);
    if (root.size < kChunkHeaderSize) {
        CX_Trace("Scene: the document's first header has size %u", root.size);
        NoteDamage(0);
        end = m_length;
    }
    ReadItems(FindSubChunks(root, end));
    // A root size the walk does not explain: past the file's end, the file
    // was cut short where a chunk ends; short of where the items end, the
    // size itself is damaged.
    if (m_report.damagedAt < 0 && m_report.cutShortAt < 0 && m_rootSize > m_length) {
        CX_Trace("Scene: the document is %lld bytes long but only %lld were found", m_rootSize, m_length);
        m_report.cutShortAt = m_length;
    }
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
    if (offsetFits && (offset == end || offset == coreEnd || IsSoundChunkAt(offset)))
        return offset;
    if (coreEnd >= 0) {
        CX_Trace("Scene: the document's first header puts its items at %lld; they start at %lld", offset, coreEnd);
        NoteDamage(0);
        return coreEnd;
    }
    // The core itself is cut short or broken: nothing of it tells where the
    // items start, so the search for them starts after the header.
    if (m_rootSize <= m_length)
        NoteDamage(0);
    return kChunkHeaderSize;
}

long long CDocumentReader::SoundEnd(long long pos, int depth, long long& brokenAt)
{
    SChunkHeader header;
    if (!Peek(pos, m_length, header) || header.size < kChunkHeaderSize || header.size > m_length - pos
        || header.subChunkOffset < kChunkHeaderSize || header.subChunkOffset > header.size
        || (depth > 0 && CEditItemFactory::IsItemID(header.id)) || depth > static_cast<int>(kMaxChunkDepth)) {
        brokenAt = pos;
        return -1;
    }
    auto const known = m_sound.find(pos);
    if (known != m_sound.end()) {
        brokenAt = known->second.second;
        return known->second.first;
    }
    // The sub-chunks must tile the chunk exactly: each one's end is where
    // the next one starts, and the last one ends with it.
    long long const end = pos + header.size;
    long long result = end;
    long long broken = -1;
    for (long long at = pos + header.subChunkOffset; at < end;) {
        long long const next = SoundEnd(at, depth + 1, broken);
        if (next < 0 || next > end) {
            if (next > end)
                broken = at;
            result = -1;
            break;
        }
        at = next;
    }
    m_sound[pos] = {result, broken};
    brokenAt = broken;
    return result;
}

bool CDocumentReader::IsSoundChunkAt(long long pos)
{
    SChunkHeader header;
    if (!Peek(pos, m_length, header))
        return false;
    if (!CEditItemFactory::IsItemID(header.id) && header.id != CThumbnail::kChunkID)
        return false;
    long long broken = -1;
    return SoundEnd(pos, 0, broken) > 0;
}

bool CDocumentReader::IsPropertiesAt(long long pos)
{
    SChunkHeader header;
    return Peek(pos, m_length, header) && header.id == CObjProperties::kChunkID && header.size > kChunkHeaderSize
           && header.size <= m_length - pos && header.subChunkOffset == header.size;
}

bool CDocumentReader::ReadSmallChunk(long long pos, uint32_t id, std::vector<unsigned char>& bytes)
{
    SChunkHeader header;
    bytes.clear();
    if (!Peek(pos, m_length, header) || header.id != id || header.size < kChunkHeaderSize
        || header.size > kMaxComparedRecord || header.size > m_length - pos)
        return false;
    bytes.resize(header.size);
    m_file.SetPosition(pos);
    if (m_file.ReadBytes(bytes.data(), bytes.size()))
        return true;
    bytes.clear();
    return false;
}

void CDocumentReader::ReadRecord(long long pos, SRecordSeen& record)
{
    record.at = pos;
    record.read = ReadSmallChunk(pos, CObjProperties::kChunkID, record.bytes);
    record.group.clear();
    if (record.read)
        ReadSmallChunk(pos + static_cast<long long>(record.bytes.size()), CEditGroup::kChunkID, record.group);
}

bool CDocumentReader::PartsRunBetween(long long from, long long to)
{
    long long at = from;
    long long broken = -1;
    while (at >= 0 && at < to)
        at = SoundEnd(at, 1, broken);
    return at == to;
}

CDocumentReader::ERecord CDocumentReader::Compare(SRecordSeen const& before, SRecordSeen const& record,
                                                   bool headerSince)
{
    // An item holds one property record, so a record unlike the one before
    // it, or one behind another item's header, is another object's.
    if (!before.read || !record.read || record.bytes != before.bytes || headerSince)
        return ERecord::kAnotherObject;
    // Damage that repeats bytes repeats them as they are: the same record
    // followed by another item ID is another object, a pasted copy.
    bool const ids = !before.group.empty() && !record.group.empty();
    if (ids && record.group != before.group)
        return ERecord::kAnotherObject;
    // The same ID after both, within one item's run of parts: that item's
    // record again. Without the ID after both (a record repeated alone, or
    // a copy whose group record the damage took) or within no such run, the
    // bytes cannot tell one object's parts repeated by the damage from
    // identical objects whose headers it broke.
    if (ids && PartsRunBetween(before.at, record.at))
        return ERecord::kRepeated;
    return ERecord::kInDoubt;
}

long long CDocumentReader::FindNextChunk(long long from, long long limit, SRemains& remains)
{
    limit = std::min(limit, m_length);
    std::vector<unsigned char> block;
    SRecordSeen before, record;
    bool headerSince = false; // an item header lies after the record before
    long long const outer = m_file.SetReadLimit(-1);
    long long found = limit;
    for (long long at = from; at < limit && found == limit;) {
        // Four bytes of id at every position below limit, read a block at a
        // time; each block starts where the last one's ids ended. No more is
        // read than those ids need.
        long long const n = std::min(kScanBlock, std::min(limit + 3, m_length) - at);
        if (n < 4)
            break;
        block.resize(static_cast<size_t>(n));
        m_file.SetPosition(at);
        if (!m_file.ReadBytes(block.data(), block.size()))
            break;
        long long const last = std::min(at + n - 4, limit - 1);
        for (long long q = at; q <= last; ++q) {
            uint32_t const id = S_LoadLE32(block.data() + (q - at));
            if (id == CObjProperties::kChunkID && IsPropertiesAt(q)) {
                ReadRecord(q, record);
                ERecord const seen = Compare(before, record, headerSince);
                if (seen == ERecord::kAnotherObject)
                    ++remains.counted;
                else if (seen == ERecord::kInDoubt)
                    ++remains.perhaps;
                std::swap(before, record);
                headerSince = false;
            } else if (CEditItemFactory::IsItemID(id) || id == CThumbnail::kChunkID) {
                if (IsSoundChunkAt(q)) {
                    found = q;
                    break;
                }
                headerSince = headerSince || CEditItemFactory::IsItemID(id);
            }
        }
        at = last + 1;
    }
    m_file.SetReadLimit(outer);
    return found;
}

long long CDocumentReader::DamagedByte(long long pos, long long brokenAt)
{
    if (brokenAt <= pos || IsSoundChunkAt(brokenAt))
        return pos;
    return brokenAt;
}

bool CDocumentReader::ReadItem(long long pos, SChunkHeader const& header, std::unique_ptr<CEditItem> item)
{
    int const repairs = m_file.Repairs();
    m_file.ResetFirstBreak();
    long long const outer = m_file.SetReadLimit(m_length);
    m_file.SetPosition(pos + kChunkHeaderSize);
    bool const read = item->RestoreChunkAfterHeader(&m_file, pos, header);
    m_file.SetReadLimit(outer);
    if (!read) {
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

void CDocumentReader::ReadItems(long long pos)
{
    long long const rootEnd = m_rootSize >= kChunkHeaderSize ? m_rootSize : m_length;
    while (pos < m_length) {
        SChunkHeader header;
        bool const whole = Peek(pos, m_length, header);
        uint32_t id = header.id;
        if (!whole && m_length - pos >= 4) {
            unsigned char raw[4];
            m_file.SetPosition(pos);
            if (m_file.ReadBytes(raw, sizeof raw))
                id = S_LoadLE32(raw);
        }
        bool const isItem = (whole || m_length - pos >= 4) && CEditItemFactory::IsItemID(id);
        long long broken = pos;
        long long const end = whole ? SoundEnd(pos, 0, broken) : -1;

        if (end > 0 && (isItem || id == CThumbnail::kChunkID)) {
            if (isItem) {
                std::unique_ptr<CEditItem> item{CEditItemFactory::CreateItemFromID(id)};
                if (!item) {
                    CX_Trace("Scene: the item %08x at byte %lld is of no kind Morva reads; left out", id, pos);
                    if (m_report.unknownAt < 0)
                        m_report.unknownAt = pos;
                    ++m_report.objectsLost;
                } else if (!ReadItem(pos, header, std::move(item))) {
                    ++m_report.objectsLost;
                }
            }
            pos = end;
            continue;
        }

        // A sound chunk of another kind is skipped whole, unless an item
        // starts inside it, which shows its size to be junk; the search
        // through it is the one that finds that item.
        SRemains remains;
        long long const next = FindNextChunk(pos + 1, end > 0 ? end : m_length, remains);
        if (end > 0 && next == end) {
            SChunkHeader first;
            bool const itemShaped = header.subChunkOffset < header.size
                                    && Peek(pos + header.subChunkOffset, m_length, first)
                                    && first.id == CObjProperties::kChunkID;
            CX_Trace("Scene: the chunk %08x at byte %lld is of no kind Morva reads; left out", id, pos);
            if (m_report.unknownAt < 0)
                m_report.unknownAt = pos;
            if (itemShaped)
                ++m_report.objectsLost;
            pos = end;
            continue;
        }
        // Bytes after the document's end that hold no item were added to
        // it, not damaged in it.
        if (pos >= rootEnd && next == m_length && !isItem && remains.counted == 0) {
            CX_Trace("Scene: %lld bytes after the document's end are ignored", m_length - pos);
            break;
        }
        // Each item whose remains lie in the damaged bytes is lost; an item
        // header with nothing of its records after it is one too. Those in
        // doubt come after one that is counted.
        int const lost = std::max(remains.counted, isItem ? 1 : 0);
        m_report.objectsLost += lost;
        m_report.objectsPerhapsLost += remains.perhaps;
        if (next == m_length && m_rootSize > m_length) {
            CX_Trace("Scene: the chunk at byte %lld is cut short at byte %lld", pos, m_length);
            m_report.cutShortAt = m_length;
            break;
        }
        long long const at = DamagedByte(pos, broken);
        CX_Trace("Scene: damaged bytes from %lld (first at %lld) to %lld; %d object%s lost, perhaps %d more", pos,
                 at, next, lost, lost == 1 ? "" : "s", remains.perhaps);
        NoteDamage(at);
        pos = next;
    }
    // Items past the end the root gives: its size is damaged.
    if (m_report.damagedAt < 0 && m_report.cutShortAt < 0 && pos > rootEnd && rootEnd < m_length) {
        CX_Trace("Scene: items lie past the end the document's first header gives (%lld)", rootEnd);
        NoteDamage(0);
    }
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

// The document the user picks, starting from the last scene path; empty
// when cancelled.
SString AskForDocument(bool open)
{
    ChangeToWorkingRoot();
    g_FileDialogExtMode = kDocumentMode;
    SFileDialog dialog(open, kDocumentExtension, g_filepaths.GetLastPath(CFilePaths::FP_SCENE), 0,
                       kDocumentFilter);
    if (dialog.DoModal() != 1)
        return SString();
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
    g_filepaths.SetLastPath(CFilePaths::FP_SCENE, path);
    if (!SaveChunkerFile(path) && !m_saveDeclined)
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
        // A refused file is not the one to propose for the next save: Enter
        // there would write over it. The last document stays proposed.
        if (ok)
            g_filepaths.SetLastPath(CFilePaths::FP_SCENE, path);
        else
            SMessageBox((RefusalText(path) + " The scene is unchanged.").c_str(), MB_OK, 0);
    }
    g_DirtyViewManager.SetDirtyViewFlags();
}

bool CScene::SaveChunkerFile(SString const& path)
{
    m_saveDeclined = false;
    // The maps go first, so the materials name the files they went to. The
    // document's maps from another folder are carried first of all, so the
    // painted ones are numbered past them.
    std::vector<long> slots;
    for (CEditItem* item : m_items)
        for (long i = 0; i < NUM_MATERIAL_MAPS; ++i)
            slots.push_back(item->GetOwnMaterial().GetMap(i));
    std::vector<CImageSet::SMapCopy> const copies = g_imageset.PlanDocumentMaps(path, slots);
    std::vector<std::string> replaced;
    for (CImageSet::SMapCopy const& copy : copies)
        if (copy.replaces)
            replaced.push_back(copy.to.str());
    if (!replaced.empty() && !ConfirmReplacing(path.str(), replaced)) {
        m_saveDeclined = true;
        return false;
    }
    if (!g_imageset.CopyDocumentMaps(copies))
        CX_Trace("Scene: some maps of \"%s\" could not be put beside it", path.c_str());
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
    // Its maps are looked for beside it too.
    struct DocumentMaps {
        explicit DocumentMaps(SString const& path) { g_imageset.BeginDocument(path); }
        ~DocumentMaps() { g_imageset.EndDocument(); }
        DocumentMaps(DocumentMaps const&) = delete;
        DocumentMaps& operator=(DocumentMaps const&) = delete;
    } maps(path);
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
    if (!read || (document.items.empty() && (m_lastLoad.Damaged() || m_lastLoad.unknownAt >= 0))) {
        m_lastLoad.repairs = 0;
        CX_Trace("Scene: nothing was loaded: %s", m_lastLoad.RefusalReason().c_str());
        return false;
    }
    BreakParentLoops(document.items, file);
    // Items whose parent the document does not hold (it was deleted before
    // the save) stay at the top: the IDs a load hands out lie above every
    // parent an item names, so no loaded item adopts them (a merge puts them
    // at the top outright).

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
    m_lastLoad.missingMaps = g_imageset.MissingDocumentMaps();
    m_lastLoad.unreadMaps = g_imageset.UnreadDocumentMaps();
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
    if (Damaged() || unknownAt >= 0) {
        text = "Morva opened what was whole of this document: " + Plural(objectsRead, "object", "objects")
               + ".";
        if (objectsLost > 0) {
            text += " " + Plural(objectsLost, "object", "objects") + " could not be read";
            if (objectsPerhapsLost > 0) {
                SString more;
                more.Format(", and perhaps %d more: the damaged bytes repeat parts that may be one object's or "
                            "belong to identical objects",
                            objectsPerhapsLost);
                text += more;
            }
            text += ".";
        }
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
    if (!missingMaps.empty()) {
        // Named, up to a few: the user has to find them.
        constexpr size_t kNamed = 5;
        SString maps = missingMaps.size() == 1 ? "The map " : "The maps ";
        for (size_t i = 0; i < missingMaps.size() && i < kNamed; ++i) {
            SString name;
            name.Format("\"%.200s\"", missingMaps[i].c_str());
            maps += i == 0 ? name : (i + 1 == missingMaps.size() ? " and " : ", ") + name;
        }
        if (missingMaps.size() > kNamed) {
            SString more;
            more.Format(" and %zu more", missingMaps.size() - kNamed);
            maps += more;
        }
        maps += missingMaps.size() == 1
                    ? " could not be found, where the document names it or beside the document: its objects "
                      "show a default map instead."
                    : " could not be found, where the document names them or beside the document: their "
                      "objects show default maps instead.";
        text += text.IsEmpty() ? maps : " " + maps;
    }
    if (!unreadMaps.empty()) {
        // Each with its reason: only the user can bring a file Morva reads.
        constexpr size_t kTold = 3;
        std::string maps;
        for (size_t i = 0; i < unreadMaps.size() && i < kTold; ++i)
            maps += (i ? " " : "") + UnreadImageText("The map", unreadMaps[i].path.c_str(), unreadMaps[i].why);
        if (unreadMaps.size() > kTold)
            maps += " " + std::to_string(unreadMaps.size() - kTold) +
                    (unreadMaps.size() - kTold == 1 ? " more map" : " more maps") + " could not be read.";
        maps += unreadMaps.size() == 1 ? " Its objects show a default map instead."
                                       : " Their objects show default maps instead.";
        text += text.IsEmpty() ? SString(maps.c_str()) : SString(" ") + maps.c_str();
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
