// Display start-up, surfaces and the pixel-format facts.
#include "engine/display/DDInterface.h"

#include "engine/display/D3DInterface.h"
#include "engine/display/D3DTester.h"
#include "engine/display/DDImage.h"
#include "engine/display/DisplayHost.h"
#include "engine/image/Graphics.h"
#include "engine/util/DebugOutput.h"
#include "engine/util/DirectXErrors.h"
#include "engine/util/Format.h"

#include <algorithm>
#include <iterator>

namespace Jorl {

using namespace Platform;

// Set by CreateSurface from the primary's masks. It is true when blue lies below green below red,
// as with the 16-bit masks red 0xF800, green 0x07E0, blue 0x001F. The surface blit routines
// receive it as an argument.
std::atomic<bool> gDisplayRGBOrdered{false};

namespace {

// Whether aspect a is narrower than b, in the integer arithmetic the display
// always used. A ratio with a zero denominator (a desktop of unknown size)
// is never narrower nor wider.
bool Narrower(const Ratio& a, const Ratio& b)
{
    if (a.mDenominator == 0 || b.mDenominator == 0)
        return false;
    // Either test can decide after truncation. 4:3 against 16:9 gives 4 * 9 / 3 = 12 < 16, so
    // narrower. 16:9 against 4:3 gives 16 * 3 / 9 = 5, not below 4, and 16 is not below 4 * 9 / 3
    // = 12, so not narrower.
    return a.mNumerator * b.mDenominator / a.mDenominator < b.mNumerator ||
           a.mNumerator < b.mNumerator * a.mDenominator / b.mDenominator;
}

// Builds 2 * max + 1 entries, max being the channel's top value, each holding min(i, max). Five
// bits make 63 entries: 0 to 30 as they are and 31 to 62 all 31. Zero bits or a max above 0xFFFF
// give an empty table; the 31-bit test keeps the shift from overflowing.
std::vector<int> ClampTable(uint32_t bits)
{
    const int max = bits >= 31 ? 0x7FFFFFFF : (1 << bits) - 1;
    if (max <= 0 || max > 0xFFFF)
        return {};
    std::vector<int> table(size_t(2 * max + 1));
    for (int i = 0; i < int(table.size()); ++i)
        table[size_t(i)] = i < max ? i : max;
    return table;
}

// Scales an 8-bit value onto the channel's mask. With mask 0xF800, 255 gives 0xF800, and 128 gives
// 128 * 0xF800 / 255 = 0x7C7C, masked to 0x7800, which is 15 of 31.
std::vector<uint32_t> ChannelTable(uint32_t mask)
{
    std::vector<uint32_t> table(256);
    for (uint32_t v = 0; v < 256; ++v)
        table[v] = v * mask / 255 & mask; // unsigned 32-bit, as the routines compute
    return table;
}

void SendSize(const wchar_t* format, int width, int height, const Ratio& aspect)
{
    OutputDebugFormat(format, uint32_t(width), uint32_t(height), aspect.mNumerator, aspect.mDenominator);
}

} // namespace

// The 3-D device is made with the display and owned by it until the destructor; the tester is made
// later, on demand.
DDInterface::DDInterface(DisplayHost* application)
    : mApplication(application), m3DDevice(new D3DInterface())
{
    // The drawing context asks the display which image is its 3-D draw target.
    SetDrawTargetTest(&DDImage::Is3DDrawTargetImage);
}

// Cleanup runs before the device is deleted because it calls m3DDevice->Cleanup.
DDInterface::~DDInterface()
{
    mRedClampTable.clear();
    mGreenClampTable.clear();
    mBlueClampTable.clear();
    Cleanup();
    delete m3DDevice;
    m3DDevice = nullptr;
    delete m3DTester;
    m3DTester = nullptr;
    SectionLock lock(mDisplayLock);
    // Images that outlive the display forget it rather than reach a dead one.
    for (DDImage* image : mImageSet)
        image->mDisplay = nullptr;
    mImageSet.clear();
}

// The channel infos point into this display's clamp tables. They stay valid only until Init
// rebuilds the tables or the destructor clears them; an empty table is passed with size 0.
Draw::DisplayChannels DDInterface::GetChannels() const
{
    auto info = [](uint32_t bits, uint32_t shift, const std::vector<int>& clamp) {
        // ClampTable makes every table min(i, max).
        return Draw::ChannelInfo{bits, shift, clamp.data(), int(clamp.size()), true};
    };
    return Draw::DisplayChannels{info(mRedBits, mRedShift, mRedClampTable),
                                 info(mGreenBits, mGreenShift, mGreenClampTable),
                                 info(mBlueBits, mBlueShift, mBlueClampTable)};
}

// Names the RESULT codes by their value, 0 to 6 in list order; any other value, negative included,
// is RESULT_UNKNOWN.
std::string DDInterface::ResultName(int code)
{
    static const char* const kNames[] = {
        "RESULT_OK",           "RESULT_FAIL",           "RESULT_DD_CREATE_FAIL",     "RESULT_SURFACE_FAIL",
        "RESULT_EXCLUSIVE_FAIL", "RESULT_DISPCHANGE_FAIL", "RESULT_INVALID_COLORDEPTH",
    };
    if (code < 0 || code >= int(std::size(kNames)))
        return "RESULT_UNKNOWN";
    return kNames[code];
}

// True means the call failed, and mErrorText then holds the operation and the error name. A
// success leaves mErrorText as it was.
bool DDInterface::CheckResult(Platform::Result result, const char* operation)
{
    if (!Failed(result))
        return false;
    mErrorText = FormatString("%s: %s", operation, GetDirectXErrorName(result).c_str());
    return true;
}

// Holds mDisplayLock throughout, while Cleanup and CreateSurface lock it again, so the lock has to
// admit the same thread twice. Each failure returns its RESULT code with mInitialised still false.
int DDInterface::Init(WindowHandle window, bool windowed)
{
    SectionLock lock(mDisplayLock);
    mInitialised = false;
    Cleanup();

    DisplayDriver* driver = mApplication ? mApplication->GetDisplayDriver() : nullptr;
    // Without a host or a driver, the create result is DDERR_NODIRECTDRAWSUPPORT, reported as
    // RESULT_DD_CREATE_FAIL.
    const Platform::Result created = driver ? driver->DirectDrawCreate(mDirectDraw) : DDERR_NODIRECTDRAWSUPPORT;
    if (CheckResult(created, "DirectDrawCreateEx"))
        return RESULT_DD_CREATE_FAIL;

    mNew3DTestResults = false;
    // The 3-D test comes before the surfaces because it may switch m3DOn, which InitSurfaces reads
    // for the surface caps and the aspect correction.
    if (Run3DTest(window) && m3DTester->IsFresh()) {
        mNew3DTestResults = true;
        mApplication->OnNew3DTestResults();
    }

    mWindow = window;
    mDrawWidth = mApplication->GetWidth();
    mDrawHeight = mApplication->GetHeight();
    mDrawAspect.Set(mDrawWidth, mDrawHeight);
    const DisplayMode desktop = mDirectDraw->GetDesktopMode();
    mDesktopWidth = desktop.width;
    mDesktopHeight = desktop.height;
    mDesktopAspect.Set(mDesktopWidth, mDesktopHeight);
    // The display starts at the draw size; only a full-screen aspect correction in InitSurfaces
    // changes it.
    mDisplayWidth = mDrawWidth;
    mDisplayHeight = mDrawHeight;
    mDisplayAspect = mDrawAspect;
    mPresentationRect = Rect(0, 0, mDrawWidth, mDrawHeight);
    // A correction of an earlier full-screen start does not carry over.
    mAspectCorrected = false;
    mFullScreenBitDepth = mApplication->GetFullScreenBitDepth();
    mWindowed = windowed;
    mCursorDrawn = false;
    mPrimaryBehind = false;
    mWindowHoldsFrame = false;
    mBackStaleWhole = true;
    SendSize(L"Application requests %4lu x %4lu [%2d:%2d]\n", mDrawWidth, mDrawHeight, mDrawAspect);

    if (const int code = InitSurfaces(windowed); code != RESULT_OK)
        return code;

    SendSize(L"Draw buffer is       %4lu x %4lu [%2d:%2d]\n", mDrawWidth, mDrawHeight, mDrawAspect);

    uint32_t hz = 0;
    const bool known = !Failed(mDirectDraw->GetMonitorFrequency(hz));
    // Unknown or out-of-range rates are replaced and vsync is marked broken: 120 Hz becomes 100,
    // and 50 Hz or an unknown rate becomes 60. A rate of 75 Hz stays, giving 1000 / 75 = 13 ms per
    // refresh.
    if (!known || hz < 60 || hz > 100) {
        mRefreshRate = (known && hz > 100) ? 100 : 60;
        mApplication->SetVSyncBroken();
    } else {
        mRefreshRate = hz;
    }
    mMillisecondsPerRefresh = 1000 / mRefreshRate;

    // Two system-memory surfaces of the cursor area size, each wrapped by a DDImage without alpha.
    SurfaceDesc desc;
    desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    desc.width = mCursorAreaWidth;
    desc.height = mCursorAreaHeight;
    if (CheckResult(CreateSurface(desc, mOldCursorAreaSurface), "CreateSurface OldCursorArea"))
        return RESULT_SURFACE_FAIL;
    if (CheckResult(CreateSurface(desc, mNewCursorAreaSurface), "CreateSurface NewCursorArea"))
        return RESULT_SURFACE_FAIL;
    mOldCursorAreaImage = new DDImage(this);
    mOldCursorAreaImage->AttachSurface(mOldCursorAreaSurface);
    mOldCursorAreaImage->SetAlphaMode(false, false);
    mNewCursorAreaImage = new DDImage(this);
    mNewCursorAreaImage->AttachSurface(mNewCursorAreaSurface);
    mNewCursorAreaImage->SetAlphaMode(false, false);

    if (mPrimarySurface) {
        SurfaceDesc primary;
        mPrimarySurface->GetSurfaceDesc(primary);
        // The depth is checked again here before the channel bits and tables are taken from the
        // primary.
        if (primary.format.bitsPerPixel != 16 && primary.format.bitsPerPixel != 32)
            return RESULT_INVALID_COLORDEPTH;
        SetPixelFormat(primary.format.bitsPerPixel, primary.format.redMask, primary.format.greenMask,
                       primary.format.blueMask);
        mRedClampTable = ClampTable(mRedBits);
        mGreenClampTable = ClampTable(mGreenBits);
        mBlueClampTable = ClampTable(mBlueBits);
        mRedChannelTable = ChannelTable(mRedMask);
        mGreenChannelTable = ChannelTable(mGreenMask);
        mBlueChannelTable = ChannelTable(mBlueMask);
    }

    // Made after the surfaces, since it attaches the screen image to the draw surface or the
    // second surface.
    SetDrawInVideoMemory(mDrawInVideoMemory);

    // The device starts last, with the screen image in place; a failure here leaves mInitialised
    // false.
    if (m3DOn && !m3DDevice->Init(this)) {
        mErrorText = "3D init error: " + D3DInterface::GetLastErrorText();
        return RESULT_UNKNOWN;
    }
    mInitialised = true;
    return RESULT_OK;
}

int DDInterface::InitSurfaces(bool windowed)
{
    // In 3-D mode the draw surface is a video-memory 3-D device target; otherwise it is in system
    // memory.
    const uint32_t caps3D = m3DOn ? DDSCAPS_3DDEVICE : 0;
    SurfaceDesc draw;
    draw.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    draw.width = mDrawWidth;
    draw.height = mDrawHeight;
    draw.caps = m3DOn ? (DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY | DDSCAPS_3DDEVICE)
                      : (DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
    std::shared_ptr<Clipper> clipper;

    if (windowed) {
        OutputDebugFormat(L"Hack aspect is                   [%2d:%2d]\n", mApplication->GetAspectRatio().mNumerator,
                          mApplication->GetAspectRatio().mDenominator);
        SendSize(L"Window is            %4lu x %4lu [%2d:%2d]\n", mDisplayWidth, mDisplayHeight, mDisplayAspect);
        mDirectDraw->SetCooperativeLevel(mWindow, DDSCL_NORMAL);

        SurfaceDesc primary;
        primary.flags = DDSD_CAPS;
        primary.caps = DDSCAPS_PRIMARYSURFACE | caps3D;
        const Platform::Result r = CreateSurface(primary, mPrimarySurface);
        // A primary rejected by CreateSurface for a depth other than 16 or 32 bits is reported as
        // a bad colour depth.
        if (r == DDERR_INVALIDPIXELFORMAT)
            return RESULT_INVALID_COLORDEPTH;
        if (CheckResult(r, "CreateSurface Windowed Primary"))
            return RESULT_SURFACE_FAIL;
        if (CheckResult(CreateSurface(draw, mDrawSurface), "CreateSurface Windowed DrawSurface"))
            return RESULT_SURFACE_FAIL;
        if (CheckResult(mDirectDraw->CreateClipper(clipper), "CreateClipper Windowed"))
            return RESULT_FAIL;
    } else {
        SendSize(L"Desktop is           %4lu x %4lu [%2d:%2d]\n", mDesktopWidth, mDesktopHeight, mDesktopAspect);
        // Only in 3-D mode. 640 by 480 on a 1920 by 1080 desktop is narrower, so the display takes
        // 1920 by 1080 and the frame becomes 640 * 1080 / 480 = 1440 wide at x = (1920 - 1440) / 2
        // = 240. The product is taken in 64 bits.
        if (m3DOn && Narrower(mDrawAspect, mDesktopAspect)) {
            // Scaled to the display's height and centred between black bars.
            mAspectCorrected = true;
            mDisplayWidth = mDesktopWidth;
            mDisplayHeight = mDesktopHeight;
            mDisplayAspect = mDesktopAspect;
            const int width = int(int64_t(mDrawWidth) * mDisplayHeight / mDrawHeight);
            mPresentationRect = Rect((mDisplayWidth - width) / 2, 0, width, mDisplayHeight);
        }
        SendSize(L"Display is           %4lu x %4lu [%2d:%2d]\n", mDisplayWidth, mDisplayHeight, mDisplayAspect);
        if (CheckResult(mDirectDraw->SetCooperativeLevel(mWindow, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN),
                        "SetCooperativeLevel FullScreen"))
            return RESULT_EXCLUSIVE_FAIL;
        if (CheckResult(mDirectDraw->SetDisplayMode(mDisplayWidth, mDisplayHeight, mFullScreenBitDepth),
                        "SetDisplayMode FullScreen"))
            return RESULT_DISPCHANGE_FAIL;

        // A flip chain with one back buffer, which is fetched as mSecondSurface.
        SurfaceDesc primary;
        primary.flags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
        primary.backBufferCount = 1;
        primary.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | caps3D;
        if (CheckResult(CreateSurface(primary, mPrimarySurface), "CreateSurface FullScreen Primary"))
            return RESULT_SURFACE_FAIL;
        if (CheckResult(mPrimarySurface->GetAttachedSurface(DDSCAPS_BACKBUFFER, mSecondSurface),
                        "GetAttachedSurface"))
            return RESULT_SURFACE_FAIL;
        if (mAspectCorrected) {
            // Cleared so the bars around the presentation rectangle start as zeroed pixels.
            ClearSurface(mPrimarySurface.get());
            ClearSurface(mSecondSurface.get());
        }
        if (CheckResult(CreateSurface(draw, mDrawSurface), "CreateSurface FullScreen DrawSurface"))
            return RESULT_SURFACE_FAIL;
        if (CheckResult(mDirectDraw->CreateClipper(clipper), "CreateClipper FullScreen"))
            return RESULT_FAIL;
    }
    // A clipper that cannot take the window is left unattached, and the start goes on.
    if (!Failed(clipper->SetHWnd(0, mWindow)))
        mPrimarySurface->SetClipper(clipper);
    // Full screen without page flipping shows the GDI surface.
    if (!windowed && !mApplication->IsPageFlipping())
        mDirectDraw->FlipToGDISurface();
    return RESULT_OK;
}

// Each new surface is measured against the primary's format, or against its own when it is the
// first. A depth other than 16 or 32 bits releases it and returns DDERR_INVALIDPIXELFORMAT.
// gDisplayRGBOrdered is set on every successful create, before that check.
Platform::Result DDInterface::CreateSurface(const SurfaceDesc& desc, SurfacePtr& out)
{
    SectionLock lock(mDisplayLock);
    if (!mDirectDraw) {
        out.reset();
        return DDERR_NOTINITIALIZED;
    }
    const Platform::Result r = mDirectDraw->CreateSurface(desc, out);
    if (Failed(r))
        return r;
    // Every surface takes the primary's format; the first one made is the
    // primary itself.
    const Surface* primary = mPrimarySurface ? mPrimarySurface.get() : out.get();
    SurfaceDesc format;
    primary->GetSurfaceDesc(format);
    const PixelFormat& f = format.format;
    gDisplayRGBOrdered = f.blueMask < f.greenMask && f.greenMask < f.redMask;
    if (f.bitsPerPixel != 16 && f.bitsPerPixel != 32) {
        out.reset();
        return DDERR_INVALIDPIXELFORMAT;
    }
    return r;
}

void DDInterface::ClearSurface(Surface* surface)
{
    if (!surface)
        return;
    SurfaceDesc desc;
    // A refused lock clears nothing.
    if (Failed(surface->Lock(nullptr, desc, DDLOCK_WAIT | DDLOCK_WRITEONLY)))
        return;
    // The surface's own depth: the display's fields are not set yet on the
    // first start.
    const size_t rowBytes = size_t(desc.width) * size_t(desc.format.bitsPerPixel / 8);
    // Cleared row by row because the pitch may exceed a row's bytes: 1920 pixels at 32 bits clear
    // 7680 bytes of each row.
    for (int y = 0; y < desc.height; ++y)
        std::fill_n(desc.pixels + size_t(y) * size_t(desc.pitch), rowBytes, uint8_t(0));
    surface->Unlock();
}

bool DDInterface::Run3DTest(WindowHandle window)
{
    // Runs at most once per display. An existing tester, no host, or neither test nor auto-enable
    // turned on returns false without testing.
    if (m3DTester || !mApplication || (!mApplication->IsTest3DOn() && !mApplication->IsAutoEnable3DOn()))
        return false;
    m3DTester = new D3DTester(mApplication);
    // Negative memory figures are passed as 0.
    m3DTester->SetVidMemoryConstraints(unsigned(std::max(mApplication->GetMinVidMemory3D(), 0)),
                                       unsigned(std::max(mApplication->GetRecVidMemory3D(), 0)));
    m3DTester->RunTest(window, mDirectDraw.get());
    const bool failed = !m3DTester->Passed();
    const bool clean = m3DTester->PassedCleanly();
    // The order matters. Auto-enable turns 3-D on for a clean pass, a failure turns it off, and a
    // fresh warning turns it off again. A pass with a cached warning leaves m3DOn as it was.
    if (mApplication->IsAutoEnable3DOn() && clean)
        m3DOn = true;
    if (failed)
        m3DOn = false;
    // A warning made now turns 3-D off for this run; a cached one does not.
    if (m3DTester->IsFresh() && !clean)
        m3DOn = false;
    return true;
}

// Rebuilds the screen image on the second surface when drawing in video memory, otherwise on the
// draw surface. In video memory the image is surface-only, so routines that call
// BeginSurfaceRoutine(true) refuse it. Full screen, the back buffer already fills mSecondSurface
// and is reused.
void DDInterface::SetDrawInVideoMemory(bool on)
{
    SectionLock lock(mDisplayLock);
    mDrawInVideoMemory = on;
    mWindowHoldsFrame = false;
    if (!mDirectDraw)
        return; // not started: the wish is used by the next start
    // Windowed, the second surface serves only this wish: it is made when
    // wished for (a frame's worth of memory nothing draws on otherwise).
    if (on && !mSecondSurface) {
        SurfaceDesc desc;
        desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc.caps = DDSCAPS_VIDEOMEMORY;
        desc.width = mDrawWidth;
        desc.height = mDrawHeight;
        // A failed video-memory surface drops the wish, and the draw surface is used instead.
        if (Failed(CreateSurface(desc, mSecondSurface)))
            mDrawInVideoMemory = false;
    }
    delete mScreenImage;
    mScreenImage = new DDImage(this);
    mScreenImage->AttachSurface(mDrawInVideoMemory ? mSecondSurface : mDrawSurface);
    mScreenImage->mSurfaceOnly = mDrawInVideoMemory;
    mScreenImage->mWantVideoMemory = mDrawInVideoMemory;
    mScreenImage->SetAlphaMode(false, false);
}

// The set lets the destructor detach images that outlive the display.
void DDInterface::AddDDImage(DDImage* image)
{
    SectionLock lock(mDisplayLock);
    mImageSet.insert(image);
}

void DDInterface::RemoveDDImage(DDImage* image)
{
    SectionLock lock(mDisplayLock);
    mImageSet.erase(image);
}

// Without a device, nothing is released.
void DDInterface::ReleaseImageTextures(MemoryImage* image)
{
    if (m3DDevice)
        m3DDevice->ReleaseImageTexture(image);
}

// Tears down in dependency order: the device, then the images that wrap surfaces, then the
// surfaces with the primary last. The cooperative level is set back to normal before DirectDraw is
// released.
void DDInterface::Cleanup()
{
    SectionLock lock(mDisplayLock);
    mInitialised = false;
    if (m3DDevice)
        m3DDevice->Cleanup();
    mFrameInDevice = false;
    delete mOldCursorAreaImage;
    mOldCursorAreaImage = nullptr;
    delete mNewCursorAreaImage;
    mNewCursorAreaImage = nullptr;
    mOldCursorAreaSurface.reset();
    mNewCursorAreaSurface.reset();
    mCursorDrawn = false;
    mPrimaryBehind = false;
    mWindowHoldsFrame = false;
    mBackStaleWhole = true;
    delete mScreenImage;
    mScreenImage = nullptr;
    mDrawSurface.reset();
    mSecondSurface.reset();
    mPrimarySurface.reset();
    if (mDirectDraw) {
        mDirectDraw->SetCooperativeLevel(mWindow, DDSCL_NORMAL);
        mDirectDraw.reset();
    }
}

// Null when the image registry is not a DisplayHost.
DDInterface* GetApplicationDisplay()
{
    auto* host = dynamic_cast<DisplayHost*>(GetImageRegistry());
    return host ? host->GetDisplay() : nullptr;
}

} // namespace Jorl
