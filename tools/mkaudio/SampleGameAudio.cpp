/*
 * Makes the sample game's sounds, music and sound table in code. Small synthesis helpers build
 * each Signal at 22050 Hz from tones, sweeps and seeded noise, then normalise it. The recipe lists
 * pair table names and file paths with these helpers, and the puzzles' tab-separated tables add
 * more names that reuse shared puzzle files. WriteSampleGameAudio renders each recipe to a WAV or
 * Ogg file and writes the table last. An entry without a recipe adds only a table row and plays a
 * file that another entry writes.
 */
#include "tools/mkaudio/SampleGameAudio.h"

#include "engine/platform/files/AtomicFile.h"
#include "engine/platform/files/FileSystem.h"
#include "engine/sound/SoundFiles.h"
#include "tools/mkaudio/OggEncoder.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace Jorl::AudioTools {
namespace {

constexpr uint32_t kRate = 22050;
// The game may be run by any user of the machine it is installed on.
constexpr Platform::FileAccess kAccess = Platform::FileAccess::Everyone;

// A square tone with a burst of noise over its first half. The pitch also seeds the noise, so each
// pitch gives its own fixed click.
Signal Click(double hz, double seconds)
{
    Signal s(kRate, seconds);
    AddTone(s, 0.0, seconds, hz, 0.6, Wave::Square, {0.001, seconds * 0.8});
    AddNoise(s, 0.0, seconds * 0.5, 0.4, 0.5, uint32_t(hz), {0.001, seconds * 0.4});
    Normalise(s, 0.7);
    return s;
}

// A second, quieter sweep at 1.5 times both ends runs a fifth above the main one: 300 to 900 Hz
// gets 450 to 1350 Hz beside it.
Signal Sweep(double fromHz, double toHz, double seconds, Wave wave = Wave::Sine)
{
    Signal s(kRate, seconds);
    AddSweep(s, 0.0, seconds, fromHz, toHz, 0.6, wave, {0.01, seconds * 0.4});
    AddSweep(s, 0.0, seconds, fromHz * 1.5, toHz * 1.5, 0.2, Wave::Sine, {0.01, seconds * 0.4});
    Normalise(s, 0.7);
    return s;
}

// Seeded noise with a faint rising 200 to 900 Hz sweep under it. The same seed gives the same
// sound on every build.
Signal Whoosh(double seconds, double brightness, uint32_t seed)
{
    Signal s(kRate, seconds);
    AddNoise(s, 0.0, seconds, 0.8, brightness, seed, {seconds * 0.4, seconds * 0.5});
    AddSweep(s, 0.0, seconds, 200.0, 900.0, 0.1, Wave::Sine, {seconds * 0.3, seconds * 0.5});
    Normalise(s, 0.6);
    return s;
}

// Six noise bursts, each a fifth of the length, start at sevenths of it with seeds seed to seed+5.
// For 0.5 s they start every 0.071 s, and the last ends at about 0.46 s.
Signal Rustle(double seconds, uint32_t seed)
{
    Signal s(kRate, seconds);
    for (int i = 0; i < 6; ++i)
        AddNoise(s, seconds * i / 7.0, seconds / 5.0, 0.6, 0.6, seed + uint32_t(i), {0.005, seconds / 8.0});
    Normalise(s, 0.6);
    return s;
}

// Notes one after another, each `step` seconds.
Signal Arpeggio(double rootHz, const std::vector<int>& semitones, double step, Wave wave)
{
    // Each note sounds 0.25 s past its step, so neighbouring notes overlap, and the extra 0.3 s
    // holds the last note's tail. Five notes of 0.07 s make a 0.65 s signal.
    Signal s(kRate, step * double(semitones.size()) + 0.3);
    for (size_t i = 0; i < semitones.size(); ++i)
        AddTone(s, step * double(i), step + 0.25, Transpose(rootHz, semitones[i]), 0.5, wave, {0.005, 0.25});
    Normalise(s, 0.7);
    return s;
}

// Four partials, each shorter and softer by its number. The second sits at 2.76 times the pitch
// rather than twice it, so 1046 Hz gives 1046, 2887, 3138 and 4184 Hz.
Signal Bell(double hz, double seconds)
{
    Signal s(kRate, seconds);
    for (int partial = 1; partial <= 4; ++partial)
        AddTone(s, 0.0, seconds / partial, hz * (partial == 2 ? 2.76 : partial), 0.5 / partial, Wave::Sine,
                {0.002, seconds / partial * 0.9});
    Normalise(s, 0.7);
    return s;
}

// A few seconds of a place: wind or water noise over a low drone, with an
// occasional chirp; each number gives another place.
Signal Ambience(int place)
{
    // For place 9: noise of brightness 0.06 seeded with 153, a 109 Hz drone, and one chirp (9 % 4)
    // at 0.4 s rising from 3350 to 3950 Hz. Place 16 has no chirp.
    const double seconds = 3.0;
    Signal s(kRate, seconds);
    AddNoise(s, 0.0, seconds, 0.5, 0.02 + 0.01 * (place % 5), uint32_t(place * 17), {0.3, 0.3});
    AddTone(s, 0.0, seconds, 55.0 + 6.0 * place, 0.15, Wave::Triangle, {0.5, 0.5});
    for (int chirp = 0; chirp < place % 4; ++chirp)
        AddSweep(s, 0.4 + chirp * 0.7, 0.12, 2000.0 + 150.0 * place, 2600.0 + 150.0 * place, 0.12, Wave::Sine,
                 {0.01, 0.05});
    Normalise(s, 0.5);
    return s;
}

// A short tune of a mood: a melody walking a scale above a bass line.
struct Mood {
    double bpm;
    double rootHz;
    // Semitone steps above the root; the melody walks their indices.
    std::vector<int> scale;
    Wave lead;
};

// A seeded generator makes every choice, so the same song id always gives the same tune.
Signal Tune(const Mood& mood, uint32_t seed, double seconds)
{
    Signal s(kRate, seconds);
    const double beat = 60.0 / mood.bpm;
    // Whole beats only: 4 s at 90 bpm is 6 beats, and the pad covers the rest.
    const int beats = int(seconds / beat);
    uint32_t state = seed * 747796405u + 2891336453u;
    auto next = [&state](int range) {
        state = state * 1664525u + 1013904223u;
        // The state's upper 16 bits, taken modulo range, give a value from 0 to range-1.
        return int((state >> 16) % uint32_t(range));
    };
    std::vector<Note> melody, bass;
    int degree = next(int(mood.scale.size()));
    for (int b = 0; b < beats; ++b) {
        // The melody moves at most two scale steps per beat and stays inside the scale: from the
        // top degree 7 of an 8-step scale, a step of +2 stays at 7.
        degree = std::clamp(degree + next(5) - 2, 0, int(mood.scale.size()) - 1);
        // About one beat in four is split into two half-beat notes, the second one degree higher
        // where the scale allows.
        const double length = next(4) == 0 ? 0.5 : 1.0;
        melody.push_back({double(b), length, mood.scale[size_t(degree)] + 12});
        if (length < 1.0)
            melody.push_back({b + 0.5, 0.5, mood.scale[size_t(std::min(degree + 1, int(mood.scale.size()) - 1))] + 12});
        // Every other beat adds a two-beat bass note on one of the scale's first three steps, an
        // octave down. Melody notes sit an octave up.
        if (b % 2 == 0)
            bass.push_back({double(b), 2.0, mood.scale[size_t(next(3))] - 12});
    }
    AddNotes(s, melody, mood.bpm, mood.rootHz, 0.35, mood.lead, {0.01, 0.12});
    AddNotes(s, bass, mood.bpm, mood.rootHz, 0.3, Wave::Sine, {0.02, 0.3});
    // A soft pad on the root for the whole tune.
    AddTone(s, 0.0, seconds, mood.rootHz, 0.08, Wave::Triangle, {0.5, 0.8});
    Normalise(s, 0.6);
    (void)beat;
    return s;
}

// Each scale ends on 12, so the walk can reach the octave above the root.
const std::vector<int> kMajor = {0, 2, 4, 5, 7, 9, 11, 12};
const std::vector<int> kMinor = {0, 2, 3, 5, 7, 8, 10, 12};
const std::vector<int> kPentatonic = {0, 2, 4, 7, 9, 12};

// The file name picks the mood, tested in this order. A name holding both "menu" and "end" is
// therefore a menu tune, and any other name containing "end" counts as an ending. Any remaining id
// picks a region mood: id 7 gives 118 bpm, a root of 196·2^(2/12) ≈ 220 Hz, the pentatonic scale
// and a triangle lead.
Mood MoodOf(const std::string& file, int id)
{
    if (file.find("intro") != std::string::npos)
        return {110, 220.0, kMajor, Wave::Triangle};
    if (file.find("menu") != std::string::npos)
        return {84, 196.0, kPentatonic, Wave::Sine};
    if (file.find("outro") != std::string::npos || file.find("end") != std::string::npos)
        return {72, 174.6, kMajor, Wave::Sine};
    if (file.find("cemetery") != std::string::npos || file.find("cave") != std::string::npos)
        return {66, 146.8, kMinor, Wave::Triangle};
    // The region tracks: alternately bright and dark, at different tempos.
    return {90.0 + 4.0 * (id % 8), 196.0 * std::pow(2.0, (id % 5) / 12.0), id % 3 == 0 ? kMinor : kPentatonic,
            id % 2 ? Wave::Triangle : Wave::Sine};
}

// The folders up to the path's last '/' are made first, because the writer is given only the file
// path. The error names the path.
bool WriteFile(const std::string& path, const std::string& bytes, std::string& error)
{
    Platform::MakeFolderTree(path.substr(0, path.rfind('/')), kAccess);
    if (!Platform::WriteFileAtomically(path, bytes, kAccess)) {
        error = path + ": cannot be written";
        return false;
    }
    return true;
}

bool WriteOgg(const std::string& path, const Signal& signal, std::string& error)
{
    std::string why;
    // Mono at quality 0.2; the encoder's reason is kept for the error.
    std::vector<uint8_t> bytes = EncodeOggVorbis(ToPcm16(signal), 1, signal.rate, 0.2f, &why);
    if (bytes.empty()) {
        error = path + ": " + why;
        return false;
    }
    return WriteFile(path, std::string(bytes.begin(), bytes.end()), error);
}

// A sound file: short ones plain, longer ones compressed (see
// kLongestPlainSound). The other form is removed: the bank tries ".wav"
// first, so one left from an earlier build would be played instead.
bool WriteSound(const std::string& stem, const Signal& signal, std::string& error)
{
    const bool plain = signal.Seconds() <= kLongestPlainSound;
    std::error_code ignored;
    // A missing file is not an error here, so the result of the remove is ignored.
    std::filesystem::remove(stem + (plain ? ".ogg" : ".wav"), ignored);
    if (!plain)
        return WriteOgg(stem + ".ogg", signal, error);
    const std::vector<int16_t> samples = ToPcm16(signal);
    // A mono 16-bit header for samples.size() * 2 data bytes. An empty header means that size does
    // not fit in a WAV file.
    std::string bytes = SoundFiles::PcmWavHeader(Platform::PcmFormat{1, 16, signal.rate}, samples.size() * 2);
    if (bytes.empty()) {
        error = stem + ".wav: too long for a WAV file";
        return false;
    }
    // Each sample is written little-endian, low byte first: -2 (0xFFFE) becomes FE FF.
    for (int16_t sample : samples) {
        bytes += char(uint16_t(sample) & 0xFF);
        bytes += char(uint16_t(sample) >> 8);
    }
    return WriteFile(stem + ".wav", bytes, error);
}

} // namespace

