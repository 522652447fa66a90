// The design's coverage table: every script command, condition, block,
// cursor, state and object attribute, effect and mini-game key the game
// knows, and the scene of the sample game that uses it. The table must name
// everything the code's own tables know, and each scene must really use
// what the table gives it, so nothing the engine can do goes unplayed.
#include "engine/util/StringUtil.h"
#include "engine/xml/XMLParser.h"
#include "game/fx/CreateEffect.h"
#include "game/scene/ScriptCommand.h"
#include "game/scene/ScriptCondition.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

// The eight kinds decide, in UsesIn, which part of a scene's XML counts as a use. Commands,
// conditions and blocks are all matched against element names, cursors and effects against
// attribute values, and the two attribute kinds against attribute names.
enum Kind { kCommand, kCondition, kBlock, kCursor, kStateAttribute, kObjectAttribute, kEffect, kMiniGame };

// One row of the table: a name of its kind and the scene whose file, data/<scene>.xml under the
// source folder, must contain it.
struct Use {
    Kind kind;
    const char* name;
    const char* scene;
};

// Row order does not matter, because both tests gather the rows into sets and maps. A name
// repeated within one kind collapses in Names' set, so it slips past the equality checks below;
// only the count checks would notice it.
constexpr Use kCoverage[] = {
    // Commands.
    {kCommand, "change_level", "L01"},
    {kCommand, "toggle_object_state", "L02"},
    {kCommand, "show_text", "L28CS"},
    {kCommand, "find_clue", "L01_ST"},
    {kCommand, "add_inv_item", "LFin"},
    {kCommand, "rem_inv_item", "LFin"},
    {kCommand, "use_cursor_item", "L02"},
    {kCommand, "clean_cursor_item", "L09_S01"},
    {kCommand, "open_minigame", "L06"},
    {kCommand, "show_inv_item_window", "L02_S01"},
    {kCommand, "set_hint_object", "L03"},
    {kCommand, "play_music_pack", "L03"},
    {kCommand, "item_to_cursor", "CE00"},
    {kCommand, "show_idea", "L15"},
    {kCommand, "start_scene_hint", "L03"},
    {kCommand, "unload_level", "L03"},
    {kCommand, "unload_minigame", "L06"},
    {kCommand, "start_fx", "L02"},
    {kCommand, "play_sound", "L02_S01"},
    {kCommand, "stop_sound", "L11"},
    {kCommand, "exec_procedure", "L06"},
    {kCommand, "show_tutorial", "L01"},
    {kCommand, "unlock_diary_page", "L04"},
    {kCommand, "pause_music", "L28CS"},
    {kCommand, "resume_music", "L28CS"},
    {kCommand, "exit_to_menu", "LFin"},
    {kCommand, "unlock_extras", "LCredits"},
    {kCommand, "exit_to_extras", "LFin"},
    // Conditions.
    {kCondition, "not", "L15"},
    {kCondition, "and", "L06"},
    {kCondition, "or", "L03"},
    {kCondition, "object_in_state", "L01"},
    {kCondition, "item_on_cursor", "L09"},
    {kCondition, "item_in_inventory", "L11"},
    {kCondition, "no_inv_window", "L03"},
    {kCondition, "is_sound_playing", "L11"},
    {kCondition, "tutorial_enabled", "L01_ST"},
    // Blocks of a state, of a scene and of a clue list.
    {kBlock, "on_down", "L02"},
    {kBlock, "on_end", "L28CS"},
    {kBlock, "on_hint", "L01_ST"},
    {kBlock, "on_enter", "L03"},
    {kBlock, "on_leave", "L03"},
    {kBlock, "procedure", "L03"},
    {kBlock, "on_complete", "L15_S01"},
    // Cursors.
    {kCursor, "hand", "L03"},
    {kCursor, "gofront", "L03"},
    {kCursor, "goback", "L04"},
    {kCursor, "goleft", "L03"},
    {kCursor, "goright", "L03"},
    {kCursor, "loupe", "L02"},
    {kCursor, "gears", "L06"},
    // State attributes.
    {kStateAttribute, "name", "L03"},
    {kStateAttribute, "img", "L03"},
    {kStateAttribute, "cursor", "L03"},
    {kStateAttribute, "idea", "L03"},
    {kStateAttribute, "time", "L28CS"},
    {kStateAttribute, "frames", "L11"},
    {kStateAttribute, "pos", "L03"},
    {kStateAttribute, "s_pos", "L28CS"},
    {kStateAttribute, "f_pos", "L28CS"},
    {kStateAttribute, "scale", "L28CS"},
    {kStateAttribute, "s_scale", "L05_S02"},
    {kStateAttribute, "f_scale", "L05_S02"},
    {kStateAttribute, "rot", "L02_S01"},
    {kStateAttribute, "s_rot", "L03"},
    {kStateAttribute, "f_rot", "L28CS"},
    {kStateAttribute, "anim", "L11"},
    {kStateAttribute, "s_anim", "L15_S01"},
    {kStateAttribute, "f_anim", "L03"},
    {kStateAttribute, "hotspot", "L04"},
    {kStateAttribute, "clip", "L15_S01"},
    {kStateAttribute, "s_clip", "L11"},
    {kStateAttribute, "f_clip", "L28CS"},
    {kStateAttribute, "color", "L15"},
    {kStateAttribute, "s_color", "L04"},
    {kStateAttribute, "f_color", "CE00"},
    {kStateAttribute, "wave_time", "L03"},
    {kStateAttribute, "wave_amount", "L01"},
    {kStateAttribute, "wave_range", "L03"},
    {kStateAttribute, "wave_sound", "L03"},
    {kStateAttribute, "is_add", "L09"},
    {kStateAttribute, "is_ghost", "L06"},
    {kStateAttribute, "is_hitzone", "L28CS"},
    {kStateAttribute, "is_navhint", "L03"},
    // Object attributes.
    {kObjectAttribute, "parent", "L15"},
    {kObjectAttribute, "start_time", "L03"},
    // Effects.
    {kEffect, "L10S01_FxDust", "L10_S01"},
    {kEffect, "L05Hollow_FxDust", "L05_S01"},
    {kEffect, "L09Chest_FxDust", "L09"},
    {kEffect, "FxRain", "L07_S01"},
    {kEffect, "L10_GhostIn", "L10_S01"},
    {kEffect, "L10_GhostOut", "L10_S01"},
    {kEffect, "L26_GhostIn", "L10_S01"},
    {kEffect, "L26_GhostOut", "L10_S01"},
    {kEffect, "CE05_GhostIn", "L10_S01"},
    {kEffect, "CE05_GhostOut", "L10_S01"},
    {kEffect, "L35_GhostIn", "L10_S01"},
    {kEffect, "L35_GhostOut", "L10_S01"},
    {kEffect, "L32_GhostIn", "L10_S01"},
    {kEffect, "L32_GhostOut", "L10_S01"},
    {kEffect, "L22_GhostIn", "L10_S01"},
    {kEffect, "L22_GhostOut", "L10_S01"},
    {kEffect, "L09_Dust", "L09"},
    {kEffect, "Dust", "L02"},
    {kEffect, "FxFog", "L15"},
    {kEffect, "L15_Quake", "L15"},
    {kEffect, "FxSnow", "LGoodCity"},
    {kEffect, "FlyToDiary", "L01"},
    {kEffect, "LCredits_Text", "LCredits"},
    // Mini-games, and the one key that names none.
    {kMiniGame, "L02_Gorgon", "L02"},
    {kMiniGame, "L04_Skerrin", "L04"},
    {kMiniGame, "L06_AngelsDemons", "L06"},
    {kMiniGame, "L06_Circles", "L06"},
    {kMiniGame, "L06_Dice", "L06"},
    {kMiniGame, "L06_SquareParking", "L06"},
    {kMiniGame, "MGFence", "L07_S01"},
    {kMiniGame, "L08_PhotoPuzzle", "L04"},
    {kMiniGame, "L09_ChestLock", "L09"},
    {kMiniGame, "L11_Jukebox", "L11"},
    {kMiniGame, "L14_Camera", "L04"},
    {kMiniGame, "L15_Star", "L15"},
    {kMiniGame, "L19_GardenGnome", "L15"},
    {kMiniGame, "L25_MagicSquare", "L11"},
    {kMiniGame, "L30_Sokoban", "L11"},
    {kMiniGame, "L34_Train", "L11"},
    {kMiniGame, "CE01_HCopters", "CE00"},
    {kMiniGame, "CE03_MgDigits", "CE00"},
    {kMiniGame, "CE06_MGPipes", "CE00"},
    {kMiniGame, "CE07_MGBooks", "CE00"},
};

