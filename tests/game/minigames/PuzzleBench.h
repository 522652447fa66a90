#pragma once
// The puzzle bench: one mini-game, opened by its key in a small fixture
// scene over the sample game's data (its pictures, texts, fonts, items and
// sound names), driven as the game drives it. Every move, press, release,
// held item and run of updates goes through the scene and is followed by a
// draw of the whole scene, as in the game. The bench records the sounds played and
// unloaded, the caption bar's text, the held item and the inventory, the
// scene's objects, the cursor, and the runs of the scene's win block; it
// saves the scene into a save file and restores it from there as the
// loading thread does; it draws the puzzle alone for pixel and hash checks.
// The seeds of the game's generator and of rand are fixed.
#include "tests/game/ui/OverlayFixture.h"

#include "engine/display/DDImage.h"
#include "engine/platform/system/Threads.h"
#include "engine/util/MersenneTwister.h"
#include "engine/xml/XMLParser.h"
#include "engine/xml/XMLWriter.h"
#include "game/minigames/CreateMiniGame.h"
#include "game/minigames/MiniGameBase.h"
#include "game/scene/LevelState.h"
#include "game/scene/SceneOverlayStage.h"
#include "game/ui/OverlayStage.h"
#include "game/scene/TopTextBar.h"
#include "game/sprite/ExtSprite.h"
#include "game/ui/Cursors.h"
#include "game/ui/ImageButton.h"
#include "game/ui/Inventory.h"
#include "game/ui/InventoryItem.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace PuzzleTest {

// The scene the puzzles open in: the objects of the puzzles that change the
// scene, and the win block, which plays a sound the bench counts.
constexpr const char kBenchScene[] = R"(<level>
<object name="LockEnabled"><state name="Off"/><state name="On"/></object>
<object name="BlueStar_1"><state name="Idle"/><state name="Disabled"/></object>
<object name="atelie_door_mg"><state name="Closed"/><state name="FadeOut"/></object>
<procedure name="BenchWon"><play_sound name="bench_won"/></procedure>
</level>)";

class PuzzleBench : public OverlayTest::OverlayFixture {
protected:
    void SetUp() override
    {
        OverlayFixture::SetUp();
        gMediumFont = new Jorl::ImageFont(mApp.get(), "data/fonts/medium.txt");
        Inventory::GetInstance()->LoadDefinitions("data/inventory.xml");
        SoundBank::GetInstance()->mUnloadRecord = &mUnloaded;
        Tutorial::GetInstance()->mEnabled = false;
        FixSeeds(4357);
        std::ofstream(mFolder.Path() + "/bench.xml", std::ios::binary | std::ios::trunc) << kBenchScene;
        MakeScene();
    }

    void TearDown() override
    {
        SetMiniGameMakerForTests(nullptr);
        LevelManager::DeleteInstance();
        // Its pixels belong to this test's application, which goes now.
        mCanvas.reset();
        SoundBank::GetInstance()->mUnloadRecord = nullptr;
        delete gMediumFont;
        gMediumFont = nullptr;
        OverlayFixture::TearDown();
    }

    static void FixSeeds(uint32_t seed)
    {
        Jorl::SeedRandom(int(seed));
        std::srand(seed);
    }

    static Level& Scene() { return *LevelManager::GetInstance()->GetCurrentLevel(); }
    // While set, nothing is drawn between the steps: for long games played
    // through, whose frames under the sanitizers would cost seconds.
    bool mQuiet = false;

    // The open (or last opened) puzzle.
    MiniGameBase& Puzzle() { return *mPuzzle; }

    // Opens the puzzle of that key, as the script command does.
    MiniGameBase& Open(const std::wstring& key)
    {
        Scene().OpenMiniGame(key, L"BenchWon");
        mKey = key;
        mPuzzle = Scene().GetCurrentMiniGame();
        EXPECT_NE(mPuzzle, nullptr) << "no mini-game for the key";
        Draw();
        return *mPuzzle;
    }

