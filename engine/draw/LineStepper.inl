// The shared stepper of the one-pixel lines (included by Lines.h).
#include <algorithm>
#include <cmath>
#include <utility>

namespace Jorl::Draw {

// Bresenham along the major axis with error terms from the doubles, an
// optional correction for a fractional start, and a guard that ends the
// line where a diagonal step would leave the end points' bounding box.
template <typename Plot>
void StepLine(double x1, double y1, double x2, double y2, bool corrected, Plot&& plot)
{
    const double minX = std::min(x1, x2), maxX = std::max(x1, x2);
    const double minY = std::min(y1, y2), maxY = std::max(y1, y2);
    double dx = x2 - x1, dy = y2 - y1;
    auto outside = [&](int column, int row) {
        return column < minX || row < minY || column > maxX || row > maxY;
    };
    if (std::fabs(dx) > std::fabs(dy)) {
        if (dx < 0) {
            dx = -dx;
            dy = -dy;
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        int rowStep = 1;
        if (dy < 0) {
            dy = -dy;
            rowStep = -1;
        }
        plot(Trunc(x1), Trunc(y1));
        int column = Trunc(x1) + 1, row = Trunc(y1);
        int error = Trunc(2 * dy - dx);
        const int diagonal = Trunc((dy - dx) * 2);
        const int straight = Trunc(2 * dy);
        if (corrected)
            error = Trunc(straight * (y1 - Trunc(y1)) + error);
        while (double(column) <= x2) {
            if (error > 0) {
                error += diagonal;
                row += rowStep;
                if (outside(column, row))
                    return;
            } else {
                error += straight;
            }
            plot(column, row);
            ++column;
        }
        return;
    }
    if (dy < 0) {
        dx = -dx;
        dy = -dy;
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    int columnStep = 1;
    if (dx < 0) {
        dx = -dx;
        columnStep = -1;
    }
    plot(Trunc(x1), Trunc(y1));
    int column = Trunc(x1), row = Trunc(y1 + 1.0);
    int error = Trunc(2 * dx - dy);
    const int diagonal = Trunc((dx - dy) * 2);
    const int straight = Trunc(2 * dx);
    if (corrected)
        error = Trunc(straight * (x1 - Trunc(x1)) + error);
    while (double(row) <= y2) {
        if (error > 0) {
            error += diagonal;
            column += columnStep;
            if (outside(column, row))
                return;
        } else {
            error += straight;
        }
        plot(column, row);
        ++row;
    }
}

} // namespace Jorl::Draw
