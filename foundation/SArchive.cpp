#include "foundation/SArchive.h"
#include "foundation/ByteOrder.h"
#include "foundation/Trace.h"

#include <cstring>

SArchive::SArchive(SFile* file, int) : m_file(file) {}

SArchive::~SArchive()
{
    m_file = nullptr;
}

bool SArchive::Get(void* buffer, size_t size)
{
    if (m_file && m_file->ReadBytes(buffer, size))
        return true;
    std::memset(buffer, 0, size);
    // One report per archive: a damaged core fails every read after the first.
    if (!m_failed)
        SAssertFailedLine(__FILE__, __LINE__);
    m_failed = true;
    return false;
}

bool SArchive::Put(void const* buffer, size_t size)
{
    if (m_file && m_file->WriteBytes(buffer, size))
        return true;
    m_failed = true;
    return false;
}

unsigned int SArchive::Read(void* buffer, unsigned int size)
{
    return Get(buffer, size) ? 1 : 0;
}

unsigned int SArchive::Write(void const* buffer, long size)
{
    if (size < 0) {
        m_failed = true;
        return 0;
    }
    return Put(buffer, static_cast<size_t>(size)) ? 1 : 0;
}

SArchive& SArchive::operator<<(SString const& text)
{
    // The length is one byte: a longer string keeps its first 255 characters.
    size_t length = text.str().size();
    if (!SCHECK(length <= 255))
        length = 255;
    unsigned char byte = static_cast<unsigned char>(length);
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

SArchive& SArchive::operator<<(int32_t value)
{
    return *this << static_cast<uint32_t>(value);
}

SArchive& SArchive::operator<<(uint32_t value)
{
    unsigned char bytes[4];
    S_StoreLE32(bytes, value);
    Put(bytes, 4);
    return *this;
}

SArchive& SArchive::operator<<(float value)
{
    return *this << S_FloatBits(value);
}

SArchive& SArchive::operator<<(uint16_t value)
{
    unsigned char bytes[2];
    S_StoreLE16(bytes, value);
    Put(bytes, 2);
    return *this;
}

SArchive& SArchive::operator>>(SString& text)
{
    unsigned char length = 0;
    char chars[256];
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

SArchive& SArchive::operator>>(int32_t& value)
{
    uint32_t bits = 0;
    *this >> bits;
    value = static_cast<int32_t>(bits);
    return *this;
}

SArchive& SArchive::operator>>(uint32_t& value)
{
    unsigned char bytes[4];
    Get(bytes, 4);
    value = S_LoadLE32(bytes);
    return *this;
}

SArchive& SArchive::operator>>(float& value)
{
    uint32_t bits = 0;
    *this >> bits;
    value = S_BitsFloat(bits);
    return *this;
}

SArchive& SArchive::operator>>(uint16_t& value)
{
    unsigned char bytes[2];
    Get(bytes, 2);
    value = S_LoadLE16(bytes);
    return *this;
}

bool SArchive::CheckCount(uint32_t n, uint32_t bytesPerItem, uint32_t most)
{
    if (bytesPerItem == 0)
        bytesPerItem = 1;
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
    bool ok = !m_failed && CheckCount(n, bytesPerItem, 0xffffffffu);
    count = ok ? n : 0;
    return ok;
}

bool SArchive::ReadCount(int32_t& count, uint32_t bytesPerItem)
{
    uint32_t n = 0;
    *this >> n;
    bool ok = !m_failed && CheckCount(n, bytesPerItem, 0x7fffffffu);
    count = ok ? static_cast<int32_t>(n) : 0;
    return ok;
}
