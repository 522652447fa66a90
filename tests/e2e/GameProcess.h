#pragma once
// Starting the real game program as its own process for the end-to-end
// tests: private data and configuration homes, SDL's dummy drivers, its
// standard error in a file.
#include <string>
#include <sys/types.h>
#include <vector>

namespace E2E {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return mPath; }

private:
    std::string mPath;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& contents);
// Polls until the file exists; false after `seconds`.
bool WaitForFile(const std::string& path, int seconds);
// Fails the current test when a sanitizer reported in `errors`.
void ExpectNoSanitizerReport(const std::string& errors);

class Game {
public:
    // Starts in `startFolder`, which must hold data/ (the source tree by
    // default). An entry of `extraEnv` replaces the inherited one of its name.
    // `command` is what runs, the arguments following it: the build's game
    // program when empty, else a program (found on the path) and its own
    // arguments, such as another build's game, or a launcher and that game.
    Game(const TempFolder& homes, const std::string& name, std::vector<std::string> args = {},
         const std::string& startFolder = JORL_SOURCE_DIR, std::vector<std::string> extraEnv = {},
         std::vector<std::string> command = {});
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    bool Started() const { return mPid > 0; }
    void Signal(int signal);
    // The exit code, 128 + the signal that ended it, or -1 when it did not
    // end in time (it is then killed). The time is the program's own
    // processor time, which a busy machine does not take from it; a
    // program that uses none for `stalledSeconds` on the wall clock is hung
    // and fails as well.
    int Wait(int seconds = 30, int stalledSeconds = 300);
    // Waits, as Wait does, until the program stops itself (the probe's
    // "stop"); false when it ended or did not stop in time. Continue lets
    // it go on.
    bool WaitUntilStopped(int seconds = 30, int stalledSeconds = 300);
    void Continue();
    // The processor time the program used, up to its end once waited for.
    double ProcessorSeconds() const { return mProcessorSeconds; }
    bool Running();
    std::string Errors() const { return ReadFile(mErrorFile); }

private:
    pid_t mPid = -1;
    std::string mErrorFile;
    double mProcessorSeconds = 0;
};

} // namespace E2E
