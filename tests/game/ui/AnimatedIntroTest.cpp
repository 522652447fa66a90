// The opening film: its voices, skip rules, watched flag, the keyed layers
// at the clocks that matter, and whole frames at chosen clocks.
#include "tests/game/audio/AudioGameTestSupport.h"

#include "engine/display/DDImage.h"
#include "engine/font/ImageFont.h"
#include "engine/image/Graphics.h"
#include "engine/image/ImageLib.h"
#include "engine/image/MemoryImage.h"
#include "engine/platform/headless/HeadlessBackend.h"
#include "engine/raster/SpanFillers.h"
#include "game/app/Fonts.h"
#include "game/app/TextTable.h"
#include "game/ui/AnimatedIntro.h"
#include "engine/util/Fnv1a.h"
#include "tests/engine/display/DisplayTestHost.h"
#include "tests/engine/platform/ThreadGate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

const wchar_t* const kVoices[] = {L"vo_Corwen_1_1", L"vo_Corwen_1_2", L"vo_Corwen_1_3", L"vo_Corwen_1_4"};

// An application whose pictures, once gated, wait at the gate: a batch
// decoded beside the main loop stays under way, however fast the machine,
// until the test opens it.
class GatedPicturesApp : public Jorl::JorlAppBase {
public:
    using JorlAppBase::JorlAppBase;

    Jorl::DDImage* GetImage(const std::string& path, bool scanAlpha) override
    {
        if (mGated.load())
            mGate.Arrive();
        return JorlAppBase::GetImage(path, scanAlpha);
    }

    std::atomic<bool> mGated{false};
    Jorl::Platform::Testing::ThreadGate mGate;
};

class AnimatedIntroTest : public ::testing::Test, public AudioGameTest::Fixture {
protected:
    AnimatedIntroTest()
        : AudioGameTest::Fixture([](std::unique_ptr<Jorl::Platform::Backend> backend) {
              return std::make_unique<GatedPicturesApp>(std::move(backend));
          })
    {
    }
    GatedPicturesApp& App() { return static_cast<GatedPicturesApp&>(*mApp); }

    void SetUp() override
    {
        Jorl::InitSpanFillers();
        std::string table = "<sounds>\n";
        for (int i = 1; i <= 4; ++i) {
            const std::string name = "vo_Corwen_1_" + std::to_string(i);
            // Long enough to be still playing when the tests look.
            Sound(name, 4410);
            table += "<s name=\"" + name + "\" path=\"" + name + "\"/>\n";
        }
        Write("data/sound/sounds.xml", table + "</sounds>\n");
        SoundBank::GetInstance()->ReadSoundTable("data/sound/sounds.xml");
        mTexts = {{L"INTRO_SKIP_STRING", L"Skip"},
                  {L"INTRO_TEXT_1", L"One"},
                  {L"INTRO_TEXT_2", L"Two"},
                  {L"INTRO_TEXT_3", L"Three"}};
        gTextTable = &mTexts;
    }

    void TearDown() override
    {
        // A batch left waiting would hold up the application's end.
        App().mGate.Open();
        mIntro.reset();
        if (gSmallFont == mFont.get())
            gSmallFont = nullptr;
        mFont.reset();
        gTextTable = nullptr;
    }

    // The generated intro pictures and the small font, as the game has them.
    void UseGameData()
    {
        for (const char* entry : {"intro", "fonts", "white_rect.png"})
            fs::create_symlink(fs::path(JORL_GAME_DATA) / entry, fs::path(mFolder.Path()) / "data" / entry);
        mFont = std::make_unique<Jorl::ImageFont>(mApp.get(), "data/fonts/small.txt");
        gSmallFont = mFont.get();
    }

    AnimatedIntro& Intro()
    {
        if (!mIntro)
            mIntro = std::make_unique<AnimatedIntro>();
        return *mIntro;
    }

    // Updates until the clock reaches t (within a hundredth).
    void RunTo(float t)
    {
        while (Intro().mClock < t - 0.005f)
            Intro().Update();
    }