std::vector<SoundRecipe> SampleGameSounds()
{
    // Each entry holds a table name, a path under data/sound without extension, a volume, a pan
    // and a recipe. Names such as zoom_in, and the thunder, narrator and AMB_L names added below,
    // are the ones the sound check requires for the code.
    std::vector<SoundRecipe> sounds = {
        {"zoom_in", "ui/zoom_in", 80, 0, [] { return Sweep(300, 900, 0.3); }},
        {"zoom_out", "ui/zoom_out", 80, 0, [] { return Sweep(900, 300, 0.3); }},
        {"iface_panel_up", "ui/panel_up", 70, 0, [] { return Sweep(150, 420, 0.35, Wave::Triangle); }},
        {"iface_panel_down", "ui/panel_down", 70, 0, [] { return Sweep(420, 150, 0.35, Wave::Triangle); }},
        {"diary_open", "ui/diary_open", 90, 0, [] { return Rustle(0.5, 11); }},
        {"diary_close", "ui/diary_close", 90, 0, [] { return Rustle(0.35, 23); }},
        {"diary_page_change", "ui/diary_page", 90, 0, [] { return Whoosh(0.3, 0.35, 5); }},
        {"inv_scroll", "ui/inv_scroll", 80, 0, [] { return Click(700, 0.08); }},
        {"hint_fx", "fx/hint", 100, 0, [] { return Arpeggio(880, {0, 4, 7, 12, 16}, 0.07, Wave::Sine); }},
        {"hint_filled", "fx/hint_filled", 100, 0, [] { return Arpeggio(523, {0, 4, 7, 12}, 0.04, Wave::Triangle); }},
        {"greatjob_wnd", "fx/great_job", 100, 0, [] { return Arpeggio(392, {0, 4, 7, 12, 7, 12}, 0.11, Wave::Triangle); }},
        {"pick_item_from_inv", "ui/pick_item", 80, 0, [] { return Click(1200, 0.06); }},
        {"iface_tools_clues_change", "ui/tools_clues", 80, 0, [] { return Arpeggio(660, {0, 7}, 0.06, Wave::Square); }},
        {"fly_to_diary", "fx/fly_to_diary", 80, 0, [] { return Whoosh(0.6, 0.15, 7); }},
        {"invitem_fly", "fx/item_fly", 80, 0, [] { return Whoosh(0.45, 0.25, 9); }},
        {"multiclick_fx", "fx/multiclick", 90, 0, [] { return Sweep(180, 120, 0.4, Wave::Saw); }},
        {"correct_objclick", "fx/correct", 100, 0, [] { return Bell(1046, 0.8); }},
        {"menu_button_over", "ui/button_over", 60, 0, [] { return Click(1500, 0.04); }},
        {"regular_click", "ui/click", 80, 0, [] { return Click(900, 0.05); }},
        {"options_volume_test", "ui/volume_test", 100, 0, [] { return Bell(660, 0.5); }},
        {"ho_scene_in", "fx/scene_in", 90, 0, [] { return Sweep(220, 660, 0.7, Wave::Triangle); }},
        {"ho_scene_out", "fx/scene_out", 90, 0, [] { return Sweep(660, 220, 0.7, Wave::Triangle); }},
        // The first scene's scripts and its ambient timetable.
        {"L01_book_pickup", "L01/book_pickup", 90, 0, [] { return Rustle(0.4, 31); }},
        {"L01_sign_creak", "L01/sign_creak", 80, 0, [] { return Sweep(140, 95, 0.6, Wave::Saw); }},
        {"L01_eye_splash", "L01/eye_splash", 90, 0, [] { return Whoosh(0.5, 0.5, 37); }},
        {"L01_amb_crow", "L01/amb_crow", 100, 0, [] { return Sweep(900, 620, 0.35, Wave::Saw); }},
        {"L01_amb_creak", "L01/amb_creak", 100, 0, [] { return Sweep(210, 160, 0.8, Wave::Triangle); }},
        {"L01_amb_drip", "L01/amb_drip", 100, 0, [] { return Bell(1760, 0.25); }},
        // The coach's search and the Gorgon's gate.
        {"L01_ST_lantern", "L01_ST/lantern", 90, 0, [] { return Bell(1318, 0.6); }},
        {"L01_ST_feather", "L01_ST/feather", 80, 0, [] { return Whoosh(0.5, 0.2, 43); }},
        {"L02_gorgon_wake", "L02/gorgon_wake", 100, 0, [] { return Sweep(90, 60, 1.2, Wave::Saw); }},
        // The hollow's lighter, the chest room's beam, the seance's candles
        // and the cemetery's lantern.
        {"L05_S01_Lighter", "L05_S01/lighter", 90, 0, [] { return Click(2400, 0.09); }},
        {"L09_beam_knock", "L09/beam_knock", 90, 0, [] { return Sweep(120, 70, 0.25, Wave::Triangle); }},
        {"L10_S01_candles_lit", "L10_S01/candles_lit", 90, 0, [] { return Whoosh(0.8, 0.4, 47); }},
        {"L15_unfoger", "L15/unfoger", 100, 0, [] { return Arpeggio(440, {0, 7, 12, 19}, 0.12, Wave::Sine); }},
    };
    // The main menu's thunder, three rolls.
    for (int roll = 1; roll <= 3; ++roll)
        sounds.push_back({"mmenu_thunder_" + std::to_string(roll), "menu/thunder_" + std::to_string(roll), 90, 0,
                          [roll] { return Whoosh(1.0 + 0.3 * roll, 0.03 + 0.01 * roll, uint32_t(40 + roll)); }});
    // The intro's narrator: two seconds of a murmuring voice per line.
    for (int line = 1; line <= 4; ++line)
        sounds.push_back({"vo_Corwen_1_" + std::to_string(line), "voice/corwen_1_" + std::to_string(line), 100, 0,
                          [line] { return Arpeggio(110.0 + 8.0 * line, {0, 3, 5, 3, 0, -2, 0}, 0.25, Wave::Saw); }});
    // The ten places the sound check names as AMB_L01 to AMB_L15. %02d pads 9 to AMB_L09, whose
    // file is amb/AMB_L09.
    for (int place : {1, 2, 3, 4, 5, 6, 9, 10, 11, 15}) {
        char name[16];
        std::snprintf(name, sizeof name, "AMB_L%02d", place);
        sounds.push_back({name, std::string("amb/") + name, 60, 0, [place] { return Ambience(place); }});
    }
    // The coach's inside has a loop of its own.
    sounds.push_back({"AMB_L01_ST", "amb/AMB_L01_ST", 60, 0, [] { return Ambience(16); }});

    // The sounds of the later scenes, by kind: one file each, shared by
    // every name of that kind.
    const std::vector<SoundRecipe> kinds = {
        {"", "scene/rustle", 80, 0, [] { return Rustle(0.45, 61); }},
        {"", "scene/clink", 80, 0, [] { return Bell(2093, 0.35); }},
        {"", "scene/thud", 90, 0, [] { return Sweep(140, 60, 0.3, Wave::Triangle); }},
        {"", "scene/click", 80, 0, [] { return Click(1600, 0.07); }},
        {"", "scene/whoosh", 80, 0, [] { return Whoosh(0.6, 0.3, 67); }},
        {"", "scene/creak", 80, 0, [] { return Sweep(260, 180, 0.7, Wave::Saw); }},
        {"", "scene/chime", 90, 0, [] { return Arpeggio(784, {0, 4, 7, 12}, 0.09, Wave::Sine); }},
        {"", "scene/steps", 70, 0, [] { return Arpeggio(90, {0, 0, 0, 0}, 0.22, Wave::Triangle); }},
        {"", "scene/fire", 60, 0, [] { return Rustle(2.0, 71); }},
        {"", "scene/hoot", 90, 0, [] { return Arpeggio(392, {0, -3}, 0.35, Wave::Sine); }},
    };
    // Builds an entry for a scene name that shares a kind's file. It copies the kind's path,
    // volume and pan but no recipe, so no second file is written.
    auto kind = [&kinds](const char* name, const char* path) {
        for (const SoundRecipe& k : kinds)
            if (k.path == path)
                return SoundRecipe{name, k.path, k.volume, k.pan, nullptr};
        return SoundRecipe{name, path, 100, 0, nullptr};
    };
    // Copied by value, so kinds keeps its empty names. scene/rustle becomes scene_rustle, and
    // these copies keep the recipes that write the shared files.
    for (SoundRecipe k : kinds) {
        // The file's own entry, under its path's last word.
        k.name = "scene_" + k.path.substr(k.path.rfind('/') + 1);
        sounds.push_back(k);
    }
    // The scene-release rows of our scenes, and what the scenes play.
    const std::pair<const char*, const char*> named[] = {
        {"L02S01_Scissors", "scene/click"},      {"L02S01_Bow", "scene/whoosh"},
        {"L02S01_Leaf", "scene/rustle"},         {"L02S01_Vase", "scene/clink"},
        {"L02S01_Crane", "scene/rustle"},        {"L02S01_Pistol", "scene/thud"},
        {"L02S01_Box", "scene/thud"},            {"L02S01_Chain", "scene/clink"},
        {"L02S01_Book", "scene/rustle"},         {"L02S01_FootstepsBack", "scene/steps"},
        {"L05_S01_Sandwich", "scene/rustle"},    {"L05_S01_Cigar", "scene/click"},
        {"L05_S01_MailBox", "scene/creak"},      {"L05_S01_RumBox", "scene/thud"},
        {"L05_S01_Footsteps", "scene/steps"},    {"L05_S02_Horn", "scene/hoot"},
        {"L05_S02_Bat", "scene/whoosh"},         {"L05_S02_Treasure", "scene/chime"},
        {"L05_S02_Chest", "scene/creak"},        {"L05_S02_Honey", "scene/rustle"},
        {"L05_S02_Log", "scene/thud"},           {"L05_S02_Footsteps", "scene/steps"},
        {"L09S01_Casket", "scene/creak"},        {"L09S01_MoneyBox", "scene/clink"},
        {"L09S01_Cork", "scene/click"},          {"L09S01_Shell", "scene/chime"},
        {"L09S01_Letter", "scene/rustle"},       {"L10_S01_Razor", "scene/click"},
        {"L10_S01_Moth", "scene/rustle"},        {"L10_S01_Butterfly", "scene/whoosh"},
        {"L10_S01_Leaf", "scene/rustle"},        {"L07_S01_fireburn", "scene/fire"},
        {"L07_S01_dustremove", "scene/whoosh"},  {"L07_S01_ghostappear", "scene/chime"},
        {"L07_S01_frog", "scene/hoot"},          {"L07_S01_movehatch", "scene/creak"},
        {"L07_S01_pumkincut", "scene/thud"},     {"L07_S01_canopen", "scene/click"},
        {"L15_S01_WingAttach", "scene/thud"},    {"L15_S01_CandleIgnite", "scene/chime"},
        {"L15_S01_VesmiaShower", "scene/whoosh"}, {"L15_S01_HeelAttach", "scene/click"},
        {"L15_S01_WheelAttach", "scene/creak"},  {"L28CS_Manometer", "scene/click"},
        {"L28CS_Kerosine", "scene/fire"},        {"L28CS_Lever", "scene/creak"},
        {"L28CS_Start", "scene/chime"},          {"L03_sign_swing", "scene/creak"},
        {"L03_music_box_chime", "scene/chime"},  {"L03_owl_gear", "scene/click"},
        {"L03_owl_hoot", "scene/hoot"},          {"L04_plate_set", "scene/clink"},
        {"L09_lantern_click", "scene/click"},    {"L11_fire", "scene/fire"},
        {"CE00_ice_melt", "scene/whoosh"},
    };
    // Each pair becomes an entry without a recipe; L11_fire, for one, plays scene/fire at volume
    // 60.
    for (const auto& [name, path] : named)
        sounds.push_back(kind(name, path));
    // The loops of the scenes without a place number of their own.
    for (const char* scene : {"L02_S01", "L05_S02", "L09_S01", "L15_S01", "L28CS", "CE00"})
        sounds.push_back({std::string("AMB_") + scene, "amb/AMB_L01_ST", 60, 0, nullptr});
    // The scene loops without a place number all reuse amb/AMB_L01_ST, which the AMB_L01_ST
    // entry's recipe writes.
    return sounds;
}

