#include "foundation/SFile.h"
#include "foundation/Trace.h"

#include <cerrno>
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
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

std::string Join(std::string const& folder, std::string const& name)
{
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
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Opens a temporary file beside the file path names (following a link to
// the file it names). Fills target and temp on success.
FILE* BeginSafeSave(char const* path, SString& target, SString& temp)
{
    std::string file = S_ResolvePathCase(path, true).str();
    struct stat st;
    if (::lstat(file.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = ::realpath(file.c_str(), nullptr)) {
            file = real;
            std::free(real);
        }
    }
    size_t slash = file.rfind('/');
    std::string folder = slash == std::string::npos ? "" : file.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    if (name.empty()) {
        CX_Trace("File: cannot save to a folder name: %s", path);
        return nullptr;
    }
    // Short enough that the temporary name stays within a name's limit.
    std::string pattern = folder + "." + name.substr(0, 200) + ".XXXXXX";
    std::vector<char> tempName(pattern.begin(), pattern.end());
    tempName.push_back('\0');
    int fd = ::mkstemp(tempName.data());
    if (fd < 0) {
        CX_Trace("File: cannot write beside %s: %s", file.c_str(), std::strerror(errno));
        return nullptr;
    }
    // The new file keeps the old one's permissions, or gets a new file's.
    mode_t mode = ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? (st.st_mode & 07777)
                                                                        : NewFileMode();
    ::fchmod(fd, mode);
    FILE* stream = ::fdopen(fd, "wb");
    if (!stream) {
        ::close(fd);
        ::unlink(tempName.data());
        return nullptr;
    }
    target = file.c_str();
    temp = tempName.data();
    return stream;
}

void SyncFolderOf(std::string const& file)
{
    size_t slash = file.rfind('/');
    std::string folder = slash == std::string::npos ? "." : file.substr(0, slash + 1);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Ends a safe save: the new file replaces the target only when ok holds and
// everything still to be written reaches the disk. Otherwise the temporary
// file goes and the target stays as it was. Returns whether it replaced.
bool FinishSafeSave(FILE* stream, bool ok, SString& target, SString& temp)
{
    if (ok && std::fflush(stream) != 0)
        ok = false;
    if (ok && std::ferror(stream))
        ok = false;
    if (ok && ::fsync(::fileno(stream)) != 0)
        ok = false;
    if (std::fclose(stream) != 0)
        ok = false;
    if (ok && std::rename(temp.c_str(), target.c_str()) != 0)
        ok = false;
    if (ok) {
        SyncFolderOf(target.str());
    } else {
        ::unlink(temp.c_str());
        CX_Trace("File: could not save %s", target.c_str());
    }
    target.Empty();
    temp.Empty();
    return ok;
}

void AbandonSafeSave(FILE* stream, SString& target, SString& temp)
{
    std::fclose(stream);
    ::unlink(temp.c_str());
    target.Empty();
    temp.Empty();
}

long long StreamLength(FILE* stream)
{
    struct stat st;
    if (::fstat(::fileno(stream), &st) == 0 && S_ISREG(st.st_mode))
        return static_cast<long long>(st.st_size);
    // A pipe or device: no length known, so reads run to the end of data.
    return 0x7fffffffffffffffLL;
}

} // namespace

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
        bool last = given.find_first_not_of('/', end) == std::string::npos;
        i = end + 1;
        if (part.empty())
            continue;
        std::string next = Join(out, part);
        if (part != "." && part != ".." && !Exists(next)) {
            std::string found;
            if (FindNoCase(out, part, found))
                next = Join(out, found);
            else if (!(last && forCreate))
                return SString(given);
        }
        out = next;
    }
    return SString(out);
}

FILE* S_fopen(char const* path, char const* mode)
{
    if (!path || !mode)
        return nullptr;
    bool create = mode[0] == 'w' || mode[0] == 'a';
    return std::fopen(S_ResolvePathCase(path, create).c_str(), mode);
}

// ---------------------------------------------------------------------------
// SFile

SFile::~SFile()
{
    if (!m_stream)
        return;
    if (!m_safeTemp.IsEmpty())
        AbandonSafeSave(m_stream, m_safeTarget, m_safeTemp);
    else
        std::fclose(m_stream);
    m_stream = nullptr;
}

void SFile::Reset()
{
    m_stream = nullptr;
    m_pos = 0;
    m_length = 0;
    m_readLimit = -1;
    m_readErrors = 0;
    m_writing = false;
    m_writeFailed = false;
    m_safeTarget.Empty();
    m_safeTemp.Empty();
}

bool SFile::Open(char const* path, unsigned long flags, void*)
{
    if (m_stream)
        Close();
    Reset();
    if (!path)
        return false;
    bool write = (flags & 1) != 0;
    if (write && (flags & modeSafe))
        m_stream = BeginSafeSave(path, m_safeTarget, m_safeTemp);
    else
        m_stream = S_fopen(path, write ? "wb" : "rb");
    if (!m_stream)
        return false;
    m_writing = write;
    if (!write)
        m_length = StreamLength(m_stream);
    std::setvbuf(m_stream, nullptr, _IOFBF, 1 << 16);
    return true;
}

