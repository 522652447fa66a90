#pragma once
#include "engine/util/Geometry.h"

namespace Jorl {

// Row-major 3 x 3 float matrix acting on column vectors (x, y, 1). Every
// operation that changes the matrix multiplies its elementary matrix on the
// left, so the operation applied last acts last on a point.
class Matrix3x3 {
public:
    struct Uninitialised {};

    float m[3][3];

    Matrix3x3() { LoadIdentity(); }
    explicit Matrix3x3(bool loadIdentity)
    {
        if (loadIdentity)
            LoadIdentity();
    }
    // Leaves the values unset, for temporaries overwritten at once.
    explicit Matrix3x3(Uninitialised) {}

    void LoadIdentity();
    Matrix3x3 Multiply(const Matrix3x3& other) const; // this x other
    void Assign(const Matrix3x3& other);
    FPoint TransformPoint(const FPoint& p) const;
    FVector3 TransformVector(const FVector3& v) const;
    void Translate(float tx, float ty);
    void Scale(float sx, float sy);
    void RotateRadians(float angle);
};

} // namespace Jorl