    int Playing(const wchar_t* name)
    {
        int count = 0;
        for (const SoundChannel& channel : SoundBank::GetInstance()->mChannels)
            if (channel.name == name && channel.instance && channel.instance->IsPlaying())
                ++count;
        return count;
    }
    int Started(const wchar_t* name)
    {
        return int(std::count_if(SoundBank::GetInstance()->mChannels.begin(), SoundBank::GetInstance()->mChannels.end(),
                                 [&](const SoundChannel& c) { return c.name == name; }));
    }

    TextTable mTexts;
    std::unique_ptr<Jorl::ImageFont> mFont;
    std::unique_ptr<AnimatedIntro> mIntro;
};

TEST_F(AnimatedIntroTest, EachVoiceStartsOnceOnTheUpdateThatCrossesItsTime)
{
    const float starts[] = {1.75f, 7.0f, 17.0f, 26.0f};
    AnimatedIntro& intro = Intro();
    int seen[4] = {};
    while (intro.mClock < 27.0f) {
        const float before = intro.mClock;
        intro.Update();
        for (int v = 0; v < 4; ++v) {
            const int now = Started(kVoices[v]);
            if (now != seen[v]) {
                EXPECT_LE(before, starts[v]) << v;
                EXPECT_GT(intro.mClock, starts[v] - 0.0001f) << v;
                EXPECT_LT(before, starts[v] + 0.0001f) << v;
            }
            seen[v] = now;
        }
    }
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ(seen[v], 1) << v;
}

TEST_F(AnimatedIntroTest, SkipTextFadesInOverTheSixthSecondOrShowsAtOnceWhenWatched)
{
    struct Case {
        float clock;
        bool watched;
        bool hovered;
        bool skippable;
        Jorl::Color color;
    };
    const Case cases[] = {
        {4.99f, false, false, false, {}},
        {5.0f, false, false, false, {}},
        {5.5f, false, false, true, {102, 123, 128, 127}},
        {5.5f, false, true, true, {203, 247, 255, 127}},
        {6.0f, false, false, true, {102, 123, 128, 255}},
        {30.0f, false, false, true, {102, 123, 128, 255}},
        {0.0f, true, false, true, {102, 123, 128, 255}},
        {5.5f, true, true, true, {203, 247, 255, 255}},
    };
    for (const Case& c : cases) {
        AnimatedIntro intro;
        intro.mClock = c.clock;
        intro.mWatched = c.watched;
        intro.mSkipHovered = c.hovered;
        EXPECT_EQ(intro.IsSkippable(), c.skippable) << c.clock;
        if (!c.skippable)
            continue;
        const Jorl::Color color = intro.SkipTextColor();
        EXPECT_EQ(color.mRed, c.color.mRed) << c.clock;
        EXPECT_EQ(color.mBlue, c.color.mBlue) << c.clock;
        EXPECT_EQ(color.mAlpha, c.color.mAlpha) << c.clock;
    }
}

TEST_F(AnimatedIntroTest, ClicksInTheSkipZoneAndEscapeEndTheFilmUnwatched)
{
    struct Case {
        const char* what;
        float clock;
        bool watched;
        int y;     // a click there, or -1
        int key;   // a key, or 0
        bool ends;
    };
    const Case cases[] = {
        {"hand zone only", 10.0f, false, 715, 0, false},
        {"edge of the click zone", 10.0f, false, 720, 0, false},
        {"click zone", 10.0f, false, 721, 0, true},
        {"too early", 4.0f, false, 760, 0, false},
        {"too early but seen before", 1.0f, true, 721, 0, true},
        {"escape, not yet skippable", 2.0f, false, -1, 27, true},
        {"another key", 10.0f, false, -1, 'A', false},
    };
    for (const Case& c : cases) {
        mIntro.reset();
        for (const wchar_t* voice : kVoices)
            while (Playing(voice) > 0)
                SoundBank::GetInstance()->StopSound(voice);
        AnimatedIntro& intro = Intro();
        intro.mWatched = c.watched;
        RunTo(c.clock);
        ASSERT_EQ(Playing(kVoices[0]), c.clock > 1.75f ? 1 : 0) << c.what;
        if (c.y >= 0)
            intro.MouseDown(512, c.y, 1, 1);
        if (c.key)
            intro.KeyDown(c.key);
        EXPECT_EQ(intro.mFinished, c.ends) << c.what;
        EXPECT_EQ(intro.mWatched, c.watched) << c.what;
        // Ending stops the voices.
        if (c.ends) {
            EXPECT_EQ(Playing(kVoices[0]), 0) << c.what;
        }
    }
    mIntro.reset();
    fflush(stdout);
}

