// The 3-D capability test on a recording device whose read-backs and
// failures the tests choose: the verdict for each way a device can fail,
// the video-memory check, the video-card lists, the cached verdict and its
// invalidation, the demo channel, and what the display does with the verdict.
#include "TesterHost.h"

#include "engine/display/D3DTester.h"
#include "engine/display/DDInterface.h"
#include "engine/platform/files/DiskFile.h"
#include "engine/platform/video/DisplaySurfaces.h"
#include "engine/platform/headless/HeadlessBackend.h"
#include "engine/util/DebugOutput.h"
#include "engine/util/DirectXErrors.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

using namespace Jorl;
using namespace Jorl::Platform;
using TesterTest::ScopedCurrentFolder;
using TesterTest::TesterHost;
using Kind = RecordingRenderDevice::CallKind;

namespace {

// Every picture built from kSize holds kSize by kSize pixels in row-major order, so it matches in
// size what the tester reads back from its target.
constexpr int kSize = D3DTester::kTargetSize;
// This is the cache key when the host has no registry key of its own. The key-path test shows that
// CacheKeyPath("") gives this same text, and that a named key moves the values elsewhere.
const std::string kKey = "SOFTWARE\\Test3D";

// Each pixel gets 0xFF in its top byte and the given colour in the low 24 bits. For example,
// Filled(0) is an opaque black picture.
std::vector<uint32_t> Filled(uint32_t rgb)
{
    return std::vector<uint32_t>(size_t(kSize) * kSize, 0xFF000000u | rgb);
}

// The picture has one-pixel vertical stripes, identical in every row: odd columns are opaque white
// and even columns opaque black. It is the good read-back for the clipping test.
std::vector<uint32_t> Stripes()
{
    std::vector<uint32_t> picture(size_t(kSize) * kSize);
    // The index is y * kSize + x, so row y starts at y * kSize.
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            picture[size_t(y) * kSize + size_t(x)] = (x & 1) ? 0xFFFFFFFFu : 0xFF000000u;
    return picture;
}

// What a device that draws correctly shows after each of the five tests.
std::vector<std::vector<uint32_t>> GoodReadBacks()
{
    // Entry i is served to the device's i-th read-back, and the tests run in this order: alpha,
    // additive, alpha-add, modulated, clipping. Replacing one entry therefore breaks exactly one
    // test. The second and third entries are the same picture.
    return {Filled(0x7F007F), Filled(0x808080), Filled(0x808080), Filled(0x7F007F), Stripes()};
}

// This window procedure handles nothing. The window is only needed as the handle the tester draws
// into.
LResult NoProc(WindowHandle, uint32_t, WParam, LParam) { return 0; }

// Expected failure texts are built with the same name lookup, in the form "DXError - <operation>:
// <name>".
std::string ErrorName(Result r) { return GetDirectXErrorName(r); }

// Each test starts from a fresh current folder and a headless backend with a 32-bit desktop and
// 3-D enabled. It also gets a host, and a hook that prepares and watches every render device the
// backend makes.
class D3DTesterTest : public ::testing::Test {
protected:
    // This member is declared first, so it is built before every other member and destroyed after
    // them all. The card lists the tester reads are written into it.
    ScopedCurrentFolder folder;
    HeadlessBackend backend;
    std::unique_ptr<TesterHost> host;
    // The window is created by the first MakeHost and reused by every later host.
    WindowHandle window = kNoWindow;
    // Served to the device's read-backs in order.
    std::vector<std::vector<uint32_t>> readBacks = GoodReadBacks();
    // Further preparation of each device made.
    std::function<void(RecordingRenderDevice&)> prepare;
    // This counts the hook's calls. Tests compare it before and after a run to tell a real test
    // (one device) from a cache hit or an early failure (no device).
    int devicesMade = 0;
    // The calls of the last device, kept when it was deleted.
    std::vector<RecordingRenderDevice::Call> calls;
    // This records whether the last device was still inside a scene when it was deleted. Every
    // test expects false, even when a failure strikes mid-scene.
    bool endedInScene = false;
    std::unique_ptr<D3DTester> tester;

    // The hook is installed before the host exists and before any Run, so every device the tester
    // makes receives the queued pictures.
    void SetUp() override
    {
        // Debug output is swallowed for the whole test. TearDown hands the sink back by clearing
        // it.
        SetDebugSink([](const std::string&) {});
        backend.SetDesktopMode({1024, 768, 32, 60});
        backend.GetHeadlessPresenter().Enable3D(true);
        // The hook reads readBacks and prepare at the moment each device is made. Changing either
        // between two Runs therefore affects only the devices made afterwards.
        backend.GetHeadlessPresenter().SetNewDeviceHook([this](RecordingRenderDevice& device) {
            ++devicesMade;
            for (const auto& picture : readBacks)
                device.QueueReadBack(picture);
            if (prepare)
                prepare(device);
            // The calls are only taken when the device is deleted. CallsOf therefore sees the
            // device of the most recent run once that device is gone, and an empty list if no
            // device was ever deleted.
            device.SetOnDelete([this](RecordingRenderDevice& gone) {
                calls = gone.Calls();
                endedInScene = gone.InScene();
            });
        });
        // The host starts with default options. The second line of the accepted list names the
        // display object's own description, so that object is accepted too.
        MakeHost({});
        // The recording device and the display object's own description.
        folder.Write("vhw.dat", "recording\nheadless display\n");
    }
    void TearDown() override { SetDebugSink({}); }

