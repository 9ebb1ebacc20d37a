#include "foundation/Chunk.h"
#include "foundation/ByteOrder.h"
#include "foundation/SFile.h"
#include "foundation/Trace.h"

namespace {

// Chunks being restored, counted across the nesting on this thread.
thread_local int t_restoreDepth = 0;

struct DepthGuard {
    DepthGuard() { ++t_restoreDepth; }
    ~DepthGuard() { --t_restoreDepth; }
    DepthGuard(DepthGuard const&) = delete;
    DepthGuard& operator=(DepthGuard const&) = delete;
};

struct HeaderWords {
    uint32_t id = 0;
    uint32_t version = 0;
    uint32_t size = 0;
    uint32_t subChunkOffset = 0;
};

// Reads the four header words at start if a whole header lies before bound,
// and checks that the chunk's size is sound and ends by bound.
bool ReadHeaderWords(SFile* file, long long start, long long bound, HeaderWords& words)
{
    unsigned char raw[kChunkHeaderSize];
    if (start < 0 || bound - start < kChunkHeaderSize || !file->ReadBytes(raw, sizeof raw)) {
        CX_Trace("Chunk: no whole header at offset %lld (the part ends at %lld)", start, bound);
        return false;
    }
    words.id = S_LoadLE32(raw);
    words.version = S_LoadLE32(raw + 4);
    words.size = S_LoadLE32(raw + 8);
    words.subChunkOffset = S_LoadLE32(raw + 12);
    if (words.size < kChunkHeaderSize || words.size > bound - start) {
        CX_Trace("Chunk: %08x at offset %lld has size %u, outside 16..%lld", words.id, start,
                 words.size, bound - start);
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
    DepthGuard depth;
    int const errorsBefore = file->ReadErrors();
    ChunkHeaderReader header(file);
    if (!header.IsValid()) {
        header.SeekToNextChunk();
        return false;
    }
    if (t_restoreDepth > static_cast<int>(kMaxChunkDepth)) {
        CX_Trace("Chunk: %08x at offset %lld lies deeper than %u levels", header.GetID(),
                 header.GetStart(), kMaxChunkDepth);
        header.SeekToNextChunk();
        return false;
    }

    // The core may read only its own bytes; what it leaves is skipped and the
    // sub-chunks are found from the header, however much it read.
    long long const outer = file->SetReadLimit(header.GetSubChunkPos());
    InternalRestoreCore(file);
    file->SetReadLimit(header.GetEnd());
    header.SeekToSubChunks();
    bool ok = RestoreSubChunks(file, header.GetEnd());
    file->SetReadLimit(outer);
    header.SeekToNextChunk();
    PostRestoreAction();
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
        end = bound;
        ok = false;
    }
    long long const outer = file->SetReadLimit(end);
    for (long long pos = file->GetPosition(); pos >= 0 && pos < end; pos = file->GetPosition()) {
        uint32_t id = 0, version = 0;
        long long next = end;
        if (!CHR_PeekHeader(&id, &version, &next, file)) {
            ok = false;
            break;
        }
        if (CChunker* reader = GetSubChunkReader(id, version)) {
            ok = reader->RestoreChunk(file) && ok;
        } else if (!SkipsSubChunk(id)) {
            CX_Trace("Chunk: %08x at offset %lld is not known here; skipped", id, pos);
            file->NoteRepair();
        }
        // Whatever the reader did, the walk goes on from this child's end,
        // which lies at least one header further on.
        if (file->Seek(next, 0) != next) {
            ok = false;
            break;
        }
    }
    file->SetReadLimit(outer);
    return ok;
}

// ---------------------------------------------------------------------------
// ChunkHeaderWriter

ChunkHeaderWriter::ChunkHeaderWriter(SFile* file, CChunker* chunker)
    : m_file(file), m_chunker(chunker)
{
    m_start = file->GetPosition();
    unsigned char words[8];
    S_StoreLE32(words, chunker->GetChunkID());
    S_StoreLE32(words + 4, chunker->GetVersion());
    file->Write(words, 8);
    unsigned char const zero[4] = {};
    m_sizePos = file->GetPosition();
    file->Write(zero, 4);
    m_subChunkOffsetPos = file->GetPosition();
    file->Write(zero, 4);
}

ChunkHeaderWriter::~ChunkHeaderWriter()
{
    if (!m_ended)
        End();
}

void ChunkHeaderWriter::StartSubChunks()
{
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
    long long const size = m_end - m_start;
    long long const offset = m_subChunkStart - m_start;
    bool ok = size >= kChunkHeaderSize && size <= 0xffffffffLL && offset >= kChunkHeaderSize
              && offset <= size;
    if (!ok)
        CX_Trace("Chunk: %08x of %lld bytes cannot be stored", m_chunker->GetChunkID(), size);

    unsigned char word[4];
    S_StoreLE32(word, static_cast<uint32_t>(size));
    ok = m_file->Seek(m_sizePos, 0) == m_sizePos && m_file->Write(word, 4) && ok;
    S_StoreLE32(word, static_cast<uint32_t>(offset));
    ok = m_file->Seek(m_subChunkOffsetPos, 0) == m_subChunkOffsetPos && m_file->Write(word, 4) && ok;
    ok = m_file->Seek(m_end, 0) == m_end && ok;
    return ok && !m_file->WriteFailed();
}

// ---------------------------------------------------------------------------
// ChunkHeaderReader

ChunkHeaderReader::ChunkHeaderReader(SFile* file) : m_file(file)
{
    m_start = file->GetPosition();
    long long const bound = file->GetReadLimit();
    m_end = bound;
    m_subChunkPos = bound;
    HeaderWords words;
    if (!ReadHeaderWords(file, m_start, bound, words))
        return;
    m_id = words.id;
    m_version = words.version;
    m_end = m_start + words.size;
    m_subChunkPos = m_end;
    if (words.subChunkOffset < kChunkHeaderSize || words.subChunkOffset > words.size) {
        CX_Trace("Chunk: %08x at offset %lld has sub-chunk offset %u, outside 16..%u", m_id, m_start,
                 words.subChunkOffset, words.size);
        return;
    }
    m_subChunkPos = m_start + words.subChunkOffset;
    m_valid = true;
}

void ChunkHeaderReader::SeekToSubChunks()
{
    m_file->Seek(m_subChunkPos, 0);
}

void ChunkHeaderReader::SeekToNextChunk()
{
    m_file->Seek(m_end, 0);
}

bool CHR_PeekHeader(uint32_t* id, uint32_t* version, long long* next, SFile* file)
{
    if (!file || !file->IsOpen())
        return false;
    long long const start = file->GetPosition();
    long long const bound = file->GetReadLimit();
    HeaderWords words;
    bool const ok = ReadHeaderWords(file, start, bound, words);
    file->Seek(start, 0);
    if (id)
        *id = words.id;
    if (version)
        *version = words.version;
    if (next)
        *next = ok ? start + words.size : bound;
    return ok;
}