// The uses of one kind in one scene file, as the reader meets them.
std::set<std::string> UsesIn(const std::string& scene, Kind kind)
{
    // The set stays empty when the file cannot be opened, so every row naming that scene then
    // fails in the first test with "does not use".
    std::set<std::string> uses;
    Jorl::XMLParser parser;
    if (!parser.Open(std::string(JORL_SOURCE_DIR) + "/data/" + scene + ".xml"))
        return uses;
    // Gives an attribute's text as UTF-8, or an empty string when the element lacks that
    // attribute; no table row has an empty name, so such an element matches nothing.
    auto value = [](const Jorl::XMLToken& token, const wchar_t* name) {
        auto it = token.mAttributes.find(name);
        return it == token.mAttributes.end() ? std::string() : Jorl::WStringToUtf8(it->second);
    };
    Jorl::XMLToken token;
    // Only start elements are looked at. End elements and other tokens never add a use.
    while (parser.NextToken(&token)) {
        if (token.mType != Jorl::XMLToken::TYPE_START)
            continue;
        const std::string tag = Jorl::WStringToUtf8(token.mValue);
        switch (kind) {
        case kCommand:
        case kCondition:
        case kBlock:
            // Any element name in the file is recorded. A command, condition or block row
            // therefore only proves that the name appears as an element somewhere in the scene,
            // not that it sits in a block or condition; "not" passes for L15 if any <not> element
            // is present.
            uses.insert(tag);
            break;
        case kCursor:
            // The count check keeps a state without a cursor attribute from inserting an empty
            // string.
            if (tag == "state" && token.mAttributes.count(L"cursor"))
                uses.insert(value(token, L"cursor"));
            break;
        case kStateAttribute:
        case kObjectAttribute:
            // Every attribute name on a <state> or an <object> element counts, whatever its value.
            if (tag == (kind == kStateAttribute ? "state" : "object"))
                for (const auto& [name, text] : token.mAttributes)
                    uses.insert(Jorl::WStringToUtf8(name));
            break;
        case kEffect:
            // Effects and mini-games are the name attributes of start_fx and open_minigame
            // elements. Elements of the same name that carry no such attribute add an empty
            // string.
            if (tag == "start_fx")
                uses.insert(value(token, L"name"));
            break;
        case kMiniGame:
            if (tag == "open_minigame")
                uses.insert(value(token, L"name"));
            break;
        }
    }
    // A parse failure is reported per scene, but the names read before it are still returned and
    // checked.
    EXPECT_FALSE(parser.HasFailed()) << scene;
    return uses;
}

