#pragma once
// The engine's display device: the screen of the main window as surfaces of
// the display layer. It starts the display windowed (the frame copied into
// the window) or full screen (a display mode of its own and a flipping
// primary with one back buffer), owns the draw surface that the game draws
// into with the screen image over it, presents each frame, keeps the
// software cursor and the pixel-format facts the software drawing routines
// read. Its recursive lock, the display lock, is the lock the engine's
// threads share for the display, its surfaces and the image lists.
#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "engine/draw/PixelViews.h"
#include "engine/image/NativeDisplay.h"
#include "engine/platform/video/DisplaySurfaces.h"
#include "engine/platform/window/Messages.h"
#include "engine/util/CriticalSection.h"
#include "engine/util/Geometry.h"
#include "engine/util/Ratio.h"

namespace Jorl {

class D3DInterface;
class D3DTester;
class DDImage;
class DisplayHost;
class Image;
class MemoryImage;

class DDInterface : public NativeDisplay {
public:
    // What Init answers.
    enum Result {
        RESULT_OK = 0,
        RESULT_FAIL = 1,              // a clipper could not be made
        RESULT_DD_CREATE_FAIL = 2,    // the display object could not be made
        RESULT_SURFACE_FAIL = 3,      // a surface could not be made or attached
        RESULT_EXCLUSIVE_FAIL = 4,    // exclusive full-screen access refused
        RESULT_DISPCHANGE_FAIL = 5,   // the display mode could not be set
        RESULT_INVALID_COLORDEPTH = 6, // the desktop or primary is neither 16 nor 32 bits
        RESULT_UNKNOWN = 7,           // the 3-D device did not start
    };

    DisplayHost* mApplication;
    D3DInterface* m3DDevice;         // owned
    D3DTester* m3DTester = nullptr;  // the 3-D capability test, once it has run; owned
    bool m3DOn = false;
    // The last Init ran the 3-D test and its verdict was made now rather
    // than taken from the cache.
    bool mNew3DTestResults = false;
    CriticalSection mDisplayLock;
    std::atomic<bool> mPresenting{false}; // read by the cursor thread without the lock
    std::unique_ptr<Platform::DisplaySurfaces> mDirectDraw;
    Platform::SurfacePtr mPrimarySurface;
    Platform::SurfacePtr mSecondSurface; // full-screen back buffer, or the windowed video-memory draw surface
    Platform::SurfacePtr mDrawSurface;
    int mDrawWidth = 0;
    int mDrawHeight = 0;
    Ratio mDrawAspect;
    int mDesktopWidth = 0;
    int mDesktopHeight = 0;
    Ratio mDesktopAspect;
    bool mAspectCorrected = false;
    int mDisplayWidth = 0;
    int mDisplayHeight = 0;
    Ratio mDisplayAspect;
    Rect mPresentationRect;
    int mFullScreenBitDepth = 32;
    uint32_t mRefreshRate = 60;
    uint32_t mMillisecondsPerRefresh = 1000 / 60;
    // 2 x max + 1 entries per channel (max = the channel's largest value):
    // a sum of two channel values indexes them directly and saturates.
    std::vector<int> mRedClampTable;
    std::vector<int> mGreenClampTable;
    std::vector<int> mBlueClampTable;
    // 256 entries per channel: entry v is v x mask / 255 & mask.
    std::vector<uint32_t> mRedChannelTable;
    std::vector<uint32_t> mGreenChannelTable;
    std::vector<uint32_t> mBlueChannelTable;
    bool mInitialised = false;
    Platform::WindowHandle mWindow = Platform::kNoWindow;
    bool mWindowed = true;
    DDImage* mScreenImage = nullptr; // owned
    std::set<DDImage*> mImageSet;
    bool mDrawInVideoMemory = false;
    int mCursorAreaWidth = 450;
    int mCursorAreaHeight = 128;
    // Software cursor: the position the cursor thread writes (packed so the
    // pair is read whole), where it was last drawn, its picture (not owned)
    // and whether it is on the screen.
    std::atomic<uint64_t> mCursorPosition{0};
    int mPreviousCursorX = 0;
    int mPreviousCursorY = 0;
    Image* mCursorImage = nullptr;
    bool mCursorDrawn = false;
    // The window shows the draw surface's last frame, which the primary's
    // pixels do not hold (a windowed present without a cursor picture).
    bool mPrimaryBehind = false;
    // The last present succeeded and nothing went over the frame in the
    // window since (set again by each present; cleared by a new start, a
    // change of the cursor picture or of where the game draws).
    bool mWindowHoldsFrame = false;
    Platform::SurfacePtr mOldCursorAreaSurface;
    Platform::SurfacePtr mNewCursorAreaSurface;
    DDImage* mOldCursorAreaImage = nullptr; // owned
    DDImage* mNewCursorAreaImage = nullptr; // owned
    std::string mErrorText;
    // In 3-D mode a finished frame stays with the device and goes from it
    // to the window; the draw surface gets it only when someone reads the
    // screen (ReadBackFrame). Set when the device's frame is newer than the
    // draw surface.
    bool mFrameInDevice = false;

