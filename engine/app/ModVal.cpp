// The registry of marked constants and their re-read from the source files.
#include "engine/app/ModVal.h"

#include "engine/app/AppBase.h"
#include "engine/pak/PakFile.h"
#include "engine/platform/files/AppFolders.h"
#include "engine/platform/window/MessageBox.h"
#include "engine/util/Folders.h"
#include "engine/util/Format.h"
#include "engine/util/StringUtil.h"

#include <cstdio>
#include <iterator>
#include <vector>

namespace Jorl {

namespace {

// The longest line read at once, as a fixed line buffer reads it.
constexpr size_t kMaxLineLength = 8191;

// Newest file time seen so far; zero means unseeded. ReparseModVals seeds it from the program
// file's own date, and ClearModValsForTesting sets it back to zero.
int64_t gNewestModValTime = 0;

void ShowModValBox(const std::string& text, const std::string& caption, uint32_t icon)
{
    // Without an application object the message is dropped and nothing is shown.
    if (gApp)
        gApp->GetBackend().MessageBox(Platform::kNoWindow, StringToWString(text), StringToWString(caption),
                                      Platform::MB_OK | icon);
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The caller must have checked IsHexDigit first. OR-ing 0x20 folds an upper-case letter to lower
// case, so 'C' and 'c' both give 12.
int HexValue(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

// Whether the '(' at `pos` opens a marked use: "M(" or "M<1-9>(" with a
// character before the M that is not a letter.
bool IsMarkedUse(const std::string& line, size_t pos)
{
    // For "x = M(5)" with pos at '(', line[4] is 'M' and line[3] is a space, so it is marked.
    // "FROM(" is not, because 'O' is a letter. An M in the first column never counts, since the
    // check needs one character before it.
    if (pos >= 2 && line[pos - 1] == 'M')
        return !IsLetter(line[pos - 2]);
    // Covers "M1(" through "M9("; "M0(" is not a marked use.
    if (pos >= 3 && line[pos - 1] >= '1' && line[pos - 1] <= '9' && line[pos - 2] == 'M')
        return !IsLetter(line[pos - 3]);
    return false;
}

// The file's lines as a line buffer of kMaxLineLength characters reads
// them: a longer line comes in pieces. Line ends are taken off.
std::vector<std::string> ReadLines(const std::string& contents)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < contents.size()) {
        size_t end = contents.find('\n', start);
        size_t stop = end == std::string::npos ? contents.size() : end;
        // A 10000-character line comes out as 8191 characters and then 1809. Each piece counts as
        // its own line when ParseModValSource numbers lines.
        if (stop - start > kMaxLineLength) {
            lines.push_back(contents.substr(start, kMaxLineLength));
            start += kMaxLineLength;
            continue;
        }
        std::string line = contents.substr(start, stop - start);
        // Only a piece that ends at a real line end loses its '\r'.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        // A final '\n' adds no empty last line, and empty contents give no lines at all.
        start = end == std::string::npos ? contents.size() : end + 1;
    }
    return lines;
}

bool ReadWholeFile(const std::string& path, std::string& contents)
{
    PakFile* file = PakFOpen(path, "rb");
    if (!file)
        return false;
    char chunk[4096];
    size_t read;
    // Appends until PakFRead returns zero, so the caller must pass an empty string.
    while ((read = PakFRead(chunk, 1, sizeof(chunk), file)) > 0)
        contents.append(chunk, read);
    PakFClose(file);
    return true;
}

// Stores the value written in the marked use that starts at `text`.
bool StoreParsedValue(const std::string& text, ModValBlock* block)
{
    std::string s;
    int32_t i = 0;
    double d = 0.0;
    // Tries string, then int, then double, and stops at the first that succeeds. The kinds not
    // parsed keep their defaults. "1.5)" fails as an int at the '.', so it stores d = 1.5 with i =
    // 0.
    if (!ParseModValString(text, s) && !ParseModValInt(text, i) && !ParseModValDouble(text, d))
        return false;
    // A block's first store creates its holder and marks its file as needing a parse.
    ModValHolder* holder = block->mUnregistered ? RegisterModVal(block) : block->mHolder;
    holder->mString = s;
    holder->mInt = i;
    holder->mDouble = d;
    holder->mValid = true;
    return true;
}

// Re-reads one file; false after an error box.
bool ParseModValFile(const std::string& path, ModValFile& file)
{
    std::string contents;
    if (!ReadWholeFile(path, contents)) {
        ShowModValBox("ERROR: Unable to open " + path + " for reparsing.", "MODVAL ERROR!", Platform::MB_ICONERROR);
        return false;
    }
    std::string error;
    if (ParseModValSource(path, contents, file, error))
        return true;
    ShowModValBox(error, "MODVAL ERROR", Platform::MB_ICONERROR);
    return false;
}

} // namespace

bool ParseModValSource(const std::string& path, const std::string& contents, ModValFile& file, std::string& error)
{
    // Formats the path and line number into `error` and yields false.
    auto fail = [&](const char* format, int line) {
        error = FormatString(format, path.c_str(), line);
        return false;
    };

    enum class State { Code, String, LineComment, BlockComment };
    // The state carries from one line to the next, so strings and comments may span lines.
    State state = State::Code;
    bool escaped = false;
    int lineNumber = 0;
    // Entries are walked once, in their stored order, in step with the lines.
    auto entry = file.mEntries.begin();
    for (const std::string& line : ReadLines(contents)) {
        ++lineNumber;
        // A trailing backslash carries a // comment or an open string onto the next line.
        const bool continued = !line.empty() && line.back() == '\\';
        if (state == State::LineComment) {
            if (!continued)
                state = State::Code;
            continue;
        }
        for (size_t pos = 0; pos < line.size(); ++pos) {
            const char c = line[pos];
            const char next = pos + 1 < line.size() ? line[pos + 1] : '\0';
            if (state == State::String) {
                // A backslash makes the next character plain, so \" does not close the string.
                if (escaped)
                    escaped = false;
                else if (c == '\\')
                    escaped = true;
                else if (c == '"')
                    state = State::Code;
                continue;
            }
            if (state == State::BlockComment) {
                if (c == '*' && next == '/') {
                    state = State::Code;
                    // Skips the '/' so it is not read again as code.
                    ++pos;
                }
                continue;
            }
            if (c == '"') {
                state = State::String;
                escaped = false;
            } else if (c == '/' && next == '/') {
                if (continued)
                    state = State::LineComment;
                // The rest of the line is ignored. The comment state only survives when the line
                // is continued.
                break;
            } else if (c == '/' && next == '*') {
                // The '*' may close the comment as well: "/*/" ends it.
                state = State::BlockComment;
            } else if (c == '(' && IsMarkedUse(line, pos)) {
                // Entries whose line is behind the current one are passed over. Two marked uses on
                // the same line take that line's entries one after another.
                while (entry != file.mEntries.end() && entry->second.second < lineNumber)
                    ++entry;
                // A marked use with no entry on this line is left as it is.
                if (entry == file.mEntries.end() || entry->second.second != lineNumber)
                    continue;
                ModValBlock* block = entry->second.first;
                ++entry;
                // The text starts just after '('. For "M(0x10) + 1" that is "0x10) + 1", which the
                // int parser reads as 16, stopping at the required ')'.
                if (!StoreParsedValue(line.substr(pos + 1), block))
                    return fail("ERROR in %s on line %d.  Parsing Error.", lineNumber);
            }
        }
        if (state == State::String) {
            // A string still open at the end of a line is an error unless the line was continued.
            // The trailing backslash is then a continuation, not an escape, so `escaped` is reset.
            if (!continued)
                return fail("ERROR in %s on line %d: Error parsing quotes", lineNumber);
            escaped = false;
        }
    }
    // Any state other than Code at the end of the input means a construct was never closed; the
    // message gives the last line number.
    if (state == State::String)
        return fail("ERROR in %s on line %d: Error parsing quotes", lineNumber);
    if (state == State::LineComment)
        return fail("ERROR in %s on line %d: Error parsing c++ comment", lineNumber);
    if (state == State::BlockComment)
        return fail("ERROR in %s on line %d: Error parsing c comment", lineNumber);
    return true;
}

std::map<std::string, ModValFile>& GetModValFiles()
{
    // A function-local static is built on first call, so a ModValBlock made during another file's
    // static initialisation still finds the map.
    static std::map<std::string, ModValFile> files;
    return files;
}

bool SplitModValTag(std::string& text, int* sequence, int* line)
{
    if (text.empty())
        return false;
    size_t pos = text.size();
    bool comma = false;
    // Walks back over trailing digits, allowing at most one comma.
    while (pos > 0) {
        char c = text[pos - 1];
        if (c >= '0' && c <= '9') {
            --pos;
        } else if (c == ',' && !comma) {
            comma = true;
            --pos;
        } else {
            break;
        }
    }
    // Fails when there are no trailing digits, or when the tag is nothing but digits.
    if (pos == text.size() || pos == 0)
        return false;
    int first = 0;
    int second = 0;
    // "a.cpp12,40" gives 12 and 40 and leaves "a.cpp". "a.cpp12," and "a.cpp,40" fail here, and
    // `text` is changed only on success.
    if (std::sscanf(text.c_str() + pos, "%d,%d", &first, &second) != 2)
        return false;
    if (sequence)
        *sequence = first;
    if (line)
        *line = second;
    text.resize(pos);
    return true;
}

ModValBlock::ModValBlock(std::string tag) : mTag(std::move(tag))
{
    std::string path = mTag;
    int sequence = 0;
    int line = 0;
    if (SplitModValTag(path, &sequence, &line))
        GetModValFiles()[path].mEntries[sequence] = {this, line};
}

ModValBlock::~ModValBlock()
{
    std::string path = mTag;
    int sequence = 0;
    if (SplitModValTag(path, &sequence, nullptr)) {
        auto& files = GetModValFiles();
        auto file = files.find(path);
        if (file != files.end()) {
            auto entry = file->second.mEntries.find(sequence);
            // Erases only its own entry, so a block that was replaced does not remove its
            // successor.
            if (entry != file->second.mEntries.end() && entry->second.first == this)
                file->second.mEntries.erase(entry);
        }
    }
    // The block owns its holder.
    delete mHolder;
}

ModValHolder* RegisterModVal(ModValBlock* block)
{
    std::string path = block->mTag;
    if (SplitModValTag(path, nullptr, nullptr))
        GetModValFiles()[path].mNeedsParse = true;
    // Kept with its block, which lives as long as the program.
    delete block->mHolder;
    // Any earlier holder is replaced by a fresh one with default values; StoreParsedValue fills it
    // in.
    block->mHolder = new ModValHolder();
    block->mUnregistered = false;
    return block->mHolder;
}

std::string ModValTag(const ModValSiteInfo& info)
{
    return FormatString("%s%d,%d", info.mFile, info.mSequence, info.mLine);
}

bool ReparseModVals()
{
    // On first use, a source file counts as changed only if it is newer than the program file.
    if (gNewestModValTime == 0)
        gNewestModValTime = GetFileDate(Platform::ProgramPath());
    bool changed = false;
    std::string parsed;
    for (auto& [path, file] : GetModValFiles()) {
        // Only files holding at least one registered value are re-read.
        if (!file.mNeedsParse)
            continue;
        int64_t time = GetFileDate(path);
        // Raising the newest time means a second reparse with no new edits gives the warning.
        if (time > gNewestModValTime) {
            gNewestModValTime = time;
            changed = true;
        }
        if (!parsed.empty())
            parsed += "\r\n  ";
        parsed += path;
        // Stops at the first failing file, after its error box. Files already parsed keep their
        // new values.
        if (!ParseModValFile(path, file))
            return false;
    }
    if (!changed) {
        ShowModValBox("WARNING: No file changes detected.  Files parsed: \r\n  " + (parsed.empty() ? "none" : parsed),
                      "MODVAL WARNING!", Platform::MB_ICONWARNING);
        // Returns false even though every file parsed and its values were stored.
        return false;
    }
    return true;
}

bool ParseModValString(const std::string& text, std::string& value)
{
    // Only \", \\, \n and \t are accepted as escapes. Any other escape, or a missing closing
    // quote, fails. Nothing after the closing quote is checked.
    if (text.empty() || text[0] != '"')
        return false;
    std::string out;
    for (size_t i = 1; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') {
            value = out;
            return true;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i >= text.size())
            return false;
        switch (text[i]) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        default: return false;
        }
    }
    return false;
}

