#pragma once
// The drawing context: the one object through which the engine, the widgets
// and the game's screens draw. It holds a destination image and a drawing
// state, converts the caller's coordinates into destination coordinates,
// clips, picks the colour that modulates images and forwards each call to
// one drawing operation of the destination image. It draws nothing itself.
//
// Integer positions get the float translation added and are truncated
// toward zero; lines and the float-position image draws keep the fraction.
// A context is used by one thread at a time and takes no lock.
#include <string>
#include <vector>

#include "engine/image/Image.h"
#include "engine/util/Color.h"
#include "engine/util/Geometry.h"

namespace Jorl {

class Font;
class LazyTransform;
class Matrix3x3;

// The 0 x 0 image that a context without a destination draws into; its
// drawing operations do nothing.
extern Image EmptyDrawTarget;

// Answers whether an image is the display's 3-D draw target. The display
// classes build after this library, so the display installs the test; until
// it does, no image is one.
using DrawTargetTest = bool (*)(const Image* image);
void SetDrawTargetTest(DrawTargetTest test);
bool Is3DDrawTargetImage(const Image* image);

// The whole drawing state, a plain value that the context copies onto its
// stack. Neither the destination nor the font is owned.
class GraphicsState {
public:
    Image* mDestination = nullptr;
    float mTranslationX = 0;
    float mTranslationY = 0;
    // Applied only by the whole-image and image-part draws.
    float mScaleX = 1;
    float mScaleY = 1;
    // Fixed point of the scale, in destination coordinates.
    float mScaleOriginX = 0;
    float mScaleOriginY = 0;
    Rect mClipRect;
    Color mColor{0, 0, 0, 255};
    Font* mFont = nullptr;
    int mDrawMode = DRAWMODE_NORMAL;
    bool mTintImages = false;      // image draws pass mColor instead of WhiteColor
    bool mQuickStretch = false;    // stretched draws sample the nearest pixel
    bool mColorCodes = true;       // "^" starts a colour code in the text calls
    bool mSmoothFiltering = false; // matrix draws filter
    bool m3D = false;              // the destination is drawn through the 3-D device

    void CopyFrom(const GraphicsState& other) { *this = other; }
};

class Graphics : public GraphicsState {
public:
    // A null destination draws into EmptyDrawTarget, with an empty clip.
    explicit Graphics(Image* destination = nullptr);
    // Copies the current state; the saved states stay behind.
    Graphics(const Graphics& other);
    Graphics& operator=(const Graphics&) = delete;
    virtual ~Graphics();

    // A heap copy like the copy constructor, owned by the caller.
    Graphics* CreateCopy() const;

    void PushState();
    // Restores the last pushed state; nothing when none is saved.
    void PopState();

    void SetFont(Font* font) { mFont = font; }
    Font* GetFont() const { return mFont; }
    void SetColor(const Color& color) { mColor = color; }
    const Color& GetColor() const { return mColor; }
    void SetDrawMode(int drawMode) { mDrawMode = drawMode; }
    int GetDrawMode() const { return mDrawMode; }
    void SetTintImages(bool tint) { mTintImages = tint; }
    bool GetTintImages() const { return mTintImages; }
    void SetQuickStretch(bool quick) { mQuickStretch = quick; }
    void SetSmoothFiltering(bool smooth) { mSmoothFiltering = smooth; }

    // Accumulates into the float translation.
    void Translate(int dx, int dy);
    // The origin is taken at the current translation and stays there when
    // the translation later changes.
    void SetScale(float scaleX, float scaleY, float originX, float originY);
    // The destination's bounds intersected with the converted rectangle.
    void SetClipRect(int x, int y, int width, int height);
    // The clip intersected with the converted rectangle: it only shrinks.
    void IntersectClipRect(int x, int y, int width, int height);

    // Shapes in the current colour and draw mode; a colour of alpha 0 skips
    // fills and outlines (not lines).
    void FillRect(int x, int y, int width, int height);
    // Covers (width + 1) x (height + 1) pixels.
    void DrawRect(int x, int y, int width, int height);
    // Clips a segment to the clip's pixel range in place; false (and the
    // values untouched) when nothing remains. The ends may come back swapped.
    bool ClipLine(double& x1, double& y1, double& x2, double& y2) const;
    void DrawLine(int x1, int y1, int x2, int y2);

