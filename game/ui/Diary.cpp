/*
 * Implements the diary as a singleton book. Its state moves from closed to opening, open and
 * closing, and each page turn is a cross-fade from mCurrentPage to mTargetPage. All fades share
 * mClock, which advances by a fixed 0.01 per Update until it passes mFadeTime. Picture slot 0
 * holds the book background and slot 1+n holds page n. Only the slots wanted for drawing are kept;
 * missing ones are requested in one background ImageBatch at a time and taken once ready. Each
 * page has two text blocks, rendered once into cropped images that are cached by block index.
 * Input arrives through three ImageButtons and through clicks on the book's halves.
 */
#include "game/ui/Diary.h"

#include "engine/app/AppBase.h"
#include "engine/app/ImageBatch.h"
#include "engine/display/DDImage.h"
#include "engine/font/ImageFont.h"
#include "engine/image/Graphics.h"
#include "engine/image/MemoryImage.h"
#include "engine/util/Format.h"
#include "game/app/Fonts.h"
#include "game/app/TextTable.h"
#include "game/audio/SoundBank.h"
#include "game/ui/Cursors.h"
#include "game/ui/ImageButton.h"
#include "game/ui/InterfacePanel.h"
#include "game/ui/OverlayStage.h"
#include "game/ui/Tutorial.h"
#include "engine/util/Singleton.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int kCanvasWidth = 1024;
constexpr int kCanvasHeight = 768;
// Index of the last page; UnlockPage never unlocks past it.
constexpr int kLastPage = Diary::kPageCount - 1;

// The halves of the book that turn a page when clicked, whatever the y.
constexpr int kLeftHalfFrom = 114, kLeftHalfTo = 511;
// The column at x = 512 lies between the halves and turns nothing.
constexpr int kRightHalfFrom = 513, kRightHalfTo = 900;

// The tip after which closing the diary lights the coach's window.
constexpr int kDiaryTip = 3;

// A text rectangle in screen coordinates. The canvas and the pages are both drawn at (0, 0), so
// the same coordinates serve for both.
struct BlockPlace {
    int x, y, width, height;
};

// Per page, its first and its second block; 0, 0, 1, 1 is a side without text.
constexpr BlockPlace kBlocks[Diary::kPageCount][2] = {
    {{177, 122, 331, 380}, {558, 297, 325, 365}}, {{176, 88, 310, 384}, {563, 541, 300, 130}},
    {{146, 276, 310, 121}, {524, 398, 351, 149}}, {{197, 338, 278, 326}, {0, 0, 1, 1}},
    {{168, 114, 312, 238}, {546, 195, 236, 305}}, {{170, 378, 312, 268}, {565, 151, 295, 207}},
    {{170, 326, 312, 268}, {0, 0, 1, 1}},         {{163, 84, 326, 261}, {547, 333, 338, 164}},
    {{161, 344, 318, 188}, {552, 89, 334, 233}},  {{0, 0, 1, 1}, {553, 270, 315, 405}},
    {{154, 297, 331, 187}, {542, 219, 346, 381}}, {{155, 359, 330, 298}, {558, 80, 317, 297}},
    {{0, 0, 1, 1}, {560, 250, 318, 439}},         {{160, 347, 320, 325}, {556, 69, 320, 209}},
    {{172, 76, 298, 352}, {555, 296, 332, 286}},  {{159, 393, 315, 254}, {551, 268, 322, 323}},
    {{168, 277, 321, 283}, {566, 86, 289, 584}},  {{0, 0, 1, 1}, {551, 74, 331, 606}},
    {{154, 75, 336, 596}, {544, 605, 336, 71}},   {{170, 339, 320, 322}, {0, 0, 1, 1}},
    {{169, 81, 298, 251}, {561, 392, 334, 225}},  {{177, 87, 303, 320}, {568, 392, 302, 255}},
    {{164, 62, 299, 674}, {567, 316, 316, 322}},  {{0, 0, 1, 1}, {566, 328, 322, 338}},
    {{162, 379, 312, 286}, {546, 63, 331, 615}},  {{150, 67, 351, 271}, {0, 0, 1, 1}},
    {{172, 385, 310, 248}, {555, 81, 301, 165}},  {{169, 87, 319, 256}, {566, 370, 297, 298}},
    {{168, 518, 301, 144}, {556, 96, 302, 188}},  {{167, 79, 303, 348}, {571, 362, 303, 236}},
    {{170, 333, 325, 344}, {561, 83, 305, 338}},  {{177, 109, 298, 414}, {0, 0, 1, 1}},
    {{0, 0, 1, 1}, {554, 275, 315, 361}},
};

