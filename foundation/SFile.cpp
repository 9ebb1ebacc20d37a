/*
 * Reads and writes files through a window of bytes (SFile) or a C stream (SStdioFile), with paths
 * matched regardless of case where the exact spelling is missing. SFile's slow paths run when a
 * block needs more than the window, and the same code serves memory in place of a descriptor. A
 * safe save writes a temporary file beside the target and renames it over the target in Close; a
 * non-empty m_safeTemp marks one in progress. Write errors are remembered in m_writeFailed, so
 * Close must be called and its result checked to know that a save succeeded.
 */
#include "foundation/SFile.h"
#include "foundation/Trace.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool Exists(std::string const& path)
{
    // lstat does not follow links, so a link whose target is gone still counts as existing.
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

std::string Join(std::string const& folder, std::string const& name)
{
    // An empty folder stands for the current one; adding a slash would turn the name into an
    // absolute path.
    if (folder.empty())
        return name;
    if (folder.back() == '/')
        return folder + name;
    return folder + '/' + name;
}

// The entry of folder whose name equals name but for case. When several do,
// the byte-wise smallest wins, so the choice never depends on the order in
// which the folder lists them.
bool FindNoCase(std::string const& folder, std::string const& name, std::string& found)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return false;
    bool any = false;
    while (dirent* entry = ::readdir(dir)) {
        if (S_stricmp(entry->d_name, name.c_str()) != 0)
            continue;
        // The comparison needs found only once a match has been stored there, whatever the caller
        // passed in.
        if (!any || std::strcmp(entry->d_name, found.c_str()) < 0) {
            found = entry->d_name;
            any = true;
        }
    }
    ::closedir(dir);
    return any;
}

