/*
 * Implements a 3 x 3 float matrix whose changing operations build an elementary matrix, multiply
 * it on the left of this one and copy the product back with Assign.
 */
#include "engine/util/Matrix3x3.h"

#include <cmath>

namespace Jorl {

void Matrix3x3::LoadIdentity()
{
    for (auto& row : m)
        for (float& v : row)
            v = 0.0f;
    m[0][0] = m[1][1] = m[2][2] = 1.0f;
}

Matrix3x3 Matrix3x3::Multiply(const Matrix3x3& other) const
{
    // All nine entries are written below, so this temporary skips the identity fill.
    Matrix3x3 r{Uninitialised{}};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // Single-precision running sum in k order, as recorded results expect.
            float sum = 0.0f;
            for (int k = 0; k < 3; ++k)
                sum += m[i][k] * other.m[k][j];
            r.m[i][j] = sum;
        }
    }
    return r;
}

void Matrix3x3::Assign(const Matrix3x3& other)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = other.m[i][j];
}

FPoint Matrix3x3::TransformPoint(const FPoint& p) const
{
    // The bottom row is skipped: the point is taken as (x, y, 1) and only x and y come back.
    return FPoint(m[0][0] * p.mX + m[0][1] * p.mY + m[0][2], m[1][0] * p.mX + m[1][1] * p.mY + m[1][2]);
}

FVector3 Matrix3x3::TransformVector(const FVector3& v) const
{
    return FVector3(m[0][0] * v.mX + m[0][1] * v.mY + m[0][2] * v.mZ,
                    m[1][0] * v.mX + m[1][1] * v.mY + m[1][2] * v.mZ,
                    m[2][0] * v.mX + m[2][1] * v.mY + m[2][2] * v.mZ);
}

void Matrix3x3::Translate(float tx, float ty)
{
    // t starts as the identity, so only its translation column differs.
    Matrix3x3 t;
    t.m[0][2] = tx;
    t.m[1][2] = ty;
    Assign(t.Multiply(*this));
}

void Matrix3x3::Scale(float sx, float sy)
{
    Matrix3x3 s;
    s.m[0][0] = sx;
    s.m[1][1] = sy;
    Assign(s.Multiply(*this));
}

void Matrix3x3::RotateRadians(float angle)
{
    // With angle pi/2 this elementary matrix takes (1, 0) to about (0, -1).
    Matrix3x3 r;
    float c = std::cos(angle);
    float s = std::sin(angle);
    r.m[0][0] = c;
    r.m[0][1] = s;
    r.m[1][0] = -s;
    r.m[1][1] = c;
    Assign(r.Multiply(*this));
}

} // namespace Jorl
