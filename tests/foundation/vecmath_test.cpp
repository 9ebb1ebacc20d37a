/*
 * Checks the matrix and vector maths against hand-worked values, against identities such as a
 * matrix times its inverse, and on degenerate input that must not produce NaN. Points are row
 * vectors multiplied from the left, so the left factor of a product acts first and the translation
 * sits in the last row. Results that pick up round-off are compared with a tolerance, the others
 * exactly. Several tests pass the output as one of the operands, which the functions have to
 * allow.
 */
#include "foundation/Matrix.h"
#include "foundation/Vec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

const float kPi = 3.14159265358979f;

// Each component is checked on its own, so one failure does not hide the next. A tolerance of 0
// demands equal components.
void ExpectNear(const CVec3& a, const CVec3& b, float tolerance, const char* what)
{
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}


// The transform includes the divide by w, so the perspective rows below can expect a depth from 0
// at the near plane to 1 at the far plane.
CVec3 Coord(const CMat4& m, CVec3 p) { return TransformCoord(p, m); }

TEST(Matrix, BuildersAgainstClosedForms)
{
    CMat4 m;
    const CVec3 eye(3, 4, -5), at(-1, 2, 7), up(0, 1, 0);
    D3DXMatrixLookAtLH(&m, &eye, &at, &up);
    CMat4 perspective;
    D3DXMatrixPerspectiveFovLH(&perspective, kPi / 3, 1.5f, 0.5f, 100.0f);
    CMat4 ortho;
    D3DXMatrixOrthoLH(&ortho, 8, 4, 1, 11);
    CMat4 rx, ry, rz, axis, translation, scaling, product;
    D3DXMatrixRotationX(&rx, kPi / 2);
    D3DXMatrixRotationY(&ry, kPi / 2);
    D3DXMatrixRotationZ(&rz, kPi / 2);
    // With a length of 5, this axis gives a pure rotation only if the builder normalises it.
    const CVec3 zAxis(0, 0, 5);
    D3DXMatrixRotationAxis(&axis, &zAxis, kPi / 2);
    D3DXMatrixTranslation(&translation, 1, 2, 3);
    D3DXMatrixScaling(&scaling, 2, 3, 4);
    // First scale, then translate.
    D3DXMatrixMultiply(&product, &scaling, &translation);

    const float distance = Length(at - eye);
    // Half of the 60 degree field of view. At depth 10 the top edge lies at y = 0.577 * 10 = 5.77,
    // and the aspect of 1.5 puts the right edge at x = 8.66.
    const float tanHalf = std::tan(kPi / 6);
    // The perspective edge rows take their expected z from the centre point at the same depth, so
    // they test x and y only. In the last row (1, 1, 1) scales to (2, 3, 4) and moves to (3, 5,
    // 7); the opposite order would give (4, 9, 16).
    struct {
        const char* name;
        CVec3 got;
        CVec3 expected;
    } const cases[] = {
        {"LookAt eye to origin", Coord(m, eye), CVec3(0, 0, 0)},
        {"LookAt target onto +z", Coord(m, at), CVec3(0, 0, distance)},
        {"Perspective near to 0", Coord(perspective, CVec3(0, 0, 0.5f)), CVec3(0, 0, 0)},
        {"Perspective far to 1", Coord(perspective, CVec3(0, 0, 100)), CVec3(0, 0, 1)},
        {"Perspective top edge", Coord(perspective, CVec3(0, tanHalf * 10, 10)), CVec3(0, 1, Coord(perspective, CVec3(0, 0, 10)).z)},
        {"Perspective right edge", Coord(perspective, CVec3(1.5f * tanHalf * 10, 0, 10)), CVec3(1, 0, Coord(perspective, CVec3(0, 0, 10)).z)},
        {"Ortho near and corner", Coord(ortho, CVec3(4, -2, 1)), CVec3(1, -1, 0)},
        {"Ortho far", Coord(ortho, CVec3(0, 0, 11)), CVec3(0, 0, 1)},
        // Left-handed rotations, seen from the positive axis, turn clockwise.
        {"RotationX y to z", Coord(rx, CVec3(0, 1, 0)), CVec3(0, 0, 1)},
        {"RotationY z to x", Coord(ry, CVec3(0, 0, 1)), CVec3(1, 0, 0)},
        {"RotationZ x to y", Coord(rz, CVec3(1, 0, 0)), CVec3(0, 1, 0)},
        {"RotationAxis unnormalised z", Coord(axis, CVec3(1, 0, 0)), CVec3(0, 1, 0)},
        {"Scale then translate", Coord(product, CVec3(1, 1, 1)), CVec3(3, 5, 7)},
    };
    for (const auto& c : cases)
        ExpectNear(c.got, c.expected, 1e-4f, c.name);

    // Up stays up: a point above the eye lands on the view's +y side.
    const CVec3 above = Coord(m, eye + up);
    // The view's x axis is perpendicular to up, so moving along up cannot change x. The line of
    // sight dips only slightly, which leaves y at about 0.99.
    EXPECT_NEAR(above.x, 0.0f, 1e-5f);
    EXPECT_GT(above.y, 0.5f);
    // The view basis is orthonormal.
    for (int r = 0; r < 3; ++r) {
        CVec3 row(m(r, 0), m(r, 1), m(r, 2));
        EXPECT_NEAR(Length(row), 1.0f, 1e-5f);
    }
}

