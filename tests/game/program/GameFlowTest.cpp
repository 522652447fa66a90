// The game in process on the sample data, headless: the first loading ends
// in the town gate; the pointer hovers and clicks through the controller;
// scenes change with the fade while the next one loads in the background,
// and the coach's clue list punishes hasty clicking where the gate does not;
// the closing scene at rest draws nothing and is shown once a second.
#include "GameInProcess.h"

#include "engine/image/Graphics.h"
#include "engine/image/ImageLib.h"
#include "engine/image/MemoryImage.h"
#include "engine/platform/files/AtomicFile.h"
#include "engine/platform/files/FileMove.h"
#include "engine/util/Folders.h"
#include "engine/util/StringUtil.h"
#include "engine/widget/ButtonWidget.h"
#include "engine/widget/WidgetManager.h"
#include "game/app/TextTable.h"
#include "game/audio/SoundBank.h"
#include "game/scene/Level.h"
#include "game/scene/LevelManager.h"
#include "game/scene/SceneOverlayStage.h"
#include "game/scene/SceneObject.h"
#include "game/scene/TextLayer.h"
#include "game/scene/TopTextBar.h"
#include "game/ui/AnimatedIntro.h"
#include "game/ui/Controller.h"
#include "game/ui/Cursors.h"
#include "game/ui/GameView.h"
#include "game/ui/ImageButton.h"
#include "game/ui/MainMenu.h"
#include "game/ui/OverlayStage.h"
#include "game/profile/ProfileManager.h"
#include "game/ui/ProfileCreate.h"
#include "game/ui/ProfilesMenu.h"
#include "game/ui/SaveFailedDlg.h"
#include "game/ui/Tutorial.h"
#include "game/program/App.h"
#include "game/program/RunProbeState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class GameFlowTest : public GameTest::GameInProcess {
protected:
    LevelManager& Levels() { return *LevelManager::GetInstance(); }
    Level* Current() { return Levels().GetCurrentLevel(); }
    std::wstring CurrentName() { return Current() ? Current()->mName : L"none"; }
    std::wstring StateOf(const wchar_t* object)
    {
        SceneObject* found = Current() ? Current()->FindObject(object) : nullptr;
        ObjectState* state = found ? found->GetCurrentState() : nullptr;
        return state ? state->mName : L"none";
    }
    Controller& Front() { return *Controller::GetInstance(); }
    // The player's way in: a click ends the logos once the start's pause
    // overlay has faded, and the menu's start button fades into the opening
    // film; Escape ends it.
    bool EnterThroughTheMenu()
    {
        if (!StartTheIntro())
            return false;
        Front().KeyDown(27);
        return RunUntil([&] { return Front().mGameWidget && Front().mGameWidget->mInGame; }, 200);
    }
    bool StartTheIntro()
    {
        if (!RunUntil([&] { return !Front().mLoadingScreen.load() && Front().mPauseOverlayAlpha <= 0.0f; }))
            return false;
        Front().MouseDown(5, 5, Jorl::MOUSE_BUTTON_LEFT, 1);
        if (!RunUntil([&] { return Front().mMainMenu && Front().mMainMenu->mShown; }, 10))
            return false;
        // A first run asks for the player's name first.
        if (Front().mProfilesMenu->mCreateDialog) {
            for (wchar_t c : std::wstring(L"Tess"))
                mApp->mWidgetManager->KeyChar(uint16_t(c));
            mApp->mWidgetManager->KeyDown(13);
            mApp->mWidgetManager->KeyUp(13);
            if (!RunUntil([&] { return Front().mProfilesMenu->IsHidden(); }, 100))
                return false;
        }
        const ImageButton* start = Front().mMainMenu->mButtons[MainMenu::BUTTON_START];
        Click(int(start->mX) + start->mWidth / 2, int(start->mY) + start->mHeight / 2);
        return RunUntil([&] { return Front().mIntro && Front().mIntro->mActive; }, 200);
    }
    // The first visit asks whether the player wants tips: no, which also
    // lifts the mist from the gate. The question's window is at 352, 200;
    // its "no" 60 pixels right of its middle, a third from its foot.
    bool DeclineTheTips()
    {
        Tutorial* tips = Tutorial::GetInstance();
        if (!RunUntil([&] { return tips->mTip == Tutorial::TIP_FIRST_QUESTION &&
                                   tips->mWindowState == Tutorial::WINDOW_SHOWN; },
                      1000))
            return false;
        Click(352 + 160 + 60, 200 + 127);
        return RunUntil([&] { return !tips->IsWindowUp(); }, 200) && !tips->mEnabled;
    }
    // The notice of a failed save answered: its OK clicked through the
    // window, as the player does, and the updates that take it down.
    void AnswerTheNotice()
    {
        const Jorl::ButtonWidget* ok = Front().mSaveFailedDialog->mOkButton.get();
        ClickThroughTheWindow(ok->mX + ok->mWidth / 2, ok->mY + ok->mHeight / 2);
        Run(3);
    }
    // A left click as the window delivers it, through the widget manager.
    void ClickThroughTheWindow(int x, int y)
    {
        mApp->mWidgetManager->MouseMove(x, y);
        mApp->mWidgetManager->MouseDown(x, y, Jorl::MOUSE_CODE_LEFT);
        mApp->mWidgetManager->MouseUp(x, y, Jorl::MOUSE_CODE_LEFT);
    }
    void Click(int x, int y)
    {
        Front().MouseMove(x, y);
        Front().MouseDown(x, y, Jorl::MOUSE_BUTTON_LEFT, 1);
        Front().MouseUpAt(x, y);
    }
    bool Played(const wchar_t* sound)
    {
        for (const SoundChannel& channel : SoundBank::GetInstance()->mChannels)
            if (channel.name == sound)
                return true;
        return false;
    }
    // Changes scene with a click and follows the change: the updates the
    // overlay was up, and whether the fade was held for a load.
    struct Change {
        int updates = 0;
        bool loaded = false;
    };
    // A text on the screen takes the next press and then fades out; no
    // press reaches the scene meanwhile.
    void WaitForTexts()
    {
        RunUntil([&] { return Current()->mTextLayer->mState == TextLayer::kIdle; }, 1000);
    }
    Change ChangeBy(int x, int y, const wchar_t* target)
    {
        Change change;
        Click(x, y);
        EXPECT_EQ(Levels().mNextLevelName, target);
        const int start = mApp->mUpdateCount;
        RunUntil([&] {
            change.loaded = change.loaded || Levels().mLoading;
            return Levels().mTimer < 0.0f;
        });
        change.updates = mApp->mUpdateCount - start;
        EXPECT_EQ(CurrentName(), target);
        return change;
    }

};