mode_t NewFileMode()
{
    // The mask can only be read by setting it, so it is set to 0 and put back at once. A mask of
    // 022 gives new files 0644.
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Creates a temporary file beside the file path names (following a link to
// the file it names). Its descriptor, with target and temp filled; -1 when
// it cannot be made.
int BeginSafeSave(char const* path, SString& target, SString& temp)
{
    std::string file = S_ResolvePathCase(path, true).str();
    struct stat st;
    // The rename at the end of the save would replace the link itself, so the save aims at the
    // file behind it.
    if (::lstat(file.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = ::realpath(file.c_str(), nullptr)) {
            file = real;
            std::free(real);
        }
    }
    // The folder part keeps its slash, and the temporary file goes into that folder: a rename
    // cannot cross file systems.
    size_t slash = file.rfind('/');
    std::string folder = slash == std::string::npos ? "" : file.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    if (name.empty()) {
        CX_Trace("File: cannot save to a folder name: %s", path);
        return -1;
    }
    // Short enough that the temporary name stays within a name's limit.
    std::string pattern = folder + "." + name.substr(0, 200) + ".XXXXXX";
    // mkostemp writes the chosen name over the X's, so it needs a writable, terminated copy. At
    // most 200 bytes of the name plus 8 for the dot and suffix make 208.
    std::vector<char> tempName(pattern.begin(), pattern.end());
    tempName.push_back('\0');
    int fd = ::mkostemp(tempName.data(), O_CLOEXEC);
    if (fd < 0) {
        CX_Trace("File: cannot write beside %s: %s", file.c_str(), std::strerror(errno));
        return -1;
    }
    // The new file keeps the old one's permissions, or gets a new file's.
    mode_t mode = ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? (st.st_mode & 07777)
                                                                        : NewFileMode();
    ::fchmod(fd, mode);
    target = file.c_str();
    temp = tempName.data();
    return fd;
}

// A rename is a change to the folder, so the folder is synced for the new name to survive a crash.
// This is a best effort: a failure does not alter the result of the save.
void SyncFolderOf(std::string const& file)
{
    size_t slash = file.rfind('/');
    std::string folder = slash == std::string::npos ? "." : file.substr(0, slash + 1);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Ends a safe save whose temporary file is closed: it replaces the target
// only when ok holds; otherwise it goes and the target stays as it was.
// Returns whether it replaced the target.
bool CommitSafeSave(bool ok, SString& target, SString& temp)
{
    // The rename swaps the names in one step, so another process opening the target finds either
    // the old file or the complete new one.
    if (ok && std::rename(temp.c_str(), target.c_str()) != 0)
        ok = false;
    if (ok) {
        SyncFolderOf(target.str());
    } else {
        ::unlink(temp.c_str());
        CX_Trace("File: could not save %s", target.c_str());
    }
    // Emptied names tell Close, Abandon and the destructors that no safe save is pending.
    target.Empty();
    temp.Empty();
    return ok;
}

// Gives up a safe save. The target has not been touched at this point, so removing the temporary
// file undoes everything; callers close the descriptor or stream themselves.
void DropSafeSave(SString& target, SString& temp)
{
    ::unlink(temp.c_str());
    target.Empty();
    temp.Empty();
}

// Bytes read at offset until count or the end of the file; -1 on an error.
long long PreadAll(int fd, char* buffer, long long count, long long offset)
{
    long long done = 0;
    // One pread may return fewer bytes than asked, so the loop goes on from where it stopped. A
    // signal (EINTR) repeats the call, and 0 means the end of the file, which gives a short count
    // and no error.
    while (done < count) {
        ssize_t n = ::pread(fd, buffer + done, static_cast<size_t>(count - done),
                            static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

bool PwriteAll(int fd, char const* buffer, long long count, long long offset)
{
    long long done = 0;
    while (done < count) {
        ssize_t n = ::pwrite(fd, buffer + done, static_cast<size_t>(count - done),
                             static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        // A write that moves nothing counts as a failure too, or the loop would never end.
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

// Walks the path part by part and replaces a part that does not exist as spelled by the entry that
// differs only in case. With /data/Maps on disk, /Data/maps becomes /data/Maps. When some part has
// no match, the path comes back as given, so the caller's open reports the error for that name.
SString S_ResolvePathCase(char const* path, bool forCreate)
{
    if (!path || !*path)
        return SString(path);
    std::string const given(path);
    if (Exists(given))
        return SString(given);

    std::string out = given[0] == '/' ? "/" : "";
    size_t i = out.size();
    while (i < given.size()) {
        size_t end = given.find('/', i);
        if (end == std::string::npos)
            end = given.size();
        std::string part = given.substr(i, end - i);
        // Trailing slashes do not count as another part: in a/b/ the part b is the last.
        bool last = given.find_first_not_of('/', end) == std::string::npos;
        i = end + 1;
        // Doubled slashes give empty parts, which add nothing to the path.
        if (part.empty())
            continue;
        std::string next = Join(out, part);
        // A file being created keeps its name: a case variant beside it is
        // another file, never the one to replace.
        if (part != "." && part != ".." && !(last && forCreate) && !Exists(next)) {
            std::string found;
            if (!FindNoCase(out, part, found))
                return SString(given);
            next = Join(out, found);
        }
        // The next part is looked up inside the corrected folder, so corrections build on each
        // other from left to right.
        out = next;
    }
    return SString(out);
}

FILE* S_fopen(char const* path, char const* mode)
{
    if (!path || !mode || !*mode)
        return nullptr;
    // The mode letter is turned into open flags by hand because fopen could not give the
    // non-blocking open and the file type check below.
    bool const update = std::strchr(mode, '+') != nullptr;
    int flags;
    switch (mode[0]) {
    case 'r': flags = update ? O_RDWR : O_RDONLY; break;
    case 'w': flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; break;
    case 'a': flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
    default: return nullptr;
    }
    // Non-blocking, so a pipe named in place of a file cannot hang the open;
    // only regular files are taken.
    int fd = ::open(S_ResolvePathCase(path, mode[0] != 'r').c_str(),
                    flags | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0)
        return nullptr;
    struct stat st;
    // The check is made on the open descriptor, not on the path, so it holds for the very file the
    // stream will use.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* stream = ::fdopen(fd, mode);
    // fdopen takes over the descriptor only when it succeeds.
    if (!stream)
        ::close(fd);
    return stream;
}

// ---------------------------------------------------------------------------
// SFile

SFile::SFile() = default;

SFile::~SFile()
{
    // A safe save that was never closed is dropped and the target keeps its old content, while a
    // plain file is still flushed. The window goes last, because Finish writes from it.
    if (IsOpen()) {
        if (!m_safeTemp.IsEmpty()) {
            ::close(m_fd);
            DropSafeSave(m_safeTarget, m_safeTemp);
        } else if (!m_memory) {
            Finish(false);
        }
    }
    delete[] m_window;
}

// Puts every field except the window in its closed state. It closes nothing, so the descriptor
// must be closed beforehand or it leaks; the window is kept for the next open.
void SFile::Reset()
{
    m_fd = -1;
    m_memory = false;
    m_writing = false;
    m_writeFailed = false;
    m_readErrors = 0;
    m_repairs = 0;
    m_firstBreak = -1;
    m_pos = 0;
    m_length = 0;
    m_readLimit = -1;
    m_data = nullptr;
    m_windowStart = 0;
    m_windowLength = 0;
    m_safeTarget.Empty();
    m_safeTemp.Empty();
    // Swapping with an empty vector gives the memory back, which clear() would not.
    std::vector<unsigned char>().swap(m_written);
}

bool SFile::Open(char const* path, unsigned long flags, void*)
{
    if (IsOpen())
        Close();
    Reset();
    if (!path)
        return false;
    // Bit 0 of flags chooses writing; modeSafe matters only together with it.
    bool const write = (flags & 1) != 0;
    int fd;
    if (write && (flags & modeSafe)) {
        fd = BeginSafeSave(path, m_safeTarget, m_safeTemp);
    } else {
        // Non-blocking, so a pipe named in place of a file cannot hang the
        // open; it is refused below.
        int const mode = write ? (O_WRONLY | O_CREAT | O_TRUNC) : O_RDONLY;
        fd = ::open(S_ResolvePathCase(path, write).c_str(), mode | O_CLOEXEC | O_NONBLOCK, 0666);
    }
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        // The temporary file already exists here and would otherwise stay behind in the folder.
        if (!m_safeTemp.IsEmpty())
            DropSafeSave(m_safeTarget, m_safeTemp);
        return false;
    }
    if (!m_window)
        m_window = new char[kWindow];
    // The object counts as open on a file only from here on, after the checks have passed. The
    // length of a file being read is fixed at this moment.
    m_fd = fd;
    m_writing = write;
    m_length = write ? 0 : static_cast<long long>(st.st_size);
    m_data = m_window;
    return true;
}

bool SFile::OpenMemory(void const* data, size_t size)
{
    if (IsOpen())
        Close();
    Reset();
    m_memory = true;
    // The data is not copied, so it must stay valid until the file is closed. The whole of it acts
    // as one window starting at 0, and null data gives an empty file.
    m_data = data ? static_cast<char const*>(data) : "";
    m_length = data ? static_cast<long long>(size) : 0;
    m_windowLength = m_length;
    return true;
}

bool SFile::OpenMemoryWrite()
{
    if (IsOpen())
        Close();
    Reset();
    if (!m_window)
        m_window = new char[kWindow];
    // Output still gathers in the window first; Flush moves it to m_written through PutAt.
    m_memory = true;
    m_writing = true;
    m_data = m_window;
    return true;
}

std::vector<unsigned char> SFile::CloseMemory()
{
    std::vector<unsigned char> out;
    // The bytes must be taken before Close, whose Reset discards m_written. The result is empty
    // when the file was not a memory file open for writing, or when the flush failed.
    if (m_memory && m_writing && Flush()) {
        m_written.resize(static_cast<size_t>(m_length));
        out.swap(m_written);
    }
    Close();
    return out;
}

bool SFile::PutAt(char const* data, long long n, long long at)
{
    if (!m_memory)
        return PwriteAll(m_fd, data, n, at);
    // A write beyond the current end grows the vector, and the gap a seek left is filled with
    // zeros.
    size_t const end = static_cast<size_t>(at + n);
    if (m_written.size() < end)
        m_written.resize(end);
    std::memcpy(m_written.data() + at, data, static_cast<size_t>(n));
    return true;
}

bool SFile::ReadSlow(void* buffer, size_t size)
{
    char* out = static_cast<char*>(buffer);
    long long n = static_cast<long long>(size);
    long long const start = m_pos;
    // A block that would cross the read limit is refused whole, before any byte is copied or the
    // position moves. Failures are noted at the start of the block, even when part of it was read.
    if (!IsOpen() || m_writing || (m_readLimit >= 0 && n > m_readLimit - m_pos)) {
        NoteBrokenAt(start);
        return false;
    }
    // What the window holds first, then the file.
    long long const at = m_pos - m_windowStart;
    // After a seek the position may lie outside the window, and then the window gives nothing.
    // With a window of 100 bytes from 0, a read of 30 at 90 takes 10 here and 20 from the file.
    if (at >= 0 && at < m_windowLength) {
        long long take = std::min(n, m_windowLength - at);
        std::memcpy(out, m_data + at, static_cast<size_t>(take));
        out += take;
        n -= take;
        m_pos += take;
    }
    if (n == 0)
        return true;
    if (!m_memory) {
        // A request of at least a window goes straight into the caller's buffer, which saves a
        // copy and leaves the window as it was.
        if (n >= kWindow) {
            long long got = PreadAll(m_fd, out, n, m_pos);
            if (got > 0)
                m_pos += got;
            if (got == n)
                return true;
        } else {
            long long got = PreadAll(m_fd, m_window, kWindow, m_pos);
            m_windowStart = m_pos;
            // An error leaves the window empty, so no later read is served stale bytes.
            m_windowLength = got > 0 ? got : 0;
            long long take = std::min(n, m_windowLength);
            std::memcpy(out, m_window, static_cast<size_t>(take));
            m_pos += take;
            if (take == n)
                return true;
        }
    }
    // Memory files arrive here too: their window is all the data, so bytes still wanted do not
    // exist.
    NoteBrokenAt(start);
    return false;
}

// Writes out what the window holds and restarts it, empty, at the current position. The window is
// emptied even when the write fails; those bytes are lost, and m_writeFailed keeps the save from
// passing as good.
bool SFile::Flush()
{
    m_length = GetLength();
    bool ok = m_windowLength == 0 || PutAt(m_window, m_windowLength, m_windowStart);
    m_windowStart = m_pos;
    m_windowLength = 0;
    if (!ok)
        m_writeFailed = true;
    return ok;
}

bool SFile::WriteSlow(void const* buffer, size_t size)
{
    if ((m_fd < 0 && !m_memory) || !m_writing) {
        m_writeFailed = true;
        return false;
    }
    long long const n = static_cast<long long>(size);
    // Older bytes go out first, which also moves the window's start to m_pos for the copy below.
    if (!Flush())
        return false;
    if (n <= kWindow) {
        std::memcpy(m_window, buffer, size);
        m_windowLength = n;
    } else if (!PutAt(static_cast<char const*>(buffer), n, m_pos)) {
        m_writeFailed = true;
        return false;
    }
    m_pos += n;
    // After a copy the window still starts where the block does; after a direct write it is empty
    // and starts behind the block.
    m_windowStart = n <= kWindow ? m_windowStart : m_pos;
    // Writing over earlier bytes after a seek back must not shorten the file.
    if (m_pos > m_length)
        m_length = m_pos;
    return true;
}

bool SFile::Finish(bool sync)
{
    bool ok = true;
    if (m_writing) {
        // An earlier failure counts even when this last flush works.
        ok = Flush() && !m_writeFailed;
        // Only a safe save asks for the sync: its bytes should be on disk before the rename makes
        // them the target.
        if (ok && sync && ::fsync(m_fd) != 0)
            ok = false;
    }
    if (::close(m_fd) != 0)
        ok = false;
    m_fd = -1;
    return ok;
}

// Overwrites bytes already written, such as a size known only later, without moving the position.
// It cannot extend the file, and the range test subtracts pos because pos + n could overflow.
bool SFile::PatchSlow(long long pos, void const* buffer, size_t size)
{
    long long const n = static_cast<long long>(size);
    if ((m_fd < 0 && !m_memory) || !m_writing || pos < 0 || n > GetLength() - pos) {
        m_writeFailed = true;
        return false;
    }
    // What the window holds has not been written out yet: it is changed
    // there. What lies before or after it is in the file already.
    char const* in = static_cast<char const*>(buffer);
    // from and to bound the part inside the window. With a window over 100 to 150, a patch of 70
    // bytes at 90 changes 100 to 150 in the window and sends 90 to 100 and 150 to 160 through
    // PutAt.
    long long const from = std::max(pos, m_windowStart);
    long long const to = std::min(pos + n, m_windowStart + m_windowLength);
    bool ok = true;
    if (from < to)
        std::memcpy(m_window + (from - m_windowStart), in + (from - pos), static_cast<size_t>(to - from));
    else
        ok = PutAt(in, n, pos);
    if (from < to && pos < from)
        ok = PutAt(in, from - pos, pos) && ok;
    if (from < to && to < pos + n)
        ok = PutAt(in + (to - pos), pos + n - to, to) && ok;
    if (!ok)
        m_writeFailed = true;
    return ok;
}

unsigned int SFile::Read(void* buffer, unsigned int size)
{
    return ReadBytes(buffer, size) ? 1 : 0;
}

unsigned int SFile::Write(void const* buffer, long size)
{
    if (size < 0) {
        m_writeFailed = true;
        return 0;
    }
    return WriteBytes(buffer, static_cast<size_t>(size)) ? 1 : 0;
}

void SFile::WriteString(char const*) {}

int SFile::Close()
{
    if (!IsOpen())
        return EOF;
    int result = 0;
    if (!m_safeTemp.IsEmpty()) {
        // The temporary file must be flushed, synced and closed before it takes the target's
        // place; any failure on the way keeps the old target.
        bool ok = Finish(true);
        result = CommitSafeSave(ok, m_safeTarget, m_safeTemp) ? 0 : EOF;
    } else if (!m_memory) {
        result = Finish(false) ? 0 : EOF;
    }
    // Reset clears the error flags as well, so the returned value is the last word on a failed
    // write.
    Reset();
    return result;
}

void SFile::Abandon()
{
    if (!IsOpen())
        return;
    // Without a temporary file there is nothing to roll back: a plain file is closed as usual and
    // keeps what was written.
    if (m_safeTemp.IsEmpty()) {
        Close();
        return;
    }
    ::close(m_fd);
    // The window is not flushed, since its bytes would go into a file about to be removed.
    DropSafeSave(m_safeTarget, m_safeTemp);
    Reset();
}

long long SFile::Seek(long long offset, unsigned int whence)
{
    if (!IsOpen() || whence > 2)
        return -1;
    // whence follows fseek: 0 from the start, 1 from the position, 2 from the end.
    long long const base = whence == 0 ? 0 : whence == 1 ? m_pos : GetLength();
    long long target;
    // A refused seek leaves the position alone. A target past the end is accepted; BytesLeft then
    // gives 0.
    if (__builtin_add_overflow(base, offset, &target) || target < 0)
        return -1;
    m_pos = target;
    return m_pos;
}

// Sets the position reads may not cross; a negative end lifts the limit. The old limit is returned
// so that nested readers can put it back.
long long SFile::SetReadLimit(long long end)
{
    long long old = m_readLimit;
    m_readLimit = end;
    return old;
}

long long SFile::BytesLeft() const
{
    if (!IsOpen() || m_writing)
        return 0;
    long long left = GetReadLimit() - m_pos;
    return left > 0 ? left : 0;
}

// ---------------------------------------------------------------------------
// SStdioFile

SStdioFile::~SStdioFile()
{
    // getdelim allocates this buffer with malloc, so it is released with free.
    std::free(m_read);
    if (!m_stream)
        return;
    std::fclose(m_stream);
    if (!m_safeTemp.IsEmpty())
        DropSafeSave(m_safeTarget, m_safeTemp);
    m_stream = nullptr;
}

bool SStdioFile::Open(char const* path, unsigned int flags, void*)
{
    // An earlier file is finished first, which commits a safe save still pending on it.
    Close();
    m_writeFailed = false;
    if (!path)
        return false;
    bool write = (flags & 1) != 0;
    if (write && (flags & modeSafe)) {
        int fd = BeginSafeSave(path, m_safeTarget, m_safeTemp);
        if (fd < 0)
            return false;
        m_stream = ::fdopen(fd, "w");
        if (!m_stream) {
            ::close(fd);
            DropSafeSave(m_safeTarget, m_safeTemp);
        }
    } else {
        m_stream = S_fopen(path, write ? "w" : "r");
    }
    return m_stream != nullptr;
}

bool SStdioFile::NextLine()
{
    // A line ends at a line feed, a carriage return and line feed, or a
    // lone carriage return (old-style text files). Whole runs up to a line
    // feed are read at once: text files can be large.
    if (m_readAt > m_readEnd) {
        if (!m_stream)
            return false;
        ssize_t const n = ::getdelim(&m_read, &m_readSize, '\n', m_stream);
        if (n < 0)
            return false;
        size_t end = static_cast<size_t>(n);
        // Only the ending is cut off here, line feed first and then one carriage return before it.
        // Carriage returns further in are left for the split below.
        if (end > 0 && m_read[end - 1] == '\n')
            --end;
        if (end > 0 && m_read[end - 1] == '\r')
            --end;
        m_readAt = 0;
        m_readEnd = end;
    }
    char const* const start = m_read + m_readAt;
    size_t const left = m_readEnd - m_readAt;
    auto const* cr = static_cast<char const*>(std::memchr(start, '\r', left));
    size_t const length = cr ? static_cast<size_t>(cr - start) : left;
    m_line.assign(start, length);
    // Stepping over the separator also marks the run as used up after its last piece. For a, CR,
    // b, CR, LF the end is 3: the first call gives a and moves to 2, the second gives b and moves
    // to 4, past the end.
    m_readAt += length + 1;
    return true;
}

void SStdioFile::ForgetRead()
{
    // A start beyond the end is NextLine's sign to fetch a new run.
    m_readAt = 1;
    m_readEnd = 0;
}

char* SStdioFile::ReadString(char* buffer, unsigned int size)
{
    if (!buffer || size == 0 || !NextLine())
        return nullptr;
    size_t n = m_line.size();
    // One byte is kept for the terminator, so a size of 80 holds 79 characters. The rest of a
    // longer line is dropped, and the next call starts on the next line.
    if (n > size - 1) {
        CX_Trace("Text file: a line of %zu characters cut to %u", n, size - 1);
        n = size - 1;
    }
    std::memcpy(buffer, m_line.data(), n);
    buffer[n] = '\0';
    return buffer;
}

int SStdioFile::ReadString(SString& line)
{
    // The end of the file gives 0, while an empty line gives 1 and an empty string.
    if (!NextLine())
        return 0;
    line = SString(m_line);
    return 1;
}

size_t SStdioFile::ReadBytes(void* buffer, size_t size)
{
    // Raw reads go on from where the stream stands, behind the whole run NextLine last fetched, so
    // pieces of it not yet handed out no longer apply.
    ForgetRead();
    if (!m_stream || !buffer)
        return 0;
    return std::fread(buffer, 1, size, m_stream);
}

size_t SStdioFile::PeekBytes(void* buffer, size_t size, uint64_t ahead)
{
    if (!m_stream || !buffer)
        return 0;
    // ftello gives the reader's position without what the stream has buffered ahead. pread then
    // leaves both that position and the buffer untouched, so the next read is not affected.
    off_t const at = ::ftello(m_stream);
    // Keeps the start offset at + ahead within a signed 64-bit value.
    if (at < 0 || ahead > uint64_t(INT64_MAX - at))
        return 0;
    int const fd = ::fileno(m_stream);
    size_t got = 0;
    while (got < size) {
        ssize_t const n = ::pread(fd, static_cast<char*>(buffer) + got, size - got, at + off_t(ahead + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    return got;
}

void SStdioFile::WriteString(char const* text)
{
    if (!m_stream) {
        m_writeFailed = true;
        return;
    }
    // Null text writes an empty line. A failure is only remembered here, and Close reports it.
    if (std::fputs(text ? text : "", m_stream) < 0 || std::fputc('\n', m_stream) == EOF)
        m_writeFailed = true;
}

int SStdioFile::Close()
{
    ForgetRead();
    if (!m_stream)
        return 0;
    int result;
    if (!m_safeTemp.IsEmpty()) {
        // fflush must come before fsync, which knows nothing of bytes still in the stream's own
        // buffer.
        bool ok = !m_writeFailed && std::fflush(m_stream) == 0 && !std::ferror(m_stream)
                  && ::fsync(::fileno(m_stream)) == 0;
        // fclose stands first so that it runs even when ok is already false.
        ok = std::fclose(m_stream) == 0 && ok;
        result = CommitSafeSave(ok, m_safeTarget, m_safeTemp) ? 0 : EOF;
    } else {
        // The error flag is read before fclose, after which the stream no longer exists.
        bool failed = m_writeFailed || std::ferror(m_stream);
        result = std::fclose(m_stream);
        if (failed)
            result = EOF;
    }
    m_stream = nullptr;
    m_writeFailed = false;
    return result;
}

void SStdioFile::Abandon()
{
    ForgetRead();
    if (!m_stream)
        return;
    std::fclose(m_stream);
    // The stream is closed by now, so its last buffered bytes went to the temporary file and
    // vanish with it. A plain file keeps them.
    if (!m_safeTemp.IsEmpty())
        DropSafeSave(m_safeTarget, m_safeTemp);
    m_stream = nullptr;
    m_writeFailed = false;
}
