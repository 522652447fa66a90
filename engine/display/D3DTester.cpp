/*
 * Decides whether the display adapter can run the 3-D renderer and keeps that verdict in the
 * settings store. RunTest calls Init, which identifies the adapter, rejects software adapters and
 * too little video memory, and takes a cached verdict when one stands. Otherwise Init creates a
 * small render device and two 64 x 64 textures, and RunBlendTests draws five scenes and checks
 * what was read back. Fail stores the reason and returns false, while Warn stores the latest
 * warning and returns true, so tests chain with &&. mWriteResults decides whether the verdict is
 * written back, Cleanup then drops the device objects, and the three results always go to the
 * host's demo sync.
 */
#include "engine/display/D3DTester.h"

#include "engine/display/DisplayHost.h"
#include "engine/image/NativeDisplay.h"
#include "engine/platform/files/DiskFile.h"
#include "engine/platform/video/DisplayDriver.h"
#include "engine/platform/video/DisplaySurfaces.h"
#include "engine/platform/settings/SettingsStore.h"
#include "engine/util/DirectXErrors.h"
#include "engine/util/Format.h"
#include "engine/util/Path.h"
#include "engine/util/StringUtil.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Jorl {

using namespace Platform;

namespace {

// The test picture and both textures are this size.
constexpr int kTestPictureSize = 64;
// Only the top-left 10 x 10 of the read-back target is judged by the blend tests.
constexpr int kCompareSize = 10;
// The stripes are drawn two pixels up and left, so they cover only 62 columns and rows of the
// target.
constexpr int kStripeCheckSize = 62;
// Cached texts longer than this are not taken.
constexpr uint32_t kMaxCachedText = 4096;
// One line of a card list is read in pieces that fit this buffer.
constexpr int kCardListLineBuffer = 4000;

constexpr const char* kBlendNormalText = "D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA";
constexpr const char* kBlendAdditiveText = "D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE";

// Places a channel's 8-bit value into its mask; the mask's width and
// position are worked out once, not for every pixel.
class ChannelPacker {
public:
    explicit ChannelPacker(uint32_t mask)
        : mMask(mask), mBits(NativeDisplay::MaskBits(mask)), mShift(NativeDisplay::MaskShift(mask))
    {
    }
    uint32_t operator()(uint32_t value) const
    {
        if (mBits == 0)
            return 0;
        // Example: for a 5-bit field at bit 11 (mask 0xF800), 0xFF becomes 0xFF >> 3 = 0x1F and
        // then 0xF800. A field wider than 8 bits is shifted up instead, and a zero-width field
        // gives 0.
        const uint32_t scaled = mBits <= 8 ? value >> (8 - mBits) : value << (mBits - 8);
        return (scaled << mShift) & mMask;
    }

private:
    uint32_t mMask, mBits, mShift;
};

// The four bytes are read low byte first; a missing value or one of any other size gives none.
std::optional<uint32_t> ReadDword(SettingsStore& store, const std::string& key, const char* name)
{
    std::optional<SettingValue> value = store.ReadValue(key, name);
    if (!value || value->data.size() != 4)
        return std::nullopt;
    const std::vector<uint8_t>& d = value->data;
    return uint32_t(d[0]) | (uint32_t(d[1]) << 8) | (uint32_t(d[2]) << 16) | (uint32_t(d[3]) << 24);
}

// A text value up to its first terminator; none when missing or too long.
std::optional<std::string> ReadText(SettingsStore& store, const std::string& key, const char* name)
{
    std::optional<SettingValue> value = store.ReadValue(key, name);
    if (!value || value->data.size() > kMaxCachedText)
        return std::nullopt;
    // With no zero byte, the whole value is the text.
    const auto end = std::find(value->data.begin(), value->data.end(), uint8_t(0));
    return std::string(value->data.begin(), end);
}

// Low byte first, the inverse of ReadDword.
SettingsStore::NamedValue Dword(const char* name, uint32_t value)
{
    return {name, {REG_DWORD, {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)}}};
}