std::string Transcript(const std::vector<Jorl::Platform::MessageBoxRecord>& boxes)
{
    std::string text;
    for (const auto& box : boxes)
        text += Jorl::WStringToUtf8(box.caption) + ": " + Jorl::WStringToUtf8(box.text) + "\n";
    return text;
}

TEST_F(GameFlowTest, StartsAtTheGateHoversClicksAndChangesScenes)
{
    ASSERT_TRUE(EnterThroughTheMenu()) << Transcript(mWindow->MessageBoxTranscript());
    ASSERT_TRUE(RunUntil([&] { return CurrentName() == L"L01" && Levels().mTimer < 0.0f; }))
        << Transcript(mWindow->MessageBoxTranscript());
    ASSERT_NE(Front().mGameWidget, nullptr);
    EXPECT_TRUE(Front().mGameWidget->mInGame);
    Run(600); // the arrival's first text passes; the second waits for a press
    ASSERT_TRUE(DeclineTheTips());

    // Hover: the book's hand and caption; the sky's pointer.
    Front().MouseMove(100, 100);
    Jorl::Image* pointer = GetCurrentCursorImage();
    Front().MouseMove(730, 548);
    EXPECT_NE(GetCurrentCursorImage(), pointer);
    EXPECT_EQ(Current()->mTopTextBar->mText, GetText(L"L01_IDEA_BOOK"));
    EXPECT_EQ(Current()->mHoverObjectName, L"book");

    // A click on the gate's arch, which has no block, plays the regular
    // click (its opening is the way on since the mist lifted); the eye in
    // the puddle runs its block.
    Click(380, 300);
    EXPECT_TRUE(Played(L"regular_click"));
    WaitForTexts();
    Click(358, 458);
    EXPECT_EQ(StateOf(L"wallmist"), L"FadeOut");
    EXPECT_EQ(StateOf(L"GoTo_L02"), L"Active");
    Run(400);
    WaitForTexts();

    // Through the gate: L02 loads on the loading thread behind the fade.
    Change there = ChangeBy(512, 400, L"L02");
    EXPECT_TRUE(there.loaded);
    EXPECT_GE(there.updates, 120);
    // And back: L01 is loaded, so the change takes its 120 updates.
    Change back = ChangeBy(40, 400, L"L01");
    EXPECT_FALSE(back.loaded);
    // Checked between frames, which may hold several updates each.
    EXPECT_GE(back.updates, 121);
    EXPECT_LE(back.updates, 150);
    EXPECT_EQ(Transcript(mWindow->MessageBoxTranscript()), "");
}

// A returning player's save in the closing scene: once its text is up and
// nothing moves, the frames that follow draw nothing and the window is shown
// the frame again only once a second.
class ClosingSceneTest : public GameFlowTest {
protected:
    void BeforeStart() override
    {
        const std::string runs = std::string(JORL_SOURCE_DIR) + "/tests/e2e/runs/";
        Jorl::Platform::MakeFolderTree(mStart.AppData());
        GameTest::WriteFile(mStart.AppData() + "List.xml", GameTest::ReadFile(runs + "tess.list.xml"));
        GameTest::WriteFile(mStart.AppData() + "SaveFile_0.xml", GameTest::ReadFile(runs + "lfin.save.xml"));
    }
};

