// The drawing context's state, its stack, clipping and the shape operations.
#include "engine/image/Graphics.h"

#include "engine/image/DrawRecorder.h"

#include <atomic>
#include <utility>

namespace Jorl {

Image EmptyDrawTarget;

namespace {

// Atomic, so installing the test and reading it from different threads is not a data race.
std::atomic<DrawTargetTest> gDrawTargetTest{nullptr};

} // namespace

void SetDrawTargetTest(DrawTargetTest test)
{
    gDrawTargetTest.store(test);
}

bool Is3DDrawTargetImage(const Image* image)
{
    DrawTargetTest test = gDrawTargetTest.load();
    // A recorder draws what its target would.
    image = DrawRecorder::DrawTargetOf(const_cast<Image*>(image));
    // Until a test is installed, or for a null image, the answer is false.
    return test != nullptr && image != nullptr && test(image);
}

Graphics::Graphics(Image* destination)
{
    // Drawing into a picture changes it: calls held that draw it go first.
    DrawRecorder::NoteImageChanging(destination);
    mDestination = destination ? destination : &EmptyDrawTarget;
    // The clip starts as the whole destination; for EmptyDrawTarget it is 0 x 0, so every draw is
    // clipped away.
    mClipRect = Rect(0, 0, mDestination->GetWidth(), mDestination->GetHeight());
    // Decided once here; the same answer is copied to every copy and saved state.
    m3D = Is3DDrawTargetImage(mDestination);
}

// Only the GraphicsState base is copied; mStateStack is default-constructed empty.
Graphics::Graphics(const Graphics& other) : GraphicsState(other) {}

Graphics::~Graphics() = default;

Graphics* Graphics::CreateCopy() const
{
    return new Graphics(*this);
}

void Graphics::PushState()
{
    // Sliced to the plain state, so the stack is never copied into itself.
    mStateStack.push_back(static_cast<const GraphicsState&>(*this));
}

void Graphics::PopState()
{
    if (mStateStack.empty())
        return;
    // The whole state returns, destination, clip and translation included.
    CopyFrom(mStateStack.back());
    mStateStack.pop_back();
}

int Graphics::Truncate(double value)
{
    // Far outside any image, and small enough that adding a size to it
    // cannot overflow; out-of-range conversions would be undefined.
    constexpr double kLimit = double(1 << 30);
    // Only NaN compares unequal to itself.
    if (!(value == value))
        return 0;
    if (value >= kLimit)
        return 1 << 30;
    if (value <= -kLimit)
        return -(1 << 30);
    // Conversion truncates toward zero: -2.7 gives -2.
    return int(value);
}

int Graphics::ConvertX(int x) const
{
    // With translation 10.5, x 3 gives 13.5, which becomes 13, and x -12 gives -1.5, which becomes
    // -1.
    return Truncate(double(x) + double(mTranslationX));
}

int Graphics::ConvertY(int y) const
{
    return Truncate(double(y) + double(mTranslationY));
}

void Graphics::Translate(int dx, int dy)
{
    mTranslationX += float(dx);
    mTranslationY += float(dy);
}

void Graphics::SetScale(float scaleX, float scaleY, float originX, float originY)
{
    mScaleX = scaleX;
    mScaleY = scaleY;
    // Stored in destination coordinates: translation (100, 50) and origin (10, 10) give (110, 60).
    mScaleOriginX = originX + mTranslationX;
    mScaleOriginY = originY + mTranslationY;
}

void Graphics::SetClipRect(int x, int y, int width, int height)
{
    Rect bounds(0, 0, mDestination->GetWidth(), mDestination->GetHeight());
    // Width and height are not translated; the clip never extends past the destination.
    mClipRect = bounds.Intersection(Rect(ConvertX(x), ConvertY(y), width, height));
}

void Graphics::IntersectClipRect(int x, int y, int width, int height)
{
    mClipRect = mClipRect.Intersection(Rect(ConvertX(x), ConvertY(y), width, height));
}

void Graphics::FillRect(int x, int y, int width, int height)
{
    if (mColor.mAlpha == 0)
        return;
    // The destination gets a rectangle already inside the clip.
    Rect rect = Rect(ConvertX(x), ConvertY(y), width, height).Intersection(mClipRect);
    mDestination->FillRect(rect, mColor, mDrawMode);
}

void Graphics::DrawRect(int x, int y, int width, int height)
{
    if (mColor.mAlpha == 0)
        return;
    const int X = ConvertX(x), Y = ConvertY(y);
    const Rect outline(X, Y, width + 1, height + 1);
    // When the whole (width + 1) x (height + 1) outline lies in the clip, one unclipped outline
    // draw suffices.
    if (outline.Intersection(mClipRect) == outline) {
        mDestination->DrawRect(Rect(X, Y, width, height), mColor, mDrawMode);
        return;
    }
    // Partly clipped: the same pixels as four fills, each clipped on its own.
    FillRect(x, y, width + 1, 1);
    FillRect(x, y + height, width + 1, 1);
    FillRect(x, y + 1, 1, height - 1);
    FillRect(x + width, y + 1, 1, height - 1);
}

bool Graphics::ClipLine(double& x1, double& y1, double& x2, double& y2) const
{
    // The right and bottom edges are exclusive, so ends are pulled to right - 1 and bottom - 1,
    // the last pixel inside.
    const double left = mClipRect.mX;
    const double top = mClipRect.mY;
    const double right = double(mClipRect.mX) + mClipRect.mWidth;
    const double bottom = double(mClipRect.mY) + mClipRect.mHeight;
    double ax = x1, ay = y1, bx = x2, by = y2;

    // Ordered by x for the left and right cuts, then by y for the top and bottom ones; a vertical
    // segment fails the outer test before any division by bx - ax.
    if (bx < ax) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    if (left > ax) {
        if (left > bx)
            return false;
        // Clip x from 0: segment (-10, 0) to (10, 20) becomes (0, 10) to (10, 20).
        ay += (left - ax) * (by - ay) / (bx - ax);
        ax = left;
    }
    if (bx >= right) {
        if (right <= ax)
            return false;
        by += ((right - 1) - bx) * (by - ay) / (bx - ax);
        bx = right - 1;
    }
    if (by < ay) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    if (top > ay) {
        if (top > by)
            return false;
        ax += (top - ay) * (bx - ax) / (by - ay);
        ay = top;
    }
    if (by >= bottom) {
        if (bottom <= ay)
            return false;
        bx += ((bottom - 1) - by) * (bx - ax) / (by - ay);
        by = bottom - 1;
    }
    x1 = ax;
    y1 = ay;
    x2 = bx;
    y2 = by;
    return true;
}

void Graphics::DrawLine(int x1, int y1, int x2, int y2)
{
    // Translation is added in double so the fraction reaches the destination.
    double ax = double(x1) + double(mTranslationX);
    double ay = double(y1) + double(mTranslationY);
    double bx = double(x2) + double(mTranslationX);
    double by = double(y2) + double(mTranslationY);
    if (ClipLine(ax, ay, bx, by))
        mDestination->DrawLine(ax, ay, bx, by, mColor, mDrawMode);
}

} // namespace Jorl
