#pragma once
// Integer and floating rectangles, points and insets in screen pixels
// (x to the right, y downwards; right and bottom edges exclusive).

namespace Jorl {

struct Point {
    int mX = 0;
    int mY = 0;
    constexpr Point() = default;
    constexpr Point(int x, int y) : mX(x), mY(y) {}
    constexpr bool operator==(const Point&) const = default;
};

struct FPoint {
    float mX = 0;
    float mY = 0;
    constexpr FPoint() = default;
    constexpr FPoint(float x, float y) : mX(x), mY(y) {}
};

struct FVector3 {
    float mX = 0;
    float mY = 0;
    float mZ = 0;
    constexpr FVector3() = default;
    constexpr FVector3(float x, float y, float z) : mX(x), mY(y), mZ(z) {}
};

template <typename T>
struct BasicRect {
    T mX = 0;
    T mY = 0;
    T mWidth = 0;
    T mHeight = 0;

    constexpr BasicRect() = default;
    constexpr BasicRect(T x, T y, T w, T h) : mX(x), mY(y), mWidth(w), mHeight(h) {}

    // Rectangles that only touch give a zero-wide (or zero-high) rectangle
    // at the shared edge; only a negative extent means "no intersection".
    constexpr BasicRect Intersection(const BasicRect& o) const
    {
        T left = mX > o.mX ? mX : o.mX;
        T right = (mX + mWidth) < (o.mX + o.mWidth) ? (mX + mWidth) : (o.mX + o.mWidth);
        T top = mY > o.mY ? mY : o.mY;
        T bottom = (mY + mHeight) < (o.mY + o.mHeight) ? (mY + mHeight) : (o.mY + o.mHeight);
        if (right - left < 0 || bottom - top < 0)
            return BasicRect(0, 0, 0, 0);
        return BasicRect(left, top, right - left, bottom - top);
    }

    // Strict on all four sides: sharing an edge is not an overlap.
    constexpr bool Intersects(const BasicRect& o) const
    {
        return o.mX + o.mWidth > mX && o.mY + o.mHeight > mY && o.mX < mX + mWidth && o.mY < mY + mHeight;
    }

    constexpr bool Contains(T x, T y) const { return x >= mX && y >= mY && x < mX + mWidth && y < mY + mHeight; }

    constexpr bool operator==(const BasicRect&) const = default;
};

using Rect = BasicRect<int>;
using DoubleRect = BasicRect<double>;

struct Insets {
    int mLeft = 0;
    int mTop = 0;
    int mRight = 0;
    int mBottom = 0;
    constexpr Insets() = default;
    constexpr Insets(int l, int t, int r, int b) : mLeft(l), mTop(t), mRight(r), mBottom(b) {}
    constexpr bool operator==(const Insets&) const = default;
};

} // namespace Jorl