TEST_F(ClosingSceneTest, AtRestItDrawsNothingAndIsShownOnceASecond)
{
    // As a returning player's window comes up: made active.
    mWindow->Inject(mApp->mMainWindow, Jorl::Platform::InputEvent::Of(Jorl::Platform::InputEvent::Type::FocusGained));
    ASSERT_TRUE(EnterThroughTheMenu()) << Transcript(mWindow->MessageBoxTranscript());
    ASSERT_TRUE(RunUntil([&] { return CurrentName() == L"LFin" && Levels().mTimer < 0.0f; }));
    Run(400);
    const int shown = mWindow->GetHeadlessPresenter().GetFrame(mApp->mMainWindow).presentCount;
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < 200; ++frame) {
        mApp->TryUpdateFrame();
        mApp->mUpdatePending = true;
        mApp->DrawFrame();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(mApp->mStillDraws, 200);
    EXPECT_LE(mWindow->GetHeadlessPresenter().GetFrame(mApp->mMainWindow).presentCount - shown, int(seconds) + 1);
}

TEST_F(GameFlowTest, HastyClicksArePunishedOnlyWhereThereAreClues)
{
    ASSERT_TRUE(EnterThroughTheMenu());
    ASSERT_TRUE(RunUntil([&] { return CurrentName() == L"L01" && Levels().mTimer < 0.0f; }));
    Run(600);
    ASSERT_TRUE(DeclineTheTips());
    auto hasty = [&](int x, int y) {
        for (int i = 0; i < 4; ++i) {
            Click(x, y);
            Run(5);
        }
    };
    hasty(380, 300); // the gate's arch
    EXPECT_LT(Current()->mPenaltyTimer, 0.0f);
    WaitForTexts();

    // The book lights the coach's window, which leads inside.
    Click(730, 548);
    ASSERT_TRUE(RunUntil([&] { return StateOf(L"GoTo_L01_ST") == L"Active"; }, 500));
    WaitForTexts();
    ChangeBy(830, 540, L"L01_ST");
    hasty(512, 560); // the seat
    EXPECT_GT(Current()->mPenaltyTimer, 0.0f);
    Click(40, 400);
    EXPECT_TRUE(Levels().mNextLevelName.empty()) << "no way out during the penalty";
    ASSERT_TRUE(RunUntil([&] { return Current()->mPenaltyTimer < 0.0f; }, 600));
    ChangeBy(40, 400, L"L01");
}

// The frame the player sees: the front end, and the notice with its button
// above it when one is open. Written as PNG when JORL_TEST_TMP names a
// folder, to look at.
std::unique_ptr<Jorl::MemoryImage> PlayerFrame(Controller& front, const std::string& name)
{
    auto screen = std::make_unique<Jorl::MemoryImage>();
    screen->CreateEmpty(1024, 768);
    Jorl::Graphics g(screen.get());
    front.Draw(&g);
    if (SaveFailedDlg* dialog = front.mSaveFailedDialog) {
        dialog->Draw(&g);
        Jorl::Graphics button(g);
        button.Translate(dialog->mOkButton->mX, dialog->mOkButton->mY);
        dialog->mOkButton->Draw(&button);
    }
    if (const char* out = std::getenv("JORL_TEST_TMP")) {
        std::filesystem::create_directories(out);
        ImageLib::Image picture;
        picture.Allocate(1024, 768);
        std::copy(screen->GetPixels(), screen->GetPixels() + 1024 * 768, picture.GetBits());
        ImageLib::WritePNG(std::string(out) + "/" + name + ".png", picture);
    }
    return screen;
}