    // The puzzle of that key opened, its opening fade run out and the sounds
    // so far let go: where most tests begin.
    template <class Game>
    Game& Shown(const std::wstring& key)
    {
        Open(key);
        Updates(51);
        EXPECT_EQ(Puzzle().mState, MiniGameBase::kOpen);
        Sounds();
        return dynamic_cast<Game&>(Puzzle());
    }
    // The item held and pressed into the open puzzle (anywhere that reaches
    // it, by default the middle of the screen), as a puzzle waiting for it
    // takes it.
    void Bring(const std::wstring& item, int x = 512, int y = 300)
    {
        Hold(item);
        Click(x, y);
    }
    // After its win: the puzzle opened again, left to run, then pressed at
    // (x, y), where its ending was pressed, and left to run again. A puzzle
    // wins once: the win block does not run again, nor is an item given.
    void ReopenAndPress(int x, int y)
    {
        UpdatesUntilClosed();
        const int wins = Wins();
        const std::wstring items = Items();
        ASSERT_EQ(Scene().GetCurrentMiniGame(), nullptr) << "closed after the win";
        Scene().OpenMiniGame(mKey, L"BenchWon");
        ASSERT_EQ(Scene().GetCurrentMiniGame(), mPuzzle) << "the same object opened again";
        Updates(150);
        Move(x, y);
        Click(x, y);
        Updates(300);
        EXPECT_EQ(Wins(), wins) << "won again after opening again";
        EXPECT_EQ(Items(), items) << "an item given again";
    }

    // The item of that name on the pointer, taken from its slot as a click
    // on the slot takes it.
    void Hold(const std::wstring& item)
    {
        Inventory* inventory = Inventory::GetInstance();
        InventoryItem* found = inventory->FindItem(item);
        ASSERT_NE(found, nullptr) << "no such item";
        if (!inventory->HasItem(item))
            inventory->AddItem(item);
        if (found->mCount < 1)
            found->mCount = 1;
        --found->mCount;
        found->mSlotKept = true;
        Scene().SetCursorItem(found, false);
        Draw();
    }

    void Move(int x, int y)
    {
        PointerTo(x, y);
        Draw();
    }
    void Press(int x, int y, bool right = false)
    {
        PointerTo(x, y);
        Scene().MouseDown(x, y, right);
        Draw();
    }
    void Release(int x, int y)
    {
        Scene().MouseUp(x, y);
        Draw();
    }
    // A press and its release before the next draw.
    void Click(int x, int y, bool right = false)
    {
        PointerTo(x, y);
        Scene().MouseDown(x, y, right);
        Scene().MouseUp(x, y);
        Draw();
    }
    // Pressed at the start, moved to the end in even steps, let go there.
    void Drag(int x1, int y1, int x2, int y2, int steps = 4)
    {
        Press(x1, y1);
        for (int i = 1; i <= steps; ++i)
            Move(x1 + (x2 - x1) * i / steps, y1 + (y2 - y1) * i / steps);
        Release(x2, y2);
    }
    // The same through the scene without a draw between, for the long runs
    // of moves a solver makes: drawing is what costs under the sanitizers.
    void DragUndrawn(int x1, int y1, int x2, int y2, int steps = 2)
    {
        PointerTo(x1, y1);
        Scene().MouseDown(x1, y1, false);
        for (int i = 1; i <= steps; ++i)
            PointerTo(x1 + (x2 - x1) * i / steps, y1 + (y2 - y1) * i / steps);
        Scene().MouseUp(x2, y2);
    }
    // A draw after every tenth update and after the last, as the steady
    // game draws.
    void Updates(int n)
    {
        for (int i = 1; i <= n; ++i) {
            Scene().Update();
            if (i % 10 == 0 || i == n)
                Draw();
        }
    }
    // Updates with no draw, for long waits.
    void UpdatesUndrawn(int n)
    {
        for (int i = 0; i < n; ++i)
            Scene().Update();
    }
    // Updates until the puzzle has closed (at most `limit`).
    void UpdatesUntilClosed(int limit = 1000)
    {
        for (int i = 1; i <= limit && Scene().GetCurrentMiniGame(); ++i) {
            Scene().Update();
            if (i % 10 == 0 || !Scene().GetCurrentMiniGame())
                Draw();
        }
    }