    // The host is replaced by one built from the given options. The tester and display made
    // afterwards use the new host.
    void MakeHost(DisplayOptions options)
    {
        host = std::make_unique<TesterHost>(backend, options);
        // Only the first call creates a window, so every host draws into the same handle.
        if (window == kNoWindow) {
            WindowParams p;
            p.proc = NoProc;
            window = backend.CreateWindow(p);
        }
    }

    // Each call replaces the previous tester, which invalidates a reference returned by an earlier
    // Run. That is why each test reads its verdict from the latest call only.
    D3DTester& Run()
    {
        tester = std::make_unique<D3DTester>(host.get());
        // The limits come from the host. The first test expects 6 and 14 in the cache, which are
        // the values passed here by default.
        tester->SetVidMemoryConstraints(unsigned(host->mMinVidMemory), unsigned(host->mRecVidMemory));
        tester->RunTest(window, nullptr);
        return *tester;
    }

    // Calls come back in recorded order, so an index such as draws[7] means the eighth call of
    // that kind on the last device.
    std::vector<RecordingRenderDevice::Call> CallsOf(Kind kind) const
    {
        std::vector<RecordingRenderDevice::Call> out;
        for (const auto& c : calls)
            if (c.kind == kind)
                out.push_back(c);
        return out;
    }