TEST_F(AnimatedIntroTest, HoverOverTheSkipZoneOnlyWhenSkippable)
{
    AnimatedIntro& intro = Intro();
    RunTo(3.0f);
    intro.MouseMove(500, 760);
    EXPECT_FALSE(intro.mSkipHovered);
    RunTo(5.5f);
    intro.MouseMove(500, 701);
    EXPECT_TRUE(intro.mSkipHovered);
    intro.MouseMove(500, 700);
    EXPECT_FALSE(intro.mSkipHovered);
}

TEST_F(AnimatedIntroTest, TheFilmRunsOutAtItsLengthAndCountsAsWatched)
{
    AnimatedIntro& intro = Intro();
    IntroLayer& fader = intro.mLayers[AnimatedIntro::kFaderLayer];
    // Before any update no fader key lies below the clock: the key at 0.3 holds.
    fader.Update(0.0f);
    EXPECT_EQ(fader.mColor.mAlpha, 0);

    struct Step {
        float clock;
        int faderAlpha;
    };
    const Step steps[] = {{0.01f, 246}, {0.15f, 127}, {0.3f, 0}, {1.0f, 0}, {3.35f, 127}, {53.0f, 0}};
    for (const Step& s : steps) {
        RunTo(s.clock);
        EXPECT_EQ(fader.mColor.mAlpha, s.faderAlpha) << s.clock;
        EXPECT_EQ(fader.mColor.mRed, 0) << s.clock;
        EXPECT_FALSE(intro.mFinished);
    }
    int updates = 0;
    while (!intro.mFinished && updates < 100) {
        intro.Update();
        ++updates;
    }
    EXPECT_TRUE(intro.mFinished);
    EXPECT_TRUE(intro.mWatched);
    EXPECT_GT(intro.mClock, 53.5f);
    EXPECT_EQ(fader.mColor.mAlpha, 255);
    // It keeps updating until its owner takes it down.
    intro.Update();
    EXPECT_TRUE(intro.mFinished);
}

