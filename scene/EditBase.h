// CEditBase: what every scene object shares, stored or commanded: it is saved
// as a chunk and answers text commands. It serves the edit items and the
// edit curve (which is no item).
#pragma once

#include "foundation/Chunk.h"
#include "scene/MessageListener.h"

#include <cstdint>

// The flags word.
enum : uint32_t {
    EF_SYMMETRICAL = 0x1,    // drawn a second time mirrored in X
    EF_LOCAL_MIRROR = 0x2,
    EF_FLIPPED = 0x20,       // faces turned over (mirrored paste)
    EF_HIDDEN = 0x40,
    EF_CLOSED_GROUP = 0x80,
    EF_LAYER_MASK = 0xFF0000,
    EF_LAYER_SHIFT = 16,
    EF_MERGE_PRESENT = 0x1000000,    // present before a merge began
    EF_MERGE_REPARENTED = 0x2000000, // parent ID already rewritten by a merge
    EF_DELETE = 0x4000000,           // marked for deletion
    // Working marks of the scene; they never mean anything in a file.
    EF_TRANSIENT_MARKS = EF_MERGE_PRESENT | EF_MERGE_REPARENTED | EF_DELETE,
};

// Layers run from 0 to this.
constexpr long kMaxLayer = 31;

class CEditBase : public CChunker, public CSMessageListener {
public:
    CEditBase() = default;
    CEditBase(CEditBase const&) = default;
    CEditBase& operator=(CEditBase const&) = default;
    ~CEditBase() override = default;

    void SetFlag(uint32_t bits, bool on)
    {
        if (on)
            m_flags |= bits;
        else
            m_flags &= ~bits;
    }
    // True when any of the bits is set.
    bool GetFlag(uint32_t bits) const { return (m_flags & bits) != 0; }
    uint32_t GetFlags() const { return m_flags; }
    void SetFlags(uint32_t flags) { m_flags = flags; }

    void MakeEqual(CEditBase const& other) { m_flags = other.m_flags; }

protected:
    uint32_t m_flags = 0;
};
