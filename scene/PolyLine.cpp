/*
 * Measures, samples, reshapes, picks and stores a curve held as an ordered array of points.
 * Sampling and whole-curve lengths share two segment walks that take the measure as a parameter,
 * so true and projected lengths follow the same rules. Smooth may call Resample first to raise the
 * point count, and Beautify alternates the two. The soft transform keeps its grabbed point and run
 * scales in class-wide statics: WidgitSetup must run before WidgitWeight, and a later setup for
 * another curve replaces them.
 */
#include "scene/PolyLine.h"

#include "foundation/SArchive.h"
#include "foundation/VecArchive.h"
#include "scene/Services.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

long CPolyLine::s_widgit_point = 0;
float CPolyLine::s_i_stw = 1.0f;
float CPolyLine::s_i_wte = 1.0f;

namespace {

// Curves are raised to at least this many points before smoothing, so short
// strokes smooth as gently as long ones.
constexpr long SMOOTH_MIN_POINTS = 128;
constexpr int SMOOTH_PASSES = 5;

// The point at measure L along pts, each segment measured by measure(d).
// A segment of no measure at the target yields its first point.
template <class MEASURE>
CVec3 AtMeasure(SArray<CVec3, CVec3&> const& pts, float L, MEASURE measure)
{
    long const n = pts.GetSize();
    // No segment exists to sample, so even a single-point curve yields a default vector rather
    // than its point.
    if (n < 2)
        return CVec3();
    CVec3 const* p = pts.GetData();
    float acc = 0.0f;
    for (long i = 0; i + 1 < n; ++i) {
        float const len = measure(p[i + 1] - p[i]);
        acc += len;
        if (acc >= L) {
            // Guards the division below against a repeated point, or a segment that has no extent
            // under this measure.
            if (len < VERY_SMALL)
                return p[i];
            // t is the share of the segment left after L, counted back from its end. With segments
            // of 3 and 4 and L = 5, acc is 7 and t is 0.5, the middle of the second. A negative L
            // stops at the first segment with t above 1, which extends it backwards.
            float const t = (acc - L) / len;
            return p[i + 1] * (1.0f - t) + p[i] * t;
        }
    }
    // Reached when L exceeds the total, including by rounding in the running sum.
    return p[n - 1];
}

template <class MEASURE>
float TotalMeasure(SArray<CVec3, CVec3&> const& pts, MEASURE measure)
{
    CVec3 const* p = pts.GetData();
    float acc = 0.0f;
    for (long i = 0; i + 1 < pts.GetSize(); ++i)
        acc += measure(p[i + 1] - p[i]);
    return acc;
}

float SegLength(CVec3 const& d) { return ::Length(d); }

} // namespace

CPolyLine::CPolyLine(CPolyLine const& other) : CChunker(other), m_points(other.m_points) {}

// Assigns the points alone; the CChunker part of the target stays as it was.
CPolyLine& CPolyLine::operator=(CPolyLine const& other)
{
    if (this != &other)
        m_points = other.m_points;
    return *this;
}

CPolyLine::~CPolyLine() = default;

// Only the last point is compared, so a curve of several points can still be closed by adding its
// first point again.
void CPolyLine::AddPoint(CVec3 const& p)
{
    long const n = NumPoints();
    if (n > 0 && m_points.GetData()[n - 1] == p)
        return;
    m_points.Vector().push_back(p);
}

float CPolyLine::Length() const { return TotalMeasure(m_points, SegLength); }

// A negative i, or a curve without segments, gives 0 because the loop never runs.
float CPolyLine::LengthToPoint(long i) const
{
    CVec3 const* p = m_points.GetData();
    long const segs = std::min(i, NumPoints() - 1);
    float acc = 0.0f;
    for (long s = 0; s < segs; ++s)
        acc += ::Length(p[s + 1] - p[s]);
    return acc;
}

float CPolyLine::ProjectedLength(CVec3 const& dir) const
{
    return TotalMeasure(m_points, [&dir](CVec3 const& d) { return ProjectedVectorLength(d, dir); });
}

