/*
 * Rewrites section:offset addresses in a crash report into symbol names and source lines.
 * AddMapFileLineNumbers picks the first *.map file by name and reads it whole. ParseMapFile fills
 * two tables keyed by (section, offset), one for symbols and one for line numbers. ApplyMapFile
 * then replaces each address with the nearest entries at or before it.
 */
#include "engine/crash/MapFile.h"

#include "engine/platform/crash/Backtrace.h"
#include "engine/platform/files/DiskFile.h"
#include "engine/platform/files/FileSearch.h"
#include "engine/util/Format.h"


namespace Jorl {
namespace {

constexpr size_t kMaxLineLength = 4095;

// The decimal value at the start of a text, after blanks, as far as digits go.
int LeadingDecimal(const std::string& text)
{
    size_t i = 0;
    // Example: " -42x" gives -42 and "" gives 0; digits after the value reaches one billion are
    // not added.
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    int64_t v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (v < 1000000000)
            v = v * 10 + (text[i] - '0');
    return int(negative ? -v : v);
}

template <typename Value>
const std::pair<const MapFileTables::Key, Value>* Nearest(const std::map<MapFileTables::Key, Value>& table,
                                                         uint32_t section, uint32_t offset)
{
    // The last key at or before the address, if it lies in the same section: with keys 0001:0100
    // and 0001:0200, 0001:0250 finds 0001:0200 and 0002:0010 finds nothing.
    auto it = table.upper_bound({section, offset});
    if (it == table.begin())
        return nullptr;
    --it;
    return it->first.first == section ? &*it : nullptr;
}

} // namespace

bool ParseHexNumber(const std::string& text, uint32_t& value)
{
    // Any length is taken: an empty text gives 0, and past eight digits the high ones shift out.
    value = 0;
    for (char c : text) {
        int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
        if (d < 0)
            return false;
        value = (value << 4) | uint32_t(d);
    }
    return true;
}

void ParseMapFile(const std::string& contents, MapFileTables& tables)
{
    std::string source;
    size_t start = 0;
    while (start < contents.size()) {
        size_t end = contents.find('\n', start);
        size_t next = end == std::string::npos ? contents.size() : end + 1;
        std::string line = contents.substr(start, (end == std::string::npos ? contents.size() : end) - start);
        start = next;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // One overlong line ends the parse; the entries read before it are kept.
        if (line.size() > kMaxLineLength)
            return;

        // A symbol row has the section hex at 1-4, ':' at 5, the offset hex at 6-13, a blank at 20
        // and the name from 21 to the next blank; a name with no blank after it is not taken.
        if (line.size() > 22 && line[5] == ':') {
            uint32_t section, offset;
            if (ParseHexNumber(line.substr(1, 4), section) && ParseHexNumber(line.substr(6, 8), offset) && line[20] == ' ') {
                size_t blank = line.find(' ', 21);
                if (blank != std::string::npos)
                    tables.mSymbols[{section, offset}] = line.substr(21, blank - 21);
            }
            continue;
        }
        if (line.rfind("Line numbers", 0) == 0) {
            size_t open = line.find('(');
            size_t close = line.rfind(')');
            // The source is the name in parentheses; a line with no '(' clears it, so the rows
            // that follow are skipped.
            if (open == std::string::npos)
                source.clear();
            else if (close == std::string::npos || close < open)
                source = line.substr(open + 1);
            else
                source = line.substr(open + 1, close - open - 1);
            continue;
        }
        // A line-number row is exactly 80 characters, holding four 20-character entries with the
        // line number at 0-5, the section at 7-10 and the offset at 12-19.
        if (!source.empty() && line.size() == 80) {
            for (size_t k = 0; k < 4; ++k) {
                uint32_t section, offset;
                if (ParseHexNumber(line.substr(20 * k + 7, 4), section) && ParseHexNumber(line.substr(20 * k + 12, 8), offset))
                    tables.mLines[{section, offset}] = {source, LeadingDecimal(line.substr(20 * k, 6))};
            }
        }
    }
}

void ApplyMapFile(std::string& report, const MapFileTables& tables)
{
    size_t j = 4;
    while (j < report.size()) {
        uint32_t section, offset;
        const std::pair<const MapFileTables::Key, std::string>* symbol = nullptr;
        if (report[j] != ':' || !ParseHexNumber(report.substr(j - 4, 4), section) ||
            !ParseHexNumber(report.substr(j + 1, 8), offset) || !(symbol = Nearest(tables.mSymbols, section, offset))) {
            ++j;
            continue;
        }
        std::string text = Platform::DemangleSymbol(symbol->second);
        // Example: 0001:00001234 with foo at 0001:00001200 becomes "foo+0x34", followed on its own
        // line by the nearest line entry's file, line and distance.
        uint32_t displacement = offset - symbol->first.second;
        if (displacement != 0)
            text += FormatString("+0x%X", displacement);
        if (auto line = Nearest(tables.mLines, section, offset))
            text += FormatString("\r\n    %s line %d +0x%X", line->second.first.c_str(), line->second.second,
                                 offset - line->first.second);
        report.replace(j - 4, 13, text);
        // Go on after the inserted text: a name that itself reads as an
        // address must not be expanded again and again.
        j = j - 4 + text.size();
        // A replacement shorter than four characters at the very start would leave j below 4 and
        // j-4 out of range.
        if (j < 4)
            j = 4;
    }
}

void AddMapFileLineNumbers(std::string& report)
{
    // The first in name order, so the choice does not depend on the folder's listing order.
    std::string name;
    for (const Platform::FoundFile& f : Platform::FindFiles("*.map"))
        if (!f.mIsFolder && (name.empty() || f.mName < name))
            name = f.mName;
    if (name.empty())
        return;
    // With no map file, or one that cannot be opened, the report is left as it is.
    Platform::DiskFile file;
    if (!file.Open(name, "rb"))
        return;
    std::string contents;
    char chunk[65536];
    size_t n;
    while ((n = file.Read(chunk, 1, sizeof chunk)) > 0)
        contents.append(chunk, n);
    file.Close();
    MapFileTables tables;
    ParseMapFile(contents, tables);
    ApplyMapFile(report, tables);
}

} // namespace Jorl