// A save on a full disk: the player is told in the game's own dialog, with
// the system's words; the last good save stands byte for byte, and play
// goes on under the notice and after it.
TEST_F(GameFlowTest, ASaveOnAFullDiskIsToldInTheGamesDialogAndPlayGoesOn)
{
    ASSERT_TRUE(EnterThroughTheMenu());
    ASSERT_TRUE(RunUntil([&] { return CurrentName() == L"L01" && Levels().mTimer < 0.0f; }));
    ProfileManager* profiles = ProfileManager::GetInstance();
    const std::string save = profiles->SaveFilePath();
    const std::string good = GameTest::ReadFile(save);
    ASSERT_NE(good.find("L01"), std::string::npos);
    Run(2);
    auto before = PlayerFrame(Front(), "save_failed_before");

    Jorl::Platform::SetAtomicFileByteLimitForTests(0);
    EXPECT_FALSE(profiles->SaveGame(false)); // what each scene change does
    Jorl::Platform::SetAtomicFileByteLimitForTests(-1);
    Run(1);
    SaveFailedDlg* dialog = Front().mSaveFailedDialog;
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->mParent, mApp->mWidgetManager);
    EXPECT_NE(dialog->mText.find(L"could not be saved"), std::wstring::npos);
    EXPECT_NE(dialog->mDetail.find(L"No space left on device"), std::wstring::npos);
    EXPECT_EQ(GameTest::ReadFile(save), good);
    EXPECT_EQ(GameTest::ReadFile(save + ".bak").empty(), false);

    // The notice over the scene: its picture, its text in the dialogs'
    // light blue, its button; the scene around it as it was.
    const int updatesBefore = mApp->mUpdateCount;
    Run(5);
    EXPECT_TRUE(Front().mGameWidget->mInGame);
    EXPECT_GT(mApp->mUpdateCount, updatesBefore);
    auto shown = PlayerFrame(Front(), "save_failed_notice");
    auto pixel = [](Jorl::MemoryImage& image, int x, int y) { return image.GetPixels()[y * 1024 + x] & 0xFFFFFF; };
    // Above the button and below it.
    for (const Jorl::Rect& r : {Jorl::Rect(351, 275, 320, 85), Jorl::Rect(331, 436, 360, 50)}) {
        int textPixels = 0, changed = 0;
        for (int y = r.mY; y < r.mY + r.mHeight; ++y)
            for (int x = r.mX; x < r.mX + r.mWidth; ++x) {
                const uint32_t p = pixel(*shown, x, y);
                textPixels += ((p >> 16) & 255) > 150 && ((p >> 8) & 255) > 200 && (p & 255) > 200;
                changed += p != pixel(*before, x, y);
            }
        EXPECT_GT(textPixels, 200) << r.mY;
        EXPECT_GT(changed, r.mWidth * r.mHeight / 2) << r.mY;
    }
    const Jorl::ButtonWidget* ok = dialog->mOkButton.get();
    EXPECT_NE(pixel(*shown, ok->mX + ok->mWidth / 2, ok->mY + ok->mHeight / 2),
              pixel(*before, ok->mX + ok->mWidth / 2, ok->mY + ok->mHeight / 2));
    EXPECT_EQ(pixel(*shown, 100, 700), pixel(*before, 100, 700));

    // OK takes it down; the keyboard returns to the front end, and the next
    // save that works brings no notice.
    mApp->mWidgetManager->MouseMove(ok->mX + ok->mWidth / 2, ok->mY + ok->mHeight / 2);
    mApp->mWidgetManager->MouseDown(ok->mX + ok->mWidth / 2, ok->mY + ok->mHeight / 2, Jorl::MOUSE_CODE_LEFT);
    mApp->mWidgetManager->MouseUp(ok->mX + ok->mWidth / 2, ok->mY + ok->mHeight / 2, Jorl::MOUSE_CODE_LEFT);
    Run(1);
    EXPECT_EQ(Front().mSaveFailedDialog, nullptr);
    EXPECT_EQ(mApp->mWidgetManager->mFocusWidget, &Front());
    EXPECT_TRUE(profiles->SaveGame(false));
    Run(1);
    EXPECT_EQ(Front().mSaveFailedDialog, nullptr);
    EXPECT_TRUE(Front().mGameWidget->mInGame);
}

// The next frame the game presents, drawn as the main loop draws it (only
// what changed), as the player sees it.
std::vector<uint32_t> PresentedFrame(Jorl::JorlAppBase& app)
{
    app.DrawFrame();
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    EXPECT_TRUE(app.ReadScreenPixels(pixels, width, height));
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    pixels.resize(1024 * 768);
    return pixels;
}

// Written as PNG when JORL_TEST_TMP names a folder, to look at.
void WriteFrame(const std::vector<uint32_t>& frame, const std::string& name)
{
    const char* out = std::getenv("JORL_TEST_TMP");
    if (!out)
        return;
    std::filesystem::create_directories(out);
    ImageLib::Image picture;
    picture.Allocate(1024, 768);
    std::copy(frame.begin(), frame.end(), picture.GetBits());
    ImageLib::WritePNG(std::string(out) + "/" + name + ".png", picture);
}

// The current scene's stage as it is, but named as a closing scene, in
// which the interface panel is hidden: frames drawn with it registered are
// the frames without the interface.
class PanelFreeStage : public OverlayStage {
public:
    explicit PanelFreeStage(OverlayStage& scene) : mScene(scene) {}
    bool IsSceneSettled() const override { return mScene.IsSceneSettled(); }
    std::wstring GetObjectStateName(const std::wstring& object) const override
    {
        return mScene.GetObjectStateName(object);
    }
    void SetObjectState(const std::wstring& object, const std::wstring& state) override
    {
        mScene.SetObjectState(object, state);
    }
    void ScenePointerMove(int x, int y) override { mScene.ScenePointerMove(x, y); }
    void ScenePress(int x, int y, bool right) override { mScene.ScenePress(x, y, right); }
    void SceneRelease(int x, int y) override { mScene.SceneRelease(x, y); }
    bool IsSceneSteady() const override { return mScene.IsSceneSteady(); }
    void SetSceneCursorItem(InventoryItem* item) override { mScene.SetSceneCursorItem(item); }
    std::wstring GetSceneName() const override { return L"LFin"; }
    bool IsMiniGameOpen() const override { return mScene.IsMiniGameOpen(); }
    void ShowMiniGameHelp() override { mScene.ShowMiniGameHelp(); }
    void UseHint() override { mScene.UseHint(); }

private:
    OverlayStage& mScene;
};

