// The real program on a real X server: run under Xvfb with SDL's X11 video
// driver, its window must show the program's picture, not a blank frame.
// The game's screens are not drawn yet, so the run turns on the frame-rate
// overlay as a developer would (Ctrl+Alt+D, then F3), posted to its window
// as keys: its text, drawn by the software routines, must reach the X
// server's screen. The
// server keeps its screen in a file (Xvfb's -fbdir, in the window dump
// format); the test reads that file, writes it as "xvfb-screen.png" beside
// the test program, and counts the colours on it. CTest runs this program
// through xvfb-run, which sets DISPLAY and JORL_XVFB_FBDIR.
#include "GameProcess.h"

#include "tests/engine/image/PixelsPng.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace E2E;

// The screen as Xvfb keeps it: a window dump whose header is 25 big-endian
// words, then the window name, the colour map of 12-byte entries, and the
// pixels in the server's own byte order.
struct Screen {
    int mWidth = 0;
    int mHeight = 0;
    std::vector<uint32_t> mPixels; // 0xAARRGGBB
    std::string mError;
};

uint32_t BigEndian(const std::string& bytes, size_t at)
{
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
           uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
}

Screen ReadScreen(const std::string& path)
{
    Screen screen;
    const std::string bytes = ReadFile(path);
    if (bytes.size() < 100) {
        screen.mError = "no window dump at " + path;
        return screen;
    }
    auto field = [&](int index) { return BigEndian(bytes, size_t(index) * 4); };
    const uint32_t headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7);
    const uint32_t bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
    const uint32_t masks[3] = {field(14), field(15), field(16)};
    if (field(1) != 7 || bitsPerPixel != 32 || width == 0 || height == 0 || width > 8192 || height > 8192) {
        screen.mError = "an unexpected window dump (version " + std::to_string(field(1)) + ", " +
                        std::to_string(bitsPerPixel) + " bits)";
        return screen;
    }
    const size_t start = size_t(headerSize) + size_t(colours) * 12;
    if (bytesPerLine < width * 4 || bytes.size() < start + size_t(bytesPerLine) * height) {
        screen.mError = "a short window dump";
        return screen;
    }
    screen.mWidth = int(width);
    screen.mHeight = int(height);
    screen.mPixels.resize(size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const size_t at = start + size_t(y) * bytesPerLine + size_t(x) * 4;
            uint32_t word = 0;
            for (int i = 0; i < 4; ++i) {
                const uint32_t b = uint8_t(bytes[at + size_t(i)]);
                word |= byteOrder == 0 ? b << (8 * i) : b << (8 * (3 - i)); // 0: least significant byte first
            }
            uint32_t argb = 0xFF000000u;
            for (int c = 0; c < 3; ++c) {
                const uint32_t mask = masks[c];
                if (mask == 0)
                    continue;
                const uint32_t value = (word & mask) >> __builtin_ctz(mask);
                const uint32_t top = mask >> __builtin_ctz(mask);
                argb |= (value * 255 / top) << (16 - 8 * c);
            }
            screen.mPixels[size_t(y) * width + x] = argb;
        }
    return screen;
}

// Pixels that differ from the top-left one (the black root or a black
// frame): a blank window shows none, the overlay's text a few hundred.
constexpr size_t kShownPixels = 50;

size_t ShownPixels(const Screen& screen)
{
    size_t shown = 0;
    for (uint32_t p : screen.mPixels)
        shown += p != screen.mPixels.front() ? 1 : 0;
    return shown;
}

TEST(XvfbScreenshotTest, TheWindowOnARealXServerShowsTheGamesPicture)
{
    const char* display = std::getenv("DISPLAY");
    const char* fbdir = std::getenv("JORL_XVFB_FBDIR");
    ASSERT_TRUE(display && fbdir) << "run through xvfb-run with JORL_XVFB_FBDIR set";
    const std::string dump = std::string(fbdir) + "/Xvfb_screen0";
    {
        const Screen before = ReadScreen(dump);
        ASSERT_TRUE(before.mError.empty()) << before.mError;
        ASSERT_EQ(ShownPixels(before), 0u) << "the server's screen holds a picture before the game starts";
    }

    TempFolder homes;
    // WM_KEYDOWN 0x100, WM_KEYUP 0x101; Ctrl 0x11, Alt 0x12, F3 0x72.
    std::string probe = "JORL_RUN_PROBE=loaded";
    for (const char* post : {"20,256,17,0", "21,256,18,0", "22,256,68,0", "23,257,68,0", "24,257,18,0",
                             "25,257,17,0", "30,256,114,0", "31,257,114,0"})
        probe += std::string(";post=") + post;
    // The X11 driver's system libraries keep allocations to the end that
    // the leak checker counts (our own leaks are checked by every run on
    // the dummy driver): leaks are not looked for in this run.
    const char* inherited = std::getenv("ASAN_OPTIONS");
    const std::string asan = std::string("ASAN_OPTIONS=") + (inherited ? inherited : "") + ":detect_leaks=0";
    Game game(homes, "xvfb", {}, JORL_SOURCE_DIR, {"SDL_VIDEODRIVER=x11", probe, asan});
    ASSERT_TRUE(game.Started());
    // The picture needs the loading done and a frame presented after it.
    Screen screen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    bool loaded = false;
    while (std::chrono::steady_clock::now() < deadline && game.Running()) {
        loaded = loaded || game.Errors().find("PROBE loaded ") != std::string::npos;
        if (loaded) {
            screen = ReadScreen(dump);
            if (screen.mError.empty() && ShownPixels(screen) >= kShownPixels)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    ASSERT_TRUE(loaded) << game.Errors();
    ASSERT_TRUE(screen.mError.empty()) << screen.mError;

    const std::string png = std::string(JORL_TEST_BINARY_DIR) + "/xvfb-screen.png";
    EXPECT_TRUE(JorlTest::WritePixelsPng(png, screen.mPixels, screen.mWidth, screen.mHeight)) << png;
    EXPECT_GE(ShownPixels(screen), kShownPixels) << "see " << png;

    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(30), 0) << game.Errors();
    ExpectNoSanitizerReport(game.Errors());
}

} // namespace