    // The lookup reads the host's store under kKey and returns an empty optional when the value is
    // absent.
    std::optional<SettingValue> Cached(const char* name) { return host->Store().ReadValue(kKey, name); }
    std::string CachedText(const char* name)
    {
        auto v = Cached(name);
        return v ? std::string(v->data.begin(), v->data.end()) : std::string("<none>");
    }
};

TEST_F(D3DTesterTest, ADeviceThatDrawsCorrectlyPassesAndTheVerdictIsCached)
{
    D3DTester& t = Run();
    EXPECT_EQ(t.GetFailureReason(), "");
    EXPECT_EQ(t.GetWarning(), "");
    EXPECT_TRUE(t.IsFresh());
    EXPECT_TRUE(t.PassedCleanly());
    EXPECT_EQ(t.mDescription, "recording");
    // This flag is global and set by the tester. It holds true here because the device lists
    // A8R8G8B8 among its texture formats.
    EXPECT_TRUE(gD3DTestUse32BitTextures);

    // Two 64 x 64 textures, five scenes cleared to black, the blend modes in
    // test order, the nine draws of the five pictures.
    auto textures = CallsOf(Kind::CreateTexture);
    // There are two textures, and the first is 64 pixels wide in the 32-bit format that has alpha.
    ASSERT_EQ(textures.size(), 2u);
    EXPECT_EQ(textures[0].width, 64);
    EXPECT_EQ(textures[0].format, TEXTUREFORMAT_A8R8G8B8);
    auto clears = CallsOf(Kind::Clear);
    // There is one clear per test scene, each to opaque black.
    ASSERT_EQ(clears.size(), 5u);
    EXPECT_EQ(clears[0].color, 0xFF000000u);
    std::vector<BlendMode> blends;
    for (const auto& c : CallsOf(Kind::SetBlendMode))
        blends.push_back(c.blend);
    // There is one blend mode per test, in test order: Normal for alpha, Additive for additive and
    // alpha-add, and Normal again for modulated and clipping.
    EXPECT_EQ(blends, (std::vector<BlendMode>{BlendMode::Normal, BlendMode::Additive, BlendMode::Additive,
                                              BlendMode::Normal, BlendMode::Normal}));
    auto draws = CallsOf(Kind::DrawPrimitive);
    ASSERT_EQ(draws.size(), 9u);
    for (const auto& d : draws) {
        EXPECT_EQ(d.primitive, PrimitiveType::TriangleStrip);
        ASSERT_EQ(d.vertices.size(), 4u);
    }
    // The first quad runs from -0.5 to 63.5 on both axes. It has opaque white vertex colours and
    // texture coordinates from 0,0 to 1,1.
    EXPECT_EQ(draws[0].vertices[0], (ScreenVertex{-0.5f, -0.5f, 0, 1, 0xFFFFFFFFu, 0, 0, 0}));
    EXPECT_EQ(draws[0].vertices[3], (ScreenVertex{63.5f, 63.5f, 0, 1, 0xFFFFFFFFu, 0, 1, 1}));
    EXPECT_EQ(draws[7].vertices[0].diffuse, 0x80FFFFFFu) << "the modulated draw's vertex alpha";
    // At -2.5 the quad starts two pixels further out than the others, so part of it lies off the
    // target.
    EXPECT_EQ(draws[8].vertices[0].x, -2.5f) << "the clipping picture hangs over the corner";
    EXPECT_FALSE(endedInScene);

    // Numbers are stored as little-endian DWORDs. For example, version 2 is stored as the bytes 2,
    // 0, 0, 0.
    ASSERT_TRUE(Cached("Version"));
    EXPECT_EQ(Cached("Version")->type, REG_DWORD);
    EXPECT_EQ(Cached("Version")->data, (std::vector<uint8_t>{2, 0, 0, 0}));
    EXPECT_EQ(Cached("MinVidMemory")->data, (std::vector<uint8_t>{6, 0, 0, 0}));
    EXPECT_EQ(Cached("RecVidMemory")->data, (std::vector<uint8_t>{14, 0, 0, 0}));
    EXPECT_EQ(Cached("DisplayGUID")->type, REG_BINARY);
    // The 16 stored bytes must equal the tester's mDisplayGuid. The later mismatch test shows that
    // a different identifier forces a new test.
    EXPECT_EQ(Cached("DisplayGUID")->data, std::vector<uint8_t>(t.mDisplayGuid, t.mDisplayGuid + 16));
    EXPECT_EQ(Cached("FailureReason")->type, REG_SZ);
    // Even an empty verdict is written as a REG_SZ holding only its terminating NUL.
    EXPECT_EQ(CachedText("FailureReason"), std::string(1, '\0'));
    EXPECT_EQ(CachedText("Warning"), std::string(1, '\0'));
}

TEST_F(D3DTesterTest, EachBadReadBackGivesItsTestsFailureOrWarning)
{
    // A picture far from the expected colour fails its test; one within the
    // threshold but not uniform warns and lets the run go on.
    std::vector<uint32_t> uneven = Filled(0x7F007F);
    // This single pixel differs from the expected colour by one in one channel. It is close enough
    // to pass but breaks uniformity, so the result is a warning.
    uneven[5 * kSize + 5] = 0xFF7E007F;
    std::vector<uint32_t> unevenGrey = Filled(0x808080);
    // As with uneven, one pixel is off by one in one channel of the grey picture.
    unevenGrey[9 * kSize + 9] = 0xFF818080;
    std::vector<uint32_t> badStripes = Stripes();
    // Column 60 is even, so its pixel should be black. Making the pixel at row 61, column 60 white
    // spoils the stripes.
    badStripes[61 * kSize + 60] = 0xFFFFFFFF;
    struct Case {
        int test;
        std::vector<uint32_t> picture;
        const char* failure;
        const char* warning;
    };
    // Test 4 never fails: even an all-black clipping picture only warns.
    const Case cases[] = {
        {0, Filled(0), "Alpha blend Not Supported", ""},
        {1, Filled(0x404040), "Additive blend not supported.", ""},
        {2, Filled(0xFFFFFF), "AlphaAdd blend not supported.", ""},
        {3, Filled(0x0000FF), "AlphaModulated blend not supported.", ""},
        {0, uneven, "", "Alpha blend test not uniform."},
        {1, unevenGrey, "", "Additive blend test not uniform."},
        {2, unevenGrey, "", "AlphaAdd blend test not uniform."},
        {3, uneven, "", "AlphaModulated blend test not uniform."},
        {4, badStripes, "", "Clip problem detected."},
        {4, Filled(0), "", "Clip problem detected."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "test " << c.test << " " << c.failure << c.warning);
        // The read-backs are reset each case because the previous case replaced one entry.
        readBacks = GoodReadBacks();
        readBacks[size_t(c.test)] = c.picture;
        // Without clearing the store, the previous case's cached verdict could be taken and no
        // device would be made.
        host->ClearStore();
        D3DTester& t = Run();
        EXPECT_EQ(t.GetFailureReason(), c.failure);
        EXPECT_EQ(t.GetWarning(), c.warning);
        // A failure stops the run at its test.
        const size_t scenes = c.failure[0] ? size_t(c.test) + 1 : 5u;
        EXPECT_EQ(CallsOf(Kind::ReadPixels).size(), scenes);
        // The cached failure carries its NUL, and is an empty string for the warning-only cases.
        EXPECT_EQ(CachedText("FailureReason"), std::string(c.failure) + '\0');
    }
}

TEST_F(D3DTesterTest, DeviceFailuresBecomeTheFailureReasonWithTheirOperation)
{
    struct Case {
        Kind kind;
        int skip;
        Result code;
        const char* operation;
    };
    // FailNext lets skip earlier calls of that kind through, then fails the next one. The two
    // CreateTexture cases show this: skip 0 fails the first texture and skip 1 the second.
    const Case cases[] = {
        {Kind::CreateTexture, 0, DDERR_OUTOFVIDEOMEMORY, "CreateSurface (TextureSurface1)"},
        {Kind::CreateTexture, 1, DDERR_OUTOFVIDEOMEMORY, "CreateSurface (TextureSurfacd2)"},
        {Kind::SetRenderTarget, 0, DDERR_SURFACELOST, "CreateDevice"},
        {Kind::BeginScene, 0, DDERR_GENERIC, ""},
        {Kind::Clear, 2, DDERR_GENERIC, "Clear"},
        {Kind::SetBlendMode, 0, DDERR_GENERIC, "D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA"},
        {Kind::SetBlendMode, 1, DDERR_GENERIC, "D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE"},
        {Kind::LockTexture, 3, DDERR_SURFACELOST, "Lock Texture"},
        {Kind::SetTexture, 0, DDERR_GENERIC, "SetTexture theTexture"},
        {Kind::SetTexture, 1, DDERR_GENERIC, "SetTexture NULL"},
        {Kind::DrawPrimitive, 8, DDERR_GENERIC, "DrawPrimitive"},
        {Kind::ReadPixels, 0, DDERR_SURFACELOST, "CopyPrimary Lock"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        // The lambda captures c by reference. That is safe here because every device this case
        // makes is created inside this iteration's Run.
        prepare = [&](RecordingRenderDevice& device) { device.FailNext(c.kind, c.code, 1, c.skip); };
        host->ClearStore();
        D3DTester& t = Run();
        EXPECT_EQ(t.GetFailureReason(), "DXError - " + std::string(c.operation) + ": " + ErrorName(c.code));
        // For example, DrawPrimitive with skip 8 fails the ninth draw, inside the last scene, and
        // that scene must still be ended.
        EXPECT_FALSE(endedInScene) << "a failed scene is ended";
        EXPECT_TRUE(t.IsFresh());
    }
}

TEST_F(D3DTesterTest, FailuresBeforeTheDeviceExists)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string failure;
    };
    const Case cases[] = {
        {"no display layer", [&] { host->mNoDriver = true; }, "No DirectDrawCreateEx"},
        {"display object refused",
         [&] { host->Driver().FailOperation(DisplayOp::Create, DDERR_NODIRECTDRAWHW); },
         "DXError - DirectDrawCreateEx: " + ErrorName(DDERR_NODIRECTDRAWHW)},
        {"no 3-D", [&] { backend.GetHeadlessPresenter().Enable3D(false); },
         "DXError - QueryInterface IID_IDirect3D7: " + ErrorName(DDERR_NO3D)},
        {"no adapter and no device identifier",
         [&] {
             // With 3-D off and the identifier query failing as well, the verdict names the
             // identifier query, not the missing 3-D.
             backend.GetHeadlessPresenter().Enable3D(false);
             host->Driver().FailOperation(DisplayOp::GetDeviceIdentifier, DDERR_GENERIC);
         },
         "DXError - GetDeviceIdentifier: " + ErrorName(DDERR_GENERIC)},
        {"cooperative level refused",
         [&] { host->Driver().FailOperation(DisplayOp::SetCooperativeLevel, DDERR_GENERIC); },
         "DXError - SetCooperativeLevel: " + ErrorName(DDERR_GENERIC)},
        {"device refused", [&] { host->Driver().FailOperation(DisplayOp::CreateRenderDevice, D3DERR_INITFAILED); },
         "DXError - CreateDevice: " + ErrorName(D3DERR_INITFAILED)},
        {"24-bit desktop", [&] { backend.SetDesktopMode({1024, 768, 24, 60}), MakeHost({}); },
         "Can't test 24-bit mode."},
        {"8-bit desktop", [&] { backend.SetDesktopMode({1024, 768, 8, 60}), MakeHost({}); }, "Invalid Color Depth"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a 32-bit desktop with 3-D on and a fresh host, because the
        // previous case's arrange changed the shared backend.
        backend.SetDesktopMode({1024, 768, 32, 60});
        backend.GetHeadlessPresenter().Enable3D(true);
        MakeHost({});
        c.arrange();
        D3DTester& t = Run();
        EXPECT_EQ(t.GetFailureReason(), c.failure);
        EXPECT_EQ(t.GetWarning(), "");
        EXPECT_TRUE(t.IsFresh());
        // An early failure is cached like any other verdict, with its terminating NUL.
        EXPECT_EQ(CachedText("FailureReason"), c.failure + '\0');
    }
}

TEST_F(D3DTesterTest, TextureFormatsDecideTheTestTextures)
{
    const TexturePixelFormat argb8 = PixelFormatForTexture(TEXTUREFORMAT_A8R8G8B8);
    const TexturePixelFormat argb4 = PixelFormatForTexture(TEXTUREFORMAT_A4R4G4B4);
    const TexturePixelFormat rgb565 = PixelFormatForTexture(TEXTUREFORMAT_R5G6B5);

    std::vector<TexturePixelFormat> formats = {rgb565, argb4};
    // The lambda captures formats by reference, so reassigning formats below changes what every
    // later device lists.
    prepare = [&](RecordingRenderDevice& device) { device.SetTextureFormats(formats); };
    D3DTester& t = Run();
    EXPECT_EQ(t.GetFailureReason(), "");
    EXPECT_EQ(t.GetWarning(), "A8R8G8B8 texture format not supported.");
    EXPECT_FALSE(gD3DTestUse32BitTextures);
    // Without A8R8G8B8, the textures fall back to A4R4G4B4 and the global flag turns false. The
    // run still passes, with a warning.
    EXPECT_EQ(CallsOf(Kind::CreateTexture)[0].format, TEXTUREFORMAT_A4R4G4B4);

    // A later warning replaces this one.
    readBacks[4] = Filled(0);
    host->ClearStore();
    EXPECT_EQ(Run().GetWarning(), "Clip problem detected.");

    formats = {rgb565};
    host->ClearStore();
    // With neither alpha texture format available, the run fails instead of warning.
    EXPECT_EQ(Run().GetFailureReason(), "A4R4G4B4 and A8R8G8B8 texture formats not supported.");

    formats = {argb4, argb8};
    // Both alpha formats are available and all pictures are good again, so the clean pass sets the
    // 32-bit flag once more.
    readBacks = GoodReadBacks();
    host->ClearStore();
    EXPECT_TRUE(Run().PassedCleanly());
    EXPECT_TRUE(gD3DTestUse32BitTextures);
}

TEST_F(D3DTesterTest, SixteenBitDisplaysReadTheirTargetThroughTheirMasks)
{
    for (EmulatedDepth depth : {EmulatedDepth::Rgb565, EmulatedDepth::Rgb555}) {
        // The same 32-bit read-back pictures must pass at both 16-bit depths. This shows that the
        // target is read through each depth's colour masks.
        MakeHost({depth});
        D3DTester& t = Run();
        EXPECT_TRUE(t.PassedCleanly()) << t.GetFailureReason() << t.GetWarning();
    }
}

TEST_F(D3DTesterTest, VideoMemoryBelowTheMinimumFailsAndOnlyThat)
{
    struct Case {
        uint32_t megabytes;
        int desktopBits;
        bool failMemoryQuery;
        const char* failure;
    };
    // The desktop's frame (1024 x 768 at 32 bits is 3 MB) counts.
    const Case cases[] = {
        {4, 32, false, ""},                          // 7 MB: enough; the low-memory warning is dropped
        {3, 32, false, ""},                          // 6 MB
        {2, 32, false, "Not enough video memory."},  // 5 MB
        {4, 16, false, "Not enough video memory."},  // 4 + 1.5 MB
        {0, 32, true, ""},                           // no figure: a warning, dropped as well
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.megabytes);
        backend.SetDesktopMode({1024, 768, c.desktopBits, 60});
        DisplayOptions options;
        // The figure is shifted left by 20 to give bytes. For example, 4 << 20 is 4 MB, to which
        // the 3 MB desktop frame is added: 7 MB against a minimum of 6.
        options.videoMemory = c.megabytes << 20;
        MakeHost(options);
        if (c.failMemoryQuery)
            host->Driver().FailOperation(DisplayOp::GetAvailableVidMem, DDERR_GENERIC);
        const int before = devicesMade;
        D3DTester& t = Run();
        EXPECT_EQ(t.GetFailureReason(), c.failure);
        EXPECT_EQ(t.GetWarning(), "");
        // The memory check comes before any device: 2 MB plus the 3 MB frame is 5 MB, below 6, so
        // it fails and no device is made.
        EXPECT_EQ(devicesMade - before, c.failure[0] ? 0 : 1);
        EXPECT_EQ(CachedText("FailureReason"), std::string(c.failure) + '\0');
    }
}

