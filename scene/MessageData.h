// Readers of command arguments. Numbers are C-locale decimal text, as
// ToString writes them; components are separated by ',' and points by ':'.
//
// A number is the leading number of its field (leading blanks skipped; text
// after it ignored; no number at all reads as 0). A number that is not
// finite ("nan", "inf", out of range) or whose text is overlong fails an
// assertion and reads as 0, so nothing non-finite reaches the model. A
// missing ',' fails an assertion; the components after it read as 0.
#pragma once

#include "foundation/Matrix.h"
#include "foundation/SString.h"
#include "foundation/Vec.h"
#include "foundation/WinGeometry.h"

#include <vector>

// "1" is true, "0" false; any other text fails an assertion and is false.
bool DataToBool(SString const& data);
float DataToFloat(SString const& data);
// A base-10 integer; a leading '-' gives the negative value.
long DataToS32(SString const& data);
// "integer,float".
void DataToS32andFloat(SString const& data, long* value, float* number);
// "x,y" as integers.
CPoint DataToCPoint(SString const& data);
// "x,y".
CVec2 DataToSVector2(SString const& data);
// "x,y,z"; anything after z's number is ignored ("1,2,3,4" is (1, 2, 3)).
CVec3 DataToSVector3(SString const& data);
// "x,y:x,y:..." appended to points in order; the empty text holds no points.
void DataToSVector2v(SString const& data, std::vector<CVec2>& points);
// Sixteen comma-separated floats in memory order. Other than sixteen fields
// fail an assertion and leave the matrix as it was.
void DataToMatrix(SString const& data, CMat4& matrix);
