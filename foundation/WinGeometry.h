// Integer screen geometry in the Win32 layouts.
#pragma once

struct tagPOINT {
    long x, y;
};
struct tagSIZE {
    long cx, cy;
};
// Right and bottom are exclusive: left 2 and right 5 cover columns 2, 3 and 4, a width of 3.
struct tagRECT {
    long left, top, right, bottom;
};

class CSize : public tagSIZE {
public:
    CSize() { cx = cy = 0; }
    CSize(long w, long h) { cx = w; cy = h; }
    CSize(tagSIZE const& s) { cx = s.cx; cy = s.cy; }
    bool operator==(tagSIZE const& s) const { return cx == s.cx && cy == s.cy; }
    bool operator!=(tagSIZE const& s) const { return !(*this == s); }
};

class CPoint : public tagPOINT {
public:
    CPoint() {}  // fields left unset, as callers fill them
    CPoint(long px, long py) { x = px; y = py; }
    CPoint(tagPOINT const& p) { x = p.x; y = p.y; }
    // Explicit, so a size turns into a point only where the caller spells it out.
    explicit CPoint(tagSIZE const& s) { x = s.cx; y = s.cy; }
    CPoint operator+(tagPOINT const& p) const { return CPoint(x + p.x, y + p.y); }
    CPoint operator+(tagSIZE const& s) const { return CPoint(x + s.cx, y + s.cy); }
    // The difference of two points is a size, and its parts keep their sign: (2, 7) - (5, 3) gives
    // (-3, 4).
    CSize operator-(tagPOINT const& p) const
    {
        CSize s;
        s.cx = x - p.x;
        s.cy = y - p.y;
        return s;
    }
    CPoint& operator+=(tagPOINT const& p) { x += p.x; y += p.y; return *this; }
    CPoint& operator-=(tagPOINT const& p) { x -= p.x; y -= p.y; return *this; }
    bool operator==(tagPOINT const& p) const { return x == p.x && y == p.y; }
    bool operator!=(tagPOINT const& p) const { return !(*this == p); }
};

class CRect : public tagRECT {
public:
    CRect() {}  // fields left unset, as callers fill them
    CRect(long l, long t, long r, long b) { left = l; top = t; right = r; bottom = b; }
    CRect(tagRECT const& r) : tagRECT(r) {}
    CRect(tagPOINT const& p, tagSIZE const& s)
    {
        left = p.x;
        top = p.y;
        right = p.x + s.cx;
        bottom = p.y + s.cy;
    }

    long Width() const { return right - left; }
    long Height() const { return bottom - top; }
    CSize Size() const { CSize s; s.cx = Width(); s.cy = Height(); return s; }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    // Integer division drops the fraction toward zero: 0 and 5 give 2, while -5 and 0 give -2.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    // Half-open on both axes, so two rectangles that share an edge never both claim the pixel on
    // it.
    bool PtInRect(tagPOINT const& p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    void OffsetRect(long dx, long dy) { left += dx; right += dx; top += dy; bottom += dy; }
    void SetRect(long l, long t, long r, long b) { left = l; top = t; right = r; bottom = b; }
    // Each side moves, so the width shrinks by twice dx. Nothing stops the sides from crossing:
    // width 4 with dx 3 becomes -2, which IsRectEmpty reports as empty. Negative amounts grow the
    // rectangle, which InflateRect relies on.
    void DeflateRect(long dx, long dy) { left += dx; right -= dx; top += dy; bottom -= dy; }
    void InflateRect(long dx, long dy) { DeflateRect(-dx, -dy); }
    bool operator==(tagRECT const& r) const
    {
        return left == r.left && top == r.top && right == r.right && bottom == r.bottom;
    }
    bool operator!=(tagRECT const& r) const { return !(*this == r); }
};

inline int CopyRect(tagRECT* dst, tagRECT const* src)
{
    *dst = *src;
    return 1;
}

// A rectangle with crossed sides counts as empty, just like one of zero width or height; one empty
// axis is enough.
inline bool IsRectEmpty(tagRECT const* r)
{
    return r->right - r->left < 1 || r->bottom - r->top < 1;
}

// What the two share; an empty rectangle (all 0) when nothing. Returns
// whether the result is not empty.
inline bool IntersectRect(tagRECT* dst, tagRECT const* a, tagRECT const* b)
{
    // Built in a local before dst is written, so dst may be the same rectangle as a or b.
    tagRECT const i = {a->left > b->left ? a->left : b->left, a->top > b->top ? a->top : b->top,
                       a->right < b->right ? a->right : b->right, a->bottom < b->bottom ? a->bottom : b->bottom};
    // Inputs that lie apart give crossed sides here: columns 0..2 and 5..8 give left 5 and right
    // 2, a width of -3. Inputs that only touch give width 0, so they share nothing either.
    bool const any = !IsRectEmpty(&i) && !IsRectEmpty(a) && !IsRectEmpty(b);
    *dst = any ? i : tagRECT{0, 0, 0, 0};
    return any;
}

// Whether the two share a pixel.
inline bool RectsMeet(tagRECT const& a, tagRECT const& b)
{
    tagRECT shared;
    return IntersectRect(&shared, &a, &b);
}

// Whether every pixel of the inner rectangle lies in the outer one.
inline bool RectHolds(tagRECT const& outer, tagRECT const& inner)
{
    // Only edges are compared, so a rectangle holds itself. An empty inner one gets no special
    // case: all zeros is not held by an outer rectangle that starts at 10.
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// The smallest rectangle holding both; an empty one adds nothing. Returns
// whether the result is not empty.
inline bool UnionRect(tagRECT* dst, tagRECT const* a, tagRECT const* b)
{
    // When both are empty, dst receives b's coordinates as they stand, not zeros as in
    // IntersectRect, and the result is false.
    if (IsRectEmpty(a) || IsRectEmpty(b)) {
        *dst = IsRectEmpty(a) ? *b : *a;
        return !IsRectEmpty(dst);
    }
    // The gap between the inputs is included: columns 0..2 and 5..8 give 0..8.
    tagRECT const u = {a->left < b->left ? a->left : b->left, a->top < b->top ? a->top : b->top,
                       a->right > b->right ? a->right : b->right, a->bottom > b->bottom ? a->bottom : b->bottom};
    *dst = u;
    return true;
}