// What of the interface a presented frame shows: the pixels in which it
// differs from the same frame drawn without the interface panel, and the
// highest row among them (768 for none).
struct InterfaceShown {
    int pixels = 0;
    int top = 768;
};

InterfaceShown ShownOfTheInterface(Jorl::JorlAppBase& app, const std::string& name)
{
    // Both drawn whole, so that they differ only by what they draw, and
    // after a first draw that leaves the pictures in the forms they are
    // drawn from (made at their first draws, and a level apart here and
    // there from the first draw's pixels).
    app.mWidgetManager->MarkAllDirty();
    PresentedFrame(app);
    app.mWidgetManager->MarkAllDirty();
    const std::vector<uint32_t> seen = PresentedFrame(app);
    PanelFreeStage panelFree(*GetSceneOverlayStage());
    OverlayStage::Register(&panelFree);
    app.mWidgetManager->MarkAllDirty();
    const std::vector<uint32_t> without = PresentedFrame(app);
    OverlayStage::Register(GetSceneOverlayStage());
    InterfaceShown shown;
    for (size_t i = 0; i < seen.size(); ++i)
        if (seen[i] != without[i]) {
            ++shown.pixels;
            shown.top = std::min(shown.top, int(i / 1024));
        }
    if (shown.pixels > 0) {
        WriteFrame(seen, name);
        WriteFrame(without, name + "-without");
    }
    return shown;
}

// From the intro's last frames into the first scene, whose story opens with
// black bars: nothing of the interface (the diary's button and label, the
// hint's frame, the menu, the items) shows before the bars have covered
// its place, neither while the scene fades in nor while the bars slide in.
// It shows once the story's texts have passed and the bars slide away, and
// bars for a text during play slide in over it.
TEST_F(GameFlowTest, NothingOfTheInterfaceShowsBeforeTheStoryBarsAtTheIntrosEnd)
{
    ASSERT_TRUE(StartTheIntro());
    AnimatedIntro* intro = Front().mIntro;
    ASSERT_TRUE(RunUntil([&] { return intro->mPicturesLoaded; }, 100));
    // Its last half second, the close to black from 53.05 on.
    intro->mClock = 53.0f;
    int updates = 0, sceneFrames = 0;
    bool barsFull = false;
    while (!barsFull && updates < 1000) {
        mApp->TryUpdateFrame();
        ++updates;
        const Level* scene = Current();
        const int bars = scene ? scene->mTextLayer->mState : -1;
        barsFull = bars >= TextLayer::kTextIn;
        // Only a scene draws the interface: the intro's frames and the
        // fade's before the scene comes in cannot show it. Of the scene's,
        // its first, every third (three draws each are dear in a sanitized
        // build; a flash lasts tens of frames) and the one with the bars in.
        if (!scene)
            continue;
        if (sceneFrames++ % 3 != 0 && !barsFull)
            continue;
        const InterfaceShown shown = ShownOfTheInterface(*mApp, "intro-end-" + std::to_string(updates));
        ASSERT_EQ(shown.pixels, 0) << "update " << updates << " after 53.0 (" << Jorl::WStringToUtf8(CurrentName())
                                   << ", bars in state " << bars << "): the interface shows from row " << shown.top;
    }
    ASSERT_TRUE(barsFull) << "the first scene's story bars never came";
    EXPECT_EQ(CurrentName(), L"L01");
    // Updates alone, undrawn, until the bars are at the state.
    auto updateUntil = [&](int state) {
        for (int update = 0; update < 2000 && Current()->mTextLayer->mState != state; ++update)
            mApp->TryUpdateFrame();
        return Current()->mTextLayer->mState == state;
    };
    // Full, they hide it through the story's texts...
    ASSERT_TRUE(updateUntil(TextLayer::kTextOut));
    EXPECT_EQ(ShownOfTheInterface(*mApp, "story-text").pixels, 0);
    // ...and slide away from it once they have passed.
    ASSERT_TRUE(updateUntil(TextLayer::kIdle));
    const InterfaceShown after = ShownOfTheInterface(*mApp, "after-the-story");
    EXPECT_GT(after.pixels, 5000);
    EXPECT_GE(after.top, 600);
    // A story text during play rises over the interface the player has been
    // seeing, as the bars always did.
    Current()->mTextLayer->AddText(L"L01_TEXT_FOG", 1.0f);
    for (int update = 0; update < 40; ++update)
        mApp->TryUpdateFrame();
    ASSERT_EQ(Current()->mTextLayer->mState, TextLayer::kBarsIn);
    const InterfaceShown rising = ShownOfTheInterface(*mApp, "story-in-play");
    EXPECT_GT(rising.pixels, 2000);
    EXPECT_GE(rising.top, 600);
}

