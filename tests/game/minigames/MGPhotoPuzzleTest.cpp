// The photo buttons on the bench: the orders of the four picture buttons
// searched, each followed by the photo once the fades are over, the
// winning ones those with the light before the candy and the mouse before
// the dog; the hover and its sound, used buttons, the missing dog button,
// the saved line, the help and the skip, and the layers as drawn.
#include "tests/game/minigames/PuzzleBench.h"

#include "game/minigames/MGPhotoPuzzle.h"

#include <algorithm>

namespace {

using PuzzleTest::PuzzleBench;
using Photo = MGPhotoPuzzle;

constexpr int kPanelX = 112, kPanelY = 25;
constexpr int kSkipX = 512, kSkipY = 617;

class MGPhotoPuzzleTest : public PuzzleBench {
protected:
    Photo& Opened() { return Shown<Photo>(L"L08_PhotoPuzzle"); }
    Photo& Placed()
    {
        Photo& photo = Opened();
        Bring(L"DogButton", kPanelX + 400, kPanelY + 300);
        EXPECT_FALSE(photo.mButtonMissing);
        Sounds();
        return photo;
    }
    Photo& Puzzle_() { return dynamic_cast<Photo&>(Puzzle()); }
    // The button's middle on the canvas.
    void Centre(int button, int& x, int& y)
    {
        x = kPanelX + Puzzle_().mButtons[size_t(button)].mX + 35;
        y = kPanelY + Puzzle_().mButtons[size_t(button)].mY + 35;
    }
    // A move onto the button and a press, drawn as the game draws.
    void PressButton(int button)
    {
        int x = 0, y = 0;
        Centre(button, x, y);
        Move(x, y);
        Click(x, y);
    }
    // The same through the scene without a frame, for the search.
    void Tap(int button)
    {
        int x = 0, y = 0;
        Centre(button, x, y);
        Scene().MouseMove(x, y);
        Scene().MouseDown(x, y, false);
        Scene().MouseUp(x, y);
    }
    // The layers fully shown, as "0,1,...".
    std::string Shown_()
    {
        std::string shown;
        for (int i = 0; i < Photo::kLayers; ++i)
            if (Puzzle_().mLayers[size_t(i)].Shown())
                shown += (shown.empty() ? "" : ",") + std::to_string(i);
        return shown;
    }
};

// The start picture: LEDs, both shades, the plain face, the sitting cat.
constexpr const char kStart[] = "0,1,2,3,4,5,6,9";

TEST_F(MGPhotoPuzzleTest, TheSearchFindsTheOrdersThatWin)
{
    Placed();
    EXPECT_EQ(Shown_(), kStart);
    std::vector<int> order = {Photo::kLight, Photo::kCandy, Photo::kMouse, Photo::kDog};
    std::sort(order.begin(), order.end());
    std::vector<std::vector<int>> winning;
    do {
        for (int button : order) {
            Tap(button);
            UpdatesUndrawn(50);
        }
        Sounds();
        Tap(Photo::kPhoto);
        const std::vector<std::wstring> sounds = Sounds();
        if (Puzzle_().mCompleted) {
            winning.push_back(order);
            EXPECT_EQ(std::count(sounds.begin(), sounds.end(), L"MGPhotoPuzzle_BtnPhotoW"), 1);
            // A puzzle wins once: a new one, its button placed, for the next
            // order.
            UpdatesUntilClosed();
            Scene().UnloadMiniGame(L"L08_PhotoPuzzle");
            Placed();
        } else {
            EXPECT_EQ(std::count(sounds.begin(), sounds.end(), L"MGPhotoPuzzle_BtnPhotoF"), 1);
            UpdatesUndrawn(51);
        }
        ASSERT_EQ(Shown_(), kStart);
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(Wins(), int(winning.size()));
    ASSERT_EQ(winning.size(), 6u);
    for (const std::vector<int>& won : winning) {
        auto at = [&](int button) { return std::find(won.begin(), won.end(), button) - won.begin(); };
        EXPECT_LT(at(Photo::kLight), at(Photo::kCandy));
        EXPECT_LT(at(Photo::kMouse), at(Photo::kDog));
    }
    mUnloaded.clear();
    Scene().UnloadMiniGame(L"L08_PhotoPuzzle");
    EXPECT_EQ(mUnloaded,
              (std::vector<std::wstring>{L"MGPhotoPuzzle_BtnOver", L"MGPhotoPuzzle_BtnReset", L"MGPhotoPuzzle_BtnPhoto",
                                         L"MGPhotoPuzzle_BtnMouse", L"MGPhotoPuzzle_BtnCandy", L"MGPhotoPuzzle_BtnDog",
                                         L"MGPhotoPuzzle_BtnLight", L"MGPhotoPuzzle_BtnPhotoW",
                                         L"MGPhotoPuzzle_BtnPhotoF"}));
}

// A wrong photo sounds its failure and the picture fades back to the
// start before the player's eyes, the panel open; a right one sounds its
// success and the panel fades away with the win. Opened again, the photo
// takes no more pictures.
TEST_F(MGPhotoPuzzleTest, AWrongPhotoSetsThePictureBackARightOneWinsOnce)
{
    Photo& photo = Placed();
    UpdatesUndrawn(50);
    int px = 0, py = 0;
    Centre(Photo::kPhoto, px, py);
    // The mouth of the face and the lamp's shade on the canvas.
    const int faceX = kPanelX + 403, faceY = kPanelY + 259;
    const int shadeX = kPanelX + 560, shadeY = kPanelY + 160;
    auto start = PuzzleFrame();

    // Candy before the light: a sad face in the light.
    for (int button : {Photo::kCandy, Photo::kLight}) {
        PressButton(button);
        UpdatesUndrawn(50);
    }
    auto sad = PuzzleFrame();
    EXPECT_NE(At(*sad, faceX, faceY), At(*start, faceX, faceY)) << "the face changed";
    EXPECT_NE(At(*sad, shadeX, shadeY), At(*start, shadeX, shadeY)) << "the lamp lit";
    Sounds();
    PressButton(Photo::kPhoto);
    EXPECT_EQ(
        Sounds(),
        (std::vector<std::wstring>{L"MGPhotoPuzzle_BtnOver", L"MGPhotoPuzzle_BtnPhoto", L"MGPhotoPuzzle_BtnPhotoF"}));
    UpdatesUndrawn(25);
    auto fading = PuzzleFrame();
    EXPECT_EQ(Hash(*fading, "photo_wrong_fading_back"), 4391628677411614286u);
    UpdatesUndrawn(26);
    auto back = PuzzleFrame();
    EXPECT_EQ(Shown_(), kStart);
    EXPECT_EQ(photo.mState, MiniGameBase::kOpen);
    EXPECT_EQ(At(*back, faceX, faceY), At(*start, faceX, faceY)) << "the plain face again";
    EXPECT_EQ(At(*back, shadeX, shadeY), At(*start, shadeX, shadeY)) << "the shade again";
    EXPECT_EQ(Wins(), 0);

    // The light, the candy, the mouse, the dog: the photo takes.
    for (int button : {Photo::kLight, Photo::kCandy, Photo::kMouse, Photo::kDog}) {
        PressButton(button);
        UpdatesUndrawn(50);
    }
    auto ready = PuzzleFrame();
    EXPECT_EQ(Hash(*ready, "photo_ready"), 17446357697640907646u);
    Sounds();
    PressButton(Photo::kPhoto);
    EXPECT_EQ(Sounds(),
              (std::vector<std::wstring>{L"MGPhotoPuzzle_BtnOver", L"MGPhotoPuzzle_BtnPhoto",
                                         L"MGPhotoPuzzle_BtnPhotoW", L"zoom_out"}));
    EXPECT_EQ(photo.mState, MiniGameBase::kClosing);
    UpdatesUndrawn(25);
    auto closing = PuzzleFrame();
    // The panel fading away over the mid grey behind it.
    const uint32_t lit = At(*ready, shadeX, shadeY), faded = At(*closing, shadeX, shadeY);
    EXPECT_LT(std::abs(int(faded & 255) - 128), std::abs(int(lit & 255) - 128)) << std::hex << lit << " " << faded;
    EXPECT_EQ(Hash(*closing, "photo_right_closing"), 4461335783410361107u);
    EXPECT_EQ(Wins(), 1);
    ReopenAndPress(px, py);
    EXPECT_TRUE(photo.mLayers[Photo::kCatFinish].Shown()) << "the picture as it was taken";
}

// What each button fades, and the photo taken before the fades end.
TEST_F(MGPhotoPuzzleTest, ButtonsAndTheirLayers)
{
    struct Case {
        const char* name;
        std::vector<int> presses; // each followed by its fades
        const char* shown;
    };
    Photo& photo = Placed();
    for (const Case& c : {
             Case{"light", {Photo::kLight}, "0,1,2,3,8,9"},
             Case{"candy", {Photo::kCandy}, "0,1,2,3,4,5,7,9"},
             Case{"light after candy: sad", {Photo::kCandy, Photo::kLight}, "0,1,2,3,8,9"},
             Case{"mouse arms the cat", {Photo::kMouse}, "0,1,2,3,4,5,6,10,13"},
             Case{"dog first scares it", {Photo::kDog}, "0,1,2,3,4,5,6,11,14"},
             Case{"mouse after the dog arms it", {Photo::kDog, Photo::kMouse}, "0,1,2,3,4,5,6,10,13,14"},
             Case{"dog after the mouse: the finish", {Photo::kMouse, Photo::kDog}, "0,1,2,3,4,5,6,12,13,14"},
             Case{"reset", {Photo::kLight, Photo::kMouse, Photo::kReset}, kStart},
         }) {
        SCOPED_TRACE(c.name);
        for (int button : c.presses) {
            Tap(button);
            UpdatesUndrawn(50);
        }
        EXPECT_EQ(Shown_(), c.shown);
        photo.ResetPicture();
        UpdatesUndrawn(50);
    }
    // All three conditions, but the photo before the last fade has ended.
    for (int button : {Photo::kLight, Photo::kCandy, Photo::kMouse}) {
        Tap(button);
        UpdatesUndrawn(50);
    }
    Tap(Photo::kDog);
    UpdatesUndrawn(49);
    Tap(Photo::kPhoto);
    EXPECT_FALSE(photo.mCompleted);
    EXPECT_EQ(Sounds().back(), L"MGPhotoPuzzle_BtnPhotoF");
}

// The sound once per entry; a used button hovers no more and a press on it
// only shows the hint; the reset frees it.
TEST_F(MGPhotoPuzzleTest, HoverAndUsedButtons)
{
    Photo& photo = Placed();
    int x = 0, y = 0;
    Centre(Photo::kCandy, x, y);
    Move(x, y);
    Move(x + 10, y);
    Move(x, y + 35);
    EXPECT_EQ(Sounds(), std::vector<std::wstring>{L"MGPhotoPuzzle_BtnOver"});
    EXPECT_EQ(Cursor(), CURSOR_HAND);
    Move(x, y + 36);
    EXPECT_FALSE(photo.mButtons[Photo::kCandy].mHovered) << "35 pixels is the rim";
    Move(x, y);
    EXPECT_EQ(Sounds(), std::vector<std::wstring>{L"MGPhotoPuzzle_BtnOver"}) << "entered again";
    Click(x, y);
    EXPECT_TRUE(photo.mButtons[Photo::kCandy].mUsed);
    Sounds();
    Move(x + 1, y);
    Click(x + 1, y);
    const std::vector<std::wstring> sounds = Sounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), L"MGPhotoPuzzle_BtnOver"), 0) << "a used button hovers no more";
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), L"MGPhotoPuzzle_BtnCandy"), 0);
    EXPECT_EQ(Caption(), GetText(L"MG_PHOTO_PUZZLE_CLICK"));
    PressButton(Photo::kReset);
    EXPECT_FALSE(photo.mButtons[Photo::kCandy].mUsed);
    EXPECT_FALSE(photo.mButtons[Photo::kReset].mUsed) << "the reset is never used up";
}

