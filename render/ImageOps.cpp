// Region, span, arc, normal and height operations on float images.
#include "render/Image.h"

#include "foundation/Trace.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

// Turns an image of region values into relief data on flat float buffers: distances to region
// edges, spans in eight directions, arcs in four, normals and heights, plus filters over them.
// Data can run from regions through RegionSpans, ClampSpans and Spans2Arcs to RemapArcs and
// Arcs2Norm, or from spans straight to Spans2Height. Channel counts and sizes are checked first,
// and a failed check returns before any pixel is written. SmoothPatternF relies on the shared
// table gWeights, which AllocWeights must size before WeightsFor indexes it. RippleZ leaves the
// largest mismatch of its latest step in gMaxV, or 0 if it returned early.
float gMaxV = 0.0f;

namespace {

// Cosine and sine of 45 degrees, for turning vectors between the axes and the diagonals.
constexpr float kHalfRoot2 = 0.70710677f;

// Runs body on out, or on a copy of out when out is also one of the inputs,
// so an operation never reads pixels it has already overwritten.
template <class Body>
void IntoOutput(CImageF& out, std::initializer_list<CImage const*> inputs, Body body)
{
    // Inputs are compared by address. The scratch image starts as a copy so that it has out's
    // channel count, which the callers have already checked.
    for (CImage const* in : inputs) {
        if (in == &out) {
            CImageF scratch(out);
            body(scratch);
            out.Swap(scratch);
            return;
        }
    }
    body(out);
}

// Calls mark(index) for both pixels of every pair of neighbours whose region
// values differ: each pixel against its left, upper and upper-left neighbour,
// and the upper against the left one.
template <class Mark>
void ForEachBoundaryPixel(CImageF const& regions, Mark mark)
{
    int const w = regions.Width();
    int const h = regions.Height();
    float const* r = regions.FBuf();
    // Starting at 1 keeps the left and upper neighbours inside the image; row 0 and column 0 still
    // get marked as neighbours of row 1 and column 1. An image one pixel wide or high yields no
    // marks.
    for (int y = 1; y < h; ++y) {
        for (int x = 1; x < w; ++x) {
            long p = long(y) * w + x;
            long l = p - 1;
            long u = p - w;
            long ul = u - 1;
            if (r[p] != r[l]) {
                mark(p);
                mark(l);
            }
            if (r[p] != r[u]) {
                mark(p);
                mark(u);
            }
            if (r[p] != r[ul]) {
                mark(p);
                mark(ul);
            }
            // The other diagonal of the 2 by 2 block, which the tests against p leave out. One
            // pixel can be marked several times, so mark must tolerate repeats.
            if (r[u] != r[l]) {
                mark(u);
                mark(l);
            }
        }
    }
}

}  // namespace

// Writes 1 on both sides of a region change and 0 elsewhere, so an edge is two pixels wide: rows
// of 5 5 7 7 give 0 1 1 0.
void RegionBoundary(CImageF& out, CImageF const& regions)
{
    if (!regions.HasPixels() || !SCHECK(regions.Channels() == 1 && out.Channels() == 1))
        return;
    IntoOutput(out, {&regions}, [&](CImageF& o) {
        o.Init(regions.Size());
        float* b = o.FBuf();
        std::fill(b, b + o.PixelCount(), 0.0f);
        ForEachBoundaryPixel(regions, [b](long i) { b[i] = 1.0f; });
    });
}

