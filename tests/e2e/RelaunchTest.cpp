// Puzzles left in the middle when the program is closed come back as they
// were: a first launch from a crafted save (the atelier, a tile and the
// last angel in the inventory, the angels' game waiting for that angel)
// drags the tile lock's lines, lets the demons strike two angels and turns
// the rings part way, and closes the window while a ring still turns; the
// next launch finds the rings open again and the other two as they were
// left, each puzzle's saved line and picture the same.
#include "GameRuns.h"

#include "engine/image/ImageLib.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <regex>
#include <sstream>

namespace {

using namespace E2E;

// "state, specdata" of each mini-game entry of the save file, by name.
std::map<std::string, std::pair<std::string, std::string>> SavedMiniGames(const std::string& save)
{
    std::map<std::string, std::pair<std::string, std::string>> games;
    static const std::regex entry(
        "<minigame name=\"([^\"]*)\" state=\"([^\"]*)\" specdata=\"([^\"]*)\" on_win=\"[^\"]*\" />");
    for (auto it = std::sregex_iterator(save.begin(), save.end(), entry); it != std::sregex_iterator(); ++it)
        games[(*it)[1]] = {(*it)[2], (*it)[3]};
    return games;
}

// The current puzzle of a check: "key,panel state,saved line".
std::string Puzzle(const std::map<std::string, std::string>& checks, const std::string& label)
{
    auto it = checks.find(label);
    return it == checks.end() ? "(no check " + label + ")" : Field(it->second, "minigame");
}

// The saved line of a probe's "key,state,line", its blanks written out.
std::string Line(const std::string& puzzle)
{
    std::string line = puzzle.substr(puzzle.find(',', puzzle.find(',') + 1) + 1);
    for (size_t at; (at = line.find("\\u0020")) != std::string::npos;)
        line.replace(at, 6, " ");
    return line;
}

std::vector<int> Numbers(const std::string& line)
{
    std::vector<int> numbers;
    std::istringstream in(line);
    for (int n; in >> n;)
        numbers.push_back(n);
    return numbers;
}

struct Spot {
    int mX;
    int mY;
};

class Frame {
public:
    Frame(const std::string& folder, const std::string& label) : mName(label)
    {
        mImage = ImageLib::ReadPNG(folder + "/" + label + ".png");
        EXPECT_TRUE(mImage && mImage->GetWidth() == 1024 && mImage->GetHeight() == 768) << folder << "/" << label;
    }
    // 0xRRGGBB, or 0 without a picture.
    uint32_t At(Spot s) const
    {
        return mImage ? mImage->GetBits()[s.mY * mImage->GetWidth() + s.mX] & 0xFFFFFF : 0;
    }
    const std::string& Name() const { return mName; }

private:
    std::unique_ptr<ImageLib::Image> mImage;
    std::string mName;
};

int Distance(uint32_t a, uint32_t b)
{
    int d = 0;
    for (int shift = 0; shift < 24; shift += 8)
        d = std::max(d, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return d;
}

// The picture shows the line's arrangement: spots whose pieces are alike
// look alike (within `alike` per channel) and the others differ by more
// than `apart` in some channel.
void ExpectArranged(const Frame& frame, const std::vector<Spot>& spots, const std::vector<int>& pieces, int alike,
                    int apart)
{
    ASSERT_EQ(spots.size(), pieces.size()) << frame.Name();
    for (size_t a = 0; a < spots.size(); ++a)
        for (size_t b = a + 1; b < spots.size(); ++b) {
            const int d = Distance(frame.At(spots[a]), frame.At(spots[b]));
            if (pieces[a] == pieces[b])
                EXPECT_LE(d, alike) << frame.Name() << ": " << a << " and " << b << " both hold " << pieces[a];
            else
                EXPECT_GT(d, apart) << frame.Name() << ": " << a << " holds " << pieces[a] << ", " << b
                                       << " holds " << pieces[b];
        }
}

void ExpectSamePixels(const Frame& before, const Frame& after, const std::vector<Spot>& spots)
{
    for (const Spot& s : spots)
        EXPECT_EQ(after.At(s), before.At(s)) << after.Name() << " against " << before.Name() << " at " << s.mX
                                             << "," << s.mY;
}

// A tile of the lock at board position p (column p / 5, row p % 5), a
// little inside its corner, where its colour shows.
std::vector<Spot> LockTiles()
{
    std::vector<Spot> spots;
    for (int p = 0; p < 25; ++p)
        spots.push_back({248 + 108 * (p / 5) + 10, 49 + 108 * (p % 5) + 10});
    return spots;
}

// The centres of the rings' 24 gem cells.
std::vector<Spot> GemCells()
{
    static const int cells[24][2] = {{248, 53},  {347, 53},  {149, 152}, {248, 152}, {347, 152}, {446, 152},
                                     {50, 251},  {149, 251}, {248, 251}, {347, 251}, {446, 251}, {545, 251},
                                     {50, 350},  {149, 350}, {248, 350}, {347, 350}, {446, 350}, {545, 350},
                                     {149, 449}, {248, 449}, {347, 449}, {446, 449}, {248, 548}, {347, 548}};
    std::vector<Spot> spots;
    for (const auto& c : cells)
        spots.push_back({112 + c[0], 24 + c[1]});
    return spots;
}

// The angels' board: point p's centre, and angel i's place beside it.
Spot BoardPoint(int p) { return {198 + 135 + 91 * (p % 5), 24 + 160 + 91 * (p / 5)}; }
Spot AngelHome(int i) { return {198 + 152 + 70 * i, 24 + 96}; }

class RelaunchTest : public ShortRunTest {};

TEST_F(RelaunchTest, PuzzlesLeftInTheMiddleComeBackAsTheyWere)
{
    Craft("relaunch.save.xml");
    const Outcome quit = Run("relaunch-quit");
    ASSERT_EQ(quit.mExitCode, 0) << quit.mOutput;
    const std::map<std::string, std::string> before = CheckStates(quit.mOutput);
    const std::string skerrin = Puzzle(before, "skerrin-dragged");
    const std::string angels = Puzzle(before, "angels-struck");
    const std::string circles = Puzzle(before, "circles-turning");
    // What the run did: the lock open to drags, two angels struck (and
    // none home but those still to be placed), a ring still turning.
    EXPECT_EQ(Numbers(Line(skerrin)).size(), 25u) << skerrin;
    const std::vector<int> angelLine = Numbers(Line(angels));
    ASSERT_EQ(angelLine.size(), 24u) << angels;
    EXPECT_EQ(std::count(angelLine.begin(), angelLine.end(), -2), 2) << angels;
    EXPECT_NE(Line(circles), Line(Puzzle(before, "circles-turned")));

    // The save the close box left: the rings open, the other two closed,
    // each with the line its puzzle showed last.
    const auto saved = SavedMiniGames(Save());
    ASSERT_TRUE(saved.count("L04_Skerrin") && saved.count("L06_AngelsDemons") && saved.count("L06_Circles"))
        << Save();
    EXPECT_EQ(saved.at("L04_Skerrin"), std::make_pair(std::string("0"), Line(skerrin)));
    EXPECT_EQ(saved.at("L06_AngelsDemons"), std::make_pair(std::string("0"), Line(angels)));
    EXPECT_EQ(saved.at("L06_Circles"), std::make_pair(std::string("2"), Line(circles)));

    const Outcome back = Run("relaunch-back");
    ASSERT_EQ(back.mExitCode, 0) << back.mOutput;
    const std::map<std::string, std::string> after = CheckStates(back.mOutput);
    EXPECT_EQ(Puzzle(after, "circles-back"), circles);
    EXPECT_EQ(Puzzle(after, "angels-back"), angels);
    EXPECT_EQ(Puzzle(after, "skerrin-back"), skerrin);

    // The pictures: the lock's tiles where they were; the rings' gems as
    // the line has them, the turn that was under way finished.
    const Frame lockBefore(quit.mFrames, "skerrin-dragged");
    const Frame lockAfter(back.mFrames, "skerrin-back");
    ExpectSamePixels(lockBefore, lockAfter, LockTiles());
    // Each colour is one picture; red and violet grain are the nearest two.
    ExpectArranged(lockAfter, LockTiles(), Numbers(Line(skerrin)), 0, 30);
    const std::string gems = Line(circles);
    std::vector<int> colours;
    for (size_t k = 0; k < 24; ++k)
        colours.push_back(gems[k] - '0');
    // The gems' light layers differ a little from cell to cell; grey and
    // violet are the nearest two colours.
    ExpectArranged(Frame(back.mFrames, "circles-back"), GemCells(), colours, 40, 60);
    // The angels: the demons on their points, the struck angels gone from
    // the board and from their places beside it.
    const Frame angelsBefore(quit.mFrames, "angels-struck");
    const Frame angelsAfter(back.mFrames, "angels-back");
    std::vector<Spot> still;
    for (int k = 0; k < 4; ++k)
        still.push_back(BoardPoint(angelLine[size_t(k)]));
    for (int i = 0; i < 20; ++i)
        if (angelLine[size_t(4 + i)] == -2)
            still.push_back(AngelHome(i));
    still.push_back(BoardPoint(0));
    still.push_back(BoardPoint(6));
    still.push_back(BoardPoint(12));
    ExpectSamePixels(angelsBefore, angelsAfter, still);
    EXPECT_GT(Distance(angelsAfter.At(AngelHome(0)), angelsAfter.At(AngelHome(3))), 60)
        << "a struck angel's place shows no angel";

    // The lock's last drag, saved as the game was quit from its menus with
    // the lock open.
    const auto last = SavedMiniGames(Save());
    ASSERT_TRUE(last.count("L04_Skerrin")) << Save();
    EXPECT_EQ(last.at("L04_Skerrin"), std::make_pair(std::string("2"), Line(Puzzle(after, "skerrin-dragged-again"))));
    EXPECT_NE(last.at("L04_Skerrin").second, Line(skerrin));
}

} // namespace
