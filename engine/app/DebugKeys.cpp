// The developer keys, the video statistics, the frame-rate, mouse-position
// and demo-clock overlays, and the idle pause that lets the system screen
// saver start over a windowed game.
#include "engine/app/AppBase.h"

#include "engine/app/ModVal.h"
#include "engine/display/DDImage.h"
#include "engine/display/TexturePieceGrid.h"
#include "engine/font/Font.h"
#include "engine/font/SysFont.h"
#include "engine/image/Graphics.h"
#include "engine/platform/window/MessageBox.h"
#include "engine/platform/system/Time.h"
#include "engine/platform/window/VirtualKeys.h"
#include "engine/sound/SoundManager.h"
#include "engine/util/Format.h"
#include "engine/util/Profiler.h"
#include "engine/util/StringUtil.h"
#include "engine/widget/WidgetManager.h"

#include <algorithm>
#include <vector>

namespace Jorl {

namespace {

using namespace Platform;

// The overlays' clock; the code below counts its ticks as milliseconds and subtracts them
// unsigned, so a counter wrap still gives the right gap.
uint32_t Now() { return GetMultimediaTime(); }

std::string KiloBytes(int64_t bytes) { return WStringToString(FormatThousands(int(bytes / 1024))); }

} // namespace

// Modifiers come from the widget manager's key table. The result is true only for F8, F10 and F11;
// Alt+R, F2, F3 and any other key give false.
bool JorlAppBase::DebugKeyDown(int key)
{
    const bool shift = mWidgetManager->mKeyDown[VK_SHIFT];
    const bool ctrl = mWidgetManager->mKeyDown[VK_CONTROL];
    const bool alt = mWidgetManager->mKeyDown[VK_MENU];

    if (key == 'R' && alt) {
        // A failed re-read showed a box, which took the keys' releases.
        if (!ReparseModVals())
            std::fill(std::begin(mWidgetManager->mKeyDown), std::end(mWidgetManager->mKeyDown), false);
        return false;
    }
    switch (uint32_t(key)) {
    case VK_F2:
        // F2 toggles the profiler; stopping shows the results in a box, and the frame timing is
        // reset after it closes so the time it stayed open is not caught up.
        if (ProfilerIsEnabled()) {
            ProfilerStop();
            ShowMessageBoxNarrow(ProfilerGetResults(), "Perf Results", MB_OK);
            ResetFrameTiming(false);
        } else {
            ResetFrameTiming(false);
            ProfilerStart(false);
        }
        return false;
    case VK_F3:
        if (shift) {
            mShowFps = true;
            mFpsOverlayKind = (mFpsOverlayKind + 1) % 2;
        } else {
            mShowFps = !mShowFps;
        }
        mWidgetManager->MarkAllDirty();
        // On showing, mFpsRestart makes the next DrawFpsOverlay print 0 at once and start a fresh
        // count from now.
        if (mShowFps) {
            mFpsTimerStart = Now();
            mFpsFrameCount = 0;
            mFpsValue = 0;
            mFpsRestart = true;
        }
        return false;
    case VK_F8:
        if (shift) {
            Set3DAcceleration(!Is3DAccelerated(), true);
            ShowMessageBoxNarrow(FormatString("3D-Mode: %s", Is3DAccelerated() ? "ON" : "OFF"), "Mode Switch", MB_OK);
        } else {
            ShowVideoStats();
        }
        return true;
    case VK_F10:
        if (ctrl) {
            // Ctrl+F10 swaps the speed factor between 0.25 and 1.0, any other value going to 0.25;
            // Shift+F10 sets mStepMode to 0 and resets timing; plain F10 sets it to 1. Ctrl wins
            // over Shift.
            mSpeedFactor = mSpeedFactor == 0.25 ? 1.0 : 0.25;
        } else if (shift) {
            mStepMode = 0;
            ResetFrameTiming(false);
        } else {
            mStepMode = 1;
        }
        return true;
    case VK_F11:
        if (shift)
            DumpImages();
        else
            TakeScreenshot();
        return true;
    default:
        return false;
    }
}

void JorlAppBase::ShowVideoStats()
{
    // The layer does not tell how much memory the graphics card has.
    int64_t totalVideo = 0;
    int64_t freeVideo = 0;

    // One row per listed format; a grid in another format adds to textureTotal but to no row, so
    // the rows need not sum to it.
    struct FormatCount {
        TextureFormat format;
        const char* name;
        int count = 0;
        int64_t bytes = 0;
    };
    FormatCount formats[] = {{TEXTUREFORMAT_A8R8G8B8, "A8R8G8B8"},
                             {TEXTUREFORMAT_A4R4G4B4, "A4R4G4B4"},
                             {TEXTUREFORMAT_R5G6B5, "R5G6B5"},
                             {TEXTUREFORMAT_P8, "Palette8"}};
    int64_t textureTotal = 0;
    size_t imageCount = 0;
    {
        // The display lock covers only the walk over the images; the text is built and the box
        // shown after it is released.
        SectionLock lock(DisplayLock());
        imageCount = mMemoryImages.size();
        for (MemoryImage* image : mMemoryImages) {
            TexturePieceGrid* grid = image->mTextureGrid;
            if (!grid)
                continue;
            textureTotal += grid->mTextureMemory;
            for (FormatCount& f : formats) {
                if (f.format == grid->mFormat) {
                    ++f.count;
                    f.bytes += grid->mTextureMemory;
                }
            }
        }
    }

    const char* support = Is3DTestClean() ? "Recommended" : Is3DTestPassed() ? "Supported" : "Unsupported";
    std::string text = FormatString("3D-Mode is %s (3D is %s on this system)\r\n\r\n",
                                    Is3DAccelerated() ? "On" : "Off", support);
    text += FormatString("Num Images: %d\r\n", int(imageCount));
    text += FormatString("Num Sounds: %d\r\n", mSoundManager ? mSoundManager->CountLoadedSounds() : 0);
    text += FormatString("Video Memory: %s/%s KB\r\n", KiloBytes(totalVideo - freeVideo).c_str(),
                         KiloBytes(totalVideo).c_str());
    text += FormatString("Texture Memory: %s KB\r\n", KiloBytes(textureTotal).c_str());
    for (const FormatCount& f : formats)
        text += FormatString("%s: %d - %s KB\r\n", f.name, f.count, KiloBytes(f.bytes).c_str());
    ShowMessageBoxNarrow(text, "Video Stats", MB_OK);
}

// mOverlayFont, when set, serves all; otherwise overlays 0, 1 and every other index each keep
// their own static font, built on first use.
Font* JorlAppBase::OverlayFont(int overlay)
{
    if (mOverlayFont)
        return mOverlayFont;
    auto make = [this] { return SysFont(this, "Tahoma", 8, SysFont::kAnsiCharset, false, false, false); };
    switch (overlay) {
    case 0: {
        static SysFont font = make();
        return &font;
    }
    case 1: {
        static SysFont font = make();
        return &font;
    }
    default: {
        static SysFont font = make();
        return &font;
    }
    }
}

Font* JorlAppBase::DemoDialogFont()
{
    if (mOverlayFont)
        return mOverlayFont;
    static SysFont font(this, "Tahoma", 8, SysFont::kAnsiCharset, false, false, false);
    return &font;
}

// Fifty pixels wide and four taller than the font, without alpha. The caller owns it;
// DeleteOverlays frees the two kept by the app.
DDImage* JorlAppBase::MakeOverlayImage(Font* font)
{
    DDImage* image = NewScreenImage();
    image->CreateEmpty(50, font->GetHeight() + 4);
    image->SetAlphaMode(false, false);
    image->SetDynamic(true);
    return image;
}

namespace {

void DrawOverlayText(DDImage* image, Font* font, const std::string& text)
{
    Graphics g(image);
    g.SetColor(Color(0, 0, 0, 255));
    g.FillRect(0, 0, image->mWidth, image->mHeight);
    g.SetFont(font);
    g.SetColor(Color(255, 255, 255, 255));
    g.DrawString(StringToWString(text), 2, font->GetAscent());
}

} // namespace

// Every call counts a frame. The value and image change only after 1000 ms or right after a
// restart; in between the image keeps its last text.
void JorlAppBase::DrawFpsOverlay()
{
    if (!mFpsImage)
        mFpsImage = MakeOverlayImage(OverlayFont(0));
    ++mFpsFrameCount;
    uint32_t now = Now();
    uint32_t elapsed = now - mFpsTimerStart;
    if (elapsed < 1000 && !mFpsRestart)
        return;
    if (mFpsRestart) {
        mFpsValue = 0;
        mFpsRestart = false;
    } else {
        // Rounded to the nearest whole rate; elapsed is at least 1000 here. For 121 frames in 2000
        // ms: (121000 + 1000) / 2000 = 61.
        mFpsValue = int((int64_t(mFpsFrameCount) * 1000 + elapsed / 2) / elapsed);
    }
    mFpsTimerStart = now;
    mFpsFrameCount = 0;
    DrawOverlayText(mFpsImage, OverlayFont(0), FormatString("FPS: %d", mFpsValue));
}

// Shares mFpsImage with the frame-rate overlay, so the corner shows whichever was written last, in
// an image sized by the font of the call that created it.
void JorlAppBase::DrawMousePosOverlay(int x, int y)
{
    if (!mFpsImage)
        mFpsImage = MakeOverlayImage(OverlayFont(1));
    DrawOverlayText(mFpsImage, OverlayFont(1), FormatString("%d,%d", x, y));
}

void JorlAppBase::DrawDemoClockOverlay()
{
    if (!mDemo.mClockImage)
        mDemo.mClockImage = MakeOverlayImage(OverlayFont(2));
    uint32_t now = Now();
    // Redrawn at most once a period, which slower play stretches: a speed factor of 0.25 gives
    // 4000 ms, and one of zero or below counts as 1.
    double period = 1000.0 / (mSpeedFactor > 0 ? mSpeedFactor : 1.0);
    if (mDemo.mClockDrawn && double(now - mDemo.mClockLastDraw) < period)
        return;
    mDemo.mClockDrawn = true;
    mDemo.mClockLastDraw = now;
    // Updates left to the end, clamped at zero, at mFrameTime ms each: length 6000, update 1500
    // and frame time 10 give 45 s, shown as 00:00:45.
    int64_t seconds = std::max<int64_t>(int64_t(mDemo.mLength) - mUpdateCount, 0) * mFrameTime / 1000;
    DrawOverlayText(mDemo.mClockImage, OverlayFont(2),
                    FormatString("%02d:%02d:%02d", int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60)));
}