// Grows an approximate distance outward from the region edges, one ring per round: edge pixels
// hold 0.5, the first ring 1.5, the next 2.5. In d, 0 means not reached yet, so a stored distance
// must be above 0. An image of a single region has no edge and stays 0, as do pixels still
// unreached after 400 rounds, when the last level is 400.5.
void RegionChamfer(CImageF& out, CImageF const& regions)
{
    if (!regions.HasPixels() || !SCHECK(regions.Channels() == 1 && out.Channels() == 1))
        return;
    IntoOutput(out, {&regions}, [&](CImageF& o) {
        int const w = regions.Width();
        int const h = regions.Height();
        long const n = regions.PixelCount();
        o.Init(regions.Size());
        float* d = o.FBuf();
        std::fill(d, d + n, 0.0f);

        // Front states: 0 untouched, 1 on a front, 2 finished.
        std::vector<unsigned char> state(std::size_t(n), 0);
        ForEachBoundaryPixel(regions, [&](long i) {
            state[std::size_t(i)] = 1;
            d[i] = 0.5f;
        });

        // Left, right, up, down, then the diagonals.
        long const offset[8] = {-1, 1, -long(w), long(w), -long(w) - 1, -long(w) + 1, long(w) - 1, long(w) + 1};
        // Only pixels with all eight neighbours inside the image go on the front, so p + offset
        // needs no bounds check. Border pixels can still receive a distance but never spread it.
        auto interior = [w, h](long i) {
            long x = i % w;
            long y = i / w;
            return x >= 1 && x <= w - 2 && y >= 1 && y <= h - 2;
        };

        // The interior pixels on a front, in row order; a round visits them in
        // that order, as a scan of the whole image would.
        std::vector<long> front;
        for (long i = 0; i < n; ++i)
            if (state[std::size_t(i)] == 1 && interior(i))
                front.push_back(i);
        std::vector<long> kept, added, merged;

        for (int round = 0; round < 400; ++round) {
            // Distances from earlier rounds are at most level - 1, so the test v < level counts
            // only neighbours reached before this round.
            float const level = 1.5f + float(round);
            // Alternating 4- and 8-neighbour rounds approximate a round distance.
            bool const diagonal = round % 2 == 0 && round % 12 != 0 && round % 410 != 0;
            // In these rounds a front pixel with exactly four of its eight neighbours already
            // reached waits. Round 10 spreads to eight neighbours but holds such pixels back,
            // while round 12 spreads to four and holds none.
            bool const skip = round % 5 == 0 && round % 45 != 0;
            int const reach = diagonal ? 8 : 4;
            bool active = false;
            kept.clear();
            added.clear();
            // New pixels go to added, not into front, so a pixel reached in this round spreads
            // from the next one on.
            for (long p : front) {
                int unvisited = 0;
                int below = 0;
                for (long off : offset) {
                    float v = d[p + off];
                    if (v == 0.0f)
                        ++unvisited;
                    else if (v < level)
                        ++below;
                }
                // With no empty neighbour left the pixel can spread nothing more and leaves the
                // front. After a 4-neighbour round its diagonal neighbours may still be empty, so
                // a pixel can stay for several rounds.
                if (unvisited == 0) {
                    state[std::size_t(p)] = 2;
                    continue;
                }
                active = true;
                kept.push_back(p);
                // The waiting pixel is already in kept and has set active, so a round that only
                // waits does not end the search.
                if (skip && below == 4)
                    continue;
                for (int k = 0; k < reach; ++k) {
                    long q = p + offset[k];
                    if (state[std::size_t(q)] != 0)
                        continue;
                    state[std::size_t(q)] = 1;
                    d[q] = level;
                    if (interior(q))
                        added.push_back(q);
                }
            }
            if (!active)
                break;
            // The merge needs both lists sorted. kept is in row order because front was, so only
            // added has to be sorted.
            std::sort(added.begin(), added.end());
            merged.clear();
            std::merge(kept.begin(), kept.end(), added.begin(), added.end(), std::back_inserter(merged));
            front.swap(merged);
        }
    });
}

// Measures from each pixel, in the eight directions of gSpanDir, the way to the next region
// change. A change directly ahead counts as 0.1, not 0: with steps of length 1, three pixels
// leading up to it hold 2.1, 1.1 and 0.1. Leading up to the image edge they hold 18, 17 and 16.
// The channel counts of out and regions differ, so they cannot be one image and no scratch copy is
// needed.
void RegionSpans(CImageF& out, CImageF const& regions)
{
    if (!regions.HasPixels() || !SCHECK(regions.Channels() == 1 && out.Channels() == 8))
        return;
    int const w = regions.Width();
    int const h = regions.Height();
    out.Init(regions.Size());
    float const* r = regions.FBuf();
    float* s = out.FBuf();
    for (int d = 0; d < 8; ++d) {
        int const dx = gSpanDir[d].dx;
        int const dy = gSpanDir[d].dy;
        float const len = gSpanDir[d].length;
        float const far = 16.0f * len;
        // Each pixel follows the pixel one step ahead of it.
        for (int yi = 0; yi < h; ++yi) {
            // The scan runs against the direction, so the pixel ahead already holds its final span
            // when it is read. The opposite order would add to a value not yet computed.
            int const y = dy > 0 ? h - 1 - yi : yi;
            for (int xi = 0; xi < w; ++xi) {
                int const x = dx > 0 ? w - 1 - xi : xi;
                int const nx = x + dx;
                int const ny = y + dy;
                long const p = long(y) * w + x;
                float& v = s[p * 8 + d];
                if (nx < 0 || nx >= w || ny < 0 || ny >= h || (dx == 0 && x == 0)) {
                    v = far;
                    continue;
                }
                long const q = long(ny) * w + nx;
                v = r[p] == r[q] ? s[q * 8 + d] + len : 0.1f;
            }
        }
    }
}

