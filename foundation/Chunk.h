// The chunked file format. A chunk is a 16-byte header (id, version, size,
// sub-chunk offset: four little-endian uint32 words), the object's core data,
// then its sub-chunks, which are whole chunks of the same form. Size counts
// from the header's first byte to the chunk's end; the sub-chunk offset from
// the header's first byte to the first sub-chunk (16 + core length, also when
// there are none).
//
// Readers trust nothing: every header is checked against the chunk that holds
// it (size at least 16, sub-chunk offset between 16 and size, the chunk inside
// its parent and the parent inside the file), nesting is capped, every step
// moves forward, and cores cannot read past their own end. Broken structure
// ends the walk cleanly and RestoreChunk says so. Values a reader puts right,
// and sub-chunks nobody claims, are repairs (SFile::NoteRepair): counted and
// traced, and the read goes on.
#pragma once

#include <cstdint>

class SFile;

enum : uint32_t {
    kChunkHeaderSize = 16,
    kMaxChunkDepth = 64,
};

// The four words of a chunk header as they lie in the file.
struct SChunkHeader {
    uint32_t id = 0;
    uint32_t version = 0;
    uint32_t size = 0;
    uint32_t subChunkOffset = 0;
};

class CChunker {
public:
    virtual ~CChunker() = default;

    virtual uint32_t GetChunkID() const = 0;
    virtual uint32_t GetVersion() const = 0;
    // Writes the core data at the file's position (usually through an SArchive).
    virtual void InternalSaveCore(SFile* file) = 0;
    // Reads the core data. Reads stop at the core's end (SFile's read limit),
    // and SFile::BytesLeft bounds any count. A reader that puts a value right
    // traces it and calls SFile::NoteRepair; one that finds its bytes
    // inconsistent with its length calls SFile::NoteBrokenData.
    virtual void InternalRestoreCore(SFile* file) = 0;
    // Writes each child with the child's SaveChunk. Writes nothing here.
    virtual void InternalSaveSubChunks(SFile* file);
    // The object that reads a sub-chunk of this id and version, or null to
    // skip it. The object belongs to this one; the chunk layer never deletes it.
    virtual CChunker* GetSubChunkReader(uint32_t id, uint32_t version);
    // Whether a sub-chunk this object gives no reader for is left on purpose
    // (it holds nothing to keep). Any other one skipped counts as a repair.
    virtual bool SkipsSubChunk(uint32_t id) const;
    // Runs after the chunk and its sub-chunks were read. Does nothing here.
    virtual void PostRestoreAction();

    // Writes this object as one chunk at the file's position and leaves the
    // file at the chunk's end. False when a write failed.
    bool SaveChunk(SFile* file);
    // Reads the chunk at the file's position into this object (the caller has
    // chosen the object: id and version are not compared) and leaves the file
    // at the chunk's end. False when the structure of the chunk or anything
    // inside it was broken; what could be read has been read. Repairs leave
    // it true.
    bool RestoreChunk(SFile* file);
    // Restores or skips every sub-chunk from the file's position up to end.
    bool RestoreSubChunks(SFile* file, long long end);
    // RestoreChunk for a chunk at start whose header the caller has read
    // and found inside its part (the file is past the header).
    bool RestoreChunkAfterHeader(SFile* file, long long start, SChunkHeader const& header);
};

// Lives for one SaveChunk: writes a provisional header, then patches size and
// sub-chunk offset when it ends.
class ChunkHeaderWriter {
public:
    ChunkHeaderWriter(SFile* file, CChunker* chunker);
    ~ChunkHeaderWriter();
    ChunkHeaderWriter(ChunkHeaderWriter const&) = delete;
    ChunkHeaderWriter& operator=(ChunkHeaderWriter const&) = delete;

    // Marks the file's position as the start of the sub-chunks.
    void StartSubChunks();
    // Patches the header and returns to the chunk's end. True when the whole
    // chunk was written. Runs once; the destructor calls it if nobody did.
    bool End();

private:
    SFile* m_file;
    CChunker* m_chunker;
    long long m_start = 0;
    long long m_subChunkStart = 0;
    long long m_end = 0;
    long long m_sizePos = 0;
    long long m_subChunkOffsetPos = 0;
    bool m_ended = false;
};

// Lives for one RestoreChunk: reads and checks the header at the file's
// position against the file's read limit (the end of the enclosing chunk).
class ChunkHeaderReader {
public:
    explicit ChunkHeaderReader(SFile* file);

    // Whether the header is whole and consistent with where it lies.
    bool IsValid() const { return m_valid; }
    uint32_t GetID() const { return m_id; }
    uint32_t GetVersion() const { return m_version; }
    long long GetStart() const { return m_start; }
    long long GetSubChunkPos() const { return m_subChunkPos; }
    // The chunk's end; for a damaged header, where the walk goes on from:
    // the end its size gives when that is sound, else the enclosing end.
    long long GetEnd() const { return m_end; }

    void SeekToSubChunks();
    void SeekToNextChunk();

private:
    SFile* m_file;
    long long m_start = 0;
    uint32_t m_id = 0;
    uint32_t m_version = 0;
    long long m_subChunkPos = 0;
    long long m_end = 0;
    bool m_valid = false;
};

// Reads the id, version and end (start + size) of the chunk at the file's
// position and seeks back to it. False, with a trace, when no sound header
// lies there (short, size below 16, or past the enclosing end); next is then
// the enclosing end. A peek notes no break in the file.
bool CHR_PeekHeader(uint32_t* id, uint32_t* version, long long* next, SFile* file);
// Reads the four header words at start when a whole header lies before
// bound, and leaves the file after them; nothing is checked or noted.
bool CHR_LoadHeader(SFile* file, long long start, long long bound, SChunkHeader& header);
