// CEditLine: a round tube along a drawn curve.
#pragma once

#include "scene/EditMultiLine.h"
#include "scene/ItemFactory.h"
#include "scene/MorvaLine.h"

class CEditLine : public CEditMultiLine {
public:
    enum : uint32_t { kChunkID = CHUNK_EDIT_LINE };

    // Named "Line" and the count of lines made so far.
    CEditLine();

    uint32_t GetChunkID() const override { return kChunkID; }
    uint32_t GetVersion() const override { return 1; }
    CEditItem* Copy() const override;
    SString GetClassID() const override { return "EDITLINE"; }
    SString GetTypeName() const override { return "Line"; }

    CMorvaPrimBase* GetMorvaPrim() override { return &m_prim; }
    CMorvaPrimBase const* GetConstMorvaPrim() const override { return &m_prim; }
    void CreateMorvaPrim() override;

    CMorvaLine& GetLine() { return m_prim; }

private:
    CMorvaLine m_prim;
};