TEST_F(AnimatedIntroTest, KeyedLayersAtTheClocksThatMatter)
{
    AnimatedIntro& intro = Intro();
    IntroLayer* layers = intro.mLayers.data();
    struct Check {
        const char* what;
        int layer;
        float t;
        char field; // 'a' alpha, 'x', 'y', 'r' rotation, 's' scale x
        float value;
    };
    const Check checks[] = {
        {"scene 0 before its end", 0, 3.49f, 'a', 255},
        {"scene 1 before its start", 1, 3.49f, 'a', 0},
        {"scene 0 gone", 0, 3.52f, 'a', 0},
        {"scene 1 shown", 1, 3.52f, 'a', 255},
        // A key exactly at the clock blends its neighbours: at 3.5 the
        // first layer-1 key is no neighbour, so the next one (3.51) holds.
        {"scene 1 exactly at 3.5", 1, 3.5f, 'a', 255},
        {"wheel before the turn", 19, 38.0f, 'r', 0},
        {"wheel half way", 19, 40.0f, 'r', -1800},
        {"wheel after the turn", 20, 45.0f, 'r', -3600},
        {"car waits", 18, 39.3f, 'x', -900},
        {"car half way", 18, 40.0f, 'x', 100},
        {"car gone", 18, 40.9f, 'x', 1100},
        {"stripe waits", 15, 20.0f, 'x', -3072},
        {"stripe sweeps", 15, 30.5f, 'x', -1024},
        {"first car shown", 25, 42.0f, 'a', 255},
        {"first car hidden again", 25, 42.6f, 'a', 0},
        {"third car in", 23, 43.6f, 'a', 255},
        {"skull dark in the first half", 27, 48.0f, 'a', 0},
        {"skull rising", 27, 50.75f, 'a', 38},
        {"bride between keys", 28, 44.665f, 'a', 48},
        {"steward moves", 29, 45.5f, 'y', 760},
        {"scene 2 zoom", 3, 12.0f, 's', 2},
        {"scene 2 gone at once", 3, 17.02f, 's', 0},
        {"grain gone", 32, 27.0f, 'a', 0},
    };
    for (const Check& c : checks) {
        IntroLayer& layer = layers[c.layer];
        layer.Update(c.t);
        float got = 0;
        switch (c.field) {
        case 'a': got = float(layer.mColor.mAlpha); break;
        case 'x': got = layer.mX; break;
        case 'y': got = layer.mY; break;
        case 'r': got = layer.mRotation; break;
        case 's': got = layer.mScaleX; break;
        }
        EXPECT_NEAR(got, c.value, 0.6f) << c.what;
    }
    // Film grain holds 260 loop keys between its two transparent ones.
    EXPECT_EQ(layers[30].mColorKeys.size(), 262u);
    // Before 3.5 each grain layer's next key is the transparent black at
    // 3.5: a layer just past its own step shows almost in full, the
    // others not at all.
    layers[30].Update(1.05f);
    layers[31].Update(1.05f);
    EXPECT_EQ(layers[30].mColor.mAlpha, 0);
    EXPECT_NEAR(layers[31].mColor.mAlpha, 249, 2);
    EXPECT_NEAR(layers[31].mColor.mRed, 249, 2);
    // After 3.5 the loop keys pair up: one layer falling, the next rising.
    layers[30].Update(3.92f);
    layers[31].Update(3.92f);
    EXPECT_NEAR(layers[30].mColor.mAlpha, 204, 3);
    EXPECT_NEAR(layers[31].mColor.mAlpha, 51, 3);
    // Parents: the wheels ride the car, which rides scene 7.
    EXPECT_EQ(layers[19].mParent, &layers[18]);
    EXPECT_EQ(layers[18].mParent, &layers[17]);
    EXPECT_EQ(layers[19].mAnchorX, 40.0f);
}

TEST_F(AnimatedIntroTest, FlickerSwingsTheKeyedAlphaBetweenHalfAndAll)
{
    IntroLayer layer;
    layer.AddColorKey(0.0f, Jorl::Color(255, 255, 255, 200));
    layer.mFlickerRate = 10.0f;
    int low = 255, high = 0;
    for (float t = 0.0f; t < 2.0f; t += 0.01f) {
        layer.Update(t);
        low = std::min(low, layer.mColor.mAlpha);
        high = std::max(high, layer.mColor.mAlpha);
    }
    EXPECT_GE(low, 100);
    EXPECT_LE(low, 101);
    EXPECT_GE(high, 199);
    EXPECT_LE(high, 200);
    // Without keys a layer is opaque white on every update.
    IntroLayer plain;
    plain.mColor = Jorl::Color(1, 2, 3, 4);
    plain.Update(1.0f);
    EXPECT_EQ(plain.mColor.mAlpha, 255);
    EXPECT_EQ(plain.mColor.mRed, 255);
}

// FNV-1a over the frame's pixels.
uint32_t FrameHash(Jorl::MemoryImage& image)
{
    return Jorl::Fnv1a32()
        .AddWords(image.GetPixels(), size_t(image.GetWidth()) * size_t(image.GetHeight()))
        .Value();
}