// Caps in place, so long runs and runs to the image edge become equal. With max 16, the spans 18,
// 17 and 16 all become 16, and a pixel with both spans of a pair capped gets arc 0 from
// Spans2Arcs. The cap has to come before that call to have this effect.
void ClampSpans(CImageF& spans, float max)
{
    if (!spans.HasPixels() || !SCHECK(spans.Channels() == 8))
        return;
    float* s = spans.FBuf();
    for (long i = 0, n = spans.PixelCount() * 8; i < n; ++i)
        if (s[i] > max)
            s[i] = max;
}

// Places the pixel between the two ends of its run, from -1 to 1 when the spans are not negative:
// 0 in the middle, toward -1 when the first span is the short one. Channels 2k and 2k + 1 are
// taken as the two ends. Spans 3.1 and 1.1 give 6.2 / 4.2 - 1, about 0.48.
void Spans2Arcs(CImageF& out, CImageF const& spans)
{
    if (!spans.HasPixels() || !SCHECK(spans.Channels() == 8 && out.Channels() == 4))
        return;
    out.Init(spans.Size());
    float const* s = spans.FBuf();
    float* a = out.FBuf();
    for (long i = 0, n = spans.PixelCount(); i < n; ++i, s += 8, a += 4) {
        for (int k = 0; k < 4; ++k) {
            float sum = s[2 * k] + s[2 * k + 1];
            // A pair without length counts as centred, which avoids dividing by zero.
            a[k] = std::fabs(sum) > VERY_SMALL ? s[2 * k] * 2.0f / sum - 1.0f : 0.0f;
        }
    }
}

namespace {

// The normal of a unit sphere seen at (sin a, sin b) with a, b the angles of
// the clamped coordinates: (sin a, cos a sin b, cos a cos b).
inline void PseudoSphere(float u, float v, float* n)
{
    // A NaN fails the first comparison and becomes -1. The clamp keeps both square roots real, and
    // the result has unit length with z not negative.
    u = u > -1.0f ? (u < 1.0f ? u : 1.0f) : -1.0f;
    v = v > -1.0f ? (v < 1.0f ? v : 1.0f) : -1.0f;
    float cu = std::sqrt(1.0f - u * u);
    n[0] = u;
    n[1] = cu * v;
    n[2] = cu * std::sqrt(1.0f - v * v);
}

// A zero vector is left as it is, so callers get zeros and not NaN.
inline void Normalise3(float* v)
{
    float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len > 0.0f) {
        v[0] /= len;
        v[1] /= len;
        v[2] /= len;
    }
}

// The normal turned into arc direction k's frame, as a coordinate along it.
float Norm2PseudoCoord(float const* normal, int k)
{
    // The result is the sine of the tilt in the plane of arc direction k and z: the turned x over
    // the length of the turned x and z together. For (0.6, 0, 0.8), k = 0 gives 0.6, k = 1 gives 0
    // and k = 2 about 0.47. The sign of z drops out, so RemapArcs has to handle downward normals
    // itself.
    float x = normal[0];
    float y = normal[1];
    float v[3];
    // The frames are turned by 0, 90, 45 and 135 degrees. They must agree with the order of
    // gArcDir, because RemapArcs uses the same k for both.
    switch (k) {
    case 0:
        v[0] = x;
        v[1] = y;
        break;
    case 1:
        v[0] = y;
        v[1] = -x;
        break;
    case 2:
        v[0] = (x + y) * kHalfRoot2;
        v[1] = (y - x) * kHalfRoot2;
        break;
    default:
        v[0] = (y - x) * kHalfRoot2;
        v[1] = (-x - y) * kHalfRoot2;
        break;
    }
    v[2] = normal[2];
    Normalise3(v);
    float q = 1.0f - v[1] * v[1];
    // Rounding can push the square of v[1] just above 1, hence the floor at 0. A normal lying
    // along v[1] has no tilt in this plane and yields 0.
    float root = std::sqrt(q > 0.0f ? q : 0.0f);
    return root < VERY_SMALL ? 0.0f : v[0] / root;
}

}  // namespace

