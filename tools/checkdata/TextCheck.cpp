/*
 * Finds every text key the game can ask for and reports those missing from the text table, then
 * reports XML files that are not plain ASCII. CheckTexts reads the table once through the game's
 * own loader in ReadTextTable. It then gathers keys from the fixed lists here, from the mini-game
 * kinds, and from the `idea` and `text` attributes of every start tag in the scene files, where
 * TextKeys expands counted clues. Every key goes through one lookup that also records where the
 * key came from. The ASCII scan over all files runs after the key checks.
 */
#include "tools/checkdata/TextCheck.h"

#include "engine/util/StringUtil.h"
#include "engine/xml/XMLParser.h"
#include "game/app/TextTable.h"
#include "game/minigames/CreateMiniGame.h"

#include <cstdio>
#include <fstream>

namespace CheckData {

namespace {

// Keys the program asks for by name, besides the diary's, the tips' and
// those it shows on the scene's top line.
const char* const kNamedByCode[] = {
    "APP_TITLE", "DEFAULT_PLAYER_NAME", "CORRUPTED_PROFILE", "CREDITS", "CREDITS_MENU_TEXT", "MENU_EXIT_DLG",
    "MENU_OPTIONS_APPEARANCE", "MENU_OPTIONS_CURSORS", "MENU_OPTIONS_MUSIC", "MENU_OPTIONS_SOUND",
    "MENU_PROFILES_DEL_DLG", "MENU_PROFILES_DUPLICATE", "MENU_PROFILES_GONE", "MENU_PROFILES_GONE_DETAIL",
    "MMENU_PROFILE_STR_1", "MMENU_PROFILE_STR_2",
    "MMENU_PROFILE_STR_CHANGE", "INTRO_SKIP_STRING", "INTRO_TEXT_1", "INTRO_TEXT_2", "INTRO_TEXT_3",
    "PRESS_ANY_KEY_TO_CONTINUE", "PRESS_ANY_KEY_TO_CLOSE", "TUTORIAL_YELLOW_ITEM_STR2", "SAVE_FAILED",
    "SAVE_FAILED_KEPT", "SAVE_FAILED_QUIT",
    // The message in the angels' board (the puzzles' help texts are named
    // by the puzzles' table).
    "MG_ANGELS_VS_DEMONS_FAIL_MESSAGE",
};

// Each tip reads "TUTORIAL_<tip>" and "TUTORIAL_<tip>_TODO".
const char* const kTips[] = {
    "FIRST_QUESTION", "BOOK_IN_THE_CAR", "DIARY", "CITY_SIGN", "ITEMS_LIST", "BLUE_ITEM", "YELLOW_ITEM",
    "EYE_IN_THE_BOTTLE", "HAMMER", "EYE_ON_THE_SURFACE", "HINT", "INV_ITEM", "INV_ITEM_AFTER_SCENE",
    "NAVIGATION_AREA", "MGGORGON_SKIP",
};

// The diary's pages 0 to 32, two text blocks each.
constexpr int kDiaryPages = 33;

} // namespace

// The scene's messages and the mini-games' captions and refusals.
const std::vector<std::string> kTopLineKeys = {
    "WRONG_INVITEM_CLICK", "MULTICLICK_BLACK_BAR", "EMPTY_HINT_FOR_QUEST_LOCATIONS",
    "MG_ANGELS_VS_DEMONS_ANGEL_NEEDED", "MG_BOOKS_BOOKS_NEEDED", "MG_CHEST_LOCK_NEED_PIECE",
    "MG_CIRCLES_LEVER_PLACE", "MG_CIRCLES_NEED_LEVER_NOT_KEY", "MG_DICE_DIE_NEEDED", "MG_DIGITS_BLOCK_NEEDED",
    "MG_DIGITS_WRONG_BLOCK", "MG_FENCE_RAM_NEEDED", "MG_GARDEN_GNOME_TILE_NEEDED", "MG_GORGON_MOUTH_TEXT",
    "MG_HCOPTERS_HCOPTER_NEEDED", "MG_JUKEBOX_SKIP_TEXT", "MG_JUKEBOX_SKIP_TEXT_1", "MG_JUKEBOX_SKIP_TEXT_2",
    "MG_JUKEBOX_SKIP_TEXT_3", "MG_JUKEBOX_WRONG_PLATE", "MG_MAGIC_SQUARE_BLOCK_NEEDED",
    "MG_PHOTO_PUZZLE_BUTTON_NEEDED", "MG_PHOTO_PUZZLE_CLICK", "MG_SKERRIN_KEY_NEEDED", "MG_SKERRIN_TILE_NEEDED",
    "MG_SOKOBAN_TILE_NEEDED", "MG_SQUARE_PARKING_ARROW_NEEDED", "MG_STAR_STAR_NEEDED", "MG_STAR_STONE_NEEDED",
};

// A missing or non-numeric count reads as 0 through atoi, so the tag gives just its own key. With
// text="CLUE" and count="3" the keys are CLUE_01, CLUE_02 and CLUE_03. Pieces stop at 99, so the
// suffix always has two digits.
std::vector<std::string> TextKeys(const Jorl::XMLToken& token)
{
    const std::string text = Attribute(token, L"text");
    if (text.empty())
        return {};
    const int count = std::atoi(Attribute(token, L"count").c_str());
    if (count <= 1)
        return {text};
    std::vector<std::string> keys;
    for (int piece = 1; piece <= count && piece < 100; ++piece) {
        char suffix[8];
        std::snprintf(suffix, sizeof suffix, "_%02d", piece);
        keys.push_back(text + suffix);
    }
    return keys;
}

TextTable ReadTextTable(const DataFolder& data)
{
    // The game's own reader, so the checks see the table as the game does.
    TextTable table;
    // LoadTextTable fills whatever table gTextTable points at. The pointer is turned to a local
    // table for the load and then set back, so any table already loaded is left as it was.
    TextTable* previous = gTextTable;
    gTextTable = &table;
    LoadTextTable(Jorl::StringToWString(data.Path(kTextTable)));
    gTextTable = previous;
    return table;
}

void CheckTexts(const DataFolder& data, Report& report)
{
    const std::string tableFile = kTextTable;
    const TextTable table = ReadTextTable(data);
    // The table's keys are wide strings. A missing key gives one fault for each place that asks
    // for it.
    auto need = [&](const std::string& key, const std::string& where) {
        if (!table.count(Jorl::StringToWString(key)))
            report.Fault(where, "no text for the key " + key + " in " + tableFile);
    };

    for (const char* key : kNamedByCode)
        need(key, "the program");
    for (const MiniGameKind& kind : MiniGameKinds())
        need(Jorl::WStringToUtf8(kind.helpKey), "the program");
    for (const std::string& key : kTopLineKeys)
        need(key, "the program");
    for (const char* tip : kTips) {
        need(std::string("TUTORIAL_") + tip, "the tutorial");
        need(std::string("TUTORIAL_") + tip + "_TODO", "the tutorial");
    }
    // Pages 0 to 32, each with blocks 1 and 2: 66 keys, from DIARY_0_1 to DIARY_32_2.
    for (int page = 0; page < kDiaryPages; ++page)
        for (int block = 1; block <= 2; ++block)
            need("DIARY_" + std::to_string(page) + "_" + std::to_string(block), "the diary");

    for (const std::string& file : data.mXMLFiles)
        ForEachStartTag(data, file, report, [&](const Jorl::XMLToken& token, int line) {
            const std::string where = file + ":" + std::to_string(line);
            // A tag may name one key in `idea` as well as keys in `text`, and both are looked up.
            if (std::string idea = Attribute(token, L"idea"); !idea.empty())
                need(idea, where);
            for (const std::string& key : TextKeys(token))
                need(key, where);
        });

    // Every XML file but the text table is read a byte per character
    // unless it starts with a UTF-8 byte-order mark.
    for (const std::string& file : data.mAllFiles) {
        // The scan skips the text table itself and any file whose name does not end in a
        // lower-case ".xml".
        if (file == tableFile || file.size() < 4 || file.compare(file.size() - 4, 4, ".xml") != 0)
            continue;
        std::ifstream in(data.Path(file), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that opens with the UTF-8 byte-order mark may hold any bytes after it.
        if (bytes.rfind("\xEF\xBB\xBF", 0) == 0)
            continue;
        // Only the first byte at or above 0x80 is reported, with its offset counted from 0, so
        // each file gives at most one fault.
        for (size_t i = 0; i < bytes.size(); ++i)
            if (static_cast<unsigned char>(bytes[i]) >= 0x80) {
                report.Fault(file, "a byte outside ASCII at offset " + std::to_string(i));
                break;
            }
    }
}

} // namespace CheckData
