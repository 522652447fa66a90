// mkdata: draws the sample game's generated pictures into a folder.
//
//   mkdata <output folder> [<data folder> <asset table> [<font descriptor>]]
//
// Writes the window icon (icon.png); given the data, also a picture for
// every "gen" attribute beside an "img", "icon" or "full" attribute in the
// XML files directly in the data folder, and one for every row of the asset
// table and of the puzzles' tables in "puzzles/" beside it, each as
// <output folder>/<path>.png (the paths start with "data/", as the game
// names its pictures; a path ending in ".jpg", ".tga" or ".gif" is written
// in that form instead). Labels are written with the font the
// descriptor names (the game's medium font); a label without a font fails
// the run. Every run writes the same bytes.
#include "engine/image/ImageLib.h"
#include "engine/platform/files/FileSystem.h"
#include "engine/util/StringUtil.h"
#include "engine/xml/XMLParser.h"
#include "tools/mkdata/AssetTable.h"
#include "tools/mkdata/Canvas.h"
#include "tools/mkdata/LabelFont.h"
#include "tools/mkdata/PictureFile.h"
#include "tools/mkdata/PictureSpec.h"
#include "tools/mkdata/SceneLight.h"
#include "tools/mkdata/SceneShot.h"
#include "tools/mkdata/WindowIcon.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Job {
    std::string mSpecText;
    MkData::PictureSpec mSpec;
    std::string mSource; // where it was asked for, for the messages
};

// A guide's screenshot of a scene: the asset table's style "scene <Scene>".
struct SceneJob {
    std::string mScene;
    int mWidth = 0;
    int mHeight = 0;
    std::string mSource;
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
    // A GIF's palette holds no grain: its picture is plain unless a look is named.
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".gif") == 0 && job.mSpec.mLook == MkData::Look::Auto)
        job.mSpec.mLook = MkData::Look::Flat;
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
        std::string spec = Jorl::WStringToString(token.mAttributes[L"gen"]);
        // A hit zone is never drawn: a plain picture, quick and small.
        if (Jorl::HasAttribute(&token, L"is_hitzone") && token.mAttributes[L"is_hitzone"] == L"true" &&
            spec.find("look:") == std::string::npos)
            spec += " look:flat";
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

// The asset table's rows and the puzzles' tables beside it (AssetTable.h);
// the style "scene <Scene>" asks for a guide's screenshot.
bool ReadAssetTable(const std::string& table, std::map<std::string, Job>& jobs,
                    std::map<std::string, SceneJob>& scenes)
{
    std::vector<MkData::AssetRow> rows;
    std::vector<std::string> errors;
    bool ok = true;
    for (const std::string& file : MkData::AssetTableFiles(table))
        ok = MkData::ReadAssetRows(file, rows, errors) && ok;
    for (const std::string& error : errors)
        std::fprintf(stderr, "mkdata: %s\n", error.c_str());
    for (const MkData::AssetRow& row : rows) {
        std::istringstream style(row.style);
        std::string shape, colors;
        style >> shape >> colors;
        if (shape == "scene") {
            SceneJob scene;
            scene.mScene = colors;
            scene.mSource = row.where;
            if (std::sscanf(row.size.c_str(), "%dx%d", &scene.mWidth, &scene.mHeight) != 2 || scene.mWidth < 1 ||
                scene.mHeight < 1 || colors.empty() || colors.find_first_of("/.") != std::string::npos ||
                !scenes.emplace(row.path, scene).second) {
                std::fprintf(stderr, "mkdata: %s: want \"scene <Scene>\" at a size, once\n", row.where.c_str());
                ok = false;
            }
            continue;
        }
        ok = AddJob(jobs, row.path, MkData::AssetSpecText(row), row.where) && ok;
    }
    return ok;
}

} // namespace

