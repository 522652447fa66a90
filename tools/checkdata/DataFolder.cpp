/*
 * Holds the shared parts of the data checks. Report counts faults and prints each one to stderr.
 * DataFolder::Scan fills the sorted file lists under <root>/data and must run before mXMLFiles or
 * mAllFiles is read. Exists and FindPicture resolve "data/..." names against mRoot.
 * ForEachStartTag drives an XMLParser through one file. AssetTableRows collects the rows of the
 * asset tables and reports their errors.
 */
#include "tools/checkdata/DataFolder.h"

#include "engine/util/StringUtil.h"
#include "engine/xml/XMLParser.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace CheckData {

void Report::Fault(const std::string& where, const std::string& what)
{
    ++mFaults;
    std::fprintf(stderr, "checkdata: %s: %s\n", where.c_str(), what.c_str());
}

bool DataFolder::Scan()
{
    std::error_code ec;
    const fs::path data = fs::path(mRoot) / "data";
    // With no data folder, the lists keep whatever a previous Scan left in them.
    if (!fs::is_directory(data, ec))
        return false;
    mXMLFiles.clear();
    mAllFiles.clear();
    // Folder links are followed. An error stops the walk, and Scan then returns false, but the
    // files listed so far remain.
    for (fs::recursive_directory_iterator it(data, fs::directory_options::follow_directory_symlink, ec), end;
         !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        // generic_string always uses '/', so a name reads "data/sound/sounds.xml" on any platform.
        const std::string name = "data/" + it->path().lexically_relative(data).generic_string();
        mAllFiles.push_back(name);
        // Only XML directly inside data/ counts: "data/S.xml" is listed, and
        // "data/sound/sounds.xml" is not.
        if (it->path().extension() == ".xml" && it->path().parent_path() == data)
            mXMLFiles.push_back(name);
    }
    // Sorting makes the order of the lists independent of the order the walk returns entries.
    std::sort(mAllFiles.begin(), mAllFiles.end());
    std::sort(mXMLFiles.begin(), mXMLFiles.end());
    return !ec;
}

bool DataFolder::Exists(const std::string& name) const
{
    std::error_code ec;
    return fs::is_regular_file(Path(name), ec);
}

std::string DataFolder::FindPicture(const std::string& name) const
{
    const std::string ext = fs::path(name).extension().string();
    // A name with an extension is checked exactly as given: "data/t.tga" gives itself or "".
    if (!ext.empty() && fs::path(name).filename().string() != ext)
        return Exists(name) ? name : std::string();
    // The first match wins: with both "bar.tga" and "bar.png" present, "bar" resolves to
    // "bar.tga".
    for (const char* tried : {".tga", ".jpg", ".png", ".gif"})
        if (Exists(name + tried))
            return name + tried;
    return {};
}

void ForEachStartTag(const DataFolder& data, const std::string& file, Report& report,
                     const std::function<void(const Jorl::XMLToken& token, int line)>& visit)
{
    Jorl::XMLParser parser;
    if (!parser.Open(data.Path(file))) {
        report.Fault(file, "cannot be read");
        return;
    }
    Jorl::XMLToken token;
    while (parser.NextToken(&token))
        if (token.mType == Jorl::XMLToken::TYPE_START)
            visit(token, parser.GetLineNumber());
    // Start tags before the failing point have already been visited when the fault is reported.
    if (parser.HasFailed())
        report.Fault(file + ":" + std::to_string(parser.GetLineNumber()),
                     Jorl::WStringToUtf8(parser.GetErrorText()));
}

std::string Attribute(const Jorl::XMLToken& token, const wchar_t* name)
{
    auto it = token.mAttributes.find(name);
    // An absent attribute and an empty one both give "".
    return it == token.mAttributes.end() ? std::string() : Jorl::WStringToUtf8(it->second);
}

std::vector<MkData::AssetRow> AssetTableRows(const DataFolder& data, Report& report)
{
    std::vector<MkData::AssetRow> rows;
    if (data.mAssetTable.empty())
        return rows;
    std::vector<std::string> errors;
    // The errors of every table file are gathered first and then reported under mAssetTable, not
    // under the file they came from.
    for (const std::string& file : MkData::AssetTableFiles(data.mAssetTable))
        MkData::ReadAssetRows(file, rows, errors);
    for (const std::string& error : errors)
        report.Fault(data.mAssetTable, error);
    return rows;
}

} // namespace CheckData
