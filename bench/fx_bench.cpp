// The hint's smoke (509 puffs) and the multi-click penalty (the grey veil
// and ten clouds) over the first scene of the sample game, drawn in 32-bit
// software: milliseconds per frame for the scene with both effects, 2.5 s
// into them (the veil at its darkest, the smoke half in flight, half round
// the book). pixman composites the same pictures through the same
// transforms and tints, and the veil as a solid fill, in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "PixmanPictures.h"
#include "SideBySide.h"
#include "engine/app/AppBase.h"
#include "engine/display/DDImage.h"
#include "engine/image/Graphics.h"
#include "engine/image/MemoryImage.h"
#include "engine/platform/files/FileSystem.h"
#include "engine/raster/SpanFillers.h"
#include "engine/util/LazyTransform.h"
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
    Jorl::MemoryImage mScreen;
};

FxFrame& Frame()
{
    static FxFrame frame;
    return frame;
}

// What the frame draws, as pixman sees it: the scene's pictures with their
// last drawing transforms, then the puffs, the veil and the clouds.
class PixmanFxFrame : public Bench::PixmanPictures {
public:
    explicit PixmanFxFrame(FxFrame& frame) : PixmanPictures(kWidth, kHeight)
    {
        for (auto& object : frame.mLevel.mObjects) {
            ObjectState* s = object->GetCurrentState();
            Jorl::MemoryImage* picture = s ? s->GetImage() : nullptr;
            if (!picture || s->mHitZone)
                continue;
            int left, top, width, height;
            s->GetScreenBounds(left, top, width, height);
            Add(picture, s->mDrawTransform.GetMatrix(), s->mColor, s->mAdditive, left, top, width, height);
        }
        // The effects' own copy is theirs: pixman reads a copy of its own.
        mSmoke.reset(Jorl::gApp->GetImage("data/fx/smoke", true));
        auto* smoke = dynamic_cast<Jorl::MemoryImage*>(mSmoke.get());
        if (!smoke) {
            std::fprintf(stderr, "fx_bench: no smoke picture\n");
            return;
        }
        for (const FxHint::Puff& p : frame.mHint->mPuffs) {
            if (p.mT < 0 || p.mStage >= 5)
                continue;
            Jorl::LazyTransform t;
            t.Translate(p.mOffsetX, p.mOffsetY);
            t.Scale(p.mScaleX, p.mScaleY);
            t.RotateDegrees(p.mRotation);
            t.Translate(p.mX, p.mY);
            Add(smoke, t.GetMatrix(), p.mColor, false);
        }
        const int a = frame.mPenalty->VeilAlpha();
        AddFill(Jorl::Color(128, 128, 128, a), kWidth, kHeight);
        for (const FxMClick::Puff& p : frame.mPenalty->mPuffs) {
            Jorl::LazyTransform t;
            t.Scale(p.mScaleX, p.mScaleY);
            t.RotateDegrees(p.mRotation);
            t.Translate(p.mX, p.mY);
            Add(smoke, t.GetMatrix(), Jorl::Color(255, 255, 255, a), false);
        }
    }

private:
    std::unique_ptr<Jorl::Image> mSmoke;
};

void BM_FxHintAndPenaltyOverL01(benchmark::State& state)
{
    FxFrame& frame = Frame();
    frame.Draw();
    PixmanFxFrame peer(frame);
    Bench::SideBySide(state, peer.DrawnPixels(), [&] { frame.Draw(); }, [&] { peer.Draw(); });
}

} // namespace

BENCHMARK(BM_FxHintAndPenaltyOverL01)->UseManualTime()->Unit(benchmark::kMillisecond);
