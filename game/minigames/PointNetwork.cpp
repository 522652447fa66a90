/*
 * Builds an undirected graph of points out of segments, merging segment ends that fall within the
 * match radius, and answers nearest-point queries by scanning every point.
 */
#include "game/minigames/PointNetwork.h"

#include <cmath>

namespace {

float Distance(const PointNetwork::Point& p, float x, float y)
{
    return std::sqrt((p.x - x) * (p.x - x) + (p.y - y) * (p.y - y));
}

} // namespace

void PointNetwork::Clear()
{
    mPoints.clear();
    mLinks.clear();
}

int PointNetwork::Match(float x, float y) const
{
    int found = -1;
    for (size_t i = 0; i < mPoints.size(); ++i)
        if (Distance(mPoints[i], x, y) < mMatchRadius)
            found = int(i);
    return found;
}

void PointNetwork::AddSegment(float x1, float y1, float x2, float y2)
{
    // Both ends are matched before either new point is added, so two new ends closer than the
    // radius stay two separate points, and two ends that match one point link it to itself twice.
    int first = Match(x1, y1);
    int second = Match(x2, y2);
    if (first < 0) {
        first = int(mPoints.size());
        mPoints.push_back({x1, y1});
    }
    if (second < 0) {
        second = int(mPoints.size());
        mPoints.push_back({x2, y2});
    }
    mLinks.resize(mPoints.size());
    mLinks[size_t(first)].push_back(second);
    mLinks[size_t(second)].push_back(first);
}

int PointNetwork::FindNearest(float x, float y) const
{
    int nearest = -1;
    float best = 1000.0f;
    for (size_t i = 0; i < mPoints.size(); ++i) {
        const float d = Distance(mPoints[i], x, y);
        if (d < best) {
            best = d;
            nearest = int(i);
        }
    }
    return nearest;
}
