#pragma once
// What the display device needs of the application that owns it, besides
// the image registry: the display driver, the canvas it draws, the
// full-screen depth and the flags that steer presentation. The application
// base implements this interface and hands itself to the DDInterface it
// creates.
#include "engine/image/ImageRegistry.h"
#include "engine/util/Ratio.h"

#include <string>

namespace Jorl {

namespace Platform {
class DisplayDriver;
class SettingsStore;
}
class DDInterface;

class DisplayHost : public ImageRegistry {
public:
    // The display layer; null when it could not be loaded.
    virtual Platform::DisplayDriver* GetDisplayDriver() = 0;
    // The application's display device, null before it is made; images made
    // without a display join this one.
    virtual DDInterface* GetDisplay() = 0;
    // The canvas (1024 x 768 in this game).
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    // The aspect the canvas is meant for (4:3); only reported.
    virtual Ratio GetAspectRatio() = 0;
    // The depth asked of a full-screen display mode (32 by default).
    virtual int GetFullScreenBitDepth() = 0;
    // Page flipping in full screen; off leaves the frame copied to the screen.
    virtual bool IsPageFlipping() = 0;
    // A system window is shown over the full-screen display.
    virtual bool IsPopupOpen() = 0;
    // The display's refresh is unknown or out of range: the main loop stops
    // pacing by it.
    virtual void SetVSyncBroken() = 0;

    // The 3-D capability test. It runs on the display's first start when
    // either switch is on; a host that says nothing runs no test.
    virtual bool IsTest3DOn() { return false; }
    virtual bool IsAutoEnable3DOn() { return false; }
    // The video memory, in megabytes, that 3-D needs at least and that it
    // should have.
    virtual int GetMinVidMemory3D() { return 6; }
    virtual int GetRecVidMemory3D() { return 14; }
    // Where the test keeps its verdict: under "SOFTWARE\<registry key>\Test3D"
    // of the store. No store: no cache.
    virtual Platform::SettingsStore* GetSettingsStore() { return nullptr; }
    virtual std::string GetRegistryKey() { return std::string(); }
    // The test's verdict passes through demo recording and playback: a
    // recording keeps the values, a playback replaces them.
    virtual bool IsPlayingDemo() { return false; }
    virtual void DemoSyncString(std::string& /*text*/) {}
    virtual void DemoSyncBool(bool& /*value*/) {}
    // The test produced a verdict now rather than from its cache.
    virtual void OnNew3DTestResults() {}
    // Keeps a text in the application's settings layer under its registry
    // key ("a\\b" is the value b of the sub-key a); false when nothing was kept.
    virtual bool WriteSettingString(const std::string& /*name*/, const std::string& /*value*/) { return false; }

protected:
    ~DisplayHost() = default;
};

// The display of the published application (GetImageRegistry) when it is a
// DisplayHost; null otherwise.
DDInterface* GetApplicationDisplay();

} // namespace Jorl
