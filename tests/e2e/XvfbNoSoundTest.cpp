// The real program on a real X server with sound that does not work: no
// audio driver, a device that cannot be opened, and a device lost while
// the game runs. Each time the game must come up, take the window system's
// own clicks (sent through the X server's test extension, as a player's
// mouse would) from the logos to the main menu and on into the options
// window, and end cleanly. CTest runs this program through xvfb-run.
#include "GameProcess.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

using namespace E2E;
using Clock = std::chrono::steady_clock;

const std::string kAppData = "/data/Quillfen/Umbrafold_Harrowmere/";

struct Fault {
    const char* name;
    // The audio driver and its settings; "@" stands for the run's folder.
    std::vector<std::string> env;
    // The disk driver's file may grow this many bytes; then writes fail
    // and SDL reports the device gone.
    rlim_t fileLimit = 0;
    // What the program says on standard error about it.
    const char* said;
};

// The last full state line the probe wrote ("PROBE <update> ...").
std::string LastState(const std::string& errors)
{
    size_t at = errors.rfind("PROBE ");
    while (at != std::string::npos) {
        const size_t end = errors.find('\n', at);
        std::string line = errors.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (end != std::string::npos && line.find(" stage=") != std::string::npos)
            return line;
        if (at == 0)
            break;
        at = errors.rfind("PROBE ", at - 1);
    }
    return {};
}

std::string Value(const std::string& line, const std::string& name)
{
    const size_t at = line.find(" " + name + "=");
    if (at == std::string::npos)
        return {};
    const size_t start = at + name.size() + 2;
    return line.substr(start, line.find(' ', start) - start);
}

// The game's window: no window manager runs, so it is the root's child of
// the game's size that shows.
bool FindGameWindow(Display* display, int& rootX, int& rootY)
{
    Window root = DefaultRootWindow(display);
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    bool found = false;
    if (!XQueryTree(display, root, &root, &parent, &children, &count))
        return false;
    for (unsigned i = count; i-- > 0 && !found;) {
        XWindowAttributes a{};
        if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable && a.width == 1024 &&
            a.height == 768) {
            Window child = 0;
            found = XTranslateCoordinates(display, children[i], root, 0, 0, &rootX, &rootY, &child);
        }
    }
    if (children)
        XFree(children);
    return found;
}

class XvfbNoSoundTest : public ::testing::TestWithParam<Fault> {};

TEST_P(XvfbNoSoundTest, TheGameReachesTheMenuAndAnswersClicks)
{
    const Fault& fault = GetParam();
    ASSERT_TRUE(std::getenv("DISPLAY")) << "run through xvfb-run";
    Display* display = XOpenDisplay(nullptr);
    ASSERT_TRUE(display);
    int event = 0, error = 0, major = 0, minor = 0;
    ASSERT_TRUE(XTestQueryExtension(display, &event, &error, &major, &minor));

    TempFolder homes;
    // A player exists, so the logos lead to the main menu.
    std::filesystem::create_directories(homes.Path() + kAppData);
    WriteFile(homes.Path() + kAppData + "List.xml",
              ReadFile(std::string(JORL_SOURCE_DIR) + "/tests/e2e/runs/tess.list.xml"));

    std::vector<std::string> env = {"SDL_VIDEODRIVER=x11", "JORL_RUN_PROBE=loaded;every=10;where=splash;where=menu.options"};
    for (std::string entry : fault.env) {
        const size_t at = entry.find('@');
        if (at != std::string::npos)
            entry.replace(at, 1, homes.Path());
        env.push_back(entry);
    }
    // The X11 driver's libraries keep allocations to the end (see the
    // screenshot test): leaks are looked for on the dummy driver's runs.
    const char* inherited = std::getenv("ASAN_OPTIONS");
    env.push_back(std::string("ASAN_OPTIONS=") + (inherited ? inherited : "") + ":detect_leaks=0");

    // The file limit and the ignored signal pass to the program; a write
    // past the limit then fails instead of ending it.
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    struct sigaction ignore{}, previous{};
    ignore.sa_handler = SIG_IGN;
    if (fault.fileLimit) {
        sigaction(SIGXFSZ, &ignore, &previous);
        rlimit limited = before;
        limited.rlim_cur = fault.fileLimit;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    Game game(homes, std::string("nosound-") + fault.name, {}, JORL_SOURCE_DIR, env);
    if (fault.fileLimit) {
        setrlimit(RLIMIT_FSIZE, &before);
        sigaction(SIGXFSZ, &previous, nullptr);
    }
    ASSERT_TRUE(game.Started());

    // Clicks `name` with the X server's pointer until the stage is `next`.
    auto clickUntil = [&](const std::string& stage, const std::string& name, const std::string& next) {
        const auto deadline = Clock::now() + std::chrono::seconds(120);
        auto lastClick = Clock::time_point();
        while (Clock::now() < deadline && game.Running()) {
            const std::string errors = game.Errors();
            const std::string state = LastState(errors);
            if (Value(state, "stage") == next)
                return true;
            const size_t own = state.find(" where=" + name + ":");
            int x = 0, y = 0, rootX = 0, rootY = 0;
            if (Value(state, "stage") == stage && own != std::string::npos &&
                std::sscanf(state.c_str() + own + 8 + name.size(), "%d,%d", &x, &y) == 2 &&
                FindGameWindow(display, rootX, rootY) && Clock::now() - lastClick > std::chrono::seconds(3)) {
                XTestFakeMotionEvent(display, -1, rootX + x, rootY + y, 0);
                XTestFakeButtonEvent(display, 1, True, 0);
                XTestFakeButtonEvent(display, 1, False, 0);
                XFlush(display);
                lastClick = Clock::now();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return false;
    };
    // The lost device is waited for before the first click, so the clicks
    // come after the loss. The splash may give way to the menu by itself
    // before the device is lost, so the loss is waited for on its own.
    const bool lostLater = fault.fileLimit != 0;
    if (lostLater) {
        const auto deadline = Clock::now() + std::chrono::seconds(120);
        while (Clock::now() < deadline && game.Running() && game.Errors().find(fault.said) == std::string::npos)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_TRUE(clickUntil("splash", "splash", "menu"))
        << LastState(game.Errors()) << "\n" << game.Errors().substr(0, 4000);
    EXPECT_TRUE(clickUntil("menu", "menu.options", "options"))
        << LastState(game.Errors()) << "\n" << game.Errors().substr(0, 4000);
    EXPECT_EQ(Value(LastState(game.Errors()), "active"), "1");
    EXPECT_NE(game.Errors().find(fault.said), std::string::npos) << game.Errors().substr(0, 4000);

    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(30), 0) << game.Errors().substr(0, 4000);
    ExpectNoSanitizerReport(game.Errors());
    XCloseDisplay(display);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, XvfbNoSoundTest,
    ::testing::Values(Fault{"NoDriver", {"SDL_AUDIODRIVER=no-such-driver"}, 0, "No sound"},
                      Fault{"DeviceWillNotOpen",
                            {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=@/no-folder/sound.raw"}, 0, "No sound"},
                      // 44100 stereo 16-bit frames a second: the device is
                      // lost a few seconds after it opened.
                      Fault{"DeviceLostLater", {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=@/sound.raw"},
                            rlim_t(1) << 20, "Sound device lost"}),
    [](const ::testing::TestParamInfo<Fault>& info) { return std::string(info.param.name); });

} // namespace
