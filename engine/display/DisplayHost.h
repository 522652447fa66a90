#pragma once
// What the display device needs of the application that owns it, besides
// the image registry: the display driver, the canvas it draws, the
// full-screen depth and the flags that steer presentation. The application
// base implements this interface and hands itself to the DDInterface it
// creates.
#include "engine/image/ImageRegistry.h"
#include "engine/util/Ratio.h"

namespace Jorl {

namespace Platform {
class DisplayDriver;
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

protected:
    ~DisplayHost() = default;
};

// The display of the published application (GetImageRegistry) when it is a
// DisplayHost; null otherwise.
DDInterface* GetApplicationDisplay();

} // namespace Jorl
