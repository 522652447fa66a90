// The application's view of the 3-D capability test: the display runs it
// on its first start, the verdict is kept in the user's settings file, and
// the application answers whether the test passed, and passed cleanly.
#include "TestApp.h"

#include "engine/display/D3DTester.h"
#include "engine/display/DDImage.h"
#include "engine/display/DDInterface.h"
#include "engine/platform/settings/SettingsStore.h"
#include "engine/widget/WidgetManager.h"

#include <gtest/gtest.h>

namespace Jorl {
namespace {

using namespace Platform;
using Testing::ScopedHomes;
using Testing::TestApp;

std::vector<uint32_t> Filled(uint32_t argb) { return std::vector<uint32_t>(100 * 100, argb); }

std::vector<std::vector<uint32_t>> ReadBacks(bool clipProblem)
{
    std::vector<uint32_t> stripes(100 * 100);
    for (size_t i = 0; i < stripes.size(); ++i)
        stripes[i] = (i % 100) & 1 ? 0xFFFFFFFFu : 0xFF000000u;
    return {Filled(0xFF7F007F), Filled(0xFF808080), Filled(0xFF808080), Filled(0xFF7F007F),
            clipProblem ? Filled(0xFF000000) : stripes};
}

// A headless application whose 3-D devices show the given read-backs and
// whose adapter is accepted without video-card lists (unless it draws in
// software).
void Prepare(TestApp& app, bool threeD, bool clipProblem, bool software = false)
{
    HeadlessPresenter& presenter = app.Headless().GetHeadlessPresenter();
    presenter.Enable3D(threeD);
    AdapterIdentifier adapter;
    adapter.description = "NVIDIA test adapter";
    AdapterGuidFromText(adapter.description, adapter.guid);
    adapter.software = software;
    presenter.SetAdapterIdentifier(adapter);
    presenter.SetNewDeviceHook([clipProblem](RecordingRenderDevice& device) {
        for (auto& picture : ReadBacks(clipProblem))
            device.QueueReadBack(picture);
    });
}

TEST(Test3DRecordTest, TheApplicationKnowsWhetherTheTestPassed)
{
    struct Case {
        const char* name;
        bool test3D;
        bool threeD;
        bool clipProblem;
        bool passed;
        bool clean;
    };
    const Case cases[] = {
        {"clean", true, true, false, true, true},
        {"warning", true, true, true, true, false},
        {"no 3-D", true, false, false, false, false},
        {"not asked for", false, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedHomes homes;
        TestApp app;
        app.mTest3D = c.test3D;
        Prepare(app, c.threeD, c.clipProblem);
        app.Init();
        EXPECT_EQ(app.Is3DTestPassed(), c.passed);
        EXPECT_EQ(app.Is3DTestClean(), c.clean);
        EXPECT_EQ(app.mDisplay->m3DTester != nullptr, c.test3D);
        EXPECT_EQ(app.mDisplay->mNew3DTestResults, c.test3D);
        FileSettingsStore file(homes.Path() + "/config/jorl/settings.dat");
        EXPECT_EQ(file.ReadValue("SOFTWARE\\Test3D", "Version").has_value(), c.test3D);
    }
}

TEST(Test3DRecordTest, ALaterRunTakesTheVerdictFromTheSettingsFile)
{
    ScopedHomes homes;
    {
        TestApp first;
        Prepare(first, true, false);
        first.Init();
        ASSERT_TRUE(first.Is3DTestClean());
    }
    TestApp second;
    Prepare(second, true, false);
    int devices = 0;
    second.Headless().GetHeadlessPresenter().SetNewDeviceHook([&](RecordingRenderDevice&) { ++devices; });
    second.mTest3D = true;
    second.Init();
    EXPECT_TRUE(second.Is3DTestClean());
    EXPECT_FALSE(second.mDisplay->mNew3DTestResults);
    EXPECT_FALSE(second.mDisplay->m3DTester->IsFresh());
    EXPECT_EQ(devices, 0) << "no test device for a cached verdict";
}

// Where the only adapter draws in software, the 3-D path asked for after
// the start (as the game asks, with the window it has or with a new one)
// leaves software drawing without a 3-D start made only to be thrown away:
// the display is not made again, or made once for the new window. A
// hardware adapter still gets its 3-D display.
TEST(Test3DRecordTest, ThreeDAskedForOnASoftwareAdapterMakesNoDisplayToThrowAway)
{
    struct Case {
        const char* name;
        bool software;
        bool newWindow;
    };
    const Case cases[] = {
        {"software, same window", true, false},
        {"software, new window", true, true},
        {"hardware, same window", false, false},
        {"hardware, new window", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedHomes homes;
        TestApp app;
        Prepare(app, true, false, c.software);
        app.Init();
        ASSERT_TRUE(app.mDisplay->mInitialised);
        EXPECT_EQ(app.Is3DTestPassed(), !c.software);
        EXPECT_FALSE(app.Is3DAccelerated()) << "nothing turns it on by itself";

        const int before = app.Driver().CallCount(DisplayOp::CreateSurface);
        app.SwitchScreenMode(c.newWindow ? !app.mWindowed : app.mWindowed, true, false);
        const int made = app.Driver().CallCount(DisplayOp::CreateSurface) - before;
        EXPECT_EQ(app.Is3DAccelerated(), !c.software);
        EXPECT_TRUE(app.mThreeDChanged);
        EXPECT_TRUE(app.mDisplay->mInitialised);
        EXPECT_EQ(app.mWidgetManager->mScreenImage, app.mDisplay->GetScreenImage());
        // What one start in this mode and drawing path makes.
        const int again = app.Driver().CallCount(DisplayOp::CreateSurface);
        app.ReapplyScreenMode();
        const int once = app.Driver().CallCount(DisplayOp::CreateSurface) - again;
        EXPECT_GT(once, 0);
        EXPECT_EQ(made, c.software && !c.newWindow ? 0 : once);
        EXPECT_EQ(app.Is3DAccelerated(), !c.software);
    }
}

// A failed 3-D device call is kept through the settings layer, under the
// application's registry key; without a key nothing is kept.
TEST(Test3DRecordTest, TheDevicesLastErrorIsStoredUnderTheRegistryKey)
{
    for (const std::string key : {"Company\\Game", ""}) {
        SCOPED_TRACE(key);
        ScopedHomes homes;
        TestApp app;
        app.mTest3D = false;
        app.mRegistryKey = key;
        app.Init();
        app.SwitchScreenMode(false, true, false); // this display has no 3-D device
        ASSERT_FALSE(app.Is3DAccelerated());
        std::string text;
        const std::string keyPath = key.empty() ? "SOFTWARE\\Test3D" : "SOFTWARE\\" + key + "\\Test3D";
        const bool stored = app.GetSettingsStore()->ReadString(keyPath, "RuntimeError", text);
        EXPECT_EQ(stored, !key.empty());
        if (stored) {
            EXPECT_EQ(text, "QueryInterface IID_IDirect3D7: DDERR_NO3D");
        }
    }
}

} // namespace
} // namespace Jorl
