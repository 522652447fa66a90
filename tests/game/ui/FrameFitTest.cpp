// The frames the game draws around its boxes and panels, with the sample
// game's frame pieces, at every size the game draws them: each rail lies
// against the box along its whole side, left and right alike, top and
// bottom alike, and each corner closes the meeting of its two rails.
#include "UiTestSupport.h"

#include "engine/display/DDImage.h"
#include "engine/image/Graphics.h"
#include "engine/image/ImageLib.h"
#include "engine/image/MemoryImage.h"
#include "engine/platform/headless/HeadlessBackend.h"
#include "game/minigames/CreateMiniGame.h"
#include "game/minigames/MiniGameBase.h"
#include "game/ui/BoxFrame.h"
#include "game/ui/Tutorial.h"
#include "tests/game/program/GameTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using GameTest::StartFolder;
using GameTest::TestGameApp;

// Room around the box for the frame, which reaches 30 pixels out.
constexpr int kMargin = 60;

enum class Kind { Box, Panel };

struct FrameCase {
    std::string name;
    Kind kind;
    int width, height;
};

class FrameFitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mStart.LinkGeneratedData("border");
        mApp = std::make_unique<TestGameApp>(std::make_unique<Jorl::Platform::HeadlessBackend>());
        mApp->Init();
        for (const char* path : {"data/border/corner", "data/border/tile_h", "data/border/tile_v",
                                 "data/border/mg/corner"})
            mPieces.emplace_back(mApp->GetImage(path, true));
        for (const auto& piece : mPieces)
            ASSERT_NE(piece, nullptr);
    }

    // The frame alone on a clear canvas, the box at (kMargin, kMargin).
    std::unique_ptr<Jorl::MemoryImage> Draw(const FrameCase& c)
    {
        auto canvas = std::make_unique<Jorl::MemoryImage>();
        canvas->CreateEmpty(c.width + 2 * kMargin, c.height + 2 * kMargin);
        Jorl::Graphics g(canvas.get());
        g.SetClipRect(0, 0, canvas->GetWidth(), canvas->GetHeight());
        g.SetColor(Jorl::Color(255, 255, 255, 255));
        g.SetTintImages(true);
        if (c.kind == Kind::Panel)
            DrawPanelFrame(&g, kMargin, kMargin, c.width, c.height, mPieces[0].get(), mPieces[1].get(),
                           mPieces[2].get());
        else
            DrawBoxFrame(&g, kMargin, kMargin, c.width, c.height, mPieces[3].get(), mPieces[1].get(),
                         mPieces[2].get());
        if (const char* out = std::getenv("JORL_TEST_TMP")) {
            std::filesystem::create_directories(out);
            ImageLib::Image picture;
            if (picture.Allocate(canvas->GetWidth(), canvas->GetHeight())) {
                std::copy(canvas->GetPixels(), canvas->GetPixels() + size_t(canvas->mWidth) * size_t(canvas->mHeight),
                          picture.GetBits());
                ImageLib::WritePNG(std::string(out) + "/frame-" + c.name + ".png", picture);
            }
        }
        return canvas;
    }

    // Every size the game frames: its windows, its tips and message, and
    // each puzzle's panel and help.
    std::vector<FrameCase> Cases()
    {
        std::vector<FrameCase> cases = {
            {"options-and-players", Kind::Panel, 542, 475},
            {"credits", Kind::Panel, 800, 600},
            {"tip", Kind::Box, Tutorial::kWindowWidth, Tutorial::kWindowHeight},
            {"placeholder-help", Kind::Box, 480, 360},
        };
        for (const MiniGameKind& kind : MiniGameKinds()) {
            std::unique_ptr<MiniGameBase> game(CreateMiniGame(kind.key, L""));
            if (!game)
                continue;
            const std::string name(kind.key, kind.key + std::wcslen(kind.key));
            cases.push_back({name, Kind::Panel, game->mPlayRect.width, game->mPlayRect.height});
            cases.push_back({name + "-help", Kind::Box, game->mHelpRect.width, game->mHelpRect.height});
        }
        return cases;
    }

    StartFolder mStart;
    std::unique_ptr<TestGameApp> mApp;
    std::vector<std::unique_ptr<Jorl::DDImage>> mPieces;
};

bool Solid(Jorl::MemoryImage& image, int x, int y)
{
    return (UiTest::PixelAt(&image, x, y) >> 24) >= 0x80;
}

// How many solid pixels follow each other from (x, y) one step (dx, dy)
// at a time.
int SolidRun(Jorl::MemoryImage& image, int x, int y, int dx, int dy)
{
    int n = 0;
    while (x >= 0 && y >= 0 && x < image.GetWidth() && y < image.GetHeight() && Solid(image, x, y)) {
        ++n;
        x += dx;
        y += dy;
    }
    return n;
}

TEST_F(FrameFitTest, EveryRailLiesAgainstItsBoxAndEveryCornerClosesItsRails)
{
    for (const FrameCase& c : Cases()) {
        SCOPED_TRACE(c.name + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
        auto canvas = Draw(c);
        Jorl::MemoryImage& image = *canvas;
        const int left = kMargin, top = kMargin, right = kMargin + c.width, bottom = kMargin + c.height;

        // Along each side, at a quarter, the middle and three quarters: the
        // rail starts at the box's edge, at most overlapping it a little,
        // runs outwards, and is as thick as the one across from it.
        int thickness[4] = {};
        for (int q = 1; q <= 3; ++q) {
            const int x = left + c.width * q / 4, y = top + c.height * q / 4;
            const int outside[4] = {SolidRun(image, left - 1, y, -1, 0), SolidRun(image, right, y, 1, 0),
                                    SolidRun(image, x, top - 1, 0, -1), SolidRun(image, x, bottom, 0, 1)};
            const int inside[4] = {SolidRun(image, left, y, 1, 0), SolidRun(image, right - 1, y, -1, 0),
                                   SolidRun(image, x, top, 0, 1), SolidRun(image, x, bottom - 1, 0, -1)};
            const char* sides[4] = {"left", "right", "top", "bottom"};
            for (int s = 0; s < 4; ++s) {
                EXPECT_GE(outside[s], 8) << sides[s] << " rail at quarter " << q;
                EXPECT_LE(inside[s], 4) << sides[s] << " rail at quarter " << q << " covers the box";
                EXPECT_LE(outside[s] + inside[s], 20) << sides[s] << " rail at quarter " << q << " stands out";
                if (q == 2)
                    thickness[s] = outside[s];
            }
            EXPECT_NEAR(outside[0] + inside[0], outside[1] + inside[1], 1) << "left and right at quarter " << q;
            EXPECT_NEAR(outside[2] + inside[2], outside[3] + inside[3], 1) << "top and bottom at quarter " << q;
        }

        // Each corner covers the square where its rails meet, but for its
        // rounded outer third.
        const int across = std::min(thickness[0], thickness[1]), down = std::min(thickness[2], thickness[3]);
        for (int corner = 0; corner < 4; ++corner) {
            const bool east = corner & 1, south = corner & 2;
            int open = 0;
            for (int j = 1; j <= down; ++j)
                for (int i = 1; i <= across; ++i) {
                    if (i * 3 > across * 2 && j * 3 > down * 2)
                        continue;
                    const int x = east ? right - 1 + i : left - i;
                    const int y = south ? bottom - 1 + j : top - j;
                    open += Solid(image, x, y) ? 0 : 1;
                }
            EXPECT_EQ(open, 0) << "corner " << (south ? "bottom " : "top ") << (east ? "right" : "left");
        }
    }
}

} // namespace
