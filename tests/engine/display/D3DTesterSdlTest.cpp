// The 3-D capability test on the real 3-D device: under SDL's dummy video
// driver the window's renderer is SDL's software renderer. It draws in
// software, so it fails as an adapter without 3-D hardware; chosen
// explicitly, it passes: the lists shipped with the program accept it and
// it draws every test picture right.
#include "TesterHost.h"

#include "engine/display/D3DTester.h"
#include "engine/platform/sdl/SdlBackend.h"
#include "engine/platform/sdl/SdlTestPixels.h"
#include "engine/util/DebugOutput.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace Jorl;
using namespace Jorl::Platform;

namespace {

LResult NoProc(WindowHandle, uint32_t, WParam, LParam) { return 0; }

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(D3DTesterSdlTest, TheSoftwareRendererFailsUnlessChosenAndThenPassesWithTheShippedLists)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    SetDebugSink([](const std::string&) {});
    TesterTest::ScopedCurrentFolder folder;
    for (const char* list : {"vhw.dat", "vhwb.dat"})
        folder.Write(list, ReadFile(std::string(JORL_SOURCE_DIR) + "/engine/display/" + list));
    std::string error;
    std::unique_ptr<SdlBackend> backend = SdlBackend::Create(error);
    ASSERT_TRUE(backend) << error;
    WindowParams params;
    params.proc = NoProc;
    params.clientWidth = 640;
    params.clientHeight = 480;
    const WindowHandle window = backend->CreateWindow(params);
    ASSERT_NE(window, kNoWindow);

    const std::string description = std::string("sdl ") + SdlTestPixels::RendererName(*backend, window);
    ASSERT_EQ(description, "sdl software");
    for (bool chosen : {false, true}) {
        for (EmulatedDepth depth : {EmulatedDepth::None, EmulatedDepth::Rgb565}) {
            SCOPED_TRACE(testing::Message() << chosen << int(depth));
            TesterTest::TesterHost host(*backend, {.emulatedDepth = depth, .software3D = chosen});
            D3DTester tester(&host);
            tester.SetVidMemoryConstraints(6, 14);
            tester.RunTest(window, nullptr);
            EXPECT_EQ(tester.mDescription, description);
            EXPECT_EQ(tester.GetFailureReason(), chosen ? "" : "No 3-D hardware: sdl software draws in software");
            EXPECT_EQ(tester.GetWarning(), "");
            EXPECT_TRUE(tester.IsFresh());
            EXPECT_TRUE(host.Store().ReadValue("SOFTWARE\\Test3D", "DisplayGUID"));
        }
    }
    backend->DestroyWindow(window);
    SetDebugSink({});
}

} // namespace
