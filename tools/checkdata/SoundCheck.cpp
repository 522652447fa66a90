#include "tools/checkdata/SoundCheck.h"

#include "engine/util/StringUtil.h"
#include "engine/xml/XMLParser.h"
#include "tools/mkaudio/SampleGameAudio.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

namespace CheckData {

namespace {

const std::string kTable = "data/sound/sounds.xml";

// What the first loading preloads, the main menu's thunder and the intro's
// narrator: the code names them.
const char* const kNamedByCode[] = {
    "zoom_in", "zoom_out", "iface_panel_up", "iface_panel_down", "diary_close", "diary_page_change",
    "inv_scroll", "hint_fx", "greatjob_wnd", "pick_item_from_inv", "iface_tools_clues_change", "diary_open",
    "fly_to_diary", "multiclick_fx", "hint_filled", "invitem_fly", "correct_objclick", "menu_button_over",
    "regular_click", "options_volume_test", "ho_scene_in", "ho_scene_out", "AMB_L01", "AMB_L02", "AMB_L03",
    "AMB_L04", "AMB_L05", "AMB_L06", "AMB_L09", "AMB_L10", "AMB_L11", "AMB_L15", "mmenu_thunder_1",
    "mmenu_thunder_2", "mmenu_thunder_3", "vo_Corwen_1_1", "vo_Corwen_1_2", "vo_Corwen_1_3", "vo_Corwen_1_4",
};

// A sound file as the bank finds it: ".wav", then ".ogg", then ".au".
bool SoundFileExists(const DataFolder& data, const std::string& path)
{
    for (const char* ext : {".wav", ".ogg", ".au"})
        if (data.Exists("data/sound/" + path + ext))
            return true;
    return false;
}

// As the bank reads numbers: decimal with an optional '-', or hexadecimal
// after "0x".
bool IsWholeNumber(const std::string& text)
{
    if (text.rfind("0x", 0) == 0)
        return text.size() > 2 && text.find_first_not_of("0123456789abcdefABCDEF", 2) == std::string::npos;
    const size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
    return text.size() > start && text.find_first_not_of("0123456789", start) == std::string::npos;
}

} // namespace

void CheckSounds(const DataFolder& data, Report& report)
{
    std::set<std::string> names;
    if (!data.Exists(kTable)) {
        report.Fault(kTable, "missing");
        return;
    }
    ForEachStartTag(data, kTable, report, [&](const Jorl::XMLToken& token, int line) {
        if (token.mValue != L"s")
            return;
        const std::string where = kTable + ":" + std::to_string(line);
        const std::string name = Attribute(token, L"name");
        const std::string path = Attribute(token, L"path");
        if (name.empty() || path.empty()) {
            report.Fault(where, "an entry without a name or a path");
            return;
        }
        names.insert(name);
        // A random sound plays one of path_01, path_02, ...
        const bool random = Attribute(token, L"is_rnd") == "true";
        const std::string file = random ? path + "_01" : path;
        if (!SoundFileExists(data, file))
            report.Fault(where, "no sound file data/sound/" + file + ".{wav,ogg,au} for " + name);
        for (const wchar_t* number : {L"vol", L"pan", L"pitch"}) {
            if (token.mAttributes.count(number) && !IsWholeNumber(Attribute(token, number)))
                report.Fault(where, name + ": " + Jorl::WStringToUtf8(number) + " is not a whole number");
        }
    });

    for (const char* name : kNamedByCode)
        if (!names.count(name))
            report.Fault(kTable, std::string("no entry ") + name);
    // Every sound a puzzle plays or unloads, from the puzzles' tables.
    if (!data.mPuzzleSounds.empty()) {
        std::vector<Jorl::AudioTools::SoundRecipe> puzzleSounds;
        std::string error;
        if (!Jorl::AudioTools::ReadPuzzleSounds(data.mPuzzleSounds, puzzleSounds, error))
            report.Fault(data.mPuzzleSounds, error);
        for (const auto& sound : puzzleSounds)
            if (!names.count(sound.name))
                report.Fault(kTable, "no entry " + sound.name + " for a puzzle");
    }

    // A name the scripts play that the table lacks is silent, without a
    // word: every played, stopped or tested name and every wave sound.
    for (const std::string& file : data.mXMLFiles)
        ForEachStartTag(data, file, report, [&](const Jorl::XMLToken& token, int line) {
            std::string sound;
            if (token.mValue == L"play_sound" || token.mValue == L"stop_sound" ||
                token.mValue == L"is_sound_playing")
                sound = Attribute(token, L"name");
            else if (token.mAttributes.count(L"wave_sound"))
                sound = Attribute(token, L"wave_sound");
            else
                return;
            if (!names.count(sound))
                report.Fault(file + ":" + std::to_string(line), "no entry " + sound + " in the sound table");
        });

    // Each scene with an ambient timetable loops AMB_<Scene> and plays the
    // timetable's sounds; the timetable's first token must be its loop.
    for (const std::string& file : data.mXMLFiles) {
        const std::string scene = std::filesystem::path(file).stem().string();
        const std::string timetable = "data/sound/amb_" + scene + ".xml";
        if (!data.Exists(timetable))
            continue;
        std::ifstream in(data.Path(timetable), std::ios::binary);
        std::string head(5, '\0');
        if (!in.read(head.data(), 5) || head != "<loop")
            report.Fault(timetable, "does not begin with <loop");
        if (!names.count("AMB_" + scene))
            report.Fault(kTable, "no entry AMB_" + scene + " for " + timetable);
        ForEachStartTag(data, timetable, report, [&](const Jorl::XMLToken& token, int line) {
            const std::string sound = Attribute(token, L"sound");
            if (token.mValue == L"ambient" && !names.count(sound))
                report.Fault(timetable + ":" + std::to_string(line), "no entry " + sound + " in the sound table");
        });
    }
}

} // namespace CheckData