std::set<std::string> Names(Kind kind)
{
    std::set<std::string> names;
    // The table's names of one kind; duplicates collapse into one entry.
    for (const Use& use : kCoverage)
        if (use.kind == kind)
            names.insert(use.name);
    return names;
}

TEST(ScriptCoverageTest, EachSceneUsesWhatTheTableGivesIt)
{
    // Each (scene, kind) file is read once, however many rows share it; the fourteen effect rows
    // for L10_S01 cost one read.
    std::map<std::pair<std::string, Kind>, std::set<std::string>> files;
    for (const Use& use : kCoverage) {
        auto key = std::make_pair(std::string(use.scene), use.kind);
        // count is checked before operator[], because operator[] would insert an empty set and the
        // file would never be read.
        if (!files.count(key))
            files[key] = UsesIn(use.scene, use.kind);
        EXPECT_TRUE(files[key].count(use.name)) << use.scene << " does not use " << use.name;
    }
}

TEST(ScriptCoverageTest, TheTableNamesEverythingTheGameKnows)
{
    std::set<std::string> commands;
    // Codes are tried upward from 1 until NameFromCode returns null, so a gap in the codes ends
    // the scan and drops every command after it.
    for (int code = 1; ScriptCommand::NameFromCode(code); ++code)
        commands.insert(Jorl::WStringToUtf8(ScriptCommand::NameFromCode(code)));
    // Set equality fails both ways: on a row the game does not know and on a command the table
    // lacks.
    EXPECT_EQ(Names(kCommand), commands);

    std::set<int> conditions;
    // Each condition name is mapped to its code. A misspelt name adds whatever CodeFromName gives
    // for unknown names, which the check after this one pins to kNone, so the set stops matching 1
    // to 9.
    for (const std::string& name : Names(kCondition))
        conditions.insert(ScriptCondition::CodeFromName(Jorl::Utf8ToWString(name)));
    EXPECT_EQ(conditions, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // "is_raining" is a name that appears nowhere in the table, used to pin what CodeFromName
    // returns for an unknown name.
    EXPECT_EQ(ScriptCondition::CodeFromName(L"is_raining"), ScriptCondition::kNone);

    std::set<std::string> effects;
    for (const std::wstring& name : EffectNames())
        effects.insert(Jorl::WStringToUtf8(name));
    EXPECT_EQ(Names(kEffect), effects);

    // Cursors and mini-games are checked against no game-side list here, only counted: 7 cursor
    // rows and 20 mini-game rows. A dropped or duplicated name lowers the count.
    EXPECT_EQ(Names(kCursor).size(), 7u);
    EXPECT_EQ(Names(kMiniGame).size(), 20u);
}

} // namespace
