#include "tools/checkdata/ItemCheck.h"

#include "engine/image/ImageLib.h"
#include "engine/util/StringUtil.h"
#include "engine/xml/XMLParser.h"
#include "game/app/TextTable.h"
#include "tools/mkdata/Canvas.h"
#include "tools/mkdata/LabelFont.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>

namespace CheckData {

namespace {

// One picture of the sheet: what it shows, where from, and its file.
struct Entry {
    std::string mName;   // as the player reads it
    std::string mSource; // the item's or the object's own name
    std::string mPicture;
    bool mItem = false;
};

constexpr int kColumns = 6;
constexpr int kCellWidth = 200, kPictureHeight = 124, kLabelHeight = 40;
constexpr int kHeading = 34;
constexpr uint32_t kPage = 0xFF141210u;
constexpr uint32_t kSlot = 0xFF4A3424u;  // the panel's wood, under an item
constexpr uint32_t kScene = 0xFF2E2C2Au; // a dim scene, under an object

// The items of data/inventory.xml, in their order, named by their captions.
std::vector<Entry> Items(const DataFolder& data, Report& report, const TextTable& texts)
{
    std::vector<Entry> items;
    const std::string file = "data/inventory.xml";
    if (!data.Exists(file))
        return items;
    ForEachStartTag(data, file, report, [&](const Jorl::XMLToken& token, int) {
        if (token.mValue != L"item")
            return;
        Entry entry;
        entry.mSource = Attribute(token, L"name");
        entry.mPicture = Attribute(token, L"icon");
        const auto text = texts.find(Jorl::StringToWString(Attribute(token, L"text")));
        entry.mName = text == texts.end() ? entry.mSource : Jorl::WStringToUtf8(text->second);
        entry.mItem = true;
        if (!entry.mPicture.empty())
            items.push_back(entry);
    });
    return items;
}

// The scenes' hidden objects: the picture of each state whose press finds a
// clue or hands out an item, once per picture, named by the clue's text or
// the item's caption.
std::vector<Entry> HiddenObjects(const DataFolder& data, Report& report, const TextTable& texts,
                                 const std::vector<Entry>& items)
{
    auto text = [&](const std::string& key) {
        const auto found = texts.find(Jorl::StringToWString(key));
        return found == texts.end() ? key : Jorl::WStringToUtf8(found->second);
    };
    std::vector<Entry> objects;
    std::set<std::string> shown;
    for (const std::string& file : data.mXMLFiles) {
        if (file == "data/inventory.xml" || file == "data/locbase.xml")
            continue;
        const std::string scene = file.substr(5, file.size() - 9);
        // The clues' texts come after the objects in a scene file.
        std::map<std::string, std::string> clueTexts;
        std::vector<std::pair<std::string, Entry>> found; // clue name (empty for an item) and its entry
        std::string object, picture;
        ForEachStartTag(data, file, report, [&](const Jorl::XMLToken& token, int) {
            if (token.mValue == L"object") {
                object = Attribute(token, L"name");
                picture.clear();
            } else if (token.mValue == L"state") {
                // A hit zone is never drawn: nothing a player sees.
                picture = Attribute(token, L"is_hitzone") == "true" ? std::string() : Attribute(token, L"img");
            } else if (token.mValue == L"clue") {
                const std::string key = Attribute(token, L"text");
                clueTexts[Attribute(token, L"name")] = std::atoi(Attribute(token, L"count").c_str()) > 1 ? key + "_01" : key;
            } else if (!picture.empty() && !shown.count(picture)) {
                Entry entry;
                entry.mSource = scene + ": " + object;
                entry.mPicture = picture;
                if (token.mValue == L"find_clue") {
                    shown.insert(picture);
                    found.emplace_back(Attribute(token, L"clue"), entry);
                } else if (token.mValue == L"show_inv_item_window" || token.mValue == L"item_to_cursor") {
                    const std::string item = Attribute(token, L"item");
                    const auto it = std::find_if(items.begin(), items.end(), [&](const Entry& e) { return e.mSource == item; });
                    entry.mName = it == items.end() ? item : it->mName;
                    shown.insert(picture);
                    found.emplace_back(std::string(), entry);
                }
            }
        });
        for (auto& [clue, entry] : found) {
            if (!clue.empty())
                entry.mName = clueTexts.count(clue) ? text(clueTexts[clue]) : clue;
            objects.push_back(entry);
        }
    }
    return objects;
}

// The picture laid over the sheet (opaque) with its top left corner at
// (x, y).
void Lay(ImageLib::Image& sheet, const ImageLib::Image& picture, int x, int y)
{
    const uint32_t* bits = picture.GetBits();
    for (int py = 0; py < picture.GetHeight(); ++py)
        for (int px = 0; px < picture.GetWidth(); ++px) {
            const int sx = x + px, sy = y + py;
            if (sx < 0 || sy < 0 || sx >= sheet.GetWidth() || sy >= sheet.GetHeight())
                continue;
            const uint32_t p = bits[size_t(py) * size_t(picture.GetWidth()) + size_t(px)];
            uint32_t& d = sheet.GetBits()[size_t(sy) * size_t(sheet.GetWidth()) + size_t(sx)];
            const uint32_t a = p >> 24;
            uint32_t out = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8)
                out |= (((p >> shift) & 0xFF) * a + ((d >> shift) & 0xFF) * (255 - a) + 127) / 255 << shift;
            d = out;
        }
}

void Fill(ImageLib::Image& sheet, int x, int y, int width, int height, uint32_t color)
{
    for (int sy = std::max(0, y); sy < std::min(sheet.GetHeight(), y + height); ++sy)
        std::fill_n(&sheet.GetBits()[size_t(sy) * size_t(sheet.GetWidth()) + size_t(std::max(0, x))],
                    std::max(0, std::min(sheet.GetWidth(), x + width) - std::max(0, x)), color);
}

// A line of text centred on (x, y).
void Write(ImageLib::Image& sheet, const MkData::LabelFont& font, const std::string& text, int x, int y, uint32_t ink)
{
    const int width = font.TextWidth(Jorl::Utf8ToWString(text)) + 8, height = 24;
    MkData::Canvas label(width, height);
    font.Write(label, Jorl::Utf8ToWString(text), width / 2, height / 2, ink, 0xC0000000u);
    if (const auto picture = label.ToImage())
        Lay(sheet, *picture, x - width / 2, y - height / 2);
}

} // namespace

