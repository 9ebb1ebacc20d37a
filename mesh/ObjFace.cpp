#include "mesh/ObjFace.h"

#include "foundation/Trace.h"

#include <algorithm>
#include <cmath>

namespace {

// Twice the signed area of a, b, c: above 0 when they turn left.
double Turn(double ax, double ay, double bx, double by, double cx, double cy)
{
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

} // namespace

void ObjFaceSplitter::Clip()
{
    auto const n = static_cast<int32_t>(m_x.size());
    m_tris.clear();
    m_prev.resize(size_t(n));
    m_next.resize(size_t(n));
    m_reflex.assign(size_t(n), 0);
    for (int32_t k = 0; k < n; ++k) {
        m_prev[size_t(k)] = k == 0 ? n - 1 : k - 1;
        m_next[size_t(k)] = k == n - 1 ? 0 : k + 1;
    }
    auto turnAt = [&](int32_t k) {
        int32_t const p = m_prev[size_t(k)], q = m_next[size_t(k)];
        return Turn(m_x[size_t(p)], m_y[size_t(p)], m_x[size_t(k)], m_y[size_t(k)], m_x[size_t(q)], m_y[size_t(q)]);
    };

    // Only a corner that does not turn left can lie in an ear, so only
    // those go into a grid over the face, about one to a cell.
    double minX = m_x[0], maxX = m_x[0], minY = m_y[0], maxY = m_y[0];
    std::vector<int32_t>& reflex = m_reflexList;
    reflex.clear();
    for (int32_t k = 0; k < n; ++k) {
        minX = std::min(minX, m_x[size_t(k)]);
        maxX = std::max(maxX, m_x[size_t(k)]);
        minY = std::min(minY, m_y[size_t(k)]);
        maxY = std::max(maxY, m_y[size_t(k)]);
        if (turnAt(k) <= 0) {
            m_reflex[size_t(k)] = 1;
            reflex.push_back(k);
        }
    }
    int const side = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(reflex.size()))));
    double const cellX = (maxX - minX) / side, cellY = (maxY - minY) / side;
    auto cellOf = [side](double v, double lo, double size) {
        double const t = (v - lo) / size;
        if (!(t > 0)) // a flat box, or before it
            return 0;
        return t >= side - 1 ? side - 1 : static_cast<int>(t);
    };
    auto cellAt = [&](int32_t k) {
        return size_t(cellOf(m_y[size_t(k)], minY, cellY)) * size_t(side) +
               size_t(cellOf(m_x[size_t(k)], minX, cellX));
    };
    // The reflex corners sorted by cell: cell c holds m_cellItems from
    // m_cellStart[c] up to m_cellStart[c + 1].
    m_cellStart.assign(size_t(side) * size_t(side) + 1, 0);
    for (int32_t k : reflex)
        ++m_cellStart[cellAt(k) + 1];
    for (size_t c = 1; c < m_cellStart.size(); ++c)
        m_cellStart[c] += m_cellStart[c - 1];
    m_cellItems.resize(reflex.size());
    m_cellFill.assign(m_cellStart.begin(), m_cellStart.end() - 1);
    for (int32_t k : reflex)
        m_cellItems[size_t(m_cellFill[cellAt(k)]++)] = k;

    size_t work = 0;
    // Small faces may take their square; large ones a fixed share a corner.
    size_t const budget = kClipWorkPerCorner * size_t(n) + std::min(size_t(n) * size_t(n), kClipWorkSquare);
    // An ear: a left turn whose triangle holds no other corner, on its
    // sides included; corners that sit on one of its own are no bar.
    auto isEar = [&](int32_t k) {
        int32_t const p = m_prev[size_t(k)], q = m_next[size_t(k)];
        double const ax = m_x[size_t(p)], ay = m_y[size_t(p)];
        double const bx = m_x[size_t(k)], by = m_y[size_t(k)];
        double const cx = m_x[size_t(q)], cy = m_y[size_t(q)];
        if (Turn(ax, ay, bx, by, cx, cy) <= 0)
            return false;
        int const x0 = cellOf(std::min({ax, bx, cx}), minX, cellX), x1 = cellOf(std::max({ax, bx, cx}), minX, cellX);
        int const y0 = cellOf(std::min({ay, by, cy}), minY, cellY), y1 = cellOf(std::max({ay, by, cy}), minY, cellY);
        for (int cy0 = y0; cy0 <= y1; ++cy0)
            for (int cx0 = x0; cx0 <= x1; ++cx0) {
                size_t const c = size_t(cy0) * size_t(side) + size_t(cx0);
                for (int32_t i = m_cellStart[c]; i < m_cellStart[c + 1]; ++i) {
                    ++work;
                    int32_t const r = m_cellItems[size_t(i)];
                    if (!m_reflex[size_t(r)] || r == p || r == k || r == q)
                        continue;
                    double const rx = m_x[size_t(r)], ry = m_y[size_t(r)];
                    if ((rx == ax && ry == ay) || (rx == bx && ry == by) || (rx == cx && ry == cy))
                        continue;
                    if (Turn(ax, ay, bx, by, rx, ry) >= 0 && Turn(bx, by, cx, cy, rx, ry) >= 0 &&
                        Turn(cx, cy, ax, ay, rx, ry) >= 0)
                        return false;
                }
            }
        return true;
    };
    auto clip = [&](int32_t k) {
        int32_t const p = m_prev[size_t(k)], q = m_next[size_t(k)];
        m_tris.insert(m_tris.end(), {p, k, q});
        m_next[size_t(p)] = q;
        m_prev[size_t(q)] = p;
        // Clipping an ear only sharpens its neighbours; a corner that now
        // turns left stays out of the searches.
        m_reflex[size_t(k)] = 0;
        for (int32_t s : {p, q})
            if (m_reflex[size_t(s)] && turnAt(s) > 0)
                m_reflex[size_t(s)] = 0;
    };

    int32_t left = n;
    int32_t k = 0;
    int32_t tried = 0; // corners tried since the last clip
    while (left > 3) {
        ++work;
        if (work > budget) {
            // A face that crosses itself: the rest goes as the fan from here.
            CX_Trace("ObjFace.cpp: a face of %d corners crosses itself; %d corners fanned", n, left);
            while (left > 3) {
                clip(m_next[size_t(k)]);
                --left;
            }
            break;
        }
        if (isEar(k)) {
            int32_t const p = m_prev[size_t(k)];
            clip(k);
            --left;
            k = p;
            tried = 0;
            continue;
        }
        k = m_next[size_t(k)];
        if (++tried <= left)
            continue;
        // A whole round without an ear: the face crosses or touches itself.
        // The left turn of largest area goes, else the least wrong one.
        int32_t best = k;
        double bestTurn = -INFINITY;
        for (int32_t i = 0, c = k; i < left; ++i, c = m_next[size_t(c)]) {
            double const t = turnAt(c);
            if (t > bestTurn) {
                bestTurn = t;
                best = c;
            }
        }
        work += size_t(left);
        k = m_prev[size_t(best)];
        clip(best);
        --left;
        tried = 0;
    }
    if (left == 3)
        m_tris.insert(m_tris.end(), {m_prev[size_t(k)], k, m_next[size_t(k)]});
}