struct ButtonPlace {
    const wchar_t* base;
    float x, y;
    int width, height;
};

// By button index: close, next page, previous page. The previous-page
// button shares its base name with the book's background.
constexpr ButtonPlace kButtons[3] = {
    {L"data/interface/diary/close", 914, 70, 97, 56},
    {L"data/interface/diary/next", 915, 143, 112, 66},
    {L"data/interface/diary/back", 5, 141, 112, 66},
};

// Truncates toward zero: an alpha of 0.5 gives 127.
int AlphaByte(float alpha) { return int(alpha * 255.0f); }

// The file of a picture slot: the book, then the pages.
std::string SlotPath(size_t slot)
{
    // Slot 3, for example, is "data/interface/diary/pages/page_2".
    return slot == 0 ? std::string("data/interface/diary/back")
                     : Jorl::FormatString("data/interface/diary/pages/page_%d", int(slot) - 1);
}

float Clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }

} // namespace

Diary* Diary::GetInstance() { return Jorl::Singleton<Diary>::Get(); }

void Diary::DeleteInstance() { Jorl::Singleton<Diary>::Delete(); }

Diary::Diary()
{
    // One slot for the background plus one per page, all empty until UpdatePictures asks for them.
    mImages.resize(1 + kPageCount);
    mUnreadable.assign(mImages.size(), false);

    mTexts.reserve(2 * kPageCount);
    for (int page = 0; page < kPageCount; ++page) {
        for (int side = 0; side < 2; ++side) {
            const BlockPlace& place = kBlocks[page][side];
            DiaryPageText block;
            // A block's index is 2·page + side. Page 4's second side reads "DIARY_4_2" and lands
            // in mTexts[9], which is where DrawPage looks for it.
            block.mText = GetText(Jorl::FormatWString(L"DIARY_%d_%d", page, side + 1));
            block.mX = place.x;
            block.mY = place.y;
            block.mWidth = place.width;
            block.mHeight = place.height;
            mTexts.push_back(block);
        }
    }

    // The push order must follow kButtons, because the BUTTON_ indices name these positions in
    // mButtons.
    for (const ButtonPlace& place : kButtons) {
        auto button = std::make_unique<ImageButton>();
        button->mX = place.x;
        button->mY = place.y;
        button->mWidth = place.width;
        button->mHeight = place.height;
        button->mState = ImageButton::STATE_NORMAL;
        button->LoadImages(place.base);
        mButtons.push_back(std::move(button));
    }
    // Starting on page 0, the previous-page arrow is disabled.
    UpdateArrows();
}

Diary::~Diary()
{
    // Pictures still on their way are the application's to delete.
    if (mPictureBatch && Jorl::gApp)
        Jorl::gApp->AbandonImageBatch(std::move(mPictureBatch));
    Jorl::Singleton<Diary>::Forget(this);
}

bool Diary::PictureWanted(size_t slot) const
{
    // A closed book wants no picture, so the next UpdatePictures drops every picture held.
    if (mState == STATE_CLOSED)
        return false;
    // On page 2 while turning to page 3, the wanted slots are 0, 3 and 4.
    return slot == 0 || slot == size_t(1 + mCurrentPage) || (IsTurning() && slot == size_t(1 + mTargetPage));
}

void Diary::UpdatePictures()
{
    // A finished batch is taken first, so its pictures count before deciding what to drop and what
    // to request.
    TakePictures(false);
    for (size_t slot = 0; slot < mImages.size(); ++slot)
        if (mImages[slot] && !PictureWanted(slot))
            mImages[slot].reset();
    // Only one batch is in flight at a time; while it is pending, any new needs wait for a later
    // Update.
    if (mPictureBatch || !Jorl::gApp)
        return;
    std::vector<std::string> paths;
    mBatchSlots.clear();
    for (size_t slot = 0; slot < mImages.size(); ++slot) {
        // Slots already held, or whose file failed before, are not requested again.
        if (PictureWanted(slot) && !mImages[slot] && !mUnreadable[slot]) {
            paths.push_back(SlotPath(slot));
            mBatchSlots.push_back(slot);
        }
    }
    if (!paths.empty())
        mPictureBatch = std::make_unique<Jorl::ImageBatch>(*Jorl::gApp, std::move(paths), true);
}

