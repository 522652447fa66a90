/*
 * Turns a run script into the semicolon-joined item list that the program's run probe reads, and
 * reads the probe's output back. ReadScript expands "include" lines and hands the text to
 * ParseScript, which maps each line to items at an absolute update and collects errors and check
 * labels. ProbeEnvironment puts the fixed seed, the steady clock and the frames folder in front of
 * those items. After a run, CheckStates and EndState take the state text from "PROBE check" and
 * "PROBE end" lines. ExpectPinned compares each check with the pins file in the source tree, or
 * rewrites that file when JORL_E2E_REPIN is set, and copies frames into the build's frames and
 * failed folders.
 */
#include "RunScript.h"

#include "GameProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace E2E {

namespace fs = std::filesystem;

namespace {

// The seed that ProbeEnvironment puts first in every probe setting; a script's own "seed" lines
// become separate items later in the list.
constexpr int kSeed = 1;

// Window messages the script posts.
constexpr int kActivateApp = 0x001C;
constexpr int kClose = 0x0010;
constexpr int kKeyDown = 0x0100;
constexpr int kKeyUp = 0x0101;
constexpr int kChar = 0x0102;

// Every posted message has lParam 0, so Post(9, kKeyDown, 117) gives "post=9,256,117,0".
std::string Post(int update, int message, long long wParam)
{
    return "post=" + std::to_string(update) + "," + std::to_string(message) + "," + std::to_string(wParam) + ",0";
}

// A name from the table wins; otherwise strtol with base 0 takes decimal, "0x" hex or leading-0
// octal, and only a whole word from 1 to 255 counts. For example, "0x41" gives 65, while
// "NOSUCHKEY" leaves end at 'N' and gives -1.
int KeyCode(const std::string& word)
{
    static const std::map<std::string, int> names = {
        {"RETURN", 13}, {"SHIFT", 16}, {"CTRL", 17}, {"ALT", 18}, {"ESCAPE", 27}, {"SPACE", 32}, {"F6", 0x75}};
    auto it = names.find(word);
    if (it != names.end())
        return it->second;
    char* end = nullptr;
    const long value = std::strtol(word.c_str(), &end, 0);
    return !word.empty() && *end == '\0' && value > 0 && value < 256 ? int(value) : -1;
}

// UTF-8 to UTF-16 units; false on a malformed sequence.
bool Utf16Units(const std::string& text, std::vector<int>& units)
{
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte's top bits give the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3
        // and 11110xxx is 4. A stray continuation byte gives 0, and a sequence cut short by the
        // end of the text fails the next check.
        int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + size_t(length) > text.size())
            return false;
        // 0x7F >> length keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four.
        uint32_t code = length == 1 ? c : c & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + size_t(k)]);
            // Each continuation byte must be 10xxxxxx; its low six bits are shifted in below the
            // bits so far.
            if ((next >> 6) != 2)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        i += size_t(length);
        // Code points above 16 bits become a surrogate pair. For U+1F600, subtracting 0x10000
        // leaves 0xF600; the high ten bits 0x3D give 0xD83D (55357) and the low ten bits 0x200
        // give 0xDE00 (56832).
        if (code >= 0x10000) {
            code -= 0x10000;
            units.push_back(int(0xD800 + (code >> 10)));
            units.push_back(int(0xDC00 + (code & 0x3FF)));
        } else {
            units.push_back(int(code));
        }
    }
    return true;
}

// Returns the line after its first skipWords words, or an empty string when there are fewer. Each
// single space ends a word, so "PROBE check menu 231 next=5 ..." with 4 skipped words yields
// "next=5 ...".
std::string AfterUpdate(const std::string& line, size_t skipWords)
{
    size_t at = 0;
    for (size_t word = 0; word < skipWords && at != std::string::npos; ++word) {
        at = line.find(' ', at);
        if (at != std::string::npos)
            ++at;
    }
    return at == std::string::npos ? std::string() : line.substr(at);
}

// A drag's words after its name: whole numbers.
bool Offsets(const std::vector<std::string>& arg)
{
    // arg[0] is the dragged thing's name, so only the later words are checked. Each must parse
    // wholly in base 10 with an optional sign: "-60" passes, while "x" and an empty word fail.
    for (size_t i = 1; i < arg.size(); ++i) {
        char* end = nullptr;
        std::strtol(arg[i].c_str(), &end, 10);
        if (arg[i].empty() || *end != '\0')
            return false;
    }
    return true;
}