// The notice's text in the dialogs' light blue (203, 247, 255), above its
// button and below: some 2,000 pixels; a few of the menu's drops come near
// that colour.
int NoticeTextPixels(const std::vector<uint32_t>& frame)
{
    auto near = [](uint32_t value, int wanted) { return std::abs(int(value & 255) - wanted) <= 8; };
    int count = 0;
    for (const Jorl::Rect& r : {Jorl::Rect(351, 275, 320, 85), Jorl::Rect(331, 436, 360, 50)})
        for (int y = r.mY; y < r.mY + r.mHeight; ++y)
            for (int x = r.mX; x < r.mX + r.mWidth; ++x) {
                const uint32_t p = frame[size_t(y) * 1024 + size_t(x)];
                count += near(p >> 16, 203) && near(p >> 8, 247) && near(p, 255);
            }
    return count;
}

std::string ProbeDialog()
{
    const std::string state = GameRunProbe().Describe();
    const size_t at = state.find(" dialog=");
    return at == std::string::npos ? "?" : state.substr(at + 8, state.find(' ', at + 1) - at - 8);
}

// The disk is full from the start: the new game the loading writes for a
// player without a save fails (reading a save writes nothing), and the
// notice shows in the frames the player sees, above the logos and
// then the main menu; the run probe names it. OK takes it down, and the
// menu answers clicks through the window as before.
class FullDiskAtStartTest : public GameFlowTest {
protected:
    void BeforeStart() override
    {
        Jorl::Platform::MakeFolderTree(mStart.AppData());
        GameTest::WriteFile(mStart.AppData() + "List.xml",
                            "<list cur=\"Tess\" fullscreen=\"true\" >\n<player name=\"Tess\" num=\"0\" "
                            "sound=\"50\" music=\"50\" extras_unlocked=\"false\" custom_cursors=\"true\" />\n</list>\n");
        Jorl::Platform::SetAtomicFileByteLimitForTests(0);
    }
    void TearDown() override { Jorl::Platform::SetAtomicFileByteLimitForTests(-1); }
};

TEST_F(FullDiskAtStartTest, TheNoticeShowsAboveEveryScreenAndTheMenuWorksAfterOk)
{
    const std::string save = mStart.AppData() + "SaveFile_0.xml";
    const std::string before = GameTest::ReadFile(save);
    ASSERT_TRUE(RunUntil([&] { return !Front().mLoadingScreen.load() && Front().mSaveFailedDialog; }));
    Run(3);
    EXPECT_GT(NoticeTextPixels(PresentedFrame(*mApp)), 1000) << "over the logos";
    EXPECT_EQ(ProbeDialog(), "save-failed");

    // The logos end by themselves (a click is the notice's); the menu comes
    // up under the notice, which stays above it.
    ASSERT_TRUE(RunUntil([&] { return Front().mMainMenu && Front().mMainMenu->mShown && !Front().mSplashScreen; },
                         2000));
    Run(60);
    const std::vector<uint32_t> shown = PresentedFrame(*mApp);
    EXPECT_GT(NoticeTextPixels(shown), 1000) << "over the menu";
    EXPECT_EQ(ProbeDialog(), "save-failed");
    EXPECT_EQ(GameTest::ReadFile(save), before);
    WriteFrame(shown, "full_disk_start_notice");

    // OK, clicked through the window as the player does.
    Jorl::Platform::SetAtomicFileByteLimitForTests(-1);
    AnswerTheNotice();
    EXPECT_EQ(Front().mSaveFailedDialog, nullptr);
    EXPECT_EQ(ProbeDialog(), "-");
    const std::vector<uint32_t> after = PresentedFrame(*mApp);
    WriteFrame(after, "full_disk_start_after_ok");
    EXPECT_LT(NoticeTextPixels(after), 300);

    // Start, through the window: the opening film begins.
    Run(100);
    const ImageButton* start = Front().mMainMenu->mButtons[MainMenu::BUTTON_START];
    ClickThroughTheWindow(int(start->mX) + start->mWidth / 2, int(start->mY) + start->mHeight / 2);
    EXPECT_TRUE(RunUntil([&] { return Front().mIntro && Front().mIntro->mActive; }, 300));
}

// The same on a first start: the first-run list cannot be written, and the
// new player's dialog the logos end in opens after the notice; the notice
// stays above it, and once answered the dialog takes the player's name.
class FullDiskAtFirstStartTest : public GameFlowTest {
protected:
    void BeforeStart() override { Jorl::Platform::SetAtomicFileByteLimitForTests(0); }
    void TearDown() override { Jorl::Platform::SetAtomicFileByteLimitForTests(-1); }
};

