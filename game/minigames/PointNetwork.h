#pragma once
// Points joined by segments, for the puzzles whose pieces lay a track or a
// pipe: the end of a new segment joins an existing point within the match
// radius, so pieces that meet (or nearly meet) link up.
#include <vector>

class PointNetwork {
public:
    struct Point {
        float x, y;
    };

    explicit PointNetwork(float matchRadius) : mMatchRadius(matchRadius) {}

    void Clear();
    // Each end becomes the point closer to it than the match radius (the
    // last such in the list) or, when there is none, a new point: the first
    // end's before the second's. The two points are linked both ways.
    void AddSegment(float x1, float y1, float x2, float y2);
    // The point nearest to (x, y) and closer than 1000, the earlier on a
    // tie; -1 when there is none.
    int FindNearest(float x, float y) const;

    float mMatchRadius;
    std::vector<Point> mPoints;
    // For each point, the points it is linked to, in the order the links
    // were made.
    std::vector<std::vector<int>> mLinks;

private:
    int Match(float x, float y) const;
};