    // The scene's win block runs so far.
    int Wins()
    {
        Drain();
        return mWins;
    }
    // The sounds started since the last call (the win block's not among
    // them), and those unloaded so far.
    std::vector<std::wstring> Sounds()
    {
        Drain();
        std::vector<std::wstring> sounds;
        sounds.swap(mSounds);
        return sounds;
    }
    std::vector<std::wstring> mUnloaded;

    static std::wstring Caption() { return Scene().mTopTextBar ? Scene().mTopTextBar->mText : std::wstring(); }
    static std::wstring Held() { return Scene().mCursorItem ? Scene().mCursorItem->mName : L"-"; }
    // The inventory's slots as "name:count,...".
    static std::wstring Items()
    {
        Inventory* inventory = Inventory::GetInstance();
        std::wstring items;
        for (int slot = 0; slot < inventory->GetSlotCount(); ++slot)
            if (const InventoryItem* item = inventory->SlotItem(size_t(slot)))
                items += (items.empty() ? L"" : L",") + item->mName + L":" + std::to_wstring(item->mCount);
        return items;
    }
    static int Cursor() { return GetCursorType(); }

    // Writes the save's episode into a save file, leaves the scene, and
    // reads the file back into a new fixture scene on a thread of its own
    // as the loading thread does; the main thread's first update follows.
    void SaveAndRestore()
    {
        const std::string file = mFolder.Path() + "/SaveFile_0.xml";
        {
            Jorl::XMLWriter writer;
            LevelManager::GetInstance()->WriteEpisode(writer);
            std::ofstream(file, std::ios::binary | std::ios::trunc) << writer.GetText();
        }
        LevelManager::DeleteInstance();
        mPuzzle = nullptr;
        LevelState state;
        Jorl::XMLParser parser;
        ASSERT_TRUE(parser.Open(file));
        Jorl::XMLToken token;
        while (parser.NextToken(&token))
            if (token.mType == Jorl::XMLToken::TYPE_START && token.mValue == L"level") {
                state.Read(&parser, &token);
                break;
            }
        Level& level = MakeScene();
        Jorl::gApp->mMainThreadId = Jorl::Platform::CurrentThreadId();
        std::thread([&] { state.ApplyTo(level); }).join();
        mRestoredSounds = Sounds();
        for (const auto& game : level.mMiniGames)
            if (game && game->mName == mKey)
                mPuzzle = game.get();
        mRestoredLine = mPuzzle ? mPuzzle->GetSpecData() : std::wstring();
        Updates(1);
        Jorl::gApp->mMainThreadId = 0;
    }

    // A new fixture scene, made the current one.
    Level& MakeScene()
    {
        auto level = std::make_unique<Level>();
        level->mName = L"Bench";
        level->ReadSceneFile(mFolder.Path() + "/bench.xml");
        level->Activate();
        Level& made = *level;
        LevelManager* levels = LevelManager::GetInstance();
        levels->mLevels[made.mName] = std::move(level);
        levels->mCurrentLevel = &made;
        return made;
    }

    // What the restore itself played, and the restored puzzle's line, before
    // the main thread's update.
    std::vector<std::wstring> mRestoredSounds;
    std::wstring mRestoredLine;

    // The puzzle alone, drawn over a mid grey.
    std::unique_ptr<Jorl::MemoryImage> PuzzleFrame()
    {
        return Frame([&](Jorl::Graphics& g) {
            g.SetColor(Jorl::Color(128, 128, 128, 255));
            g.FillRect(0, 0, 1024, 768);
            mPuzzle->Draw(&g);
        });
    }

