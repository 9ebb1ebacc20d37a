/*
 * Writes a chunk's header with a zero length and fills the length in afterwards, so End relies on
 * the position Start recorded.
 */
#include "mesh/Chunk3DS.h"

#include "foundation/ByteOrder.h"
#include "foundation/SFile.h"
#include "foundation/Trace.h"

#include <limits>

void CChunk::Start()
{
    m_start = m_file->GetPosition();
    m_end = m_start;
    unsigned char header[6];
    S_StoreLE16(header, m_id);
    S_StoreLE32(header + 2, 0);
    m_file->WriteBytes(header, sizeof header);
}

bool CChunk::End()
{
    m_end = m_file->GetPosition();
    long long const length = m_end - m_start;
    if (!SCHECK(length >= 6 && length <= std::numeric_limits<uint32_t>::max()))
        return false;
    unsigned char field[4];
    S_StoreLE32(field, uint32_t(length));
    bool ok = m_file->Seek(m_start + 2, 0) == m_start + 2;
    ok = ok && m_file->WriteBytes(field, sizeof field);
    // The seek stands before ok so that it runs even after a failed patch.
    ok = m_file->Seek(m_end, 0) == m_end && ok;
    return ok && !m_file->WriteFailed();
}
