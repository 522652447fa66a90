// The program's entry: build the application object, initialise it, run
// it, and delete it.
#include "engine/crash/CrashDump.h"
#include "engine/crash/CrashHandler.h"
#include "engine/crash/OutOfMemory.h"
#include "engine/platform/sdl/SdlBackend.h"
#include "engine/platform/sdl/SdlCrashReportBox.h"
#include "engine/platform/system/HugePageHeap.h"
#include "engine/raster/SpanFillers.h"
#include "game/program/App.h"

#include <cstdio>
#include <memory>

// Catches a crash while the application is built and initialised.
Jorl::CrashHandler gCrashHandler;

int main(int argc, char** argv)
{
    Jorl::Platform::PrepareHugePageHeap();
    // The crash report window is an SDL box; without it reports are only written.
    Jorl::Platform::InstallSdlCrashReportBox();
    // An allocation that fails where nothing catches it, on any thread, is
    // told to the player in the same kind of box, not an abort.
    Jorl::InstallOutOfMemoryExit(kExitOutOfMemory);
    std::string error;
    std::unique_ptr<Jorl::Platform::SdlBackend> backend = Jorl::Platform::SdlBackend::Create(error);
    if (!backend) {
        std::fprintf(stderr, "Cannot open the window system: %s\n", error.c_str());
        return 1;
    }
    App* app = new App(std::move(backend));
    app->mCommandLineArgs.assign(argv + (argc > 0 ? 1 : 0), argv + argc);
    Jorl::InitSpanFillers();
    app->Init();
    // From here on a crash writes the dump instead of the report window.
    Jorl::InstallCrashDumpWriter();
    app->Run();
    // The last save is written at the latest as the application goes.
    delete app;
    return GameExitStatus();
}