    // The rows of the frame where a piece's own picture lights a pixel on
    // black but showing the piece over the board changes nothing: what of
    // it lies under the frame's bars (or anything else drawn over it). Its
    // children (glints, shadows) are left out of all three frames.
    std::vector<int> HiddenRowsOf(ExtSprite& piece)
    {
        std::vector<int> childAlpha;
        for (ExtSprite* child : piece.mChildren) {
            childAlpha.push_back(child->mCombinedColor.mAlpha);
            child->mCombinedColor.mAlpha = 0;
        }
        auto alone = Frame([&](Jorl::Graphics& g) { piece.Draw(&g); });
        auto shown = PuzzleFrame();
        const int alpha = piece.mCombinedColor.mAlpha;
        piece.mCombinedColor.mAlpha = 0;
        auto without = PuzzleFrame();
        piece.mCombinedColor.mAlpha = alpha;
        for (size_t i = 0; i < piece.mChildren.size(); ++i)
            piece.mChildren[i]->mCombinedColor.mAlpha = childAlpha[i];
        std::vector<int> rows;
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x) {
                const uint32_t lit = At(*alone, x, y);
                const bool bright = (lit & 0xFF) > 64 || ((lit >> 8) & 0xFF) > 64 || ((lit >> 16) & 0xFF) > 64;
                if (bright && At(*shown, x, y) == At(*without, x, y)) {
                    rows.push_back(y);
                    break;
                }
            }
        return rows;
    }

    // A place on the canvas where a piece lies or may lie: a cell of the
    // board, a place in a tray.
    struct Place {
        int x, y, width, height;
    };

    // For each place, the rows where the ornaments (gears, plates, wheels
    // and their shadows), drawn, change a pixel of the frame: what of the
    // place lies under them. The pieces named are left out of both frames,
    // so that their places show bare.
    std::vector<std::vector<int>> RowsCoveredBy(const std::vector<ExtSprite*>& ornaments,
                                                const std::vector<ExtSprite*>& pieces, const std::vector<Place>& places)
    {
        const auto hide = [](const std::vector<ExtSprite*>& sprites) {
            std::vector<std::pair<ExtSprite*, int>> saved;
            std::vector<ExtSprite*> open(sprites.begin(), sprites.end());
            while (!open.empty()) {
                ExtSprite* sprite = open.back();
                open.pop_back();
                saved.emplace_back(sprite, sprite->mCombinedColor.mAlpha);
                sprite->mCombinedColor.mAlpha = 0;
                open.insert(open.end(), sprite->mChildren.begin(), sprite->mChildren.end());
            }
            return saved;
        };
        const auto restore = [](const std::vector<std::pair<ExtSprite*, int>>& saved) {
            for (auto it = saved.rbegin(); it != saved.rend(); ++it)
                it->first->mCombinedColor.mAlpha = it->second;
        };
        const auto bare = hide(pieces);
        auto with = PuzzleFrame();
        const auto plain = hide(ornaments);
        auto without = PuzzleFrame();
        restore(plain);
        restore(bare);
        std::vector<std::vector<int>> covered;
        for (const Place& place : places) {
            std::vector<int>& rows = covered.emplace_back();
            for (int y = std::max(place.y, 0); y < std::min(place.y + place.height, 768); ++y)
                for (int x = std::max(place.x, 0); x < std::min(place.x + place.width, 1024); ++x)
                    if (At(*with, x, y) != At(*without, x, y)) {
                        rows.push_back(y);
                        break;
                    }
        }
        return covered;
    }

private:
    static void PointerTo(int x, int y)
    {
        Scene().mLastMouseX = x;
        Scene().mLastMouseY = y;
        Scene().MouseMove(x, y);
    }

    // Every frame drawn as the game draws it, so what a puzzle does in its
    // draw happens as in play.
    void Draw()
    {
        if (mQuiet)
            return;
        if (!mCanvas) {
            mCanvas = std::make_unique<Jorl::MemoryImage>();
            mCanvas->CreateEmpty(1024, 768);
        }
        Jorl::Graphics g(mCanvas.get());
        Scene().Draw(&g);
    }

    void Drain()
    {
        for (const std::wstring& name : Played()) {
            if (name == L"bench_won")
                ++mWins;
            else
                mSounds.push_back(name);
        }
    }

    std::unique_ptr<Jorl::MemoryImage> mCanvas;
    std::wstring mKey;
    MiniGameBase* mPuzzle = nullptr;
    std::vector<std::wstring> mSounds;
    int mWins = 0;
};

} // namespace PuzzleTest