// Stretches the arcs so that they meet the given normals at fixed pixels. Each line along
// direction k is cut where fixed is above 0, and the arcs between two cuts are mapped linearly
// onto the range set by the normals there. A line's start, and its end when that is not fixed,
// take the up normal.
void RemapArcs(CImageF& out, CImageF const& arcs, CImageF const& normals, CImageF const& fixed)
{
    if (!arcs.HasPixels())
        return;
    if (!SCHECK(arcs.Channels() == 4 && out.Channels() == 4 && normals.Channels() == 3 && fixed.Channels() == 1))
        return;
    if (!SCHECK(arcs.SameSize(normals) && arcs.SameSize(fixed)))
        return;
    // Pixels no line reaches (single-pixel lines) keep their input. Every
    // other pixel is written once per channel from its own input value, so out
    // may be arcs.
    Copy(out, arcs);
    int const w = arcs.Width();
    int const h = arcs.Height();
    float const* in = arcs.FBuf();
    float* o = out.FBuf();
    float const* nrm = normals.FBuf();
    float const* fix = fixed.FBuf();
    static float const kUp[3] = {0.0f, 0.0f, 1.0f};

    std::vector<long> line;
    line.reserve(std::size_t(std::max(w, h)));
    for (int k = 0; k < 4; ++k) {
        int const dx = gArcDir[k].dx;
        int const dy = gArcDir[k].dy;
        auto walk = [&](int x, int y) {
            line.clear();
            for (; x >= 0 && x < w && y >= 0 && y < h; x += dx, y += dy)
                line.push_back(long(y) * w + x);
            long const n = long(line.size());
            // a is the pixel where the current segment begins and na the normal that applies
            // there. Both move on at each cut, so a fixed pixel ends one segment and begins the
            // next.
            long a = 0;
            float const* na = kUp;
            for (long b = 1; b < n; ++b) {
                long const pb = line[std::size_t(b)];
                bool const last = b == n - 1;
                bool const isFixed = fix[pb] > 0.0f;
                if (!isFixed && !last)
                    continue;
                float const* nb = isFixed ? nrm + pb * 3 : kUp;
                // A normal pointing down would give the same coordinate as one pointing up. It is
                // replaced by the extreme value, 1 at the start or -1 at the end, and the pixel on
                // that side keeps its input.
                bool const aDown = na[2] < -0.9f;
                bool const bDown = nb[2] < -0.9f;
                float const s = aDown ? 1.0f : Norm2PseudoCoord(na, k);
                float const e = bDown ? -1.0f : Norm2PseudoCoord(nb, k);
                if (!aDown)
                    o[line[std::size_t(a)] * 4 + k] = s;
                // A fixed pixel inside the line is left to the next segment, which writes it as
                // its start; only the line's last pixel belongs to the segment it closes. When two
                // fixed pixels are adjacent, end equals a and nothing lies between them to remap.
                long const end = last ? b : b - 1;
                if (end > a) {
                    for (long i = a + 1; i < end; ++i) {
                        // Input 1 maps to s and -1 to e. With s = 0.6 and e = -0.2, an input of 0
                        // gives 0.5 * 0.8 - 0.2 = 0.2.
                        long const p = line[std::size_t(i)] * 4 + k;
                        o[p] = (in[p] + 1.0f) * 0.5f * (s - e) + e;
                    }
                    if (!bDown)
                        o[line[std::size_t(end)] * 4 + k] = e;
                }
                a = b;
                na = nb;
            }
        };
        // Every maximal line starts on the image edge it enters from.
        if (dy == 0) {
            // gArcDir must point right when dy is 0 and downward otherwise. A line begun at x = 0
            // or y = 0 would else leave the image after one pixel.
            for (int y = 0; y < h; ++y)
                walk(0, y);
        } else {
            for (int x = 0; x < w; ++x)
                walk(x, 0);
            // Slanted lines also enter through a side. y starts at 1 because the corner's line was
            // already walked from the top row.
            if (dx > 0)
                for (int y = 1; y < h; ++y)
                    walk(0, y);
            else if (dx < 0)
                for (int y = 1; y < h; ++y)
                    walk(w - 1, y);
        }
    }
}

// Builds the normal twice, from the axes in q and from the diagonals in m, and blends both. In
// each coordinate the main arc counts double and the two at 45 degrees to it count once. These
// weights add up to 4 in size, so with the factor 0.25 arcs within -1 to 1 give coordinates in the
// same range. Four arcs of 0 give (0, 0, 1).
void Arcs2Norm(CImageF& out, CImageF const& arcs)
{
    if (!arcs.HasPixels() || !SCHECK(arcs.Channels() == 4 && out.Channels() == 3))
        return;
    out.Init(arcs.Size());
    float const* a = arcs.FBuf();
    float* o = out.FBuf();
    for (long i = 0, n = arcs.PixelCount(); i < n; ++i, a += 4, o += 3) {
        float q[3];
        float m[3];
        // Arc 3 measures toward negative x and positive y, as in Norm2PseudoCoord, hence its minus
        // in the first coordinate and plus in the second.
        PseudoSphere((a[2] + 2.0f * a[0] - a[3]) * 0.25f, (a[2] + 2.0f * a[1] + a[3]) * 0.25f, q);
        PseudoSphere((a[1] + a[0] + 2.0f * a[2]) * 0.25f, (2.0f * a[3] - a[0] + a[1]) * 0.25f, m);
        // m is measured along the diagonals: turn it back by 45 degrees.
        float mx = (m[0] - m[1]) * kHalfRoot2;
        float my = (m[0] + m[1]) * kHalfRoot2;
        o[0] = q[0] + mx;
        o[1] = q[1] + my;
        o[2] = q[2] + m[2];
        // Scaling to unit length makes it unnecessary to halve the sum.
        Normalise3(o);
    }
}