// Pins are read from and written to the source tree, while frames and failures go under the test
// binary folder.
std::string SourceRuns() { return std::string(JORL_SOURCE_DIR) + "/tests/e2e/runs/"; }

std::string BuildFolder() { return std::string(JORL_TEST_BINARY_DIR); }

// Copy errors are ignored, and a frame that was never written leaves nothing at the destination.
void CopyIfPresent(const std::string& from, const std::string& to)
{
    std::error_code ignored;
    if (fs::exists(from))
        fs::copy_file(from, to, fs::copy_options::overwrite_existing, ignored);
}

} // namespace

// Each line is split at its first space into label and state. Blank lines, lines starting with "#"
// and lines without a space are skipped, and a repeated label keeps its last state.
std::map<std::string, std::string> ReadPins(const std::string& path)
{
    std::map<std::string, std::string> pins;
    std::istringstream in(ReadFile(path));
    std::string line;
    while (std::getline(in, line)) {
        const size_t space = line.find(' ');
        if (!line.empty() && line[0] != '#' && space != std::string::npos)
            pins[line.substr(0, space)] = line.substr(space + 1);
    }
    return pins;
}

Script ParseScript(const std::string& text)
{
    Script script;
    std::vector<std::string> items;
    std::istringstream in(text);
    std::string line;
    // This is the running absolute update that "+N" adds to. It starts at 0, so a first "+5" means
    // update 5, and a line rejected for its update leaves it unchanged.
    int update = 0;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::istringstream words(line);
        std::string at;
        std::string action;
        words >> at >> action;
        // A blank line leaves `at` empty and is skipped like a comment. Leading spaces are dropped
        // by >>, so "  +5 click x" still parses.
        if (at.empty() || at[0] == '#')
            continue;
        std::string rest;
        std::getline(words, rest);
        const size_t start = rest.find_first_not_of(' ');
        // rest is everything after the action with leading spaces trimmed; "type" takes its text
        // from here rather than from the split words.
        rest = start == std::string::npos ? std::string() : rest.substr(start);
        // The text of "type" may hold "#"; elsewhere it starts a comment.
        if (action != "type" && rest.find('#') != std::string::npos)
            rest = rest.substr(0, rest.find('#'));
        // Trailing spaces are trimmed after any comment is cut, so "click splash  # the logos"
        // leaves exactly "splash".
        while (!rest.empty() && rest.back() == ' ')
            rest.pop_back();
        // The error names the 1-based line number and the whole line. Every failing branch then
        // adds no items for that line.
        auto fail = [&](const std::string& why) {
            script.mErrors += "line " + std::to_string(number) + ": " + why + ": " + line + "\n";
        };
        char* end = nullptr;
        // A leading "+" is skipped before strtol. Trailing characters or a value outside 0 to
        // 10000000 is rejected: "x" leaves end at 'x', and "+-5" parses as -5.
        const long value = std::strtol(at.c_str() + (at[0] == '+' ? 1 : 0), &end, 10);
        if (*end != '\0' || value < 0 || value > 10000000) {
            fail("bad update");
            continue;
        }
        update = at[0] == '+' ? update + int(value) : int(value);
        const std::string u = std::to_string(update);
        std::istringstream args(rest);
        std::vector<std::string> arg;
        for (std::string word; args >> word;)
            arg.push_back(word);
        if (action == "activate" && arg.empty()) {
            items.push_back(Post(update, kActivateApp, 1));
        } else if ((action == "click" || action == "move") && arg.size() == 1) {
            items.push_back(action + "=" + u + "," + arg[0]);
        } else if (action == "drag" && arg.size() >= 3 && arg.size() % 2 == 1 && Offsets(arg)) {
            std::string item = "drag=" + u;
            for (const std::string& word : arg)
                item += "," + word;
            items.push_back(item);
        } else if (action == "seed" && arg.size() == 1 && arg[0].find_first_not_of("0123456789") == std::string::npos &&
                   arg[0].size() <= 9) {
            items.push_back("seed=" + u + "," + arg[0]);
        } else if (action == "key" && arg.size() == 1 && KeyCode(arg[0]) > 0) {
            items.push_back(Post(update, kKeyDown, KeyCode(arg[0])));
            items.push_back(Post(update, kKeyUp, KeyCode(arg[0])));
        } else if ((action == "keydown" || action == "keyup") && arg.size() == 1 && KeyCode(arg[0]) > 0) {
            items.push_back(Post(update, action == "keydown" ? kKeyDown : kKeyUp, KeyCode(arg[0])));
        } else if (action == "type" && !rest.empty()) {
            std::vector<int> units;
            if (!Utf16Units(rest, units)) {
                fail("not UTF-8");
                continue;
            }
            for (int unit : units)
                items.push_back(Post(update, kChar, unit));
        } else if (action == "check" && arg.size() == 1) {
            items.push_back("check=" + u + "," + arg[0]);
            script.mLabels.push_back(arg[0]);
        } else if (action == "wait" && arg.size() == 1 && arg[0].find_first_not_of("0123456789") == std::string::npos &&
                   arg[0].size() <= 7 && std::stoi(arg[0]) > 0) {
            items.push_back("wait=" + u + "," + arg[0]);
        } else if (action == "stop" && arg.empty()) {
            items.push_back("stop=" + u);
        } else if (action == "close" && arg.empty()) {
            items.push_back(Post(update, kClose, 0));
        } else {
            fail("unknown action or wrong arguments");
        }
    }
    // Items are joined in line order, not sorted by update, with ";" between them.
    for (const std::string& item : items)
        script.mProbe += (script.mProbe.empty() ? "" : ";") + item;
    return script;
}

