#pragma once
// The display's channel data for a layout, as the display device computes
// it: per channel its bit count, shift and clamp table.
#include <vector>

#include "engine/draw/PixelViews.h"

namespace Bench {

class ChannelTables {
public:
    ChannelTables(uint32_t redMask, uint32_t greenMask, uint32_t blueMask)
    {
        const uint32_t masks[3] = {redMask, greenMask, blueMask};
        Jorl::Draw::ChannelInfo info[3];
        for (int i = 0; i < 3; ++i) {
            const uint32_t bits = uint32_t(__builtin_popcount(masks[i]));
            const int max = (1 << bits) - 1;
            for (int v = 0; v <= 2 * max; ++v)
                mClamps[i].push_back(v < max ? v : max);
            info[i] = Jorl::Draw::ChannelInfo{bits, uint32_t(__builtin_ctz(masks[i])), mClamps[i].data(),
                                              int(mClamps[i].size()), true};
        }
        mChannels = Jorl::Draw::DisplayChannels{info[0], info[1], info[2]};
    }
    ChannelTables(const ChannelTables&) = delete;
    ChannelTables& operator=(const ChannelTables&) = delete;

    const Jorl::Draw::DisplayChannels& Get() const { return mChannels; }

private:
    std::vector<int> mClamps[3];
    Jorl::Draw::DisplayChannels mChannels;
};

} // namespace Bench