TEST_F(MGPhotoPuzzleTest, TheMissingDogButton)
{
    Photo& photo = Opened();
    EXPECT_EQ(photo.mSkipButton->mState, ImageButton::STATE_DISABLED);
    int x = 0, y = 0;
    Centre(Photo::kCandy, x, y);
    Move(x, y);
    EXPECT_FALSE(photo.mButtons[Photo::kCandy].mHovered) << "no hover while it is missing";
    EXPECT_EQ(Cursor(), CURSOR_HAND);
    Click(x, y);
    EXPECT_EQ(Caption(), GetText(L"MG_PHOTO_PUZZLE_BUTTON_NEEDED"));
    Hold(L"L01_ST_Hammer");
    Click(x, y);
    EXPECT_EQ(Caption(), GetText(L"WRONG_INVITEM_CLICK"));
    UpdatesUndrawn(200);
    EXPECT_EQ(Items(), L"L01_ST_Hammer:1");
    // A press outside starts the closing fade and still places the button.
    Hold(L"DogButton");
    Sounds();
    Click(20, 20);
    EXPECT_FALSE(photo.mButtonMissing);
    EXPECT_EQ(photo.mState, MiniGameBase::kClosing);
    EXPECT_EQ(Held(), L"-");
    EXPECT_EQ(Items(), L"L01_ST_Hammer:1");
    EXPECT_EQ(photo.mSkipButton->mState, ImageButton::STATE_NORMAL);
    EXPECT_EQ(photo.GetSpecData(), L"");
}