TEST_F(FullDiskAtFirstStartTest, TheNoticeStaysAboveTheNewPlayersDialog)
{
    ASSERT_TRUE(RunUntil([&] { return !Front().mLoadingScreen.load() && Front().mSaveFailedDialog; }));
    ASSERT_TRUE(RunUntil([&] { return Front().mProfilesMenu && Front().mProfilesMenu->mCreateDialog; }, 2000));
    Run(60);
    const std::vector<uint32_t> shown = PresentedFrame(*mApp);
    WriteFrame(shown, "full_disk_first_start_notice");
    EXPECT_GT(NoticeTextPixels(shown), 1000) << "over the new player's dialog";
    EXPECT_EQ(ProbeDialog(), "save-failed");

    Jorl::Platform::SetAtomicFileByteLimitForTests(-1);
    AnswerTheNotice();
    EXPECT_EQ(Front().mSaveFailedDialog, nullptr);
    EXPECT_EQ(ProbeDialog(), "new-player");
    for (wchar_t c : std::wstring(L"Tess"))
        mApp->mWidgetManager->KeyChar(uint16_t(c));
    mApp->mWidgetManager->KeyDown(13);
    mApp->mWidgetManager->KeyUp(13);
    EXPECT_TRUE(RunUntil([&] { return Front().mProfilesMenu->IsHidden(); }, 200));
    EXPECT_EQ(ProfileManager::GetInstance()->GetCurrentProfileName(), L"Tess");
}

// The disk is full while a new player is made: the player list naming Ann
// cannot be written, so Ann is not made. The notice tells why, above the
// new player's dialog, which stays for another try; Tess stays current with
// her game. Space comes back; the dialog is cancelled, the players menu
// opened again and closed, Start, the close box: Tess's save holds Tess's
// game, and nobody else has a file.
class FullDiskAtANewPlayerTest : public GameFlowTest {
protected:
    void BeforeStart() override
    {
        Jorl::Platform::MakeFolderTree(mStart.AppData());
        const std::string runs = std::string(JORL_SOURCE_DIR) + "/tests/e2e/runs/";
        GameTest::WriteFile(mStart.AppData() + "List.xml", GameTest::ReadFile(runs + "tess.list.xml"));
        GameTest::WriteFile(mStart.AppData() + "SaveFile_0.xml", GameTest::ReadFile(runs + "relaunch.save.xml"));
    }
    void TearDown() override { Jorl::Platform::SetAtomicFileByteLimitForTests(-1); }
    void ClickButton(const ImageButton* button)
    {
        ClickThroughTheWindow(int(button->mX) + button->mWidth / 2, int(button->mY) + button->mHeight / 2);
    }
    ProfilesMenu& Players() { return *Front().mProfilesMenu; }
    bool OpenPlayers()
    {
        ClickButton(Front().mMainMenu->mButtons[MainMenu::BUTTON_CHANGE_PLAYER]);
        return RunUntil([&] { return Players().IsShown(); }, 100);
    }
    // A click beside the menu's frame closes it.
    bool ClosePlayers()
    {
        ClickThroughTheWindow(100, 100);
        return RunUntil([&] { return Players().IsHidden(); }, 100);
    }
};

