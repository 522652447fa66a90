// A program that crashes on purpose, for the crash tests: it installs the
// crash catcher the way the game does (a global built before main), sets up
// what the mode asks for, then faults. Run as: crash_test_child <mode> <folder>
#include "engine/crash/CrashApp.h"
#include "engine/crash/CrashDump.h"
#include "engine/crash/CrashHandler.h"
#include "engine/crash/CrashWindows.h"
#include "engine/crash/DemoChannel.h"
#include "engine/platform/crash/CrashFollowUp.h"
#include "engine/platform/sdl/SdlCrashReportBox.h"
#include "engine/util/Folders.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

namespace {

// Crashes on purpose for the death tests, in one of several modes. The global CrashHandler is
// built before main; main then installs the SDL report box, attaches the application, demo and
// window hooks unless the mode is "noapp", sets up the dump writer or a hanging follow-up where
// the mode asks for it, and finally aborts, recurses without end, or faults on the main thread or
// a second one. The hooks write their output under relative names, so it lands in the folder the
// test process made current.
Jorl::CrashHandler gCrashHandler;

class TestApp : public Jorl::CrashApp {
public:
    std::atomic<bool> mHang{false};
    // While mHang is set this never returns, so in "timeout" mode the follow-up that needs the
    // application cannot finish.
    void PrepareForCrashReport() override
    {
        while (mHang) // stands for a lock the crashed thread holds
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The report tests look for exactly these lines in crash.txt.
    std::string GetCrashInfoText() override { return "Product: CrashTestApp\r\nVersion: v9.9\r\n"; }
    std::string GetProductName() override { return "CrashTestApp"; }
    std::string GetProductVersion() override { return "v9.9"; }
    bool ReadBufferFromFile(const std::string&, Jorl::Buffer&, bool) override { return false; }
};

class TestDemo : public Jorl::DemoChannel {
public:
    bool mRecording = true;
    Jorl::Buffer mBuffer;
    bool IsRecordingDemo() override { return mRecording; }
    bool IsPlayingDemo() override { return false; }
    Jorl::Buffer& GetDemoBuffer() override { return mBuffer; }
    void WriteDemoRecordHeader() override { mBuffer.WriteBits(0, 4); }
    bool ReadDemoRecordHeader() override { return false; }
    bool IsDemoShortRecord() override { return false; }
    int GetDemoCommand() override { return 0; }
    void ConsumeDemoRecord() override {}
    // test.dmo is a relative name, so the file is written into the current folder.
    void WriteDemoFile() override
    {
        std::ofstream out(GetDemoFileName(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(mBuffer.GetData()), mBuffer.GetDataLen());
    }
    std::string GetDemoFileName() override { return "test.dmo"; }
    void StopDemo() override { mRecording = false; }
};

// Writes down what the crash window would show.
class FileUI : public Jorl::CrashReportUI {
public:
    // Returns the index of the last button as the one chosen.
    int RunWindow(const Jorl::CrashWindowContent& w, std::string*) override
    {
        std::ofstream out("window.txt");
        out << w.mCaption << "\n";
        for (const auto& b : w.mButtons)
            out << b.mLabel << " " << b.mRect.mX << "," << b.mRect.mY << "," << b.mRect.mWidth << ","
                << b.mRect.mHeight << (b.mEnabled ? "" : " disabled") << "\n";
        out << "title " << Jorl::gCrashTitle << "\n";
        return int(w.mButtons.size()) - 1;
    }
    void BeginProgress(const Jorl::CrashWindowContent&) override {}
    bool PollProgress(const std::string&) override { return false; }
    void EndProgress() override {}
    bool AskRetry(const std::wstring&, const std::wstring&) override { return false; }
};

TestApp gApp;
TestDemo gDemo;
FileUI gUI;

// extern "C" and noinline keep TriggerCrashForTest as a frame of its own, under the plain name
// that the tests search the stack for.
extern "C" __attribute__((noinline)) void TriggerCrashForTest()
{
    Jorl::Platform::RaiseFatalFault();
}

volatile bool gKeepGoing = true;

// Each call holds a 512-byte volatile array and adds to the result after the recursive call, so
// the calls stack up until the stack overflows; the volatile gKeepGoing keeps the stop test in
// place.
__attribute__((noinline)) int Recurse(int depth)
{
    volatile char pad[512];
    pad[0] = char(depth);
    if (!gKeepGoing)
        return 0;
    return Recurse(depth + 1) + pad[0];
}

} // namespace

int main(int argc, char** argv)
{
    // Missing arguments give exit code 2, a normal exit that the tests reject.
    if (argc < 3)
        return 2;
    std::string mode = argv[1];
    std::string folder = argv[2];

    Jorl::Platform::InstallSdlCrashReportBox();
    Jorl::SetCrashReportUI(nullptr);
    if (mode != "noapp") {
        Jorl::SetCrashApp(&gApp);
        Jorl::SetDemoChannel(&gDemo);
        Jorl::SetCrashReportUI(&gUI);
    }
    // The dump file goes under appdata, which must exist before the crash.
    if (mode == "dump") {
        Jorl::SetAppDataFolder(folder + "/appdata/");
        Jorl::MakeFolderPath(folder + "/appdata");
        Jorl::InstallCrashDumpWriter();
    } else if (mode == "timeout") {
        gApp.mHang = true;
        Jorl::Platform::SetCrashFollowUpTimeLimit(300);
    }

    if (mode == "abort")
        std::abort();
    if (mode == "overflow")
        return Recurse(0);
    if (mode == "thread") {
        // The fault happens off the main thread; the test still expects the frame names and the
        // application text.
        std::thread t([] { TriggerCrashForTest(); });
        t.join();
        return 0;
    }
    TriggerCrashForTest();
    return 0;
}
