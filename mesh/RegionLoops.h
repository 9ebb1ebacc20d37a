// Region outlines of an image and the normals wanted along them: every
// boundary between pixels of different region values is traced into a closed
// loop of pixels with its running arc length, and a sparse image of marked
// normals is spread along each loop by arc length.
#pragma once

#include "foundation/Vec.h"
#include "foundation/WinGeometry.h"

#include <vector>

class CImageF;
class CImageRGB;

// One loop point: a pixel, its index in the image and its arc length from
// the loop's first point.
class CEdgePoint {
public:
    // A pixel outside the image fails an assertion; its index is computed all
    // the same.
    CEdgePoint(CPoint const& pos, float length, int width, int height);

    CPoint pos;
    long index;
    float length;
};

// One closed loop, in tracing order.
class CArc : public std::vector<CEdgePoint> {};

// Clears the loops and traces every boundary of the one-channel region image
// (outside the image counts as a value of its own). An image without pixels
// gives none; one with another channel count fails an assertion and gives
// none.
void BuildLoopSet(std::vector<CArc>& loops, CImageF const& region);

// out := the three-channel edge input, with every loop point's normal spread
// from the marked points (keys) of its loop. A point whose input has all
// three components below -0.9 carries no normal; a key with z below -0.9 and
// x above 0.9 asks for the loop's own outward normal. Points that get no
// normal are (-1, -1, -1). Nothing happens without input pixels; images of
// another channel count fail an assertion.
void BuildEdgeNorms(CImageF& out, CImageF const& in, std::vector<CArc> const& loops);

// The outward normal of the loop at point index, from the loop's shape around
// it; (0, 0, 1) for a loop of fewer than three points.
CVec3 AutoNorm(CArc const& loop, long index);

// Clears the image and draws each loop point coloured by its share of the
// loop's length; points outside the image are skipped.
void DrawLoopSet(CImageRGB& image, std::vector<CArc> const& loops);