Script ReadScript(const std::string& path)
{
    // A missing script yields only an error, an empty probe and no labels.
    if (!fs::exists(path)) {
        Script missing;
        missing.mErrors = "no script " + path;
        return missing;
    }
    // "include FILE" stands for the file's lines (relative to the script's
    // folder): the moves written for a puzzle's deal (see moves/).
    const std::string folder = fs::path(path).parent_path().string() + "/";
    std::istringstream in(ReadFile(path));
    std::string text;
    std::string errors;
    for (std::string line; std::getline(in, line);) {
        // rfind with position 0 tests for a prefix, so an include must start in the first column.
        // Included text is not scanned again, so a nested "include" reaches ParseScript and fails
        // as a bad update.
        if (line.rfind("include ", 0) != 0) {
            text += line + "\n";
            continue;
        }
        std::string name = line.substr(8);
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        // Names containing ".." are refused, which keeps includes inside the script's folder tree.
        if (name.empty() || name.find("..") != std::string::npos || !fs::exists(folder + name))
            errors += "no file to include: " + line + "\n";
        else
            text += ReadFile(folder + name);
    }
    Script script = ParseScript(text);
    // Include errors come first. Parse errors count lines of the expanded text, so an included
    // file shifts the numbers of the lines after it.
    script.mErrors = errors + script.mErrors;
    return script;
}

std::map<std::string, std::string> CheckStates(const std::string& output)
{
    std::map<std::string, std::string> states;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("PROBE check ", 0) != 0)
            continue;
        // The label is the third word. The state skips four words (PROBE, check, label, update),
        // and a repeated label keeps its last state.
        const std::string label = line.substr(12, line.find(' ', 12) - 12);
        states[label] = AfterUpdate(line, 4);
    }
    return states;
}

std::string EndState(const std::string& output)
{
    std::string last;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("PROBE end ", 0) == 0)
            last = AfterUpdate(line, 3);
    return last;
}

std::string Field(const std::string& state, const std::string& name)
{
    // Padding both the state and the key with a leading space lets the first field match, and
    // stops "xnext=" from matching "next=". Field("next=7 stage=game", "stage") gives "game"; a
    // missing field and an empty value both give "".
    const std::string key = " " + name + "=";
    const std::string padded = " " + state;
    const size_t at = padded.find(key);
    if (at == std::string::npos)
        return std::string();
    const size_t from = at + key.size();
    return padded.substr(from, padded.find(' ', from) - from);
}

