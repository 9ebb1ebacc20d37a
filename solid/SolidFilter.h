// Whole-solid passes: neighbourhood kernels, surface voxels recomputed from
// the bits, smoothing, curvature and occlusion shading, colour painting and
// a noisy erosion.
#pragma once

#include "solid/Solid.h"
#include "solid/SolidPrim.h"

#include <cstdint>
#include <vector>

// ---------------------------------------------------------------------------
// CFilter

// A set of cell offsets around a centre, and how a sample over them is
// scaled.
class CFilter {
public:
    // Radii past this would make the offset array needlessly large.
    static constexpr long kMaxRadius = 64;

    CFilter() = default;
    CFilter(const CFilter&) = delete;
    CFilter& operator=(const CFilter&) = delete;
    ~CFilter() { Free(); }

    // Sizes the filter for radius r (clamped to 0 .. kMaxRadius) and
    // allocates room for every offset of its cube; no offsets yet.
    void Init(long r);
    void Free();
    // Init(r), then the octahedral shell.
    void MakeBevel(long r);

    // The generators write offsets (room for (2r + 1)^3 triples, as Init(r)
    // gives) and set the count, divisor and kind of this filter. Given this
    // filter's own array, r may not pass the radius it was sized for.
    // The spherical shell 3(r - 1)^2 <= d^2 <= 3r^2.
    void MakeBallFilter(long r, int* offsets);
    // |dx| + |dy| + |dz| = r.
    void MakeBevelFilter(long r, int* offsets);
    // The faces of the cube of side 2r, sampled every 8 cells.
    void MakeFastFilter(long r, int* offsets);
    // r^2 + 1 points of a circle of radius 12 in the y-z plane.
    void MakeLineFilter(long r, int* offsets);

    long Radius() const { return m_radius; }
    long Side() const { return m_side; }
    long Capacity() const { return m_capacity; }
    long Count() const { return m_count; }
    long Divisor() const { return m_divisor; }
    int Kind() const { return m_kind; }
    int* Offsets() { return m_offsets; }
    const int* Offsets() const { return m_offsets; }

private:
    // Whether a generator may write r's offsets into offsets.
    bool Fits(long r, const int* offsets) const;
    // The offsets of [-r, r]^3, every step cells from -r, that keep(dx, dy,
    // dz) accepts.
    template <class Keep>
    void Collect(long r, long step, int* offsets, int kind, Keep&& keep);

    long m_radius = 0;
    long m_side = 0;
    long m_halfCells = 0; // (r + 1) x side^2
    long m_capacity = 0;  // side^3
    long m_count = 0;
    long m_divisor = 1;
    int m_kind = 0;
    int* m_offsets = nullptr; // capacity x 3
};

// ---------------------------------------------------------------------------
// Surface voxels from the bits

// A voxel for every boundary cell, at the cell's corner, with a normal drawn
// from a fixed-seed generator (so repeated runs agree) for RecalcNorm to
// settle.
void RecalcBoundary(CSolid& solid);
// Each voxel's normal points away from the filled cells around it.
void RecalcNorm(CSolid& solid);

// ---------------------------------------------------------------------------
// Shading and painting

enum { kSmoothColour = 1, kSmoothNormal = 2 };

// Averages each voxel with the voxels of its 26 neighbour cells: the colour
// with kSmoothColour, the normal (kept unit) with kSmoothNormal.
void Smooth(CSolid& solid, int flags);
// Colours each voxel a grey that is lighter the fewer cells around it are
// set: flat faces mid-grey, edges and corners lighter.
void Curvature(CSolid& solid);
// Darkens each voxel by how much of the sky above its normal nearby cells
// hide, the blue channel least. A voxel without a facing keeps its colour.
void HemiLight(CSolid& solid);

using PaintFn = CVec3 (*)(const CVec3&);
// The function is asked at each voxel's cell.
void PaintMul(CSolid& solid, PaintFn fn = TestPaint);
void PaintSet(CSolid& solid, PaintFn fn = TestPaint);

// Clears set cells that have too few set cells on the octahedral shell of
// radius 4 around them, the bar varying with noise; then recomputes the
// surface voxels.
void NeighbourThreshold(CSolid& solid);

// ---------------------------------------------------------------------------
// Contour walks

// The cells met walking the outline of plane z's boundary cells from
// (x, y), one of them, with 8-neighbour steps; ids in walk order, the start
// first and not repeated at the end.
std::vector<uint32_t> Traverse(const CSolid& solid, long x, long y, long z);
// Colours the outline through each plane's middle row from red to green in
// walk order.
void Strider(CSolid& solid);
