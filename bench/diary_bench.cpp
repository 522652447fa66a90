// One frame of a diary page turn halfway through, drawn in 32-bit software:
// the book, the two pages at their cross-fade alphas and their four text
// blocks from the diary's cache. The diary font counts its calls: after the
// frame that laid the blocks out, a frame makes none. pixman makes the same
// drawing calls (RecordedFrame.h): the fades as alpha masks, the black text
// as black through the text pictures' alpha.
#include <cstdio>
#include <memory>

#include "bench/Harness.h"
#include "bench/RecordedFrame.h"
#include "engine/display/DDImage.h"
#include "engine/font/ImageFont.h"
#include "engine/image/Graphics.h"
#include "engine/image/MemoryImage.h"
#include "engine/platform/files/FileSystem.h"
#include "engine/raster/SpanFillers.h"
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
        mDiary->SettlePictures();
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
    Bench::RecordingImage mScreen;
};

DiaryFrame& Frame()
{
    static DiaryFrame frame;
    return frame;
}

} // namespace

JORL_FIGURE({"Diary/PageTurnFrame", "Diary page turn frame", "pixman", 1.0, [](bool) {
    DiaryFrame& frame = Frame();
    Bench::Work w = Bench::FrameWork(frame.mScreen, [&frame] { frame.Draw(); },
                                     {5, 0, "rounding, layer on layer (ours shifts by 256 where pixman divides by 255)"});
    // After the frame that laid the blocks out, a frame measures no text.
    const long before = frame.mFont->mCalls;
    frame.Draw();
    if (frame.mFont->mCalls != before)
        std::fprintf(stderr, "diary_bench: a frame made %ld font calls\n", frame.mFont->mCalls - before);
    return w;
}});