void Diary::TakePictures(bool wait)
{
    if (!mPictureBatch || (!wait && !mPictureBatch->Ready()))
        return;
    std::vector<Jorl::DDImage*> images = mPictureBatch->Take();
    mPictureBatch.reset();
    // Taken images are paired by index with mBatchSlots, which was filled in the same order as the
    // paths.
    for (size_t i = 0; i < images.size() && i < mBatchSlots.size(); ++i) {
        std::unique_ptr<Jorl::DDImage> image(images[i]);
        const size_t slot = mBatchSlots[i];
        // A null image marks its slot unreadable for good. A picture no longer wanted, or already
        // present, is deleted by its unique_ptr at the end of the iteration.
        if (!image)
            mUnreadable[slot] = true;
        else if (PictureWanted(slot) && !mImages[slot])
            mImages[slot] = std::move(image);
    }
    mBatchSlots.clear();
}

void Diary::SettlePictures()
{
    UpdatePictures();
    // Blocks until nothing is pending. The loop ends because each pass either fills wanted slots
    // or marks them unreadable, so eventually UpdatePictures requests nothing.
    while (mPictureBatch) {
        TakePictures(true);
        UpdatePictures();
    }
}

void Diary::Reset()
{
    // A new game can read only the first page.
    mUnlockedPages = 1;
    mCurrentPage = 0;
    mState = STATE_CLOSED;
    // A turn under way would otherwise land on a page of the old game.
    mTargetPage = -1;
    UpdateArrows();
    UpdatePictures();
}

void Diary::Update()
{
    // Hover and cursor follow a page that changes under a still pointer.
    MouseMove(mPointerX, mPointerY);
    // The step is fixed per Update, not per elapsed time. For example, an mFadeTime of 0.5 makes
    // each fade last about 50 updates.
    mClock += 0.01f;
    if (mState == STATE_OPENING && mClock > mFadeTime) {
        mClock = 0;
        mState = STATE_OPEN;
    }
    if (mState == STATE_CLOSING && mClock > mFadeTime) {
        mClock = 0;
        mState = STATE_CLOSED;
        // After the tutorial's diary tip, closing the book lights the
        // coach's window in the first scene.
        Tutorial* tutorial = Tutorial::GetInstance();
        OverlayStage* stage = OverlayStage::Get();
        if (tutorial->mEnabled && tutorial->mPrevTip == kDiaryTip && stage &&
            stage->GetObjectStateName(L"GoTo_L01_ST") == L"Disabled")
            stage->SetObjectState(L"GoTo_L01_ST", L"Pre_Active");
    }
    // A turn ends when the shared clock passes the fade time. The target becomes the current page,
    // and a target of −1 marks that no turn is under way.
    if (IsTurning() && mClock > mFadeTime) {
        mCurrentPage = mTargetPage;
        mClock = 0;
        mTargetPage = -1;
    }
    // Once a turn or close has ended, pictures for pages no longer shown are released here.
    UpdatePictures();
}

void Diary::Draw(Jorl::Graphics* g)
{
    if (!g || mState == STATE_CLOSED)
        return;
    // Opening halfway through gives a = 0.5, and closing halfway gives the same; an open book
    // draws at full alpha.
    float a = 1.0f;
    if (mState == STATE_OPENING)
        a = mClock / mFadeTime;
    else if (mState == STATE_CLOSING)
        a = 1.0f - mClock / mFadeTime;
    a = Clamp01(a);

    g->SetColor(Jorl::Color(255, 255, 255, AlphaByte(a)));
    g->SetTintImages(true);
    // While the background is still loading, the pages are drawn without it.
    if (mImages[0])
        g->DrawImage(mImages[0].get(), 0, 0);
    g->SetTintImages(false);

    if (IsTurning()) {
        // A quarter of the way through a turn, the old page shows at 0.75·a and the new page at
        // 0.25·a.
        const float t = Clamp01(mClock / mFadeTime);
        DrawPage(g, mCurrentPage, (1.0f - t) * a);
        DrawPage(g, mTargetPage, t * a);
    } else {
        DrawPage(g, mCurrentPage, a);
    }
    for (auto& button : mButtons)
        button->Draw(g, a);
}