namespace {

constexpr int kCells = 12;
// Below this two items look alike (0..255).
constexpr double kAlike = 12.0;

// The picture reduced to a grid of cells: each cell's mean colour (weighted
// by cover) and cover, four values a cell.
std::vector<double> Reduced(const ImageLib::Image& image)
{
    std::vector<double> cells(kCells * kCells * 4, 0.0);
    std::vector<int> counts(kCells * kCells, 0);
    const int w = image.GetWidth(), h = image.GetHeight();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t p = image.GetBits()[size_t(y) * size_t(w) + size_t(x)];
            const size_t cell = size_t(y * kCells / h * kCells + x * kCells / w);
            const double alpha = (p >> 24) / 255.0;
            for (int c = 0; c < 3; ++c)
                cells[cell * 4 + size_t(c)] += double((p >> (16 - 8 * c)) & 0xFF) * alpha;
            cells[cell * 4 + 3] += double(p >> 24);
            ++counts[cell];
        }
    for (size_t i = 0; i < cells.size(); ++i)
        cells[i] /= std::max(1, counts[i / 4]);
    return cells;
}

// Only the cells either covers count: two thin things on a clear ground
// are not alike for the ground they share.
double Distance(const std::vector<double>& first, const std::vector<double>& second)
{
    double sum = 0;
    int counted = 0;
    for (size_t cell = 0; cell < first.size(); cell += 4) {
        if (std::max(first[cell + 3], second[cell + 3]) < 26)
            continue;
        for (size_t c = 0; c < 4; ++c)
            sum += std::fabs(first[cell + c] - second[cell + c]);
        counted += 4;
    }
    return counted ? sum / counted : 0.0;
}

} // namespace

