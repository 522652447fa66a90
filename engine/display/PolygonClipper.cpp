/*
 * Clips polygons held in a VertexList against one axis-aligned bound per pass, keeping the
 * vertices on the kept side and adding the points where edges cross the bound. A VertexList keeps
 * its vertices in a fixed in-place buffer until it outgrows it. Each pass reads one list and
 * refills another, so the four-pass clips alternate between the caller's list and a local one and
 * end with the result back in the caller's list. ClipPolygonToRect then draws that result as a
 * triangle fan.
 */
#include "engine/display/PolygonClipper.h"

#include <algorithm>

namespace Jorl {

VertexList::VertexList(const VertexList& other)
{
    *this = other;
}

VertexList& VertexList::operator=(const VertexList& other)
{
    if (this == &other)
        return *this;
    // Clearing the heap first makes Data() point at the in-place buffer whenever the copy has no
    // more than kInPlace vertices.
    mHeap.clear();
    if (other.mCount > kInPlace) {
        mHeap.reserve(size_t(other.mCount));
        mHeap.assign(other.Data(), other.Data() + other.mCount);
    } else {
        std::copy(other.Data(), other.Data() + other.mCount, mInPlace);
    }
    mCount = other.mCount;
    return *this;
}

void VertexList::Add(const ScreenVertex& vertex)
{
    // Once the heap holds anything it stays in use, even after Clear(), until an assignment clears
    // it.
    if (mHeap.empty() && mCount < kInPlace) {
        mInPlace[mCount++] = vertex;
        return;
    }
    if (mHeap.empty()) {
        mHeap.reserve(size_t(kInPlace) * 2);
        mHeap.assign(mInPlace, mInPlace + mCount);
    }
    // Clear() leaves the heap's old elements in place, so slots below its size are overwritten
    // rather than pushed.
    if (size_t(mCount) < mHeap.size()) {
        mHeap[size_t(mCount)] = vertex;
    } else {
        if (mHeap.size() == mHeap.capacity())
            mHeap.reserve(mHeap.capacity() * 2);
        mHeap.push_back(vertex);
    }
    ++mCount;
}

float VertexComponent(const ScreenVertex& vertex, int component)
{
    switch (component) {
    case COMPONENT_X: return vertex.x;
    case COMPONENT_Y: return vertex.y;
    case COMPONENT_Z: return vertex.z;
    case COMPONENT_U: return vertex.u;
    case COMPONENT_V: return vertex.v;
    default: return 0.0f;
    }
}

ScreenVertex InterpolateVertex(const ScreenVertex& from, const ScreenVertex& to, float t)
{
    ScreenVertex out = from;
    out.x = from.x + (to.x - from.x) * t;
    out.y = from.y + (to.y - from.y) * t;
    out.u = from.u + (to.u - from.u) * t;
    out.v = from.v + (to.v - from.v) * t;
    // Equal colours are kept exactly; otherwise each 8-bit channel is interpolated and truncated,
    // e.g. channel 10 to 20 at t 0.5 gives 15.
    if (from.diffuse != to.diffuse) {
        uint32_t packed = 0;
        for (int shift : {24, 16, 8, 0}) {
            int a = int((from.diffuse >> shift) & 255);
            int b = int((to.diffuse >> shift) & 255);
            int channel = int(float(a) + t * float(b - a));
            packed |= uint32_t(std::clamp(channel, 0, 255)) << shift;
        }
        out.diffuse = packed;
    }
    return out;
}

namespace {

template <bool kKeepAbove>
void ClipPass(int component, float bound, const VertexList& in, VertexList& out)
{
    // in and out must be different lists, because out is emptied before in is read.
    out.Clear();
    const int count = in.Size();
    if (count < 2)
        return;
    auto inside = [&](const ScreenVertex& v) {
        float c = VertexComponent(v, component);
        return kKeepAbove ? c >= bound : c < bound;
    };
    // Taking the last vertex as the first "previous" also clips the closing edge from the last
    // vertex back to the first.
    const ScreenVertex* previous = &in[count - 1];
    bool previousInside = inside(*previous);
    for (int i = 0; i < count; ++i) {
        const ScreenVertex& current = in[i];
        bool currentInside = inside(current);
        // The inside tests differ, so p and c differ and the division is defined; e.g. p = -2, c =
        // 2 and bound 0 give t = 0.5.
        if (previousInside != currentInside) {
            float p = VertexComponent(*previous, component);
            float c = VertexComponent(current, component);
            out.Add(InterpolateVertex(*previous, current, (bound - p) / (c - p)));
        }
        if (currentInside)
            out.Add(current);
        previous = &current;
        previousInside = currentInside;
    }
}

} // namespace

void ClipPolygonAgainstMin(int component, float bound, const VertexList& in, VertexList& out)
{
    ClipPass<true>(component, bound, in, out);
}

void ClipPolygonAgainstMax(int component, float bound, const VertexList& in, VertexList& out)
{
    ClipPass<false>(component, bound, in, out);
}

void ClipToUnitTexture(VertexList& list)
{
    // No pass reads the list it writes; the fourth pass leaves its result in list.
    VertexList other;
    ClipPolygonAgainstMin(COMPONENT_U, 0.0f, list, other);
    ClipPolygonAgainstMin(COMPONENT_V, 0.0f, other, list);
    ClipPolygonAgainstMax(COMPONENT_U, 1.0f, list, other);
    ClipPolygonAgainstMax(COMPONENT_V, 1.0f, other, list);
}

void ClipPolygonToRect(D3DInterface* device, const Rect& clipRect, VertexList& list)
{
    VertexList other;
    ClipPolygonAgainstMin(COMPONENT_X, float(clipRect.mX), list, other);
    ClipPolygonAgainstMin(COMPONENT_Y, float(clipRect.mY), other, list);
    ClipPolygonAgainstMax(COMPONENT_X, float(clipRect.mX + clipRect.mWidth), list, other);
    ClipPolygonAgainstMax(COMPONENT_Y, float(clipRect.mY + clipRect.mHeight), other, list);
    // Fewer than three vertices cannot form a triangle, so nothing is drawn.
    if (list.Size() > 2)
        device->DrawPrimitive(Platform::PrimitiveType::TriangleFan, list.Data(), list.Size(),
                              "DrawPrimitive (Tri) 2");
}

} // namespace Jorl