// The pictures are asked for ahead (as Start is pressed) and decoded beside
// the main loop: the loop does not wait for them, the film shows black until
// they are there, and each file is read once.
TEST_F(AnimatedIntroTest, ThePicturesAreAskedForAheadAndReadOnceEachFile)
{
    UseGameData();
    AnimatedIntro& intro = Intro();
    // Made at loading: named, not read.
    for (const IntroLayer& layer : intro.mLayers)
        EXPECT_EQ(layer.mImage, nullptr) << layer.mImagePath;
    EXPECT_EQ(intro.mPictureBatch, nullptr);
    EXPECT_EQ(intro.mLayers[4].mImagePath, "data/intro/2/fire_anim");

    // Before they are there the film is black, not what lies under it.
    Jorl::MemoryImage screen;
    screen.CreateEmpty(1024, 768);
    std::fill_n(screen.GetPixels(), 1024 * 768, 0xFF600060u);
    {
        Jorl::Graphics g(&screen);
        intro.Draw(&g);
    }
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{512, 384}, std::pair{1023, 767}})
        EXPECT_EQ(screen.GetPixels()[y * 1024 + x], 0xFF000000u) << x << "," << y;

    intro.StartLoadingPictures();
    ASSERT_NE(intro.mPictureBatch, nullptr);
    intro.Update();
    intro.LoadPictures();
    EXPECT_EQ(intro.mPictureBatch, nullptr);
    int withPicture = 0;
    for (const IntroLayer& layer : intro.mLayers)
        withPicture += layer.mImage != nullptr;
    EXPECT_GE(withPicture, AnimatedIntro::kLayerCount - 1) << "the fader alone may have none";
    // The four fires share one file: one read, three copies of their own.
    auto* first = dynamic_cast<Jorl::MemoryImage*>(intro.mLayers[4].mImage);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->mCelColumns, 5);
    for (int layer = 5; layer < 8; ++layer) {
        auto* other = dynamic_cast<Jorl::MemoryImage*>(intro.mLayers[size_t(layer)].mImage);
        ASSERT_NE(other, nullptr);
        EXPECT_NE(other, first);
        EXPECT_EQ(other->mCelColumns, 5);
        ASSERT_EQ(other->mWidth, first->mWidth);
        ASSERT_EQ(other->mHeight, first->mHeight);
        EXPECT_TRUE(std::equal(other->GetPixels(), other->GetPixels() + other->mWidth * other->mHeight,
                               first->GetPixels()));
    }
    Jorl::Image* kept = intro.mLayers[0].mImage;
    intro.StartLoadingPictures();
    intro.Update();
    EXPECT_EQ(intro.mPictureBatch, nullptr) << "read once";
    EXPECT_EQ(intro.mLayers[0].mImage, kept);
}

// Pictures that take long to decode hold the film at its start: its clock
// and its voices wait for them, black shows meanwhile, and once they are in
// place the film opens from black as it would have at once (the fader
// falling from 246 over the first 0.3 s) with the first voice at 1.75.
TEST_F(AnimatedIntroTest, TheClockAndTheVoicesWaitForThePictures)
{
    UseGameData();
    App().mGated = true;
    AnimatedIntro& intro = Intro();
    intro.StartLoadingPictures();
    App().mGate.WaitForArrival();
    // Longer than the opening fade and the first voice's start.
    for (int update = 0; update < 300; ++update)
        intro.Update();
    EXPECT_FALSE(intro.mPicturesLoaded);
    EXPECT_EQ(intro.mClock, 0.0f);
    for (const wchar_t* voice : kVoices)
        EXPECT_EQ(Started(voice), 0) << "no voice over the black";
    Jorl::MemoryImage screen;
    auto draw = [&] {
        screen.CreateEmpty(1024, 768);
        std::fill_n(screen.GetPixels(), 1024 * 768, 0xFF600060u);
        Jorl::Graphics g(&screen);
        intro.Draw(&g);
        return screen.GetPixels();
    };
    EXPECT_EQ(draw()[384 * 1024 + 512], 0xFF000000u);

    App().mGate.Open();
    while (!intro.mPictureBatch->Ready())
        std::this_thread::yield();
    intro.Update();
    EXPECT_TRUE(intro.mPicturesLoaded);
    EXPECT_FLOAT_EQ(intro.mClock, 0.01f);
    IntroLayer& fader = intro.mLayers[AnimatedIntro::kFaderLayer];
    EXPECT_EQ(fader.mColor.mAlpha, 246);
    // Nearly black on the first frame with the pictures, the first scene in
    // full once the fade has run.
    auto brightest = [](const uint32_t* pixels) {
        int most = 0;
        for (int y = 100; y < 668; ++y)
            for (int x = 0; x < 1024; ++x)
                for (int shift : {0, 8, 16})
                    most = std::max(most, int((pixels[y * 1024 + x] >> shift) & 255));
        return most;
    };
    const int opening = brightest(draw());
    RunTo(0.3f);
    EXPECT_EQ(fader.mColor.mAlpha, 0);
    const int shown = brightest(draw());
    EXPECT_LT(opening * 4, shown) << opening << " then " << shown;
    RunTo(1.7f);
    EXPECT_EQ(Started(kVoices[0]), 0);
    RunTo(1.8f);
    EXPECT_EQ(Started(kVoices[0]), 1);
    EXPECT_EQ(Playing(kVoices[0]), 1);
}