float CPolyLine::ProjectedLength1D(CVec3 const& axis) const
{
    return TotalMeasure(m_points, [&axis](CVec3 const& d) { return ProjectedVectorLength1D(d, axis); });
}

CVec3 CPolyLine::GetAtLength(float L) const { return AtMeasure(m_points, L, SegLength); }

CVec3 CPolyLine::GetAtProjectedLength(float L, CVec3 const& dir) const
{
    return AtMeasure(m_points, L, [&dir](CVec3 const& d) { return ProjectedVectorLength(d, dir); });
}

CVec3 CPolyLine::GetAtProjectedLength1D(float L, CVec3 const& axis) const
{
    return AtMeasure(m_points, L, [&axis](CVec3 const& d) { return ProjectedVectorLength1D(d, axis); });
}

void CPolyLine::Resample(long count)
{
    // The same limits as in ForEachResampled, which would emit nothing and leave out filled with
    // default points.
    if (NumPoints() < 2 || count < 2)
        return;
    SArray<CVec3, CVec3&> out;
    out.SetSize(count);
    CVec3* q = out.GetData();
    // The walk reads m_points while it emits, so the results go to a separate array. It emits
    // exactly count points, which keeps q within out.
    ForEachResampled(count, [&q](CVec3 const& p) { *q++ = p; });
    m_points = std::move(out);
}

// Moves the interior points towards their neighbours while both ends stay fixed. A curve below the
// minimum comes out with more points than it had, so indices taken before the call may no longer
// fit.
void CPolyLine::Smooth()
{
    if (NumPoints() < 2)
        return;
    if (NumPoints() < SMOOTH_MIN_POINTS)
        Resample(SMOOTH_MIN_POINTS);
    long const n = NumPoints();
    // Fetched after Resample, which replaces the array.
    CVec3* p = m_points.GetData();
    for (int pass = 0; pass < SMOOTH_PASSES; ++pass) {
        // prev carries the left neighbour's value from before this pass, since p[i - 1] is already
        // overwritten. Heights 0, 4, 0 thus give 2 in the middle.
        CVec3 prev = p[0];
        for (long i = 1; i + 1 < n; ++i) {
            CVec3 const old = p[i];
            p[i] = prev * 0.25f + p[i] * 0.5f + p[i + 1] * 0.25f;
            prev = old;
        }
    }
}

// Makes one pass over the indices from start up to start + count, clipped to the interior. Unlike
// Smooth it reads the left neighbour after its update, so a change carries forward along the run.
void CPolyLine::SmoothSub(long start, long count)
{
    long const n = NumPoints();
    if (n < 2)
        return;
    CVec3* p = m_points.GetData();
    // Wide sums: callers pass offsets around a join that may reach past either end.
    int64_t const stop = std::min<int64_t>(int64_t(start) + count, n - 1);
    // With n = 10, start = -2 and count = 6 this visits 1 to 3; with start = 7 it visits 7 and 8.
    for (int64_t i = std::max<long>(start, 1); i < stop; ++i)
        p[i] = p[i - 1] * 0.25f + p[i] * 0.5f + p[i + 1] * 0.25f;
}

void CPolyLine::Beautify()
{
    // Kept because both Resample and Smooth can change the count. A curve of 400 points goes to
    // 200 and back to 400; one of 40 goes to 20, 128, 40 and ends at 128, as the last Smooth
    // raises it again.
    long const n = NumPoints();
    Resample(n / 2);
    Smooth();
    Resample(n);
    Smooth();
}

void CPolyLine::Trim(long i)
{
    long const n = NumPoints();
    if (n < 3 || !m_points.IsValidIndex(i))
        return;
    float const L = Length();
    float const Li = LengthToPoint(i);
    if (Li > L - Li) {
        // At the last index i + 1 equals n, so the cap makes sure that one point still goes.
        m_points.SetSize(std::min(n - 1, i + 1));
    } else {
        long const s = std::max(i - 1, 1L);
        m_points.RemoveAt(0, s);
    }
}

