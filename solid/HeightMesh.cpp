// The image builders of the light quad mesh: a relief over a height image's
// positive area, optionally mirrored into a closed pillow, and a terraced
// block mesh.
#include "mesh/DialogInflate.h"
#include "render/Image.h"
#include "solid/CellFaces.h"
#include "solid/LargeArrays.h"
#include "solid/SolidMesh.h"

#include "foundation/Trace.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace nsSolid {

namespace {

// Samples each side of a point in the edge searches, and what one search
// costs.
constexpr int kSearchHalf = 10;
constexpr double kSearchSamples = (2 * kSearchHalf + 1) * (2 * kSearchHalf + 1);
// The relief's work, counted in image samples: the grid sampled where the
// image can give cells, each cell made (its points and faces, three
// relaxation passes, a mirror) as several, and the edge searches. A 1024 x
// 1024 pillow at quad size 1 takes about 6 million, and a third of a second;
// an inflation shows no progress, so the build may not take much longer.
constexpr double kCellWork = 5;
constexpr double kMaxWork = 8e6;
// Cells the terraced mesh may visit, level by level: each may make six
// faces.
constexpr double kMaxOctCells = 4e6;
// A sample at most this high counts as outside the shape for the border.
constexpr float kBorderHeight = 0.2f;
// Relaxation passes after the border push, and the edge share per pass.
constexpr int kRelaxPasses = 3;
constexpr float kRelaxShare = 1.0f / 8.0f;

float DistSq(float x, float y, float z, const CVec3& p)
{
    float const dx = x - p.x, dy = y - p.y, dz = z - p.z;
    return dx * dx + dy * dy + dz * dz;
}

} // namespace

float CMesh::HeightAt(float x, float y) const
{
    ++m_samples;
    float v = 0.0f;
    m_image->TapF(&v, x, y);
    return std::isfinite(v) ? v : 0.0f;
}

bool CMesh::StartImage(const CImageF& image, float cell, long& W, long& H)
{
    m_points.clear();
    m_faces.clear();
    m_samples = 0;
    m_sourceWidth = static_cast<float>(image.Width());
    m_sourceHeight = static_cast<float>(image.Height());
    SASSERT(image.HasPixels());
    SASSERT(image.Channels() == 1);
    if (!image.HasPixels() || image.Channels() != 1 || !std::isfinite(cell) || !(cell > 0.0f))
        return false;
    double const w = std::floor(image.Width() / static_cast<double>(cell)) + 1;
    double const h = std::floor(image.Height() / static_cast<double>(cell)) + 1;
    // Each side on its own fits a long and an int32 slot; the area the
    // builders visit is bounded by each of them.
    if (!(w <= kMaxWork && h <= kMaxWork))
        return false;
    W = static_cast<long>(w);
    H = static_cast<long>(h);
    m_image = &image;
    m_searchStep = cell / kSearchHalf;
    return true;
}

int32_t CMesh::AddPoint(float x, float y, float z, long slot, int32_t* cache)
{
    if (cache[slot] != -1)
        return cache[slot];
    CVec3 p(x, y, z);
    if (!(z >= VERY_SMALL) && m_image) {
        // Off the shape: take the nearest shape sample around it.
        CVec3 const at = p;
        p = CVec3(x, y, 0.0f);
        float best = INFINITY;
        for (int j = -kSearchHalf; j <= kSearchHalf; ++j)
            for (int i = -kSearchHalf; i <= kSearchHalf; ++i) {
                float const sx = x + i * m_searchStep, sy = y + j * m_searchStep;
                float const sh = HeightAt(sx, sy);
                if (sh == 0.0f)
                    continue;
                float const d = DistSq(sx, sy, sh, at);
                if (d < best) {
                    best = d;
                    p = CVec3(sx, sy, sh);
                }
            }
    }
    cache[slot] = static_cast<int32_t>(m_points.size());
    m_points.push_back(p);
    return cache[slot];
}

void CMesh::PushToBorder(CVec3& point) const
{
    if (m_image) {
        float best = INFINITY;
        float bx = point.x, by = point.y;
        for (int j = -kSearchHalf; j <= kSearchHalf; ++j)
            for (int i = -kSearchHalf; i <= kSearchHalf; ++i) {
                float const sx = point.x + i * m_searchStep, sy = point.y + j * m_searchStep;
                float const sh = HeightAt(sx, sy);
                if (sh > kBorderHeight)
                    continue;
                float const d = DistSq(sx, sy, sh, point);
                if (d < best) {
                    best = d;
                    bx = sx;
                    by = sy;
                }
            }
        point.x = bx;
        point.y = by;
    }
    point.z = 0.0f;
}