// Skipped before its pictures are all there: the intro goes at once, and
// the application deletes what was decoded once its threads have ended.
TEST_F(AnimatedIntroTest, AFilmGivenUpBeforeItsPicturesLeavesThemToTheApplication)
{
    UseGameData();
    const size_t images = mApp->GetMemoryImageCount();
    Intro().StartLoadingPictures();
    mIntro.reset();
    mApp->ReapImageBatches(true);
    EXPECT_TRUE(mApp->mAbandonedImageBatches.empty());
    EXPECT_EQ(mApp->mImageBatchesRunning.load(), 0);
    EXPECT_EQ(mApp->GetMemoryImageCount(), images) << "every picture decoded for it is gone";
}

// Each scene's picture fills the canvas between the bars to its very edges:
// the first and the last column show the picture as their neighbours do,
// not what lay on the screen before (a column left undrawn).
TEST_F(AnimatedIntroTest, EachScenesPictureReachesBothEdges)
{
    UseGameData();
    AnimatedIntro& intro = Intro();
    Jorl::MemoryImage screen;
    for (const float clock : {2.0f, 5.0f, 10.0f, 20.0f, 28.0f, 33.0f, 37.0f, 40.0f, 41.2f, 48.0f}) {
        RunTo(clock);
        screen.CreateEmpty(1024, 768);
        Jorl::Graphics g(&screen);
        g.SetColor(Jorl::Color(255, 0, 255, 255));
        g.FillRect(0, 0, 1024, 768);
        intro.Draw(&g);
        const uint32_t* pixels = screen.GetPixels();
        auto near = [](uint32_t a, uint32_t b) {
            for (int shift : {0, 8, 16})
                if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > 6)
                    return false;
            return true;
        };
        int left = 0, right = 0;
        for (int y = 100; y < 668; ++y) {
            left += !near(pixels[y * 1024], pixels[y * 1024 + 1]);
            right += !near(pixels[y * 1024 + 1023], pixels[y * 1024 + 1022]);
        }
        EXPECT_EQ(left, 0) << "clock " << clock << ": the first column differs from the second in " << left << " rows";
        EXPECT_EQ(right, 0) << "clock " << clock << ": the last column differs from the one before in " << right
                            << " rows";
    }
}