bool ParseModValInt(const std::string& text, int32_t& value)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    uint32_t result = 0;
    size_t digits = 0;
    // Hex is accepted only without a minus sign: "-0x10" reads the digit 0, meets 'x' instead of
    // ')', and fails.
    if (!negative && i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        i += 2;
        for (; i < text.size() && IsHexDigit(text[i]); ++i, ++digits)
            result = result * 16 + uint32_t(HexValue(text[i]));
    } else {
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits)
            result = result * 10 + uint32_t(text[i] - '0');
    }
    if (digits == 0 || i >= text.size() || text[i] != ')')
        return false;
    // The arithmetic is unsigned and wraps, so on two's-complement targets "0xFFFFFFFF)" stores
    // -1.
    value = int32_t(negative ? 0u - result : result);
    return true;
}

bool ParseModValDouble(const std::string& text, double& value)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    double result = 0.0;
    size_t digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits)
        result = result * 10 + (text[i] - '0');
    if (i < text.size() && text[i] == '.') {
        double scale = 0.1;
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits, scale /= 10)
            result += (text[i] - '0') * scale;
    }
    // At least one digit is needed on either side of the point, so ".5)" and "5.)" are accepted
    // but ".)" is not. There is no exponent form.
    if (digits == 0)
        return false;
    // An optional 'f' suffix may come before the ')': "-2.5f)" stores -2.5.
    if (i < text.size() && text[i] == 'f')
        ++i;
    if (i >= text.size() || text[i] != ')')
        return false;
    value = negative ? -result : result;
    return true;
}

void ClearModValsForTesting()
{
    auto& files = GetModValFiles();
    for (auto it = files.begin(); it != files.end();) {
        it->second.mNeedsParse = false;
        // Drops files with no entries left and keeps the rest with their parse flags cleared. With
        // the time reset to zero, the next reparse seeds it again.
        it = it->second.mEntries.empty() ? files.erase(it) : std::next(it);
    }
    gNewestModValTime = 0;
}

} // namespace Jorl
