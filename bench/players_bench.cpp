// A long list of players: the players menu's frame with one player and
// with 100,000 (a frame should cost the same), each beside pixman making
// the same drawing calls (RecordedFrame.h); the menu's pointer events at
// both lengths (alone: each should cost the same); the player list of
// 100,000 read at start-up, beside expat reading the same file into the
// same players by the same rules; and lists of names crafted to share one
// hash read, alone, at growing lengths (the cost should grow as n log n).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/ExpatFile.h"
#include "bench/Harness.h"
#include "bench/RecordedFrame.h"
#include "engine/font/ImageFont.h"
#include "engine/image/Graphics.h"
#include "engine/platform/files/AtomicFile.h"
#include "engine/platform/files/FileSystem.h"
#include "engine/raster/SpanFillers.h"
#include "engine/util/StringUtil.h"
#include "game/app/Fonts.h"
#include "game/app/PlayerEntries.h"
#include "game/app/PlayerList.h"
#include "game/profile/ProfileManager.h"
#include "game/ui/ImageButton.h"
#include "game/ui/MenuWindowState.h"
#include "game/ui/ProfilesMenu.h"
#include "tests/engine/app/TestApp.h"
#include "tests/game/app/CollidingNames.h"

#include <expat.h>

namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kManyPlayers = 100'000;
constexpr int kQuickPlayers = 1'000;

std::wstring PlayerName(int n) { return n == 0 ? L"Tess" : L"Player " + std::to_wstring(n); }

// --- The players menu ---

// The menu in the game's folder over its generated pictures and font,
// shown, with the player list in memory as the menu finds it when it
// opens; the second line selected.
class PlayersMenu {
public:
    PlayersMenu()
    {
        Jorl::InitSpanFillers();
        if (!Jorl::Platform::ChangeFolder(JORL_GAME_DIR))
            std::fprintf(stderr, "players_bench: no game folder %s\n", JORL_GAME_DIR);
        mApp = std::make_unique<Jorl::Testing::TestApp>();
        gMediumFont = new Jorl::ImageFont(mApp.get(), "data/fonts/medium.txt");
        mMenu = std::make_unique<ProfilesMenu>();
        mMenu->mState = MENU_SHOWN;
        mScreen.CreateEmpty(kWidth, kHeight);
    }
    ~PlayersMenu()
    {
        mMenu.reset();
        ProfileManager::GetInstance()->mPlayers.clear();
        delete gMediumFont;
        gMediumFont = nullptr;
    }

    void SetPlayers(int count)
    {
        std::vector<PlayerListEntry>& players = ProfileManager::GetInstance()->mPlayers;
        players.clear();
        for (int n = 0; n < count; ++n) {
            PlayerListEntry& player = players.emplace_back();
            player.mName = PlayerName(n);
            player.mNumber = n;
        }
        mMenu->RefreshList();
        mMenu->mSelected = std::min(1, count - 1);
    }

    void Draw()
    {
        Jorl::Graphics g(&mScreen);
        mMenu->Draw(&g);
    }

    std::unique_ptr<Jorl::Testing::TestApp> mApp;
    std::unique_ptr<ProfilesMenu> mMenu;
    Bench::RecordingImage mScreen;
};

PlayersMenu& Menu()
{
    static PlayersMenu menu;
    return menu;
}

Bench::Work MenuFrame(int players)
{
    PlayersMenu& menu = Menu();
    if (!menu.mMenu->mCentreTile || !gMediumFont) {
        std::fprintf(stderr, "players_bench: the generated menu pictures or font are missing\n");
        std::exit(1);
    }
    // Each figure draws the list it was made with.
    auto draw = [&menu, players] {
        if (menu.mMenu->mButtons.size() != size_t(ProfilesMenu::FIRST_PLAYER_LINE + players))
            menu.SetPlayers(players);
        menu.Draw();
    };
    menu.SetPlayers(players);
    return Bench::FrameWork(menu.mScreen, draw,
                            {5, 0.0001,
                             "rounding, layer on layer (ours shifts by 256 where pixman divides by 255); the "
                             "first row of the frame's smoothly stretched sides, where the filters start apart"});
}