    // Images. Source rectangles are in the source's pixels. The colour
    // passed on is mColor while tinting, WhiteColor otherwise. Only
    // DrawImage and DrawImagePart (and what is built on them: boxes, cels,
    // animations and the plain path of the transform draws) apply the scale.
    void DrawImage(Image* image, int x, int y);
    void DrawImagePart(Image* image, int x, int y, const Rect& sourceRect);
    void DrawImageMirror(Image* image, int x, int y, const Rect& sourceRect, bool mirror = true);
    void DrawImageStretched(Image* image, int x, int y, int width, int height);
    void DrawImagePartStretched(Image* image, const Rect& destRect, const Rect& sourceRect);
    void DrawImageMirrorStretched(Image* image, const Rect& destRect, const Rect& sourceRect,
                                  bool mirror = true);
    void DrawImageAtFloat(Image* image, float x, float y);
    void DrawImagePartAtFloat(Image* image, float x, float y, const Rect& sourceRect);
    // Rotates about the centre of the drawn rectangle; angles in radians.
    void DrawImageRotated(Image* image, int x, int y, double angle, const Rect* sourceRect = nullptr);
    // The centre is relative to the drawn rectangle's top-left corner.
    void DrawImageRotatedAbout(Image* image, int x, int y, double angle, int centreX, int centreY,
                               const Rect* sourceRect = nullptr);
    void DrawImageRotatedAboutAtFloat(Image* image, float x, float y, double angle, float centreX,
                                      float centreY, const Rect* sourceRect = nullptr);
    // The source rectangle, centred on the origin, through the matrix, then
    // moved to (x, y).
    void DrawImageMatrix(Image* image, const Matrix3x3& matrix, const Rect& sourceRect, float x, float y);
    // Places the centre of the source rectangle at (x, y) through the
    // transform with the cheapest operation that can show it.
    void DrawImageWithTransform(Image* image, const LazyTransform& transform, const Rect& sourceRect, float x,
                                float y, bool atFloat);
    void DrawImageTransformed(Image* image, const LazyTransform& transform, float x, float y);
    void DrawImageTransformedAtFloat(Image* image, const LazyTransform& transform, float x, float y);
    void DrawImagePartTransformed(Image* image, const LazyTransform& transform, const Rect& sourceRect,
                                  float x, float y);
    void DrawImagePartTransformedAtFloat(Image* image, const LazyTransform& transform, const Rect& sourceRect,
                                         float x, float y);
    // Nine-part box: corners once, edges and centre tiled (never scaled),
    // the last tile of a run cut by the clip.
    void DrawImageBox(const Rect& destRect, Image* image);
    void DrawImageBoxPart(const Rect& sourceRect, const Rect& destRect, Image* image);
    void DrawImageCel(Image* image, int x, int y, int cel);
    void DrawImageCelColRow(Image* image, int x, int y, int column, int row);
    void DrawImageAnim(Image* image, int x, int y, int time);

    // Text in the current font; without one nothing is drawn and every
    // width and height is 0. y is the baseline.
    void DrawString(const std::wstring& text, int x, int y);
    int StringWidth(const std::wstring& text);
    // One line with colour codes: "^^" is a caret, "^RRGGBB^" a new colour
    // (alpha kept), "^oldclr^" the line's start colour. Justification 0
    // centres in width, 1 right-aligns, anything else left. oldColor is
    // packed 0xAARRGGBB, -1 for the current colour. length < 0 runs to the
    // end. Returns the width without the codes. Colours set by codes stay.
    int WriteString(const std::wstring& text, int x, int y, int width = -1, int justification = 0,
                    bool draw = true, int offset = 0, int length = -1, int oldColor = -1);
    // WriteString of the characters before maxChars; -1 when none of the
    // range lies before it.
    int WriteStringClamped(const std::wstring& text, int x, int y, int width, int justification, bool draw,
                           int offset, int length, int oldColor, int maxChars);
    // Word-wraps into rect's width from its top; rect's height is not used.
    // lineSpacing -1 takes the font's. maxChars < 0 means no limit. lastWidth
    // is the x offset at which the first line starts, and receives the last
    // line's width. Returns the height taken; the colour is restored.
    int WriteWordWrapped(const Rect& rect, const std::wstring& text, int lineSpacing = -1,
                         int justification = -1, int* maxWidth = nullptr, int maxChars = -1,
                         int* lastWidth = nullptr);
    // Word wrap with the first baseline at y.
    int DrawStringWordWrapped(const std::wstring& text, int x, int y, int width, int lineSpacing = -1,
                              int justification = -1, int* maxWidth = nullptr);
    // The height the wrap would take; this context is left untouched.
    int GetWordWrappedHeight(int width, const std::wstring& text, int lineSpacing = -1,
                             int* maxWidth = nullptr);

private:
    std::vector<GraphicsState> mStateStack;

    const Color& ImageColor() const { return mTintImages ? mColor : WhiteColor; }
    // Toward zero, held within +-2^30 (NaN gives 0).
    static int Truncate(double value);
    int ConvertX(int x) const;
    int ConvertY(int y) const;
    void DrawScaledPart(Image* image, int x, int y, const Rect& sourceRect);
};

} // namespace Jorl