bool CMesh::BuildQuad(const CImageF& image, float cell)
{
    long W = 0, H = 0;
    if (!StartImage(image, cell, W, H))
        return false;
    // A sample mixes the pixels around it, so only samples near a positive
    // pixel can be positive, and only cells that hold one are made: the grid
    // is sampled over the positive pixels' box, one pixel and one cell wide
    // around it, and nowhere else.
    long px0 = image.Width(), px1 = -1, py0 = image.Height(), py1 = -1;
    for (int y = 0; y < image.Height(); ++y) {
        float const* row = image.Pixel(0, y);
        for (int x = 0; x < image.Width(); ++x)
            if (row[x] > 0.0f) {
                px0 = std::min<long>(px0, x), px1 = std::max<long>(px1, x);
                py0 = std::min<long>(py0, y), py1 = std::max<long>(py1, y);
            }
    }
    if (px1 < 0) {
        m_image = nullptr;
        return true; // nothing positive: no cells
    }
    auto span = [cell](long lo, long hi, long size, long count, long& first, long& last) {
        // Samples past the last pixel read the last two.
        double const top = hi + 1 >= size - 1 ? count - 1 : std::ceil((hi + 1) / static_cast<double>(cell)) + 1;
        double const bottom = std::floor((lo - 1) / static_cast<double>(cell)) - 1;
        first = static_cast<long>(std::max(0.0, bottom));
        last = static_cast<long>(std::min(static_cast<double>(count - 1), top));
    };
    long i0, i1, j0, j1;
    span(px0, px1, image.Width(), W, i0, i1);
    span(py0, py1, image.Height(), H, j0, j1);
    long const RW = i1 - i0 + 1, RH = j1 - j0 + 1;
    if (!(static_cast<double>(RW) * static_cast<double>(RH) <= kMaxWork)) {
        CX_Trace("HeightMesh.cpp: a cell of %g pixels makes a grid of %.0f points, more than %.0f", cell,
                 static_cast<double>(RW) * static_cast<double>(RH), kMaxWork);
        m_image = nullptr;
        return false;
    }
    // Slots number the box's samples row by row; the faces and points come
    // in the same order as over the whole grid.
    size_t const n = static_cast<size_t>(RW) * static_cast<size_t>(RH);
    std::vector<float> h;
    AssignLarge(h, n, 0.0f);
    for (long j = 0; j < RH; ++j)
        for (long i = 0; i < RW; ++i)
            h[static_cast<size_t>(j * RW + i)] = HeightAt((i0 + i) * cell, (j0 + j) * cell);
    auto covered = [&](long i, long j) {
        if (i < 0 || j < 0 || i + 1 >= RW || j + 1 >= RH)
            return false;
        size_t const s = static_cast<size_t>(j * RW + i);
        return h[s] > 0.0f || h[s + 1] > 0.0f || h[s + static_cast<size_t>(RW)] > 0.0f ||
               h[s + static_cast<size_t>(RW) + 1] > 0.0f;
    };
    // Counted first: the work must fit before any of it is done, and the
    // arrays are sized once (on a large image their regrowth is most of the
    // build).
    double quads = 0, searches = 0;
    for (long j = 0; j < RH; ++j)
        for (long i = 0; i < RW; ++i) {
            bool const here = covered(i, j);
            int const cells = covered(i - 1, j - 1) + covered(i, j - 1) + covered(i - 1, j) + here;
            quads += here ? 1 : 0;
            // A point off the shape searches for it, a border point for the
            // outline.
            if (cells > 0)
                searches += (h[static_cast<size_t>(j * RW + i)] < VERY_SMALL ? 1 : 0) + (cells != 4 ? 1 : 0);
        }
    double const work = static_cast<double>(n) + kCellWork * quads + kSearchSamples * searches;
    if (!(work <= kMaxWork)) {
        CX_Trace("HeightMesh.cpp: a cell of %g pixels makes %.0f cells and %.0f edge searches, too many", cell,
                 quads, searches);
        m_image = nullptr;
        return false;
    }
    std::vector<int32_t> cache;
    AssignLarge(cache, n, int32_t(-1));
    auto P = [&](long i, long j) {
        long const slot = j * RW + i;
        return AddPoint((i0 + i) * cell, (j0 + j) * cell, h[static_cast<size_t>(slot)], slot, cache.data());
    };
    size_t const sides = gDInf.m_mirror ? 2 : 1;
    ReserveLarge(m_points, sides * std::min(n, 4 * static_cast<size_t>(quads)));
    ReserveLarge(m_faces, sides * static_cast<size_t>(quads));
    for (long j = 0; j + 1 < RH; ++j)
        for (long i = 0; i + 1 < RW; ++i)
            if (covered(i, j))
                AddFace(P(i, j + 1), P(i + 1, j + 1), P(i + 1, j), P(i, j));
    MirrorQuads();
    m_image = nullptr;
    return true;
}

