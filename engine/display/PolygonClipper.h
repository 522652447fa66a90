#pragma once
// Polygon clipping for the 3-D device, one edge at a time: quads and
// polygons against a clip rectangle, textured triangles against the unit
// texture square of a piece.
#include "engine/display/D3DInterface.h"

#include <vector>

namespace Jorl {

// A growable list of vertices that keeps up to 100 in place.
class VertexList {
public:
    static constexpr int kInPlace = 100;

    VertexList() = default;
    VertexList(const VertexList& other);
    VertexList& operator=(const VertexList& other);

    void Add(const ScreenVertex& vertex);
    void Clear() { mCount = 0; }
    int Size() const { return mCount; }
    ScreenVertex* Data() { return mHeap.empty() ? mInPlace : mHeap.data(); }
    const ScreenVertex* Data() const { return mHeap.empty() ? mInPlace : mHeap.data(); }
    ScreenVertex& operator[](int i) { return Data()[i]; }
    const ScreenVertex& operator[](int i) const { return Data()[i]; }

private:
    ScreenVertex mInPlace[kInPlace];
    std::vector<ScreenVertex> mHeap; // holds everything once the list outgrew its place
    int mCount = 0;
};

enum VertexComponentIndex { COMPONENT_X = 0, COMPONENT_Y = 1, COMPONENT_Z = 2, COMPONENT_U = 3, COMPONENT_V = 4 };

float VertexComponent(const ScreenVertex& vertex, int component);
// Position and texture coordinates at t between the two; colours too when
// they differ; the rest from the first.
ScreenVertex InterpolateVertex(const ScreenVertex& from, const ScreenVertex& to, float t);
// One pass: keeps the part where the component is >= bound (Min) or
// < bound (Max). The output is emptied first.
void ClipPolygonAgainstMin(int component, float bound, const VertexList& in, VertexList& out);
void ClipPolygonAgainstMax(int component, float bound, const VertexList& in, VertexList& out);
// Clips to 0 <= u < 1, 0 <= v < 1.
void ClipToUnitTexture(VertexList& list);
// Clips to the rectangle and draws what is left as a triangle fan.
void ClipPolygonToRect(D3DInterface* device, const Rect& clipRect, VertexList& list);

} // namespace Jorl
