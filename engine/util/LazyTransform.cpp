/*
 * Holds a 2-D transform in simple fields until an operation they cannot express arrives, then only
 * in the matrix until Reset. MakeComplex builds the matrix from the fields once; GetMatrix
 * rebuilds it only while the fields are stale.
 */
#include "engine/util/LazyTransform.h"

namespace Jorl {

void LazyTransform::Reset()
{
    mStale = true;
    mComplex = false;
    mHasRotation = false;
    mHasScale = false;
    mPreTransX = mPreTransY = 0;
    mPostTransX = mPostTransY = 0;
    mScaleX = mScaleY = 1;
    mRotation = 0;
}

void LazyTransform::Translate(float tx, float ty)
{
    if (mComplex) {
        mMatrix.Translate(tx, ty);
        return;
    }
    mStale = true;
    // After a rotation or scale a translation must act last, so it goes to the post fields; e.g.
    // Scale(2, 3) then Translate(4, 5) takes (1, 1) to (6, 8).
    if (mHasRotation || mHasScale) {
        mPostTransX += tx;
        mPostTransY += ty;
    } else {
        mPreTransX += tx;
        mPreTransY += ty;
    }
}

void LazyTransform::RotateRadians(float angle)
{
    if (!mComplex && !mHasScale) {
        mStale = true;
        mHasRotation = true;
        mRotation += angle;
        return;
    }
    MakeComplex();
    mMatrix.RotateRadians(angle);
}

void LazyTransform::RotateDegrees(float degrees)
{
    RotateRadians(float(double(degrees) * double(3.1415927f) / 180.0));
}

void LazyTransform::Scale(float sx, float sy)
{
    // A horizontal mirror of an unscaled transform stays simple.
    bool simple = !mComplex && !mHasRotation && mPreTransX == 0 && mPreTransY == 0 &&
                  (sx >= 0 || sx * mScaleX == -1.0f) && sy >= 0;
    // Only sx may be negative, and only if its product with the current x scale is exactly -1: a
    // fresh Scale(-1, 1) stays simple, Scale(-2, 1) does not.
    if (simple) {
        mStale = true;
        mHasScale = true;
        mScaleX *= sx;
        mScaleY *= sy;
        return;
    }
    MakeComplex();
    mMatrix.Scale(sx, sy);
}

void LazyTransform::MakeComplex()
{
    if (mComplex)
        return;
    mComplex = true;
    BuildMatrix();
}

void LazyTransform::BuildMatrix()
{
    // Once complex, operations change the matrix without marking it stale, so this returns early
    // and keeps their result.
    if (!mStale)
        return;
    mStale = false;
    mMatrix.LoadIdentity();
    mMatrix.m[0][2] = mPreTransX;
    mMatrix.m[1][2] = mPreTransY;
    mMatrix.m[2][2] = 1;
    if (mHasScale) {
        mMatrix.m[0][0] = mScaleX;
        mMatrix.m[1][1] = mScaleY;
    } else if (mHasRotation) {
        mMatrix.RotateRadians(mRotation);
    }
    if (mPostTransX != 0 || mPostTransY != 0)
        mMatrix.Translate(mPostTransX, mPostTransY);
}

const Matrix3x3& LazyTransform::GetMatrix()
{
    BuildMatrix();
    return mMatrix;
}

} // namespace Jorl