SettingsStore::NamedValue Text(const char* name, const std::string& text)
{
    // Stored with its terminator, as the verdict always was.
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return {name, {REG_SZ, std::move(bytes)}};
}

} // namespace

D3DTester::D3DTester(DisplayHost* application) : mApplication(application) {}

D3DTester::~D3DTester() { Cleanup(); }

void D3DTester::CheckDX(Result result, const char* operation)
{
    if (!Failed(result))
        return;
    throw TestException("DXError - " + std::string(operation) + ": " + GetDirectXErrorName(result));
}

void D3DTester::SetVidMemoryConstraints(unsigned minimumMB, unsigned recommendedMB)
{
    mMinVidMemory = minimumMB;
    mRecVidMemory = recommendedMB;
}

std::string D3DTester::CacheKeyPath(const std::string& registryKey)
{
    return RemoveTrailingSlash("SOFTWARE\\" + registryKey) + "\\Test3D";
}

bool D3DTester::Fail(const std::string& reason)
{
    mFailureReason = reason;
    return false;
}

bool D3DTester::Warn(const std::string& warning)
{
    mWarning = warning;
    return true;
}

void D3DTester::RunTest(WindowHandle window, DisplaySurfaces* directDraw)
{
    // During demo playback no test runs, and the sync calls below carry the three results.
    if (!mApplication->IsPlayingDemo()) {
        // Init sets this only once it passes the cache check.
        mWriteResults = false;
        if (Init(window, directDraw)) {
            RunBlendTests();
        } else if (mUseCache && !mWriteResults) {
            // Stopped before or at the cache check: the verdict counts as
            // new unless an earlier run left one.
            mFresh = !CacheValueExists("FailureReason");
            mWriteResults = true;
        }
        // True after a full run, after a failure past the cache check, or from the branch above.
        if (mWriteResults)
            WriteCachedResults();
        Cleanup();
    }
    mApplication->DemoSyncString(mFailureReason);
    mApplication->DemoSyncString(mWarning);
    mApplication->DemoSyncBool(mFresh);
}

bool D3DTester::CacheValueExists(const char* name)
{
    // Without a cache key there is nothing to look up, so this is false.
    return mCacheKey && mCacheStore->ReadValue(*mCacheKey, name).has_value();
}