// Only the button is saved: a restored puzzle has it and the start picture.
TEST_F(MGPhotoPuzzleTest, TheLineThroughASaveFile)
{
    for (bool placed : {false, true}) {
        SCOPED_TRACE(placed ? "placed" : "missing");
        Photo& photo = placed ? Placed() : Opened();
        if (placed) {
            Tap(Photo::kLight);
            UpdatesUndrawn(50);
        }
        const std::wstring line = placed ? L"" : L"Locked";
        EXPECT_EQ(photo.GetSpecData(), line);
        SaveAndRestore();
        Photo& restored = Puzzle_();
        EXPECT_NE(&restored, &photo);
        EXPECT_EQ(restored.GetSpecData(), line);
        EXPECT_EQ(restored.mButtonMissing, !placed);
        UpdatesUndrawn(50);
        EXPECT_EQ(restored.mDogButton.mColor.mAlpha, placed ? 255 : 0);
        EXPECT_EQ(Shown_(), kStart);
        Scene().UnloadMiniGame(L"L08_PhotoPuzzle");
    }
}

TEST_F(MGPhotoPuzzleTest, TheHelpAndTheSkip)
{
    Photo& photo = Placed();
    EXPECT_EQ(photo.mSkipChargeTime, 180.0f);
    EXPECT_EQ(photo.mHelpRect.x, 242);
    EXPECT_EQ(photo.mHelpRect.y, 248);
    EXPECT_FALSE(photo.mHelpText.empty());
    GetSceneOverlayStage()->ShowMiniGameHelp();
    Updates(60);
    EXPECT_EQ(photo.mHelpState, MiniGameBase::kHelpShown);
    auto help = PuzzleFrame();
    const uint32_t box = At(*help, 260, 300);
    EXPECT_GT(box & 255, 0x90u) << std::hex << box;
    EXPECT_LT(box >> 16 & 255, 0x60u) << std::hex << box;
    Click(kPanelX + 400, kPanelY + 300);
    EXPECT_EQ(photo.mHelpState, MiniGameBase::kHelpFadingOut);
    UpdatesUndrawn(60);
    photo.mSkipCharge = 1;
    Move(kSkipX, kSkipY);
    Click(kSkipX, kSkipY);
    EXPECT_TRUE(photo.mCompleted) << "at once";
    EXPECT_EQ(photo.mState, MiniGameBase::kClosing);
    Updates(1);
    EXPECT_EQ(Wins(), 1);
}

