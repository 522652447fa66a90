// The players menu with a long list: a frame draws the lines that can be
// seen and no other, and what it shows is what drawing every line shows;
// the pointer's events leave every line as handing them to every line
// would.
#include "FrontEndFixture.h"

#include "engine/font/ImageFont.h"
#include "engine/image/Graphics.h"
#include "engine/image/MemoryImage.h"
#include "game/app/Fonts.h"
#include "game/profile/ProfileManager.h"
#include "game/ui/ImageButton.h"
#include "game/ui/ProfilesMenu.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using FrontEndTest::FrontEnd;
using FrontEndTest::StartList;

// The medium font, counting the strings it draws.
class CountingFont : public Jorl::ImageFont {
public:
    explicit CountingFont(const Jorl::ImageFont& font) : ImageFont(font) {}
    void DrawString(Jorl::Graphics* g, int x, int y, const std::wstring& text, const Jorl::Color& color,
                    const Jorl::Rect& clip) override
    {
        ++mDrawn;
        ImageFont::DrawString(g, x, y, text, color, clip);
    }
    int mDrawn = 0;
};

// The menu opened, as the main menu's change-player button opens it, on
// that many players held by the profile manager (the current one first).
ProfilesMenu* OpenOn(FrontEnd& front, int players)
{
    std::vector<PlayerListEntry>& held = ProfileManager::GetInstance()->mPlayers;
    held.resize(1);
    for (int n = 1; n < players; ++n) {
        PlayerListEntry& player = held.emplace_back();
        player.mName = L"Player" + std::to_wstring(n);
        player.mNumber = n;
    }
    ProfilesMenu* menu = front.OpenFromMainMenu(MainMenu::BUTTON_CHANGE_PLAYER, &Controller::mProfilesMenu);
    EXPECT_EQ(int(menu->mButtons.size()), ProfilesMenu::FIRST_PLAYER_LINE + players);
    return menu;
}

// The menu drawn on a canvas of that height, moved down by `shift`.
void DrawMenu(ProfilesMenu* menu, Jorl::MemoryImage& canvas, int height, int shift)
{
    canvas.CreateEmpty(1024, height);
    Jorl::Graphics g(&canvas);
    g.Translate(0, shift);
    menu->Draw(&g);
}

TEST(ProfilesMenuDrawTest, AFrameDrawsOnlyTheLinesInView)
{
    FrontEnd front(StartList::Players, {"Anna"});
    front.ToMainMenu();
    Jorl::ImageFont* medium = gMediumFont;
    ASSERT_NE(medium, nullptr);
    CountingFont counting(*medium);
    std::vector<int> drawn;
    for (int players : {30, 1000}) {
        ProfilesMenu* menu = OpenOn(front, players);
        gMediumFont = &counting;
        counting.mDrawn = 0;
        Jorl::MemoryImage canvas;
        DrawMenu(menu, canvas, 768, 0);
        gMediumFont = medium;
        drawn.push_back(counting.mDrawn);
        front.Click(5, 5); // closes it
        front.ControllerUpdates(51);
    }
    // Some 16 lines fit on the canvas, whatever the list's length.
    EXPECT_EQ(drawn[1], drawn[0]);
    EXPECT_GE(drawn[0], 16);
    EXPECT_LT(drawn[0], 30);
}

// Each frame beside the same drawing on a canvas reaching far past it on
// both sides, where every line near its edges is drawn whole: the rows they
// share are the same, for a short list and a long one as they open, and
// deep down the long list, with a line selected there, at every shift of a
// line's period (line edges crossing the canvas's top and bottom at every
// row). (The window itself stays inside the canvas or wholly off it: its
// smoothly stretched pieces are sampled from where the clip cuts them.)
TEST(ProfilesMenuDrawTest, WhatAFrameShowsIsWhatDrawingEveryLineShows)
{
    FrontEnd front(StartList::Players, {"Anna"});
    front.ToMainMenu();
    constexpr int kMargin = 200;
    // Line 600 at the canvas's top.
    const int deep = -(40 * 600 + 150);
    std::vector<int> period;
    for (int shift = deep; shift > deep - 40; --shift)
        period.push_back(shift);
    const struct {
        int players;
        int selected;
        std::vector<int> shifts;
    } cases[] = {
        {3, 1, {0}},
        {1000, 0, {0}},
        {1000, 600, period},
    };
    for (const auto& c : cases) {
        ProfilesMenu* menu = OpenOn(front, c.players);
        menu->mSelected = c.selected;
        for (int shift : c.shifts) {
            SCOPED_TRACE(std::to_string(c.players) + " players, shifted " + std::to_string(shift));
            Jorl::MemoryImage frame, whole;
            DrawMenu(menu, frame, 768, shift);
            DrawMenu(menu, whole, 768 + 2 * kMargin, shift + kMargin);
            int differing = 0, firstX = -1, firstY = -1;
            for (int y = 0; y < 768; ++y)
                for (int x = 0; x < 1024; ++x)
                    if (FrontEndTest::PixelAt(frame, x, y) != FrontEndTest::PixelAt(whole, x, y + kMargin) &&
                        differing++ == 0)
                        firstX = x, firstY = y;
            EXPECT_EQ(differing, 0) << "the first at " << firstX << ", " << firstY;
        }
        front.Click(5, 5);
        front.ControllerUpdates(51);
    }
}

