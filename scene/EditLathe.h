// CEditLathe: a surface of revolution drawn as profile curves.
#pragma once

#include "scene/EditMultiLine.h"
#include "scene/ItemFactory.h"
#include "scene/MorvaLathe.h"

class CEditLathe : public CEditMultiLine {
public:
    enum : uint32_t { kChunkID = CHUNK_EDIT_LATHE };

    // Named "Lathe" and the count of lathes made so far.
    CEditLathe();

    uint32_t GetChunkID() const override { return kChunkID; }
    uint32_t GetVersion() const override { return 1; }
    CEditItem* Copy() const override;
    SString GetClassID() const override { return "EDTLATHE"; }
    SString GetTypeName() const override { return "Lathe"; }

    CMorvaPrimBase* GetMorvaPrim() override { return &m_prim; }
    CMorvaPrimBase const* GetConstMorvaPrim() const override { return &m_prim; }
    // The profiles, with mirrored copies under local mirror: reflected in
    // the plane of the first two profiles when there are more than two,
    // else in x for each profile that lies off x = 0.
    void CreateMorvaPrim() override;

    CMorvaLathe& GetLathe() { return m_prim; }

protected:
    // A clone in its original's place would give the lathe two meridians
    // at one angle, and with one profile no surface at all: the clone is
    // turned about the lathe's axis to the middle of the gap that follows
    // its original (with one profile, to the opposite side, where the
    // surface of revolution already is).
    void PlaceClone(long original, CEditCurve& clone) override;

private:
    CMorvaLathe m_prim;
};
