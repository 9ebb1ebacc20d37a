#include "mesh/RegionLoops.h"

#include "foundation/Trace.h"
#include "render/Image.h"

#include <algorithm>
#include <cstring>

namespace {

// The four sides of a pixel, in turning order: left, up, right, down.
CPoint const kSide[4] = {CPoint(-1, 0), CPoint(0, -1), CPoint(1, 0), CPoint(0, 1)};
// Arc length of each half of an inner corner's diagonal step.
constexpr float kHalfDiagonal = 0.70710677f;
// A component below this marks an input pixel as carrying no normal.
constexpr float kNoNormal = -0.9f;
// A key with z below kNoNormal and x above this asks for the loop's own normal.
constexpr float kAutoX = 0.9f;
// What a point without a normal gets.
CVec3 const kUnset(-1.0f, -1.0f, -1.0f);
// Points on each side that AutoNorm weighs, for loops long enough.
constexpr long kAutoHalfWindow = 8;

// Walks the boundaries of one region image; a mask bit per pixel side
// remembers which edges a loop has taken already.
class CLoopTracer {
public:
    explicit CLoopTracer(CImageF const& region)
        : m_region(region), m_w(region.Width()), m_h(region.Height()),
          m_mask(static_cast<size_t>(region.PixelCount()), 0)
    {
    }

    void TraceAll(std::vector<CArc>& loops)
    {
        for (int y = 0; y < m_h; ++y)
            for (int x = 0; x < m_w; ++x) {
                CPoint const p(x, y);
                float const r = GetRegion(p);
                for (int d = 0; d < 4; ++d)
                    if (!Taken(p, d) && GetRegion(p + kSide[d]) != r)
                        loops.push_back(Trace(p, d, r));
            }
    }

private:
    // The region value at p; -1 outside the image.
    float GetRegion(CPoint const& p) const
    {
        if (p.x < 0 || p.y < 0 || p.x >= m_w || p.y >= m_h)
            return -1.0f;
        return *m_region.Pixel(p.x, p.y);
    }
    unsigned char& Bits(CPoint const& p) { return m_mask[static_cast<size_t>(p.y) * m_w + p.x]; }
    bool Taken(CPoint const& p, int side) { return (Bits(p) >> side) & 1; }

    // Follows the edge on side `side` of p with the region on its left hand
    // until it comes back to an edge already taken.
    CArc Trace(CPoint p, int side, float r)
    {
        CArc loop;
        float length = 0.0f;
        loop.push_back(CEdgePoint(p, length, m_w, m_h));
        for (;;) {
            Bits(p) |= static_cast<unsigned char>(1 << side);
            int const next = (side + 1) & 3;
            CPoint const ahead = p + kSide[next];
            if (GetRegion(ahead) == r) {
                CPoint const diagonal = ahead + kSide[side];
                if (GetRegion(diagonal) == r) {
                    // Inner corner: round it through the pixel ahead.
                    length += kHalfDiagonal;
                    loop.push_back(CEdgePoint(ahead, length, m_w, m_h));
                    p = diagonal;
                    length += kHalfDiagonal;
                    loop.push_back(CEdgePoint(p, length, m_w, m_h));
                    side = (side + 3) & 3;
                } else {
                    p = ahead;
                    length += 1.0f;
                    loop.push_back(CEdgePoint(p, length, m_w, m_h));
                }
            } else {
                // Outer corner: the same pixel's next side.
                side = next;
            }
            if (Taken(p, side))
                return loop;
        }
    }

    CImageF const& m_region;
    int m_w, m_h;
    std::vector<unsigned char> m_mask;
};

bool Inside(CEdgePoint const& e, CImageF const& image)
{
    return e.pos.x >= 0 && e.pos.y >= 0 && e.pos.x < image.Width() && e.pos.y < image.Height();
}

// Spreads the normals of one loop's keys along it.
class CLoopNormals {
public:
    CLoopNormals(CImageF& out, CImageF const& in, CArc const& loop) : m_out(out), m_in(in), m_loop(loop) {}

