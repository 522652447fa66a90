#include "tools/checkdata/FileCheck.h"

#include "engine/image/ImageLib.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace CheckData {

namespace {

// All generated and hand-written data together, the text table included.
constexpr uintmax_t kBudgetBytes = 8'000'000;

bool IsPictureFile(const fs::path& path)
{
    const std::string ext = path.extension().string();
    return ext == ".png" || ext == ".jpg" || ext == ".tga" || ext == ".gif";
}

} // namespace

void CheckFiles(const DataFolder& data, Report& report)
{
    // The text table is read loose before the archive opens, and only from
    // a file whose first token is the root element.
    const std::string table = "data/locbase.xml";
    std::ifstream in(data.Path(table), std::ios::binary);
    std::string head(6, '\0');
    if (!in || !in.read(head.data(), 6) || head != "<Root>")
        report.Fault(table, "missing, or it does not begin with <Root>");
    // Its presence would turn every start into a survey start.
    if (data.Exists("data/srv.xml"))
        report.Fault("data/srv.xml", "must not exist");

    uintmax_t total = 0;
    for (const std::string& name : data.mAllFiles) {
        std::error_code ec;
        total += fs::file_size(data.Path(name), ec);
        const fs::path path(name);
        const std::string stem = path.stem().string();
        if (!IsPictureFile(path) || stem.size() < 2 || (stem.front() != '_' && stem.back() != '_'))
            continue;
        // The loader takes "_name" or "name_" as the alpha of "name".
        const std::string owner = stem.front() == '_' ? stem.substr(1) : stem.substr(0, stem.size() - 1);
        const std::string picture = data.FindPicture((path.parent_path() / owner).generic_string());
        if (picture.empty()) {
            report.Fault(name, "an alpha file without its picture");
            continue;
        }
        auto alpha = ImageLib::LoadImageFile(data.Path(name), false);
        auto colour = ImageLib::LoadImageFile(data.Path(picture), false);
        if (!alpha || !colour)
            report.Fault(name, "cannot be read, or its picture cannot");
        else if (alpha->GetWidth() != colour->GetWidth() || alpha->GetHeight() != colour->GetHeight())
            report.Fault(name, "an alpha file of " + std::to_string(alpha->GetWidth()) + "x" +
                                   std::to_string(alpha->GetHeight()) + " for a picture of " +
                                   std::to_string(colour->GetWidth()) + "x" + std::to_string(colour->GetHeight()));
    }
    std::printf("checkdata: %zu files, %ju bytes of data (budget %ju)\n", data.mAllFiles.size(), total, kBudgetBytes);
    if (total > kBudgetBytes)
        report.Fault("data", std::to_string(total) + " bytes, over the budget of " + std::to_string(kBudgetBytes));
}

} // namespace CheckData