// Sets the flat normal where the region value is 0, the value for which Spans2Height and
// ChamferHeight write height 0. Other normals stay as they are.
void ClearRegionNorm(CImageF& normals, CImageF const& regions)
{
    if (!normals.HasPixels() || !SCHECK(normals.Channels() == 3 && regions.Channels() == 1))
        return;
    if (!SCHECK(normals.SameSize(regions)))
        return;
    float* o = normals.FBuf();
    float const* r = regions.FBuf();
    for (long i = 0, n = normals.PixelCount(); i < n; ++i, o += 3) {
        if (r[i] == 0.0f) {
            o[0] = 0.0f;
            o[1] = 0.0f;
            o[2] = 1.0f;
        }
    }
}

// Puts a half circle over each of the four runs through a pixel and keeps the lowest height. Spans
// 2 and 6 give half length 4, offset 0.5 from the middle and height 4 * sqrt(0.75), about 3.46.
// One pair without length is enough to bring the pixel down to 0.
void Spans2Height(CImageF& out, CImageF const& regions, CImageF const& scale, CImageF const& spans)
{
    if (!regions.HasPixels())
        return;
    if (!SCHECK(regions.Channels() == 1 && scale.Channels() == 1 && spans.Channels() == 8 && out.Channels() == 1))
        return;
    if (!SCHECK(regions.SameSize(scale) && regions.SameSize(spans)))
        return;
    // spans has eight channels and out has one, so they cannot be the same image and spans need
    // not be listed.
    IntoOutput(out, {&regions, &scale}, [&](CImageF& o) {
        o.Init(regions.Size());
        float const* r = regions.FBuf();
        float const* sc = scale.FBuf();
        float const* s = spans.FBuf();
        float* z = o.FBuf();
        for (long i = 0, n = regions.PixelCount(); i < n; ++i) {
            if (r[i] == 0.0f) {
                z[i] = 0.0f;
                continue;
            }
            float const* sp = s + i * 8;
            float best = 0.0f;
            for (int k = 0; k < 4; ++k) {
                float a = sp[2 * k];
                float m = (a + sp[2 * k + 1]) * 0.5f;
                // A pair with no length has no height (and must not divide).
                float hk = 0.0f;
                if (m > VERY_SMALL) {
                    // The second term limits the depth into the run to the scale: farther than
                    // that from both ends, the arch stays flat. For spans 2 and 6 a scale of 1
                    // raises t to 0.75 and lowers the height to about 2.65. A scale of m or more
                    // changes nothing, and a negative one pushes t above 1, so the height is 0.
                    float t = std::max(std::fabs(a / m - 1.0f), 1.0f - sc[i] / m);
                    if (t <= 1.0f)
                        hk = m * std::sqrt(1.0f - t * t);
                }
                // The first pair seeds the minimum; starting from 0 would pin the result there.
                best = k == 0 ? hk : std::min(best, hk);
            }
            z[i] = best;
        }
    });
}

