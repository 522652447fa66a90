#pragma once
#include "engine/util/Matrix3x3.h"

namespace Jorl {

// A 2-D transform that stays in simple fields (translation, then either a
// rotation or a scale, then translation) for as long as it can, so the
// drawing context can pick a plain, rotated, mirrored or stretched blit; it
// turns into a full matrix only when the simple form cannot express it.
// The drawing context reads the fields directly.
class LazyTransform {
public:
    Matrix3x3 mMatrix{false};
    bool mStale = true;
    bool mComplex = false;
    bool mHasRotation = false;
    bool mHasScale = false;
    float mPreTransX = 0, mPreTransY = 0;
    float mPostTransX = 0, mPostTransY = 0;
    float mScaleX = 1, mScaleY = 1;
    float mRotation = 0;

    LazyTransform() { Reset(); }

    void Reset();
    void Translate(float tx, float ty);
    void RotateRadians(float angle);
    void RotateDegrees(float degrees);
    void Scale(float sx, float sy);
    void MakeComplex();
    void BuildMatrix();
    const Matrix3x3& GetMatrix();
};

} // namespace Jorl
