// The 4x4 float matrix and its builders. Row-major: element (r, c) is m[4r + c].
// Vectors are rows multiplied on the left (p' = p * M), so row 3 holds the
// translation; "first A, then B" is A * B. Builders are left-handed, angles
// in radians.
#pragma once

#include "foundation/Vec.h"

class CMat4 {
public:
    float m[16];

    // The identity.
    CMat4();
    explicit CMat4(const float values[16]);
    CMat4(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
          float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33);

    float& operator()(int r, int c) { return m[4 * r + c]; }
    float operator()(int r, int c) const { return m[4 * r + c]; }

    CMat4 operator*(const CMat4& b) const;
    bool operator==(const CMat4& b) const;
    bool operator!=(const CMat4& b) const { return !(*this == b); }

    // x*row0 + y*row1 - z*row2 + row3. The input z is negated: the solid
    // renderer hands in right-handed points.
    CVec3 Transform(const CVec3& p) const;
    // The same without the translation row.
    CVec3 TransformNorm(const CVec3& v) const;
};

CMat4* D3DXMatrixIdentity(CMat4* out);
// out = a * b; out may be a or b.
CMat4* D3DXMatrixMultiply(CMat4* out, const CMat4* a, const CMat4* b);
CMat4* D3DXMatrixTranslation(CMat4* out, float x, float y, float z);
CMat4* D3DXMatrixScaling(CMat4* out, float sx, float sy, float sz);
CMat4* D3DXMatrixRotationX(CMat4* out, float angle);
CMat4* D3DXMatrixRotationY(CMat4* out, float angle);
CMat4* D3DXMatrixRotationZ(CMat4* out, float angle);
// The axis need not be unit length; a zero axis gives the identity.
CMat4* D3DXMatrixRotationAxis(CMat4* out, const CVec3* axis, float angle);
// Sends eye to the origin and the view direction onto +z. When eye = at
// the view looks along +z; when up is parallel to the view direction another
// world axis takes its place.
CMat4* D3DXMatrixLookAtLH(CMat4* out, const CVec3* eye, const CVec3* at, const CVec3* up);
// Depth zn maps to 0 and zf to 1 after the divide by w.
CMat4* D3DXMatrixPerspectiveFovLH(CMat4* out, float fovy, float aspect, float zn, float zf);
CMat4* D3DXMatrixOrthoLH(CMat4* out, float w, float h, float zn, float zf);
float D3DXMatrixfDeterminant(const CMat4* m);
// Null, with out untouched, for a singular matrix (determinant 0 or not
// finite). The determinant goes through det when det is not null.
CMat4* D3DXMatrixInverse(CMat4* out, float* det, const CMat4* m);

// Transforms. Output and input must be distinct objects.
// (x, y, z, 1) * m, all four components.
CVec4* D3DXVec4Transform(CVec4* out, const CVec4* v, const CMat4* m);
CVec4* D3DXVec3Transform(CVec4* out, const CVec3* p, const CMat4* m);
// (x, y, z, 1) * m divided by w; a w of exactly 0 gives (0, 0, 0).
CVec3* D3DXVec3TransformCoord(CVec3* out, const CVec3* p, const CMat4* m);
// x*row0 + y*row1 + z*row2 + row3: the translation IS added, which the
// callers' stored normals and offsets expect.
CVec3* D3DXVec3TransformNormal(CVec3* out, const CVec3* v, const CMat4* m);
// (x, y, z, 1) * m with w dropped; out may be p.
void Vec3Transform(CVec3* out, const CVec3& p, const CMat4& m);

// Value forms.
CVec3 TransformCoord(const CVec3& p, const CMat4& m);
// (x, y, z, 0) * m: a direction without the translation.
CVec3 TransformDirection(const CVec3& v, const CMat4& m);