void CheckItems(const DataFolder& data, Report& report)
{
    TextTable texts;
    TextTable* previous = gTextTable;
    gTextTable = &texts;
    LoadTextTable(Jorl::StringToWString(data.Path("data/locbase.xml")));
    gTextTable = previous;

    const std::vector<Entry> items = Items(data, report, texts);
    const std::vector<Entry> objects = HiddenObjects(data, report, texts, items);
    std::map<std::string, std::unique_ptr<ImageLib::Image>> pictures;
    for (const std::vector<Entry>* list : {&items, &objects})
        for (const Entry& entry : *list) {
            const std::string file = data.FindPicture(entry.mPicture);
            if (!file.empty() && !pictures.count(entry.mPicture))
                pictures[entry.mPicture] = ImageLib::LoadImageFile(data.Path(file), true);
        }

    // The hint points at a hidden object's middle, and the scripted runs
    // press it there: the middle is part of the thing.
    for (const Entry& object : objects)
        if (const ImageLib::Image* picture = pictures[object.mPicture].get()) {
            const int w = picture->GetWidth(), h = picture->GetHeight();
            if ((picture->GetBits()[size_t(h / 2) * size_t(w) + size_t(w / 2)] >> 24) == 0)
                report.Fault(object.mPicture, "clear in its middle, where a press on " + object.mName + " misses it");
        }

    // No two items alike; the closest pair is told, to show the margin.
    double closest = 1e9;
    std::string closestPair;
    std::vector<std::vector<double>> looks;
    for (const Entry& item : items)
        looks.push_back(pictures[item.mPicture] ? Reduced(*pictures[item.mPicture]) : std::vector<double>());
    for (size_t i = 0; i < items.size(); ++i)
        for (size_t j = i + 1; j < items.size(); ++j) {
            if (looks[i].empty() || looks[j].empty())
                continue;
            const double distance = Distance(looks[i], looks[j]);
            if (distance < kAlike)
                report.Fault(items[i].mPicture, "looks like " + items[j].mPicture + " (the items " + items[i].mSource +
                                                    " and " + items[j].mSource + ")");
            if (distance < closest) {
                closest = distance;
                closestPair = items[i].mSource + " and " + items[j].mSource;
            }
        }
    if (!closestPair.empty())
        std::printf("checkdata: the items most alike: %s, %.1f apart (%.1f at least)\n", closestPair.c_str(), closest,
                    kAlike);

    // The sheet: the items on a slot's wood, then the hidden objects on a
    // dim ground, each at the size it is drawn in the game.
    MkData::LabelFont font;
    std::string error;
    if (!font.Load(data.Path("data/fonts/small.txt"), &error)) {
        report.Fault("data/fonts/small.txt", "the contact sheet needs the small font: " + error);
        return;
    }
    auto rowsOf = [](size_t count) { return int(count + kColumns - 1) / kColumns; };
    const int cellHeight = kPictureHeight + kLabelHeight;
    const int width = kColumns * kCellWidth;
    const int height = 2 * kHeading + (rowsOf(items.size()) + rowsOf(objects.size())) * cellHeight;
    ImageLib::Image sheet;
    if (!sheet.Allocate(width, height)) {
        report.Fault(data.Path(kContactSheet), "no memory for the contact sheet");
        return;
    }
    Fill(sheet, 0, 0, width, height, kPage);
    int top = 0;
    const uint32_t ink = 0xFFF0E6D0u, faint = 0xFF9A9284u;
    auto section = [&](const std::vector<Entry>& list, const char* title, uint32_t ground) {
        Write(sheet, font, title, width / 2, top + kHeading / 2, ink);
        top += kHeading;
        for (size_t i = 0; i < list.size(); ++i) {
            const int x = int(i % kColumns) * kCellWidth, y = top + int(i / kColumns) * cellHeight;
            Fill(sheet, x + 4, y + 2, kCellWidth - 8, kPictureHeight - 4, ground);
            if (const ImageLib::Image* picture = pictures[list[i].mPicture].get())
                Lay(sheet, *picture, x + (kCellWidth - picture->GetWidth()) / 2,
                    y + (kPictureHeight - picture->GetHeight()) / 2);
            Write(sheet, font, list[i].mName, x + kCellWidth / 2, y + kPictureHeight + 10, ink);
            Write(sheet, font, list[i].mSource, x + kCellWidth / 2, y + kPictureHeight + 28, faint);
        }
        top += rowsOf(list.size()) * cellHeight;
    };
    section(items, "Items, as in an inventory slot", kSlot);
    section(objects, "Hidden objects, as in their scenes", kScene);
    const std::string path = data.Path(kContactSheet);
    if (!ImageLib::WritePNG(path, sheet))
        report.Fault(path, "the contact sheet cannot be written");
    else
        std::printf("checkdata: %zu items and %zu hidden objects on %s\n", items.size(), objects.size(), path.c_str());
}

} // namespace CheckData
