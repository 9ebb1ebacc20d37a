// SFile: a binary file over a descriptor, with a window of its own so the
// small fields and header patches of stored documents cost no system call;
// SStdioFile: a text file read and written by lines over a C stream.
#pragma once

#include "foundation/SString.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// The name under which path can be opened. When path exists it comes back
// as given; otherwise each folder and the last name are matched without
// regard to case, one level at a time, because stored documents name their
// files as a case-blind file system allowed. With forCreate, the last name
// keeps the case it was given (only its folders are matched): a new file
// never replaces a case variant of its name. When nothing matches, path
// comes back unchanged and opening it fails as usual.
SString S_ResolvePathCase(char const* path, bool forCreate);

// fopen through S_ResolvePathCase: reading modes need an existing file,
// others may create the last name. Only regular files open: a pipe or
// device in a file's place is refused rather than waited on.
FILE* S_fopen(char const* path, char const* mode);

class SFile {
public:
    // Open flags. Bit 0 chooses writing (create or truncate); callers pass
    // modeWrite (65) to write and modeRead (64) to read. modeSafe with
    // modeWrite writes a temporary file beside the target and puts it in
    // place only when Close finds every write and the close succeeded; until
    // then, and whenever anything failed, the old file stays as it was.
    enum : unsigned long {
        modeRead = 64,
        modeWrite = 65,
        modeSafe = 0x10000,
    };

    SFile();
    SFile(SFile const&) = delete;
    SFile& operator=(SFile const&) = delete;
    // A file still open here is closed (a safe save is abandoned), so an
    // early return never leaks the file or leaves a temporary one.
    virtual ~SFile();

    // True when a regular file opened. The last argument is not used.
    virtual bool Open(char const* path, unsigned long flags, void* unused = nullptr);
    // One block of size bytes: 1 when all of it was read, else 0.
    virtual unsigned int Read(void* buffer, unsigned int size);
    // One block of size bytes: 1 when all of it was written, else 0.
    virtual unsigned int Write(void const* buffer, long size);
    // Binary files take no text lines: does nothing.
    virtual void WriteString(char const* text);
    // 0 on success, also meaning every write reached the file. For a safe
    // save, 0 means the new file is in place.
    virtual int Close();
    // whence as in the C library (0 start, 1 current, 2 end); the new
    // position, or -1 when it would lie before the start (the position is
    // then unchanged).
    virtual long long Seek(long long offset, unsigned int whence);

    long long GetPosition() const { return m_pos; }
    // Seek from the start without the checks of Seek: for the chunk layer,
    // whose positions are all taken from the file itself.
    void SetPosition(long long pos) { m_pos = pos < 0 ? 0 : pos; }

    // Reads over a caller's buffer, which must outlive the open file.
    bool OpenMemory(void const* data, size_t size);
    // Writes into memory the file holds: for comparing what two objects
    // would save, with no file between.
    bool OpenMemoryWrite();
    // What a memory write wrote; the file is closed after it.
    std::vector<unsigned char> CloseMemory();
    bool IsOpen() const { return m_fd >= 0 || m_memory; }
    bool IsWriting() const { return m_writing; }
    // The length of the file: as opened for reading, or as written so far.
    long long GetLength() const
    {
        // A writing file's window may reach past what was written out.
        return m_writing && m_windowStart + m_windowLength > m_length ? m_windowStart + m_windowLength : m_length;
    }
    // Gives up a safe save: the temporary file goes, the target stays.
    void Abandon();

    // Reads stop at the read limit: the end of the chunk part being read,
    // or the end of the file when no limit is set (-1). Returns the old
    // limit so the caller can put it back.
    long long SetReadLimit(long long end);
    long long GetReadLimit() const { return m_readLimit >= 0 ? m_readLimit : GetLength(); }
    // Bytes between the position and the read limit: the bound for any
    // count a reader takes from the file.
    long long BytesLeft() const;

    // Broken structure so far: every failed read (a core reading past its
    // end), every chunk header that does not fit where it lies, and what
    // readers find inconsistent with the bytes that hold it (NoteBrokenData:
    // a count larger than its chunk). The chunk layer refuses a part that
    // adds to it.
    int ReadErrors() const { return m_readErrors; }
    void NoteBrokenData() { NoteBrokenAt(m_pos); }
    void NoteBrokenAt(long long pos)
    {
        ++m_readErrors;
        if (m_firstBreak < 0)
            m_firstBreak = pos;
    }
    // Where the first break since the last ResetFirstBreak was found (the
    // start of a bad header, or the byte a read failed at); -1 when none.
    // A document's loader tells the user this byte.
    long long FirstBreakAt() const { return m_firstBreak; }
    void ResetFirstBreak() { m_firstBreak = -1; }
    // Values readers put right so far (a non-finite number read as 0, a
    // value clamped, an index, count or chunk dropped). Each reader traces
    // what it repaired; the load goes on, and the document's loader tells
    // the user the total.
    int Repairs() const { return m_repairs; }
    void NoteRepair() { ++m_repairs; }
    bool WriteFailed() const { return m_writeFailed; }