namespace {

// Weight table of the smoothing window, one slot per radius, filled on first use.
// It outlives every static object: the inflate dialog, one of them, clears it
// when it is destroyed at exit.
std::vector<std::vector<float>>& gWeights = *new std::vector<std::vector<float>>;

// Holds half of a Blackman window, from the centre outward. An empty slot means not computed yet.
// r must lie within the size set by AllocWeights, and the reference is good until AllocWeights
// rebuilds the table or ClearWeights drops it.
std::vector<float> const& WeightsFor(int r)
{
    std::vector<float>& w = gWeights[std::size_t(r)];
    if (w.empty()) {
        w.resize(std::size_t(r) + 1);
        double const pi = 3.14159265358979323846;
        double sum = 0.0;
        double w0 = 0.0;
        for (int k = 0; k <= r; ++k) {
            // Dividing by r + 1 puts the window's zero one step past the last stored weight. For r
            // = 1 the raw values are 1 and 0.34, the total is 1.68 and the weights are about 0.595
            // and 0.202.
            double a = pi * k / (r + 1);
            double v = 0.42 + 0.5 * std::cos(a) + 0.08 * std::cos(2.0 * a);
            w[std::size_t(k)] = float(v);
            sum += v;
            if (k == 0)
                w0 = v;
        }
        // Both sides and the centre together sum to 1.
        double total = 2.0 * sum - w0;
        for (float& v : w)
            v = float(v / total);
    }
    return w;
}

// The window sum at one pixel of a line of C-float pixels; a fixed count lets
// the compiler keep the sums in registers.
template <int C>
inline void WindowSum(float const* centre, float const* wt, int r, int, float* out)
{
    // Reads r pixels on either side of centre, which must lie inside the line; RadiusAt sees to
    // that. The unnamed parameter gives this function the same signature as WindowSumAny, so both
    // fit WindowSumFn.
    float acc[C];
    for (int c = 0; c < C; ++c)
        acc[c] = centre[c] * wt[0];
    for (int k = 1; k <= r; ++k) {
        float const* ahead = centre + k * C;
        float const* behind = centre - k * C;
        float const wk = wt[k];
        for (int c = 0; c < C; ++c)
            acc[c] += (ahead[c] + behind[c]) * wk;
    }
    for (int c = 0; c < C; ++c)
        out[c] = acc[c];
}

// The same sum for a channel count known only at run time. One channel is finished before the next
// begins, so no array of C sums is needed.
inline void WindowSumAny(float const* centre, float const* wt, int r, int C, float* out)
{
    for (int c = 0; c < C; ++c) {
        float acc = centre[c] * wt[0];
        for (int k = 1; k <= r; ++k)
            acc += (centre[c + k * C] + centre[c - k * C]) * wt[k];
        out[c] = acc;
    }
}

using WindowSumFn = void (*)(float const*, float const*, int, int, float*);

// The window radius at pixel (x, y), or 0 where the pixel is not smoothed.
inline int RadiusAt(int x, int y, int w, int h, float const* rad, float const* msk, int maxRadius)
{
    long const p = long(y) * w + x;
    // The negated comparisons make a NaN in the mask or the radius mean no smoothing.
    if (msk && !(msk[p] > 0.0f))
        return 0;
    float const rp = rad[p];
    if (!(rp >= 1.0f))
        return 0;
    // All four edge distances count in both passes, so a pixel has the same radius along x and y,
    // and the window stays inside the image. In a 100 by 100 image a radius of 9.7 becomes 5 at
    // (5, 50) and 9 at (50, 50).
    int r = std::min({x, w - 1 - x, y, h - 1 - y, maxRadius});
    // Compared as floats before the cast, since a huge or infinite radius does not fit an int.
    if (rp < float(r))
        r = int(rp);
    return r;
}

// The pass along x. Each row is read from a copy, so the pass is the same in
// place or not.
template <WindowSumFn Sum>
void SmoothRows(CImageF& img, CImageF const& radius, CImageF const* mask, int maxRadius)
{
    int const w = img.Width();
    int const h = img.Height();
    int const C = img.Channels();
    float const* rad = radius.FBuf();
    float const* msk = mask ? mask->FBuf() : nullptr;
    std::vector<float> line(std::size_t(w) * C);
    for (int y = 0; y < h; ++y) {
        float* row = img.FBuf() + long(y) * w * C;
        std::copy(row, row + long(w) * C, line.begin());
        for (int x = 0; x < w; ++x) {
            int const r = RadiusAt(x, y, w, h, rad, msk, maxRadius);
            if (r >= 1)
                Sum(line.data() + long(x) * C, WeightsFor(r).data(), r, C, row + long(x) * C);
        }
    }
}

// The pass along y, over blocks of columns gathered into lines and written
// back a row piece at a time: walking single columns of a wide image would
// miss the cache on every pixel.
template <WindowSumFn Sum>
void SmoothColumns(CImageF& img, CImageF const& radius, CImageF const* mask, int maxRadius)
{
    int const w = img.Width();
    int const h = img.Height();
    int const C = img.Channels();
    float const* rad = radius.FBuf();
    float const* msk = mask ? mask->FBuf() : nullptr;
    constexpr int kBlock = 16;
    // Row y of gathered column b starts at b * columnFloats + y * C. Each column is thus
    // contiguous, as Sum needs in order to step by C.
    std::size_t const columnFloats = std::size_t(h) * C;
    std::vector<float> in(kBlock * columnFloats);
    std::vector<float> out(kBlock * columnFloats);
    for (int x0 = 0; x0 < w; x0 += kBlock) {
        // The last block is narrower when w is not a multiple of 16: a width of 40 gives 16, 16
        // and 8.
        int const n = std::min(kBlock, w - x0);
        for (int y = 0; y < h; ++y) {
            float const* src = img.FBuf() + (long(y) * w + x0) * C;
            for (int b = 0; b < n; ++b)
                std::copy(src + b * C, src + (b + 1) * C, in.begin() + long(b * columnFloats + std::size_t(y) * C));
        }
        // Sum writes nothing where the radius is 0, so out must start with the input values.
        std::copy(in.begin(), in.begin() + long(n * columnFloats), out.begin());
        for (int b = 0; b < n; ++b) {
            float const* line = in.data() + b * columnFloats;
            float* result = out.data() + b * columnFloats;
            for (int y = 0; y < h; ++y) {
                int const r = RadiusAt(x0 + b, y, w, h, rad, msk, maxRadius);
                if (r >= 1)
                    Sum(line + long(y) * C, WeightsFor(r).data(), r, C, result + long(y) * C);
            }
        }
        for (int y = 0; y < h; ++y) {
            float* dst = img.FBuf() + (long(y) * w + x0) * C;
            for (int b = 0; b < n; ++b) {
                float const* from = out.data() + b * columnFloats + std::size_t(y) * C;
                std::copy(from, from + C, dst + b * C);
            }
        }
    }
}

// The column pass works on finished rows, so the two one-dimensional windows together blur in two
// dimensions.
template <WindowSumFn Sum>
void SmoothBoth(CImageF& img, CImageF const& radius, CImageF const* mask, int maxRadius)
{
    SmoothRows<Sum>(img, radius, mask, maxRadius);
    SmoothColumns<Sum>(img, radius, mask, maxRadius);
}

// Picks a fixed-count sum for the channel counts that heights, normals, arcs and spans have here.
// Other counts go through WindowSumAny, which is the same sum. maxRadius must not exceed the n
// given to AllocWeights.
void SmoothPasses(CImageF& img, CImageF const& radius, CImageF const* mask, int maxRadius)
{
    switch (img.Channels()) {
    case 1:
        SmoothBoth<WindowSum<1>>(img, radius, mask, maxRadius);
        break;
    case 3:
        SmoothBoth<WindowSum<3>>(img, radius, mask, maxRadius);
        break;
    case 4:
        SmoothBoth<WindowSum<4>>(img, radius, mask, maxRadius);
        break;
    case 8:
        SmoothBoth<WindowSum<8>>(img, radius, mask, maxRadius);
        break;
    default:
        SmoothBoth<WindowSumAny>(img, radius, mask, maxRadius);
        break;
    }
}

}  // namespace