void CMesh::MirrorQuads()
{
    if (m_faces.empty())
        return;
    size_t const np = m_points.size();
    std::vector<int> valence;
    AssignLarge(valence, np, 0);
    for (const CFace& f : m_faces)
        for (int32_t k : {f.a, f.b, f.c, f.d})
            ++valence[static_cast<size_t>(k)];
    auto interior = [&](int32_t k) { return valence[static_cast<size_t>(k)] == 4; };

    if (std::isfinite(gDInf.m_quadSize) && gDInf.m_quadSize > 0.0f)
        m_searchStep = gDInf.m_quadSize / (2 * kSearchHalf);
    for (size_t i = 0; i < np; ++i)
        if (valence[i] != 4)
            PushToBorder(m_points[i]);

    std::vector<CVec3> moved;
    ReserveLarge(moved, np);
    for (int pass = 0; pass < kRelaxPasses; ++pass) {
        moved.assign(m_points.begin(), m_points.end());
        for (const CFace& f : m_faces) {
            int32_t const k[4] = {f.a, f.b, f.c, f.d};
            for (int e = 0; e < 4; ++e) {
                size_t const p = static_cast<size_t>(k[e]), q = static_cast<size_t>(k[(e + 1) & 3]);
                CVec3 const edge = (m_points[q] - m_points[p]) * kRelaxShare;
                moved[p] += edge;
                moved[q] -= edge;
            }
        }
        for (size_t i = 0; i < np; ++i)
            if (valence[i] == 4) {
                float const x = moved[i].x, y = moved[i].y;
                m_points[i] = CVec3(x, y, m_image ? HeightAt(x, y) : moved[i].z);
            }
    }

    bool const mirror = gDInf.m_mirror, pure = gDInf.m_pureQuad;
    std::vector<int32_t> twin;
    AssignLarge(twin, np, int32_t(0));
    if (mirror) {
        ReserveLarge(m_points, 2 * np);
        ReserveLarge(m_faces, 2 * m_faces.size());
    }
    for (size_t i = 0; i < np; ++i) {
        twin[i] = static_cast<int32_t>(i);
        if (mirror && valence[i] == 4) {
            twin[i] = static_cast<int32_t>(m_points.size());
            CVec3 const p = m_points[i];
            m_points.push_back(CVec3(p.x, p.y, -p.z));
        }
    }
    size_t const nf = m_faces.size();
    for (size_t fi = 0; fi < nf; ++fi) {
        int32_t k[4] = {m_faces[fi].a, m_faces[fi].b, m_faces[fi].c, m_faces[fi].d};
        int inner = 0, at = 0;
        for (int m = 0; m < 4; ++m)
            if (interior(k[m]))
                ++inner, at = m;
        bool addMirror = mirror;
        if (inner == 1) {
            if (pure && mirror) {
                // The border corner opposite folds onto the back, keeping four sides.
                k[(at + 2) & 3] = twin[static_cast<size_t>(k[at])];
                addMirror = false;
            } else if (!pure) {
                k[(at + 2) & 3] = k[(at + 1) & 3];
            }
            m_faces[fi] = CFace{k[0], k[1], k[2], k[3]};
        }
        if (addMirror)
            AddFace(twin[static_cast<size_t>(k[3])], twin[static_cast<size_t>(k[2])], twin[static_cast<size_t>(k[1])],
                    twin[static_cast<size_t>(k[0])]);
    }
}