void CPolyLine::Rule(long a, long b)
{
    long const n = NumPoints();
    if (n < 2 || a == b || !m_points.IsValidIndex(a) || !m_points.IsValidIndex(b))
        return;
    long const lo = std::min(a, b);
    long const hi = std::max(a, b);
    // The two chosen points stay and those strictly between go: Rule(7, 3) removes 4, 5 and 6.
    // Neighbouring points already form one segment.
    if (hi - lo > 1)
        m_points.RemoveAt(lo + 1, hi - lo - 1);
}

void CPolyLine::Reverse(CPolyLine const& src)
{
    // Reversing a copy leaves src unchanged and lets src be this polyline.
    SArray<CVec3, CVec3&> rev(src.m_points);
    std::reverse(rev.begin(), rev.end());
    m_points = rev;
}

void CPolyLine::Mirror()
{
    for (CVec3& p : m_points)
        p.x = -p.x;
}

void CPolyLine::Mirror(CVec3 const& normal, CVec3 const& point)
{
    // Reflects in the plane through point; normal must have unit length. With normal (0, 1, 0) and
    // a plane at y = 1, a point at y = 3 moves by -4 to y = -1.
    for (CVec3& p : m_points)
        p -= normal * (2.0f * Dot(normal, p - point));
}

void CPolyLine::Transform(CMat4* m)
{
    if (!SCHECK(m))
        return;
    for (CVec3& p : m_points) {
        CVec4 q;
        D3DXVec3Transform(&q, &p, m);
        // w is dropped without a divide, so a projective matrix would not give projected points.
        p = CVec3(q.x, q.y, q.z);
    }
}

void CPolyLine::WidgitSetup(long n, long k, CVec3 const& falloff)
{
    s_widgit_point = k;
    // Runs beyond the curve behave as the whole curve; clamping keeps the
    // conversion to an integer defined for any falloff.
    double run = double(falloff.x) * double(n);
    // Written as a negated test so that a NaN also lands here; the run then becomes 0 below.
    if (!(run >= -1.0))
        run = -1.0;
    if (run > double(n) + 1.0)
        run = double(n) + 1.0;
    long const w = static_cast<long>(run) + 1;
    // Each side is cut to the points it has, so the weight reaches 0 at the curve's end at the
    // latest. With n = 100, k = 10 and falloff.x = 0.25, w is 26, before is 10 and after is 26:
    // points 5 and 23 both weigh 0.5.
    long const before = std::min(k, w);
    long const after = std::min(n - k - 1, w);
    s_i_stw = before > 0 ? 1.0f / float(before) : 1.0f;
    s_i_wte = after > 0 ? 1.0f / float(after) : 1.0f;
}

float CPolyLine::WidgitWeight(long j)
{
    long const d = j - s_widgit_point;
    if (d == 0)
        return 1.0f;
    float const u = d > 0 ? float(d) * s_i_wte : float(-d) * s_i_stw;
    return u > 1.0f ? 0.0f : 1.0f - u;
}

void CPolyLine::WidgitTransform(CMat4* m, CPoint const& grab, CVec3 const& falloff)
{
    long const n = NumPoints();
    if (!m || !m_points.IsValidIndex(grab.x))
        return;
    WidgitSetup(n, grab.x, falloff);
    CVec3* p = m_points.GetData();
    for (long j = 0; j < n; ++j) {
        CVec4 q;
        D3DXVec3Transform(&q, &p[j], m);
        // BrushIntensity takes the distance from the grab, 0 at the grabbed point and 1 at the end
        // of the run, hence the inverted weight. Its result b blends the moved position with the
        // old one.
        float const b = BrushIntensity(1.0f, falloff.z, 1.0f - WidgitWeight(j));
        p[j] = CVec3(q.x, q.y, q.z) * b + p[j] * (1.0f - b);
    }
}