// Makes room for radii 0 to n. A table already large enough keeps its weights; growing discards
// them, and WeightsFor computes them again on demand.
void AllocWeights(long n)
{
    if (n < 0)
        n = 0;
    if (long(gWeights.size()) > n)
        return;
    gWeights.clear();
    gWeights.resize(std::size_t(n) + 1);
}

// Swapping with an empty table gives the memory back, which clear() need not do. The next
// SmoothPatternF sizes the table again.
void ClearWeights()
{
    std::vector<std::vector<float>>().swap(gWeights);
}

// Blurs each pixel by its own radius. Pixels with a radius under 1 or outside the mask keep their
// value, yet smoothed neighbours still read them. A null mask lets all pixels take part.
void SmoothPatternF(CImageF& out, CImageF const& in, CImageF const& radius, CImageF const* mask)
{
    if (!in.HasPixels() || !radius.HasPixels())
        return;
    if (!SCHECK(in.SameSize(radius) && radius.Channels() == 1 && out.Channels() == in.Channels()))
        return;
    if (mask && !SCHECK(mask->SameSize(in) && mask->Channels() == 1))
        return;
    // The passes read radius and mask all along: writing into them would
    // change them under way.
    if (&out == &radius || &out == mask) {
        // result is a new image, so the nested call does not enter this branch again.
        CImageF result(out.Channels());
        SmoothPatternF(result, in, radius, mask);
        out.Swap(result);
        return;
    }
    Copy(out, in);
    // No pixel is farther than this from its nearest edge, so the limit never shortens a radius;
    // it sizes the weight table.
    int const maxRadius = std::max(in.Width(), in.Height()) / 2;
    AllocWeights(maxRadius);
    SmoothPasses(out, radius, mask, maxRadius);
}