bool D3DTester::Init(WindowHandle window, DisplaySurfaces* directDraw)
{
    // A repeated Init starts from no device, key or store.
    Cleanup();
    mDriverYear = 0;
    if (mUseCache) {
        mCacheStore = mApplication->GetSettingsStore();
        const std::string key = NormaliseSettingKey(CacheKeyPath(mApplication->GetRegistryKey()));
        // The cache is used only when both the store and a non-empty normalised key exist.
        if (mCacheStore && !key.empty())
            mCacheKey = key;
        else
            mCacheStore = nullptr;
    }

    try {
        DisplayDriver* driver = mApplication->GetDisplayDriver();
        if (directDraw) {
            // A caller's DirectDraw object is only borrowed; one created here is owned through
            // mOwnDirectDraw and released by Cleanup.
            mDirectDraw = directDraw;
        } else {
            if (!driver)
                return Fail("No DirectDrawCreateEx");
            CheckDX(driver->DirectDrawCreate(mOwnDirectDraw), "DirectDrawCreateEx");
            mDirectDraw = mOwnDirectDraw.get();
        }

        AdapterIdentifier adapter;
        // The driver's own query is tried first; GetDeviceIdentifier fills the identifier when
        // there is no driver or the query fails.
        if (!driver || !driver->QueryAdapterIdentifier(window, adapter))
            CheckDX(mDirectDraw->GetDeviceIdentifier(adapter), "GetDeviceIdentifier");
        // The GUID ties a cached verdict to this adapter.
        std::memcpy(mDisplayGuid, adapter.guid, sizeof(mDisplayGuid));
        mDriverName = adapter.driver;
        mDescription = adapter.description;
        // An adapter that draws in software has no 3-D hardware to test.
        // Said before the cache is read: a verdict cached for it under
        // other rules does not stand.
        if (driver && !driver->Offers3D(adapter))
            return Fail(FormatString("No 3-D hardware: %s draws in software", mDescription.c_str()));

        // The desktop's own frame counts as video memory the program can have.
        const DisplayMode desktop = mDirectDraw->GetDesktopMode();
        uint32_t total = 0;
        uint32_t free = 0;
        const Result memory = mDirectDraw->GetAvailableVidMem(DDSCAPS_VIDEOMEMORY, total, free);
        if (Failed(memory)) {
            // A failed query only warns, and neither memory limit is applied.
            Warn(FormatString("GetAvailableVidMem failed: %s", GetDirectXErrorName(memory).c_str()));
        } else {
            // Example: a 32-bit 1024 x 768 desktop gives 4 × 1024 × 768 = 3,145,728 bytes, added
            // to the total before the shift truncates to whole megabytes. Negative mode values
            // count as 0.
            const uint64_t frame = uint64_t(std::max(desktop.bitsPerPixel, 0) / 8) *
                                   uint64_t(std::max(desktop.width, 0)) * uint64_t(std::max(desktop.height, 0));
            const uint64_t megabytes = (uint64_t(total) + frame) >> 20;
            if (megabytes < mMinVidMemory)
                return Fail("Not enough video memory.");
            if (megabytes < mRecVidMemory)
                Warn("Low video memory.");
        }

        // A cached verdict stands only when it holds no failure reason. A cached failure makes the
        // test run again, with mFresh left false by ReadCachedResults.
        if (mUseCache && ReadCachedResults())
            return false; // the cached verdict stands
        mWriteResults = true;

        // ReadCachedResults may have filled both from a cache that did not stand.
        mFailureReason.clear();
        mWarning.clear();

        std::string driverPath = mDriverName;
        // A bare file name is taken from the system library folder.
        if (driverPath.find_first_of("/\\") == std::string::npos)
            driverPath = AddTrailingSlash(SystemLibraryFolder(), false) + driverPath;
        // IsSupportedCard reads this year, so it must be set first.
        mDriverYear = FileLastWriteYear(driverPath);

        if (!IsSupportedCard(mDescription))
            Warn(FormatString("Unsupported video card: %s", mDescription.c_str()));

        // CheckDX throws here when there is no driver, so driver is set at CreateRenderDevice
        // below.
        if (!driver || !driver->Supports3D())
            CheckDX(DDERR_NO3D, "QueryInterface IID_IDirect3D7");
        CheckDX(mDirectDraw->SetCooperativeLevel(window, DDSCL_NORMAL), "SetCooperativeLevel");

        // The render target and the device on it come as one.
        Result created = driver->CreateRenderDevice(window, kTargetSize, kTargetSize, mDevice);
        // A success that yields no device is turned into a failure, so later calls never use a
        // null device.
        if (!Failed(created) && !mDevice)
            created = D3DERR_INITFAILED;
        CheckDX(created, "CreateDevice");
        CheckDX(mDevice->SetRenderTarget(), "CreateDevice");
        CheckDX(mDevice->SetViewport({0, 0, kTargetSize, kTargetSize}), "CreateDevice");
        mReadBack.Create(kTargetSize, kTargetSize);

        uint32_t formats = 0;
        // The formats are collected as bit flags, and A8R8G8B8 is preferred over A4R4G4B4.
        for (const TexturePixelFormat& format : mDevice->EnumTextureFormats())
            formats |= TextureFormatOfPixelFormat(format);
        if (formats & TEXTUREFORMAT_A8R8G8B8) {
            gD3DTestUse32BitTextures = true;
        } else {
            Warn("A8R8G8B8 texture format not supported.");
            if (!(formats & TEXTUREFORMAT_A4R4G4B4))
                return Fail("A4R4G4B4 and A8R8G8B8 texture formats not supported.");
            gD3DTestUse32BitTextures = false;
        }

        const TextureFormat format = gD3DTestUse32BitTextures ? TEXTUREFORMAT_A8R8G8B8 : TEXTUREFORMAT_A4R4G4B4;
        CheckDX(mDevice->CreateTexture(kTestPictureSize, kTestPictureSize, format, mTexture1),
                "CreateSurface (TextureSurface1)");
        CheckDX(mDevice->CreateTexture(kTestPictureSize, kTestPictureSize, format, mTexture2),
                "CreateSurface (TextureSurfacd2)");
        return true;
    } catch (const TestException& e) {
        return Fail(e.mMessage);
    }
}