TEST_F(AnimatedIntroTest, FramesAtChosenClocksKeepTheirPictures)
{
    UseGameData();
    AnimatedIntro& intro = Intro();
    intro.LoadPictures();
    intro.MouseMove(500, 750);
    struct Frame {
        float clock;
        uint32_t hash;
    };
    // Grain over scene 0; the burning house with its fires and lights; the
    // car with turning wheels; the skull, bride and steward.
    const Frame frames[] = {{2.0f, 0xead74efeu}, {10.0f, 0x66942615u}, {39.9f, 0xe9d1650bu}, {51.0f, 0x2425efe1u}};
    Jorl::MemoryImage screen;
    for (const Frame& f : frames) {
        RunTo(f.clock);
        screen.CreateEmpty(1024, 768);
        Jorl::Graphics g(&screen);
        intro.Draw(&g);
        const uint32_t hash = FrameHash(screen);
        if (std::getenv("JORL_INTRO_FRAMES")) {
            ImageLib::Image out;
            out.Allocate(1024, 768);
            std::copy(screen.GetPixels(), screen.GetPixels() + 1024 * 768, out.GetBits());
            ImageLib::WritePNG(std::string(std::getenv("JORL_INTRO_FRAMES")) + "/intro-" + std::to_string(int(f.clock * 10)) + ".png", out);
        }
        EXPECT_EQ(hash, f.hash) << f.clock << std::hex << " 0x" << hash;

        // The black bars above and below the picture.
        const uint32_t* pixels = screen.GetPixels();
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{600, 99}, std::pair{0, 668}, std::pair{1023, 767}})
            EXPECT_EQ(pixels[y * 1024 + x], 0xFF000000u) << f.clock << ": " << x << "," << y;
        // The ink's extent in a band of the lower bar, and its brightest green.
        auto ink = [&](int left, int top, int bottom) {
            struct { int left = 1024, right = -1, green = 0; } found;
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < 1024; ++x) {
                    const int green = int((pixels[y * 1024 + x] >> 8) & 255);
                    found.green = std::max(found.green, green);
                    if (green > 40) {
                        found.left = std::min(found.left, x);
                        found.right = std::max(found.right, x);
                    }
                }
            return found;
        };
        const auto skip = ink(0, 725, 768);
        if (f.clock < 5.0f) {
            EXPECT_EQ(skip.right, -1) << "no skip text before the fifth second";
            continue;
        }
        // The skip text in its colour from trunc(1024 - width x 1.1) (its
        // first glyph's ink a pixel or two in).
        const int start = int(1024 - gSmallFont->StringWidth(intro.mSkipText) * 1.1);
        EXPECT_GE(skip.left, start) << f.clock;
        EXPECT_LE(skip.left, start + 2) << f.clock;
        EXPECT_NEAR(skip.green, 123, 2) << f.clock;
        if (f.clock == 10.0f) {
            // Scene 1's subtitle, centred on the canvas.
            const auto subtitle = ink(0, 668, 715);
            ASSERT_LT(subtitle.left, subtitle.right);
            EXPECT_NEAR(512 - subtitle.left, subtitle.right + 1 - 512, 2);
        }
    }
    mIntro.reset();
    fflush(stdout);
}