TEST_F(D3DTesterTest, ACachedVerdictForTheSameAdapterAndLimitsIsTakenWithoutATest)
{
    // The black clipping picture makes the first run end with a cached warning.
    readBacks[4] = Filled(0);
    Run();
    ASSERT_EQ(devicesMade, 1);
    ASSERT_EQ(tester->GetWarning(), "Clip problem detected.");

    // Good pictures are queued now, yet the old warning comes back. This shows the second run took
    // the cache and tested nothing.
    readBacks = GoodReadBacks();
    D3DTester& t = Run();
    EXPECT_EQ(devicesMade, 1) << "no device for a cache hit";
    EXPECT_EQ(t.GetFailureReason(), "");
    EXPECT_EQ(t.GetWarning(), "Clip problem detected.");
    EXPECT_FALSE(t.IsFresh());
    EXPECT_EQ(CachedText("Warning"), std::string("Clip problem detected.") + '\0');
}

TEST_F(D3DTesterTest, AMismatchingCacheRunsTheTestAgainAndIsRewritten)
{
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"version 1", [&] { host->Store().WriteDword(kKey, "Version", 1); }},
        {"other minimum", [&] { host->mMinVidMemory = 8; }},
        {"other recommendation", [&] { host->Store().WriteDword(kKey, "RecVidMemory", 32); }},
        {"other adapter",
         [&] {
             AdapterIdentifier other;
             other.description = "recording";
             // Changing one byte of the identifier is enough to make the stored identifier differ
             // from the adapter's.
             other.guid[0] = 1;
             backend.GetHeadlessPresenter().SetAdapterIdentifier(other);
         }},
        {"short identifier", [&] { host->Store().WriteValue(kKey, "DisplayGUID", REG_BINARY, "abc", 3); }},
        {"no warning value", [&] { host->Store().EraseValue(kKey, "Warning"); }},
        {"warning too long",
         [&] {
             // A stored warning of 4097 characters is not taken from the cache.
             const std::string text(4097, 'w');
             host->Store().WriteValue(kKey, "Warning", REG_SZ, text.data(), text.size());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host->ClearStore();
        // The minimum and the adapter are reset each case, because the "other minimum" and "other
        // adapter" cases change them.
        host->mMinVidMemory = 6;
        // The identifier is derived from the description, so it is the same in every case until
        // "other adapter" replaces it.
        backend.GetHeadlessPresenter().SetAdapterIdentifier([] {
            AdapterIdentifier a;
            a.description = "recording";
            AdapterGuidFromText(a.description, a.guid);
            return a;
        }());
        // The first run writes the cache, the change spoils one part of it, and the second run
        // must make exactly one device and rewrite every value.
        Run();
        c.change();
        const int before = devicesMade;
        D3DTester& t = Run();
        EXPECT_EQ(devicesMade - before, 1);
        EXPECT_TRUE(t.IsFresh());
        EXPECT_TRUE(t.PassedCleanly());
        EXPECT_EQ(Cached("Version")->data, (std::vector<uint8_t>{2, 0, 0, 0}));
        // In the "other minimum" case, the rewritten minimum is 8 and no longer 6.
        EXPECT_EQ(Cached("MinVidMemory")->data, (std::vector<uint8_t>{uint8_t(host->mMinVidMemory), 0, 0, 0}));
        EXPECT_EQ(Cached("RecVidMemory")->data, (std::vector<uint8_t>{14, 0, 0, 0}));
        EXPECT_EQ(Cached("DisplayGUID")->data, std::vector<uint8_t>(t.mDisplayGuid, t.mDisplayGuid + 16));
    }
}