bool D3DTester::ReadCachedResults()
{
    // Stays true unless every value is read and matches.
    mFresh = true;
    if (!mCacheKey)
        return false;
    SettingsStore& store = *mCacheStore;
    const std::string& key = *mCacheKey;
    // A missing or malformed value is none, which never equals the expected number. Changing
    // either memory limit or kCacheVersion therefore makes the cache miss.
    if (ReadDword(store, key, "Version") != kCacheVersion)
        return false;
    if (ReadDword(store, key, "MinVidMemory") != mMinVidMemory)
        return false;
    if (ReadDword(store, key, "RecVidMemory") != mRecVidMemory)
        return false;
    std::optional<SettingValue> guid = store.ReadValue(key, "DisplayGUID");
    if (!guid || guid->data.size() != sizeof(mDisplayGuid) ||
        std::memcmp(guid->data.data(), mDisplayGuid, sizeof(mDisplayGuid)) != 0)
        return false;
    std::optional<std::string> failure = ReadText(store, key, "FailureReason");
    if (!failure)
        return false;
    mFailureReason = *failure;
    std::optional<std::string> warning = ReadText(store, key, "Warning");
    if (!warning)
        return false;
    mWarning = *warning;
    mFresh = false;
    // Failure and warning are already filled from the cache even when this returns false.
    return mFailureReason.empty();
}

void D3DTester::WriteCachedResults()
{
    if (!mCacheKey)
        return;
    // One write of the settings file for the whole verdict.
    const uint8_t* guid = mDisplayGuid;
    // The six values go in one WriteValues call, including the GUID as raw bytes.
    mCacheStore->WriteValues(*mCacheKey, {Dword("Version", kCacheVersion), Dword("MinVidMemory", mMinVidMemory),
                                          Dword("RecVidMemory", mRecVidMemory),
                                          {"DisplayGUID", {REG_BINARY, {guid, guid + sizeof(mDisplayGuid)}}},
                                          Text("FailureReason", mFailureReason), Text("Warning", mWarning)});
}

bool D3DTester::FindCardInList(DiskFile& file, const std::string& description)
{
    std::vector<char> buffer(kCardListLineBuffer);
    // Each line is trimmed and blank lines are skipped; a non-negative FindNoCase of the line
    // within the description counts as a match.
    while (file.GetS(buffer.data(), kCardListLineBuffer)) {
        const std::string line = TrimString(buffer.data());
        if (line.empty())
            continue;
        if (FindNoCase(description.c_str(), line.c_str()) >= 0)
            return true;
    }
    return false;
}

bool D3DTester::IsSupportedCard(const std::string& description)
{
    DiskFile refused;
    // A card found on the refused list is unsupported, whatever the other tests say.
    if (refused.Open("vhwb.dat", "rt") && FindCardInList(refused, description))
        return false;
    DiskFile accepted;
    // When the accepted list opens, it alone decides.
    if (accepted.Open("vhw.dat", "rt"))
        return FindCardInList(accepted, description);
    const char* text = description.c_str();
    // Without either list, a driver file written in 2002 or later, or one of these names in the
    // description, counts as supported.
    return mDriverYear >= 2002 || FindNoCase(text, "nvidia") >= 0 || FindNoCase(text, "radeon") >= 0 ||
           FindNoCase(text, "ati ") >= 0;
}