// Advances the heights one step of a damped wave that pulls them toward the slopes of the normals.
// The difference between z and zPrevious serves as the velocity. Pixels where the mask is not
// above 0 are held at 0.
void RippleZ(CImageF& out, CImageF const& z, CImageF const& zPrevious, CImageF const& normals, CImageF const& mask)
{
    // Cleared before the checks, so an early return does not leave the value of an earlier step.
    gMaxV = 0.0f;
    if (!z.HasPixels())
        return;
    if (!SCHECK(z.Channels() == 1 && zPrevious.Channels() == 1 && mask.Channels() == 1 && normals.Channels() == 3 &&
                out.Channels() == 1))
        return;
    if (!SCHECK(z.SameSize(zPrevious) && z.SameSize(normals) && z.SameSize(mask)))
        return;
    IntoOutput(out, {&z, &zPrevious, &mask}, [&](CImageF& o) {
        int const w = z.Width();
        int const h = z.Height();
        o.Init(z.Size());
        float const* Z = z.FBuf();
        float const* P = zPrevious.FBuf();
        float const* N = normals.FBuf();
        float const* M = mask.FBuf();
        float* O = o.FBuf();
        // The floor keeps sideways and downward normals from dividing by zero or flipping the sign
        // of the slope.
        auto slope = [](float num, float den) { return num / (den > 0.01f ? den : 0.01f); };
        bool notANumber = false;
        float maxE = 0.0f;
        for (int y = 1; y < h - 1; ++y) {
            for (int x = 1; x < w - 1; ++x) {
                long const i = long(y) * w + x;
                if (!(M[i] > 0.0f)) {
                    O[i] = 0.0f;
                    continue;
                }
                long const l = i - 1, r = i + 1, u = i - w, d = i + w;
                float const* np = N + i * 3;
                float const* nl = N + l * 3;
                float const* nr = N + r * 3;
                float const* nu = N + u * 3;
                float const* nd = N + d * 3;
                // The slope across the gap to each neighbour, where the neighbour's normal weighs
                // twice as much as the pixel's own.
                float const dL = slope(np[0] * 0.5f + nl[0], np[2] * 0.5f + nl[2]);
                float const dR = slope(np[0] * 0.5f + nr[0], np[2] * 0.5f + nr[2]);
                float const dU = slope(np[1] * 0.5f + nu[1], np[2] * 0.5f + nu[2]);
                float const dD = slope(np[1] * 0.5f + nd[1], np[2] * 0.5f + nd[2]);
                float const zp = Z[i];
                // Each term is 0 when the height step agrees with the normals: the left pixel
                // lower than this one by dL, the right one higher by dR, and likewise above and
                // below.
                float const e = (Z[l] - zp + dL) + (Z[r] - zp - dR) + (Z[u] - zp + dU) + (Z[d] - zp - dD);
                float const neighbourVelocity = ((Z[l] - P[l]) + (Z[r] - P[r]) + (Z[u] - P[u]) + (Z[d] - P[d])) * 0.25f;
                // A patch moving evenly by 1 with e = 0 moves 0.1 + 0.8 = 0.9 next, so motion dies
                // down. A resting pixel of height 1 among resting zeros with flat normals has e =
                // -4 and drops to 0.6.
                float v = zp + 0.1f * e + 0.1f * neighbourVelocity + 0.8f * (zp - P[i]);
                // A NaN fails this comparison and so cannot reach gMaxV.
                if (std::fabs(e) > maxE)
                    maxE = std::fabs(e);
                // Only a NaN differs from itself.
                if (v != v) {
                    // Keep the pixel's height so one bad value does not spread.
                    notANumber = true;
                    v = std::isfinite(zp) ? zp : 0.0f;
                }
                O[i] = v;
            }
        }
        gMaxV = maxE;
        // Tested after the loop, so one bad pixel does not cut the step short.
        SASSERT(!notANumber);
    });
}

// Softens source with nine taps set 1.25 pixels apart. The cap is applied after averaging, so
// areas whose average exceeds maxHeight come out exactly level.
void ChamferHeight(CImageF& out, CImageF const& regions, CImageF const& source, bool capHeight, float maxHeight)
{
    if (!regions.HasPixels())
        return;
    if (!SCHECK(regions.Channels() == 1 && source.Channels() == 1 && out.Channels() == 1))
        return;
    if (!SCHECK(regions.SameSize(source)))
        return;
    IntoOutput(out, {&regions, &source}, [&](CImageF& o) {
        int const w = regions.Width();
        int const h = regions.Height();
        o.Init(regions.Size());
        float const* r = regions.FBuf();
        float* z = o.FBuf();
        static float const kOffsets[3] = {-1.25f, 0.0f, 1.25f};
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                long const i = long(y) * w + x;
                if (r[i] == 0.0f) {
                    z[i] = 0.0f;
                    continue;
                }
                float sum = 0.0f;
                for (float oy : kOffsets) {
                    for (float ox : kOffsets) {
                        float tap;
                        // Near the border some taps lie outside the image, such as x = -1.25 for
                        // column 0; TapF has to supply a value there.
                        source.TapF(&tap, float(x) + ox, float(y) + oy);
                        sum += tap;
                    }
                }
                float v = sum / 9.0f;
                if (capHeight && v > maxHeight)
                    v = maxHeight;
                z[i] = v;
            }
        }
    });
}