TEST_F(D3DTesterTest, ACachedFailureIsTestedAgainAndTheVerdictIsNotFresh)
{
    readBacks[0] = Filled(0);
    Run();
    ASSERT_EQ(tester->GetFailureReason(), "Alpha blend Not Supported");

    readBacks = GoodReadBacks();
    D3DTester& t = Run();
    // A cached failure is not taken, so a second device is made. The run is not fresh because an
    // earlier verdict existed, and the empty failure replaces the cached one.
    EXPECT_EQ(devicesMade, 2);
    EXPECT_TRUE(t.PassedCleanly());
    EXPECT_FALSE(t.IsFresh());
    EXPECT_EQ(CachedText("FailureReason"), std::string(1, '\0'));
}

TEST_F(D3DTesterTest, AnEarlyFailureIsFreshOnlyWithoutAnEarlierVerdict)
{
    DisplayOptions small;
    // With 1 MB plus the 3 MB desktop frame, the total stays below the minimum of 6, so every run
    // fails before making a device.
    small.videoMemory = 1 << 20;
    MakeHost(small);
    EXPECT_TRUE(Run().IsFresh());
    EXPECT_FALSE(Run().IsFresh()) << "the first run left a verdict";
    EXPECT_EQ(Run().GetFailureReason(), "Not enough video memory.");
}