    void Spread()
    {
        long const n = static_cast<long>(m_loop.size());
        std::vector<long> keys;
        for (long i = 0; i < n; ++i)
            if (IsKey(i))
                keys.push_back(i);
        if (keys.empty()) {
            for (long i = 0; i < n; ++i)
                Write(i, kUnset);
            return;
        }
        for (size_t k = 0; k + 1 < keys.size(); ++k) {
            long const a = keys[k], b = keys[k + 1];
            Stretch(a, b, m_loop[size_t(b)].length - m_loop[size_t(a)].length, a, b, 0.0f);
        }
        // Across the loop's end: past the last point the lengths run on from
        // the loop's total.
        long const last = keys.back(), first = keys.front();
        float const total = m_loop.back().length;
        float const span = total + m_loop[size_t(first)].length - m_loop[size_t(last)].length;
        Stretch(last, n - 1, span, last, first, 0.0f);
        Stretch(0, first, span, last, first, total);
    }

private:
    float const* Input(long i) const
    {
        CEdgePoint const& e = m_loop[size_t(i)];
        return m_in.Pixel(e.pos.x, e.pos.y);
    }
    bool IsKey(long i) const
    {
        if (!Inside(m_loop[size_t(i)], m_in))
            return false;
        float const* v = Input(i);
        return !(v[0] < kNoNormal && v[1] < kNoNormal && v[2] < kNoNormal);
    }
    bool IsAuto(long key) const
    {
        float const* v = Input(key);
        return v[2] < kNoNormal && v[0] > kAutoX;
    }
    CVec3 KeyNormal(long key) const
    {
        if (IsAuto(key))
            return AutoNorm(m_loop, key);
        float const* v = Input(key);
        return CVec3(v[0], v[1], v[2]);
    }
    void Write(long i, CVec3 const& v)
    {
        CEdgePoint const& e = m_loop[size_t(i)];
        if (!Inside(e, m_out))
            return;
        float* o = m_out.Pixel(e.pos.x, e.pos.y);
        o[0] = v.x;
        o[1] = v.y;
        o[2] = v.z;
    }

    // Points from..to get the normal interpolated between keys a and b by
    // (their length + offset - a's length) over the stretch's span. Two keys
    // at one length still give a span to divide by.
    void Stretch(long from, long to, float span, long a, long b, float offset)
    {
        if (IsAuto(a) && IsAuto(b)) {
            for (long i = from; i <= to; ++i)
                Write(i, kUnset);
            return;
        }
        span = std::max(span, static_cast<float>(VERY_SMALL));
        CVec3 const na = KeyNormal(a), nb = KeyNormal(b);
        float const start = m_loop[size_t(a)].length;
        for (long i = from; i <= to; ++i) {
            float const t = (m_loop[size_t(i)].length + offset - start) / span;
            Write(i, Normalised(na * (1.0f - t) + nb * t));
        }
    }

    CImageF& m_out;
    CImageF const& m_in;
    CArc const& m_loop;
};

} // namespace

CEdgePoint::CEdgePoint(CPoint const& p, float len, int width, int height)
    : pos(p), index(static_cast<long>(p.y) * width + p.x), length(len)
{
    SASSERT(p.x >= 0 && p.y >= 0 && p.x < width && p.y < height);
}

void BuildLoopSet(std::vector<CArc>& loops, CImageF const& region)
{
    loops.clear();
    if (!SCHECK(region.Channels() == 1) || !region.HasPixels())
        return;
    CLoopTracer(region).TraceAll(loops);
}

void BuildEdgeNorms(CImageF& out, CImageF const& in, std::vector<CArc> const& loops)
{
    if (!SCHECK(out.Channels() == 3 && in.Channels() == 3) || !in.HasPixels())
        return;
    Copy(out, in);
    for (CArc const& loop : loops)
        if (!loop.empty())
            CLoopNormals(out, in, loop).Spread();
}

CVec3 AutoNorm(CArc const& loop, long index)
{
    long const n = static_cast<long>(loop.size());
    long const h = n - 1 > 2 * kAutoHalfWindow - 1 ? kAutoHalfWindow : (n - 1) / 2;
    if (h < 1 || !SCHECK(index >= 0 && index < n))
        return CVec3(0.0f, 0.0f, 1.0f);
    CPoint const p = loop[size_t(index)].pos;
    CVec3 sum(0.0f, 0.0f, 0.0f);
    for (long k = -h; k <= h; ++k) {
        CPoint const q = loop[size_t(((index + k) % n + n) % n)].pos;
        if (q == p)
            continue;
        // Both sides measure the step the same way round: from the earlier
        // point to the later.
        CPoint const step = k < 1 ? CPoint(q.x - p.x, q.y - p.y) : CPoint(p.x - q.x, p.y - q.y);
        sum += Normalised(CVec3(float(step.y), float(-step.x), 0.0f)) * float(k < 0 ? -k : k);
    }
    return Normalised(sum);
}

void DrawLoopSet(CImageRGB& image, std::vector<CArc> const& loops)
{
    if (!image.HasPixels())
        return;
    std::memset(image.Bits(), 0, static_cast<size_t>(image.PixelCount()) * 3);
    for (CArc const& loop : loops) {
        if (loop.empty())
            continue;
        float const whole = std::max(1.0f, loop.back().length);
        for (CEdgePoint const& e : loop) {
            if (e.pos.x < 0 || e.pos.y < 0 || e.pos.x >= image.Width() || e.pos.y >= image.Height())
                continue;
            long const f = std::clamp(static_cast<long>(e.length / whole * 256.0f), 0L, 255L);
            unsigned char* px = image.RBuf() + (static_cast<size_t>(e.pos.y) * image.Width() + e.pos.x) * 3;
            px[0] = static_cast<unsigned char>(f);
            px[1] = static_cast<unsigned char>(255 - f);
            px[2] = 32;
        }
    }
}