bool SFile::OpenMemory(void const* data, size_t size)
{
    if (m_stream)
        Close();
    Reset();
    static char empty = 0;
    void* buffer = data ? const_cast<void*>(data) : &empty;
    m_stream = ::fmemopen(buffer, data ? size : 0, "rb");
    if (!m_stream)
        return false;
    m_length = static_cast<long long>(data ? size : 0);
    return true;
}

bool SFile::ReadBytes(void* buffer, size_t size)
{
    if (!m_stream || m_writing
        || (m_readLimit >= 0 && static_cast<long long>(size) > m_readLimit - m_pos)) {
        ++m_readErrors;
        return false;
    }
    size_t got = ::fread_unlocked(buffer, 1, size, m_stream);
    m_pos += static_cast<long long>(got);
    if (got != size) {
        ++m_readErrors;
        return false;
    }
    return true;
}

bool SFile::WriteBytes(void const* buffer, size_t size)
{
    if (!m_stream || !m_writing) {
        m_writeFailed = true;
        return false;
    }
    size_t put = ::fwrite_unlocked(buffer, 1, size, m_stream);
    m_pos += static_cast<long long>(put);
    if (put != size) {
        m_writeFailed = true;
        return false;
    }
    return true;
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
    if (!m_stream)
        return EOF;
    int result;
    if (!m_safeTemp.IsEmpty()) {
        result = FinishSafeSave(m_stream, !m_writeFailed, m_safeTarget, m_safeTemp) ? 0 : EOF;
    } else {
        bool failed = m_writing && (m_writeFailed || std::ferror(m_stream));
        result = std::fclose(m_stream);
        if (failed)
            result = EOF;
    }
    Reset();
    return result;
}

void SFile::Abandon()
{
    if (!m_stream)
        return;
    if (!m_safeTemp.IsEmpty())
        AbandonSafeSave(m_stream, m_safeTarget, m_safeTemp);
    else
        std::fclose(m_stream);
    Reset();
}

long long SFile::Seek(long long offset, unsigned int whence)
{
    if (!m_stream || whence > 2)
        return -1;
    if (::fseeko(m_stream, static_cast<off_t>(offset), static_cast<int>(whence)) != 0)
        return -1;
    m_pos = static_cast<long long>(::ftello(m_stream));
    return m_pos;
}

long long SFile::SetReadLimit(long long end)
{
    long long old = m_readLimit;
    m_readLimit = end;
    return old;
}

long long SFile::BytesLeft() const
{
    if (!m_stream || m_writing)
        return 0;
    long long left = GetReadLimit() - m_pos;
    return left > 0 ? left : 0;
}

// ---------------------------------------------------------------------------
// SStdioFile

SStdioFile::~SStdioFile()
{
    if (!m_stream)
        return;
    if (!m_safeTemp.IsEmpty())
        AbandonSafeSave(m_stream, m_safeTarget, m_safeTemp);
    else
        std::fclose(m_stream);
    m_stream = nullptr;
}

bool SStdioFile::Open(char const* path, unsigned int flags, void*)
{
    Close();
    m_writeFailed = false;
    if (!path)
        return false;
    bool write = (flags & 1) != 0;
    if (write && (flags & modeSafe))
        m_stream = BeginSafeSave(path, m_safeTarget, m_safeTemp);
    else
        m_stream = S_fopen(path, write ? "w" : "r");
    return m_stream != nullptr;
}

bool SStdioFile::NextLine()
{
    m_line.clear();
    if (!m_stream)
        return false;
    int c = ::getc_unlocked(m_stream);
    if (c == EOF)
        return false;
    // A line ends at a line feed, a carriage return and line feed, or a
    // lone carriage return (old-style text files).
    for (; c != EOF; c = ::getc_unlocked(m_stream)) {
        if (c == '\n')
            break;
        if (c == '\r') {
            int next = ::getc_unlocked(m_stream);
            if (next != '\n' && next != EOF)
                ::ungetc(next, m_stream);
            break;
        }
        m_line.push_back(static_cast<char>(c));
    }
    return true;
}

char* SStdioFile::ReadString(char* buffer, unsigned int size)
{
    if (!buffer || size == 0 || !NextLine())
        return nullptr;
    size_t n = m_line.size();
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
    if (!NextLine())
        return 0;
    line = SString(m_line);
    return 1;
}

void SStdioFile::WriteString(char const* text)
{
    if (!m_stream) {
        m_writeFailed = true;
        return;
    }
    if (std::fputs(text ? text : "", m_stream) < 0 || std::fputc('\n', m_stream) == EOF)
        m_writeFailed = true;
}

int SStdioFile::Close()
{
    if (!m_stream)
        return 0;
    int result;
    if (!m_safeTemp.IsEmpty()) {
        result = FinishSafeSave(m_stream, !m_writeFailed, m_safeTarget, m_safeTemp) ? 0 : EOF;
    } else {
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
    if (!m_stream)
        return;
    if (!m_safeTemp.IsEmpty())
        AbandonSafeSave(m_stream, m_safeTarget, m_safeTemp);
    else
        std::fclose(m_stream);
    m_stream = nullptr;
    m_writeFailed = false;
}
