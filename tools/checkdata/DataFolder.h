#pragma once
// What every check of the sample game's data shares: the folder the game
// runs in (it holds data/), the files found there, a way through an XML
// file's start tags, and the report the checks add their faults to.
#include "tools/mkdata/AssetTable.h"

#include <functional>
#include <string>
#include <vector>

namespace Jorl {
struct XMLToken;
}

namespace CheckData {

class Report {
public:
    // One fault: where it was found (a file, maybe with a line) and what.
    void Fault(const std::string& where, const std::string& what);
    int Faults() const { return mFaults; }

private:
    int mFaults = 0;
};

struct DataFolder {
    // The game's own folder: "data/..." names are relative to it.
    std::string mRoot;
    // The asset table the generator drew from, with the puzzles' tables
    // beside it ("" when none is given).
    std::string mAssetTable;
    // The folder of the puzzles' sound tables ("" when none is given).
    std::string mPuzzleSounds;
    // "data/<name>.xml": the scene files and the item file, sorted.
    std::vector<std::string> mXMLFiles;
    // Every file below data/, as "data/...", sorted.
    std::vector<std::string> mAllFiles;

    // Lists the files; false when the folder holds no data/.
    bool Scan();
    std::string Path(const std::string& name) const { return mRoot + "/" + name; }
    bool Exists(const std::string& name) const;
    // The file a picture name loads from, tried as the game's loader tries
    // them (".tga", ".jpg", ".png", ".gif"); "" when there is none.
    std::string FindPicture(const std::string& name) const;
};

// Calls `visit` with every start tag of an XML file and the line it ends
// on; a file that cannot be read or parsed is a fault.
void ForEachStartTag(const DataFolder& data, const std::string& file, Report& report,
                     const std::function<void(const Jorl::XMLToken& token, int line)>& visit);

// The text of an attribute, narrowed; "" when absent.
std::string Attribute(const Jorl::XMLToken& token, const wchar_t* name);

// The rows of the asset table and of the puzzles' tables, series spelled
// out; a table that cannot be read or a bad row is a fault.
std::vector<MkData::AssetRow> AssetTableRows(const DataFolder& data, Report& report);

} // namespace CheckData