// The fifteen files the puzzles' tables may name, at data/sound/puzzle/<name>; each entry carries
// the recipe that writes its file.
std::vector<SoundRecipe> PuzzleSoundFiles()
{
    const std::vector<std::pair<std::string, std::function<Signal()>>> shared = {
        {"click", [] { return Click(1100, 0.06); }},
        {"press", [] { return Click(650, 0.09); }},
        {"hover", [] { return Click(1800, 0.035); }},
        {"slide", [] { return Sweep(260, 190, 0.25, Wave::Triangle); }},
        {"turn", [] { return Sweep(180, 240, 0.3, Wave::Saw); }},
        {"drop", [] { return Sweep(220, 90, 0.2, Wave::Triangle); }},
        {"insert", [] { return Arpeggio(330, {0, -5}, 0.07, Wave::Square); }},
        {"unlock", [] { return Arpeggio(440, {0, 7, 12}, 0.08, Wave::Square); }},
        {"open", [] { return Whoosh(0.7, 0.2, 61); }},
        {"glow", [] { return Bell(1318, 0.7); }},
        {"fail", [] { return Sweep(300, 140, 0.45, Wave::Saw); }},
        {"win", [] { return Arpeggio(523, {0, 4, 7, 12, 16}, 0.1, Wave::Triangle); }},
        {"tick", [] { return Click(2200, 0.03); }},
        {"rumble", [] { return Whoosh(1.2, 0.04, 67); }},
        {"water", [] { return Rustle(0.9, 71); }},
    };
    std::vector<SoundRecipe> files;
    for (const auto& [name, make] : shared)
        files.push_back({name, "puzzle/" + name, 100, 0, make});
    return files;
}

