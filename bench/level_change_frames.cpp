// The frames a player sees at the scene changes of the whole adventure: the
// real program plays the end-to-end run "adventure" (tests/e2e/runs/) on
// the steady clock, and its run probe reports every frame over 20 ms of
// real time, marked when it falls at a scene change (its fade and its
// load, entering the game from the menu included). Printed: the longest frame at a scene change and overall, with
// their updates, the run's longest update and draw, and the machine's load
// beside them (a preempted frame on a busy machine is long for nothing it
// did). The goal: no frame at a scene change over 100 ms on a quiet
// machine. No other program plays our game, so the figures stand alone.
//
//   level_change_frames [runs, default 1]
#include "tests/e2e/GameRuns.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace E2E;

struct SlowFrame {
    int update = 0;
    double frame = 0, update_ms = 0, draw = 0;
    bool change = false;
};

std::string LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five;
    in >> one >> five;
    return one + " " + five;
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    Script timed = Load("adventure");
    timed.mProbe += ";slow=20";
    int failures = 0;
    for (int run = 0; run < runs; ++run) {
        TempFolder homes;
        const std::string program = ProgramFolder(homes, false);
        const std::string appData = homes.Path() + kAppData;
        fs::create_directories(appData);
        WriteFile(appData + "List.xml", ReadFile(Runs() + "tess.list.xml"));
        WriteFile(appData + "SaveFile_0.xml", ReadFile(Runs() + "new-game.save.xml"));
        const std::string loadBefore = LoadAverage();
        const std::string frames = homes.Path() + "/frames";
        fs::create_directories(frames);
        const Outcome outcome = Play(homes, "adventure", timed, frames, {"-changedir=" + program}, 1800);
        const std::string loadAfter = LoadAverage();

        std::vector<SlowFrame> slow;
        std::string timing;
        std::istringstream lines(outcome.mOutput);
        for (std::string line; std::getline(lines, line);) {
            SlowFrame f;
            if (std::sscanf(line.c_str(), "PROBE slow-frame %d %lf %lf %lf", &f.update, &f.frame, &f.update_ms,
                            &f.draw) == 4) {
                f.change = line.size() > 7 && line.compare(line.size() - 7, 7, " change") == 0;
                slow.push_back(f);
            }
            else if (line.rfind("PROBE timing ", 0) == 0)
                timing = line.substr(13);
        }
        if (outcome.mExitCode != 0 || timing.empty()) {
            std::printf("run %d: the adventure did not end well (exit %d)\n", run + 1, outcome.mExitCode);
            ++failures;
            continue;
        }
        SlowFrame longestChange, longestOther;
        int changeOver100 = 0, changeCount = 0;
        for (const SlowFrame& f : slow) {
            if (f.change) {
                ++changeCount;
                changeOver100 += f.frame > 100.0 ? 1 : 0;
                if (f.frame > longestChange.frame)
                    longestChange = f;
            } else if (f.frame > longestOther.frame) {
                longestOther = f;
            }
        }
        std::printf("run %d (load %s before, %s after)\n", run + 1, loadBefore.c_str(), loadAfter.c_str());
        std::printf("  %s\n", timing.c_str());
        std::printf("  frames over 20 ms at scene changes: %d, over 100 ms: %d\n", changeCount, changeOver100);
        std::printf("  longest frame at a scene change: %.1f ms at update %d (update %.1f ms, draw %.1f ms)\n",
                    longestChange.frame, longestChange.update, longestChange.update_ms, longestChange.draw);
        std::printf("  longest frame elsewhere:         %.1f ms at update %d (update %.1f ms, draw %.1f ms)\n",
                    longestOther.frame, longestOther.update, longestOther.update_ms, longestOther.draw);
        std::sort(slow.begin(), slow.end(), [](const SlowFrame& a, const SlowFrame& b) { return a.frame > b.frame; });
        for (size_t i = 0; i < slow.size() && i < 12 && slow[i].frame > 50.0; ++i)
            std::printf("    %7.1f ms at update %6d (update %.1f, draw %.1f)%s\n", slow[i].frame, slow[i].update,
                        slow[i].update_ms, slow[i].draw, slow[i].change ? "  scene change" : "");
        std::printf("  goal: no frame over 100 ms at a scene change on a quiet machine\n");
    }
    return failures == 0 ? 0 : 1;
}