// The black stripe that sweeps scene 4 away is a fade from clear to opaque
// black. Drawn on the screen's surface by the software routines (3-D off),
// as a player without a 3-D device sees it, it shows no seam where its
// alpha nears full (seen while its opaque end crosses the screen) nor where
// it leaves zero (seen later, at its clear end). Those routines write
// alphas from 240 on opaque and leave those up to 8, which made a step of
// three to four levels in a plain fade, a line down the screen; the
// stripe's picture dithers its alpha across both steps, a fine pattern of
// eight by eight pixels. So the frame is drawn with and without the
// stripe and taken in blocks of eight by eight pixels, as the eye takes
// the pattern: between two blocks side by side under the stripe, each
// channel's mean differs by at most one level more than the scene beneath
// does (the fade's own climb; its alpha rises a level every twelve
// columns).
TEST_F(AnimatedIntroTest, TheSweepingStripeFadesWithoutASeamOnASoftwareScreen)
{
    UseGameData();
    Jorl::Platform::HeadlessBackend backend;
    DisplayTest::TestHost host(backend, {});
    ASSERT_EQ(host.Display().Init(host.MakeWindow(true), true), Jorl::DDInterface::RESULT_OK);
    Jorl::DDImage* screen = host.Display().GetScreenImage();
    ASSERT_FALSE(host.Display().m3DOn);
    ASSERT_FALSE(screen->Is3DDrawTarget());
    // The film's pictures go before the display they were drawn on.
    struct FilmFirst {
        std::unique_ptr<AnimatedIntro>& intro;
        ~FilmFirst() { intro.reset(); }
    } filmFirst{mIntro};
    AnimatedIntro& intro = Intro();
    intro.LoadPictures();
    IntroLayer& stripe = intro.mLayers[15];
    auto frame = [&] {
        Jorl::Graphics g(screen);
        intro.Draw(&g);
        return DisplayTest::ReadSurface(*screen->GetSurface());
    };
    struct End {
        float clock;
        bool opaque; // the end where the alpha reaches 255, else where it leaves 0
    };
    for (const End end : {End{29.2f, true}, End{29.5f, true}, End{29.8f, true}, End{31.3f, false}, End{31.6f, false}}) {
        RunTo(end.clock);
        const std::vector<uint32_t> with = frame();
        // Without: a layer of alpha 0 is not drawn (the next update makes
        // the stripe opaque again).
        stripe.mColor.mAlpha = 0;
        const std::vector<uint32_t> without = frame();
        auto* picture = dynamic_cast<Jorl::MemoryImage*>(stripe.mImage);
        ASSERT_NE(picture, nullptr);
        const uint32_t* texels = picture->GetPixels();
        const int width = picture->GetWidth();
        // The stripe's alpha over a screen column; -1 outside the picture.
        auto alphaAt = [&](int x) {
            const int i = int(std::floor(float(x) - stripe.mX + 0.5f));
            return i >= 0 && i < width ? int(texels[i] >> 24) : -1;
        };
        // Each column under the stripe whose alpha lies within 32 of the
        // end, the column before it under the stripe too (the picture's own
        // edges are hard by design).
        std::vector<bool> nearEnd(1024, false);
        int count = 0;
        for (int x = 1; x < 1024; ++x) {
            const int a = alphaAt(x);
            nearEnd[size_t(x)] = a >= 0 && alphaAt(x - 1) >= 0 && (end.opaque ? a > 223 : a < 32);
            count += nearEnd[size_t(x)];
        }
        ASSERT_GE(count, 50) << end.clock;
        // A channel's mean over the block of eight columns from x and eight
        // rows from top.
        auto mean = [](const std::vector<uint32_t>& p, int x, int top, int shift) {
            int sum = 0;
            for (int y = top; y < top + 8; ++y)
                for (int i = x; i < x + 8; ++i)
                    sum += int((p[size_t(y) * 1024 + size_t(i)] >> shift) & 255);
            return sum / 64.0;
        };
        int seams = 0;
        double worst = 0;
        for (int top = 104; top + 8 <= 664; top += 8) {
            double bandWorst = 0;
            // Two neighbouring blocks, at every column where both lie near
            // the end.
            for (int x = 1; x + 16 <= 1024; ++x) {
                if (!nearEnd[size_t(x)] || !nearEnd[size_t(x + 15)])
                    continue;
                for (int shift : {0, 8, 16}) {
                    auto difference = [&](const std::vector<uint32_t>& p) {
                        return std::fabs(mean(p, x + 8, top, shift) - mean(p, x, top, shift));
                    };
                    bandWorst = std::max(bandWorst, difference(with) - difference(without));
                }
            }
            seams += bandWorst > 1;
            worst = std::max(worst, bandWorst);
        }
        EXPECT_EQ(seams, 0) << "clock " << end.clock << ": bands of rows with a step near the stripe's "
                            << (end.opaque ? "opaque" : "clear") << " end up to " << worst
                            << " levels beyond the scene's own";
        if (const char* folder = std::getenv("JORL_INTRO_FRAMES")) {
            ImageLib::Image out;
            out.Allocate(1024, 768);
            for (size_t i = 0; i < with.size(); ++i)
                out.GetBits()[i] = with[i] | 0xFF000000u;
            ImageLib::WritePNG(std::string(folder) + "/stripe-" + std::to_string(int(end.clock * 10)) + ".png", out);
        }
    }
}
} // namespace