// Picks the nearest segment, then whichever of its ends the ray test reports. Returns 0 when there
// is no segment, so the result is a valid index only if the curve has points.
long CPolyLine::FindPointNearRay(CRay const& ray) const
{
    CVec3 const* p = m_points.GetData();
    float best = VERY_HIGH;
    long index = 0;
    for (long i = 0; i + 1 < NumPoints(); ++i) {
        float dist = VERY_HIGH;
        bool const nearStart = ray.ClosestVertOnSegment(dist, p[i], p[i + 1]);
        if (dist < best) {
            best = dist;
            index = nearStart ? i : i + 1;
        }
    }
    return index;
}

// Leaves out untouched when there is no segment, so a caller that needs a value must set it
// beforehand.
void CPolyLine::ClosestPointToRay(CRay const& ray, CVec3* out) const
{
    CVec3 const* p = m_points.GetData();
    float best = VERY_HIGH;
    for (long i = 0; i + 1 < NumPoints(); ++i) {
        float dist = VERY_HIGH;
        CVec3 q;
        ray.ClosestPointOnSegment(dist, q, p[i], p[i + 1]);
        if (dist < best) {
            best = dist;
            if (out)
                *out = q;
        }
    }
}

// Both results come from the same nearest segment, and both are VERY_HIGH when there is none.
void CPolyLine::TestRay(CRay const& ray, float* dist, float* t) const
{
    float bestDist = VERY_HIGH;
    float bestT = VERY_HIGH;
    CVec3 const* p = m_points.GetData();
    for (long i = 0; i + 1 < NumPoints(); ++i) {
        float d = VERY_HIGH;
        float tt = VERY_HIGH;
        ray.TestSegment(d, tt, p[i], p[i + 1]);
        if (d < bestDist) {
            bestDist = d;
            bestT = tt;
        }
    }
    if (dist)
        *dist = bestDist;
    if (t)
        *t = bestT;
}

// along belongs to the returned segment and is not written when the curve has no segments.
long CPolyLine::GetSegFromPoint(CVec3 const& q, float* along) const
{
    CVec3 const* p = m_points.GetData();
    float best = VERY_HIGH;
    long index = 0;
    for (long i = 0; i + 1 < NumPoints(); ++i) {
        float dist = VERY_HIGH;
        float s = 0.0f;
        ClosestApproachPointToSegment(dist, s, p[i], p[i + 1], q);
        if (dist < best) {
            best = dist;
            index = i;
            if (along)
                *along = s;
        }
    }
    return index;
}

float CPolyLine::Difference(CPolyLine const& other) const
{
    long const n = NumPoints();
    if (n == 0)
        return 0.0f;
    if (other.NumPoints() == 0)
        return VERY_HIGH;
    // Resampling works on a copy so that other keeps its points. Only other is brought to this
    // curve's count, so swapping the two curves can change the result.
    CPolyLine match(other);
    if (match.NumPoints() != n) {
        match.Resample(n);
        // Counts that resampling cannot match (a single point on either
        // side) compare against the other curve's first point.
        if (match.NumPoints() != n) {
            CVec3 const first = other.m_points.GetData()[0];
            match.m_points.SetSize(n);
            std::fill(match.m_points.begin(), match.m_points.end(), first);
        }
    }
    CVec3 const* p = m_points.GetData();
    CVec3 const* q = match.m_points.GetData();
    float sum = 0.0f;
    for (long i = 0; i < n; ++i)
        sum += LengthSq(p[i] - q[i]) / float(n);
    return std::sqrt(sum);
}

void CPolyLine::InternalSaveCore(SFile* file)
{
    SArchive ar(file, SArchive::store);
    ar << static_cast<uint32_t>(NumPoints());
    for (CVec3 const& p : m_points)
        ar << p;
}

void CPolyLine::InternalRestoreCore(SFile* file)
{
    // Cleared before reading, so a rejected count leaves an empty curve instead of the old points.
    m_points.RemoveAll();
    SArchive ar(file, SArchive::load);
    uint32_t count = 0;
    // The count is checked against the bytes the core still holds, so a
    // damaged file cannot make us allocate for points that are not there.
    if (!ar.ReadCount(count, 3 * sizeof(float)))
        return;
    m_points.SetSize(static_cast<long>(count));
    for (CVec3& p : m_points)
        ar >> p;
}