TEST(Matrix, RotationAxisMatchesAxisRotations)
{
    CMat4 a, b;
    // x has length 2, so matching the plain X rotation also shows that the axis is normalised.
    const CVec3 x(2, 0, 0), y(0, 1, 0);
    D3DXMatrixRotationAxis(&a, &x, 0.7f);
    D3DXMatrixRotationX(&b, 0.7f);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.m[i], b.m[i], 1e-6f) << i;
    D3DXMatrixRotationAxis(&a, &y, -1.3f);
    D3DXMatrixRotationY(&b, -1.3f);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.m[i], b.m[i], 1e-6f) << i;
}

TEST(Matrix, LookAtDegenerateInputsStayValid)
{
    // In these rows the view direction is zero, or its cross product with up is, so the basis
    // cannot come from the inputs alone and needs a substitute axis. The last row has both
    // problems at once: no direction and an unusual up.
    struct {
        const char* name;
        CVec3 eye, at, up;
    } const cases[] = {
        {"up along view", {0, 0, 0}, {0, 5, 0}, {0, 1, 0}},
        {"up against view", {1, 2, 3}, {1, -7, 3}, {0, 1, 0}},
        {"eye equals target", {1, 2, 3}, {1, 2, 3}, {0, 1, 0}},
        {"zero up", {0, 0, -5}, {0, 0, 0}, {0, 0, 0}},
        {"eye equals target, up along default view", {4, 4, 4}, {4, 4, 4}, {0, 0, 1}},
    };
    for (const auto& c : cases) {
        CMat4 m;
        D3DXMatrixLookAtLH(&m, &c.eye, &c.at, &c.up);
        for (float v : m.m)
            ASSERT_TRUE(std::isfinite(v)) << c.name;
        // A determinant of +1 rules out a flattened basis, which would give 0, and a mirrored one,
        // which would give -1.
        float det = D3DXMatrixfDeterminant(&m);
        EXPECT_NEAR(det, 1.0f, 1e-4f) << c.name;
        ExpectNear(Coord(m, c.eye), CVec3(0, 0, 0), 1e-4f, c.name);
        // When both points coincide, the check of the eye above already covers the target.
        if (c.eye != c.at)
            ExpectNear(Coord(m, c.at), CVec3(0, 0, Length(c.at - c.eye)), 1e-4f, c.name);
    }
}

