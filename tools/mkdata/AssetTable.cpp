/*
 * Reads the asset tables into AssetRow values and turns each row back into a picture spec.
 * AssetTableFiles lists the files to read, and ReadAssetRows parses each one, expanding any
 * "{A..B}" series into one row per number with its index and count. AssetSpecText and AssetCelGrid
 * then read a row's fields back out. Rows from every file gather in one vector, and every bad row
 * is reported instead of stopping at the first.
 */
#include "tools/mkdata/AssetTable.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace MkData {

namespace {

// "{A..B}" at `open`: the numbers and the width of A's digits.
bool ParseSeries(const std::string& path, size_t open, size_t& close, int& first, int& last, int& width)
{
    // Only the first '}' and the first ".." after the brace count, and the dots must come before
    // the closing brace.
    close = path.find('}', open);
    const size_t dots = path.find("..", open);
    if (close == std::string::npos || dots == std::string::npos || dots > close)
        return false;
    const std::string a = path.substr(open + 1, dots - open - 1), b = path.substr(dots + 2, close - dots - 2);
    auto digits = [](const std::string& text) {
        // One to three digits each, which keeps a formatted number within the eight-character
        // buffer ReadAssetRows formats it into.
        return !text.empty() && text.size() <= 3 && text.find_first_not_of("0123456789") == std::string::npos;
    };
    if (!digits(a) || !digits(b))
        return false;
    first = std::stoi(a);
    last = std::stoi(b);
    // Zero padding only when A has a leading zero and more than one digit: "{01..12}" gives width
    // 2 and "01" to "12", while "{1..12}" gives "1" to "12".
    width = a.size() > 1 && a[0] == '0' ? int(a.size()) : 1;
    return first <= last;
}

std::string Replace(std::string text, const std::string& what, const std::string& with)
{
    // The search resumes after the inserted text, so a replacement that itself contains `what` is
    // not replaced again.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

} // namespace

std::vector<std::string> AssetTableFiles(const std::string& table)
{
    std::vector<std::string> files{table};
    std::vector<std::string> puzzles;
    // Through the error code, a missing or unreadable "puzzles" folder just yields no entries,
    // leaving the table alone in the list.
    std::error_code failure;
    const std::filesystem::path folder = std::filesystem::path(table).parent_path() / "puzzles";
    for (const auto& entry : std::filesystem::directory_iterator(folder, failure))
        if (entry.is_regular_file() && entry.path().extension() == ".tsv")
            puzzles.push_back(entry.path().string());
    // Sorted so the puzzles' rows come in the same order whatever order the directory lists them
    // in.
    std::sort(puzzles.begin(), puzzles.end());
    files.insert(files.end(), puzzles.begin(), puzzles.end());
    return files;
}

bool ReadAssetRows(const std::string& file, std::vector<AssetRow>& rows, std::vector<std::string>& errors)
{
    std::ifstream in(file);
    if (!in) {
        errors.push_back(file + ": cannot be read");
        return false;
    }
    bool ok = true;
    // Counts every line, skipped ones too, so `where` names the file's real line.
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        std::istringstream row(line);
        // A trailing tab with nothing after it adds no field, so an empty fifth field reads as a
        // four-field row.
        for (std::string field; std::getline(row, field, '\t');)
            fields.push_back(field);
        const std::string where = file + ":" + std::to_string(number);
        if (fields.size() < 4 || fields.size() > 5) {
            errors.push_back(where + ": want path, size, style, cels and a label");
            ok = false;
            // A bad row is recorded and skipped; reading goes on, so one pass reports every error
            // in the file.
            continue;
        }
        AssetRow base{fields[0], fields[1], fields[2], fields[3], fields.size() == 5 ? fields[4] : "", where};
        // Only the first '{' starts a series.
        const size_t open = base.path.find('{');
        if (open == std::string::npos) {
            rows.push_back(base);
            continue;
        }
        size_t close = 0;
        int first = 0, last = 0, width = 1;
        if (!ParseSeries(base.path, open, close, first, last, width)) {
            errors.push_back(where + ": want a series as {A..B}, A at most B");
            ok = false;
            continue;
        }
        // E.g. "star{1..3}" gives star1, star2 and star3 with seriesIndex 0, 1 and 2 and
        // seriesCount 3, and a label "Star {}" becomes "Star 1" and so on.
        for (int n = first; n <= last; ++n) {
            char text[8];
            std::snprintf(text, sizeof text, "%0*d", width, n);
            AssetRow member = base;
            member.path = base.path.substr(0, open) + text + base.path.substr(close + 1);
            member.label = Replace(base.label, "{}", text);
            member.seriesIndex = n - first;
            member.seriesCount = last - first + 1;
            rows.push_back(member);
        }
    }
    return ok;
}

std::string AssetSpecText(const AssetRow& row)
{
    std::istringstream style(row.style);
    std::string shape, colors, word, rest;
    // The first word of the style is the shape and the second its colours; further words follow
    // the cels, so style "circle red glow", size "16x16" and cels "4" give "circle 16x16 red
    // cels:4 glow".
    style >> shape >> colors;
    while (style >> word)
        rest += " " + word;
    std::string text = shape + " " + row.size + " " + colors + " cels:" + row.cels + rest;
    if (row.seriesIndex >= 0)
        text += " series:" + std::to_string(row.seriesIndex) + "/" + std::to_string(row.seriesCount);
    if (!row.label.empty())
        text += " " + row.label;
    return text;
}

void AssetCelGrid(const AssetRow& row, int& columns, int& rows)
{
    columns = 1;
    rows = 1;
    // "4" sets only the columns and keeps rows at 1, while "3x2" sets both; unreadable or
    // non-positive values fall back to a single cel.
    if (std::sscanf(row.cels.c_str(), "%dx%d", &columns, &rows) < 1 || columns < 1 || rows < 1) {
        columns = 1;
        rows = 1;
    }
}

} // namespace MkData