// Reads every .tsv file in the folder, in sorted name order so the result does not depend on the
// listing order. Each row except blank and '#' lines is name TAB shared file TAB volume.
// "door_open\topen\t80" gives door_open playing puzzle/open at volume 80, with no recipe of its
// own. The first bad row stops the read and reports its file and line, and sounds keeps the rows
// read before it.
bool ReadPuzzleSounds(const std::string& folder, std::vector<SoundRecipe>& sounds, std::string& error)
{
    const std::vector<SoundRecipe> shared = PuzzleSoundFiles();
    std::vector<std::string> tables;
    std::error_code failure;
    for (const auto& entry : std::filesystem::directory_iterator(folder, failure))
        if (entry.is_regular_file() && entry.path().extension() == ".tsv")
            tables.push_back(entry.path().string());
    if (failure) {
        error = folder + ": cannot be listed";
        return false;
    }
    std::sort(tables.begin(), tables.end());
    for (const std::string& table : tables) {
        std::ifstream in(table);
        int number = 0;
        for (std::string line; std::getline(in, line);) {
            ++number;
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream row(line);
            std::string name, file, volume, rest;
            std::getline(row, name, '\t');
            std::getline(row, file, '\t');
            std::getline(row, volume, '\t');
            const auto found = std::find_if(shared.begin(), shared.end(),
                                            [&](const SoundRecipe& recipe) { return recipe.name == file; });
            const bool goodName = !name.empty() && name.find_first_not_of(
                                                       "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_") ==
                                                       std::string::npos;
            // At most three digits keeps stoi from overflowing; values above 100 are refused.
            const bool goodVolume = !volume.empty() && volume.size() <= 3 &&
                                    volume.find_first_not_of("0123456789") == std::string::npos &&
                                    std::stoi(volume) <= 100;
            // A fourth field, read into rest, also makes the row bad.
            if (!goodName || found == shared.end() || !goodVolume || std::getline(row, rest)) {
                error = table + ":" + std::to_string(number) + ": want a name, a shared sound and a volume";
                return false;
            }
            sounds.push_back({name, found->path, std::stoi(volume), 0, {}});
        }
    }
    return true;
}