// --- The player list read ---

// The list as the game writes it (UTF-8 after a byte-order mark, CR LF
// lines), the first player current.
struct ListFile {
    Jorl::Testing::TempFolder folder;
    std::string path;
    size_t bytes = 0;

    explicit ListFile(int players) : ListFile(players, PlayerName) {}
    template <typename Name>
    ListFile(int players, Name name)
    {
        std::string xml = "\xEF\xBB\xBF<list cur=\"" + Jorl::WStringToUtf8(name(0)) +
                          "\" fullscreen=\"false\" >\r\n\r\n";
        for (int n = 0; n < players; ++n)
            xml += "\t<player name=\"" + Jorl::WStringToUtf8(name(n)) + "\" num=\"" + std::to_string(n) +
                   "\" sound=\"50\" music=\"50\" extras_unlocked=\"false\" custom_cursors=\"true\" />\r\n";
        xml += "\r\n</list>\r\n";
        bytes = xml.size();
        path = folder.Path() + "/List.xml";
        if (!Jorl::Platform::WriteFileAtomically(path, xml))
            std::abort();
    }
};

// Expat's best form of the reading: the players built straight from its
// callbacks and kept by the game's own rule (PlayerEntries), so that the
// two sides differ in the reading alone.
struct ExpatList {
    PlayerList list;
    PlayerEntries entries{&list.mPlayers};
    int depth = 0;
};

int ExpatInt(const char* text, int fallback)
{
    if (!text)
        return fallback;
    int value = 0;
    Jorl::StringToInt(text, &value);
    return value;
}

void ReadWithExpat(const std::string& path, PlayerList* out)
{
    ExpatList state;
    XML_Parser parser = XML_ParserCreate("UTF-8");
    XML_SetUserData(parser, &state);
    XML_SetStartElementHandler(parser, [](void* data, const XML_Char* element, const XML_Char** attributes) {
        auto& s = *static_cast<ExpatList*>(data);
        const char* found[8] = {};
        static const char* const kNames[] = {"cur", "fullscreen", "name", "num", "sound", "music",
                                             "extras_unlocked", "custom_cursors"};
        for (; *attributes; attributes += 2)
            for (int k = 0; k < 8; ++k)
                if (std::strcmp(attributes[0], kNames[k]) == 0) {
                    found[k] = attributes[1];
                    break;
                }
        if (s.depth++ == 0) {
            s.list.mCurrent = CapPlayerName(Jorl::Utf8ToWString(found[0] ? found[0] : ""));
            s.list.mWindowed = found[1] && std::strcmp(found[1], "false") == 0;
            return;
        }
        if (std::strcmp(element, "player") != 0)
            return;
        PlayerListEntry entry;
        entry.mName = CapPlayerName(Jorl::Utf8ToWString(found[2] ? found[2] : ""));
        bool inRange = false;
        entry.mNumber = -1;
        if (found[3])
            ReadPlayerNumber(Jorl::StringToWString(found[3]), &entry.mNumber, &inRange);
        entry.mSound = ExpatInt(found[4], 50);
        entry.mMusic = ExpatInt(found[5], 50);
        entry.mExtrasUnlocked = found[6] && std::strcmp(found[6], "true") == 0;
        entry.mCustomCursors = !found[7] || std::strcmp(found[7], "true") == 0;
        const size_t kept = s.list.mPlayers.size();
        std::string why;
        if (s.entries.Admit(entry, inRange, why) && s.list.mCurrentIndex < 0 &&
            SamePlayerName(s.list.mPlayers.back().mName, s.list.mCurrent))
            s.list.mCurrentIndex = int(kept);
    });
    XML_SetEndElementHandler(parser, [](void* data, const XML_Char*) { --static_cast<ExpatList*>(data)->depth; });
    Bench::ParseFileWithExpat(parser, path);
    XML_ParserFree(parser);
    if (state.list.mCurrentIndex < 0 && !state.list.mPlayers.empty())
        state.list.mCurrentIndex = 0;
    *out = std::move(state.list);
}

