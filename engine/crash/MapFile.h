#pragma once
// Names and source lines from a linker map file, put in place of the
// "ssss:oooooooo" segment:offset addresses of a crash report.
#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace Jorl {

// Hexadecimal digits only, most significant first; an empty text is 0.
bool ParseHexNumber(const std::string& text, uint32_t& value);

struct MapFileTables {
    using Key = std::pair<uint32_t, uint32_t>; // section, offset
    std::map<Key, std::string> mSymbols;                  // decorated names
    std::map<Key, std::pair<std::string, int>> mLines;    // source file, line
};

// Reads the symbol lines and the line-number blocks of a map file. A line
// longer than 4095 characters ends the reading; the tables keep what came
// before it.
void ParseMapFile(const std::string& contents, MapFileTables& tables);

// Replaces each address of the report that the tables know with the
// symbol's readable name, "+0x" and the distance into it when not 0, and
// the source line when one is known.
void ApplyMapFile(std::string& report, const MapFileTables& tables);

// Both of the above with the first "*.map" file of the current folder;
// without one the report stays as it is.
void AddMapFileLineNumbers(std::string& report);

} // namespace Jorl