bool D3DTester::RunBlendTests()
{
    // && stops at the first test that fails, leaving its reason in mFailureReason; the clipping
    // test can only warn.
    return TestAlphaBlend() && TestAdditiveBlend() && TestAlphaAddBlend() && TestAlphaModulatedBlend() &&
           TestClipping();
}

bool D3DTester::RunTestScene(BlendMode blend, const char* blendOperation, const Draw* draws, int drawCount,
                             bool stripes)
{
    try {
        // Everything thrown up to CopyRenderTarget, including its depth checks, lands in the catch
        // below.
        CheckDX(mDevice->BeginScene(), "");
        CheckDX(mDevice->Clear(0xFF000000u), "Clear");
        CheckDX(mDevice->SetBlendMode(blend), blendOperation);
        // A new device samples the nearest texel.
        CheckDX(mDevice->SetFilter(TextureFilter::Point), "SetTextureStageState Point");
        D3DTestImage picture(kTestPictureSize, kTestPictureSize);
        for (int i = 0; i < drawCount; ++i) {
            if (stripes)
                picture.FillStripes();
            else
                picture.FillRect(0, 0, kTestPictureSize, kTestPictureSize, draws[i].fill);
            // The stripes are drawn at (−2, −2), so picture column 2, which is even and black,
            // lands on target column 0. This matches CountStripeMismatches, which expects black at
            // even offsets.
            const int at = stripes ? -2 : 0;
            picture.Draw(mDevice.get(), mTexture1.get(), at, at, draws[i].vertexColor);
        }
        mDevice->EndScene();
        CopyRenderTarget();
        return true;
    } catch (const TestException& e) {
        // The scene is closed before the failure is reported.
        mDevice->EndScene();
        return Fail(e.mMessage);
    }
}

bool D3DTester::CheckBlendResult(uint32_t expected, const char* failure, const char* warning)
{
    int mismatches = 0;
    const bool uniform = mReadBack.Compare(expected, mismatches, kCompareSize, kCompareSize);
    // Any pixel past the threshold fails the blend; pixels that match but are not all equal only
    // warn.
    if (mismatches > 0)
        return Fail(failure);
    if (uniform)
        return true;
    return Warn(warning);
}

bool D3DTester::TestAlphaBlend()
{
    // Opaque blue, then red at alpha 0x80 blended over it: 255 × 128/255 ≈ 0x80 red and 0x7F blue.
    // With 4-bit textures, alpha 8/15 gives about 136 red and 119 blue, 145 away from the expected
    // value and within 768.
    const Draw draws[] = {{0xFF0000FFu, 0xFFFFFFFFu}, {0x80FF0000u, 0xFFFFFFFFu}};
    if (!RunTestScene(BlendMode::Normal, kBlendNormalText, draws, 2, false))
        return false;
    return CheckBlendResult(0x7F007F, "Alpha blend Not Supported", "Alpha blend test not uniform.");
}

bool D3DTester::TestAdditiveBlend()
{
    // The device adds the source scaled by its alpha; with opaque sources
    // that is the plain sum.
    const Draw draws[] = {{0xFF404040u, 0xFFFFFFFFu}, {0xFF404040u, 0xFFFFFFFFu}};
    if (!RunTestScene(BlendMode::Additive, kBlendAdditiveText, draws, 2, false))
        return false;
    // 0x40 + 0x40 = 0x80 in each channel.
    return CheckBlendResult(0x808080, "Additive blend not supported.", "Additive blend test not uniform.");
}

