/*
 * Clips a triangle against a rectangle one bound per pass. Each pass walks the polygon's edges in
 * order, from the last vertex back to the first, keeping the inside vertices and adding a new one
 * where an edge crosses the bound. The new vertices come from the caller's pool, which
 * ClipTriangleToRect empties first and all four passes then share. The lists alternate between a
 * local scratch list and `out`, and a pass that leaves fewer than three vertices ends the clip
 * with 0.
 */
#include "engine/raster/TriangleClipper.h"

namespace Jorl {

namespace {

// t runs from the outside vertex (0) to the inside one (1): inside 10, outside 30 and t 0.25 give
// (10 - 30) * 0.25 + 30 = 25.
float Lerp(float inside, float outside, float t)
{
    return float((double(inside) - double(outside)) * double(t) + double(outside));
}

// Each of the four bytes is interpolated on its own and truncated; for t in 0..1 a channel stays
// in 0..255, so it never spills into the next byte.
uint32_t LerpColor(uint32_t inside, uint32_t outside, float t)
{
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const double o = double((outside >> shift) & 0xFF);
        const double i = double((inside >> shift) & 0xFF);
        result |= uint32_t(o + (i - o) * double(t)) << shift;
    }
    return result;
}

void Intersect(TriVertex& made, const TriVertex& inside, const TriVertex& outside, float t)
{
    made.x = Lerp(inside.x, outside.x, t);
    made.y = Lerp(inside.y, outside.y, t);
    made.u = Lerp(inside.u, outside.u, t);
    made.v = Lerp(inside.v, outside.v, t);
    made.color = LerpColor(inside.color, outside.color, t);
}

// The fraction is formed in double precision: in float, the distance
// between two far-apart vertices can overflow to infinity.
float Fraction(float bound, float inside, float outside)
{
    // Example: bound 0, inside x 10 and outside x -30 give 30 / 40 = 0.75, and Lerp then gives x =
    // 40 * 0.75 - 30 = 0.
    return float((double(bound) - double(outside)) / (double(inside) - double(outside)));
}

template <class IsOutside, class MakeVertex>
int ClipPass(ClipVertexPool& pool, const ClipVertexList& in, ClipVertexList& out, IsOutside isOutside,
             MakeVertex makeVertex)
{
    // A full output list drops further vertices, and a full pool makes none, so that crossing is
    // left out; out still gets its closing null, as the list has one slot more than kClipListSize.
    int count = 0;
    auto add = [&](const TriVertex* vertex) {
        if (count < kClipListSize)
            out[count++] = vertex;
    };
    auto made = [&](const TriVertex& inside, const TriVertex& outside) -> const TriVertex* {
        if (pool.used >= kClipListSize)
            return nullptr;
        TriVertex& vertex = pool.vertices[pool.used++];
        makeVertex(vertex, inside, outside);
        return &vertex;
    };
    int n = 0;
    while (n < kClipListSize && in[n])
        ++n;
    // Each edge runs from s to next. Both inside: keep s. Entering: only the crossing, made with
    // next as the inside end. Leaving: s, then the crossing. Both outside: nothing.
    for (int i = 0; i < n; ++i) {
        const TriVertex* s = in[i];
        const TriVertex* next = in[i + 1 < n ? i + 1 : 0];
        const bool sOut = isOutside(*s);
        const bool nextOut = isOutside(*next);
        if (!sOut && !nextOut) {
            add(s);
        } else if (sOut && !nextOut) {
            if (const TriVertex* v = made(*next, *s))
                add(v);
        } else if (!sOut) {
            add(s);
            if (const TriVertex* v = made(*s, *next))
                add(v);
        }
    }
    out[count] = nullptr;
    return count;
}

} // namespace

// The new corner lies on the bound itself: interpolated between far-apart
// corners its coordinate could miss it by a fraction of a pixel, and a
// corner a hair inside the clip's left or top edge left that edge's column
// or row undrawn.
void IntersectAtX(TriVertex& made, const TriVertex& inside, const TriVertex& outside, float bound)
{
    Intersect(made, inside, outside, Fraction(bound, inside.x, outside.x));
    made.x = bound;
}

void IntersectAtY(TriVertex& made, const TriVertex& inside, const TriVertex& outside, float bound)
{
    Intersect(made, inside, outside, Fraction(bound, inside.y, outside.y));
    made.y = bound;
}

// A coordinate that is not a number counts as inside, as the comparisons
// are written.
int ClipAgainstLeft(ClipVertexPool& pool, const ClipVertexList& in, ClipVertexList& out, float left)
{
    return ClipPass(
        pool, in, out, [&](const TriVertex& v) { return left > v.x; },
        [&](TriVertex& m, const TriVertex& i, const TriVertex& o) { IntersectAtX(m, i, o, left); });
}

int ClipAgainstRight(ClipVertexPool& pool, const ClipVertexList& in, ClipVertexList& out, float right)
{
    return ClipPass(
        pool, in, out, [&](const TriVertex& v) { return right < v.x; },
        [&](TriVertex& m, const TriVertex& i, const TriVertex& o) { IntersectAtX(m, i, o, right); });
}

int ClipAgainstTop(ClipVertexPool& pool, const ClipVertexList& in, ClipVertexList& out, float top)
{
    return ClipPass(
        pool, in, out, [&](const TriVertex& v) { return top > v.y; },
        [&](TriVertex& m, const TriVertex& i, const TriVertex& o) { IntersectAtY(m, i, o, top); });
}

int ClipAgainstBottom(ClipVertexPool& pool, const ClipVertexList& in, ClipVertexList& out, float bottom)
{
    return ClipPass(
        pool, in, out, [&](const TriVertex& v) { return bottom < v.y; },
        [&](TriVertex& m, const TriVertex& i, const TriVertex& o) { IntersectAtY(m, i, o, bottom); });
}

int ClipTriangleToRect(ClipVertexPool& pool, ClipVertexList& out, const ClipVertexList& triangle, float left,
                       float right, float top, float bottom)
{
    // Emptying the pool means the vertices made for the previous clip's result are overwritten as
    // this clip makes new ones.
    pool.used = 0;
    ClipVertexList scratch;
    if (ClipAgainstLeft(pool, triangle, scratch, left) < 3)
        return 0;
    if (ClipAgainstRight(pool, scratch, out, right) < 3)
        return 0;
    if (ClipAgainstTop(pool, out, scratch, top) < 3)
        return 0;
    const int n = ClipAgainstBottom(pool, scratch, out, bottom);
    return n < 3 ? 0 : n;
}

} // namespace Jorl
