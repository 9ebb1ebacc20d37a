// The 3DS chunk writer: a u16 id and a u32 length that counts the 6-byte
// header, patched in when the chunk ends. Chunks nest by strict bracketing.
#pragma once

#include <cstdint>

class SFile;

class CChunk {
public:
    CChunk(SFile* file, uint16_t id) : m_id(id), m_file(file) {}

    // Writes the id and a zero length at the file's position.
    void Start();
    // Patches the length of everything written since Start and returns to
    // the end. False when the chunk is past what a u32 length can say or the
    // file refused a write or seek.
    bool End();

    uint16_t GetID() const { return m_id; }
    long long GetStart() const { return m_start; }
    long long GetEnd() const { return m_end; }

private:
    long long m_start = 0;
    long long m_end = 0;
    uint16_t m_id;
    SFile* m_file;
};
