#pragma once
// The pictures the dust, mote, ghost and weather effects load, made small
// and plain in the test's data folder, and the ghosts' masks: most a
// checkerboard of opaque cells, L35's mask sparse (three opaque pixels in
// 4096), L26's without any opaque pixel, CE05's missing.
#include "tests/game/scene/ScriptFixture.h"

#include "engine/image/ImageLib.h"
#include "engine/util/MersenneTwister.h"
#include "game/fx/FxImages.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace FxTest {

class AtmosphereFixture : public ScriptTest::ScriptFixture {
protected:
    using Pixel = std::function<uint32_t(int x, int y)>;

    void SetUp() override
    {
        ScriptFixture::SetUp();
        Picture("data/L09/dust1", 16, 16, Solid(0xFF806040u));
        Picture("data/L09/dust2", 16, 16, Solid(0xFF405080u));
        Picture("data/L09/particle", 4, 4, Solid(0xFFFFF080u));
        Picture("data/fx/mote", 16, 16, Solid(0xFF60C060u));
        Picture("data/fx/rain_drop", 3, 24, Solid(0xFF9090E0u));
        Picture("data/fx/snow2", 8, 8, Solid(0xFFFFFFFFu));
        Picture("data/fx/fog", 40, 40, Solid(0xFFB0B0B0u));
        Picture("data/fx/single_blue_star", 8, 8, Solid(0xFF3070F0u));
        const Pixel checker = [](int x, int y) { return ((x / 4 + y / 4) % 2) ? 0xFFFFFFFFu : 0u; };
        for (const char* mask : {"data/L10/mystic/ghost", "data/L32/ghost", "data/L22/ghost_mask"})
            Picture(mask, 24, 32, checker);
        Picture("data/L35/ghost_mask", 64, 64, [](int x, int y) {
            return (x == 3 && y == 60) || (x == 40 && y == 2) || (x == 63 && y == 63) ? 0x80FFFFFFu : 0u;
        });
        Picture("data/L26/ghost", 24, 32, Solid(0x00FFFFFFu));
        Jorl::SeedRandom(2024);
        std::srand(7);
    }
    void TearDown() override
    {
        FreeFxImages();
        ScriptFixture::TearDown();
    }

    static Pixel Solid(uint32_t argb)
    {
        return [argb](int, int) { return argb; };
    }
    void Picture(const std::string& path, int width, int height, const Pixel& pixel)
    {
        ImageLib::Image picture;
        ASSERT_TRUE(picture.Allocate(width, height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                picture.GetBits()[y * width + x] = pixel(x, y);
        std::filesystem::create_directories(std::filesystem::path(mFolder / path).parent_path());
        ASSERT_TRUE(ImageLib::WritePNG(mFolder / (path + ".png"), picture));
        mPictures[path] = {width, height, pixel};
    }
    // The opaque pixels of a mask written above.
    std::set<std::pair<int, int>> OpaquePixels(const std::string& path)
    {
        std::set<std::pair<int, int>> opaque;
        const auto& [width, height, pixel] = mPictures.at(path);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (pixel(x, y) >> 24)
                    opaque.insert({x, y});
        return opaque;
    }

    struct Written {
        int width, height;
        Pixel pixel;
    };
    std::map<std::string, Written> mPictures;
};

// Whether the process-wide generator has made exactly `draws` draws since it
// was where `twin` is now; moves both on.
inline bool DrewExactly(Jorl::MersenneTwister& twin, int draws)
{
    for (int i = 0; i < draws; ++i)
        twin.Next();
    return Jorl::RandomInt(1 << 30) == int(twin.NextInt(1 << 30));
}

} // namespace FxTest