void JorlAppBase::DrawOverlays()
{
    Image* screen = mWidgetManager ? mWidgetManager->mScreenImage : nullptr;
    if (!screen || !mFpsImage)
        return;
    // Over the frame: the next one draws whole again.
    mWidgetManager->ScreenDrawnElsewhere();
    Graphics g(screen);
    // Bottom-right, 10 pixels in from both edges; the clock sits above with a 5-pixel gap.
    int x = mWidth - mFpsImage->mWidth - 10;
    int y = mHeight - mFpsImage->mHeight - 10;
    g.DrawImage(mFpsImage, x, y);
    if (mDemo.mPlaying && mDemo.mClockImage) {
        g.DrawImage(mDemo.mClockImage, mWidth - mDemo.mClockImage->mWidth - 10,
                    mHeight - mFpsImage->mHeight - mDemo.mClockImage->mHeight - 15);
    }
}

void JorlAppBase::DeleteOverlays()
{
    delete mFpsImage;
    mFpsImage = nullptr;
    delete mDemo.mClockImage;
    mDemo.mClockImage = nullptr;
}

void JorlAppBase::CheckScreenSaverIdle(uint32_t now)
{
    if (mScreenSaverMode || !mWindowIsWindowed)
        return;
    // Settings are read at once and then every 10000 ms; a failed read counts as disabled. The
    // limit is (timeout - 2, at least 1) times 1000: 60 gives 58000.
    if (!mScreenSaverReadOnce || now - mScreenSaverReadTime >= 10000) {
        mScreenSaverReadOnce = true;
        mScreenSaverReadTime = now;
        int timeout = 0;
        bool enabled = false;
        if (!mBackend->GetScreenSaverTimeout(timeout, enabled))
            enabled = false;
        mScreenSaverEnabled = enabled;
        mIdleLimit = std::max(timeout - 2, 1) * 1000;
        if (!enabled)
            gIdle = false;
    }
    uint32_t systemInput = mBackend->LastInputTime();
    // A nonzero system input time is taken when it is earlier than now by signed difference;
    // otherwise now is used.
    if (systemInput != 0)
        mLastInputTime = int32_t(systemInput - now) < 0 ? systemInput : now;
    if (!mScreenSaverEnabled)
        return;
    int idle = int(now - mLastInputTime);
    // Idleness starts only past the limit and ends only when the saver is not running and input is
    // newer than the limit; waking redraws the whole screen.
    if (gIdle) {
        if (!mBackend->IsScreenSaverRunning() && idle < mIdleLimit) {
            gIdle = false;
            mWidgetManager->MarkAllDirty();
        }
    } else if (idle > mIdleLimit) {
        gIdle = true;
    }
}

} // namespace Jorl
