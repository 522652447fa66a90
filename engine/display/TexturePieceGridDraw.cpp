// Drawing a grid's pieces: plain and transformed quads, textured triangles.
#include "engine/display/PolygonClipper.h"
#include "engine/display/TexturePieceGrid.h"
#include "engine/util/Matrix3x3.h"

#include <algorithm>
#include <cmath>

namespace Jorl {

using namespace Platform;

namespace {

// Triangles sent per DrawPrimitive when the whole image fits one piece: 100 triangles make 300
// vertices a call, so 250 triangles go as 100, 100 and 50.
constexpr int kTrianglesPerDraw = 100;

ScreenVertex Vertex(float x, float y, uint32_t color, float u, float v)
{
    return ScreenVertex{x, y, 0.0f, 1.0f, color, 0, u, v};
}

// Calls back for every piece part of the source rectangle, row band by row
// band, with its place relative to the rectangle's corner.
template <typename F>
void ForEachPart(const TexturePieceGrid& grid, const Rect& sourceRect, F&& part)
{
    const int right = sourceRect.mX + sourceRect.mWidth;
    const int bottom = sourceRect.mY + sourceRect.mHeight;
    // Each band's height is the height of the last part found in it, since GetPieceAt cuts every
    // part to its piece. With 64-texel pieces and a source starting at y 60, the first band is 4
    // rows tall and the next one starts at 64.
    for (int sy = sourceRect.mY; sy < bottom;) {
        int bandHeight = 0;
        for (int sx = sourceRect.mX; sx < right;) {
            // Both start as the rest of the rectangle, and GetPieceAt shrinks them to what lies in
            // the piece at (sx, sy).
            int w = right - sx;
            int h = bottom - sy;
            float uLeft, vTop, uRight, vBottom;
            DeviceTexture* texture = grid.GetPieceAt(sx, sy, &w, &h, &uLeft, &vTop, &uRight, &vBottom);
            // This ends the whole walk, not just the row, so parts after the first one outside the
            // grid are never drawn.
            if (!texture || w <= 0 || h <= 0)
                return; // outside the image
            part(texture, float(sx - sourceRect.mX), float(sy - sourceRect.mY), float(w), float(h), uLeft, vTop,
                 uRight, vBottom);
            sx += w;
            bandHeight = h;
        }
        // An empty or zero-width rectangle leaves bandHeight at 0, and stopping here keeps sy from
        // looping without moving.
        if (bandHeight <= 0)
            return;
        sy += bandHeight;
    }
}

} // namespace

void TexturePieceGrid::Blt(D3DInterface* device, float x, float y, const Rect& sourceRect, uint32_t color)
{
    ForEachPart(*this, sourceRect,
                [&](DeviceTexture* texture, float left, float top, float w, float h, float uLeft, float vTop,
                    float uRight, float vBottom) {
                    // The half-texel shift lines texel centres up with pixel centres, as Direct3D
                    // 9 screen vertices need.
                    const float X = x + left - 0.5f;
                    const float Y = y + top - 0.5f;
                    // The corners go top-left, bottom-left, top-right, bottom-right, the order a
                    // four-vertex triangle strip needs to cover the quad.
                    const ScreenVertex quad[4] = {
                        Vertex(X, Y, color, uLeft, vTop), Vertex(X, Y + h, color, uLeft, vBottom),
                        Vertex(X + w, Y, color, uRight, vTop), Vertex(X + w, Y + h, color, uRight, vBottom)};
                    // If the texture cannot be set, only this part is skipped; the walk goes on to
                    // the next one.
                    if (!device->SetTexture(texture, "SetTexture gTexture"))
                        return;
                    device->DrawPrimitive(PrimitiveType::TriangleStrip, quad, 4, "DrawPrimitive (Tri) 1");
                });
}

void TexturePieceGrid::BltTransformed(D3DInterface* device, const Matrix3x3& matrix, const Rect& sourceRect,
                                      uint32_t color, const Rect* clipRect, float x, float y, bool centred)
{
    // Centred, the corners are placed around the rectangle's middle, so the matrix turns about it:
    // a 100 x 40 rectangle starts at (-50, -20). Uncentred, the half-texel shift is applied
    // instead.
    const float originX = centred ? -float(sourceRect.mWidth) / 2.0f : 0.0f;
    const float originY = centred ? -float(sourceRect.mHeight) / 2.0f : 0.0f;
    const float adjust = centred ? 0.0f : 0.5f;
    ForEachPart(*this, sourceRect,
                [&](DeviceTexture* texture, float left, float top, float w, float h, float uLeft, float vTop,
                    float uRight, float vBottom) {
                    const float l = originX + left, t = originY + top;
                    auto corner = [&](float px, float py, float u, float v) {
                        FPoint p = matrix.TransformPoint(FPoint(px, py));
                        return Vertex(p.mX + x - adjust, p.mY + y - adjust, color, u, v);
                    };
                    const ScreenVertex quad[4] = {corner(l, t, uLeft, vTop), corner(l, t + h, uLeft, vBottom),
                                                  corner(l + w, t, uRight, vTop),
                                                  corner(l + w, t + h, uRight, vBottom)};
                    if (!device->SetTexture(texture, "SetTexture gTexture"))
                        return;
                    // The clip's right and bottom edges are exclusive. A quad wholly inside is
                    // drawn as a strip, and any corner outside sends it to the clipper.
                    if (clipRect) {
                        const float cl = float(clipRect->mX), ct = float(clipRect->mY);
                        const float cr = cl + float(clipRect->mWidth), cb = ct + float(clipRect->mHeight);
                        bool outside = false;
                        for (const ScreenVertex& v : quad)
                            if (v.x < cl || v.x >= cr || v.y < ct || v.y >= cb)
                                outside = true;
                        if (outside) {
                            // The polygon goes 0, 1, 3, 2 so that it runs round the quad's edge,
                            // which the strip order does not. The clipper gets the device, and
                            // nothing more is drawn here for this part.
                            VertexList polygon;
                            polygon.Add(quad[0]);
                            polygon.Add(quad[1]);
                            polygon.Add(quad[3]);
                            polygon.Add(quad[2]);
                            ClipPolygonToRect(device, *clipRect, polygon);
                            return;
                        }
                    }
                    device->DrawPrimitive(PrimitiveType::TriangleStrip, quad, 4, "DrawPrimitive (Tri) 3");
                });
}

void TexturePieceGrid::BltTriangles(D3DInterface* device, const TriVertex (*triangles)[3], int count,
                                    uint32_t color, float x, float y)
{
    // Nothing is drawn for a null or empty triangle list or a grid without pieces.
    if (count <= 0 || !triangles || mPieces.empty())
        return;
    auto toVertex = [&](const TriVertex& t) {
        // Triangle u and v span the whole image as 0 to 1, and are scaled into regular-piece
        // units. With mExtentU 2.5, u 0.5 becomes 1.25, a quarter into the second column. A vertex
        // colour of 0 takes the call's colour.
        return Vertex(x + t.x, y + t.y, t.color != 0 ? t.color : color, t.u * mExtentU, t.v * mExtentV);
    };

    // The image lies inside piece 0, so every triangle uses that one texture and is drawn in
    // batches without clipping.
    if (mExtentU <= 1.0f && mExtentV <= 1.0f) {
        if (!device->SetTexture(mPieces[0].mTexture.get(), "SetTexture gTexture"))
            return;
        std::vector<ScreenVertex> batch;
        batch.reserve(size_t(std::min(count, kTrianglesPerDraw)) * 3);
        for (int first = 0; first < count; first += kTrianglesPerDraw) {
            const int n = std::min(kTrianglesPerDraw, count - first);
            batch.clear();
            for (int i = first; i < first + n; ++i)
                for (int k = 0; k < 3; ++k)
                    batch.push_back(toVertex(triangles[i][k]));
            device->DrawPrimitive(PrimitiveType::TriangleList, batch.data(), int(batch.size()),
                                  "DrawPrimitive (TriList)");
        }
        return;
    }

    for (int i = 0; i < count; ++i) {
        ScreenVertex corners[3];
        // The bounds start at the opposite extremes so that the three corners narrow them.
        float minU = mExtentU, minV = mExtentV, maxU = 0.0f, maxV = 0.0f;
        for (int k = 0; k < 3; ++k) {
            corners[k] = toVertex(triangles[i][k]);
            minU = std::min(minU, corners[k].u);
            minV = std::min(minV, corners[k].v);
            maxU = std::max(maxU, corners[k].u);
            maxV = std::max(maxV, corners[k].v);
        }
        // These are the pieces under the triangle's texture bounding box, clamped to the grid.
        // minU 0.3 and maxU 1.0 give columns 0 to 0, because ceil(1.0) - 1 is 0.
        const int firstColumn = std::clamp(int(std::floor(minU)), 0, mColumns - 1);
        const int lastColumn = std::clamp(int(std::ceil(maxU)) - 1, 0, mColumns - 1);
        const int firstRow = std::clamp(int(std::floor(minV)), 0, mRows - 1);
        const int lastRow = std::clamp(int(std::ceil(maxV)) - 1, 0, mRows - 1);
        for (int row = firstRow; row <= lastRow; ++row) {
            for (int column = firstColumn; column <= lastColumn; ++column) {
                const TexturePiece* piece = PieceAt(column, row);
                VertexList list;
                for (const ScreenVertex& corner : corners) {
                    ScreenVertex v = corner;
                    // Shifts the vertex into the piece's own 0-to-1 range. The last column's
                    // texture is narrower, so with 64-texel regular pieces and a 32-texel last
                    // piece, u 0.25 (16 texels) becomes 0.5.
                    v.u -= float(column);
                    v.v -= float(row);
                    // The last row and column have smaller textures.
                    if (row == mRows - 1)
                        v.v *= float(mPieceHeight) / float(piece->mHeight);
                    if (column == mColumns - 1)
                        v.u *= float(mPieceWidth) / float(piece->mWidth);
                    list.Add(v);
                }
                ClipToUnitTexture(list);
                // Fewer than three vertices left means the triangle misses this piece. The clipped
                // polygon is drawn as a fan from its first vertex.
                if (list.Size() > 2) {
                    // A texture that cannot be set skips only this piece.
                    if (!device->SetTexture(piece->mTexture.get(), "SetTexture gTexture"))
                        continue;
                    device->DrawPrimitive(PrimitiveType::TriangleFan, list.Data(), list.Size(),
                                          "DrawPrimitive (Tri) 4");
                }
            }
        }
    }
}

} // namespace Jorl