    // The archive's paths: a whole block or nothing, bounded by the read
    // limit, failures counted as above. Blocks inside the window are copied
    // in place; the rest goes through ReadSlow and WriteSlow.
    bool ReadBytes(void* buffer, size_t size)
    {
        long long const at = m_pos - m_windowStart;
        long long const n = static_cast<long long>(size);
        if (!m_writing && at >= 0 && n <= m_windowLength - at
            && (m_readLimit < 0 || n <= m_readLimit - m_pos)) {
            std::memcpy(buffer, m_data + at, size);
            m_pos += n;
            return true;
        }
        return ReadSlow(buffer, size);
    }
    // Overwrites size bytes already written at pos (a header's back-patch)
    // and leaves the position where it is. False when they were not all
    // written, or when pos does not lie inside what was written.
    bool PatchBytes(long long pos, void const* buffer, size_t size)
    {
        long long const at = pos - m_windowStart;
        long long const n = static_cast<long long>(size);
        if (m_writing && at >= 0 && n <= m_windowLength - at) {
            std::memcpy(m_window + at, buffer, size);
            return true;
        }
        return PatchSlow(pos, buffer, size);
    }
    bool WriteBytes(void const* buffer, size_t size)
    {
        long long const at = m_pos - m_windowStart;
        long long const n = static_cast<long long>(size);
        if (m_writing && at >= 0 && at <= m_windowLength && n <= kWindow - at) {
            std::memcpy(m_window + at, buffer, size);
            m_pos += n;
            if (at + n > m_windowLength)
                m_windowLength = at + n;
            return true;
        }
        return WriteSlow(buffer, size);
    }

private:
    static constexpr long long kWindow = 1 << 16;

    void Reset();
    bool ReadSlow(void* buffer, size_t size);
    bool WriteSlow(void const* buffer, size_t size);
    bool PatchSlow(long long pos, void const* buffer, size_t size);
    // Writes the window out and empties it; false when that failed.
    bool Flush();
    // Puts n bytes at the offset: into the descriptor's file, or into
    // memory for a memory write.
    bool PutAt(char const* data, long long n, long long at);
    // Closes the descriptor after a last flush; whether everything held.
    bool Finish(bool sync);

    int m_fd = -1;
    bool m_memory = false;
    bool m_writing = false;
    bool m_writeFailed = false;
    int m_readErrors = 0;
    int m_repairs = 0;
    long long m_firstBreak = -1;
    long long m_pos = 0;
    long long m_length = 0;
    long long m_readLimit = -1;
    // The window: file bytes from m_windowStart, m_windowLength of them,
    // held in m_window (or, for a memory file, the caller's bytes). A
    // writing file's window holds bytes not yet written out.
    char* m_window = nullptr;
    char const* m_data = nullptr;
    long long m_windowStart = 0;
    long long m_windowLength = 0;
    // A safe save: the target and the temporary file written in its place.
    SString m_safeTarget;
    SString m_safeTemp;
    // A memory write's bytes.
    std::vector<unsigned char> m_written;
};

class SStdioFile {
public:
    enum : unsigned int {
        modeRead = 0,
        modeWrite = 1,
        modeSafe = 0x10000,  // as SFile::modeSafe
    };

    SStdioFile() = default;
    SStdioFile(SStdioFile const&) = delete;
    SStdioFile& operator=(SStdioFile const&) = delete;
    // Closes the file if it is still open (a safe save is abandoned).
    virtual ~SStdioFile();

    // Bit 0 set: write, else read. True when the stream opened.
    virtual bool Open(char const* path, unsigned int flags, void* unused = nullptr);
    // Reads one whole line and gives at most size - 1 characters of it,
    // without its line end (a line feed, and a carriage return before it).
    // The rest of a longer line is dropped with a trace, so one call is
    // always one line. Null at the end of the file or for a buffer of 0.
    virtual char* ReadString(char* buffer, unsigned int size);
    // Writes the text and one line feed.
    virtual void WriteString(char const* text);
    // Safe on a closed file. 0 on success; for a safe save, 0 means the new
    // file is in place.
    virtual int Close();

    // One whole line of any length, without its line end. Returns 1, or 0 at
    // the end of the file (line then keeps its old value).
    int ReadString(SString& line);
    // Up to size bytes as they are in the file, for readers that decode the
    // text before splitting it into lines; not to be mixed with ReadString.
    // 0 at the end of the file.
    size_t ReadBytes(void* buffer, size_t size);
    // Up to size bytes from ahead bytes past the read position, which stays
    // where it is: a reader's look over the file before it reads it. 0 past
    // the end and for a stream that cannot seek (a pipe).
    size_t PeekBytes(void* buffer, size_t size, uint64_t ahead);

    bool IsOpen() const { return m_stream != nullptr; }
    void Abandon();

private:
    // Reads the next line into m_line; false at the end of the file.
    bool NextLine();

    // Drops what is left of the last read.
    void ForgetRead();

    FILE* m_stream = nullptr;
    bool m_writeFailed = false;
    std::string m_line;
    // The last read up to a line feed (getdelim's buffer, from malloc), and
    // where its next line starts: lone carriage returns end lines inside
    // it. Nothing is left when m_readAt is past m_readEnd.
    char* m_read = nullptr;
    size_t m_readSize = 0;
    size_t m_readAt = 1;
    size_t m_readEnd = 0;
    SString m_safeTarget;
    SString m_safeTemp;
};
