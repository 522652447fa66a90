/*
 * Tests the small value types: packing colours to and from ARGB integers, rectangle intersection
 * at its edges, ratio reduction, and the 3x3 matrix's order of operations. It also tests the lazy
 * transform, which keeps translate, scale and rotate steps in separate fields until a combination
 * needs the full matrix. Two helpers fill matrices row by row and compare them entry by entry
 * within a tolerance.
 */
#include "engine/util/Color.h"
#include "engine/util/Geometry.h"
#include "engine/util/LazyTransform.h"
#include "engine/util/Matrix3x3.h"
#include "engine/util/Ratio.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Jorl;

// The int constructor reads alpha from the top byte, then red, green and blue. A zero top byte
// reads as alpha 255, while ToInt always writes the alpha back on top.
TEST(ColorTest, PackedValuesAndBack)
{
    struct Case {
        uint32_t packed;
        Color expected;
    } cases[] = {
        {0x00FF8040u, Color(255, 128, 64, 255)}, // no alpha byte: opaque
        {0x80FF8040u, Color(255, 128, 64, 128)},
        {0xFF000000u, Color(0, 0, 0, 255)},
        {0x01020304u, Color(2, 3, 4, 1)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Color(int(c.packed)), c.expected) << std::hex << c.packed;
    EXPECT_EQ(Color(255, 128, 64, 255).ToInt(), 0xFFFF8040u);
    EXPECT_EQ(Color(), Color(0, 0, 0, 255));
    EXPECT_EQ(Color::OpaqueFrom(Color(1, 2, 3, 4)), Color(1, 2, 3, 255));
    EXPECT_NE(Color(1, 2, 3, 4), Color(1, 2, 3, 5));
}

// Rectangles that only touch give a zero-width or zero-height intersection at the shared edge, and
// a gap gives all zeros. Intersects is true for a real overlap and also for a zero-width rectangle
// lying inside the other's span.
TEST(RectTest, IntersectionAndOverlapAtEdges)
{
    struct Case {
        Rect a, b;
        Rect intersection;
        bool intersects;
    } cases[] = {
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {10, 0, 0, 5}, false}, // touching right edge
        {{0, 0, 10, 10}, {11, 0, 5, 5}, {0, 0, 0, 0}, false},  // a gap
        {{0, 0, 10, 10}, {0, 10, 5, 5}, {0, 10, 5, 0}, false}, // touching bottom edge
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}, true},
        {{0, 0, 10, 10}, {2, 2, 3, 3}, {2, 2, 3, 3}, true},     // contained
        {{0, 0, 10, 10}, {5, 2, 0, 3}, {5, 2, 0, 3}, true},     // zero width inside the span
        {{-5, -5, 10, 10}, {-10, 0, 8, 2}, {-5, 0, 3, 2}, true},
        {{0, 0, 10, 10}, {9, 9, 1, 1}, {9, 9, 1, 1}, true},     // last pixel
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a.Intersection(c.b), c.intersection) << c.b.mX << "," << c.b.mY;
        EXPECT_EQ(c.a.Intersects(c.b), c.intersects) << c.b.mX << "," << c.b.mY;
    }
    // In doubles, the span 0..1.5 against 1..3 overlaps from 1 with width 0.5.
    DoubleRect d = DoubleRect(0, 0, 1.5, 1.5).Intersection(DoubleRect(1, 1, 2, 2));
    EXPECT_DOUBLE_EQ(d.mX, 1);
    EXPECT_DOUBLE_EQ(d.mWidth, 0.5);
}

// Both terms are divided by their greatest common divisor: 1920/1080 by 120 gives 16/9. A zero
// term leaves the other divided by itself (7/0 to 1/0, 0/5 to 0/1), and 0/0 stays. With a negative
// term the divisor can carry the sign across: -6/4 becomes 3/-2.
TEST(RatioTest, ReducesByGreatestCommonDivisor)
{
    struct Case {
        int a, b, num, den;
    } cases[] = {
        {1024, 768, 4, 3}, {1280, 1024, 5, 4}, {1920, 1080, 16, 9}, {7, 0, 1, 0},
        {3, 5, 3, 5},      {-6, 4, 3, -2},     {0, 5, 0, 1},       {0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        Ratio r;
        r.Set(c.a, c.b);
        EXPECT_EQ(r.mNumerator, c.num) << c.a << "/" << c.b;
        EXPECT_EQ(r.mDenominator, c.den) << c.a << "/" << c.b;
    }
    EXPECT_EQ(Ratio(), Ratio(1, 1));
}

// Fills the matrix row by row from the list; the iterator is not bounds-checked, so the list must
// hold nine values.
static Matrix3x3 Make(std::initializer_list<float> v)
{
    Matrix3x3 m{Matrix3x3::Uninitialised{}};
    auto it = v.begin();
    for (auto& row : m.m)
        for (float& x : row)
            x = *it++;
    return m;
}

static void ExpectMatrixNear(const Matrix3x3& a, const Matrix3x3& b)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(a.m[i][j], b.m[i][j], 1e-5f) << i << "," << j;
}