TEST(Matrix, InverseOfRandomMatricesGivesIdentity)
{
    // The fixed seed repeats the same sequence on each run, so the matrix number in a failure
    // message can be found again.
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (int n = 0; n < 200; ++n) {
        CMat4 m;
        for (float& v : m.m)
            v = value(rng);
        // Keep them well conditioned so float round-off stays small.
        for (int i = 0; i < 4; ++i)
            m(i, i) += (value(rng) < 0 ? -4.0f : 4.0f);
        // Each diagonal entry now has a magnitude of at least 3, while the other three in its row
        // add up to no more than 3. That dominance keeps the matrices away from singular.
        CMat4 inverse, product;
        float det = 0;
        // Success returns the output pointer, and a singular matrix returns null. The determinant
        // pointer is optional, as the null passed further down shows.
        ASSERT_EQ(D3DXMatrixInverse(&inverse, &det, &m), &inverse);
        EXPECT_NEAR(det, D3DXMatrixfDeterminant(&m), 1e-3f);
        D3DXMatrixMultiply(&product, &m, &inverse);
        // Elements 0, 5, 10 and 15 form the diagonal, hence the test on i % 5.
        for (int i = 0; i < 16; ++i)
            ASSERT_NEAR(product.m[i], (i % 5 == 0) ? 1.0f : 0.0f, 1e-5f) << "matrix " << n << " element " << i;
    }

    // A view-projection chain inverts too.
    CMat4 view, projection, viewProjection, inverse;
    const CVec3 eye(10, 5, -3), at(0, 0, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, 1.0f, 1.333f, 1.0f, 50.0f);
    viewProjection = view * projection;
    ASSERT_NE(D3DXMatrixInverse(&inverse, nullptr, &viewProjection), nullptr);
    const CVec3 p(1, 2, 3);
    // The first transform discards w, yet the point comes back: scaling a homogeneous point does
    // not change it once the second transform has divided by its own w.
    ExpectNear(Coord(inverse, Coord(viewProjection, p)), p, 1e-3f, "unproject");
}

