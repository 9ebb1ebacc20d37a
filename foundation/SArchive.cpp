/*
 * Moves typed fields between memory and a file, turning a failure into zeroed values and a flag
 * that stays set. Fields and arrays pass through Get and Put as whole blocks, and a Get that fails
 * ends in GetFailed. A failure does not stop the stream, so a caller can read a run of fields and
 * ask Failed() once. Counts are also held against the bytes left before they are handed out.
 */
#include "foundation/SArchive.h"
#include "foundation/ByteOrder.h"
#include "foundation/Trace.h"

#include <algorithm>
#include <cstring>

SArchive::SArchive(SFile* file, int) : m_file(file) {}

SArchive::~SArchive()
{
    m_file = nullptr;
}

bool SArchive::GetFailed(void* buffer, size_t size)
{
    std::memset(buffer, 0, size);
    // One report per archive: a damaged core fails every read after the first.
    if (!m_failed)
        SAssertFailedLine(__FILE__, __LINE__);
    m_failed = true;
    return false;
}

unsigned int SArchive::Read(void* buffer, unsigned int size)
{
    return Get(buffer, size) ? 1 : 0;
}

unsigned int SArchive::Write(void const* buffer, long size)
{
    // A negative size would become a huge size_t in the cast below.
    if (size < 0) {
        m_failed = true;
        return 0;
    }
    return Put(buffer, static_cast<size_t>(size)) ? 1 : 0;
}

bool SArchive::WriteFloats(float const* values, size_t count)
{
#if MORVA_BIG_ENDIAN
    // Turned round a block at a time, so the copy stays small.
    constexpr size_t kBlock = 1024;
    uint32_t words[kBlock];
    for (size_t done = 0; done < count;) {
        size_t const n = std::min(kBlock, count - done);
        for (size_t i = 0; i < n; ++i)
            S_StoreLE32(&words[i], S_FloatBits(values[done + i]));
        if (!Put(words, n * sizeof(uint32_t)))
            return false;
        done += n;
    }
    return true;
#else
    return count == 0 || Put(values, count * sizeof(float));
#endif
}

bool SArchive::ReadFloats(float* values, size_t count)
{
    if (count == 0)
        return true;
    if (!Get(values, count * sizeof(float)))
        return false;
#if MORVA_BIG_ENDIAN
    for (size_t i = 0; i < count; ++i)
        values[i] = S_BitsFloat(S_LoadLE32(&values[i]));
#endif
    return true;
}

SArchive& SArchive::operator<<(SString const& text)
{
    // The length is one byte: a longer string keeps its first 255 characters.
    size_t length = text.str().size();
    if (!SCHECK(length <= 255))
        length = 255;
    unsigned char byte = static_cast<unsigned char>(length);
    // The text follows only when its length byte went out. A 300-character string writes 255, then
    // its first 255 characters.
    if (Put(&byte, 1))
        Put(text.str().data(), length);
    return *this;
}

SArchive& SArchive::operator<<(char const* text)
{
    return *this << SString(text);
}

SArchive& SArchive::operator<<(STime const& time)
{
    return *this << static_cast<uint32_t>(time.GetTime());
}

SArchive& SArchive::operator>>(SString& text)
{
    unsigned char length = 0;
    char chars[256];
    // A failed first Get has zeroed length, so either failure ends as an empty string. The largest
    // length, 255, still leaves chars[255] for the terminator.
    if (Get(&length, 1) && length > 0 && !Get(chars, length))
        length = 0;
    chars[length] = '\0';
    text = chars;
    return *this;
}

SArchive& SArchive::operator>>(STime& time)
{
    // Unsigned, so stamps after 2038 read back right.
    uint32_t seconds = 0;
    *this >> seconds;
    time.SetTime(static_cast<int64_t>(seconds));
    return *this;
}

bool SArchive::CheckCount(uint32_t n, uint32_t bytesPerItem, uint32_t most)
{
    if (bytesPerItem == 0)
        bytesPerItem = 1;
    // Dividing avoids the overflow n * bytesPerItem could meet. With 10 bytes left and 4-byte
    // items, 10 / 4 is 2: a count of 2 passes, 3 is refused.
    if (n <= most && static_cast<long long>(n) <= BytesLeft() / bytesPerItem)
        return true;
    CX_Trace("Archive: a count of %u items of %u bytes, with %lld bytes left", n, bytesPerItem,
             BytesLeft());
    if (m_file)
        m_file->NoteBrokenData();
    return false;
}

bool SArchive::ReadCount(uint32_t& count, uint32_t bytesPerItem)
{
    uint32_t n = 0;
    *this >> n;
    // An earlier failure of this archive refuses the count too, even when these 4 bytes were read.
    bool ok = !m_failed && CheckCount(n, bytesPerItem, 0xffffffffu);
    count = ok ? n : 0;
    return ok;
}

bool SArchive::ReadCount(int32_t& count, uint32_t bytesPerItem)
{
    uint32_t n = 0;
    *this >> n;
    // The lower limit refuses negatives: -1 is stored as 0xffffffff, above 0x7fffffff.
    bool ok = !m_failed && CheckCount(n, bytesPerItem, 0x7fffffffu);
    count = ok ? static_cast<int32_t>(n) : 0;
    return ok;
}
