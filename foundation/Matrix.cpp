/*
 * Builds, multiplies, inverts and applies 4x4 float matrices stored row by row, with points
 * treated as row vectors, so translation sits in elements 12 to 14 and a product applies its left
 * factor first. The class members and the D3DX-style functions share that layout; the builders
 * fill the matrix they are handed and return it, so calls can be nested. Projections put the
 * perspective divisor in w, which only the coordinate transforms divide out. The class's own two
 * transforms also flip the sign of the incoming z, which the free functions do not.
 */
#include "foundation/Matrix.h"

#include <cmath>
#include <cstring>

CMat4::CMat4()
{
    D3DXMatrixIdentity(this);
}

// The parameter is really a pointer, so the caller must supply 16 floats in row order; the size
// copied is taken from the member.
CMat4::CMat4(const float values[16])
{
    std::memcpy(m, values, sizeof m);
}

CMat4::CMat4(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
             float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33)
    : m{m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33}
{
}

CMat4 CMat4::operator*(const CMat4& b) const
{
    CMat4 out;
    D3DXMatrixMultiply(&out, this, &b);
    return out;
}

// Exact comparison without tolerance: matrices that differ by rounding are unequal, and one
// holding a NaN does not even equal itself.
bool CMat4::operator==(const CMat4& b) const
{
    for (int i = 0; i < 16; ++i)
        if (m[i] != b.m[i])
            return false;
    return true;
}

// Negates z on the way in but not on the way out, so the identity sends (1, 2, 3) to (1, 2, -3).
// Not interchangeable with Vec3Transform, which takes z as it is.
CVec3 CMat4::Transform(const CVec3& p) const
{
    return CVec3(p.x * m[0] + p.y * m[4] - p.z * m[8] + m[12],
                 p.x * m[1] + p.y * m[5] - p.z * m[9] + m[13],
                 p.x * m[2] + p.y * m[6] - p.z * m[10] + m[14]);
}

// The same z flip as Transform, without the translation; the result is not normalised.
CVec3 CMat4::TransformNorm(const CVec3& v) const
{
    return CVec3(v.x * m[0] + v.y * m[4] - v.z * m[8],
                 v.x * m[1] + v.y * m[5] - v.z * m[9],
                 v.x * m[2] + v.y * m[6] - v.z * m[10]);
}

CMat4* D3DXMatrixIdentity(CMat4* out)
{
    // Every fifth element (0, 5, 10, 15) lies on the diagonal.
    for (int i = 0; i < 16; ++i)
        out->m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    return out;
}