void Diary::DrawPage(Jorl::Graphics* g, int page, float alpha)
{
    // Without a text table, no page is drawn at all, picture included. A page of −1 draws nothing.
    if (!g || !gTextTable || page < 0 || page > kLastPage)
        return;
    g->SetColor(Jorl::Color(255, 255, 255, AlphaByte(alpha)));
    g->SetTintImages(true);
    if (Jorl::DDImage* picture = mImages[size_t(1 + page)].get())
        g->DrawImage(picture, 0, 0);
    DrawPageText(g, 2 * page, alpha);
    DrawPageText(g, 2 * page + 1, alpha);
    g->SetTintImages(false);
}

void Diary::DrawPageText(Jorl::Graphics* g, int block, float alpha)
{
    if (!g || block < 0 || size_t(block) >= mTexts.size())
        return;
    // The text is rendered white; the tint draws it black at the alpha.
    g->SetColor(Jorl::Color(0, 0, 0, AlphaByte(alpha)));
    // A block's first request only renders and caches it, so it appears from the next frame on.
    auto cached = mTextCache.find(block);
    if (cached != mTextCache.end()) {
        // A block with no visible letters is cached without an image, so it is never rendered
        // again.
        if (const RenderedText& rendered = cached->second; rendered.image)
            g->DrawImage(rendered.image.get(), rendered.x, rendered.y);
        return;
    }
    RenderPageText(block);
}

void Diary::RenderPageText(int block)
{
    const DiaryPageText& text = mTexts[size_t(block)];
    Jorl::MemoryImage canvas;
    // The canvas has the size of the screen, so the block rectangles from kBlocks apply to it
    // unchanged.
    canvas.CreateEmpty(kCanvasWidth, kCanvasHeight);
    // Without the diary font, the canvas stays empty and the block is cached as blank.
    if (gDiaryFont) {
        Jorl::Graphics target(&canvas);
        target.SetColor(Jorl::Color(255, 255, 255, 255));
        target.SetFont(gDiaryFont);
        target.WriteWordWrapped(Jorl::Rect(text.mX, text.mY, text.mWidth, text.mHeight), text.mText, -1, -1);
    }
    // Only the letters' part of the canvas is kept: drawn where it lay, it
    // gives the same frame as the whole canvas, at a small part of its
    // memory (66 canvases would be 200 MB).
    const uint32_t* pixels = canvas.GetPixels();
    // These track the bounding box of pixels with non-zero alpha; right staying at −1 means no
    // letter was found.
    int left = kCanvasWidth, right = -1, top = kCanvasHeight, bottom = -1;
    for (int y = 0; y < kCanvasHeight; ++y) {
        const uint32_t* row = pixels + size_t(y) * kCanvasWidth;
        for (int x = 0; x < kCanvasWidth; ++x) {
            if (row[x] >> 24) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                // Rows are scanned downward, so the latest row found is always the lowest one.
                bottom = y;
            }
        }
    }
    RenderedText rendered;
    if (right >= 0) {
        // Letters spanning x 177..500 and y 122..480, for example, give a 324×359 image placed at
        // (177, 122).
        const int width = right - left + 1, height = bottom - top + 1;
        std::vector<uint32_t> part(size_t(width) * size_t(height));
        for (int y = 0; y < height; ++y)
            std::copy_n(pixels + size_t(top + y) * kCanvasWidth + left, width, part.data() + size_t(y) * width);
        rendered.image = std::make_unique<Jorl::MemoryImage>();
        rendered.image->AssignPixels(part.data(), width, height, true);
        rendered.x = left;
        rendered.y = top;
    }
    mTextCache[block] = std::move(rendered);
}

void Diary::MouseMove(int x, int y)
{
    // Only an open book takes the pointer. The stored position lets Update re-test hover each
    // frame.
    if (mState != STATE_OPEN)
        return;
    mPointerX = x;
    mPointerY = y;
    for (auto& button : mButtons)
        button->MouseMove(x, y);
    auto active = [&](int index) {
        const ImageButton& button = *mButtons[size_t(index)];
        // The close button counts even when disabled; an arrow counts only while it is enabled.
        return button.Contains(x, y) && (index == BUTTON_CLOSE || button.mState != ImageButton::STATE_DISABLED);
    };
    const bool overButton = active(BUTTON_CLOSE) || active(BUTTON_PREVIOUS) || active(BUTTON_NEXT);
    // While the book is open, this runs on every Update too, so the diary sets the cursor each
    // frame.
    SetCursorType(overButton ? CURSOR_HAND : CURSOR_POINTER);
}

