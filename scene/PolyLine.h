// CPolyLine: a drawn curve as an ordered run of 3D points. Index 0 is the
// start, the last index the end; a closed curve repeats its first point last.
#pragma once

#include "foundation/Chunk.h"
#include "foundation/Geometry.h"
#include "foundation/Matrix.h"
#include "foundation/SArray.h"
#include "foundation/Vec.h"
#include "foundation/WinGeometry.h"

#include <cstdint>

// The shapes a drawn curve can be replaced by.
enum BEAUTIFY_MODE : int32_t {
    B_LINE = 0,           // the two end points
    B_LOOP_CIRCLE = 1,    // closed circle, 64 points
    B_LOOP_ELIPSE = 2,    // closed ellipse, 64 points
    B_SEMI_CIRCLE = 3,    // half circle over the chord, 64 points
    B_SEMI_ELIPSE = 4,    // half ellipse over the chord, 64 points
    B_CIRCLE_SEGMENT = 5, // arc through start, middle and end, 64 points
    B_ELIPSE_SEGMENT = 6, // the same arc
    B_LOOP = 7,           // the end gap spread over the curve
    B_BEZIER_CURVE = 8,   // one cubic, 32 points
    MAX_B_MODE = 9        // count of modes; does nothing
};

class CPolyLine : public CChunker {
public:
    static constexpr uint32_t CHUNK_ID = 0x23010001;

    CPolyLine() = default;
    CPolyLine(CPolyLine const& other);
    CPolyLine& operator=(CPolyLine const& other);
    ~CPolyLine() override;

    // CChunker
    uint32_t GetChunkID() const override { return CHUNK_ID; }
    uint32_t GetVersion() const override { return 1; }
    // Core: u32 count, then count x (f32 x, y, z).
    void InternalSaveCore(SFile* file) override;
    void InternalRestoreCore(SFile* file) override;

    // Points
    // Appends p unless it repeats the last point exactly.
    void AddPoint(CVec3 const& p);
    void Clear() { m_points.RemoveAll(); }
    long NumPoints() const { return m_points.GetSize(); }
    SArray<CVec3, CVec3&>& GetPoints() { return m_points; }
    SArray<CVec3, CVec3&> const& GetPoints() const { return m_points; }
    CVec3& GetPoint(long i) { return m_points[i]; }
    CVec3 const& GetPoint(long i) const { return m_points[i]; }

    // Measures
    float Length() const;
    // Length of the first min(i, n - 1) segments.
    float LengthToPoint(long i) const;
    // Segments measured across the unit direction dir.
    float ProjectedLength(CVec3 const& dir) const;
    // Segments measured along axis.
    float ProjectedLength1D(CVec3 const& axis) const;

    // Sampling by length: 0 gives the start, a negative length extrapolates
    // back along the first segment, a length past the end gives the end.
    CVec3 GetAtLength(float L) const;
    CVec3 GetAtProjectedLength(float L, CVec3 const& dir) const;
    CVec3 GetAtProjectedLength1D(float L, CVec3 const& axis) const;

    // Replaces the points by count points evenly spaced by length, keeping
    // both ends.
    void Resample(long count);
    // The points Resample(count) would make, handed to emit(point) in order
    // without storing them. Nothing when the curve has fewer than two points
    // or count is below two.
    template <class EMIT>
    void ForEachResampled(long count, EMIT&& emit) const;
    void Smooth();
    void SmoothSub(long start, long count);
    // The stroke clean-up: halve, smooth, restore the count, smooth.
    void Beautify();

    // Shape fitting: replaces the curve by an ideal shape through it. Curves
    // of fewer than two points, and any mode outside the table, are left
    // alone; degenerate strokes give a finite result. planeNormal is the
    // normal of the plane the stroke was drawn in (zero when unknown): a
    // straight stroke names no side, and its half circle bulges in that plane.
    void Beautify(BEAUTIFY_MODE mode, CVec3 const& planeNormal = CVec3(0, 0, 0));
    void BeautifyToCircle();
    void BeautifyToElipse();
    void BeautifyToSemiCircle(CVec3 const& planeNormal = CVec3(0, 0, 0));
    void BeautifyToSemiElipse();
    void BeautifyToCircleSegment();
    void BeautifyToElipseSegment();
    void BeautifyToLoop();
    void BeautifyToBezierCurve();

    // Fills this polyline with base, the stretch that stroke covers (seen
    // along dir) replaced by stroke. A stroke near the curve at neither end
    // replaces it whole; one running against the curve is reversed first.
    // smooth blends the joins. base and stroke may be this polyline.
    void FindMappingClone(CPolyLine const& base, CPolyLine const& stroke, CVec3 const& dir, bool smooth,
                          bool reversed);

    // Point-run edits
    // Cuts the curve at point i, dropping the shorter part by length.
    void Trim(long i);
    // Straightens the stretch between points a and b into one segment.
    void Rule(long a, long b);
    // Becomes src's points in reverse order.
    void Reverse(CPolyLine const& src);
    void Mirror();
    void Mirror(CVec3 const& normal, CVec3 const& point);
    void Transform(CMat4* m);

    // Soft transform: the grabbed point (grab.x) moves fully, its neighbours
    // less and less over a run set by falloff.x (a fraction of the point
    // count); falloff.z is the softness of the blend.
    void WidgitTransform(CMat4* m, CPoint const& grab, CVec3 const& falloff);
    // Prepares the widget weights for a curve of n points grabbed at k.
    static void WidgitSetup(long n, long k, CVec3 const& falloff);
    // Weight of point j after WidgitSetup: 1 at the grabbed point, falling
    // linearly to 0 at the end of the run.
    static float WidgitWeight(long j);

    // Queries. Ties go to the earliest segment.
    long FindPointNearRay(CRay const& ray) const;
    void ClosestPointToRay(CRay const& ray, CVec3* out) const;
    void TestRay(CRay const& ray, float* dist, float* t) const;
    long GetSegFromPoint(CVec3 const& q, float* along) const;
    // Root-mean-square distance to other, point by point after matching counts.
    float Difference(CPolyLine const& other) const;

    // Drawing through the overlay collectors and the device.
    void Render(unsigned long colour);
    void Render(CVec3 const& offset, float scale, unsigned long colour);
    void Render2D(CVec2 const& offset, float scale, unsigned long colour);
    void RenderWithWidgit(unsigned long grabColour, unsigned long restColour, CPoint const& grab,
                          CVec3 const& falloff);

private:
    SArray<CVec3, CVec3&> m_points;

    static long s_widgit_point;
    static float s_i_stw;
    static float s_i_wte;
};

template <class EMIT>
void CPolyLine::ForEachResampled(long count, EMIT&& emit) const
{
    long const n = NumPoints();
    if (n < 2 || count < 2)
        return;
    CVec3 const* p = m_points.GetData();
    float const L = Length();
    if (L < VERY_SMALL) {
        for (long k = 0; k < count; ++k)
            emit(p[0]);
        return;
    }
    emit(p[0]);
    float const step = L / static_cast<float>(count - 1);
    float acc = 0.0f;
    long k = 1;
    for (long i = 0; i + 1 < n && k < count - 1; ++i) {
        CVec3 const d = p[i + 1] - p[i];
        float const len = ::Length(d);
        acc += len;
        while (acc >= step && k < count - 1 && len > 0.0f) {
            acc -= step;
            emit(p[i + 1] - d * (acc / len));
            ++k;
        }
    }
    // Rounding can leave the walk a little short of the last interior
    // places; they belong at the end.
    for (; k < count; ++k)
        emit(p[n - 1]);
}