TEST_F(MGPhotoPuzzleTest, TheFrames)
{
    Photo& photo = Opened();
    auto missing = PuzzleFrame();
    // The dog's socket empty and dark.
    EXPECT_LT(At(*missing, kPanelX + 647, kPanelY + 320) & 255, 0x40u);
    EXPECT_EQ(Hash(*missing, "photo_missing"), 3538120951371849441u);
    Hold(L"DogButton");
    Click(kPanelX + 400, kPanelY + 300);
    Tap(Photo::kLight);
    Tap(Photo::kMouse);
    UpdatesUndrawn(25);
    // The shades, the plain face and the sitting cat half gone; the sad
    // face, the armed cat and the mouse half there.
    EXPECT_NEAR(photo.mLayers[Photo::kShade1].mAlpha, 0.49f, 0.02f);
    EXPECT_NEAR(photo.mLayers[Photo::kCatArmed].mAlpha, 0.51f, 0.02f);
    int x = 0, y = 0;
    Centre(Photo::kDog, x, y);
    Move(x, y);
    auto fading = PuzzleFrame();
    // The dog button placed and lit under the pointer.
    EXPECT_GT(At(*fading, x, y - 14) >> 16 & 255, 0xA0u) << std::hex << At(*fading, x, y - 14);
    EXPECT_EQ(Hash(*fading, "photo_fading"), 17603794550507256221u);

    // A layer or highlight whose picture is missing is left out, the rest
    // drawn as before.
    photo.mLayers[Photo::kFaceSad].mImage.reset();
    photo.mButtons[Photo::kDog].mImage.reset();
    auto without = PuzzleFrame();
    EXPECT_LT(At(*without, x, y - 14) >> 16 & 255, 0xA0u);
    EXPECT_EQ(At(*without, kPanelX + 640, kPanelY + 240), At(*fading, kPanelX + 640, kPanelY + 240));
}

} // namespace