TEST_F(D3DTesterTest, TheCacheLiesUnderTheApplicationsKeyAndNeedsAStore)
{
    // The key's trailing backslash is not doubled. The second CacheKeyPath check shows that a
    // forward slash becomes a backslash.
    host->mRegistryKey = "Maker\\Product\\";
    Run();
    EXPECT_TRUE(host->Store().ReadValue("SOFTWARE\\Maker\\Product\\Test3D", "Version"));
    EXPECT_FALSE(Cached("Version"));
    EXPECT_EQ(D3DTester::CacheKeyPath(""), "SOFTWARE\\Test3D");
    EXPECT_EQ(D3DTester::CacheKeyPath("Maker/"), "SOFTWARE\\Maker\\Test3D");

    // Without a store the test still runs and passes fresh, as nothing cached can be found.
    host->mNoStore = true;
    D3DTester& t = Run();
    EXPECT_TRUE(t.PassedCleanly());
    EXPECT_TRUE(t.IsFresh());
}

TEST_F(D3DTesterTest, TheVerdictPassesThroughTheDemoChannel)
{
    readBacks[1] = Filled(0);
    Run();
    // The recording run syncs the failure, then the warning, then one flag. The flag is true after
    // this fresh run.
    EXPECT_EQ(host->mSyncedStrings, (std::vector<std::string>{"Additive blend not supported.", ""}));
    EXPECT_EQ(host->mSyncedBools, (std::vector<bool>{true}));

    // Playing back: nothing is tested or stored; the recorded verdict stands.
    host->ClearStore();
    host->mPlayingDemo = true;
    // The recorded texts are taken in the same order: the failure first, then the warning. The
    // recorded false flag yields a verdict that is not fresh.
    host->mRecordedStrings = {"", "Low video memory."};
    host->mRecordedBools = {false};
    const int before = devicesMade;
    D3DTester& t = Run();
    EXPECT_EQ(devicesMade, before);
    EXPECT_EQ(t.GetFailureReason(), "");
    EXPECT_EQ(t.GetWarning(), "Low video memory.");
    EXPECT_FALSE(t.IsFresh());
    // Playback writes nothing into the cleared store.
    EXPECT_FALSE(Cached("Version"));
}

// --- Video-card lists ---

