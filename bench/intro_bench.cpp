// One frame of the opening film at 10 s, drawn in 32-bit software: the
// burning house zooming in, its four fires and four lights flickering
// additively, the film grain, the bars, the subtitle and the skip text.
// Milliseconds per frame; it must stay well inside the 10 ms update.
// pixman composites the same layers through the same transforms and tints
// in the same run (each fire as its whole strip, as pixman takes no cell;
// the texts aside).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "PixmanPictures.h"
#include "SideBySide.h"
#include "engine/font/ImageFont.h"
#include "engine/image/Graphics.h"
#include "engine/image/MemoryImage.h"
#include "engine/platform/files/FileSystem.h"
#include "engine/raster/SpanFillers.h"
#include "engine/util/LazyTransform.h"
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
    Jorl::MemoryImage mScreen;
};

IntroFrame& Frame()
{
    static IntroFrame frame;
    return frame;
}

// The layers that show at the frame's clock, and the two bars.
class PixmanIntroFrame : public Bench::PixmanPictures {
public:
    explicit PixmanIntroFrame(IntroFrame& frame) : PixmanPictures(kWidth, kHeight)
    {
        for (int i = 0; i < AnimatedIntro::kLayerCount; ++i) {
            if (i == AnimatedIntro::kFaderLayer) {
                AddFill(Jorl::Color(0, 0, 0, 255), kWidth, 100);
                AddFill(Jorl::Color(0, 0, 0, 255), kWidth, 100);
            }
            const IntroLayer& layer = frame.mIntro->mLayers[size_t(i)];
            Jorl::LazyTransform transform;
            Jorl::Color color;
            Jorl::Rect source;
            auto* picture = dynamic_cast<Jorl::MemoryImage*>(layer.mImage);
            if (!picture || !layer.Placement(frame.mIntro->mClock, transform, color, source) || color.mAlpha <= 0)
                continue;
            Add(picture, transform.GetMatrix(), color, layer.mAdditive);
        }
    }
};

void BM_IntroFrameAt10s(benchmark::State& state)
{
    IntroFrame& frame = Frame();
    frame.Draw();
    PixmanIntroFrame peer(frame);
    Bench::SideBySide(state, peer.DrawnPixels(), [&] { frame.Draw(); }, [&] { peer.Draw(); });
}

} // namespace

BENCHMARK(BM_IntroFrameAt10s)->UseManualTime()->Unit(benchmark::kMillisecond);
