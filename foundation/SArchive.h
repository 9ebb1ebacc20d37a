// SArchive: the typed binary stream every stored object writes its fields
// through. Fields have fixed widths and are little-endian on every host:
// int32_t and uint32_t take 4 bytes, float 4 (IEEE-754 single), uint16_t 2,
// a string one length byte and at most 255 characters, a time stamp 4 bytes.
#pragma once

#include "foundation/ByteOrder.h"
#include "foundation/SFile.h"
#include "foundation/SString.h"
#include "foundation/STime.h"

#include <cstdint>

class SArchive {
public:
    enum { store = 0, load = 1 };

    SArchive() = default;
    // mode (store or load) is informational: the archive reads and writes.
    SArchive(SFile* file, int mode);
    SArchive(SArchive const&) = delete;
    SArchive& operator=(SArchive const&) = delete;
    // Forgets the file; never closes it. The file stays positioned after
    // the last byte the archive moved over.
    virtual ~SArchive();

    // One block: 1 when all of it was read. A failed read is traced as an
    // assertion (the first one of this archive) and gives 0; the buffer is
    // then zeroed, so a reader never works on stale bytes.
    virtual unsigned int Read(void* buffer, unsigned int size);
    // One block: 1 when all of it was written.
    virtual unsigned int Write(void const* buffer, long size);

    SArchive& operator<<(SString const& text);
    SArchive& operator<<(char const* text);
    SArchive& operator<<(STime const& time);
    SArchive& operator<<(int32_t value) { return *this << static_cast<uint32_t>(value); }
    SArchive& operator<<(uint32_t value)
    {
        unsigned char bytes[4];
        S_StoreLE32(bytes, value);
        Put(bytes, 4);
        return *this;
    }
    SArchive& operator<<(float value) { return *this << S_FloatBits(value); }
    SArchive& operator<<(uint16_t value)
    {
        unsigned char bytes[2];
        S_StoreLE16(bytes, value);
        Put(bytes, 2);
        return *this;
    }

    // A failed read leaves 0 (an empty string).
    SArchive& operator>>(SString& text);
    SArchive& operator>>(STime& time);
    SArchive& operator>>(int32_t& value)
    {
        uint32_t bits = 0;
        *this >> bits;
        value = static_cast<int32_t>(bits);
        return *this;
    }
    SArchive& operator>>(uint32_t& value)
    {
        unsigned char bytes[4];
        Get(bytes, 4);
        value = S_LoadLE32(bytes);
        return *this;
    }
    SArchive& operator>>(float& value)
    {
        uint32_t bits = 0;
        *this >> bits;
        value = S_BitsFloat(bits);
        return *this;
    }
    SArchive& operator>>(uint16_t& value)
    {
        unsigned char bytes[2];
        Get(bytes, 2);
        value = S_LoadLE16(bytes);
        return *this;
    }

    // An array of floats, stored exactly as that many single floats: moved
    // as one block where the host is little-endian, so a large array costs
    // what the file's own write or read of its bytes costs. A failed read
    // gives zeros, as a failed single read does.
    bool WriteFloats(float const* values, size_t count);
    bool ReadFloats(float* values, size_t count);

    // Types whose stored width would be a guess are refused: convert to one
    // of the widths above.
    SArchive& operator<<(long) = delete;
    SArchive& operator<<(unsigned long) = delete;
    SArchive& operator<<(long long) = delete;
    SArchive& operator<<(unsigned long long) = delete;
    SArchive& operator<<(double) = delete;
    SArchive& operator<<(bool) = delete;
    SArchive& operator<<(char) = delete;
    SArchive& operator<<(short) = delete;
    SArchive& operator>>(long&) = delete;
    SArchive& operator>>(unsigned long&) = delete;
    SArchive& operator>>(long long&) = delete;
    SArchive& operator>>(unsigned long long&) = delete;
    SArchive& operator>>(double&) = delete;
    SArchive& operator>>(bool&) = delete;

    // Reads a count of items of at least bytesPerItem bytes each. False
    // (count 0, the file noted as bad) when the read fails, the count is
    // negative, or more items than the bytes left could hold.
    bool ReadCount(int32_t& count, uint32_t bytesPerItem);
    bool ReadCount(uint32_t& count, uint32_t bytesPerItem);

    // Bytes a reader may still take: up to the end of the chunk core being
    // read, or of the file.
    long long BytesLeft() const { return m_file ? m_file->BytesLeft() : 0; }
    // Whether a read or write of this archive has failed.
    bool Failed() const { return m_failed; }
    SFile* GetFile() const { return m_file; }

private:
    // The fields' paths: a whole block straight through the file's window,
    // or the failure paths below.
    bool Get(void* buffer, size_t size)
    {
        if (m_file && m_file->ReadBytes(buffer, size))
            return true;
        return GetFailed(buffer, size);
    }
    bool Put(void const* buffer, size_t size)
    {
        if (m_file && m_file->WriteBytes(buffer, size))
            return true;
        m_failed = true;
        return false;
    }
    bool GetFailed(void* buffer, size_t size);
    bool CheckCount(uint32_t n, uint32_t bytesPerItem, uint32_t most);

    SFile* m_file = nullptr;
    bool m_failed = false;
};
