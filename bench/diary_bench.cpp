// One frame of a diary page turn halfway through, drawn in 32-bit software:
// the book, the two pages at their cross-fade alphas and their four text
// blocks from the diary's cache. The diary font counts its calls: after the
// frame that laid the blocks out, a frame makes none. pixman composites the
// same seven full-canvas pictures with the same tints in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "PixmanPictures.h"
#include "SideBySide.h"
#include "engine/display/DDImage.h"
#include "engine/font/ImageFont.h"
#include "engine/image/Graphics.h"
#include "engine/image/MemoryImage.h"
#include "engine/platform/files/FileSystem.h"
#include "engine/raster/SpanFillers.h"
#include "engine/util/Matrix3x3.h"
#include "game/app/Fonts.h"
#include "game/app/TextTable.h"
#include "game/ui/Diary.h"
#include "tests/engine/app/TestApp.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;

// The diary font, counting every call through which text is measured or drawn.
class CountingFont : public Jorl::ImageFont {
public:
    using ImageFont::ImageFont;
    int StringWidth(const std::wstring& text) override
    {
        ++mCalls;
        return ImageFont::StringWidth(text);
    }
    int CharWidth(wchar_t c) override
    {
        ++mCalls;
        return ImageFont::CharWidth(c);
    }
    int CharWidthKern(wchar_t c, wchar_t previous) override
    {
        ++mCalls;
        return ImageFont::CharWidthKern(c, previous);
    }
    void DrawString(Jorl::Graphics* g, int x, int y, const std::wstring& text, const Jorl::Color& color,
                    const Jorl::Rect& clip) override
    {
        ++mCalls;
        ImageFont::DrawString(g, x, y, text, color, clip);
    }
    long mCalls = 0;
};

class DiaryFrame {
public:
    DiaryFrame()
    {
        Jorl::InitSpanFillers();
        if (!Jorl::Platform::ChangeFolder(JORL_GAME_DIR))
            std::fprintf(stderr, "diary_bench: no game folder %s\n", JORL_GAME_DIR);
        mApp = std::make_unique<Jorl::Testing::TestApp>();
        gTextTable = &mTexts;
        LoadTextTable(L"data/locbase.xml");
        mFont = new CountingFont(mApp.get(), "data/fonts/diary.txt");
        gDiaryFont = mFont;
        mDiary = Diary::GetInstance();
        mDiary->UnlockPage(2);
        mDiary->UnlockPage(0);
        mDiary->mState = Diary::STATE_OPEN;
        mDiary->OnButton(Diary::BUTTON_NEXT);
        for (int i = 0; i < 40; ++i)
            mDiary->Update();
        mScreen.CreateEmpty(kWidth, kHeight);
        Draw(); // lays the four blocks out
        mLayoutCalls = mFont->mCalls;
    }

    ~DiaryFrame()
    {
        Diary::DeleteInstance();
        gDiaryFont = nullptr;
        delete mFont;
        gTextTable = nullptr;
    }

    void Draw()
    {
        Jorl::Graphics g(&mScreen);
        mDiary->Draw(&g);
    }

    std::unique_ptr<Jorl::Testing::TestApp> mApp;
    TextTable mTexts;
    CountingFont* mFont = nullptr;
    Diary* mDiary = nullptr;
    long mLayoutCalls = 0;
    Jorl::MemoryImage mScreen;
};

DiaryFrame& Frame()
{
    static DiaryFrame frame;
    return frame;
}

// The frame as pixman composites it: each picture at the canvas origin with
// the tint the diary gives it.
class PixmanDiaryFrame : public Bench::PixmanPictures {
public:
    explicit PixmanDiaryFrame(DiaryFrame& frame) : PixmanPictures(kWidth, kHeight)
    {
        Diary& diary = *frame.mDiary;
        const float t = diary.mClock / diary.mFadeTime;
        AddAt(diary.mImages[0].get(), Jorl::Color(255, 255, 255, 255));
        const int pages[2] = {diary.mCurrentPage, diary.mTargetPage};
        const float alphas[2] = {1.0f - t, t};
        for (int i = 0; i < 2; ++i) {
            const int a = int(alphas[i] * 255.0f);
            AddAt(diary.mImages[size_t(1 + pages[i])].get(), Jorl::Color(255, 255, 255, a));
            for (int block : {2 * pages[i], 2 * pages[i] + 1})
                AddAt(diary.mTextCache[block].get(), Jorl::Color(0, 0, 0, a));
        }
    }

private:
    void AddAt(Jorl::MemoryImage* picture, const Jorl::Color& tint)
    {
        if (!picture)
            return;
        Jorl::Matrix3x3 m;
        m.LoadIdentity();
        m.m[0][2] = float(picture->mWidth) / 2;
        m.m[1][2] = float(picture->mHeight) / 2;
        Add(picture, m, tint, false, 0, 0, picture->mWidth, picture->mHeight);
    }
};

void BM_DiaryPageTurnFrame(benchmark::State& state)
{
    DiaryFrame& frame = Frame();
    PixmanDiaryFrame peer(frame);
    const long before = frame.mFont->mCalls;
    Bench::SideBySide(state, peer.DrawnPixels(), [&] { frame.Draw(); }, [&] { peer.Draw(); });
    state.counters["layout font calls"] = double(frame.mLayoutCalls);
    state.counters["font calls per frame"] = double(frame.mFont->mCalls - before) / double(state.iterations());
}

} // namespace

BENCHMARK(BM_DiaryPageTurnFrame)->UseManualTime()->Unit(benchmark::kMillisecond);