TEST_F(FullDiskAtANewPlayerTest, ThePlayerIsNotMadeAndTessKeepsHerGame)
{
    ProfileManager* profiles = ProfileManager::GetInstance();
    const std::string tessSave = mStart.AppData() + "SaveFile_0.xml";
    // As a returning player's window comes up: made active.
    mWindow->Inject(mApp->mMainWindow, Jorl::Platform::InputEvent::Of(Jorl::Platform::InputEvent::Type::FocusGained));
    ASSERT_TRUE(RunUntil([&] { return !Front().mLoadingScreen.load() && Front().mPauseOverlayAlpha <= 0.0f; }));
    Front().MouseDown(5, 5, Jorl::MOUSE_BUTTON_LEFT, 1);
    ASSERT_TRUE(RunUntil([&] { return Front().mMainMenu && Front().mMainMenu->mShown; }, 10));
    Run(60);
    ASSERT_TRUE(OpenPlayers());
    ClickButton(Players().mButtons[ProfilesMenu::BUTTON_NEW]);
    ProfileCreate* dialog = Players().mCreateDialog;
    ASSERT_NE(dialog, nullptr);
    for (wchar_t c : std::wstring(L"Ann"))
        mApp->mWidgetManager->KeyChar(uint16_t(c));
    Jorl::Platform::SetAtomicFileByteLimitForTests(0);
    mApp->mWidgetManager->KeyDown(13);
    mApp->mWidgetManager->KeyUp(13);
    Jorl::Platform::SetAtomicFileByteLimitForTests(-1);
    Run(2);
    EXPECT_EQ(profiles->GetProfileCount(), 1);
    EXPECT_EQ(profiles->GetCurrentProfileName(), L"Tess");
    EXPECT_EQ(profiles->mCurrentNumber, 0);
    EXPECT_EQ(Players().mCreateDialog, dialog) << "the dialog stays for another try";
    ASSERT_NE(Front().mSaveFailedDialog, nullptr) << "the player is told";
    EXPECT_EQ(ProbeDialog(), "save-failed");
    WriteFrame(PresentedFrame(*mApp), "full_disk_new_player");
    AnswerTheNotice();
    if (Players().mCreateDialog) {
        EXPECT_EQ(ProbeDialog(), "new-player");
        const Jorl::ButtonWidget* cancel = dialog->mCancelButton.get();
        ClickThroughTheWindow(cancel->mX + cancel->mWidth / 2, cancel->mY + cancel->mHeight / 2);
        Run(2);
        EXPECT_EQ(Players().mCreateDialog, nullptr);
    }
    // Closed by a click beside it, unless it is closing already.
    if (Players().IsShown())
        ClickThroughTheWindow(100, 100);
    ASSERT_TRUE(RunUntil([&] { return Players().IsHidden(); }, 100));
    ASSERT_TRUE(OpenPlayers());
    ASSERT_TRUE(ClosePlayers());
    EXPECT_EQ(profiles->GetCurrentProfileName(), L"Tess");

    // Start; Tess has seen the opening film, and Escape ends it.
    ClickButton(Front().mMainMenu->mButtons[MainMenu::BUTTON_START]);
    ASSERT_TRUE(RunUntil([&] { return Front().mIntro && Front().mIntro->mActive; }, 200));
    Front().KeyDown(27);
    ASSERT_TRUE(RunUntil([&] { return Front().mGameWidget && Front().mGameWidget->mInGame; }, 200));
    ASSERT_TRUE(RunUntil([&] { return Current() && Levels().mTimer < 0.0f; }));
    EXPECT_EQ(CurrentName(), L"L04") << "Tess's game";
    mApp->mInMainLoop = true;
    mApp->Shutdown(); // what the close box asks for
    mApp->mInMainLoop = false;
    EXPECT_TRUE(mApp->mClosing);
    EXPECT_EQ(GameExitStatus(), 0);
    profiles->FinishWrites();
    const std::string saved = GameTest::ReadFile(tessSave);
    EXPECT_NE(saved.find("cur_level=\"L04\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("name=\"Angel\""), std::string::npos) << saved;
    EXPECT_EQ(GameTest::ReadFile(mStart.AppData() + "List.xml").find("Ann"), std::string::npos);
    EXPECT_FALSE(Jorl::Platform::EntryExists(mStart.AppData() + "SaveFile_1.xml"));
}

// A save that fails as the program is asked to end (the close box with the
// disk full): the program does not end unseen. The notice shows; the end
// follows once the player has answered it, and the exit status tells of
// the failed save. The last good save stands.
TEST_F(GameFlowTest, ASaveThatFailsAtQuitIsToldBeforeTheProgramEnds)
{
    ASSERT_TRUE(EnterThroughTheMenu());
    ASSERT_TRUE(RunUntil([&] { return CurrentName() == L"L01" && Levels().mTimer < 0.0f; }));
    const std::string save = ProfileManager::GetInstance()->SaveFilePath();
    const std::string good = GameTest::ReadFile(save);
    // As Run has it: the main loop goes on while the notice shows.
    mApp->mInMainLoop = true;
    Jorl::Platform::SetAtomicFileByteLimitForTests(0);
    mApp->Shutdown(); // what the close box asks for
    Jorl::Platform::SetAtomicFileByteLimitForTests(-1);
    EXPECT_FALSE(mApp->mClosing);
    ASSERT_NE(Front().mSaveFailedDialog, nullptr);
    // It tells of the end, not of play going on.
    const std::wstring& detail = Front().mSaveFailedDialog->mDetail;
    EXPECT_EQ(detail.rfind(GetText(L"SAVE_FAILED_QUIT"), 0), 0u) << Jorl::WStringToUtf8(detail);
    EXPECT_NE(detail.find(L"closes now"), std::wstring::npos);
    EXPECT_EQ(detail.find(L"play on"), std::wstring::npos);
    EXPECT_NE(detail.find(L"No space left on device"), std::wstring::npos);
    Run(3);
    EXPECT_FALSE(mApp->mClosing);
    const std::vector<uint32_t> shown = PresentedFrame(*mApp);
    WriteFrame(shown, "save_failed_at_quit");
    EXPECT_GT(NoticeTextPixels(shown), 1000);
    EXPECT_EQ(ProbeDialog(), "save-failed");
    EXPECT_EQ(GameExitStatus(), kExitSaveFailed);

    AnswerTheNotice();
    EXPECT_TRUE(mApp->mClosing);
    EXPECT_EQ(GameTest::ReadFile(save), good);
    EXPECT_EQ(GameExitStatus(), kExitSaveFailed);
    mApp->mInMainLoop = false;
    // The next test's manager starts from a write that worked.
    ProfileManager::GetInstance()->SaveProfileList(false);
}

} // namespace
