// The juke box on the bench: three coins, the catcher steered to the right
// record by a search over the jump table, the tune, the diadem and the
// compartment; the hints, the buttons while the catcher glides, a wrong
// record's return, the music once a run; the lines through a save file;
// help and skip, also a skip while a wrong record is caught; the frames of
// the works powering up and of the show with its lights and curtain; the
// tag on the rack beside the record that plays, and the catcher's grip
// beside the record it catches.
#include "tests/game/minigames/PuzzleBench.h"

#include "engine/util/StringUtil.h"
#include "game/audio/MusicManager.h"
#include "game/minigames/MGJukeBox.h"
#include "game/minigames/MiniGameStage.h"

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

namespace {

using PuzzleTest::PuzzleBench;

constexpr int kLeft = 112, kTop = 24;
constexpr int kUpX = kLeft + 539, kUpY = kTop + 360;
constexpr int kDownX = kLeft + 596, kDownY = kTop + 359;
constexpr int kPlayX = kLeft + 652, kPlayY = kTop + 359;
constexpr int kSlotX = kLeft + 480, kSlotY = kTop + 358;
constexpr int kCompartmentX = kLeft + 575, kCompartmentY = kTop + 487;

// The scene's stage, recording the objects the puzzle switches: the bench
// scene has no "Zoom_02".
class RecordingStage : public MiniGameStage {
public:
    explicit RecordingStage(MiniGameStage* scene) : mScene(scene) {}
    InventoryItem* GetHeldItem() const override { return mScene->GetHeldItem(); }
    void SetHeldItem(InventoryItem* item, bool keep) override { mScene->SetHeldItem(item, keep); }
    void ReturnHeldItem(int x, int y, bool delayed) override { mScene->ReturnHeldItem(x, y, delayed); }
    void MarkItemUsed() override { mScene->MarkItemUsed(); }
    bool SetCaption(const std::wstring& text) override { return mScene->SetCaption(text); }
    void SetObjectState(const std::wstring& object, const std::wstring& state) override
    {
        mSwitched.push_back(object + L":" + state);
        mScene->SetObjectState(object, state);
    }
    void GetLastPointer(int& x, int& y) const override { mScene->GetLastPointer(x, y); }
    void RunOnMainThread(std::function<void()> work) override { mScene->RunOnMainThread(std::move(work)); }

    MiniGameStage* mScene;
    std::vector<std::wstring> mSwitched;
};

class MGJukeBoxTest : public PuzzleBench {
protected:
    void SetUp() override
    {
        PuzzleBench::SetUp();
        MGJukeBox::sPackStarted = false;
        // Two of the packs the game builds at start-up, without tracks.
        MusicManager* music = MusicManager::GetInstance();
        music->Reset();
        music->mPacks[L"JukeBox"] = {4};
        music->mPacks[L"Regular"] = {3};
    }
    void TearDown() override
    {
        if (mPuzzle)
            mPuzzle->mStage = mStage.mScene;
        MusicManager::GetInstance()->Reset();
        PuzzleBench::TearDown();
    }
    // Updates without the draws between them, for the long waits.
    static void Run(int n)
    {
        for (int i = 0; i < n; ++i)
            Scene().Update();
    }
    MGJukeBox& Opened()
    {
        MGJukeBox& box = Shown<MGJukeBox>(L"L11_Jukebox");
        mPuzzle = &box;
        mStage.mScene = mPuzzle->mStage;
        mPuzzle->mStage = &mStage;
        return box;
    }
    MGJukeBox& Box() { return static_cast<MGJukeBox&>(Puzzle()); }
    void InsertCoins(int n)
    {
        for (int i = 0; i < n; ++i) {
            Hold(L"Coin_25cents");
            Click(kSlotX, kSlotY);
        }
    }
    static size_t Count(const std::vector<std::wstring>& sounds, const wchar_t* name)
    {
        return size_t(std::count(sounds.begin(), sounds.end(), name));
    }
    // The buttons (0 up, 1 down) that lead from one level to another, by a
    // breadth-first search over the jump table.
    static std::vector<int> Route(const MGJukeBox& box, int from, int to)
    {
        std::vector<int> previous(MGJukeBox::kLevels, -1), button(MGJukeBox::kLevels, -1);
        std::deque<int> queue{from};
        previous[size_t(from)] = from;
        while (!queue.empty()) {
            const int level = queue.front();
            queue.pop_front();
            for (int b = 0; b < 2; ++b) {
                const int next = box.mJumpTable[level][b];
                if (previous[size_t(next)] < 0) {
                    previous[size_t(next)] = level;
                    button[size_t(next)] = b;
                    queue.push_back(next);
                }
            }
        }
        std::vector<int> route;
        for (int level = to; level != from; level = previous[size_t(level)])
            route.insert(route.begin(), button[size_t(level)]);
        return route;
    }
    void Steer(int to)
    {
        for (int b : Route(Box(), Box().mCatcherLevel, to)) {
            Click(b == 0 ? kUpX : kDownX, b == 0 ? kUpY : kDownY);
            Run(101);
        }
    }