// Moves, presses, drags and releases all over a list that runs past the
// window and the screen, pressed lines dragged off and released elsewhere
// (a drag does not reach the menu): after
// each event every line is as the buttons' rules, applied to every line,
// leave it (a line the pointer left is no longer lit, however far down),
// and a press selects the line it lands on.
TEST(ProfilesMenuInputTest, PointerEventsLeaveEveryLineAsTheRulesDo)
{
    FrontEnd front(StartList::Players, {"Anna"});
    front.ToMainMenu();
    constexpr int kPlayers = 40;
    ProfilesMenu* menu = OpenOn(front, kPlayers);
    auto line = [&](int i) { return menu->mButtons[size_t(ProfilesMenu::FIRST_PLAYER_LINE + i)]; };
    std::vector<int> expected(kPlayers, ImageButton::STATE_NORMAL);
    int expectedSelected = menu->mSelected;
    enum Kind { MOVE, PRESS, DRAG, RELEASE };
    auto moveTo = [&](int x, int y) {
        for (int i = 0; i < kPlayers; ++i) {
            int& state = expected[size_t(i)];
            if (!line(i)->Contains(x, y))
                state = ImageButton::STATE_NORMAL;
            else if (state == ImageButton::STATE_NORMAL)
                state = ImageButton::STATE_HOVERED;
        }
    };
    // A press moves the pointer there first; after a release the pointer
    // is moved to where it was let go.
    auto model = [&](Kind kind, int x, int y) {
        if (kind == MOVE || kind == PRESS)
            moveTo(x, y);
        for (int i = 0; i < kPlayers; ++i) {
            int& state = expected[size_t(i)];
            const bool on = line(i)->Contains(x, y);
            if (kind == PRESS && on) {
                state = ImageButton::STATE_PRESSED;
                expectedSelected = i;
            }
            if (kind == RELEASE && state == ImageButton::STATE_PRESSED)
                state = on ? ImageButton::STATE_HOVERED : ImageButton::STATE_NORMAL;
        }
        if (kind == RELEASE)
            moveTo(x, y);
    };

    // Presses stay on the window above its buttons (elsewhere they would
    // close it or act); moves and releases go anywhere on the screen.
    const int left = int(line(0)->mX);
    uint32_t seed = 7;
    auto next = [&](int below) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % uint32_t(below));
    };
    int pressed = 0;
    bool down = false;
    for (int event = 0; event < 400; ++event) {
        const Kind kind = Kind(next(2) + (down ? 2 : 0));
        down = kind == PRESS || kind == DRAG;
        int x = next(1024), y = next(768);
        if (kind == PRESS) {
            x = left - 10 + next(340);
            y = 150 + next(365);
        }
        SCOPED_TRACE("event " + std::to_string(event) + " (" + std::to_string(int(kind)) + ") at " +
                     std::to_string(x) + ", " + std::to_string(y));
        switch (kind) {
        case MOVE: front.Move(x, y); break;
        case PRESS: front.Press(x, y); break;
        case DRAG: front.Move(x, y); break;
        case RELEASE: front.Release(x, y); break;
        }
        model(kind, x, y);
        ASSERT_EQ(menu->mState, MENU_SHOWN);
        for (int i = 0; i < kPlayers; ++i)
            ASSERT_EQ(line(i)->mState, expected[size_t(i)]) << "line " << i;
        ASSERT_EQ(menu->mSelected, expectedSelected);
        pressed += kind == PRESS && line(expectedSelected)->Contains(x, y);
    }
    EXPECT_GT(pressed, 20) << "many presses land on lines";
}

} // namespace
