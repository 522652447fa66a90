// The developer keys, single steps and slow motion, the video statistics,
// the overlays, screenshots and the image dump, and the idle pause.
#include "TestApp.h"

#include "engine/app/Screenshots.h"
#include "engine/display/DDImage.h"
#include "engine/font/Font.h"
#include "engine/image/ImageLib.h"
#include "engine/image/MemoryImage.h"
#include "engine/platform/files/AtomicFile.h"
#include "engine/platform/window/VirtualKeys.h"
#include "engine/util/Folders.h"
#include "engine/util/Profiler.h"
#include "engine/widget/WidgetManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace Jorl {
namespace {

using namespace Platform;
using Testing::CountingWidget;
using Testing::ScopedHomes;
using Testing::TestApp;

// Collects the engine's reports (the base shows none) and opens the idle check.
class ToolApp : public TestApp {
public:
    using JorlAppBase::CheckScreenSaverIdle;
    using JorlAppBase::DrawOverlays;
    // Each message box the engine raises lands here as a (caption, text) pair in call order, so
    // checks read back() for the latest report.
    std::vector<std::pair<std::string, std::string>> mReports;
    // Records the box instead of showing it, so the engine's reports can be checked by caption; 0
    // goes back to the engine as the box's answer.
    int ShowMessageBoxNarrow(const std::string& text, const std::string& caption, uint32_t) override
    {
        mReports.emplace_back(caption, text);
        return 0;
    }
};

// A font whose drawing is a list of the texts drawn.
class RecordingFont : public Font {
public:
    // Fixed metrics keep derived layout predictable: with height 12, the frame-rate image comes
    // out 16 pixels high, the font height plus 4.
    RecordingFont()
    {
        mAscent = 9;
        mHeight = 12;
    }
    // Keeps only the text. Position, colour and clip are dropped, so mDrawn lists the overlay
    // texts in the order they were drawn.
    void DrawString(Graphics*, int, int, const std::wstring& text, const Color&, const Rect&) override
    {
        mDrawn.push_back(text);
    }
    Font* Duplicate() const override { return new RecordingFont(*this); }
    std::vector<std::wstring> mDrawn;
};

// Reads in binary so bytes come back unchanged. A file that cannot be opened yields an empty
// string.
std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class DebugKeysTest : public testing::Test {
protected:
    // mClock is declared before mScope and mApp after both, so the virtual clock and the
    // redirected homes are in place before the application is built and initialised.
    DebugKeysTest() : mScope(mClock) { mApp.Init(); }
    // Tests point mOverlayFont at a RecordingFont on their own stack, which is gone before the
    // fixture, so the pointer is dropped here. gIdle is global and is reset so an idle state
    // cannot leak into the next test.
    ~DebugKeysTest() override
    {
        mApp.mOverlayFont = nullptr;
        gIdle = false;
    }
    // Sets the modifier keys in the widget manager's key table, hands the key to DebugKeyDown and
    // returns its answer.
    bool Press(int key, bool shift = false, bool ctrl = false, bool alt = false)
    {
        WidgetManager* w = mApp.mWidgetManager;
        w->mKeyDown[VK_SHIFT] = shift;
        w->mKeyDown[VK_CONTROL] = ctrl;
        w->mKeyDown[VK_MENU] = alt;
        bool used = mApp.DebugKeyDown(key);
        // All three modifiers are released afterwards, so a held Shift, Ctrl or Alt cannot carry
        // into the next press.
        w->mKeyDown[VK_SHIFT] = w->mKeyDown[VK_CONTROL] = w->mKeyDown[VK_MENU] = false;
        return used;
    }

    VirtualClock mClock;
    ScopedClock mScope;
    ScopedHomes mHomes;
    ToolApp mApp;
};

// Ctrl+F10 toggles slow motion between 0.25 and 1.0. F10 enters step mode 1 and Shift+F10 leaves
// it. F3 toggles the frame-rate display, and Shift+F3 also switches its kind between 1 and 0. F10,
// F8 and both F11 forms report the key as used, while F3, F2, Q and Alt+R report it as unused.
TEST_F(DebugKeysTest, KeysDoTheirWorkAndSayWhetherTheyUsedTheKeyUp)
{
    EXPECT_TRUE(Press(VK_F10, false, true));
    EXPECT_DOUBLE_EQ(mApp.mSpeedFactor, 0.25);
    EXPECT_TRUE(Press(VK_F10, false, true));
    EXPECT_DOUBLE_EQ(mApp.mSpeedFactor, 1.0);
    EXPECT_TRUE(Press(VK_F10));
    EXPECT_EQ(mApp.mStepMode, 1);
    EXPECT_TRUE(Press(VK_F10, true));
    EXPECT_EQ(mApp.mStepMode, 0);

    EXPECT_FALSE(Press(VK_F3));
    EXPECT_TRUE(mApp.mShowFps);
    EXPECT_FALSE(Press(VK_F3));
    EXPECT_FALSE(mApp.mShowFps);
    EXPECT_FALSE(Press(VK_F3, true));
    EXPECT_TRUE(mApp.mShowFps);
    EXPECT_EQ(mApp.mFpsOverlayKind, 1);
    EXPECT_FALSE(Press(VK_F3, true));
    EXPECT_EQ(mApp.mFpsOverlayKind, 0);

    EXPECT_FALSE(Press(VK_F2));
    EXPECT_TRUE(ProfilerIsEnabled());
    // Switching the profiler off raises a report captioned "Perf Results".
    EXPECT_FALSE(Press(VK_F2));
    EXPECT_FALSE(ProfilerIsEnabled());
    ASSERT_FALSE(mApp.mReports.empty());
    EXPECT_EQ(mApp.mReports.back().first, "Perf Results");

    EXPECT_TRUE(Press(VK_F8));
    EXPECT_EQ(mApp.mReports.back().first, "Video Stats");
    EXPECT_TRUE(Press(VK_F11));
    // In a fresh home, the first screenshot is image1.png in the _screenshots folder under the app
    // data folder.
    EXPECT_TRUE(std::filesystem::exists(GetAppDataFolder() + "_screenshots/image1.png"));
    EXPECT_TRUE(Press(VK_F11, true));
    EXPECT_TRUE(std::filesystem::exists(GetAppDataFolder() + "_dump/imagelist.html"));
    EXPECT_FALSE(Press('Q'));

    // Alt+R with no marked constants: the re-read warns, and the keys it
    // kept from the game are forgotten.
    mApp.mWidgetManager->mKeyDown[size_t('R')] = true;
    // Alt+R returns false, and the R that was marked down beforehand is cleared from the key
    // table.
    EXPECT_FALSE(Press('R', false, false, true));
    EXPECT_FALSE(mApp.mWidgetManager->mKeyDown[size_t('R')]);
}

// In step mode each F10 press allows exactly one update and one present, however many loop steps
// run (50 here). Shift+F10 restores normal running, where 200 steps yield more than 5 updates.
TEST_F(DebugKeysTest, EachSingleStepRunsOneUpdateAndDraws)
{
    CountingWidget widget;
    // Keeps the widget dirty, so each granted update is followed by a present that can be counted.
    widget.mAlwaysDirty = true;
    mApp.mWidgetManager->AddWidget(&widget);
    mApp.mLoadingCompleted = true;
    // This first F10 enters step mode. Each F10 inside the loop then grants the next single step.
    Press(VK_F10);
    for (int press = 1; press <= 3; ++press) {
        int before = mApp.mUpdateCount;
        size_t presents = mApp.mPresentUpdates.size();
        for (int i = 0; i < 50; ++i)
            mApp.LoopStep(nullptr);
        EXPECT_EQ(mApp.mUpdateCount, before + 1) << press;
        EXPECT_EQ(mApp.mPresentUpdates.size(), presents + 1) << press;
        Press(VK_F10);
    }
    Press(VK_F10, true);
    int before = mApp.mUpdateCount;
    for (int i = 0; i < 200; ++i)
        mApp.LoopStep(nullptr);
    EXPECT_GT(mApp.mUpdateCount, before + 5);
    mApp.mWidgetManager->RemoveWidget(&widget);
}

// The headless display reports 3D as unsupported and all memory counts as zero, with lines ended
// by CRLF. The image count is not pinned, because other images may exist.
TEST_F(DebugKeysTest, VideoStatisticsListImagesSoundsAndTextures)
{
    mApp.ShowVideoStats();
    ASSERT_EQ(mApp.mReports.size(), 1u);
    const std::string& text = mApp.mReports[0].second;
    // rfind with position 0 only matches at the start, so this is a starts-with check.
    EXPECT_EQ(text.rfind("3D-Mode is Off (3D is Unsupported on this system)\r\n\r\nNum Images: ", 0), 0u) << text;
    EXPECT_NE(text.find("\r\nNum Sounds: 0\r\nVideo Memory: 0/0 KB\r\nTexture Memory: 0 KB\r\nA8R8G8B8: 0 - 0 KB\r\n"
                        "A4R4G4B4: 0 - 0 KB\r\nR5G6B5: 0 - 0 KB\r\nPalette8: 0 - 0 KB\r\n"),
              std::string::npos)
        << text;
}

// The frame rate is recomputed only after time passes. The first draw after switching on shows 0,
// and 60 draws within the first second give "FPS: 60". The 59 draws in between reuse the cached
// image, so the font sees no text for them.
TEST_F(DebugKeysTest, OverlaysShowFrameRateMousePositionAndTimeLeft)
{
    RecordingFont font;
    mApp.mOverlayFont = &font;
    Press(VK_F3);
    mApp.DrawFpsOverlay(); // right after switching on: 0
    for (int i = 0; i < 59; ++i)
        mApp.DrawFpsOverlay();
    mClock.AdvanceMilliseconds(1000);
    mApp.DrawFpsOverlay();
    // 3 frames in 2 s: 1.5, taken up.
    mApp.DrawFpsOverlay();
    mApp.DrawFpsOverlay();
    mClock.AdvanceMilliseconds(2000);
    // Three draws fell in the 2 s window, giving 1.5, which is shown as 2.
    mApp.DrawFpsOverlay();
    mApp.DrawMousePosOverlay(12, 34);
    mApp.mDemo.mPlaying = true;
    mApp.mDemo.mLength = 100000;
    mApp.mUpdateCount = 500;
    // 100000 − 500 = 99500 updates remain. At 100 updates a second that is 995 s, shown as
    // 00:16:35.
    mApp.DrawDemoClockOverlay();
    mApp.DrawDemoClockOverlay(); // not again within a second
    EXPECT_EQ(font.mDrawn, (std::vector<std::wstring>{L"FPS: 0", L"FPS: 60", L"FPS: 2", L"12,34", L"00:16:35"}));
    ASSERT_NE(mApp.mFpsImage, nullptr);
    // The cached frame-rate image is 50 wide and 16 high, the recording font's height 12 plus 4.
    EXPECT_EQ(mApp.mFpsImage->mWidth, 50);
    EXPECT_EQ(mApp.mFpsImage->mHeight, 16);
    // Runs the combined overlay drawing with the recording font still set. Only that it completes
    // is checked.
    mApp.DrawOverlays();
    mApp.mDemo.mPlaying = false;
}

// Without a stand-in, each overlay draws in its own 8-point system font:
// F3 shows the frame rate as white text on black.
TEST_F(DebugKeysTest, TheOverlaysWriteInTheirOwnFonts)
{
    // OverlayFont makes one font per index on first use and hands back the same pointer
    // afterwards, with a different font for each index.
    Font* font = mApp.OverlayFont(0);
    ASSERT_NE(font, nullptr);
    EXPECT_NE(font, mApp.OverlayFont(1));
    EXPECT_NE(font, mApp.OverlayFont(2));
    EXPECT_EQ(font, mApp.OverlayFont(0)) << "made once";
    EXPECT_GT(font->GetHeight(), 8);
    EXPECT_GT(mApp.DemoDialogFont()->GetHeight(), 8);

    Press(VK_F3);
    mApp.DrawFpsOverlay();
    ASSERT_NE(mApp.mFpsImage, nullptr);
    // The frame-rate image is again the font height plus 4. The text starts at x 2, so lit pixels
    // may lie from column 1 to 2 plus the text's width.
    EXPECT_EQ(mApp.mFpsImage->mHeight, font->GetHeight() + 4);
    const int width = mApp.mFpsImage->mWidth, right = 2 + font->StringWidth(L"FPS: 0");
    const uint32_t* pixels = mApp.mFpsImage->GetPixels();
    ASSERT_NE(pixels, nullptr);
    int lit = 0;
    for (int y = 0; y < mApp.mFpsImage->mHeight; ++y)
        for (int x = 0; x < width; ++x) {
            // Alpha is masked off, and black is the background, which is skipped.
            const uint32_t rgb = pixels[y * width + x] & 0xFFFFFF;
            if (rgb == 0)
                continue;
            ++lit;
            EXPECT_TRUE(x >= 1 && x <= right) << x << "," << y;
            // Equal red, green and blue mean a grey step between the white text and the black
            // ground.
            EXPECT_TRUE((rgb & 0xFF) == (rgb >> 16) && (rgb & 0xFF) == ((rgb >> 8) & 0xFF)) << "grey: white on black";
        }
    // More than 20 lit pixels shows that text was really drawn.
    EXPECT_GT(lit, 20);
}

TEST_F(DebugKeysTest, ScreenshotsAreNumberedOnFromTheHighest)
{
    for (int i = 0; i < 3; ++i)
        mApp.TakeScreenshot();
    // Three shots in a fresh home are numbered 1 to 3. Each is 1024 by 768.
    const std::string shots = GetAppDataFolder() + "_screenshots/";
    for (const char* name : {"image1.png", "image2.png", "image3.png"})
        EXPECT_TRUE(std::filesystem::exists(shots + name)) << name;
    std::unique_ptr<ImageLib::Image> shot = ImageLib::ReadPNG(shots + "image1.png");
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->mWidth, 1024);
    EXPECT_EQ(shot->mHeight, 768);