namespace {

bool WritePicture(const std::string& path, const ImageLib::Image* image)
{
    if (image && ImageLib::WritePNG(path, *image, ImageLib::PNGForm::Compact, Jorl::Platform::FileAccess::Everyone))
        return true;
    std::fprintf(stderr, "mkdata: cannot write %s\n", path.c_str());
    return false;
}

// The pictures the data asks for; false after a message on any fault.
bool MakeDataPictures(const std::string& folder, const std::string& data, const std::string& assets,
                      const MkData::LabelFont* font)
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
    std::map<std::string, SceneJob> scenes;
    bool ok = true;
    for (const std::string& file : files)
        ok = ReadXMLFile(file, jobs) && ok;
    ok = ReadAssetTable(assets, jobs, scenes) && ok;
    if (!ok)
        return false;
    for (const auto& [path, job] : jobs)
        if (!font && (!job.mSpec.mLabel.empty() || !job.mSpec.mMarks.empty())) {
            std::fprintf(stderr, "mkdata: %s: a label needs the font\n", job.mSource.c_str());
            return false;
        }
    // The shadows and the light the scenes' objects cast on their backdrops.
    std::map<std::string, MkData::Castings> castings;
    const MkData::SpecOf specOf = [&](const std::string& path) -> const MkData::PictureSpec* {
        const auto job = jobs.find(path);
        return job == jobs.end() ? nullptr : &job->second.mSpec;
    };
    for (const std::string& file : files) {
        std::vector<MkData::ScenePlacement> placements;
        std::string error;
        if (!MkData::ReadScenePlacements(file, &placements, &error)) {
            std::fprintf(stderr, "mkdata: %s\n", error.c_str());
            return false;
        }
        MkData::FindCastings(placements, specOf, &castings);
    }
    // A picture as the data names it: the first cel alone when `firstCel`,
    // the castings laid on a backdrop.
    std::function<std::unique_ptr<ImageLib::Image>(const std::string&, bool)> draw;
    draw = [&](const std::string& path, bool firstCel) -> std::unique_ptr<ImageLib::Image> {
        const auto job = jobs.find(path);
        if (job == jobs.end())
            return nullptr;
        std::unique_ptr<ImageLib::Image> strip = MkData::RenderPicture(job->second.mSpec, font);
        if (!strip)
            return nullptr;
        if (const auto cast = castings.find(path); cast != castings.end())
            MkData::ApplyCastings(*strip, cast->second, [&](const std::string& object) { return draw(object, true); });
        if (!firstCel || (job->second.mSpec.mCels <= 1 && job->second.mSpec.mRows <= 1))
            return strip;
        auto cel = std::make_unique<ImageLib::Image>();
        const int width = job->second.mSpec.mWidth, height = job->second.mSpec.mHeight;
        if (!cel->Allocate(width, height))
            return nullptr;
        for (int y = 0; y < height; ++y)
            std::copy_n(&strip->mBits[size_t(y) * size_t(strip->mWidth)], width, &cel->mBits[size_t(y) * size_t(width)]);
        return cel;
    };

    // Each picture is drawn and written on its own; the cores share them.
    std::vector<const std::pair<const std::string, Job>*> queue;
    for (const auto& entry : jobs)
        queue.push_back(&entry);
    // The largest first, so no big one is left for last.
    auto pixels = [](const auto* entry) {
        const MkData::PictureSpec& spec = entry->second.mSpec;
        return int64_t(spec.mWidth) * spec.mCels * spec.mHeight * spec.mRows;
    };
    std::stable_sort(queue.begin(), queue.end(), [&](auto* a, auto* b) { return pixels(a) > pixels(b); });
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    auto work = [&] {
        for (size_t i; !failed && (i = next++) < queue.size();) {
            const auto& [path, job] = *queue[i];
            const std::unique_ptr<ImageLib::Image> picture = draw(path, false);
            if (!picture || !MkData::WritePictureFile(folder, path, *picture, MkData::MayBePhoto(job.mSpec)))
                failed = true;
        }
    };
    std::vector<std::thread> workers;
    const unsigned cores = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    for (unsigned i = 1; i < cores; ++i)
        workers.emplace_back(work);
    work();
    for (std::thread& worker : workers)
        worker.join();
    if (failed)
        return false;

    // The screenshots draw the scenes' pictures again from their specs.
    auto firstCel = [&](const std::string& path) { return draw(path, true); };
    for (const auto& [path, scene] : scenes) {
        std::string error;
        const auto shot = MkData::RenderSceneShot(data + "/" + scene.mScene + ".xml", scene.mWidth, scene.mHeight,
                                                  firstCel, &error);
        if (!shot) {
            std::fprintf(stderr, "mkdata: %s: %s\n", scene.mSource.c_str(), error.c_str());
            return false;
        }
        // The reduced grain in steps of two, which the guide's small screens
        // do not show and their files keep smaller.
        for (int i = 0; i < shot->mWidth * shot->mHeight; ++i) {
            uint32_t& pixel = shot->mBits[size_t(i)];
            uint32_t even = pixel & 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8)
                even |= std::min(255u, ((pixel >> shift & 255) + 1) / 2 * 2) << shift;
            pixel = even;
        }
        if (!MkData::WritePictureFile(folder, path, *shot, true))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc == 3 || argc > 5) {
        std::fprintf(stderr, "usage: mkdata <output folder> [<data folder> <asset table> [<font descriptor>]]\n");
        return 2;
    }
    std::string folder = argv[1];
    if (!folder.empty() && folder.back() != '/')
        folder += '/';

    MkData::Canvas icon(MkData::kWindowIconSize, MkData::kWindowIconSize);
    MkData::DrawWindowIcon(icon);
    if (!WritePicture(folder + MkData::kWindowIconFile, icon.ToImage().get()))
        return 1;
    MkData::LabelFont font;
    std::string error;
    if (argc == 5 && !font.Load(argv[4], &error)) {
        std::fprintf(stderr, "mkdata: %s\n", error.c_str());
        return 1;
    }
    if (argc >= 4 && !MakeDataPictures(folder, argv[2], argv[3], argc == 5 ? &font : nullptr))
        return 1;
    return 0;
}
