// The hint's smoke (509 puffs) and the multi-click penalty (the grey veil
// and ten clouds) over the first scene of the sample game, drawn in 32-bit
// software: milliseconds per frame for the scene with both effects, 2.5 s
// into them (the veil at its darkest, the smoke half in flight, half round
// the book). pixman makes the same drawing calls (RecordedFrame.h).
#include <cstdio>
#include <memory>

#include "bench/Harness.h"
#include "bench/RecordedFrame.h"
#include "engine/app/AppBase.h"
#include "engine/display/DDImage.h"
#include "engine/image/Graphics.h"
#include "engine/image/MemoryImage.h"
#include "engine/platform/files/FileSystem.h"
#include "engine/raster/SpanFillers.h"
#include "engine/util/MersenneTwister.h"
#include "game/app/TextTable.h"
#include "game/fx/FxHint.h"
#include "game/fx/FxImages.h"
#include "game/fx/FxList.h"
#include "game/fx/FxMClick.h"
#include "game/scene/Level.h"
#include "game/scene/SceneObject.h"
#include "tests/engine/app/TestApp.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;

class FxFrame {
public:
    FxFrame()
    {
        Jorl::InitSpanFillers();
        // The scene and the effects read their pictures below "data", as
        // the game does from its folder.
        if (!Jorl::Platform::ChangeFolder(JORL_GAME_DIR))
            std::fprintf(stderr, "fx_bench: no game folder %s\n", JORL_GAME_DIR);
        mApp = std::make_unique<Jorl::Testing::TestApp>();
        gTextTable = &mTexts;
        LoadTextTable(L"data/locbase.xml");
        mLevel.mName = L"L01";
        mLevel.Load("L01");
        mLevel.Activate();
        for (int i = 0; i < 100; ++i)
            mLevel.Update();

        Jorl::SeedRandom(38);
        int left, top, width, height;
        mLevel.FindObject(L"book")->GetCurrentState()->GetScreenBounds(left, top, width, height);
        mHint = new FxHint(left, top, width, height);
        mLevel.mEffects->Add(mHint, L"");
        mPenalty = new FxMClick();
        mLevel.mEffects->Add(mPenalty, L"");
        for (int i = 0; i < 250; ++i)
            mLevel.mEffects->Update();
        mScreen.CreateEmpty(kWidth, kHeight);
    }

    ~FxFrame()
    {
        mLevel.mEffects->Clear();
        FreeFxImages();
        gTextTable = nullptr;
    }

    void Draw()
    {
        Jorl::Graphics g(&mScreen);
        mLevel.Draw(&g);
    }

    std::unique_ptr<Jorl::Testing::TestApp> mApp;
    TextTable mTexts;
    Level mLevel;
    FxHint* mHint = nullptr;
    FxMClick* mPenalty = nullptr;
    Bench::RecordingImage mScreen;
};

FxFrame& Frame()
{
    static FxFrame frame;
    return frame;
}

} // namespace

JORL_FIGURE({"Fx/HintAndPenaltyOverL01", "Hint smoke and penalty over L01", "pixman", 1.0, [](bool) {
    FxFrame& frame = Frame();
    return Bench::FrameWork(frame.mScreen, [&frame] { frame.Draw(); },
                            {12, 0.003, "rounding over five hundred layers (ours shifts by 256 where pixman "
                                       "divides by 255); the turned puffs' edges"});
}});
