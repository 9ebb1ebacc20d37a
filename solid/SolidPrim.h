// Primitives that a solid can add, subtract or keep the intersection with,
// layer by layer, while its surface voxels follow every change.
#pragma once

#include "solid/Solid.h"

#include <cstdint>

class CImageF;

// ---------------------------------------------------------------------------
// CPrim

// A shape that tells whether a point (cell units) is inside it and, near
// its surface, where the surface is and which way it faces.
class CPrim {
public:
    virtual ~CPrim() = default;
    virtual bool Inside(const CVec3& p) const = 0;
    // The nearest surface position and the outward unit normal.
    virtual void PosNorm(const CVec3& p, CVec3& position, CVec3& normal) const = 0;
    // Inside at the lower corners (x0 + i, y, z) for each bit i of mask, as
    // the same bits; the layer operations ask eight cells at a time.
    virtual unsigned InsideMask(long x0, long y, long z, unsigned mask) const;

    // When bounded, operations only visit the cells within the bounds.
    bool m_bounded = false;
    CVec3 m_min;
    CVec3 m_max;
};

// Another solid, mapped by q = (p - offset) x scale. The other solid is not
// owned.
class CPrimSolid : public CPrim {
public:
    CPrimSolid(const CSolid* solid, const CVec3& offset, float scale)
        : m_solid(solid), m_offset(offset), m_scale(scale)
    {
    }
    bool Inside(const CVec3& p) const override;
    // One row of the other solid serves all eight cells.
    unsigned InsideMask(long x0, long y, long z, unsigned mask) const override;
    // The first surface voxel of the cell and its six neighbours; without
    // one the point itself, facing +y.
    void PosNorm(const CVec3& p, CVec3& position, CVec3& normal) const override;

private:
    const CSolid* m_solid;
    CVec3 m_offset;
    float m_scale;
};

// A field whose values at or below 0 are inside.
class CPrimV : public CPrim {
public:
    virtual float Val(const CVec3& p) const = 0;
    bool Inside(const CVec3& p) const override { return Val(p) <= 0.0f; }
    // Steps along the field's forward-difference gradient.
    void PosNorm(const CVec3& p, CVec3& position, CVec3& normal) const override;
};

class CPrimFn : public CPrimV {
public:
    using Fn = float (*)(const CVec3&);
    explicit CPrimFn(Fn fn) : m_fn(fn) {}
    float Val(const CVec3& p) const override { return m_fn(p); }

private:
    Fn m_fn;
};

// Inside where a one-channel image is above 0.5.
class CPrimImage : public CPrimV {
public:
    explicit CPrimImage(const CImageF* image) : m_image(image) {}
    float Val(const CVec3& p) const override;

private:
    const CImageF* m_image;
};

// Inside where three projections (xz, yz, xy) together pass 2.1.
class CPrimImageABC : public CPrimV {
public:
    CPrimImageABC(const CImageF* a, const CImageF* b, const CImageF* c) : m_a(a), m_b(b), m_c(c) {}
    float Val(const CVec3& p) const override;

private:
    const CImageF* m_a;
    const CImageF* m_b;
    const CImageF* m_c;
};

// The cube of DoBox's centre and half size.
class CPrimBox : public CPrim {
public:
    bool Inside(const CVec3& p) const override;
    void PosNorm(const CVec3& p, CVec3& position, CVec3& normal) const override;
};

// A capsule (or, without rounded ends, a cylinder) from a to b.
class CPrimBar : public CPrim {
public:
    CPrimBar(const CVec3& a, const CVec3& b, float radius, bool rounded);
    bool Inside(const CVec3& p) const override;
    // The nearest point of the capsule's surface and its outward normal.
    void PosNorm(const CVec3& p, CVec3& position, CVec3& normal) const override;

private:
    CVec3 m_a;
    CVec3 m_b;
    CVec3 m_dir;
    float m_length;
    float m_radius;
    bool m_rounded;
    float m_halfLength;
    float m_radiusOverHalf;
};

// ---------------------------------------------------------------------------
// CSolidStrider

// Three z planes of a solid over a range plus one cell of margin: the old
// state that Do compares against after each plane changes.
class CSolidStrider {
public:
    CSolidStrider() = default;
    CSolidStrider(const CSolidStrider&) = delete;
    CSolidStrider& operator=(const CSolidStrider&) = delete;
    ~CSolidStrider() { Free(); }

    // Ranges are lower-inclusive, upper-exclusive; false when the layers
    // cannot be allocated.
    bool Init(long x0, long y0, long z0, long x1, long y1, long z1);
    // Plane z of the solid (margin included, outside the grid clear).
    void FillLayer(int layer, const CSolid& solid, long z);
    // The environment code of cell (x, y) of the current plane, neighbours
    // out of the window clear.
    int Environ(long x, long y) const;
    void Free();

    // Row y (solid coordinates, y0 - 1 .. y1) of a layer; cell x sits at bit
    // x - x0 + 1.
    const uint8_t* Row(int layer, long y) const
    {
        return m_layers[layer] + static_cast<size_t>(y - m_y0 + 1) * m_rowBytes;
    }
    long PaddedWidth() const { return m_padW; }

    int m_current = 0;

private:
    bool Bit(int layer, long x, long y) const;

    uint8_t* m_layers[3] = {nullptr, nullptr, nullptr};
    long m_x0 = 0, m_y0 = 0, m_z0 = 0, m_x1 = 0, m_y1 = 0, m_z1 = 0;
    long m_padW = 0;
    long m_padH = 0;
    long m_rowBytes = 0;
    long m_layerBytes = 0;
};

// ---------------------------------------------------------------------------
// Operations

enum { kSolidAdd = 0, kSolidSub = 1, kSolidAnd = 2 };

// Adds (0), subtracts (1) or intersects (2) the primitive; any other mode
// changes no bit. The surface voxels follow the change.
void Do(CSolid& solid, const CPrim& prim, long mode);
// One plane z over [x0, x1) x [y0, y1); the primitive is asked at each
// cell's lower corner.
void AddLayer(CSolid& solid, const CPrim& prim, long x0, long y0, long x1, long y1, long z);
void SubLayer(CSolid& solid, const CPrim& prim, long x0, long y0, long x1, long y1, long z);
void AndLayer(CSolid& solid, const CPrim& prim, long x0, long y0, long x1, long y1, long z);
// Narrows the range to [minimum, maximum]; a bound that is not a number
// empties the range.
void ApplyBounds(long& x0, long& y0, long& z0, long& x1, long& y1, long& z1, const CVec3& minimum,
                 const CVec3& maximum);
// Sets every cell the primitive contains; keeps no surface voxels.
void Add1(CSolid& solid, const CPrim& prim);
// A cube or a ball; a size that is not a finite number above 0 changes
// nothing.
void DoBox(CSolid& solid, const CVec3& centre, float halfSize, long mode);
void DoBall(CSolid& solid, const CVec3& centre, float radius, long mode);

// The fields behind DoBox and DoBall.
float BallFn(const CVec3& p);
float BoxFn(const CVec3& p);
CVec3 Tilt(const CVec3& v);
CVec3 TestPaint(const CVec3& v);