    MiniGameBase* mPuzzle = nullptr;
    RecordingStage mStage{nullptr};
};

TEST_F(MGJukeBoxTest, CoinsTheRightRecordTheDiademAndTheCompartment)
{
    MGJukeBox& box = Opened();
    EXPECT_EQ(box.mSkipButton->mState, ImageButton::STATE_DISABLED) << "waits for its coins";
    EXPECT_EQ(box.mLevelY[5], 353);
    EXPECT_EQ(box.mLevelY[10], 482);
    InsertCoins(3);
    EXPECT_EQ(Count(Sounds(), L"MGJukebox_Coin"), 3u);
    EXPECT_EQ(box.mMachineState, MGJukeBox::kPoweringUp);
    EXPECT_EQ(box.mSkipButton->mState, ImageButton::STATE_NORMAL);
    Updates(51);
    ASSERT_EQ(box.mMachineState, MGJukeBox::kReady);

    const std::vector<int> route = Route(box, 5, box.mRightRecord);
    EXPECT_EQ(route, (std::vector<int>{0, 0, 1})) << "5 to 8 to 2 to 6";
    Steer(box.mRightRecord);
    ASSERT_EQ(box.mCatcherLevel, 6);
    Click(kPlayX, kPlayY);
    EXPECT_EQ(box.mMachineState, MGJukeBox::kCatching);
    Run(201);
    EXPECT_EQ(box.mMachineState, MGJukeBox::kCarrying);
    Run(161);
    EXPECT_EQ(box.mMachineState, MGJukeBox::kPlaying);
    Run(265);
    EXPECT_EQ(MusicManager::GetInstance()->CurrentPackName(), L"");
    Run(10);
    EXPECT_EQ(MusicManager::GetInstance()->CurrentPackName(), L"JukeBox") << "past 60 % of the tune";
    Run(177);
    EXPECT_GE(box.mSafeTimer, 0.0f);
    EXPECT_EQ(box.mSkipButton->mState, ImageButton::STATE_DISABLED) << "for good once the tune has played";
    EXPECT_EQ(box.GetSpecData(), L"W");
    Run(205);
    ASSERT_TRUE(box.mSafeOpen);
    EXPECT_EQ(box.GetSpecData(), L"SY");

    Move(kCompartmentX, kCompartmentY);
    EXPECT_EQ(Cursor(), CURSOR_HAND);
    Click(kCompartmentX, kCompartmentY);
    EXPECT_FALSE(box.mDiademInside);
    EXPECT_EQ(box.GetSpecData(), L"SN");
    Run(200);
    EXPECT_EQ(Items(), L"GraveDiadem:1") << "flown into the inventory";
    Move(kCompartmentX, kCompartmentY);
    EXPECT_EQ(Cursor(), CURSOR_LOUPE);
    EXPECT_EQ(Wins(), 0);
    Click(kCompartmentX, kCompartmentY);
    EXPECT_EQ(mStage.mSwitched, (std::vector<std::wstring>{L"Zoom_02:Open"}));
    Updates(1);
    EXPECT_EQ(Wins(), 1);
    // The compartment stays open: opened again, a click there ends nothing.
    ReopenAndPress(kCompartmentX, kCompartmentY);
    EXPECT_EQ(mStage.mSwitched, (std::vector<std::wstring>{L"Zoom_02:Open"}));
}

TEST_F(MGJukeBoxTest, HintsButtonsWhileGlidingAndTheJumpTable)
{
    MGJukeBox& box = Opened();
    // Fewer than three coins: any click in the panel says how many more.
    const struct {
        int coins;
        int x, y;
        const wchar_t* hint;
    } hints[] = {
        {0, 400, 300, L"MG_JUKEBOX_SKIP_TEXT_1"},
        {0, kPlayX, kPlayY, L"MG_JUKEBOX_SKIP_TEXT_1"},
        {1, kUpX, kUpY, L"MG_JUKEBOX_SKIP_TEXT_2"},
        {2, 400, 300, L"MG_JUKEBOX_SKIP_TEXT_3"},
    };
    for (const auto& h : hints) {
        InsertCoins(h.coins - box.mCoinsInserted);
        Scene().mTopTextBar->SetText(L"");
        Click(h.x, h.y);
        EXPECT_EQ(Caption(), GetText(h.hint)) << h.coins;
    }
    Scene().mTopTextBar->SetText(L"");
    InsertCoins(1);
    EXPECT_EQ(Caption(), L"") << "not on the click that puts a coin in";
    Updates(51);

    // The jump table, from the start level 5 and from 6.
    const struct {
        int from, button, to;
    } jumps[] = {{5, 0, 8}, {8, 0, 2}, {2, 1, 6}, {6, 0, 0}, {6, 1, 10}, {10, 1, 3}};
    for (const auto& j : jumps) {
        box.mCatcherLevel = j.from;
        box.mCatcherY = box.mGlideTargetY = float(box.mLevelY[j.from]);
        Click(j.button == 0 ? kUpX : kDownX, j.button == 0 ? kUpY : kDownY);
        EXPECT_EQ(box.mCatcherLevel, j.to) << j.from << (j.button == 0 ? " up" : " down");
        Run(101);
        EXPECT_EQ(box.mCatcherY, float(box.mLevelY[j.to]));
    }

    // The play button while the catcher glides: its sound, no catch, and
    // its pressed picture left out.
    Click(kUpX, kUpY);
    Updates(30);
    Sounds();
    Press(kPlayX, kPlayY);
    EXPECT_TRUE(box.mPlayPressed);
    EXPECT_EQ(box.mMachineState, MGJukeBox::kReady);
    EXPECT_EQ(Sounds(), (std::vector<std::wstring>{L"MGJukebox_Button"}));
    auto gliding = PuzzleFrame();
    Release(kPlayX, kPlayY);
    Run(80);
    Press(kPlayX, kPlayY);
    auto resting = PuzzleFrame();
    EXPECT_NE(At(*gliding, kPlayX, kPlayY), At(*resting, kPlayX, kPlayY)) << "pressed only at rest";
    Release(kPlayX, kPlayY);
}

TEST_F(MGJukeBoxTest, AWrongRecordGoesBack)
{
    MGJukeBox& box = Opened();
    InsertCoins(3);
    Updates(51);
    Click(kPlayX, kPlayY);
    EXPECT_EQ(box.mCarriedRecord, 5);
    EXPECT_EQ(box.GetSpecData(), L"W");
    Run(200);
    EXPECT_EQ(box.mMachineState, MGJukeBox::kCatching);
    Sounds();
    Updates(1);
    EXPECT_EQ(box.mMachineState, MGJukeBox::kPuttingBack);
    EXPECT_EQ(Count(Sounds(), L"MGJukebox_WrongPlate"), 1u);
    EXPECT_EQ(Caption(), GetText(L"MG_JUKEBOX_WRONG_PLATE"));
    EXPECT_EQ(box.mWrongFlash, 1.0f);
    Run(99);
    EXPECT_GT(box.mWrongFlash, 0.0f);
    Run(2);
    EXPECT_EQ(box.mWrongFlash, 0.0f) << "a second of red";
    Run(100);
    EXPECT_EQ(box.mMachineState, MGJukeBox::kReady);
    EXPECT_EQ(box.mCarriedRecord, -1);
    EXPECT_EQ(box.GetSpecData(), L"3");
}

TEST_F(MGJukeBoxTest, TheLinesThroughASaveFile)
{
    const struct {
        const char* what;
        int coins;     // put in before the save
        bool wrong;    // and a wrong record caught
        const wchar_t* line;
        const wchar_t* back; // the line of the restored puzzle
        int state;           // its machine state
    } cases[] = {
        {"no coin", 0, false, L"0", L"0", MGJukeBox::kWaitingForCoins},
        {"two coins", 2, false, L"2", L"2", MGJukeBox::kWaitingForCoins},
        {"powered", 3, false, L"3", L"3", MGJukeBox::kPoweringUp},
        {"a wrong record caught", 3, true, L"W", L"W", MGJukeBox::kCarrying},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mPuzzle = nullptr;
        Scene().UnloadMiniGame(L"L11_Jukebox");
        MGJukeBox& box = Opened();
        InsertCoins(c.coins);
        if (c.wrong) {
            Updates(51);
            Click(kPlayX, kPlayY);
            Run(50);
        }
        EXPECT_EQ(box.GetSpecData(), c.line);
        mPuzzle->mStage = mStage.mScene;
        mPuzzle = nullptr;
        SaveAndRestore();
        EXPECT_EQ(Box().GetSpecData(), c.back);
        EXPECT_EQ(Box().mMachineState, c.state);
        if (c.state == MGJukeBox::kCarrying) {
            EXPECT_EQ(Box().mCarriedRecord, Box().mRightRecord) << "the right record on its way";
        }
    }

    // The opened compartment: the diadem in it or taken; "S" alone is taken.
    for (const std::wstring line : {L"SY", L"SN", L"S"}) {
        auto box = std::unique_ptr<MiniGameBase>(CreateMiniGame(L"L11_Jukebox", L"BenchWon"));
        box->SetSpecData(line);
        EXPECT_EQ(box->GetSpecData(), line == L"SY" ? L"SY" : L"SN");
    }
    // Lines it could not have written leave it as made.
    for (const std::wstring line : {L"4", L"Wx", L"SX", L"-1", L" 3"}) {
        auto box = std::unique_ptr<MiniGameBase>(CreateMiniGame(L"L11_Jukebox", L"BenchWon"));
        box->SetSpecData(line);
        EXPECT_EQ(box->GetSpecData(), L"0") << std::string(line.begin(), line.end());
    }
}

TEST_F(MGJukeBoxTest, ARestoredShowStartsTheMusicOnceARunAndEndsOnOneClick)
{
    // Saved open with the compartment open and the diadem taken.
    Open(L"L11_Jukebox");
    Run(51);
    Puzzle().SetSpecData(L"SN");
    SaveAndRestore();
    MGJukeBox& box = Box();
    EXPECT_EQ(box.GetSpecData(), L"SN");
    EXPECT_EQ(MusicManager::GetInstance()->CurrentPackName(), L"JukeBox");
    MusicManager::GetInstance()->PlayPack(L"Regular");
    auto other = std::unique_ptr<MiniGameBase>(CreateMiniGame(L"L11_Jukebox", L"BenchWon"));
    other->SetSpecData(L"SY");
    other->Update();
    EXPECT_EQ(MusicManager::GetInstance()->CurrentPackName(), L"Regular") << "once a run";

    Move(kCompartmentX, kCompartmentY);
    Click(kCompartmentX, kCompartmentY);
    Updates(1);
    EXPECT_EQ(Wins(), 1) << "the diadem was taken before the save";
}

TEST_F(MGJukeBoxTest, HelpAndSkip)
{
    MGJukeBox& box = Opened();
    GetSceneOverlayStage()->ShowMiniGameHelp();
    Updates(60);
    auto help = PuzzleFrame();
    EXPECT_TRUE(SceneTest::ColourNear(At(*help, 300, 260), 0xFF2E78B2)) << "the help's box";
    EXPECT_EQ(Hash(*help, "jukebox_help"), 6683623493633006845u);
    Click(500, 300);
    Updates(60);

    // Enabled by a restored "3"; without coins in the inventory the skip is
    // refused and its charge emptied.
    InsertCoins(3);
    box.mSkipCharge = 1;
    box.mCoinsInserted = 1;
    Move(400, 616);
    Click(400, 616);
    EXPECT_EQ(Caption(), GetText(L"MG_JUKEBOX_SKIP_TEXT"));
    EXPECT_EQ(box.mSkipButton->mState, ImageButton::STATE_NORMAL);
    EXPECT_EQ(box.mSkipCharge, 0.0f);
    EXPECT_FALSE(box.mAutoCatch);

    // With two coins in the inventory it takes them and fetches the record
    // by itself, as far as the opened compartment.
    Inventory::GetInstance()->AddItem(L"Coin_25cents");
    Inventory::GetInstance()->FindItem(L"Coin_25cents")->mCount = 2;
    box.mSkipCharge = 1;
    Move(400, 616);
    Click(400, 616);
    EXPECT_EQ(Items(), L"");
    EXPECT_TRUE(box.mAutoCatch);
    Run(1200);
    EXPECT_TRUE(box.mSafeOpen);
    EXPECT_TRUE(box.mDiademInside);
    EXPECT_EQ(Wins(), 0) << "the diadem and the compartment are the player's";

    Scene().UnloadMiniGame(L"L11_Jukebox");
    mPuzzle = nullptr;
    EXPECT_EQ(mUnloaded, (std::vector<std::wstring>{L"MGJukebox_CatcherMove", L"MGJukebox_Coin", L"MGJukebox_Button",
                                                    L"MGJukebox_Catch", L"MGJukebox_Safe", L"MGJukebox_WrongPlate",
                                                    L"MGJukebox_StartPlaying"}));
}

// From every state in which the skip is enabled (the three coins in, the
// tune not yet played through) it reaches the open compartment: a wrong
// record goes back into the rack, a catcher already at the right record
// catches it at once, the right record caught or on its way runs on.
TEST_F(MGJukeBoxTest, TheSkipReachesTheOpenCompartmentFromEveryStateItIsEnabledIn)
{
    struct Case {
        const char* what;
        int toRight;  // steered to the right record first
        bool play;  // the play button pressed
        int updates;  // then left to run
        int state;
    };
    const int right = MGJukeBox(L"L11_Jukebox", L"").mRightRecord;
    const Case cases[] = {
        {"powering up", -1, false, 0, MGJukeBox::kPoweringUp},
        {"ready, the catcher at another record", 0, false, 0, MGJukeBox::kReady},
        {"ready, the catcher at the right record", 1, false, 0, MGJukeBox::kReady},
        {"ready, the catcher gliding", 0, false, -30, MGJukeBox::kReady},
        {"a wrong record caught", 0, true, 100, MGJukeBox::kCatching},
        {"a wrong record put back", 0, true, 250, MGJukeBox::kPuttingBack},
        {"the right record caught", 1, true, 100, MGJukeBox::kCatching},
        {"the right record carried", 1, true, 250, MGJukeBox::kCarrying},
        {"the tune playing", 1, true, 500, MGJukeBox::kPlaying},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mPuzzle = nullptr;
        Scene().UnloadMiniGame(L"L11_Jukebox");
        MGJukeBox& box = Opened();
        InsertCoins(3);
        if (c.toRight >= 0) {
            Run(60);
            if (c.toRight)
                Steer(right);
            if (c.updates < 0) {
                Click(kUpX, kUpY);
                Run(-c.updates);
            }
            if (c.play)
                Click(kPlayX, kPlayY);
            Run(std::max(c.updates, 0));
        }
        ASSERT_EQ(box.mMachineState, c.state);
        ASSERT_EQ(box.mSkipButton->mState, ImageButton::STATE_NORMAL) << "the skip is enabled";
        ASSERT_FALSE(box.mSafeOpen);
        const int wins = Wins();
        box.mSkipCharge = 1;
        Move(400, 616);
        Click(400, 616);
        Run(1200);
        EXPECT_TRUE(box.mSafeOpen) << "the tune played and the compartment opened";
        EXPECT_EQ(box.mCarriedRecord, right);
        Move(kCompartmentX, kCompartmentY);
        Click(kCompartmentX, kCompartmentY);
        Move(kCompartmentX, kCompartmentY);
        Click(kCompartmentX, kCompartmentY);
        Updates(1);
        EXPECT_EQ(Wins(), wins + 1);
        mPuzzle->mStage = mStage.mScene;
    }
}

// The player is told which record plays: the help sends them to the
// record with the brass tag on the rack, and the rack's picture has its tag
// beside that record's place and beside no other. A right record moved to
// another level would leave its tag behind.
TEST_F(MGJukeBoxTest, TheRackTagsTheRightRecordsPlace)
{
    MGJukeBox& box = Opened();
    EXPECT_NE(box.mHelpText.find(L"brass tag"), std::wstring::npos) << Jorl::WStringToUtf8(box.mHelpText);
    InsertCoins(3);
    Updates(51);
    ASSERT_EQ(box.mMachineState, MGJukeBox::kReady);
    auto frame = PuzzleFrame();
    // Brass pixels in the rows of each record, on the rack left of it
    // (the front's bright rim ends at x 118).
    for (int level = 0; level < MGJukeBox::kLevels; ++level) {
        int brass = 0;
        const int top = kTop + box.mLevelY[level] + 26;
        for (int y = top; y < top + 22; ++y)
            for (int x = kLeft + 120; x < kLeft + 158; ++x) {
                const uint32_t p = At(*frame, x, y);
                const int red = int((p >> 16) & 0xFF), green = int((p >> 8) & 0xFF), blue = int(p & 0xFF);
                brass += red > 150 && green > 100 && red > blue + 60;
            }
        if (level == box.mRightRecord)
            EXPECT_GT(brass, 200) << "no tag beside the record that plays, level " << level;
        else
            EXPECT_EQ(brass, 0) << "a tag beside level " << level << ", which does not play";
    }
}

// The catcher shows where it will catch: its brass grip, beside the rack
// right of the records, lies in the rows of the record that a catch at
// that level takes out of the rack, at every level. The record is found in
// the frames, as the rows of the rack that change while it slides out.
TEST_F(MGJukeBoxTest, TheGripLiesBesideTheRecordACatchTakes)
{
    MGJukeBox& box = Opened();
    InsertCoins(3);
    Updates(51);
    ASSERT_EQ(box.mMachineState, MGJukeBox::kReady);
    auto brass = [](uint32_t p) {
        const int red = int((p >> 16) & 0xFF), green = int((p >> 8) & 0xFF), blue = int(p & 0xFF);
        return red > 150 && green > 100 && red > blue + 60;
    };
    for (int level = 0; level < MGJukeBox::kLevels; ++level) {
        SCOPED_TRACE(level);
        box.mCatcherLevel = level;
        box.mCatcherY = box.mGlideStartY = box.mGlideTargetY = float(box.mLevelY[level]);
        auto resting = PuzzleFrame();
        // Rows with brass right of the records' ends (x 254), under the
        // catcher's first columns, between the front's rail above the works
        // and the catcher's lowest place.
        int gripTop = -1, gripBottom = -1;
        for (int y = kTop + 220; y < kTop + 540; ++y) {
            int n = 0;
            for (int x = kLeft + 256; x < kLeft + 274; ++x)
                n += brass(At(*resting, x, y));
            if (n >= 3) {
                gripTop = gripTop < 0 ? y : gripTop;
                gripBottom = y;
            }
        }
        ASSERT_GE(gripTop, 0) << "no grip";

        // Halfway out of the rack, the caught record has left rows of the
        // rack's left part; the rows that changed there are its rows.
        Click(kPlayX, kPlayY);
        ASSERT_EQ(box.mMachineState, MGJukeBox::kCatching);
        Run(170);
        auto catching = PuzzleFrame();
        int recordTop = -1, recordBottom = -1;
        for (int y = kTop + 200; y < kTop + 540; ++y)
            for (int x = kLeft + 160; x < kLeft + 200; ++x)
                if (At(*resting, x, y) != At(*catching, x, y)) {
                    recordTop = recordTop < 0 ? y : recordTop;
                    recordBottom = y;
                    break;
                }
        ASSERT_GE(recordTop, 0) << "no record left the rack";
        EXPECT_EQ(recordTop, kTop + box.mLevelY[level] + 26);
        EXPECT_GE(gripTop, recordTop) << "the grip reaches above the record";
        EXPECT_LE(gripBottom, recordBottom) << "the grip reaches below the record";
        EXPECT_GE(gripBottom - gripTop, (recordBottom - recordTop) * 3 / 4) << "the grip spans the record";
        box.mMachineState = MGJukeBox::kReady;
        box.mCarriedRecord = -1;
        box.mMachineTimer = 0;
    }
}

TEST_F(MGJukeBoxTest, FramesOfTheWorksAndTheShow)
{
    MGJukeBox& box = Opened();
    auto dark = PuzzleFrame();
    EXPECT_EQ(Hash(*dark, "jukebox_unpowered"), 10055033358781740962u);
    InsertCoins(3);
    Updates(51);
    auto powered = PuzzleFrame();
    // The shade over the unpowered works lifts.
    const int worksX = kLeft + 420, worksY = kTop + 300;
    EXPECT_GT(At(*powered, worksX, worksY) & 0xFF, At(*dark, worksX, worksY) & 0xFF);
    EXPECT_EQ(Hash(*powered, "jukebox_ready"), 10430839513346883911u);
    box.SetSpecData(L"SY");
    box.mShowTimer = 1.6f;
    box.mSafeTimer = 1.0f;
    box.mSafeOpen = false;
    Updates(1);
    auto show = PuzzleFrame();
    // The curtain a third of the way up bares the dancer's stage.
    const uint32_t stage = At(*show, kLeft + 300, kTop + 180);
    EXPECT_LT((stage >> 16) & 0xFF, 0x60u) << "no curtain there";
    EXPECT_GT((At(*powered, kLeft + 300, kTop + 180) >> 16) & 0xFF, 0x60u) << "the curtain down";
    EXPECT_EQ(Hash(*show, "jukebox_show"), 2757886299630733746u);
}

} // namespace