    const std::string other = mHomes.Path() + "/other/";
    MakeFolderPath(other);
    for (const char* name : {"image7.png", "image12.png", "notes.png"})
        WriteFileAtomically(other + name, "x");
    // The next name follows the highest number found: image7 and image12 give image13. notes.png
    // has no number and is skipped.
    EXPECT_EQ(NextScreenshotName(other), "image13.png");
    struct Case {
        const char* name;
        int number;
    } cases[] = {{"image7.png", 7}, {"image12_old.png", 12}, {"image.png", -1}, {"Image3.png", -1}, {"photo1.png", -1}};
    // After "image" the digits are read up to the first non-digit, so image12_old gives 12. A name
    // with no digits, the capitalised "Image", or another prefix gives -1.
    for (const Case& c : cases)
        EXPECT_EQ(ScreenshotNumberOf(c.name), c.number) << c.name;
}

// The 100×50 image takes 5000 × 4 = 20,000 bytes and the 20×10 image 200 × 4 = 800. Rows are
// listed largest first, with the first image's files named thumb0000.jpg and img0000.png.
TEST_F(DebugKeysTest, TheDumpListsEveryImageLargestFirstWithItsPictures)
{
    std::vector<uint32_t> pixels(100 * 50, 0xFF112233);
    MemoryImage big;
    big.AssignPixels(pixels.data(), 100, 50, false);
    big.mFilePath = "images/big.png";
    MemoryImage small;
    small.AssignPixels(pixels.data(), 20, 10, false);
    mApp.DumpImages();

    const std::string dump = GetAppDataFolder() + "_dump/";
    std::string page = ReadWhole(dump + "imagelist.html");
    EXPECT_EQ(page.rfind("<HTML><BODY BGCOLOR=EEEEFF><CENTER><FONT SIZE=+2><B>", 0), 0u) << page;
    EXPECT_NE(page.find("<TD ALIGN=RIGHT>100 x 50<BR>20,000 bytes</TD><TD>mBits<BR>20,000</TD><TD>&nbsp;</TD>"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("<TD>images/big.png</TD></TR>"), std::string::npos);
    size_t bigRow = page.find("100 x 50<BR>");
    size_t smallRow = page.find("20 x 10<BR>800 bytes");
    ASSERT_NE(smallRow, std::string::npos);
    EXPECT_LT(bigRow, smallRow);
    EXPECT_NE(page.find("<TD>Totals</TD>"), std::string::npos);
    EXPECT_NE(page.find("</TABLE></CENTER></BODY></HTML>"), std::string::npos);
    size_t rows = 0;
    // Counts only bare "<TR>" tags. Their number must equal the application's memory-image count.
    for (size_t at = page.find("<TR>"); at != std::string::npos; at = page.find("<TR>", at + 1))
        ++rows;
    EXPECT_EQ(rows, mApp.GetMemoryImageCount());
    EXPECT_TRUE(std::filesystem::exists(dump + "thumb0000.jpg"));
    EXPECT_TRUE(std::filesystem::exists(dump + "img0000.png"));
}

// A dump replaces the files of the last one; whatever else lies in its
// folder stays.
TEST_F(DebugKeysTest, ADumpRemovesOnlyTheLastDumpsFiles)
{
    // Old dump files (img and digits .png, thumb and digits .jpg) are deleted. img12.png with two
    // digits, img0001.jpg with the wrong extension, other names, and anything in a subfolder are
    // left in place.
    const std::string dump = GetAppDataFolder() + "_dump/";
    std::filesystem::create_directories(dump + "mine");
    const struct {
        const char* name;
        bool dumps;
    } files[] = {
        {"img99999.png", true}, {"thumb9999.jpg", true}, {"img12.png", false},
        {"img0001.jpg", false}, {"notes.txt", false},    {"mine/img0000.png", false},
    };
    for (const auto& f : files)
        std::ofstream(dump + f.name) << "old";
    // imagelist.html is rewritten rather than deleted, so its content must change.
    std::ofstream(dump + "imagelist.html") << "old";
    mApp.DumpImages();
    for (const auto& f : files)
        EXPECT_EQ(std::filesystem::exists(dump + f.name), !f.dumps) << f.name;
    EXPECT_NE(ReadWhole(dump + "imagelist.html"), "old");
    EXPECT_EQ(ReadWhole(dump + "notes.txt"), "old");
    EXPECT_TRUE(IsImageDumpFileName("img0000.png"));
    EXPECT_FALSE(IsImageDumpFileName("img.png"));
}

// Each pixel holds y × 1000 + x, so a thumbnail value names its source pixel. The 128×128 image
// becomes 64×64, and each thumbnail pixel takes the middle of its 2×2 cell: (1,1) gives 1001,
// (3,1) gives 1003, and the last gives (127,127).
TEST(ImageDumpTest, ThumbnailsSampleTheMiddleOfEachCell)
{
    std::vector<uint32_t> pixels(128 * 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            pixels[size_t(y * 128 + x)] = uint32_t(y * 1000 + x);
    ImageLib::Image thumb;
    ASSERT_TRUE(MakeThumbnail(pixels.data(), 128, 128, thumb));
    EXPECT_EQ(thumb.mBits[0], 1001u);
    EXPECT_EQ(thumb.mBits[1], 1003u);
    EXPECT_EQ(thumb.mBits[64 * 63 + 63], 127u * 1000 + 127u);
    // Groups of three digits are separated by commas. Numbers under 1000 get none.
    EXPECT_EQ(FormatByteCount(1234567), "1,234,567");
    EXPECT_EQ(FormatByteCount(999), "999");
}

// With the saver enabled and not running, 3.5 s without input marks the game idle, and
// TryUpdateFrame then refuses to update.
TEST_F(DebugKeysTest, AnIdleWindowedGamePausesForTheSystemScreenSaver)
{
    HeadlessBackend& backend = mApp.Headless();
    backend.SetScreenSaver(5, true, false); // the idle limit is 3 s
    uint32_t start = GetMultimediaTime();
    // Idle time is measured from mLastInputTime, so this starts the count at the current time.
    mApp.mLastInputTime = start;
    mApp.CheckScreenSaverIdle(start);
    EXPECT_FALSE(gIdle);
    mClock.AdvanceMilliseconds(3500);
    mApp.CheckScreenSaverIdle(GetMultimediaTime());
    EXPECT_TRUE(gIdle);
    EXPECT_FALSE(mApp.TryUpdateFrame());

    // It stays paused while the saver runs, and resumes after input.
    backend.SetScreenSaver(5, true, true);
    backend.Inject(mApp.mMainWindow, InputEvent::KeyDown('A'));
    // Input arrives while the saver runs, yet the game stays idle. Only after the saver stops does
    // the check clear the flag.
    mApp.CheckScreenSaverIdle(GetMultimediaTime());
    EXPECT_TRUE(gIdle);
    backend.SetScreenSaver(5, true, false);
    mApp.CheckScreenSaverIdle(GetMultimediaTime());
    EXPECT_FALSE(gIdle);

    // Full screen never pauses; a disabled saver (read every 10 s) clears it.
    gIdle = true;
    // In full screen the check leaves gIdle as it found it.
    mApp.mWindowIsWindowed = false;
    mApp.CheckScreenSaverIdle(GetMultimediaTime());
    EXPECT_TRUE(gIdle);
    mApp.mWindowIsWindowed = true;
    backend.SetScreenSaver(5, false, false);
    // The saver setting is only read again every 10 s, so the clock moves past that before a
    // disabled saver clears the flag.
    mClock.AdvanceMilliseconds(10000);
    mApp.CheckScreenSaverIdle(GetMultimediaTime());
    EXPECT_FALSE(gIdle);
}

} // namespace
} // namespace Jorl