void CMesh::Smooth()
{
    float weight = 1.0f;
    for (int pass = 0; pass < 6; ++pass, weight *= 0.9f) {
        std::vector<CVec3> sum(m_points.size());
        std::vector<int> uses(m_points.size(), 0);
        for (const CFace& f : m_faces) {
            int32_t const k[4] = {f.a, f.b, f.c, f.d};
            for (int e = 0; e < 4; ++e) {
                size_t const p = static_cast<size_t>(k[e]), q = static_cast<size_t>(k[(e + 1) & 3]);
                CVec3 const edge = m_points[q] - m_points[p];
                sum[p] += edge;
                sum[q] -= edge;
                // Both ends count, so a point moves to its neighbours' mean
                // at weight 1 rather than past it.
                ++uses[p];
                ++uses[q];
            }
        }
        for (size_t i = 0; i < m_points.size(); ++i)
            if (uses[i])
                m_points[i] += sum[i] * (weight / static_cast<float>(uses[i]));
    }
}

long CMesh::BuildOct(const CImageF& image, float cell)
{
    long W = 0, H = 0;
    if (!StartImage(image, cell, W, H))
        return 0;
    if (!(static_cast<double>(W) * static_cast<double>(H) <= kMaxOctCells)) {
        m_image = nullptr;
        return 0;
    }
    std::vector<float> h(static_cast<size_t>(W) * static_cast<size_t>(H));
    float highest = 0.0f;
    for (long j = 0; j < H; ++j)
        for (long i = 0; i < W; ++i) {
            float const v = HeightAt(i * cell, j * cell);
            h[static_cast<size_t>(j * W + i)] = v;
            highest = std::max(highest, v);
        }
    // No level above the highest sample holds a cell: the levels stop there.
    double const top = std::floor(static_cast<double>(highest) / cell + 0.5) + 2;
    long const levels = static_cast<long>(
        std::min(top, static_cast<double>(static_cast<long>(std::max(image.Width(), image.Height()) / cell) + 1)));
    if (static_cast<double>(W) * static_cast<double>(H) * static_cast<double>(levels) > kMaxOctCells) {
        m_image = nullptr;
        return 0;
    }
    // Level 0 and the level above the last are all outside.
    auto inside = [&](long x, long y, long k) {
        if (x < 0 || y < 0 || x >= W || y >= H || k < 1 || k >= levels)
            return false;
        float const v = h[static_cast<size_t>(y * W + x)];
        return k == 1 ? v > 0.0f : v > (k - 0.5f) * cell;
    };
    // Corner (i, j) sits half a cell before sample (i, j).
    long const CW = W + 1, CH = H + 1;
    std::vector<int32_t> caches[2] = {std::vector<int32_t>(static_cast<size_t>(CW * CH), -1),
                                      std::vector<int32_t>(static_cast<size_t>(CW * CH), -1)};
    for (long z = 1; z <= levels; ++z) {
        std::fill(caches[(z + 1) & 1].begin(), caches[(z + 1) & 1].end(), -1);
        auto P = [&](long i, long j, long k) {
            long const slot = j * CW + i;
            return AddPoint((i - 0.5f) * cell, (j - 0.5f) * cell, (k - 0.5f) * cell, slot, caches[k & 1].data());
        };
        for (long y = 0; y < H; ++y)
            for (long x = 0; x < W; ++x) {
                AddCellFaces(*this, P, x, y, z, inside(x, y, z), inside(x, y, z - 1), inside(x - 1, y, z),
                             inside(x + 1, y, z), inside(x, y - 1, z), inside(x, y + 1, z));
            }
    }
    m_image = nullptr;
    return static_cast<long>(m_points.size());
}

void CMesh::Render(CImageRGB& image) const
{
    unsigned char* bits = image.Bits();
    if (!bits)
        return;
    for (const CVec3& p : m_points) {
        if (!(p.x >= 0.0f && p.x < image.Width() && p.y >= 1.0f && p.y < image.Height()))
            continue;
        unsigned char* px = bits + (static_cast<size_t>(p.y) * image.Width() + static_cast<size_t>(p.x)) * 3;
        px[0] = 255;
        px[1] = 0;
        px[2] = 0;
    }
}

} // namespace nsSolid
