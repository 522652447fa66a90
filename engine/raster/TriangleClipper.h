#pragma once
// Clipping one triangle to a closed rectangle, one bound at a time
// (Sutherland-Hodgman). A vertex on a bound is inside. Vertex lists are
// null-terminated lists of pointers; the vertices that clipping creates come
// from a pool that each clip starts afresh.
#include "engine/raster/TriVertex.h"

namespace Jorl {

inline constexpr int kClipListSize = 64;

struct ClipVertexPool {
    TriVertex vertices[kClipListSize];
    int used = 0;
};

using ClipVertexList = const TriVertex* [kClipListSize + 1];

// The new vertex where the edge from inside to outside meets the bound:
// position and texture position interpolated in double precision, colour
// channels truncated toward zero. The coordinate on the bound is computed
// like the others, not set to it.
void IntersectAtX(TriVertex& made, const TriVertex& inside, const TriVertex& outside, float bound);
void IntersectAtY(TriVertex& made, const TriVertex& inside, const TriVertex& outside, float bound);

// Each returns the number of vertices written to `out`.
int ClipAgainstLeft(ClipVertexPool& pool, const ClipVertexList& in, ClipVertexList& out, float left);
int ClipAgainstRight(ClipVertexPool& pool, const ClipVertexList& in, ClipVertexList& out, float right);
int ClipAgainstTop(ClipVertexPool& pool, const ClipVertexList& in, ClipVertexList& out, float top);
int ClipAgainstBottom(ClipVertexPool& pool, const ClipVertexList& in, ClipVertexList& out, float bottom);

// The polygon left of the triangle inside left <= x <= right and
// top <= y <= bottom: its vertex count (0, or 3 to 7) and the list in `out`.
int ClipTriangleToRect(ClipVertexPool& pool, ClipVertexList& out, const ClipVertexList& triangle, float left,
                       float right, float top, float bottom);

} // namespace Jorl
