#pragma once
// Marked constants a developer can tune without rebuilding: a constant
// written as M(value) (see ModValMarks.h) registers its source position when
// the program starts; Alt+R (a developer key) re-reads the source files of
// the marks used so far and the marks then give the values found there.
//
// Main thread only; the registry and the holders live until the process ends.
#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace Jorl {

struct ModValHolder {
    bool mValid = false;
    int32_t mInt = 0;
    double mDouble = 0.0;
    std::string mString;
};

// One marked use: the tag is the source path followed by the use's
// sequence number in its file, ',' and its line ("game/x.cpp12,40"). It
// records itself under its file when made and leaves when it goes.
struct ModValBlock {
    explicit ModValBlock(std::string tag);
    ~ModValBlock();
    ModValBlock(const ModValBlock&) = delete;
    ModValBlock& operator=(const ModValBlock&) = delete;

    bool mUnregistered = true;
    ModValHolder* mHolder = nullptr;
    std::string mTag;
};

struct ModValFile {
    bool mNeedsParse = false;
    // Sequence number -> (block, line).
    std::map<int, std::pair<ModValBlock*, int>> mEntries;
};

std::map<std::string, ModValFile>& GetModValFiles();

// Where a mark is written; its block's tag.
struct ModValSiteInfo {
    const char* mFile;
    int mSequence;
    int mLine;
};
std::string ModValTag(const ModValSiteInfo& info);

// The block's holder, made on its first use; its file will be re-read.
ModValHolder* RegisterModVal(ModValBlock* block);
// Re-reads the files of the marks used so far. True when at least one of
// them changed since the newest time seen before (the program file's at the
// first call); false after a warning or error box.
bool ReparseModVals();

// Scans a source file's text for the marked uses recorded under it and
// stores their values; false with the error text.
bool ParseModValSource(const std::string& path, const std::string& contents, ModValFile& file, std::string& error);

// Splits "path<seq>,<line>" at the numbers: false when there are none.
bool SplitModValTag(std::string& text, int* sequence, int* line);

// The value parsers: `text` follows the mark's '('. True with the value.
bool ParseModValString(const std::string& text, std::string& value);
bool ParseModValInt(const std::string& text, int32_t& value);
bool ParseModValDouble(const std::string& text, double& value);

// Forgets the newest time and which files were used (tests).
void ClearModValsForTesting();

} // namespace Jorl
