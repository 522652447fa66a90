// mkdata: draws the sample game's generated pictures into a folder.
//
//   mkdata <output folder> [<data folder> <asset table>]
//
// Writes the window icon (icon.png); given the data, also a picture for
// every "gen" attribute beside an "img", "icon" or "full" attribute in the
// XML files directly in the data folder, and one for every row of the asset
// table, each as <output folder>/<path>.png (the paths start with "data/",
// as the game names its pictures), or as <output folder>/<path> in 32-bit
// TGA for a table path ending in ".tga". Every run writes the same bytes.
#include "engine/image/ImageLib.h"
#include "engine/platform/files/FileSystem.h"
#include "engine/util/StringUtil.h"
#include "engine/xml/XMLParser.h"
#include "tools/mkdata/Canvas.h"
#include "tools/mkdata/PictureSpec.h"
#include "tools/mkdata/TgaFile.h"
#include "tools/mkdata/WindowIcon.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Job {
    std::string mSpecText;
    MkData::PictureSpec mSpec;
    std::string mSource; // where it was asked for, for the messages
};

bool AddJob(std::map<std::string, Job>& jobs, const std::string& path, const std::string& specText,
            const std::string& source)
{
    Job job;
    std::string error;
    if (!MkData::ParsePictureSpec(specText, &job.mSpec, &error)) {
        std::fprintf(stderr, "mkdata: %s: %s\n", source.c_str(), error.c_str());
        return false;
    }
    if (path.empty() || path.find("..") != std::string::npos || path[0] == '/') {
        std::fprintf(stderr, "mkdata: %s: bad picture path \"%s\"\n", source.c_str(), path.c_str());
        return false;
    }
    job.mSpecText = specText;
    job.mSource = source;
    auto [it, added] = jobs.emplace(path, job);
    if (!added && it->second.mSpecText != specText) {
        std::fprintf(stderr, "mkdata: %s: \"%s\" is also made as \"%s\" by %s\n", source.c_str(), path.c_str(),
                     it->second.mSpecText.c_str(), it->second.mSource.c_str());
        return false;
    }
    return true;
}

bool ReadXMLFile(const std::string& file, std::map<std::string, Job>& jobs)
{
    Jorl::XMLParser parser;
    if (!parser.Open(file)) {
        std::fprintf(stderr, "mkdata: cannot read %s\n", file.c_str());
        return false;
    }
    bool ok = true;
    Jorl::XMLToken token;
    while (parser.NextToken(&token)) {
        if (token.mType != Jorl::XMLToken::TYPE_START || !Jorl::HasAttribute(&token, L"gen"))
            continue;
        const std::string spec = Jorl::WStringToString(token.mAttributes[L"gen"]);
        const std::string where = file + ":" + std::to_string(parser.GetLineNumber());
        bool named = false;
        for (const wchar_t* attribute : {L"img", L"icon", L"full"}) {
            if (!Jorl::HasAttribute(&token, attribute))
                continue;
            named = true;
            ok = AddJob(jobs, Jorl::WStringToString(token.mAttributes[attribute]), spec, where) && ok;
        }
        if (!named) {
            std::fprintf(stderr, "mkdata: %s: \"gen\" without a picture to make\n", where.c_str());
            ok = false;
        }
    }
    if (parser.HasFailed()) {
        std::fprintf(stderr, "mkdata: %s:%d: %s\n", file.c_str(), parser.GetLineNumber(),
                     Jorl::WStringToUtf8(parser.GetErrorText()).c_str());
        ok = false;
    }
    return ok;
}

// Rows "path<TAB>WxH<TAB>style<TAB>cels<TAB>label"; the style is the shape
// and its colours as in a "gen" attribute. Blank lines and lines starting
// with '#' are skipped.
bool ReadAssetTable(const std::string& file, std::map<std::string, Job>& jobs)
{
    std::ifstream in(file);
    if (!in) {
        std::fprintf(stderr, "mkdata: cannot read %s\n", file.c_str());
        return false;
    }
    bool ok = true;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        std::istringstream row(line);
        for (std::string field; std::getline(row, field, '\t');)
            fields.push_back(field);
        const std::string where = file + ":" + std::to_string(number);
        if (fields.size() < 4 || (fields.size() == 5 && !fields[4].empty()) || fields.size() > 5) {
            std::fprintf(stderr, "mkdata: %s: want path, size, style, cels and an empty label\n", where.c_str());
            ok = false;
            continue;
        }
        std::istringstream style(fields[2]);
        std::string shape, colors;
        style >> shape >> colors;
        ok = AddJob(jobs, fields[0], shape + " " + fields[1] + " " + colors + " cels:" + fields[3], where) && ok;
    }
    return ok;
}

} // namespace

namespace {

// A PNG, or a TGA when the path says so.
bool WritePicture(const std::string& path, const ImageLib::Image* image)
{
    if (image && (path.ends_with(".tga") ? MkData::WriteTGA(path, *image) : ImageLib::WritePNG(path, *image)))
        return true;
    std::fprintf(stderr, "mkdata: cannot write %s\n", path.c_str());
    return false;
}

// The pictures the data asks for; false after a message on any fault.
bool MakeDataPictures(const std::string& folder, const std::string& data, const std::string& assets)
{
    std::vector<std::string> files;
    std::error_code failure;
    for (const auto& entry : std::filesystem::directory_iterator(data, failure))
        if (entry.is_regular_file() && entry.path().extension() == ".xml")
            files.push_back(entry.path().string());
    if (failure) {
        std::fprintf(stderr, "mkdata: cannot list %s\n", data.c_str());
        return false;
    }
    std::sort(files.begin(), files.end());

    std::map<std::string, Job> jobs;
    bool ok = true;
    for (const std::string& file : files)
        ok = ReadXMLFile(file, jobs) && ok;
    ok = ReadAssetTable(assets, jobs) && ok;
    if (!ok)
        return false;
    for (const auto& [path, job] : jobs) {
        const std::string target = folder + path + (path.ends_with(".tga") ? "" : ".png");
        if (!Jorl::Platform::MakeFolderTree(target.substr(0, target.rfind('/'))) ||
            !WritePicture(target, MkData::RenderPicture(job.mSpec).get()))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: mkdata <output folder> [<data folder> <asset table>]\n");
        return 2;
    }
    std::string folder = argv[1];
    if (!folder.empty() && folder.back() != '/')
        folder += '/';

    MkData::Canvas icon(MkData::kWindowIconSize, MkData::kWindowIconSize);
    MkData::DrawWindowIcon(icon);
    if (!WritePicture(folder + MkData::kWindowIconFile, icon.ToImage().get()))
        return 1;
    if (argc == 4 && !MakeDataPictures(folder, argv[2], argv[3]))
        return 1;
    return 0;
}
