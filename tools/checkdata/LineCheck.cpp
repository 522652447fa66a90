#include "tools/checkdata/LineCheck.h"

#include "engine/font/FontData.h"
#include "engine/font/ImageFont.h"
#include "engine/image/Graphics.h"
#include "engine/util/StringUtil.h"
#include "engine/xml/XMLParser.h"
#include "game/scene/TextLayer.h"
#include "game/scene/TopTextBar.h"
#include "game/ui/FoundItemWindow.h"
#include "tools/checkdata/TextCheck.h"
#include "tools/mkfont/FileFontHost.h"

#include <map>
#include <memory>
#include <string>

namespace CheckData {

namespace {

// Where the game shows a text and with which font: one line at most
// `width` wide, or wrapped into `width` from the first line's baseline or
// from the top of its box, its last line's lowest pixel above `bottom`.
struct Place {
    enum Lay { kOneLine, kFromBaseline, kFromTop };
    const char* what;
    const char* font; // the descriptor under data/fonts/
    Lay lay;
    int width;
    int from = 0;
    int bottom = 0;
};

// The scene's top line: one line of the medium font centred on the canvas.
constexpr Place kTopLine{"the scene's top line", "medium", Place::kOneLine, TopTextBar::kWidth};
// The narrative texts: the medium font wrapped into their column from the
// first baseline, on the bottom bar that ends at the canvas's lower edge.
constexpr Place kBottomBar{"the bottom bar", "medium", Place::kFromBaseline, TextLayer::kTextWidth,
                           TextLayer::kTextBaseline, TextLayer::kBarBottom};
// The found-item window's caption: the small font wrapped into its box.
constexpr Place kFoundItemBox{"the found-item window's box", "small", Place::kFromTop,
                              FoundItemWindow::kCaptionWidth, FoundItemWindow::kCaptionY,
                              FoundItemWindow::kCaptionY + FoundItemWindow::kCaptionHeight};

// The game's fonts, each loaded once.
class Fonts {
public:
    explicit Fonts(const DataFolder& data) : mData(data) {}
    // Null (and a fault, once) when the font does not load.
    Jorl::ImageFont* Get(const std::string& name, Report& report)
    {
        std::unique_ptr<Jorl::ImageFont>& font = mFonts[name];
        if (!font) {
            const std::string file = "data/fonts/" + name + ".txt";
            font = std::make_unique<Jorl::ImageFont>(&mHost, mData.Path(file));
            if (!font->mFontData->mLoaded)
                report.Fault(file, "does not load, so no line can be measured with it");
        }
        return font->mFontData->mLoaded ? font.get() : nullptr;
    }

private:
    const DataFolder& mData;
    // Declared before the fonts, which use its images, so it goes last.
    Jorl::FileFontHost mHost;
    std::map<std::string, std::unique_ptr<Jorl::ImageFont>> mFonts;
};

// Measures the key's text as the place shows it; a fault names where the
// key was found, the key and how far it runs over.
void Measure(const Place& place, const std::string& key, const std::string& where, const TextTable& table,
             Fonts& fonts, Report& report)
{
    const auto text = table.find(Jorl::StringToWString(key));
    if (text == table.end())
        return; // the text check tells of a missing key
    Jorl::ImageFont* font = fonts.Get(place.font, report);
    if (!font)
        return;
    if (place.lay == Place::kOneLine) {
        const int width = font->StringWidth(text->second);
        if (width > place.width)
            report.Fault(where, key + " is " + std::to_string(width) + " pixels wide on " + place.what +
                                    ", which is " + std::to_string(place.width) + " wide: it is cut");
        return;
    }
    Jorl::Graphics g(nullptr);
    g.SetFont(font);
    // The height runs from the top of the first line's box, the font's
    // ascent less its padding above the first baseline.
    const int height = g.GetWordWrappedHeight(place.width, text->second);
    const int top =
        place.lay == Place::kFromTop ? place.from : place.from - (font->GetAscent() - font->GetAscentPadding());
    if (top + height > place.bottom)
        report.Fault(where, key + " runs " + std::to_string(top + height - place.bottom) + " pixels below " +
                                place.what + ": it does not fit");
}

} // namespace

void CheckLines(const DataFolder& data, Report& report)
{
    const TextTable table = ReadTextTable(data);
    Fonts fonts(data);
    for (const std::string& key : kTopLineKeys)
        Measure(kTopLine, key, "the program", table, fonts, report);
    for (const std::string& file : data.mXMLFiles)
        ForEachStartTag(data, file, report, [&](const Jorl::XMLToken& token, int line) {
            const std::string where = file + ":" + std::to_string(line);
            // An object's idea shows while the pointer is over it.
            if (std::string idea = Attribute(token, L"idea"); !idea.empty())
                Measure(kTopLine, idea, where, table, fonts, report);
            const std::string text = Attribute(token, L"text");
            if (token.mValue == L"show_idea")
                Measure(kTopLine, text, where, table, fonts, report);
            else if (token.mValue == L"show_text")
                Measure(kBottomBar, text, where, table, fonts, report);
            else if (token.mValue == L"show_inv_item_window")
                Measure(kFoundItemBox, text, where, table, fonts, report);
        });
}

} // namespace CheckData