// Each song gets a four-second tune in its file's mood, seeded by its id. The lambda holds its own
// copies of mood and id, so it can run after songs is gone.
std::vector<MusicRecipe> SampleGameMusic(const std::vector<std::pair<int, std::string>>& songs)
{
    std::vector<MusicRecipe> music;
    for (const auto& [id, file] : songs) {
        const Mood mood = MoodOf(file, id);
        music.push_back({file, [mood, id = id] { return Tune(mood, uint32_t(id), 4.0); }});
    }
    return music;
}

// Skips entries without a name, writes vol only when it is not 100, and writes pan only when it is
// not 0. zoom_in gives <s name="zoom_in" path="ui/zoom_in" vol="80" />.
std::string SoundTable(const std::vector<SoundRecipe>& sounds)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<sounds>\n";
    for (const SoundRecipe& sound : sounds) {
        if (sound.name.empty())
            continue;
        xml += "  <s name=\"" + sound.name + "\" path=\"" + sound.path + "\"";
        if (sound.volume != 100)
            xml += " vol=\"" + std::to_string(sound.volume) + "\"";
        if (sound.pan != 0)
            xml += " pan=\"" + std::to_string(sound.pan) + "\"";
        xml += " />\n";
    }
    return xml + "</sounds>\n";
}

bool WriteSampleGameAudio(const std::string& dataFolder, const std::vector<SoundRecipe>& sounds,
                          const std::vector<MusicRecipe>& music, std::string& error)
{
    for (const SoundRecipe& sound : sounds) {
        // An entry without a recipe shares the file of the one before it
        // with that path.
        if (!sound.make)
            continue;
        if (!WriteSound(dataFolder + "/sound/" + sound.path, sound.make(), error))
            return false;
    }
    for (const MusicRecipe& song : music) {
        if (!WriteOgg(dataFolder + "/" + song.file, song.make(), error))
            return false;
    }
    // The folder is made here as well, because with no recipes nothing above creates it.
    Platform::MakeFolderTree(dataFolder + "/sound", kAccess);
    if (!Platform::WriteFileAtomically(dataFolder + "/sound/sounds.xml", SoundTable(sounds), kAccess)) {
        error = dataFolder + "/sound/sounds.xml: cannot be written";
        return false;
    }
    return true;
}

} // namespace Jorl::AudioTools