bool D3DTester::TestAlphaAddBlend()
{
    // The second source, 0x80 scaled by alpha 0x80/255, adds about 0x40 to the first, giving 0x80.
    const Draw draws[] = {{0xFF404040u, 0xFFFFFFFFu}, {0x80808080u, 0xFFFFFFFFu}};
    if (!RunTestScene(BlendMode::Additive, kBlendAdditiveText, draws, 2, false))
        return false;
    return CheckBlendResult(0x808080, "AlphaAdd blend not supported.", "AlphaAdd blend test not uniform.");
}

bool D3DTester::TestAlphaModulatedBlend()
{
    // The texel's alpha is modulated by the vertex colour's.
    const Draw draws[] = {{0xFF0000FFu, 0xFFFFFFFFu}, {0xFFFF0000u, 0x80FFFFFFu}};
    if (!RunTestScene(BlendMode::Normal, kBlendNormalText, draws, 2, false))
        return false;
    return CheckBlendResult(0x7F007F, "AlphaModulated blend not supported.",
                            "AlphaModulated blend test not uniform.");
}

bool D3DTester::TestClipping()
{
    const Draw draws[] = {{0, 0xFFFFFFFFu}};
    if (!RunTestScene(BlendMode::Normal, kBlendNormalText, draws, 1, true))
        return false;
    // Mismatching stripes only warn; this test never fails.
    if (mReadBack.CountStripeMismatches(kStripeCheckSize, kStripeCheckSize, 0, 0) > 0)
        Warn("Clip problem detected.");
    return true;
}

void D3DTester::CopyRenderTarget()
{
    const int width = std::min(kTargetSize, mDevice->TargetWidth());
    const int height = std::min(kTargetSize, mDevice->TargetHeight());
    std::vector<uint32_t> argb(size_t(std::max(width, 0)) * size_t(std::max(height, 0)));
    // The pixels come back as ARGB, one row per width.
    CheckDX(mDevice->ReadPixels(0, 0, width, height, argb.data(), width), "CopyPrimary Lock");

    // The render target has the display's pixel format.
    const PixelFormat format = mDirectDraw->GetDisplayFormat();
    if (format.bitsPerPixel == 24)
        throw TestException("Can't test 24-bit mode.");
    if (format.bitsPerPixel != 32 && format.bitsPerPixel != 16)
        throw TestException("Invalid Color Depth");
    const int bytes = format.BytesPerPixel();
    // The pixels are packed into the display's format and read back through ReadSurface, so the
    // result carries that depth's precision. For example, red 0x7F becomes 0x0F in a 5-bit field
    // and reads back as 0x78.
    std::vector<uint8_t> surface(argb.size() * size_t(bytes));
    const ChannelPacker red(format.redMask), green(format.greenMask), blue(format.blueMask);
    for (size_t i = 0; i < argb.size(); ++i) {
        const uint32_t p = argb[i];
        const uint32_t word = red((p >> 16) & 255) | green((p >> 8) & 255) | blue(p & 255);
        if (bytes == 4) {
            std::memcpy(&surface[i * 4], &word, 4);
        } else {
            // For 16-bit formats only the low 16 bits of the packed word are kept.
            const uint16_t half = uint16_t(word);
            std::memcpy(&surface[i * 2], &half, 2);
        }
    }
    SurfaceDesc desc;
    desc.width = width;
    desc.height = height;
    desc.pitch = width * bytes;
    desc.format = format;
    desc.pixels = surface.data();
    if (bytes == 4)
        D3DTestImage::ReadSurface32(mReadBack, desc);
    else
        D3DTestImage::ReadSurface16(mReadBack, desc);
}

void D3DTester::Cleanup()
{
    // The textures go before the device that made them, and the device goes before the DirectDraw
    // object it came from.
    mTexture1.reset();
    mTexture2.reset();
    mDevice.reset();
    mOwnDirectDraw.reset();
    mDirectDraw = nullptr;
    // Without a key, CacheValueExists and WriteCachedResults do nothing until the next Init.
    mCacheKey.reset();
    mCacheStore = nullptr;
}

} // namespace Jorl