CMat4* D3DXMatrixMultiply(CMat4* out, const CMat4* a, const CMat4* b)
{
    // Collected in a local array so that out may be a or b.
    float product[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            product[4 * r + c] = a->m[4 * r] * b->m[c] + a->m[4 * r + 1] * b->m[4 + c] +
                                 a->m[4 * r + 2] * b->m[8 + c] + a->m[4 * r + 3] * b->m[12 + c];
    std::memcpy(out->m, product, sizeof product);
    return out;
}

CMat4* D3DXMatrixTranslation(CMat4* out, float x, float y, float z)
{
    D3DXMatrixIdentity(out);
    out->m[12] = x;
    out->m[13] = y;
    out->m[14] = z;
    return out;
}

CMat4* D3DXMatrixScaling(CMat4* out, float sx, float sy, float sz)
{
    D3DXMatrixIdentity(out);
    out->m[0] = sx;
    out->m[5] = sy;
    out->m[10] = sz;
    return out;
}

// A positive angle turns +y towards +z; at 90 degrees row 1 becomes (0, 0, 1).
CMat4* D3DXMatrixRotationX(CMat4* out, float angle)
{
    float c = std::cos(angle), s = std::sin(angle);
    D3DXMatrixIdentity(out);
    out->m[5] = c;
    out->m[6] = s;
    out->m[9] = -s;
    out->m[10] = c;
    return out;
}

// A positive angle turns +z towards +x, hence the sine signs opposite to those of the X and Z
// rotations.
CMat4* D3DXMatrixRotationY(CMat4* out, float angle)
{
    float c = std::cos(angle), s = std::sin(angle);
    D3DXMatrixIdentity(out);
    out->m[0] = c;
    out->m[2] = -s;
    out->m[8] = s;
    out->m[10] = c;
    return out;
}

CMat4* D3DXMatrixRotationZ(CMat4* out, float angle)
{
    float c = std::cos(angle), s = std::sin(angle);
    D3DXMatrixIdentity(out);
    out->m[0] = c;
    out->m[1] = s;
    out->m[4] = -s;
    out->m[5] = c;
    return out;
}

CMat4* D3DXMatrixRotationAxis(CMat4* out, const CVec3* axis, float angle)
{
    CVec3 unit;
    D3DXVec3Normalize(&unit, axis);
    double x = unit.x, y = unit.y, z = unit.z;
    double c = std::cos(static_cast<double>(angle));
    double s = std::sin(static_cast<double>(angle));
    double t = 1.0 - c;
    // Set before the zero test, so an axis without direction gives no rotation. The formula below
    // would instead scale everything by the cosine.
    D3DXMatrixIdentity(out);
    if (x == 0.0 && y == 0.0 && z == 0.0)
        return out;
    out->m[0] = static_cast<float>(t * x * x + c);
    out->m[1] = static_cast<float>(t * x * y + s * z);
    out->m[2] = static_cast<float>(t * x * z - s * y);
    out->m[4] = static_cast<float>(t * x * y - s * z);
    out->m[5] = static_cast<float>(t * y * y + c);
    out->m[6] = static_cast<float>(t * y * z + s * x);
    out->m[8] = static_cast<float>(t * x * z + s * y);
    out->m[9] = static_cast<float>(t * y * z - s * x);
    out->m[10] = static_cast<float>(t * z * z + c);
    return out;
}

namespace {

// The world axis least aligned with the unit direction z.
CVec3 LeastAlignedAxis(const CVec3& z)
{
    float ax = std::fabs(z.x), ay = std::fabs(z.y), az = std::fabs(z.z);
    if (ay <= ax && ay <= az)
        return CVec3(0.0f, 1.0f, 0.0f);
    // y is already known not to be the smallest, so comparing z with x settles it.
    if (az <= ax)
        return CVec3(0.0f, 0.0f, 1.0f);
    return CVec3(1.0f, 0.0f, 0.0f);
}

} // namespace

CMat4* D3DXMatrixLookAtLH(CMat4* out, const CVec3* eye, const CVec3* at, const CVec3* up)
{
    CVec3 zaxis = Normalised(*at - *eye);
    // With eye and target at the same place there is no view direction, so the default forward
    // stands in.
    if (LengthSq(zaxis) == 0.0f || !std::isfinite(zaxis.x + zaxis.y + zaxis.z))
        zaxis = g_ForwardVector;
    CVec3 xaxis = Cross(*up, zaxis);
    // An up vector (nearly) along the view gives no sideways axis.
    float upSq = LengthSq(*up);
    // The ratio of squares is the squared sine of the angle between up and view, so this catches
    // sines up to 1e-5. The negated test also catches a zero or NaN up. Looking straight down (0,
    // -1, 0) with up (0, 1, 0), the world z axis steps in and gives x = (1, 0, 0), y = (0, 0, 1).
    if (!(LengthSq(xaxis) > 1e-10f * upSq) || !std::isfinite(upSq))
        xaxis = Cross(LeastAlignedAxis(zaxis), zaxis);
    xaxis = Normalised(xaxis);
    // Rebuilt from the other two axes, so up need not be perpendicular to the view.
    CVec3 yaxis = Normalised(Cross(zaxis, xaxis));

    *out = CMat4(xaxis.x, yaxis.x, zaxis.x, 0.0f,
                 xaxis.y, yaxis.y, zaxis.y, 0.0f,
                 xaxis.z, yaxis.z, zaxis.z, 0.0f,
                 -Dot(xaxis, *eye), -Dot(yaxis, *eye), -Dot(zaxis, *eye), 1.0f);
    return out;
}

// Depth zn maps to 0 and zf to 1 after the division by w, which is the view z. With zn = 1 and zf
// = 101, elements 10 and 14 are 1.01 and -1.01: z = 101 gives 101 / 101 = 1. fovy is the full
// vertical angle in radians; zn and zf must differ.
CMat4* D3DXMatrixPerspectiveFovLH(CMat4* out, float fovy, float aspect, float zn, float zf)
{
    float yScale = static_cast<float>(1.0 / std::tan(static_cast<double>(fovy) / 2.0));
    std::memset(out->m, 0, sizeof out->m);
    out->m[0] = yScale / aspect;
    out->m[5] = yScale;
    out->m[10] = zf / (zf - zn);
    out->m[11] = 1.0f;
    out->m[14] = zn * zf / (zn - zf);
    return out;
}

// Depth runs linearly from 0 at zn to 1 at zf and w stays 1; w, h and zf - zn must not be zero.
CMat4* D3DXMatrixOrthoLH(CMat4* out, float w, float h, float zn, float zf)
{
    std::memset(out->m, 0, sizeof out->m);
    out->m[0] = 2.0f / w;
    out->m[5] = 2.0f / h;
    out->m[10] = 1.0f / (zf - zn);
    out->m[14] = zn / (zn - zf);
    out->m[15] = 1.0f;
    return out;
}

namespace {

CVec4 Row(const CMat4& m, int r) { return CVec4(m.m[4 * r], m.m[4 * r + 1], m.m[4 * r + 2], m.m[4 * r + 3]); }
CVec4 Column(const CMat4& m, int c) { return CVec4(m.m[c], m.m[4 + c], m.m[8 + c], m.m[12 + c]); }
float Dot4(const CVec4& a, const CVec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

} // namespace

float D3DXMatrixfDeterminant(const CMat4* m)
{
    CVec4 c0 = Column(*m, 0), c1 = Column(*m, 1), c2 = Column(*m, 2);
    CVec4 cross;
    D3DXVec4Cross(&cross, &c0, &c1, &c2);
    // The cross of the first three unit axes points along -w, so the sign is turned to give the
    // identity +1.
    return -Dot4(Column(*m, 3), cross);
}

// Inverts by cofactors. On a zero or non-finite determinant it returns null and leaves out
// untouched, though det is still written; callers must check the result.
CMat4* D3DXMatrixInverse(CMat4* out, float* det, const CMat4* m)
{
    float determinant = D3DXMatrixfDeterminant(m);
    if (det)
        *det = determinant;
    if (determinant == 0.0f || !std::isfinite(determinant))
        return nullptr;

    CVec4 rows[4] = {Row(*m, 0), Row(*m, 1), Row(*m, 2), Row(*m, 3)};
    float inverse[16];
    for (int i = 0; i < 4; ++i) {
        const CVec4* others[3];
        // The remaining rows keep their order, which the alternating sign below relies on.
        for (int j = 0, k = 0; j < 4; ++j)
            if (j != i)
                others[k++] = &rows[j];
        CVec4 cofactor;
        D3DXVec4Cross(&cofactor, others[0], others[1], others[2]);
        float scale = ((i & 1) ? -1.0f : 1.0f) / determinant;
        // Written transposed: the cofactors of row i fill column i.
        for (int j = 0; j < 4; ++j)
            inverse[4 * j + i] = cofactor[j] * scale;
    }
    // Copied only at the end, so out may be m itself.
    std::memcpy(out->m, inverse, sizeof inverse);
    return out;
}

// Each component is written before the next is computed, so out and v must be different vectors.
CVec4* D3DXVec4Transform(CVec4* out, const CVec4* v, const CMat4* m)
{
    const float* a = m->m;
    out->x = v->x * a[0] + v->y * a[4] + v->z * a[8] + v->w * a[12];
    out->y = v->x * a[1] + v->y * a[5] + v->z * a[9] + v->w * a[13];
    out->z = v->x * a[2] + v->y * a[6] + v->z * a[10] + v->w * a[14];
    out->w = v->x * a[3] + v->y * a[7] + v->z * a[11] + v->w * a[15];
    return out;
}

CVec4* D3DXVec3Transform(CVec4* out, const CVec3* p, const CMat4* m)
{
    CVec4 v(*p, 1.0f);
    return D3DXVec4Transform(out, &v, m);
}

CVec3* D3DXVec3TransformCoord(CVec3* out, const CVec3* p, const CMat4* m)
{
    CVec4 h;
    D3DXVec3Transform(&h, p, m);
    // Points with w = 0, such as those in the eye plane of a perspective matrix, have no finite
    // image; they come back as the origin, which callers cannot tell from a real result.
    if (h.w == 0.0f) {
        *out = g_ZeroVector;
        return out;
    }
    *out = CVec3(h.x, h.y, h.z) / h.w;
    return out;
}

CVec3* D3DXVec3TransformNormal(CVec3* out, const CVec3* v, const CMat4* m)
{
    const float* a = m->m;
    out->x = v->x * a[0] + v->y * a[4] + v->z * a[8] + a[12];
    out->y = v->x * a[1] + v->y * a[5] + v->z * a[9] + a[13];
    out->z = v->x * a[2] + v->y * a[6] + v->z * a[10] + a[14];
    return out;
}

// For matrices whose last column is (0, 0, 0, 1): w is neither computed nor divided out. The
// temporary lets out be p.
void Vec3Transform(CVec3* out, const CVec3& p, const CMat4& m)
{
    const float* a = m.m;
    CVec3 result(p.x * a[0] + p.y * a[4] + p.z * a[8] + a[12],
                 p.x * a[1] + p.y * a[5] + p.z * a[9] + a[13],
                 p.x * a[2] + p.y * a[6] + p.z * a[10] + a[14]);
    *out = result;
}

CVec3 TransformCoord(const CVec3& p, const CMat4& m)
{
    CVec3 out;
    D3DXVec3TransformCoord(&out, &p, &m);
    return out;
}

// Leaves out the translation and keeps any scale in the matrix, so a unit vector may not stay
// unit.
CVec3 TransformDirection(const CVec3& v, const CMat4& m)
{
    const float* a = m.m;
    return CVec3(v.x * a[0] + v.y * a[4] + v.z * a[8],
                 v.x * a[1] + v.y * a[5] + v.z * a[9],
                 v.x * a[2] + v.y * a[6] + v.z * a[10]);
}
