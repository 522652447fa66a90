#include "game/minigames/CreateMiniGame.h"

#include "game/minigames/MiniGameBase.h"
#include "game/minigames/PuzzleHelpers.h"

#include <new>

// Each puzzle defines its maker in its own file; the table below names it
// once the puzzle is written.
MiniGameBase* MakeMGGorgon(const std::wstring& name, const std::wstring& onWin);
MiniGameBase* MakeMGJukeBox(const std::wstring& name, const std::wstring& onWin);
MiniGameBase* MakeMGCircles(const std::wstring& name, const std::wstring& onWin);
MiniGameBase* MakeMGChestLock(const std::wstring& name, const std::wstring& onWin);
MiniGameBase* MakeMGDice(const std::wstring& name, const std::wstring& onWin);
MiniGameBase* MakeMGSquareParking(const std::wstring& name, const std::wstring& onWin);
MiniGameBase* MakeMGGardenGnome(const std::wstring& name, const std::wstring& onWin);
MiniGameBase* MakeMGCamera(const std::wstring& name, const std::wstring& onWin);
MiniGameBase* MakeMGPhotoPuzzle(const std::wstring& name, const std::wstring& onWin);
MiniGameBase* MakeMGFence(const std::wstring& name, const std::wstring& onWin);
MiniGameBase* MakeMGAngelsVsDemons(const std::wstring& name, const std::wstring& onWin);
MiniGameBase* MakeMGStar(const std::wstring& name, const std::wstring& onWin);
MiniGameBase* MakeMGSkerrin(const std::wstring& name, const std::wstring& onWin);
MiniGameBase* MakeMGMagicSquare(const std::wstring& name, const std::wstring& onWin);
MiniGameBase* MakeMGTrain(const std::wstring& name, const std::wstring& onWin);
MiniGameBase* MakeMGSokoban(const std::wstring& name, const std::wstring& onWin);
MiniGameBase* MakeMGDigits(const std::wstring& name, const std::wstring& onWin);
MiniGameBase* MakeMGHCopters(const std::wstring& name, const std::wstring& onWin);
MiniGameBase* MakeMGPipes(const std::wstring& name, const std::wstring& onWin);
MiniGameBase* MakeMGBooks(const std::wstring& name, const std::wstring& onWin);

namespace {

MiniGameMaker gTestMaker = nullptr;

} // namespace

const std::vector<MiniGameKind>& MiniGameKinds()
{
    // A puzzle lands by naming its maker in its row; a comment apart from
    // every row lets puzzles that land side by side merge cleanly.
    static const std::vector<MiniGameKind> kinds = {
        // The Gorgon's eyes: MakeMGGorgon
        {L"L02_Gorgon", L"MG_GORGON_HELP_TEXT", MakeMGGorgon},
        // The juke box: MakeMGJukeBox
        {L"L11_Jukebox", L"MG_JUKEBOX_HELP_TEXT", MakeMGJukeBox},
        // The rotating rings: MakeMGCircles
        {L"L06_Circles", L"MG_CIRCLES_HELP_TEXT", MakeMGCircles},
        // The chest lock: MakeMGChestLock
        {L"L09_ChestLock", L"MG_CHEST_LOCK_HELP_TEXT", MakeMGChestLock},
        // The dice swap: MakeMGDice
        {L"L06_Dice", L"MG_DICE_HELP_TEXT", MakeMGDice},
        // The sliding blocks: MakeMGSquareParking
        {L"L06_SquareParking", L"MG_SQUARE_PARKING_HELP_TEXT", MakeMGSquareParking},
        // The garden gnome tiles: MakeMGGardenGnome
        {L"L19_GardenGnome", L"MG_GARDEN_GNOME_HELP_TEXT", MakeMGGardenGnome},
        // The camera panel: MakeMGCamera
        {L"L14_Camera", L"MG_CAMERA_HELP_TEXT", MakeMGCamera},
        // The photo buttons: MakeMGPhotoPuzzle
        {L"L08_PhotoPuzzle", L"MG_PHOTO_PUZZLE_HELP_TEXT", MakeMGPhotoPuzzle},
        // The fence jumping: MakeMGFence
        {L"MGFence", L"MG_FENCE_HELP_TEXT", MakeMGFence},
        // The angels and demons: MakeMGAngelsVsDemons
        {L"L06_AngelsDemons", L"MG_ANGELS_VS_DEMONS_HELP_TEXT", MakeMGAngelsVsDemons},
        // The star of light: MakeMGStar
        {L"L15_Star", L"MG_STAR_HELP_TEXT", MakeMGStar},
        // The sliding-tile lock: MakeMGSkerrin
        {L"L04_Skerrin", L"MG_SKERRIN_HELP_TEXT", MakeMGSkerrin},
        // The magic square: MakeMGMagicSquare
        {L"L25_MagicSquare", L"MG_MAGIC_SQUARE_HELP_TEXT", MakeMGMagicSquare},
        // The train track: MakeMGTrain
        {L"L34_Train", L"MG_TRAIN_HELP_TEXT", MakeMGTrain},
        // The sliding gears: MakeMGSokoban
        {L"L30_Sokoban", L"MG_SOKOBAN_HELP_TEXT", MakeMGSokoban},
        // The digit blocks: MakeMGDigits
        {L"CE03_MgDigits", L"MG_DIGITS_HELP_TEXT", MakeMGDigits},
        // The helicopter pads: MakeMGHCopters
        {L"CE01_HCopters", L"MG_HCOPTERS_HELP_TEXT", MakeMGHCopters},
        // The pipes: MakeMGPipes
        {L"CE06_MGPipes", L"MG_PIPES_HELP_TEXT", MakeMGPipes},
        // The bookshelf: MakeMGBooks
        {L"CE07_MGBooks", L"MG_BOOKS_HELP_TEXT", MakeMGBooks},
    };
    return kinds;
}

void SetMiniGameMakerForTests(MiniGameMaker maker) { gTestMaker = maker; }

MiniGameBase* CreateMiniGame(const std::wstring& name, const std::wstring& onWin)
{
    if (gTestMaker)
        if (MiniGameBase* game = gTestMaker(name, onWin))
            return game;
    for (const MiniGameKind& kind : MiniGameKinds()) {
        if (name != kind.key)
            continue;
        if (kind.make)
            return kind.make(name, onWin);
        // Not written yet: the placeholder, set up as the puzzle would be.
        MiniGameBase* game = new (std::nothrow) MiniGameBase(name, onWin);
        if (game)
            SetUpPuzzle(*game, kind.helpKey);
        return game;
    }
    return new (std::nothrow) MiniGameBase(name, onWin);
}
