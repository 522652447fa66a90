// The factory: the twenty keys in their order, each giving its puzzle (or,
// until the puzzle is written, the placeholder set up as the puzzle would
// be) with its help; any other name the plain placeholder; and every key
// opened by the scripts' command.
#include "tests/game/minigames/PuzzleBench.h"

#include "game/scene/Procedure.h"

#include <typeinfo>

namespace {

using PuzzleTest::PuzzleBench;

struct Kind {
    const wchar_t* key;
    const wchar_t* helpKey;
};
// In the order the factory compares them.
constexpr Kind kKinds[] = {
    {L"L02_Gorgon", L"MG_GORGON_HELP_TEXT"},
    {L"L11_Jukebox", L"MG_JUKEBOX_HELP_TEXT"},
    {L"L06_Circles", L"MG_CIRCLES_HELP_TEXT"},
    {L"L09_ChestLock", L"MG_CHEST_LOCK_HELP_TEXT"},
    {L"L06_Dice", L"MG_DICE_HELP_TEXT"},
    {L"L06_SquareParking", L"MG_SQUARE_PARKING_HELP_TEXT"},
    {L"L19_GardenGnome", L"MG_GARDEN_GNOME_HELP_TEXT"},
    {L"L14_Camera", L"MG_CAMERA_HELP_TEXT"},
    {L"L08_PhotoPuzzle", L"MG_PHOTO_PUZZLE_HELP_TEXT"},
    {L"MGFence", L"MG_FENCE_HELP_TEXT"},
    {L"L06_AngelsDemons", L"MG_ANGELS_VS_DEMONS_HELP_TEXT"},
    {L"L15_Star", L"MG_STAR_HELP_TEXT"},
    {L"L04_Skerrin", L"MG_SKERRIN_HELP_TEXT"},
    {L"L25_MagicSquare", L"MG_MAGIC_SQUARE_HELP_TEXT"},
    {L"L34_Train", L"MG_TRAIN_HELP_TEXT"},
    {L"L30_Sokoban", L"MG_SOKOBAN_HELP_TEXT"},
    {L"CE03_MgDigits", L"MG_DIGITS_HELP_TEXT"},
    {L"CE01_HCopters", L"MG_HCOPTERS_HELP_TEXT"},
    {L"CE06_MGPipes", L"MG_PIPES_HELP_TEXT"},
    {L"CE07_MGBooks", L"MG_BOOKS_HELP_TEXT"},
};

using CreateMiniGameTest = PuzzleBench;

TEST_F(CreateMiniGameTest, EachKeyGivesItsPuzzleWithItsHelp)
{
    const std::vector<MiniGameKind>& table = MiniGameKinds();
    ASSERT_EQ(table.size(), std::size(kKinds));
    for (size_t i = 0; i < table.size(); ++i) {
        const Kind& kind = kKinds[i];
        EXPECT_EQ(std::wstring(table[i].key), kind.key);
        EXPECT_EQ(std::wstring(table[i].helpKey), kind.helpKey);
        std::unique_ptr<MiniGameBase> game(CreateMiniGame(kind.key, L"Won"));
        ASSERT_TRUE(game);
        const MiniGameBase& made = *game;
        EXPECT_EQ(game->GetName(), kind.key);
        EXPECT_EQ(game->GetOnWin(), L"Won");
        EXPECT_EQ(game->mSkipChargeTime, 180.0f) << kind.key;
        EXPECT_EQ(game->mHelpText, GetText(kind.helpKey)) << kind.key;
        EXPECT_FALSE(game->mHelpText.empty()) << kind.key;
        EXPECT_EQ(game->mHelpRect.width, 540);
        EXPECT_EQ(game->mHelpRect.height, 154);
        // A puzzle not written yet is the placeholder, set up as the puzzle.
        if (table[i].make) {
            EXPECT_NE(typeid(made), typeid(MiniGameBase)) << kind.key;
        } else {
            EXPECT_EQ(typeid(made), typeid(MiniGameBase)) << kind.key;
            EXPECT_EQ(game->mHelpRect.x, 242);
            EXPECT_EQ(game->mHelpRect.y, 263);
        }
    }
}

TEST_F(CreateMiniGameTest, AnyOtherNameGivesThePlainPlaceholder)
{
    for (const wchar_t* name : {L"CE99_Broken", L"l02_Gorgon", L"L02_Gorgon ", L" L02_Gorgon", L""}) {
        std::unique_ptr<MiniGameBase> game(CreateMiniGame(name, L"Won"));
        ASSERT_TRUE(game);
        const MiniGameBase& made = *game;
        EXPECT_EQ(typeid(made), typeid(MiniGameBase));
        EXPECT_EQ(game->mName, name);
        EXPECT_EQ(game->mSkipChargeTime, 120.0f);
        EXPECT_TRUE(game->mHelpText.empty());
        EXPECT_EQ(game->mCloseHint, GetText(L"PRESS_ANY_KEY_TO_CLOSE"));
        const MiniGameBase::Area& h = game->mHelpRect;
        EXPECT_EQ((std::vector<int>{h.x, h.y, h.width, h.height}), (std::vector<int>{272, 160, 480, 360}));
    }
}

// The scripts' command opens every key over the scene; each starts to fade
// in, draws and goes again.
TEST_F(CreateMiniGameTest, EveryKeyOpensThroughTheScript)
{
    for (const Kind& kind : kKinds) {
        const std::string key = Jorl::WStringToString(kind.key);
        auto block = std::make_unique<Procedure>();
        {
            std::ofstream(mFolder.Path() + "/open.xml", std::ios::binary | std::ios::trunc)
                << "<procedure name=\"Open\"><open_minigame name=\"" + key + "\" on_win=\"BenchWon\"/></procedure>";
            Jorl::XMLParser parser;
            Jorl::XMLToken start;
            ASSERT_TRUE(parser.Open(mFolder.Path() + "/open.xml") && parser.NextToken(&start));
            block->Read(&parser, &start);
        }
        block->Run();
        MiniGameBase* game = Scene().GetCurrentMiniGame();
        ASSERT_NE(game, nullptr) << key;
        EXPECT_EQ(game->mName, kind.key);
        EXPECT_EQ(game->mState, MiniGameBase::kOpening);
        Updates(10);
        // The rings' first update shuffles them with updates of its own,
        // which finish the fade.
        EXPECT_NEAR(game->mAlpha, kind.key == std::wstring(L"L06_Circles") ? 1.0f : 0.2f, 0.002f) << key;
        game->Close(true);
        Updates(1);
        EXPECT_EQ(Scene().GetCurrentMiniGame(), nullptr) << key;
    }
    EXPECT_EQ(Wins(), 0);
}

} // namespace
