#pragma once
// The 3-D capability test: decides whether the display adapter can run the
// 3-D drawing path. An adapter that draws in software fails at once, as one
// without 3-D hardware (unless the display options allow 3-D in software).
// Otherwise it checks the video memory, matches the adapter's description
// against the video-card lists "vhwb.dat" (refused) and "vhw.dat"
// (accepted) in the current folder, makes a small 3-D device on a 100 x 100
// render target and draws and reads back five test pictures (four blend
// modes and a clipping case).
//
// The verdict is a failure reason (3-D must not be used) and a warning (3-D
// works but is doubtful), plus whether it was made now or taken from the
// cache of an earlier run in the settings store ("SOFTWARE\\<key>\\Test3D").
// It passes through demo recording and playback, so a replay sees the
// verdict of the recorded run.
//
// Runs on the main thread inside the display's start, under the display lock.
#include "engine/display/D3DTestImage.h"
#include "engine/platform/video/Adapter.h"
#include "engine/platform/video/RenderDevice.h"
#include "engine/platform/system/ResultCodes.h"
#include "engine/platform/window/Window.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace Jorl {

namespace Platform {
class DiskFile;
class DisplaySurfaces;
class SettingsStore;
}
class DisplayHost;

class D3DTester {
public:
    class TestException : public std::exception {
    public:
        explicit TestException(std::string message) : mMessage(std::move(message)) {}
        const char* what() const noexcept override { return mMessage.c_str(); }
        std::string mMessage;
    };

    // Version of the cached verdict's layout.
    static constexpr uint32_t kCacheVersion = 2;
    static constexpr int kTargetSize = 100;

    explicit D3DTester(DisplayHost* application);
    virtual ~D3DTester();
    D3DTester(const D3DTester&) = delete;
    D3DTester& operator=(const D3DTester&) = delete;

    // Nothing for a success code; a failure throws "DXError - <operation>: <name>".
    static void CheckDX(Platform::Result result, const char* operation);

    void SetVidMemoryConstraints(unsigned minimumMB, unsigned recommendedMB);
    // The whole test on the window, with the display's object or, when null,
    // one of its own. Afterwards the failure reason, warning and fresh hold.
    void RunTest(Platform::WindowHandle window, Platform::DisplaySurfaces* directDraw);

    const std::string& GetFailureReason() const { return mFailureReason; }
    const std::string& GetWarning() const { return mWarning; }
    bool IsFresh() const { return mFresh; }
    // No failure; neither failure nor warning.
    bool Passed() const { return mFailureReason.empty(); }
    bool PassedCleanly() const { return mFailureReason.empty() && mWarning.empty(); }

    // The cache key: "SOFTWARE\\<registry key>\\Test3D".
    static std::string CacheKeyPath(const std::string& registryKey);
    // Whether a line of the list (white space trimmed, blank lines skipped,
    // lines read in pieces of 3999 bytes) occurs in the description, case
    // ignored.
    static bool FindCardInList(Platform::DiskFile& file, const std::string& description);

    // Steps of the run, in the order they are taken.
    bool Init(Platform::WindowHandle window, Platform::DisplaySurfaces* directDraw);
    bool ReadCachedResults();
    void WriteCachedResults();
    bool IsSupportedCard(const std::string& description);
    bool RunBlendTests();
    bool TestAlphaBlend();
    bool TestAdditiveBlend();
    bool TestAlphaAddBlend();
    bool TestAlphaModulatedBlend();
    bool TestClipping();
    void CopyRenderTarget();
    void Cleanup();
    bool Fail(const std::string& reason);
    bool Warn(const std::string& warning);

    // What the run found out.
    uint8_t mDisplayGuid[16] = {};
    std::string mDriverName;
    std::string mDescription;
    int mDriverYear = 0;
    unsigned mMinVidMemory = 0;
    unsigned mRecVidMemory = 0;
    bool mUseCache = true;
    bool mWriteResults = false;

private:
    // One draw of a 64 x 64 picture filled with a colour.
    struct Draw {
        uint32_t fill;
        uint32_t vertexColor;
    };
    bool RunTestScene(Platform::BlendMode blend, const char* blendOperation, const Draw* draws, int drawCount,
                      bool stripes);
    bool CheckBlendResult(uint32_t expected, const char* failure, const char* warning);
    bool CacheValueExists(const char* name);

    DisplayHost* mApplication;
    Platform::DisplaySurfaces* mDirectDraw = nullptr;
    std::unique_ptr<Platform::DisplaySurfaces> mOwnDirectDraw;
    std::unique_ptr<Platform::RenderDevice> mDevice;
    std::unique_ptr<Platform::DeviceTexture> mTexture1;
    std::unique_ptr<Platform::DeviceTexture> mTexture2;
    // The store and key path of the cache while the run has it open.
    Platform::SettingsStore* mCacheStore = nullptr;
    std::optional<std::string> mCacheKey;
    D3DTestImage mReadBack;
    std::string mFailureReason;
    std::string mWarning;
    bool mFresh = false;
};

} // namespace Jorl
