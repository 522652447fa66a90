// The real program records a run with input injected through its window
// messages, then plays the recording back with -play: both runs report the
// same state at the same update counts (the next random number, the mouse,
// the held keys and buttons, focus, loading and a hash of the screen image,
// each widget drawn afresh) and end at the same update. The frames' hashes
// from the end of loading on are compared one by one: a frame that differs
// in a single pixel fails the replay.
#include "GameProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace E2E;

// The probe's lines, in order.
std::vector<std::string> ProbeLines(const std::string& errors)
{
    std::vector<std::string> lines;
    std::istringstream in(errors);
    std::string line;
    while (std::getline(in, line)) {
        // The timing line holds the wall clock's figures.
        if (line.rfind("PROBE ", 0) == 0 && line.rfind("PROBE timing ", 0) != 0)
            lines.push_back(line);
    }
    return lines;
}

// The screen hash of each probe line, in order.
std::vector<std::string> FrameHashes(const std::vector<std::string>& lines)
{
    std::vector<std::string> hashes;
    for (const std::string& line : lines) {
        const size_t at = line.find(" screen=");
        hashes.push_back(at == std::string::npos ? "" : line.substr(at + 8, 8));
    }
    return hashes;
}

// The lines with the screen hash blanked while loading had not finished.
std::vector<std::string> ForgetLoadingFrames(std::vector<std::string> lines)
{
    for (std::string& line : lines) {
        const size_t at = line.find(" screen=");
        if (line.find(" loaded=0 ") != std::string::npos && at != std::string::npos)
            line.replace(at + 8, 8, "loading.");
    }
    return lines;
}

std::string Post(int update, int message, long long wParam, int x, int y)
{
    return ";post=" + std::to_string(update) + "," + std::to_string(message) + "," + std::to_string(wParam) + "," +
           std::to_string((y << 16) | x);
}

TEST(DemoReplayTest, APlaybackEndsInTheRecordedRunsState)
{
    TempFolder homes;
    const std::string appData = homes.Path() + "/data/Quillfen/Umbrafold_Harrowmere/";

    // A first run leaves the player list and save file that both runs read.
    {
        Game warmUp(homes, "warmup", {});
        ASSERT_TRUE(warmUp.Started());
        ASSERT_TRUE(WaitForFile(appData + "SaveFile_0.xml", 60)) << warmUp.Errors();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        warmUp.Signal(SIGTERM);
        ASSERT_EQ(warmUp.Wait(30), 0) << warmUp.Errors();
    }
    // The game's own pointer picture is taken down and put up by the
    // loading thread at moments no recording fixes, and drawn where the
    // system last put the mouse: the runs use the system cursor instead.
    std::string list = ReadFile(appData + "List.xml");
    const std::string on = "custom_cursors=\"true\"";
    for (size_t at; (at = list.find(on)) != std::string::npos;)
        list.replace(at, on.size(), "custom_cursors=\"false\"");
    WriteFile(appData + "List.xml", list);
    const std::string save = ReadFile(appData + "SaveFile_0.xml");

    // Mouse moves (relative and absolute), a click, a key with its
    // character, Shift held to the end, a wheel step, then the close.
    std::string probe = "JORL_RUN_PROBE=every=25";
    probe += Post(60, 0x0200, 0, 200, 150);
    probe += Post(70, 0x0200, 0, 210, 140);
    probe += Post(80, 0x0201, 1, 210, 140);
    probe += Post(85, 0x0202, 0, 210, 140);
    probe += Post(90, 0x0100, 'A', 0, 0);
    probe += Post(91, 0x0102, 'a', 0, 0);
    probe += Post(95, 0x0101, 'A', 0, 0);
    probe += Post(100, 0x0100, 0x10, 0, 0);
    probe += Post(110, 0x020A, 120LL << 16, 0, 0);
    probe += Post(150, 0x0200, 0, 700, 500);
    // Late enough for the first loading (the opening film's pictures among
    // it) to end on a loaded machine.
    probe += Post(600, 0x0010, 0, 0, 0);

    Game recording(homes, "record", {"-record"}, JORL_SOURCE_DIR, {probe});
    ASSERT_TRUE(recording.Started());
    ASSERT_EQ(recording.Wait(120), 0) << recording.Errors();
    std::string recorded = recording.Errors();
    ExpectNoSanitizerReport(recorded);
    ASSERT_TRUE(fs::exists(appData + "jorlapp.dmo")) << recorded;

    WriteFile(appData + "List.xml", list);
    WriteFile(appData + "SaveFile_0.xml", save);

    Game playback(homes, "play", {"-play"}, JORL_SOURCE_DIR, {probe});
    ASSERT_TRUE(playback.Started());
    ASSERT_EQ(playback.Wait(120), 0) << playback.Errors();
    std::string played = playback.Errors();
    ExpectNoSanitizerReport(played);

    std::vector<std::string> before = ProbeLines(recorded);
    std::vector<std::string> after = ProbeLines(played);
    ASSERT_GE(before.size(), 10u) << recorded;
    // Every probe read a frame.
    const std::vector<std::string> allFrames = FrameHashes(before);
    const std::set<std::string> distinct(allFrames.begin(), allFrames.end());
    EXPECT_EQ(distinct.count(""), 0u) << "a probe line without a frame hash:\n" << recorded;
    EXPECT_EQ(distinct.count("00000000"), 0u) << "a frame that could not be read:\n" << recorded;
    // The loading bar follows the loading thread's own pace, which no
    // recording fixes; from the end of loading on, the same picture at
    // every probe.
    before = ForgetLoadingFrames(before);
    after = ForgetLoadingFrames(after);
    EXPECT_NE(before.back().find(" loaded=1 "), std::string::npos) << before.back();
    EXPECT_EQ(FrameHashes(before), FrameHashes(after));
    EXPECT_EQ(before, after) << "recorded:\n" << recorded << "\nplayed:\n" << played;
    // The input reached the game: the last position and Shift still held.
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(before.back().rfind("PROBE end ", 0), 0u) << before.back();
    EXPECT_NE(before.back().find("mouse=700,500"), std::string::npos) << before.back();
    EXPECT_NE(before.front().find(" keys="), std::string::npos);
    EXPECT_NE(before.back().substr(before.back().find(" keys=")), before.front().substr(before.front().find(" keys=")));
}

TEST(DemoReplayTest, PlayingWithoutARecordingEndsWithTheReadersMessage)
{
    TempFolder homes;
    Game game(homes, "missing", {"-play"});
    ASSERT_TRUE(game.Started());
    EXPECT_EQ(game.Wait(60), 1) << "a fatal error";
    std::string errors = game.Errors();
    EXPECT_NE(errors.find("Demo file not found: "), std::string::npos) << errors;
    EXPECT_EQ(errors.find("Update Count"), std::string::npos) << errors;
    ExpectNoSanitizerReport(errors);
}

} // namespace
