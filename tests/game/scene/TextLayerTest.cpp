// The text layer and the caption bar as state sequences over 10 ms updates,
// and their bars read back as pixels.
#include "tests/game/scene/ScriptFixture.h"

#include "engine/font/ImageFont.h"
#include "engine/image/Graphics.h"
#include "game/app/Fonts.h"
#include "engine/image/MemoryImage.h"
#include "game/scene/TextLayer.h"
#include "game/scene/TopTextBar.h"

#include <filesystem>

namespace {

using ScriptTest::ScriptFixture;

// The states a layer passes through, each with the number of updates it
// lasted, until it is idle again or the limit is reached.
std::vector<std::pair<int, int>> Spans(TextLayer& layer, int limit = 2000)
{
    // Each pair is a state and the number of updates it lasted, such as {1, 86} for state 1 over
    // 86 updates. A layer that is already idle gives an empty list, and the limit stops a layer
    // that never returns to idle.
    std::vector<std::pair<int, int>> spans;
    for (int i = 0; i < limit && layer.mState != TextLayer::kIdle; ++i) {
        // A new span starts only when the state changes, so a state entered again after another
        // one gets a second span, as in 2, 3, 4, 2, 3, 4.
        if (spans.empty() || spans.back().first != layer.mState)
            spans.push_back({layer.mState, 0});
        ++spans.back().second;
        layer.Update();
    }
    return spans;
}

// A 1024 by 768 memory image to draw into and read back, pixel by pixel.
class Canvas {
public:
    Canvas()
    {
        mImage.CreateEmpty(1024, 768);
        Clear();
    }
    void Clear(uint32_t colour = 0xFFFFFFFFu)
    {
        uint32_t* pixels = mImage.GetPixels();
        std::fill(pixels, pixels + 1024 * 768, colour);
        // The pixels were written directly, so the image is told that its bits changed.
        mImage.MarkBitsChanged();
    }
    // Alpha is masked off, so an opaque black pixel reads 0 and white reads 0xFFFFFF.
    uint32_t At(int x, int y) { return mImage.GetPixels()[y * 1024 + x] & 0xFFFFFFu; }
    // The box of the pixels in the rows whose grey level lies in [low, high]
    // (left, top, right, bottom), all -1 when there are none.
    std::vector<int> Box(int top, int bottom, int low, int high)
    {
        std::vector<int> box = {-1, -1, -1, -1};
        for (int y = top; y <= bottom; ++y)
            for (int x = 0; x < 1024; ++x) {
                const uint32_t p = At(x, y);
                const int r = int(p >> 16), gr = int((p >> 8) & 0xFF), b = int(p & 0xFF);
                // Only grey pixels whose level lies in [low, high] count. A range of 1 to 254
                // leaves out pure white and pure black, so it finds only text or partly covered
                // pixels.
                if (r != gr || gr != b || r < low || r > high)
                    continue;
                box[0] = box[0] < 0 ? x : std::min(box[0], x);
                // The top edge is set once, at the first hit; the bottom edge takes every hit's
                // row, so it ends at the last one.
                box[1] = box[1] < 0 ? y : box[1];
                box[2] = std::max(box[2], x);
                box[3] = y;
            }
        return box;
    }
    // The rows from the top, and from the bottom, that are black in column x.
    int BlackFromTop(int x)
    {
        int n = 0;
        // Stops at the first pixel that is not black, and gives 768 for a column that is black all
        // the way down.
        while (n < 768 && At(x, n) == 0)
            ++n;
        return n;
    }
    int BlackFromBottom(int x)
    {
        int n = 0;
        while (n < 768 && At(x, 767 - n) == 0)
            ++n;
        return n;
    }
    Jorl::MemoryImage mImage;
};

// With the game's medium font, which the build generates.
class TextLayerTest : public ScriptFixture {
protected:
    void UseMediumFont()
    {
        // The font folder is linked into the test's folder, so the relative path
        // data/fonts/medium.txt resolves there.
        std::filesystem::create_directory_symlink(std::string(JORL_GAME_DATA) + "/fonts", mFolder / "data/fonts");
        gMediumFont = new Jorl::ImageFont(mApp.get(), "data/fonts/medium.txt");
    }
    void TearDown() override
    {
        // The global font is freed and nulled before the base TearDown runs. For tests that never
        // loaded it, this deletes a null pointer.
        delete gMediumFont;
        gMediumFont = nullptr;
        ScriptFixture::TearDown();
    }
};

TEST_F(TextLayerTest, ATwoSecondTextRunsThroughTheStatesInAboutFourAndAHalfSeconds)
{
    TextLayer layer;
    // The prompt comes from the PRESS_ANY_KEY_TO_CONTINUE entry of the fixture's text table.
    EXPECT_EQ(layer.mPrompt, L"Click");
    layer.AddText(L"HELLO", 2.0f);
    ASSERT_EQ(layer.mTexts.size(), 1u);
    // The key is resolved through the text table when the text is added, so HELLO is stored as
    // "Hello".
    EXPECT_EQ(layer.mTexts[0], L"Hello");
    const auto spans = Spans(layer);
    ASSERT_EQ(spans.size(), 5u);
    // At 10 ms an update, the 200 updates of state 3 are the 2.0 seconds asked for; the other
    // states add 86 + 51 + 51 + 61 = 249 updates, bringing the total to about 450.
    const int expected[][2] = {{1, 86}, {2, 51}, {3, 200}, {4, 51}, {5, 61}};
    int total = 0;
    for (size_t i = 0; i < spans.size(); ++i) {
        EXPECT_EQ(spans[i].first, expected[i][0]);
        EXPECT_NEAR(spans[i].second, expected[i][1], 1) << "state " << spans[i].first;
        total += spans[i].second;
    }
    EXPECT_NEAR(total, 450, 3);
    EXPECT_EQ(layer.mState, TextLayer::kIdle);
    EXPECT_TRUE(layer.mKeys.empty());
}

TEST_F(TextLayerTest, APressWaitTextStaysUntilAPressWhileItIsShown)
{
    TextLayer layer;
    // A negative duration makes the text wait for a press.
    layer.AddText(L"HELLO", -0.001f);
    for (int i = 0; i < 100; ++i)
        layer.Update();
    // 100 updates outlast the bars' 86-update opening, so the text is fading in.
    ASSERT_EQ(layer.mState, TextLayer::kTextIn);
    layer.MouseDown();
    EXPECT_EQ(layer.mState, TextLayer::kTextIn) << "a press while the text fades in does nothing";
    for (int i = 0; i < 1000; ++i)
        layer.Update();
    ASSERT_EQ(layer.mState, TextLayer::kShown);
    layer.MouseDown();
    EXPECT_EQ(layer.mState, TextLayer::kTextOut);
    // The press restarts the clock for the fade-out, and the press after it changes nothing.
    EXPECT_FLOAT_EQ(layer.mTime, 0.0f);
    layer.MouseDown();
    EXPECT_EQ(layer.mState, TextLayer::kTextOut);
}

TEST_F(TextLayerTest, QueuedTextsFollowEachOtherAndALateOneReopensTheBars)
{
    TextLayer layer;
    layer.AddText(L"HELLO", 0.5f);
    layer.AddText(L"IDEA", 0.0f);
    // GetKey indexes the queued keys; a negative or too-large index gives an empty string.
    EXPECT_EQ(layer.GetKey(1), L"IDEA");
    EXPECT_EQ(layer.GetKey(-1), L"");
    EXPECT_EQ(layer.GetKey(2), L"");
    std::vector<int> states;
    for (const auto& [state, updates] : Spans(layer))
        states.push_back(state);
    // Between two queued texts, state 4 goes straight to state 2, without closing (5) or opening
    // (1) the bars.
    EXPECT_EQ(states, (std::vector<int>{1, 2, 3, 4, 2, 3, 4, 5})) << "no closing between them";

    layer.AddText(L"HELLO", 0.0f);
    while (layer.mState != TextLayer::kBarsOut)
        layer.Update();
    for (int i = 0; i < 20; ++i)
        layer.Update();
    // The canvas is drawn 20 updates into the roughly 61-update closing.
    Canvas before;
    Jorl::Graphics g(&before.mImage);
    layer.Draw(&g);
    const int closingHeight = before.BlackFromTop(500);
    // Full bars are 135 rows high; about a third of the way through the closing they should stand
    // at 135 * 2 / 3 = 90 rows.
    EXPECT_NEAR(closingHeight, 135 * 2 / 3, 2);

    layer.AddText(L"IDEA", 0.0f);
    // A text added while the bars close reopens them from their current height instead of from
    // zero.
    EXPECT_EQ(layer.mState, TextLayer::kBarsIn);
    Canvas after;
    Jorl::Graphics g2(&after.mImage);
    layer.Draw(&g2);
    EXPECT_NEAR(after.BlackFromTop(500), closingHeight, 1) << "the bars turn back where they stand";
    EXPECT_EQ(layer.mTexts.size(), 1u);

    // Clear drops the queue and returns to idle, so the next AddText starts a fresh opening at
    // time zero.
    layer.Clear();
    EXPECT_EQ(layer.mState, TextLayer::kIdle);
    EXPECT_TRUE(layer.mTexts.empty() && layer.mKeys.empty() && layer.mDelays.empty());
    layer.AddText(L"HELLO", 0.3f);
    EXPECT_EQ(layer.mState, TextLayer::kBarsIn);
    EXPECT_FLOAT_EQ(layer.mTime, 0.0f);
}

TEST_F(TextLayerTest, TheBarsGrowStayAndShrinkOnTheCanvas)
{
    TextLayer layer;
    Canvas canvas;
    Jorl::Graphics g(&canvas.mImage);
    layer.Draw(&g);
    EXPECT_EQ(canvas.BlackFromTop(10), 0) << "idle draws nothing";

    layer.AddText(L"HELLO", 1.0f);
    // Each frame is drawn on a fresh white canvas, and the top and bottom bars must have the same
    // height.
    auto frame = [&](int x) {
        canvas.Clear();
        layer.Draw(&g);
        EXPECT_EQ(canvas.BlackFromTop(x), canvas.BlackFromBottom(x)) << "state " << layer.mState;
        return canvas.BlackFromTop(x);
    };
    auto until = [&layer](int state) {
        for (int i = 0; i < 1000 && layer.mState != state; ++i)
            layer.Update();
    };
    EXPECT_EQ(frame(0), 0);
    for (int i = 0; i < 43; ++i)
        layer.Update();
    // 43 of the 86 opening updates give about half the full 135 rows, which rounds to 68.
    EXPECT_EQ(frame(511), 68) << "half the opening";
    for (int state : {TextLayer::kTextIn, TextLayer::kShown, TextLayer::kTextOut}) {
        until(state);
        // Column 1023 shows that the bars span the full width during every text state.
        EXPECT_EQ(frame(1023), 135) << state;
    }
    until(TextLayer::kBarsOut);
    for (int i = 0; i < 30; ++i)
        layer.Update();
    // 30 of the roughly 61 closing updates leave 67 rows, just under half of 135.
    EXPECT_EQ(frame(511), 67) << "half the closing";
    until(TextLayer::kIdle);
    EXPECT_EQ(frame(511), 0);
}

TEST_F(TextLayerTest, TheTextFadesOnTheBottomBarAndThePromptWaitsBesideIt)
{
    UseMediumFont();
    TextLayer layer;
    layer.AddText(L"HELLO", -0.001f);
    Canvas canvas;
    Jorl::Graphics g(&canvas.mImage);
    auto frame = [&] {
        canvas.Clear();
        layer.Draw(&g);
    };
    for (int i = 0; i < 43; ++i)
        layer.Update();
    frame();
    // Rows 633 to 720 are the text's band; grey 1 to 254 would be any text drawn there.
    EXPECT_EQ(canvas.Box(633, 720, 1, 254)[0], -1) << "no text while the bars open";
    // The prompt's band is the bottom rows 735 to 767, where a dim grey of 20 to 80 marks it
    // partly faded in.
    EXPECT_GE(canvas.Box(735, 767, 20, 80)[0], 900) << "the prompt fades in with them";
    for (int i = 0; i < 43 + 25; ++i)
        layer.Update();
    // 43 + 43 + 25 = 111 updates: the 86-update opening and then 25 of the 51 text-in updates,
    // about halfway.
    ASSERT_EQ(layer.mState, TextLayer::kTextIn);
    frame();
    const std::vector<int> half = canvas.Box(633, 700, 100, 160);
    EXPECT_GE(half[0], 0) << "half faded in: mid grey";
    // Halfway through the fade, no pixel of the text is bright yet.
    EXPECT_EQ(canvas.Box(633, 700, 200, 255)[0], -1);
    while (layer.mState != TextLayer::kShown)
        layer.Update();
    frame();
    const std::vector<int> text = canvas.Box(633, 700, 230, 255);
    ASSERT_GE(text[0], 0);
    // Text centred on 512 lies in the middle of the 1024-pixel screen.
    EXPECT_NEAR((text[0] + text[2]) / 2.0, 512.0, 4.0) << "centred in the 800-wide column";
    EXPECT_LE(text[3], 680) << "on the baseline at 665";
    // The prompt: at most half white, at 0.65 size, at the right end of the
    // bottom bar.
    const std::vector<int> prompt = canvas.Box(735, 767, 60, 140);
    ASSERT_GE(prompt[0], 0);
    EXPECT_GT(prompt[0], 900);
    EXPECT_LE(prompt[2], 1023);
    EXPECT_LE(prompt[3] - prompt[1], 16) << "smaller than the text";
    // No pixel of the prompt is brighter than 140, which bounds it to about half white.
    EXPECT_EQ(canvas.Box(735, 767, 141, 255)[0], -1);
    layer.MouseDown();
    while (layer.mState != TextLayer::kBarsOut)
        layer.Update();
    frame();
    // Grey 1 to 254 over rows 633 to 767 covers both the text band and the prompt band.
    EXPECT_EQ(canvas.Box(633, 767, 1, 254)[0], -1) << "text and prompt are gone as the bars close";
}

class TopTextBarTest : public ScriptFixture {
protected:
    int Clicks()
    {
        int n = 0;
        // Counts the channels started for "regular_click", the sound that SetText plays for a new
        // message.
        for (const SoundChannel& channel : SoundBank::GetInstance()->mChannels)
            n += channel.name == L"regular_click";
        return n;
    }
    static void Step(TopTextBar& bar, int n)
    {
        for (int i = 0; i < n; ++i)
            bar.Update();
    }
};

TEST_F(TopTextBarTest, AMessageFadesInHoldsAndIsGoneAfterFourPointSevenSeconds)
{
    TopTextBar bar;
    bar.SetText(L"A");
    EXPECT_EQ(Clicks(), 1);
    Step(bar, 40);
    // After 40 updates the message is fully shown.
    EXPECT_NEAR(bar.Visibility(), 1.0f, 0.01f);
    Step(bar, 420);
    // 460 updates in, the text is still set but fading; by 480 it is cleared and the clock reset.
    EXPECT_EQ(bar.mText, L"A");
    EXPECT_LT(bar.Visibility(), 1.0f);
    Step(bar, 20);
    EXPECT_TRUE(bar.mText.empty());
    EXPECT_FLOAT_EQ(bar.mTime, 0.0f);
}

TEST_F(TopTextBarTest, SettingTextAgainRestartsTheHoldOrTheFade)
{
    const struct {
        int updates;          // into the message's cycle
        const wchar_t* text;  // set then
        int clicks;           // sounds played by that
        float time;           // the bar's time after
    } cases[] = {
        {240, L"A", 0, 0.4f},  // the same, 2 s into the hold: the hold restarts, silently
        {450, L"A", 0, 0.4f},  // the same during the fade-out: full again
        {20, L"A", 0, 0.2f},   // the same during the fade-in: unchanged
        {20, L"B", 1, 0.0f},   // another during the fade-in: from the start
        {100, L"B", 1, 0.4f},  // another during the hold: at full size at once
        {100, L"", 1, 0.4f},   // empty: the bar hides
    };
    for (const auto& c : cases) {
        // The channels are emptied so that each case counts only its own clicks: 1 for the first
        // SetText, plus the case's own.
        SoundBank::GetInstance()->mChannels.clear();
        TopTextBar bar;
        bar.SetText(L"A");
        Step(bar, c.updates);
        bar.SetText(c.text);
        EXPECT_EQ(Clicks(), 1 + c.clicks) << c.updates;
        EXPECT_NEAR(bar.mTime, c.time, 0.005f) << c.updates;
        EXPECT_EQ(bar.mText, c.text);
    }
}

TEST_F(TopTextBarTest, APressDuringTheHoldStartsTheFadeOut)
{
    TopTextBar bar;
    bar.SetText(L"A");
    Step(bar, 140);
    // SkipHold, 140 updates into the hold, starts the fade-out: the text is still set 29 updates
    // later and gone 3 updates after that.
    bar.SkipHold();
    Step(bar, 29);
    EXPECT_EQ(bar.mText, L"A");
    Step(bar, 3);
    EXPECT_TRUE(bar.mText.empty());
    bar.SkipHold(); // idle: nothing
    EXPECT_FLOAT_EQ(bar.mTime, 0.0f);
}

TEST_F(TopTextBarTest, TheCaptionSlidesDownCentredInTheBand)
{
    // Links the game's fonts and loads the global font, as UseMediumFont does for the text layer
    // tests.
    std::filesystem::create_directory_symlink(std::string(JORL_GAME_DATA) + "/fonts", mFolder / "data/fonts");
    gMediumFont = new Jorl::ImageFont(mApp.get(), "data/fonts/medium.txt");
    TopTextBar bar;
    Canvas canvas;
    Jorl::Graphics g(&canvas.mImage);
    bar.SetText(L"The sign reads: Harrowmere.");
    std::vector<int> bottoms;
    // On black, the caption's grey level is its alpha.
    for (int updates : {20, 20, 420}) {
        // Drawn at 20 updates (half shown), 40 (full) and 460 (fading), clearing to opaque black
        // each time.
        Step(bar, updates);
        canvas.Clear(0xFF000000u);
        bar.Draw(&g);
        // The top 61 rows with a grey level of at least 40 give the caption's box.
        const std::vector<int> text = canvas.Box(0, 60, 40, 255);
        ASSERT_GE(text[0], 0) << updates;
        EXPECT_NEAR((text[0] + text[2]) / 2.0, 512.0, 4.0);
        bottoms.push_back(text[3]);
    }
    // Its bottom edge is lowest when the band is full, and higher both before and after that.
    EXPECT_LT(bottoms[0], bottoms[1]) << "moves down as the band grows";
    EXPECT_LT(bottoms[2], bottoms[1]) << "and back up as it fades";
    delete gMediumFont;
    gMediumFont = nullptr;
}

TEST_F(TopTextBarTest, TheBandIsThirtyTwoRowsOfThreeQuarterBlack)
{
    TopTextBar bar;
    Canvas canvas;
    Jorl::Graphics g(&canvas.mImage);
    bar.SetText(L"A");
    Step(bar, 20);
    bar.Draw(&g);
    // Half shown: 16 rows at alpha 98 over white.
    EXPECT_EQ(canvas.At(5, 15), canvas.At(1000, 0));
    // Half shown, the band covers rows 0 to 15 evenly across the width, and row 16 is untouched
    // white.
    EXPECT_EQ(canvas.At(5, 16), 0xFFFFFFu);
    // Over white, the band's shade is 255 minus its alpha, so 157 means an alpha near 98.
    const int halfShade = int(canvas.At(5, 0) & 0xFF);
    EXPECT_NEAR(halfShade, 255 - 98, 2);
    Step(bar, 100);
    canvas.Clear();
    bar.Draw(&g);
    EXPECT_EQ(canvas.At(5, 31) & 0xFF, canvas.At(5, 0) & 0xFF);
    EXPECT_EQ(canvas.At(5, 32), 0xFFFFFFu);
    // Fully shown, all 32 rows have a shade near 255 - 196, an alpha of about three quarters of
    // 255.
    EXPECT_NEAR(int(canvas.At(5, 0) & 0xFF), 255 - 196, 2);
}

} // namespace
