/*
 * Writes objects as nested chunks and reads them back. SaveChunk has a ChunkHeaderWriter put down
 * a header, runs the object's core and sub-chunk writers, then has the lengths patched in. On
 * reading, RestoreChunk checks the header, RestoreChunkAfterHeader runs the core, and
 * RestoreSubChunks hands each claimed child back to RestoreChunkAfterHeader, so the two recurse.
 * They share the file's position and read limit: each level narrows the limit to its own part and
 * must put the outer one back.
 */
#include "foundation/Chunk.h"
#include "foundation/ByteOrder.h"
#include "foundation/SFile.h"
#include "foundation/Trace.h"

namespace {

// Chunks being restored, counted across the nesting on this thread.
thread_local int t_restoreDepth = 0;

// The destructor lowers the depth on each early return as well; a copy would lower it twice for
// one rise, hence the deleted copies.
struct DepthGuard {
    DepthGuard() { ++t_restoreDepth; }
    ~DepthGuard() { --t_restoreDepth; }
    DepthGuard(DepthGuard const&) = delete;
    DepthGuard& operator=(DepthGuard const&) = delete;
};

// Reads the header at start and checks its size there; breaks are noted
// only when note is set.
bool ReadHeaderWords(SFile* file, long long start, long long bound, SChunkHeader& words, bool note)
{
    // A failed load may have counted an error itself; comparing the count keeps one break from
    // being noted twice.
    int const errors = file->ReadErrors();
    if (!CHR_LoadHeader(file, start, bound, words)) {
        CX_Trace("Chunk: no whole header at offset %lld (the part ends at %lld)", start, bound);
        if (note && file->ReadErrors() == errors)
            file->NoteBrokenAt(start);
        return false;
    }
    // With start 100 and bound 160, sizes 16 to 60 pass, and 60 fills the part exactly. On failure
    // words still holds what was read, which CHR_PeekHeader passes on.
    if (words.size < kChunkHeaderSize || words.size > bound - start) {
        CX_Trace("Chunk: %08x at offset %lld has size %u, outside 16..%lld", words.id, start,
                 words.size, bound - start);
        if (note)
            file->NoteBrokenAt(start);
        return false;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// CChunker

void CChunker::InternalSaveSubChunks(SFile*) {}

CChunker* CChunker::GetSubChunkReader(uint32_t, uint32_t)
{
    return nullptr;
}

bool CChunker::SkipsSubChunk(uint32_t) const
{
    return false;
}

void CChunker::PostRestoreAction() {}

bool CChunker::SaveChunk(SFile* file)
{
    if (!file || !file->IsWriting())
        return false;
    ChunkHeaderWriter writer(file, this);
    InternalSaveCore(file);
    writer.StartSubChunks();
    InternalSaveSubChunks(file);
    return writer.End();
}

bool CChunker::RestoreChunk(SFile* file)
{
    if (!file || !file->IsOpen() || file->IsWriting())
        return false;
    long long const start = file->GetPosition();
    long long const bound = file->GetReadLimit();
    SChunkHeader header;
    if (!ReadHeaderWords(file, start, bound, header, true)) {
        // Nothing tells where this chunk ends: the enclosing part ends here.
        file->SetPosition(bound);
        return false;
    }
    return RestoreChunkAfterHeader(file, start, header);
}

bool CChunker::RestoreChunkAfterHeader(SFile* file, long long start, SChunkHeader const& header)
{
    DepthGuard depth;
    int const errorsBefore = file->ReadErrors();
    long long const end = start + header.size;
    // The size was sound, so the end is known: a bad offset costs this chunk alone and the parent
    // can go on with the next one.
    if (header.subChunkOffset < kChunkHeaderSize || header.subChunkOffset > header.size) {
        CX_Trace("Chunk: %08x at offset %lld has sub-chunk offset %u, outside 16..%u", header.id, start,
                 header.subChunkOffset, header.size);
        file->NoteBrokenAt(start);
        file->SetPosition(end);
        return false;
    }
    // The guard has already counted this chunk, so 64 nested levels pass and the 65th is refused,
    // which bounds the recursion on the stack.
    if (t_restoreDepth > static_cast<int>(kMaxChunkDepth)) {
        CX_Trace("Chunk: %08x at offset %lld lies deeper than %u levels", header.id, start, kMaxChunkDepth);
        file->NoteBrokenAt(start);
        file->SetPosition(end);
        return false;
    }

    // The core may read only its own bytes; what it leaves is skipped and the
    // sub-chunks are found from the header, however much it read.
    long long const subChunks = start + header.subChunkOffset;
    // For start 100, size 60 and offset 40 the core may read from 116 up to 140, and the
    // sub-chunks lie from 140 to 160.
    long long const outer = file->SetReadLimit(subChunks);
    file->SetPosition(start + kChunkHeaderSize);
    InternalRestoreCore(file);
    // Must widen before the walk: RestoreSubChunks takes an end beyond the read limit for a break.
    file->SetReadLimit(end);
    file->SetPosition(subChunks);
    // Most chunks hold none: no walk to set up.
    bool const ok = subChunks >= end || RestoreSubChunks(file, end);
    file->SetReadLimit(outer);
    file->SetPosition(end);
    // Runs even if the core or a sub-chunk was broken, but not after the early returns above.
    PostRestoreAction();
    // InternalRestoreCore returns nothing, so its errors show only as a change in the count.
    return ok && file->ReadErrors() == errorsBefore;
}

bool CChunker::RestoreSubChunks(SFile* file, long long end)
{
    if (!file || !file->IsOpen() || file->IsWriting())
        return false;
    bool ok = true;
    long long const bound = file->GetReadLimit();
    if (end > bound) {
        CX_Trace("Chunk: sub-chunks end at %lld, past their parent's end %lld", end, bound);
        file->NoteBrokenAt(file->GetPosition());
        end = bound;
        ok = false;
    }
    long long const outer = file->SetReadLimit(end);
    for (long long pos = file->GetPosition(); pos >= 0 && pos < end;) {
        SChunkHeader header;
        // Without a sound size the next sibling cannot be found, so the rest of this part is given
        // up; children read earlier stay.
        if (!ReadHeaderWords(file, pos, end, header, true)) {
            ok = false;
            break;
        }
        if (CChunker* reader = GetSubChunkReader(header.id, header.version)) {
            // The call stands left of && so that a child is still read after an earlier one
            // failed.
            ok = reader->RestoreChunkAfterHeader(file, pos, header) && ok;
        } else if (!SkipsSubChunk(header.id)) {
            CX_Trace("Chunk: %08x at offset %lld is not known here; skipped", header.id, pos);
            file->NoteRepair();
        }
        // Whatever the reader did, the walk goes on from this child's end,
        // which lies at least one header further on.
        pos += header.size;
        file->SetPosition(pos);
    }
    file->SetReadLimit(outer);
    return ok;
}

// ---------------------------------------------------------------------------
// ChunkHeaderWriter

ChunkHeaderWriter::ChunkHeaderWriter(SFile* file, CChunker* chunker)
    : m_file(file), m_chunker(chunker)
{
    // Size and sub-chunk offset stay 0 until End patches them.
    m_start = file->GetPosition();
    m_sizePos = m_start + 8;
    m_subChunkOffsetPos = m_start + 12;
    unsigned char words[kChunkHeaderSize] = {};
    S_StoreLE32(words, chunker->GetChunkID());
    S_StoreLE32(words + 4, chunker->GetVersion());
    file->WriteBytes(words, sizeof words);
}

ChunkHeaderWriter::~ChunkHeaderWriter()
{
    if (!m_ended)
        End();
}

void ChunkHeaderWriter::StartSubChunks()
{
    // With the 16 header bytes written first the position lies above 0, so End can take 0 to mean
    // that nobody marked it.
    m_subChunkStart = m_file->GetPosition();
}

bool ChunkHeaderWriter::End()
{
    if (m_ended)
        return !m_file->WriteFailed();
    m_ended = true;
    m_end = m_file->GetPosition();
    // Never marked: the chunk has no sub-chunks.
    if (m_subChunkStart == 0)
        m_subChunkStart = m_end;
    // A chunk begun at 100 with 24 core bytes and one 20-byte child ends at 160: size 60, offset
    // 40.
    long long const size = m_end - m_start;
    long long const offset = m_subChunkStart - m_start;
    bool ok = size >= kChunkHeaderSize && size <= 0xffffffffLL && offset >= kChunkHeaderSize
              && offset <= size;
    if (!ok)
        CX_Trace("Chunk: %08x of %lld bytes cannot be stored", m_chunker->GetChunkID(), size);

    // The two words lie side by side; the file stays at the chunk's end.
    unsigned char words[8];
    S_StoreLE32(words, static_cast<uint32_t>(size));
    S_StoreLE32(words + 4, static_cast<uint32_t>(offset));
    // PatchBytes stands first, so the patch is tried even after a failed check, while the old ok
    // keeps the result false.
    ok = m_file->PatchBytes(m_sizePos, words, sizeof words) && ok;
    return ok && !m_file->WriteFailed();
}

// ---------------------------------------------------------------------------
// ChunkHeaderReader

ChunkHeaderReader::ChunkHeaderReader(SFile* file) : m_file(file)
{
    m_start = file->GetPosition();
    long long const bound = file->GetReadLimit();
    // Until the header proves sound both seeks lead to the enclosing end, so a caller that walks
    // on regardless stops there.
    m_end = bound;
    m_subChunkPos = bound;
    SChunkHeader words;
    if (!ReadHeaderWords(file, m_start, bound, words, true))
        return;
    m_id = words.id;
    m_version = words.version;
    m_end = m_start + words.size;
    // The size holds from here on; if just the offset is bad, the chunk counts as having no
    // sub-chunks and the walk can still reach its sibling.
    m_subChunkPos = m_end;
    if (words.subChunkOffset < kChunkHeaderSize || words.subChunkOffset > words.size) {
        CX_Trace("Chunk: %08x at offset %lld has sub-chunk offset %u, outside 16..%u", m_id, m_start,
                 words.subChunkOffset, words.size);
        file->NoteBrokenAt(m_start);
        return;
    }
    m_subChunkPos = m_start + words.subChunkOffset;
    m_valid = true;
}

void ChunkHeaderReader::SeekToSubChunks()
{
    m_file->SetPosition(m_subChunkPos);
}

void ChunkHeaderReader::SeekToNextChunk()
{
    m_file->SetPosition(m_end);
}

bool CHR_PeekHeader(uint32_t* id, uint32_t* version, long long* next, SFile* file)
{
    if (!file || !file->IsOpen())
        return false;
    long long const start = file->GetPosition();
    long long const bound = file->GetReadLimit();
    // Starts zeroed, so id and version come out as 0 when no header could be loaded, but as stored
    // when just the size is bad.
    SChunkHeader words;
    bool const ok = ReadHeaderWords(file, start, bound, words, false);
    file->SetPosition(start);
    if (id)
        *id = words.id;
    if (version)
        *version = words.version;
    if (next)
        *next = ok ? start + words.size : bound;
    return ok;
}

bool CHR_LoadHeader(SFile* file, long long start, long long bound, SChunkHeader& header)
{
    unsigned char raw[kChunkHeaderSize];
    if (!file || start < 0 || bound - start < kChunkHeaderSize)
        return false;
    file->SetPosition(start);
    if (!file->ReadBytes(raw, sizeof raw))
        return false;
    header.id = S_LoadLE32(raw);
    header.version = S_LoadLE32(raw + 4);
    header.size = S_LoadLE32(raw + 8);
    header.subChunkOffset = S_LoadLE32(raw + 12);
    return true;
}