bool SamePlayers(const PlayerList& a, const PlayerList& b)
{
    auto same = [](const PlayerListEntry& x, const PlayerListEntry& y) {
        return x.mName == y.mName && x.mNumber == y.mNumber && x.mSound == y.mSound && x.mMusic == y.mMusic &&
               x.mExtrasUnlocked == y.mExtrasUnlocked && x.mCustomCursors == y.mCustomCursors;
    };
    return a.mCurrent == b.mCurrent && a.mWindowed == b.mWindowed && a.mCurrentIndex == b.mCurrentIndex &&
           std::equal(a.mPlayers.begin(), a.mPlayers.end(), b.mPlayers.begin(), b.mPlayers.end(), same);
}

} // namespace

JORL_FIGURE({"Players/MenuFrame1", "Players menu frame, 1 player", "pixman", 1.0,
             [](bool) { return MenuFrame(1); }});

JORL_FIGURE({"Players/MenuFrame100000", "Players menu frame, 100,000 players", "pixman", 1.0,
             [](bool quick) { return MenuFrame(quick ? kQuickPlayers : kManyPlayers); }});

JORL_FIGURE({"Players/ListRead100000", "Player list of 100,000 read", "expat", 1.0, [](bool quick) {
    auto file = std::make_shared<ListFile>(quick ? kQuickPlayers : kManyPlayers);
    auto lists = std::make_shared<std::pair<PlayerList, PlayerList>>();
    Bench::Work w;
    w.ours = [file, lists] {
        if (ReadPlayerList(file->path, &lists->first) != PlayerListRead::Read)
            std::abort();
    };
    w.anchor = [file, lists] { ReadWithExpat(file->path, &lists->second); };
    w.check = [file, lists]() -> std::string {
        if (!SamePlayers(lists->first, lists->second))
            return "ours keeps " + std::to_string(lists->first.mPlayers.size()) + " players, expat " +
                   std::to_string(lists->second.mPlayers.size()) + ", or they differ";
        return {};
    };
    w.units = double(file->bytes);
    w.unit = "MB/s";
    w.keep = std::make_shared<std::pair<std::shared_ptr<ListFile>, decltype(lists)>>(file, lists);
    return w;
}});

namespace {

// The players menu's pointer events in the rounds a player makes: onto the
// second line, pressed (it is selected), released, and off it to the gap
// below. A reading of the clock costs more than an event: one times a batch
// of rounds.
void BM_MenuInput(benchmark::State& state)
{
    constexpr int kRounds = 64;
    PlayersMenu& menu = Menu();
    menu.SetPlayers(int(state.range(0)));
    const ImageButton* line = menu.mMenu->mButtons[ProfilesMenu::FIRST_PLAYER_LINE + (state.range(0) > 1)];
    const int x = int(line->mX) + 100, on = int(line->mY) + 15, off = int(line->mY) + line->mHeight + 5;
    Bench::Alone(
        state, 4 * kRounds,
        [&] {
            for (int round = 0; round < kRounds; ++round) {
                menu.mMenu->MouseMove(x, on);
                menu.mMenu->HandleClick(x, on);
                menu.mMenu->MouseUpAt(x, on);
                menu.mMenu->MouseMove(x, off);
            }
        },
        "Mevents/s");
    if (menu.mMenu->mState != MENU_SHOWN)
        state.SkipWithError("the menu closed");
}

// A list of that many players whose names share one hash, read.
void BM_CollidingListRead(benchmark::State& state)
{
    const int players = int(state.range(0));
    const std::vector<std::wstring> names = CollidingNames::Make(17, size_t(players));
    ListFile file(players, [&names](int n) { return names[size_t(n)]; });
    PlayerList list;
    Bench::Alone(state, 1, [&] {
        if (ReadPlayerList(file.path, &list) != PlayerListRead::Read || list.mPlayers.size() != size_t(players))
            std::abort();
    });
}

} // namespace

BENCHMARK(BM_MenuInput)->ArgName("players")->Arg(1)->Arg(kManyPlayers)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CollidingListRead)
    ->ArgName("players")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(kManyPlayers)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
