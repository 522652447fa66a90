#pragma once

namespace Jorl {

struct Ratio {
    int mNumerator = 1;
    int mDenominator = 1;

    constexpr Ratio() = default;
    constexpr Ratio(int a, int b) { Set(a, b); }

    // Reduced by the greatest common divisor (Euclid on signed values, the
    // remainder taking the dividend's sign). (0, 0) has no divisor and is
    // kept as 0/0 rather than dividing by zero.
    constexpr void Set(int a, int b)
    {
        int d = a, c = b;
        while (c != 0) {
            int r = c == -1 ? 0 : d % c; // INT_MIN % -1 traps
            d = c;
            c = r;
        }
        if (d == 0) {
            mNumerator = a;
            mDenominator = b;
            return;
        }
        mNumerator = a / d;
        mDenominator = b / d;
    }

    constexpr bool operator==(const Ratio&) const = default;
};

} // namespace Jorl
