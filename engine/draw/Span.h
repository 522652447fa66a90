#pragma once

namespace Jorl {

// One horizontal run of pixels starting at (mX, mY), mWidth long.
struct Span {
    int mY = 0;
    int mX = 0;
    int mWidth = 0;
};

} // namespace Jorl