void Diary::MouseDown(int x, int y)
{
    if (mState != STATE_OPEN)
        return;
    // Every pressable button under the pointer is marked pressed, and the loop below acts on the
    // press right away rather than waiting for the release.
    for (auto& button : mButtons) {
        if (button->mState != ImageButton::STATE_HIDDEN && button->mState != ImageButton::STATE_DISABLED &&
            button->Contains(x, y))
            button->mState = ImageButton::STATE_PRESSED;
    }
    for (size_t i = 0; i < mButtons.size(); ++i) {
        if (mButtons[i]->mState == ImageButton::STATE_PRESSED)
            OnButton(int(i));
    }
    // A half of the book turns unless its arrow is off or under the pointer
    // (the arrow has had the press).
    auto halfTurns = [&](int index) {
        const int state = mButtons[size_t(index)]->mState;
        return state != ImageButton::STATE_DISABLED && state != ImageButton::STATE_HOVERED;
    };
    if (x >= kLeftHalfFrom && x <= kLeftHalfTo && halfTurns(BUTTON_PREVIOUS))
        OnButton(BUTTON_PREVIOUS);
    if (x >= kRightHalfFrom && x <= kRightHalfTo && halfTurns(BUTTON_NEXT))
        OnButton(BUTTON_NEXT);
}

void Diary::MouseUp(int x, int y)
{
    if (mState != STATE_OPEN)
        return;
    // On release, a pressed button becomes hovered if the pointer is still over it, otherwise
    // normal.
    for (auto& button : mButtons) {
        if (button->mState == ImageButton::STATE_PRESSED)
            button->mState = button->Contains(x, y) ? ImageButton::STATE_HOVERED : ImageButton::STATE_NORMAL;
    }
}

void Diary::Open()
{
    // Opening works only from closed; calls made while the book is fading in or out are ignored.
    if (mState != STATE_CLOSED)
        return;
    SoundBank::GetInstance()->PlaySound(L"diary_open");
    mClock = 0;
    mState = STATE_OPENING;
    // Pictures are requested now so they can arrive during the fade-in.
    UpdatePictures();
}

void Diary::OnButton(int index)
{
    switch (index) {
    case BUTTON_CLOSE:
        SoundBank::GetInstance()->PlaySound(L"diary_close");
        if (mState == STATE_OPEN) {
            mState = STATE_CLOSING;
            mClock = 0;
        }
        break;
    case BUTTON_NEXT:
        // A press during a turn starts no new turn, but the arrows and pictures are still
        // refreshed.
        if (!IsTurning()) {
            SoundBank::GetInstance()->PlaySound(L"diary_page_change");
            mClock = 0;
            // The target never goes past the last unlocked page.
            mTargetPage = std::min(mCurrentPage + 1, mUnlockedPages - 1);
        }
        UpdateArrows();
        UpdatePictures();
        break;
    case BUTTON_PREVIOUS:
        if (!IsTurning()) {
            SoundBank::GetInstance()->PlaySound(L"diary_page_change");
            mClock = 0;
            // The target never goes below page 0.
            mTargetPage = std::max(mCurrentPage - 1, 0);
        }
        UpdateArrows();
        UpdatePictures();
        break;
    default:
        break;
    }
}

void Diary::UpdateArrows()
{
    if (mButtons.size() <= size_t(BUTTON_PREVIOUS))
        return;
    // During a turn, the arrows follow the destination page. On page 0 with three pages unlocked,
    // previous is disabled and next is normal.
    const int page = IsTurning() ? mTargetPage : mCurrentPage;
    // Any hovered or pressed state of an arrow is overwritten here.
    mButtons[BUTTON_PREVIOUS]->mState = page < 1 ? ImageButton::STATE_DISABLED : ImageButton::STATE_NORMAL;
    mButtons[BUTTON_NEXT]->mState =
        page >= mUnlockedPages - 1 ? ImageButton::STATE_DISABLED : ImageButton::STATE_NORMAL;
}

void Diary::UnlockPage(int page)
{
    // Negative pages are ignored.
    if (page < 0)
        return;
    // A page beyond the book is clamped to the last page.
    page = std::min(page, kLastPage);
    if (page >= mUnlockedPages) {
        mUnlockedPages = page + 1;
        // The interface panel's diary flash starts only when the page is newly unlocked.
        InterfacePanel::GetInstance()->mDiaryFlash = 0.01f;
    }
    // The diary always jumps to the given page, even one that was already unlocked.
    mCurrentPage = page;
    UpdateArrows();
    UpdatePictures();
}