// b swaps the first two axes. a.Multiply(b) swaps a's first two columns and b.Multiply(a) swaps
// its rows, so Multiply(x) gives this times x.
TEST(MatrixTest, OperationsMultiplyOnTheLeft)
{
    Matrix3x3 a = Make({1, 2, 3, 4, 5, 6, 7, 8, 9});
    Matrix3x3 b = Make({0, 1, 0, 1, 0, 0, 0, 0, 1});
    ExpectMatrixNear(a.Multiply(b), Make({2, 1, 3, 5, 4, 6, 8, 7, 9}));
    ExpectMatrixNear(b.Multiply(a), Make({4, 5, 6, 1, 2, 3, 7, 8, 9}));

    // Scale then translate: the translation is not scaled.
    Matrix3x3 m;
    // The later operation applies to points last: (1, 1) is scaled to (2, 3), then moved to (12,
    // 23).
    m.Scale(2, 3);
    m.Translate(10, 20);
    FPoint p = m.TransformPoint(FPoint(1, 1));
    EXPECT_FLOAT_EQ(p.mX, 12);
    EXPECT_FLOAT_EQ(p.mY, 23);

    // Translate then scale: the translation is scaled too.
    Matrix3x3 n;
    n.Translate(10, 20);
    n.Scale(2, 3);
    // Here (1, 1) is moved to (11, 21) first, then scaled to (22, 63).
    p = n.TransformPoint(FPoint(1, 1));
    EXPECT_FLOAT_EQ(p.mX, 22);
    EXPECT_FLOAT_EQ(p.mY, 63);

    // A quarter turn maps (1, 0) upwards on the screen.
    Matrix3x3 r;
    r.RotateRadians(float(M_PI / 2));
    p = r.TransformPoint(FPoint(1, 0));
    EXPECT_NEAR(p.mX, 0, 1e-6);
    EXPECT_NEAR(p.mY, -1, 1e-6);

    // Each component is a row dotted with (1, 0, 1): 1 + 3, 4 + 6, 7 + 9.
    FVector3 v = a.TransformVector(FVector3(1, 0, 1));
    EXPECT_FLOAT_EQ(v.mX, 4);
    EXPECT_FLOAT_EQ(v.mY, 10);
    EXPECT_FLOAT_EQ(v.mZ, 16);
}

// While simple, the transform keeps a translation made before the rotation (pre) apart from one
// made after it (post). Translating first stores 5 as pre, so the origin goes to (5, 0) and then
// turns to (0, -5). Rotating first stores it as post, and the origin lands at (5, 0).
TEST(LazyTransformTest, TranslationBeforeOrAfterRotation)
{
    LazyTransform before;
    before.Translate(5, 0);
    before.RotateRadians(float(M_PI / 2));
    EXPECT_FALSE(before.mComplex);
    EXPECT_FLOAT_EQ(before.mPreTransX, 5);
    FPoint p = before.GetMatrix().TransformPoint(FPoint(0, 0));
    EXPECT_NEAR(p.mX, 0, 1e-5); // (5, 0) rotated a quarter turn
    EXPECT_NEAR(p.mY, -5, 1e-5);

    LazyTransform after;
    after.RotateRadians(float(M_PI / 2));
    after.Translate(5, 0);
    EXPECT_FLOAT_EQ(after.mPreTransX, 0);
    EXPECT_FLOAT_EQ(after.mPostTransX, 5);
    p = after.GetMatrix().TransformPoint(FPoint(0, 0));
    EXPECT_NEAR(p.mX, 5, 1e-5);
    EXPECT_NEAR(p.mY, 0, 1e-5);
}

TEST(LazyTransformTest, MirrorStaysSimpleUntilItCannot)
{
    LazyTransform t;
    // A first scale from identity stays in the simple fields, and a negative factor is kept as it
    // is.
    t.Scale(-1, 1);
    EXPECT_FALSE(t.mComplex);
    EXPECT_TRUE(t.mHasScale);
    EXPECT_FLOAT_EQ(t.mScaleX, -1);
    t.Scale(-1, 1); // the product is 1, not a mirror: needs the matrix
    EXPECT_TRUE(t.mComplex);
    ExpectMatrixNear(t.GetMatrix(), Matrix3x3());

    LazyTransform s;
    s.Translate(3, 0);
    s.Scale(2, 2); // scale after a pre-translation cannot stay simple
    EXPECT_TRUE(s.mComplex);
    // Translating by (3, 0) then scaling by 2 takes (1, 1) to (4, 1), then to (8, 2).
    FPoint p = s.GetMatrix().TransformPoint(FPoint(1, 1));
    EXPECT_FLOAT_EQ(p.mX, 8);
    EXPECT_FLOAT_EQ(p.mY, 2);

    LazyTransform u;
    u.Scale(2, 3);
    u.Translate(1, 1); // after a scale: post-translation
    u.RotateRadians(1); // rotation after scale goes complex
    EXPECT_TRUE(u.mComplex);
    // Reset returns to the simple state with unit scale and sets the stale flag.
    u.Reset();
    EXPECT_FALSE(u.mComplex);
    EXPECT_TRUE(u.mStale);
    EXPECT_FLOAT_EQ(u.mScaleX, 1);
}

TEST(LazyTransformTest, DegreesUseSinglePrecisionPi)
{
    LazyTransform t;
    t.RotateDegrees(180);
    // The angle is worked out in double from float 180 and float pi, then narrowed to float. The
    // exact comparison depends on that same rounding.
    EXPECT_EQ(t.mRotation, float(double(180.0f) * double(3.1415927f) / 180.0));
}