namespace Jorl {
namespace {

// A copy is drawn into a fresh transparent image: alpha exact, each colour
// channel composited at full weight ((c x 255) >> 8).
TEST_F(DebugKeysTest, CopiesOfImagesHoldTheirPicture)
{
    // Traced: 0x10 × 255 >> 8 = 0x0F, 0x20 gives 0x1F, and 0xFF gives 0xFE. Alpha 0x80 stays
    // exact, and red is not scaled by it. A fully transparent pixel stays 0.
    DDImage source(mApp.GetDisplay());
    const uint32_t pixels[4] = {0xFF102030, 0x80FF0000, 0x00000000, 0xFFFFFFFF};
    source.AssignPixels(pixels, 2, 2, true);
    std::unique_ptr<DDImage> copy(mApp.CopyImage(&source));
    ASSERT_EQ(copy->GetWidth(), 2);
    const uint32_t* p = copy->GetPixels();
    EXPECT_EQ(std::vector<uint32_t>(p, p + 4), (std::vector<uint32_t>{0xFF0F1F2F, 0x80FE0000, 0, 0xFFFEFEFE}));
    // Rect (1,1,1,1) copies only the bottom-right pixel, the white one.
    std::unique_ptr<DDImage> part(mApp.CopyImageRect(&source, Rect(1, 1, 1, 1)));
    ASSERT_EQ(part->GetWidth(), 1);
    EXPECT_EQ(part->GetPixels()[0], 0xFFFEFEFEu);
    // Copying marks the source image as used as a source.
    EXPECT_TRUE(source.mUsedAsSource);
}

} // namespace
} // namespace Jorl