TEST_F(D3DTesterTest, CardListsDecideWhichAdaptersAreSupported)
{
    struct Case {
        const char* name;
        const char* refused; // null: no vhwb.dat
        const char* accepted; // null: no vhw.dat
        const char* description;
        int driverYear;
        bool supported;
    };
    // The 3999 x's fill the first piece the reader takes from the line, leaving "GeoForce" to be
    // matched as a piece of its own.
    const std::string longLine = std::string(3999, 'x') + "GeoForce";
    // Without lists, the vendor rule applies: the 2001 driver is refused and the 2003 one
    // accepted. "Corporation" contains ati with no blank after it, so it does not count as the
    // vendor word.
    const Case cases[] = {
        {"no lists, the vendor's name in any case", nullptr, nullptr, "ATI rAdEoN 9800 Pro", 0, true},
        {"no lists, another vendor's old driver", nullptr, nullptr, "Trident Blade3D", 2001, false},
        {"no lists, another vendor's new driver", nullptr, nullptr, "Trident Blade3D", 2003, true},
        {"no lists, a vendor word needs its blank", nullptr, nullptr, "Generic Corporation Adapter", 0, false},
        {"no lists, nvidia", nullptr, nullptr, "NVIDIA GeForce2 MX", 1999, true},
        {"refused wins over accepted", "  Blade3D  \n", "Trident\n", "Trident Blade3D", 2005, false},
        {"refused, any case", "BLADE\n", nullptr, "Trident Blade3D", 2005, false},
        {"accepted list without it", "", "Radeon\n", "Trident Blade3D", 2005, false},
        {"accepted list, blank lines and CRLF", "", "\r\n\n  \t\r\n  trident  \r\n", "Trident Blade3D", 0, true},
        {"an empty accepted list takes nobody", nullptr, "", "NVIDIA GeForce2 MX", 2005, false},
        {"a long line counts as several", nullptr, longLine.c_str(), "GeoForce 2", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both lists are removed each case, so the null cases really run without that file.
        folder.Remove("vhw.dat");
        folder.Remove("vhwb.dat");
        if (c.refused)
            folder.Write("vhwb.dat", c.refused);
        if (c.accepted)
            folder.Write("vhw.dat", c.accepted);
        // The tester is built without a Run, so mDriverYear is set by hand; 0 stands for a driver
        // with no date.
        D3DTester t(host.get());
        t.mDriverYear = c.driverYear;
        EXPECT_EQ(t.IsSupportedCard(c.description), c.supported);
    }
}

TEST_F(D3DTesterTest, AnUnsupportedCardWarnsWithItsDescriptionAndTheDriverDateCounts)
{
    folder.Remove("vhw.dat");
    // The driver file's modification time supplies the driver year, so the file is created inside
    // the test folder.
    const std::string driver = folder.Path() + "/driver.so";
    folder.Write("driver.so", "x");
    AdapterIdentifier adapter;
    adapter.description = "Trident Blade3D";
    adapter.driver = driver;
    backend.GetHeadlessPresenter().SetAdapterIdentifier(adapter);

    struct Case {
        int year;
        const char* warning;
    };
    for (const Case& c : {Case{2001, "Unsupported video card: Trident Blade3D"}, Case{2003, ""}}) {
        SCOPED_TRACE(c.year);
        using namespace std::chrono;
        // The file's write time is set to 1 June of the case's year. The run must read that year
        // back into mDriverYear.
        const auto when = sys_days(year_month_day(year(c.year), month(6), day(1)));
        std::filesystem::last_write_time(
            driver, std::filesystem::file_time_type::clock::from_sys(time_point_cast<system_clock::duration>(when)));
        host->ClearStore();
        D3DTester& t = Run();
        EXPECT_EQ(t.mDriverYear, c.year);
        EXPECT_EQ(t.GetFailureReason(), "");
        EXPECT_EQ(t.GetWarning(), c.warning);
    }

    // A driver named without a folder is looked for among the system's
    // libraries; one that is not there has no date.
    adapter.driver = "no-such-driver-file.so";
    backend.GetHeadlessPresenter().SetAdapterIdentifier(adapter);
    host->ClearStore();
    EXPECT_EQ(Run().mDriverYear, 0);
    EXPECT_EQ(tester->GetWarning(), "Unsupported video card: Trident Blade3D");
}

// --- The display's use of the verdict ---

class Run3DTestTest : public D3DTesterTest {
protected:
    std::unique_ptr<DDInterface> display;

    void SetUp() override
    {
        D3DTesterTest::SetUp();
        display = std::make_unique<DDInterface>(host.get());
    }
    void TearDown() override
    {
        // The display is released before the base TearDown resets the debug sink.
        display.reset();
        D3DTesterTest::TearDown();
    }
};

TEST_F(Run3DTestTest, TheVerdictTurns3DOnOrOff)
{
    enum Verdict { Clean, FreshWarning, CachedWarning, Failure };
    struct Case {
        bool test3D;
        bool autoEnable;
        Verdict verdict;
        bool before;
        bool ran;
        bool after;
    };
    const Case cases[] = {
        {false, false, Clean, true, false, true}, // nothing asks for the test
        {true, false, Clean, false, true, false}, // a clean pass leaves the flag
        {true, false, Clean, true, true, true},
        {false, true, Clean, false, true, true}, // auto-enable turns it on after a clean pass
        {true, true, FreshWarning, true, true, false},
        {true, false, CachedWarning, true, true, true}, // a cached warning leaves the flag
        {true, true, CachedWarning, false, true, false},
        {true, false, Failure, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.test3D << c.autoEnable << int(c.verdict) << c.before);
        host->ClearStore();
        host->mTest3D = c.test3D;
        host->mAutoEnable3D = c.autoEnable;
        readBacks = GoodReadBacks();
        // Both warning verdicts come from the black clipping picture. CachedWarning runs once
        // beforehand, so the display's test finds that warning in the cache.
        if (c.verdict == FreshWarning || c.verdict == CachedWarning)
            readBacks[4] = Filled(0);
        if (c.verdict == Failure)
            readBacks[0] = Filled(0);
        if (c.verdict == CachedWarning)
            Run();
        display = std::make_unique<DDInterface>(host.get());
        display->m3DOn = c.before;
        EXPECT_EQ(display->Run3DTest(window), c.ran);
        EXPECT_EQ(display->m3DOn, c.after);
        // The display keeps a tester only when it actually ran the test.
        EXPECT_EQ(display->m3DTester != nullptr, c.ran);
    }
}

TEST_F(Run3DTestTest, TheDisplayRunsTheTestOnceAndReportsAFreshVerdict)
{
    // Init with true runs the test and tells the host of the new results once.
    ASSERT_EQ(display->Init(window, true), DDInterface::RESULT_OK) << display->mErrorText;
    EXPECT_EQ(devicesMade, 1);
    EXPECT_TRUE(display->mNew3DTestResults);
    EXPECT_EQ(host->mNewResultsCount, 1);
    D3DTester* first = display->m3DTester;
    ASSERT_NE(first, nullptr);

    // A second Init on the same display reuses its tester: no new device, no new-results flag, and
    // no second notice to the host.
    ASSERT_EQ(display->Init(window, true), DDInterface::RESULT_OK);
    EXPECT_EQ(devicesMade, 1);
    EXPECT_EQ(display->m3DTester, first);
    EXPECT_FALSE(display->mNew3DTestResults);
    EXPECT_EQ(host->mNewResultsCount, 1);

    // A new display of a later run finds the verdict in the cache.
    display = std::make_unique<DDInterface>(host.get());
    ASSERT_EQ(display->Init(window, true), DDInterface::RESULT_OK);
    EXPECT_EQ(devicesMade, 1);
    EXPECT_FALSE(display->mNew3DTestResults);
    EXPECT_TRUE(display->m3DTester->PassedCleanly());
    EXPECT_EQ(host->mNewResultsCount, 1);
}

// An adapter that draws in software fails as one without 3-D hardware,
// even where an earlier run cached a pass for it, and offers the display no
// device: the game's request for 3-D ends in software drawing. A hardware
// adapter passes, and so does a software one where the options choose 3-D
// in software.
TEST_F(Run3DTestTest, AnAdapterThatDrawsInSoftwareHasNo3DUnlessChosen)
{
    struct Case {
        bool software;
        bool chosen;
        bool cachedPass; // an earlier run's pass for the same adapter
        const char* failure;
    };
    // The refusal text carries the adapter's description, "recording".
    const char* refused = "No 3-D hardware: recording draws in software";
    const Case cases[] = {
        {false, false, false, ""},
        {true, false, false, refused},
        {true, false, true, refused},
        {true, true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.software << c.chosen << c.cachedPass);
        display.reset();
        AdapterIdentifier adapter;
        adapter.description = "recording";
        AdapterGuidFromText(adapter.description, adapter.guid);
        backend.GetHeadlessPresenter().SetAdapterIdentifier(adapter);
        DisplayOptions options;
        options.software3D = c.chosen;
        MakeHost(options);
        if (c.cachedPass) {
            // The cached pass is made while adapter.software is still unset. Only afterwards is
            // the same identifier marked as drawing in software.
            Run();
            ASSERT_TRUE(tester->PassedCleanly());
        }
        adapter.software = c.software;
        backend.GetHeadlessPresenter().SetAdapterIdentifier(adapter);
        const int before = devicesMade;

        display = std::make_unique<DDInterface>(host.get());
        display->m3DOn = true;
        ASSERT_EQ(display->Init(window, true), DDInterface::RESULT_OK) << display->mErrorText;
        const bool offered = c.failure[0] == 0;
        EXPECT_EQ(display->m3DTester->GetFailureReason(), c.failure);
        EXPECT_EQ(display->m3DTester->GetWarning(), "");
        EXPECT_EQ(display->m3DTester->IsFresh(), !c.cachedPass);
        EXPECT_EQ(CachedText("FailureReason"), std::string(c.failure) + '\0');
        EXPECT_EQ(display->m3DOn, offered);
        // A refused software adapter makes no device at all, not even the tester's.
        EXPECT_EQ(devicesMade - before, offered ? 2 : 0) << "the test's device and the display's";

        // Asked for 3-D again (as the game does once the window is up),
        // the display gets no device where the adapter offers none.
        display->m3DOn = true;
        // The refused adapter's second request for 3-D fails with RESULT_UNKNOWN, while an offered
        // one gets a third device.
        EXPECT_EQ(display->Init(window, true), offered ? DDInterface::RESULT_OK : DDInterface::RESULT_UNKNOWN);
        EXPECT_EQ(devicesMade - before, offered ? 3 : 0);
    }
}

TEST(D3DTesterCardList, ReadsLinesInPiecesAndTrimsThem)
{
    ScopedCurrentFolder folder;
    // A blank line and a whitespace-only line come first, then a 4005-character line whose end,
    // "needle", must be found case-insensitively in the description.
    folder.Write("list.dat", "\n   \n" + std::string(3999, 'a') + "needle\n");
    DiskFile file;
    ASSERT_TRUE(file.Open("list.dat", "rt"));
    EXPECT_TRUE(D3DTester::FindCardInList(file, "a NEEDLE in a haystack"));
    // The file is opened again because the first search had already read it.
    DiskFile again;
    ASSERT_TRUE(again.Open("list.dat", "rt"));
    EXPECT_FALSE(D3DTester::FindCardInList(again, "nothing here"));
}

} // namespace
