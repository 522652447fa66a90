#include "tools/checkdata/PictureCheck.h"

#include "engine/image/ImageLib.h"
#include "engine/xml/XMLParser.h"

namespace CheckData {

namespace {

// Pictures whose size the code relies on.
struct FixedSize {
    const char* name;
    int width, height;
};
constexpr FixedSize kFixedSizes[] = {
    // The message box and the guide scale it to exact frames.
    {"data/white_rect", 100, 100},
    {"data/menu/loading/back", 1024, 768},
    {"data/menu/loading/bar", 384, 24},
    {"data/menu/pause_screen", 1024, 768},
    // The panel's hit test reads its picture 55 pixels above its top edge.
    {"data/interface/panel", 758, 206},
    {"data/border/skip_back", 444, 15},
    {"data/intro/7/wheel", 80, 80},
    {"data/cursors/pointer", 32, 32},
    {"data/cursors/hand", 32, 32},
    {"data/cursors/go_front", 32, 32},
    {"data/cursors/go_back", 32, 32},
    {"data/cursors/go_left", 32, 32},
    {"data/cursors/go_right", 32, 32},
    {"data/cursors/loupe", 32, 32},
    {"data/cursors/gears", 32, 32},
};

// Strips the code cuts into a fixed grid of cels: the size must divide.
// Those that come with later scenes or puzzles are checked once they
// exist; a puzzle's table checks its own from then on.
struct CelGrid {
    const char* name;
    int columns, rows;
    bool required;
};
constexpr CelGrid kCelGrids[] = {
    {"data/menu/fire_anim", 5, 1, true},
    {"data/intro/2/fire_anim", 5, 1, true},
    {"data/menu/drop_born", 3, 1, true},
    {"data/menu/drop_fly", 7, 1, true},
    {"data/fx/lighter_fire", 4, 1, false},
    {"data/fx/blowtorch_fire", 4, 1, false},
    {"data/L06/mgAngelsVsDemons/demon", 5, 1, false},
    {"data/L06/mgAngelsVsDemons/angel", 4, 1, false},
    {"data/L06/mgAngelsVsDemons/star", 8, 1, false},
    {"data/CE01/mg_hcopters/add_1", 3, 1, false},
    {"data/CE01/mg_hcopters/add_2", 3, 1, false},
    {"data/CE01/mg_hcopters/add_3", 3, 1, false},
    {"data/CE01/mg_hcopters/add_4", 3, 1, false},
    {"data/CE01/mg_hcopters/add_5", 3, 1, false},
    {"data/CE06/mg_pipes/valve", 3, 1, false},
    {"data/CE06/mg_pipes/water_s", 10, 1, false},
    {"data/CE06/mg_pipes/water_f", 10, 1, false},
    {"data/L11/mgJukeBox/balet", 2, 10, false},
    {"data/L11/mgJukeBox/catcher", 5, 7, false},
    {"data/L11/mgJukeBox/tone_arm", 5, 4, false},
    {"data/L11/mgJukeBox/plate_c", 4, 1, false},
};

// The ghost effects place their ghosts on opaque pixels of these, and
// search until they find one.
constexpr const char* kGhostMasks[] = {
    "data/L10/mystic/ghost", "data/L26/ghost", "data/CE05/ghost",
    "data/L35/ghost_mask",   "data/L32/ghost", "data/L22/ghost_mask",
};

std::unique_ptr<ImageLib::Image> Load(const DataFolder& data, const std::string& name, Report& report,
                                      bool required)
{
    const std::string file = data.FindPicture(name);
    if (file.empty()) {
        if (required)
            report.Fault(name, "missing picture");
        return nullptr;
    }
    auto image = ImageLib::LoadImageFile(data.Path(file), false);
    if (!image)
        report.Fault(file, "cannot be read");
    return image;
}

} // namespace

void CheckPictures(const DataFolder& data, Report& report)
{
    for (const std::string& file : data.mXMLFiles)
        ForEachStartTag(data, file, report, [&](const Jorl::XMLToken& token, int line) {
            for (const wchar_t* attribute : {L"img", L"icon", L"full"}) {
                const std::string name = Attribute(token, attribute);
                if (!name.empty() && data.FindPicture(name).empty())
                    report.Fault(file + ":" + std::to_string(line), "missing picture " + name);
            }
        });
    // Every picture the tables name, a puzzle's from the moment its table
    // lands, cut into its grid of cels.
    for (const MkData::AssetRow& row : AssetTableRows(data, report)) {
        int columns = 1;
        int rows = 1;
        MkData::AssetCelGrid(row, columns, rows);
        auto image = Load(data, row.path, report, false);
        if (!image)
            report.Fault(row.where, "missing picture " + row.path);
        else if (image->GetWidth() % columns != 0 || image->GetHeight() % rows != 0)
            report.Fault(row.path, "does not divide into " + std::to_string(columns) + " x " + std::to_string(rows) +
                                       " cels");
    }

    for (const FixedSize& fixed : kFixedSizes)
        if (auto image = Load(data, fixed.name, report, true);
            image && (image->GetWidth() != fixed.width || image->GetHeight() != fixed.height))
            report.Fault(fixed.name, std::to_string(image->GetWidth()) + "x" + std::to_string(image->GetHeight()) +
                                         ", not " + std::to_string(fixed.width) + "x" + std::to_string(fixed.height));
    for (const CelGrid& grid : kCelGrids)
        if (auto image = Load(data, grid.name, report, grid.required);
            image && (image->GetWidth() % grid.columns != 0 || image->GetHeight() % grid.rows != 0))
            report.Fault(grid.name, "does not divide into " + std::to_string(grid.columns) + " x " +
                                        std::to_string(grid.rows) + " cels");
    for (const char* mask : kGhostMasks) {
        auto image = Load(data, mask, report, true);
        if (!image)
            continue;
        const uint32_t* bits = image->GetBits();
        const size_t count = size_t(image->GetWidth()) * size_t(image->GetHeight());
        bool opaque = false;
        for (size_t i = 0; i < count && !opaque; ++i)
            opaque = (bits[i] >> 24) != 0;
        if (!opaque)
            report.Fault(mask, "a mask without an opaque pixel");
    }
}

} // namespace CheckData
