// The 3-D device's drawing operations. Every blit that is rotated,
// stretched, mirrored or clipped becomes a matrix blit.
#include "engine/display/D3DInterface.h"

#include "engine/display/PolygonClipper.h"
#include "engine/display/TexturePieceGrid.h"
#include "engine/image/MemoryImage.h"
#include "engine/util/Matrix3x3.h"

namespace Jorl {

using namespace Platform;

namespace {

// A pre-transformed vertex at depth 0 with rhw 1, the given colour and texture coordinates u and
// v.
ScreenVertex Vertex(float x, float y, uint32_t color, float u = 0, float v = 0)
{
    return ScreenVertex{x, y, 0.0f, 1.0f, color, 0, u, v};
}

} // namespace

// Scene first, then texture, then blend and filter; when either of the first two fails, the states
// are left as they were.
bool D3DInterface::BeginTexturedDraw(MemoryImage* image, int drawMode, bool filter)
{
    if (!BeginSceneOnce() || !PrepareImageTexture(image))
        return false;
    SetBlendMode(drawMode);
    SetFilter(filter);
    return true;
}

// Each entry is already combined with the one below, so back() alone stands for the whole stack.
void D3DInterface::PushTransform(const Matrix3x3& transform)
{
    mTransforms.push_back(mTransforms.empty() ? transform : mTransforms.back().Multiply(transform));
}

void D3DInterface::PopTransform()
{
    // Popping an empty stack does nothing.
    if (!mTransforms.empty())
        mTransforms.pop_back();
}

void D3DInterface::BlitImage(MemoryImage* image, float x, float y, const Rect& sourceRect, const Color& color,
                             int drawMode, bool filter)
{
    // With a transform pushed, the blit goes through BlitImageClipped, which passes filtering as
    // always on, so the `filter` argument goes unused on this path.
    if (IsTransformPushed()) {
        // Only the matrix blit applies a transform; the whole frame clips.
        BlitImageClipped(image, x, y, sourceRect, Rect(0, 0, mWidth, mHeight), color, drawMode);
        return;
    }
    if (!BeginTexturedDraw(image, drawMode, filter))
        return;
    image->mTextureGrid->Blt(this, x, y, sourceRect, color.ToInt());
}

void D3DInterface::BlitImageMirrored(MemoryImage* image, float x, float y, const Rect& sourceRect, const Color& color,
                                     int drawMode, bool filter)
{
    // Built as translate, flip, translate; applied in that order, source x 0 lands at x + width
    // and source x width at x, so the mirror covers the same span as the plain blit.
    Matrix3x3 matrix;
    matrix.Translate(float(-sourceRect.mWidth), 0.0f);
    matrix.Scale(-1.0f, 1.0f);
    matrix.Translate(x, y);
    BlitImageMatrix(image, nullptr, color, drawMode, sourceRect, matrix, filter, 0.0f, 0.0f, false);
}

void D3DInterface::BlitImageClipped(MemoryImage* image, float x, float y, const Rect& sourceRect, const Rect& clipRect,
                                    const Color& color, int drawMode)
{
    Matrix3x3 matrix;
    matrix.Translate(x, y);
    BlitImageMatrix(image, &clipRect, color, drawMode, sourceRect, matrix, true, 0.0f, 0.0f, false);
}

void D3DInterface::BlitImageStretched(MemoryImage* image, const Rect& destRect, const Rect& sourceRect,
                                      const Rect& clipRect, const Color& color, int drawMode, bool quickStretch,
                                      bool mirror)
{
    // A zero-sized source would divide by zero, so nothing is drawn; a zero-sized destination is
    // allowed and scales to 0.
    if (sourceRect.mWidth == 0 || sourceRect.mHeight == 0)
        return; // no scale to a width of nothing
    // A 64-pixel destination over a 32-pixel source gives a scale of 2.
    const float sx = float(destRect.mWidth) / float(sourceRect.mWidth);
    const float sy = float(destRect.mHeight) / float(sourceRect.mHeight);
    Matrix3x3 matrix;
    if (mirror) {
        matrix.Translate(float(-sourceRect.mWidth), 0.0f);
        matrix.Scale(-sx, sy);
    } else {
        matrix.Scale(sx, sy);
    }
    matrix.Translate(float(destRect.mX), float(destRect.mY));
    // A quick stretch turns filtering off.
    BlitImageMatrix(image, &clipRect, color, drawMode, sourceRect, matrix, !quickStretch, 0.0f, 0.0f, false);
}

void D3DInterface::BlitImageRotated(MemoryImage* image, float x, float y, const Rect& clipRect, const Color& color,
                                    int drawMode, double angle, float centreX, float centreY,
                                    const Rect& sourceRect)
{
    // Rotates about the centre: the centre is moved to the origin, the image rotated, then moved
    // to x + centreX, y + centreY.
    Matrix3x3 matrix;
    matrix.Translate(-centreX, -centreY);
    matrix.RotateRadians(float(angle));
    matrix.Translate(x + centreX, y + centreY);
    BlitImageMatrix(image, &clipRect, color, drawMode, sourceRect, matrix, true, 0.0f, 0.0f, false);
}

bool D3DInterface::BlitImageMatrix(MemoryImage* image, const Rect* clipRect, const Color& color, int drawMode,
                                   const Rect& sourceRect, const Matrix3x3& matrix, bool filter, float x, float y,
                                   bool centred)
{
    // False before anything is drawn when either the scene or the texture cannot be prepared.
    if (!BeginTexturedDraw(image, drawMode, filter))
        return false;
    if (!IsTransformPushed()) {
        image->mTextureGrid->BltTransformed(this, matrix, sourceRect, color.ToInt(), clipRect, x, y, centred);
        return true;
    }
    // The offset moves the picture before the pushed transform acts on it.
    Matrix3x3 moved(matrix);
    // The offsets are folded into the matrix before the pushed transform is combined, so the grid
    // then gets zero offsets.
    moved.Translate(x, y);
    image->mTextureGrid->BltTransformed(this, mTransforms.back().Multiply(moved), sourceRect, color.ToInt(), clipRect,
                                        0.0f, 0.0f, centred);
    return true;
}

void D3DInterface::DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    // Untextured drawing: the texture is unbound first, and a refusal draws nothing.
    if (!BeginSceneOnce())
        return;
    SetBlendMode(drawMode);
    if (!SetTexture(nullptr, "SetTexture NULL"))
        return;
    const uint32_t c = color.ToInt();
    // The short last segment covers the end pixel.
    const ScreenVertex line[3] = {Vertex(float(x1), float(y1), c), Vertex(float(x2), float(y2), c),
                                  Vertex(float(x2 + 0.5), float(y2 + 0.5), c)};
    DrawPrimitive(PrimitiveType::LineStrip, line, 3, "DrawPrimitive (Line)");
}

