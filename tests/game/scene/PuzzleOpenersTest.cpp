// Every puzzle's opener in the sample game's scenes: pressed, it opens its
// puzzle; won, the win block switches it off, so a second press opens
// nothing (several puzzles would complete again at once); saved after the
// win and read back, the opener stays off and the puzzle is kept, closed.
#include "tests/game/scene/GameDataFixture.h"

#include "engine/platform/files/FileSystem.h"
#include "engine/xml/XMLParser.h"
#include "engine/xml/XMLWriter.h"
#include "game/minigames/MiniGameBase.h"
#include "game/scene/LevelState.h"
#include "game/scene/Procedure.h"
#include "game/ui/Tutorial.h"

#include <fstream>

namespace {

// One puzzle opener: the object and state whose on_down block opens the named mini-game.
struct Opener {
    std::wstring object;
    std::wstring state;
    std::wstring game;
};

// Walks a block's steps and records each open-mini-game command. It goes into both branches of
// every if step, so conditional openers count too. A null block adds nothing.
void FindOpeners(const Procedure* block, const SceneObject& object, const ObjectState& state,
                 std::vector<Opener>& openers)
{
    if (!block)
        return;
    for (const auto& step : block->mSteps) {
        if (step->mCommand && step->mCommand->mCode == ScriptCommand::kOpenMiniGame)
            openers.push_back({object.mName, state.mName, step->mCommand->mMiniGame});
        if (step->mIf) {
            FindOpeners(step->mIf->mThen.get(), object, state, openers);
            FindOpeners(step->mIf->mElse.get(), object, state, openers);
        }
    }
}

// Looks only at the on_down blocks of every state of every object, in object order and then state
// order.
std::vector<Opener> Openers(const Level& level)
{
    std::vector<Opener> openers;
    for (const auto& object : level.mObjects)
        for (const auto& state : object->mStates)
            FindOpeners(state->mOnDown.get(), *object, *state, openers);
    return openers;
}

class PuzzleOpenersTest : public SceneTest::GameDataFixture {
protected:
    // The scene's state as the save file holds it, read back into the
    // scene loaded anew.
    std::unique_ptr<Level> SavedAndReadBack(Level& level)
    {
        Jorl::XMLWriter writer;
        level.WriteState(writer);
        const std::string path = mFolder.Path() + "/state.xml";
        // Writes in binary and truncates the file, so each round in the loop replaces the last
        // save.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << writer.GetText();
        Jorl::XMLParser parser;
        EXPECT_TRUE(parser.Open(path));
        Jorl::XMLToken token;
        // Skips tokens up to the first `<level>` start tag, because LevelState::Read starts from
        // that token. The loop body is empty on purpose.
        while (parser.NextToken(&token) && !(token.mType == Jorl::XMLToken::TYPE_START && token.mValue == L"level")) {
        }
        LevelState state;
        state.Read(&parser, &token);
        // The name is copied before the reset below, so it does not depend on `level` surviving
        // it.
        const std::wstring name = level.mName;
        LevelManager::GetInstance()->Reset();
        mEntered.reset();
        std::unique_ptr<Level> fresh = LoadGameScene(name);
        // The fresh scene becomes the current one before the saved state is applied. The caller
        // clears this pointer at the end of each opener's round.
        LevelManager::GetInstance()->mCurrentLevel = fresh.get();
        state.ApplyTo(*fresh);
        return fresh;
    }
};

TEST_F(PuzzleOpenersTest, AWonPuzzlesOpenerOpensNothingAndStaysOffAfterASave)
{
    Tutorial::GetInstance()->mEnabled = false;
    int puzzles = 0;
    for (const wchar_t* scene : {L"L02", L"L04", L"L06", L"L07_S01", L"L09", L"L11", L"L15", L"CE00"}) {
        // Finds the openers on a first entry into the scene. Each opener below then enters the
        // scene again, so every puzzle starts from a freshly entered scene.
        const std::vector<Opener> openers = Openers(Enter(scene));
        ASSERT_FALSE(openers.empty()) << Jorl::WStringToUtf8(scene);
        for (const Opener& opener : openers) {
            SCOPED_TRACE(Jorl::WStringToUtf8(std::wstring(scene) + L" " + opener.object + L" " + opener.game));
            ++puzzles;
            Level& level = Enter(scene);
            SceneObject* object = level.FindObject(opener.object);
            // Puts the object in the opener's state so that the click runs that state's on_down
            // block.
            object->SetState(opener.state);
            object->Click();
            MiniGameBase* game = level.GetCurrentMiniGame();
            ASSERT_TRUE(game);
            EXPECT_EQ(game->mName, opener.game);
            // Won: the scene runs the win block in its next update.
            game->mCompleted = true;
            level.Update();
            // The update after closing is what clears the current mini-game checked next.
            game->Close(true);
            level.Update();
            ASSERT_EQ(level.GetCurrentMiniGame(), nullptr);
            EXPECT_NE(object->GetCurrentState()->mName, opener.state) << "switched off";
            object->Click();
            EXPECT_EQ(level.GetCurrentMiniGame(), nullptr) << "opens nothing once won";
            // Only the puzzle just won is held by the scene, since each round starts from a fresh
            // entry.
            ASSERT_EQ(level.mMiniGames.size(), 1u);
            EXPECT_TRUE(level.mMiniGames[0]) << "the won puzzle is kept";

            std::unique_ptr<Level> fresh = SavedAndReadBack(level);
            SceneObject* again = fresh->FindObject(opener.object);
            EXPECT_NE(again->GetCurrentState()->mName, opener.state) << "still off after the save";
            again->Click();
            EXPECT_EQ(fresh->GetCurrentMiniGame(), nullptr);
            ASSERT_EQ(fresh->mMiniGames.size(), 1u);
            EXPECT_EQ(fresh->mMiniGames[0]->mName, opener.game) << "kept, closed";
            EXPECT_EQ(fresh->mMiniGames[0]->mState, MiniGameBase::kClosed);
            // Cleared before `fresh` is destroyed at the end of the round, so the manager never
            // holds a dangling level.
            LevelManager::GetInstance()->mCurrentLevel = nullptr;
        }
    }
    // The twenty puzzles, each opened once.
    EXPECT_EQ(puzzles, 20);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(mMissing.empty());
}

} // namespace