TEST(Matrix, KnownDeterminantsAndSingularInverse)
{
    CMat4 scaling;
    D3DXMatrixScaling(&scaling, 2, 3, 4);
    EXPECT_FLOAT_EQ(D3DXMatrixfDeterminant(&scaling), 24.0f);
    // Exchanging two rows of the identity flips the sign, which a determinant built from
    // magnitudes alone would miss.
    CMat4 swapXY(0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    EXPECT_FLOAT_EQ(D3DXMatrixfDeterminant(&swapXY), -1.0f);

    CMat4 flat;
    D3DXMatrixScaling(&flat, 1, 0, 1);
    // Sixteen distinct values, so that any element written during a failed inversion shows up.
    const CMat4 untouched(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    CMat4 out = untouched;
    float det = 99;
    EXPECT_EQ(D3DXMatrixInverse(&out, &det, &flat), nullptr);
    // det started at 99, so the 0 shows that it is written even when no inverse exists.
    EXPECT_EQ(det, 0.0f);
    EXPECT_EQ(out, untouched);
    // Two equal rows.
    CMat4 twin(1, 2, 3, 4, 1, 2, 3, 4, 0, 1, 0, 0, 0, 0, 1, 1);
    // Rows 0 and 1 are equal, so the matrix is singular without a zero row, and the failing path
    // must also accept a null determinant pointer.
    EXPECT_EQ(D3DXMatrixInverse(&out, nullptr, &twin), nullptr);
    EXPECT_EQ(out, untouched);
}

TEST(Matrix, MultiplyIntoAnOperand)
{
    CMat4 a, b, expected;
    D3DXMatrixRotationY(&a, 0.3f);
    D3DXMatrixTranslation(&b, 1, 2, 3);
    D3DXMatrixMultiply(&expected, &a, &b);
    CMat4 left = a;
    // Writing the product straight into an operand would make later elements read values already
    // replaced. Exact equality is fair here, as both calls do the same arithmetic on the same
    // inputs.
    D3DXMatrixMultiply(&left, &left, &b);
    EXPECT_EQ(left, expected);
    CMat4 right = b;
    D3DXMatrixMultiply(&right, &a, &right);
    EXPECT_EQ(right, expected);
}

TEST(Matrix, TransformVariants)
{
    CMat4 translation;
    D3DXMatrixTranslation(&translation, 5, 6, 7);
    CVec3 out;
    // The normal transform adds the translation row.
    D3DXVec3TransformNormal(&out, &g_ZeroVector, &translation);
    // A zero input leaves just the translation row in the result. TransformDirection, by contrast,
    // ignores that row.
    EXPECT_EQ(out, CVec3(5, 6, 7));
    EXPECT_EQ(TransformDirection(CVec3(1, 0, 0), translation), CVec3(1, 0, 0));

    CMat4 identity;
    // The member Transform negates z before applying the matrix: (1, 2, 3) becomes (1, 2, -3), and
    // adding (5, 6, 7) gives (6, 8, 4). TransformNorm negates z too but leaves out the
    // translation.
    EXPECT_EQ(identity.Transform(CVec3(0, 0, 1)), CVec3(0, 0, -1));
    EXPECT_EQ(translation.Transform(CVec3(1, 2, 3)), CVec3(6, 8, 4));
    EXPECT_EQ(translation.TransformNorm(CVec3(1, 2, 3)), CVec3(1, 2, -3));

    // A w of zero gives the origin rather than infinities.
    CMat4 zeroW = identity;
    // With the other elements from the identity, m[15] alone supplies w, so w is 0 for whatever
    // point goes in.
    zeroW.m[15] = 0;
    const CVec3 p(1, 2, 3);
    D3DXVec3TransformCoord(&out, &p, &zeroW);
    EXPECT_EQ(out, g_ZeroVector);

    CVec4 h;
    D3DXVec3Transform(&h, &p, &translation);
    EXPECT_EQ(h, CVec4(6, 8, 10, 1));

    CVec3 v(1, 2, 3);
    v *= translation;
    EXPECT_EQ(v, CVec3(6, 8, 10));
}

TEST(Vec, NormaliseAndCross)
{
    CVec3 zero;
    // A non-zero start shows that the zero result is really written, not just left alone.
    CVec3 out(9, 9, 9);
    D3DXVec3Normalize(&out, &zero);
    EXPECT_EQ(out, g_ZeroVector);
    zero.Normalise();
    EXPECT_EQ(zero, g_ZeroVector);
    CVec2 zero2, out2(3, 3);
    D3DXVec2Normalize(&out2, &zero2);
    EXPECT_EQ(out2, CVec2(0, 0));

    CVec3 v(3, 0, 4);
    D3DXVec3Normalize(&v, &v);
    ExpectNear(v, CVec3(0.6f, 0, 0.8f), 1e-6f, "in place");

    // Cross into an operand.
    CVec3 a(1, 0, 0), b(0, 1, 0);
    // If x were stored first, a.x would become 0 and z = a.x * b.y - a.y * b.x would give 0
    // instead of 1. The operands have to be read before the output is written.
    D3DXVec3Cross(&a, &a, &b);
    EXPECT_EQ(a, CVec3(0, 0, 1));
    // The ^ operator returns a unit vector; the plain cross product would be (0, 0, 6).
    ExpectNear(CVec3(2, 0, 0) ^ CVec3(0, 3, 0), CVec3(0, 0, 1), 1e-6f, "normalised cross");

    CVec4 c0(1, 2, 3, 4), c1(-2, 1, 0, 5), c2(0.5f, -1, 2, 1), cross;
    D3DXVec4Cross(&cross, &c0, &c1, &c2);
    for (const CVec4* v4 : {&c0, &c1, &c2})
        EXPECT_NEAR(cross.x * v4->x + cross.y * v4->y + cross.z * v4->z + cross.w * v4->w, 0.0f, 1e-4f);
}

TEST(Vec, ColourPacking)
{
    // Alpha is the top byte, then red, green and blue: 0x80 is 128 and 0xFF is full red.
    const unsigned long packed = 0x80FF4020UL;
    SFloatColour c(packed);
    EXPECT_FLOAT_EQ(c.a, 128 / 255.0f);
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_EQ(c.ToDWORD(), packed);
    EXPECT_EQ(c.ToSVector4().ToDWORD(), packed);
    // Every byte value survives the trip through floats.
    for (unsigned long v = 0; v < 256; ++v)
        ASSERT_EQ(SFloatColour(v * 0x01010101UL).ToDWORD(), v * 0x01010101UL) << v;

    // SFloatColour takes alpha first, while CVec4 holds red, green, blue, alpha in x, y, z, w.
    // Channels are clamped to 0..1 and then truncated: 0.999 * 255 = 254.7 becomes 0xFE.
    EXPECT_EQ(SFloatColour(1.5f, -0.2f, 0.999f, 0.0f).ToDWORD(), 0xFF00FE00UL);
    EXPECT_EQ(CVec4(0.999f, 1.5f, -0.2f, 1.0f).ToDWORD(), 0xFFFEFF00UL);
    EXPECT_EQ(SFloatColour(std::nanf(""), 0, 0, 0).ToDWORD(), 0UL);

    SFloatColour mix = 0.5f * SFloatColour(1, 0, 1, 0) + SFloatColour(0, 1, 0, 1) * 0.5f;
    // Each channel mixes to 0.5, and 127.5 truncates to 127, or 0x7F.
    EXPECT_EQ(mix.ToDWORD(), 0x7F7F7F7FUL);
}

TEST(Vec, ScalarHelpers)
{
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(RandFloat(2, 2), 2.0f);
        float r = RandFloat(-1, 3);
        EXPECT_TRUE(InRange(r, -1, 3));
    }
    EXPECT_TRUE(InRange(1, 1, 2));
    EXPECT_TRUE(InRange(2, 1, 2));
    EXPECT_FALSE(InRange(2.0001f, 1, 2));
    // The result is 2, not the distance of 4 between the two numbers.
    EXPECT_FLOAT_EQ(AngleDiff(-3, 1), 2.0f);
    // Only x and y count: the step (0, 2) points a quarter turn from +x, whatever the difference
    // in z.
    EXPECT_FLOAT_EQ(Direction(CVec3(1, 1, 0), CVec3(1, 3, 9)), kPi / 2);
    EXPECT_EQ(VectorDirection(CVec3(1, 1, 1), CVec3(1, 1, 1)), g_ZeroVector);
    // This is the length left once the part along the axis is removed, here 4; the 1D form gives
    // the size of that part, here 3.
    EXPECT_FLOAT_EQ(ProjectedVectorLength(CVec3(3, 4, 0), CVec3(1, 0, 0)), 4.0f);
    EXPECT_FLOAT_EQ(ProjectedVectorLength1D(CVec3(-3, 4, 0), CVec3(1, 0, 0)), 3.0f);
    CVec3 v(3, 4, 5);
    Project2D(&v, CVec3(0, 0, 1));
    EXPECT_EQ(v, CVec3(3, 4, 0));
    // Each coordinate is scaled and then offset before it multiplies its axis: 1 * 2 + 0.5 = 2.5
    // along x and 2 * 3 - 1 = 5 along z, both added to the origin of 10.
    EXPECT_EQ(UVtoVec3(CVec2(1, 2), CVec3(1, 0, 0), CVec3(0, 0, 1), CVec2(2, 3), CVec2(0.5f, -1), CVec3(10, 10, 10)),
              CVec3(12.5f, 10, 15));
    EXPECT_STREQ(ToString(CVec3(1.5f, -2, 0.125f), 3).c_str(), "1.5,-2,0.125");
    EXPECT_STREQ(ToString(CVec4(1, 2, 3, 1.0f / 3), 2).c_str(), "1,2,3,0.33");
}

TEST(Vec, CurvatureHelpers)
{
    // A curvature is a vector along the turning axis whose length is the turn angle in radians, so
    // collinear points give zero.
    ExpectNear(UniformPointsCurvature(CVec3(0, 0, 0), CVec3(1, 0, 0), CVec3(2, 0, 0)), g_ZeroVector, 0, "collinear");
    ExpectNear(UniformPointsCurvature(CVec3(0, 0, 0), CVec3(1, 0, 0), CVec3(1, 1, 0)), CVec3(0, 0, kPi / 2), 1e-6f,
               "right turn");
    // Uneven spacing changes nothing once the points are brought to unit distance.
    ExpectNear(PointsCurvature(CVec3(-5, 0, 0), CVec3(0, 0, 0), CVec3(0, 0.1f, 0)), CVec3(0, 0, kPi / 2), 1e-6f,
               "uneven");

    // Repeated points fall back to no bend instead of NaN.
    const CVec3 p(1, 2, 3), q(4, 5, 6);
    // A repeated point makes a segment of zero length, which has no direction to normalise.
    for (const CVec3& k : {UniformPointsCurvature(p, p, q), UniformPointsCurvature(p, q, q),
                           UniformPointsCurvature(p, p, p), PointsCurvature(p, p, q), PointsCurvature(q, p, p)}) {
        EXPECT_TRUE(IsFinite(k));
        EXPECT_EQ(k, g_ZeroVector);
    }

    // Continuing a bend reproduces the third point.
    const CVec3 a(0, 0, 0), b(2, 0, 0), c(2 + std::sqrt(2.0f), std::sqrt(2.0f), 0);
    ExpectNear(PointFromCurvature(a, b, UniformPointsCurvature(a, b, c)), c, 1e-5f, "continue");
    ExpectNear(PointFromCurvature(a, b, g_ZeroVector), CVec3(4, 0, 0), 0, "straight on");
    EXPECT_TRUE(IsFinite(PointFromCurvature(p, p, CVec3(0, 0, 1))));
}

} // namespace
