// The frames a player sees and the memory the game holds over the whole
// adventure: the real program plays the end-to-end run "adventure"
// (tests/e2e/runs/) on the steady clock, once on the 3-D path as the
// end-to-end runs take it (SDL's renderer serving it in software, its
// textures in the process's memory) and once on the game's own software
// drawing (a machine without 3-D hardware); its run probe reports every
// frame over 20 ms of real time, marked when it falls at a scene change
// (its fade and its load) or on the way from the press on Start to the
// first scene (the menu's fade, the intro, the fade into the scene), with
// the main thread's processor time for it; and, every five seconds of game
// time, the process's resident memory and its peak.
//
// Printed: the longest frame from Start to the scene, at a scene change and
// elsewhere, with their updates and processor time, the run's longest
// update and draw, the machine's load beside them (a preempted frame on a
// busy machine is long for nothing it did: its processor time says what
// the game spent), and the resident memory over the run with its peak.
// Goals: no frame over 100 ms from Start to the scene or at a scene change
// on a quiet machine; a peak under 250 MB. No other program plays our game,
// so the figures stand alone.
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
    double frame = 0, update_ms = 0, draw = 0, cpu = 0;
    std::string stretch; // "start", "change" or empty
};

struct MemorySample {
    int update = 0;
    double seconds = 0;
    long long resident = 0, peak = 0; // kB
    std::string place;
};

std::string LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five;
    in >> one >> five;
    return one + " " + five;
}

// The frames of one stretch ("" for those outside any): how many were over
// 20 ms and over 100 ms, and the longest.
void PrintStretch(const std::vector<SlowFrame>& slow, const std::string& stretch, const char* title)
{
    SlowFrame longest;
    int over20 = 0, over100 = 0;
    double cpuLongest = 0;
    for (const SlowFrame& f : slow) {
        if (f.stretch != stretch)
            continue;
        ++over20;
        over100 += f.frame > 100.0 ? 1 : 0;
        cpuLongest = std::max(cpuLongest, f.cpu);
        if (f.frame > longest.frame)
            longest = f;
    }
    std::printf("  %s: frames over 20 ms: %d, over 100 ms: %d\n", title, over20, over100);
    if (over20 == 0)
        return;
    std::printf("    longest %.1f ms at update %d (update %.1f ms, draw %.1f ms, processor %.1f ms); most "
                "processor in one frame %.1f ms\n",
                longest.frame, longest.update, longest.update_ms, longest.draw, longest.cpu, cpuLongest);
}

void PrintMemory(const std::vector<MemorySample>& samples)
{
    if (samples.empty()) {
        std::printf("  memory: no samples\n");
        return;
    }
    const MemorySample& last = samples.back();
    auto top = std::max_element(samples.begin(), samples.end(), [](const MemorySample& a, const MemorySample& b) {
        return a.resident < b.resident;
    });
    std::printf("  resident memory over the run (MB at real seconds, where the game was):\n");
    // About twenty rows spread over the run's time, the highest sample
    // among them.
    const double step = std::max(1.0, last.seconds / 20.0);
    double next = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const MemorySample& s = samples[i];
        const bool due = s.seconds >= next;
        if (!due && &s != &*top && i + 1 != samples.size())
            continue;
        if (due)
            next = s.seconds + step;
        std::printf("    %6.0f s  update %6d  %6.1f MB  %s%s\n", s.seconds, s.update, double(s.resident) / 1024.0,
                    s.place.c_str(), &s == &*top ? "  (highest sample)" : "");
    }
    std::printf("  peak resident memory: %.1f MB (the process's high-water mark)\n", double(last.peak) / 1024.0);
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    Script timed = Load("adventure");
    timed.mProbe += ";slow=20;memory=500";
    // The path the end-to-end runs take (the 3-D device, here served by
    // SDL's renderer in software: its textures are the process's memory),
    // and the game's own software drawing, which a machine without 3-D
    // hardware gets.
    const struct {
        const char* name;
        Script script;
    } paths[] = {{"3-D path (SDL's software renderer)", timed}, {"software path", OnTheSoftwarePath(timed)}};
    int failures = 0;
    for (int run = 0; run < runs; ++run) {
        for (const auto& path : paths) {
            TempFolder homes;
            const std::string program = ProgramFolder(homes, false);
            const std::string appData = homes.Path() + kAppData;
            fs::create_directories(appData);
            WriteFile(appData + "List.xml", ReadFile(Runs() + "tess.list.xml"));
            WriteFile(appData + "SaveFile_0.xml", ReadFile(Runs() + "new-game.save.xml"));
            const std::string loadBefore = LoadAverage();
            const std::string frames = homes.Path() + "/frames";
            fs::create_directories(frames);
            const Outcome outcome = Play(homes, "adventure", path.script, frames, {"-changedir=" + program}, 1800);
            const std::string loadAfter = LoadAverage();

            std::vector<SlowFrame> slow;
            std::vector<MemorySample> memory;
            std::string timing;
            std::istringstream lines(outcome.mOutput);
            for (std::string line; std::getline(lines, line);) {
                SlowFrame f;
                MemorySample m;
                char word[64] = {};
                char place[128] = {};
                double ms = 0;
                const int read = std::sscanf(line.c_str(), "PROBE slow-frame %d %lf %lf %lf %lf %63s", &f.update,
                                             &f.frame, &f.update_ms, &f.draw, &f.cpu, word);
                if (read >= 5) {
                    f.stretch = read == 6 ? word : "";
                    slow.push_back(f);
                } else if (std::sscanf(line.c_str(), "PROBE memory %d %lf %lld %lld %127s", &m.update, &ms,
                                       &m.resident, &m.peak, place) == 5) {
                    m.seconds = ms / 1000.0;
                    m.place = place;
                    memory.push_back(m);
                } else if (line.rfind("PROBE timing ", 0) == 0) {
                    timing = line.substr(13);
                }
            }
            if (outcome.mExitCode != 0 || timing.empty()) {
                std::printf("run %d, %s: the adventure did not end well (exit %d)\n", run + 1, path.name,
                            outcome.mExitCode);
                ++failures;
                continue;
            }
            std::printf("run %d, %s (load %s before, %s after)\n", run + 1, path.name, loadBefore.c_str(),
                        loadAfter.c_str());
            std::printf("  %s\n", timing.c_str());
            PrintStretch(slow, "start", "from Start to the first scene");
            PrintStretch(slow, "change", "at scene changes");
            PrintStretch(slow, "", "elsewhere");
            std::sort(slow.begin(), slow.end(),
                      [](const SlowFrame& a, const SlowFrame& b) { return a.frame > b.frame; });
            for (size_t i = 0; i < slow.size() && i < 12 && slow[i].frame > 50.0; ++i)
                std::printf("    %7.1f ms at update %6d (update %.1f, draw %.1f, processor %.1f)%s%s\n", slow[i].frame,
                            slow[i].update, slow[i].update_ms, slow[i].draw, slow[i].cpu,
                            slow[i].stretch.empty() ? "" : "  ", slow[i].stretch.c_str());
            PrintMemory(memory);
        }
    }
    std::printf("goals: no frame over 100 ms from Start to the scene or at a scene change on a quiet machine (the "
                "processor time says what a busy one hides); peak resident memory under 250 MB\n");
    return failures == 0 ? 0 : 1;
}