void D3DInterface::FillRect(const Rect& rect, const Color& color, int drawMode)
{
    if (!BeginSceneOnce())
        return;
    SetBlendMode(drawMode);
    if (!SetTexture(nullptr, "SetTexture NULL"))
        return;
    const uint32_t c = color.ToInt();
    // The quad starts half a pixel up and to the left; a rectangle (10, 20, 5, 5) spans 9.5,19.5
    // to 14.5,24.5, given in strip order as two triangles.
    const float x = float(rect.mX) - 0.5f;
    const float y = float(rect.mY) - 0.5f;
    const float w = float(rect.mWidth);
    const float h = float(rect.mHeight);
    const ScreenVertex quad[4] = {Vertex(x, y, c), Vertex(x, y + h, c), Vertex(x + w, y, c),
                                  Vertex(x + w, y + h, c)};
    DrawPrimitive(PrimitiveType::TriangleStrip, quad, 4, "DrawPrimitive (Rect)");
}

void D3DInterface::FillPolygon(const Point* points, int count, const Rect* clipRect, const Color& color,
                               int drawMode, int offsetX, int offsetY)
{
    // Fewer than three points, or none at all, returns before a scene is opened.
    if (count < 3 || !points)
        return;
    if (!BeginSceneOnce())
        return;
    SetBlendMode(drawMode);
    if (!SetTexture(nullptr, "SetTexture NULL"))
        return;
    const uint32_t c = color.ToInt();
    VertexList list;
    for (int i = 0; i < count; ++i)
        list.Add(Vertex(float(points[i].mX + offsetX), float(points[i].mY + offsetY), c));
    // With a clip, ClipPolygonToRect does the drawing itself; without one, the points are drawn as
    // a fan from the first point.
    if (clipRect)
        ClipPolygonToRect(this, *clipRect, list);
    else
        DrawPrimitive(PrimitiveType::TriangleFan, list.Data(), list.Size(), "DrawPrimitive (FillPoly)");
}

void D3DInterface::DrawTexturedTriangles(const TriVertex (*triangles)[3], int count, const Color& color,
                                         int drawMode, MemoryImage* image, float offsetX, float offsetY, bool filter)
{
    // The triangles and the offsets go to the image's texture grid prepared by BeginTexturedDraw.
    if (!BeginTexturedDraw(image, drawMode, filter))
        return;
    image->mTextureGrid->BltTriangles(this, triangles, count, color.ToInt(), offsetX, offsetY);
}

} // namespace Jorl
