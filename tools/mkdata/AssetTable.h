#pragma once
// The asset table of the pictures the code names, as mkdata draws them and
// checkdata checks them: tab-separated rows "path<TAB>WxH of a cel<TAB>
// style<TAB>cels<TAB>label", blank lines and lines starting with '#'
// skipped. The table is one file, with the tables of the puzzles beside it
// in "puzzles/" (one file each, so that a puzzle's pictures are its own).
//
// A path holding "{A..B}" is a numbered series: one row for each number
// from A to B (written as wide as A when A starts with a 0), each drawn as
// that member of the series; "{}" in the label becomes the number.
#include <string>
#include <vector>

namespace MkData {

struct AssetRow {
    std::string path;
    std::string size;  // of one cel, "WxH"
    std::string style; // the shape and its colours, and any further words
    std::string cels;  // "N" for a strip, "CxR" for a grid
    std::string label; // may be empty
    std::string where; // "file:line", for messages
    int seriesIndex = -1;
    int seriesCount = 0;
};

// The table itself, then the puzzles' tables beside it, sorted by name.
std::vector<std::string> AssetTableFiles(const std::string& table);
// Appends the file's rows; a malformed row is a message in `errors`.
bool ReadAssetRows(const std::string& file, std::vector<AssetRow>& rows, std::vector<std::string>& errors);
// The row as a picture spec (PictureSpec.h); a "scene" row has none.
std::string AssetSpecText(const AssetRow& row);
// The cel grid of a row: columns and rows.
void AssetCelGrid(const AssetRow& row, int& columns, int& rows);

} // namespace MkData