std::string Without(const std::string& state, const std::vector<std::string>& names)
{
    std::istringstream in(state);
    std::string out;
    for (std::string word; in >> word;) {
        bool dropped = false;
        for (const std::string& name : names)
            dropped = dropped || word.rfind(name + "=", 0) == 0;
        if (!dropped)
            out += (out.empty() ? "" : " ") + word;
    }
    return out;
}

std::string ProbeEnvironment(const Script& script, const std::string& framesFolder)
{
    // The fixed entries come before the script's items, for example
    // "JORL_RUN_PROBE=seed=1;steady;frames=F;check=4,a".
    return "JORL_RUN_PROBE=seed=" + std::to_string(kSeed) + ";steady;frames=" + framesFolder + ";" + script.mProbe;
}

std::string FramesFolder(const std::string& run)
{
    const std::string folder = BuildFolder() + "/frames/" + run;
    std::error_code ignored;
    // The folder is emptied first so that frames from an earlier run cannot be copied as this
    // run's frames.
    fs::remove_all(folder, ignored);
    fs::create_directories(folder, ignored);
    return folder;
}

void ExpectPinned(const std::string& name, const Script& script, const std::string& output,
                  const std::string& framesFolder)
{
    const std::map<std::string, std::string> states = CheckStates(output);
    for (const std::string& label : script.mLabels)
        EXPECT_EQ(states.count(label), 1u) << "no check " << label << " in the run:\n" << output;

    const std::string pinsPath = SourceRuns() + name + ".pins";
    const std::string pinnedFrames = BuildFolder() + "/frames/" + name + ".pinned";
    const char* repin = std::getenv("JORL_E2E_REPIN");
    // Re-pinning needs the variable set, non-empty and not "0".
    if (repin && *repin && std::string(repin) != "0") {
        std::string text = "# The checks of " + name + ".run: label, then the probe's state. Re-pin with\n"
                           "# JORL_E2E_REPIN=1 after reviewing the frames (see tests/e2e/RunScript.h).\n";
        // Labels missing from the run are left out of the new pins, so the next comparison reports
        // them with "(none)" as their pin.
        for (const std::string& label : script.mLabels)
            if (states.count(label))
                text += label + " " + states.at(label) + "\n";
        WriteFile(pinsPath, text);
        std::error_code ignored;
        fs::remove_all(pinnedFrames, ignored);
        fs::create_directories(pinnedFrames, ignored);
        for (const std::string& label : script.mLabels)
            CopyIfPresent(framesFolder + "/" + label + ".png", pinnedFrames + "/" + label + ".png");
        std::printf("re-pinned %s; frames in %s\n", pinsPath.c_str(), pinnedFrames.c_str());
        // A re-pin run compares nothing.
        return;
    }

    const std::map<std::string, std::string> pins = ReadPins(pinsPath);
    bool allMatch = true;
    for (const std::string& label : script.mLabels) {
        auto pin = pins.find(label);
        auto got = states.find(label);
        // A check matches only when both the pin and the run have the label and the two state
        // strings are equal.
        const bool match = pin != pins.end() && got != states.end() && pin->second == got->second;
        if (match)
            continue;
        allMatch = false;
        const std::string failed = BuildFolder() + "/failed/" + name;
        std::error_code ignored;
        fs::create_directories(failed, ignored);
        // The run's frame and the last matching frame are placed side by side under failed/<name>
        // for review.
        CopyIfPresent(framesFolder + "/" + label + ".png", failed + "/" + label + ".actual.png");
        CopyIfPresent(pinnedFrames + "/" + label + ".png", failed + "/" + label + ".pinned.png");
        ADD_FAILURE() << "check " << label << " of " << name << " differs from its pin\n  pinned: "
                      << (pin == pins.end() ? std::string("(none)") : pin->second)
                      << "\n  run:    " << (got == states.end() ? std::string("(none)") : got->second)
                      << "\n  frames: " << failed << "/" << label << ".{actual,pinned}.png";
    }
    // Reference frames are refreshed only when every check matched, so a failing run never
    // replaces them. Existing files are overwritten, but nothing is removed.
    if (allMatch) {
        // The frames that matched, for the next failure to be shown against.
        std::error_code ignored;
        fs::create_directories(pinnedFrames, ignored);
        for (const std::string& label : script.mLabels)
            CopyIfPresent(framesFolder + "/" + label + ".png", pinnedFrames + "/" + label + ".png");
    }
}

} // namespace E2E
