// One frame of the opening film at 10 s, drawn in 32-bit software: the
// burning house zooming in, its four fires and four lights flickering
// additively, the film grain, the bars, the subtitle and the skip text.
// Milliseconds per frame; it must stay well inside the 10 ms update.
// pixman makes the same drawing calls (RecordedFrame.h), the texts through
// its glyph cache.
#include <cstdio>
#include <memory>

#include "bench/Harness.h"
#include "bench/RecordedFrame.h"
#include "engine/font/ImageFont.h"
#include "engine/image/Graphics.h"
#include "engine/image/MemoryImage.h"
#include "engine/platform/files/FileSystem.h"
#include "engine/raster/SpanFillers.h"
#include "game/app/Fonts.h"
#include "game/app/TextTable.h"
#include "game/ui/AnimatedIntro.h"
#include "tests/engine/app/TestApp.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;

class IntroFrame {
public:
    IntroFrame()
    {
        Jorl::InitSpanFillers();
        if (!Jorl::Platform::ChangeFolder(JORL_GAME_DIR))
            std::fprintf(stderr, "intro_bench: no game folder %s\n", JORL_GAME_DIR);
        mApp = std::make_unique<Jorl::Testing::TestApp>();
        gTextTable = &mTexts;
        LoadTextTable(L"data/locbase.xml");
        mFont = std::make_unique<Jorl::ImageFont>(mApp.get(), "data/fonts/small.txt");
        gSmallFont = mFont.get();
        mIntro = std::make_unique<AnimatedIntro>();
        mIntro->LoadPictures();
        while (mIntro->mClock < 9.995f)
            mIntro->Update();
        mScreen.CreateEmpty(kWidth, kHeight);
    }

    ~IntroFrame()
    {
        mIntro.reset();
        gSmallFont = nullptr;
        gTextTable = nullptr;
    }

    void Draw()
    {
        Jorl::Graphics g(&mScreen);
        mIntro->Draw(&g);
    }

    std::unique_ptr<Jorl::Testing::TestApp> mApp;
    TextTable mTexts;
    std::unique_ptr<Jorl::ImageFont> mFont;
    std::unique_ptr<AnimatedIntro> mIntro;
    Bench::RecordingImage mScreen;
};

IntroFrame& Frame()
{
    static IntroFrame frame;
    return frame;
}

} // namespace

JORL_FIGURE({"Intro/FrameAt10s", "Intro frame at 10 s", "pixman", 1.0, [](bool) {
    IntroFrame& frame = Frame();
    return Bench::FrameWork(frame.mScreen, [&frame] { frame.Draw(); },
                            {12, 0, "rounding, layer on layer: the rasteriser writes alpha from 240 up as "
                                      "opaque and divides by 256"});
}});