    explicit DDInterface(DisplayHost* application);
    ~DDInterface() override;
    DDInterface(const DDInterface&) = delete;
    DDInterface& operator=(const DDInterface&) = delete;

    // Starts or restarts the display on the window; a Result code.
    int Init(Platform::WindowHandle window, bool windowed);
    static std::string ResultName(int code);
    // False for a success code; for a failure stores "operation: ERROR_NAME"
    // as the error text and answers true.
    bool CheckResult(Platform::Result result, const char* operation);
    // Makes a surface in the primary's pixel format; a primary that is
    // neither 16 nor 32 bits refuses every surface with
    // DDERR_INVALIDPIXELFORMAT.
    Platform::Result CreateSurface(const Platform::SurfaceDesc& desc, Platform::SurfacePtr& out);
    void ClearSurface(Platform::Surface* surface);
    // Runs the 3-D capability test once when the application asks for it
    // and sets 3-D on or off from its verdict; true when it ran.
    bool Run3DTest(Platform::WindowHandle window);
    void SetDrawInVideoMemory(bool on);
    DDImage* GetScreenImage() { return mScreenImage; }
    // Bit counts, shifts and clamp tables as the additive drawing routines
    // take them.
    Draw::DisplayChannels GetChannels() const;
    void AddDDImage(DDImage* image);
    void RemoveDDImage(DDImage* image);
    void ReleaseImageTextures(MemoryImage* image);
    // Releases every surface, image and the display object; keeps the 3-D
    // tester, the clamp tables and the image set.
    void Cleanup();

    // Presentation and software cursor.
    // Shows the frame; `rect` (draw-buffer coordinates) limits the copy.
    // `parts`, when given, are the pieces of `rect` where the frame differs
    // from the one shown before (a frame drawn in parts): only they are
    // copied and shown, with the cursor's old and new places. An empty
    // `rect` says nothing was drawn since the last present: a window that
    // holds that frame is shown it again without a copy, else the frame
    // goes whole.
    bool Redraw(const Rect* rect, std::span<const Rect> parts = {});
    // In 3-D mode, brings the device's last finished frame into the draw
    // surface when it is newer there, for whoever reads the screen
    // (screenshots, the run probe, the software cursor); the only read-back
    // of a frame. Nothing otherwise. Holds the display lock.
    void ReadBackFrame();
    // Presents wait for the display's vertical blank (on) or not; false
    // when the window system cannot make them wait.
    bool SetPresentVSync(bool on);
    // True when the picture differs from the one set before.
    bool SetCursorImage(Image* image);
    // The cursor thread's report of the mouse position (client coordinates).
    void MoveCursor(int x, int y);
    // Only stores the position for the next present to draw the cursor at.
    void StoreCursorPosition(int x, int y);
    int GetCursorX() const;
    int GetCursorY() const;
    // Where the cursor was last drawn (or would have been without a picture).
    Point GetPreviousCursorPosition();
    void DrawCursor(Platform::Surface* surface, bool screenCoordinates);
    void RestoreCursorArea(Platform::Surface* surface, bool screenCoordinates);
    void MoveCursorArea(Platform::Surface* surface, bool screenCoordinates, int x, int y);

private:
    // Redraw's copy and present of a frame that changed, or of a whole one.
    bool PresentFrame(const Rect* rect, std::span<const Rect> parts);
    // Shows the window the frame it holds again.
    bool ShowFrameAgain();
    void RememberCursorPosition(int x, int y);
    int InitSurfaces(bool windowed);

    // Where the cursor was drawn on the surface, for restoring it.
    Platform::WinRect mCursorDrawnRect;
    // Full screen, where the back buffer may differ from the draw surface's
    // last frame (what the front showed before the last flip, and the
    // cursor on it); all of it when mBackStaleWhole.
    std::vector<Platform::WinRect> mBackStale;
    bool mBackStaleWhole = true;
};

// True when, at the last surface creation, the primary's blue mask was
// below its green mask and that below its red mask.
extern std::atomic<bool> gDisplayRGBOrdered;

} // namespace Jorl
