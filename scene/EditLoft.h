// CEditLoft: a surface swept along its first curve, its section blending
// from the second curve into the third.
#pragma once

#include "scene/EditMultiLine.h"
#include "scene/ItemFactory.h"
#include "scene/MorvaLoft.h"

class CEditLoft : public CEditMultiLine {
public:
    enum : uint32_t { kChunkID = CHUNK_EDIT_LOFT };

    // Named "Loft" and the count of lofts made so far.
    CEditLoft();

    uint32_t GetChunkID() const override { return kChunkID; }
    uint32_t GetVersion() const override { return 1; }
    CEditItem* Copy() const override;
    SString GetClassID() const override { return "EDITLOFT"; }
    SString GetTypeName() const override { return "Loft"; }

    CMorvaPrimBase* GetMorvaPrim() override { return &m_prim; }
    CMorvaPrimBase const* GetConstMorvaPrim() const override { return &m_prim; }
    // Fewer than three curves are completed to three: a one-curve loft gets
    // a 0.1-wide start section, and a two-curve loft an end section shaped
    // like the path, moved by the path's own run.
    // It faces the views its curves were drawn in.
    void CreateMorvaPrim() override;
    // The curves' drawing views turn with the loft.
    void Transform(CMat4* points, CMat4* normals) override;

    CMorvaLoft& GetLoft() { return m_prim; }

private:
    CMorvaLoft m_prim;
};
