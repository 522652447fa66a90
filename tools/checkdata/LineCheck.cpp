#include "tools/checkdata/LineCheck.h"

#include "engine/font/FontData.h"
#include "engine/font/ImageFont.h"
#include "engine/image/Graphics.h"
#include "engine/util/StringUtil.h"
#include "engine/xml/XMLParser.h"
#include "game/minigames/CreateMiniGame.h"
#include "game/minigames/MiniGameBase.h"
#include "game/scene/ClueList.h"
#include "game/scene/TextLayer.h"
#include "game/scene/TopTextBar.h"
#include "game/ui/FoundItemWindow.h"
#include "tools/checkdata/TextCheck.h"
#include "tools/mkfont/FileFontHost.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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

// The clue list's labels: one line of the medium font each, centred in
// columns kColumnPitch apart, four to a row; two neighbours' texts keep at
// least this much between them.
constexpr const char* kClueFont = "medium";
constexpr int kClueGap = 8;

// A puzzle's help: the small font, wrapped into the help box less its
// margins; its close hint one line of the same.
constexpr const char* kHelpFont = "small";
constexpr int kHelpTextWidth = MiniGameBase::kHelpWidth - 2 * MiniGameBase::kHelpMargin;
constexpr Place kHelpHint{"the puzzle's help box", kHelpFont, Place::kOneLine, kHelpTextWidth};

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

// The text of a key as the font draws it on one line, in pixels; -1 when
// the key is missing (the text check tells of it) or the font fails.
int LineWidth(const char* fontName, const std::string& key, const TextTable& table, Fonts& fonts, Report& report)
{
    const auto text = table.find(Jorl::StringToWString(key));
    if (text == table.end())
        return -1;
    Jorl::ImageFont* font = fonts.Get(fontName, report);
    return font ? font->StringWidth(text->second) : -1;
}

// A clue of a scene's list: where it is written and its widest label (a
// clue found in several pieces names the next one to find).
struct ClueLabel {
    std::string where;
    std::string key;
    int width;
};

ClueLabel MeasureClue(const Jorl::XMLToken& token, const std::string& where, const TextTable& table, Fonts& fonts,
                      Report& report)
{
    ClueLabel widest{where, Attribute(token, L"text"), -1};
    for (const std::string& key : TextKeys(token))
        if (const int width = LineWidth(kClueFont, key, table, fonts, report); width > widest.width)
            widest = {where, key, width};
    return widest;
}

// Two labels side by side in a row must not run into each other.
void CheckClueRows(const std::vector<ClueLabel>& clues, Report& report)
{
    for (size_t i = 0; i + 1 < clues.size(); ++i) {
        const ClueLabel& left = clues[i];
        const ClueLabel& right = clues[i + 1];
        if (i % 4 == 3 || left.width < 0 || right.width < 0)
            continue;
        const int gap = ClueList::kColumnPitch - (left.width + right.width + 1) / 2;
        if (gap < kClueGap)
            report.Fault(right.where, right.key + " (" + std::to_string(right.width) + " pixels) and " + left.key +
                                          " (" + std::to_string(left.width) + ") beside it leave " +
                                          std::to_string(gap) + " pixels between them in the clue list, " +
                                          std::to_string(kClueGap) + " at least: they run together");
    }
}

// A help text, centred on its box, must end above the close hint, which
// rises by half the text's height.
void MeasureHelp(const std::string& key, const TextTable& table, Fonts& fonts, Report& report)
{
    const auto text = table.find(Jorl::StringToWString(key));
    Jorl::ImageFont* font = text == table.end() ? nullptr : fonts.Get(kHelpFont, report);
    if (!font)
        return;
    Jorl::Graphics g(nullptr);
    g.SetFont(font);
    const int height = g.GetWordWrappedHeight(kHelpTextWidth, text->second);
    const int box = MiniGameBase::kHelpHeight;
    const int bottom = box / 2 - height / 2 + height;
    const int hint = box - MiniGameBase::kHelpHintRise - height / 2;
    if (bottom > hint)
        report.Fault("the program", key + " is " + std::to_string(height) +
                                        " pixels high in the puzzle's help box and runs " +
                                        std::to_string(bottom - hint) + " pixels into its close hint");
}

// Measures the key's text as the place shows it; a fault names where the
// key was found, the key and how far it runs over.
void Measure(const Place& place, const std::string& key, const std::string& where, const TextTable& table,
             Fonts& fonts, Report& report)
{
    if (place.lay == Place::kOneLine) {
        const int width = LineWidth(place.font, key, table, fonts, report);
        if (width > place.width)
            report.Fault(where, key + " is " + std::to_string(width) + " pixels wide on " + place.what +
                                    ", which is " + std::to_string(place.width) + " wide: it is cut");
        return;
    }
    const auto text = table.find(Jorl::StringToWString(key));
    if (text == table.end())
        return; // the text check tells of a missing key
    Jorl::ImageFont* font = fonts.Get(place.font, report);
    if (!font)
        return;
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
    for (const MiniGameKind& kind : MiniGameKinds())
        MeasureHelp(Jorl::WStringToUtf8(kind.helpKey), table, fonts, report);
    Measure(kHelpHint, "PRESS_ANY_KEY_TO_CLOSE", "the program", table, fonts, report);
    for (const std::string& file : data.mXMLFiles) {
        std::vector<ClueLabel> clues;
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
            else if (token.mValue == L"clues_list")
                CheckClueRows(std::exchange(clues, {}), report);
            else if (token.mValue == L"clue")
                clues.push_back(MeasureClue(token, where, table, fonts, report));
        });
        CheckClueRows(clues, report);
    }
}

} // namespace CheckData
