/*
 * Loads, hit-tests, hovers and draws an ImageButton. LoadImages fills the four state pointers from
 * the handles in mHeld and puts owned copies in the hovered and pressed slots when those files are
 * missing; FreeImages releases every handle, both before a reload and on destruction. Draw asks
 * StateImage for the picture of mState, centres it in the button's box and tints it, then writes
 * the label at LabelBaseline. DrawnRows repeats the same placement arithmetic, so the rows it
 * reports match what Draw touches.
 */
#include "game/ui/ImageButton.h"

#include "engine/app/AppBase.h"
#include "engine/font/ImageFont.h"
#include "engine/display/DDImage.h"
#include "engine/image/Graphics.h"
#include "engine/util/StringUtil.h"
#include "game/app/Fonts.h"
#include "game/audio/SoundBank.h"
#include "game/ui/SharedPictures.h"

#include <algorithm>
#include <cstdint>

ImageButton::~ImageButton() { FreeImages(); }

void ImageButton::FreeImages()
{
    for (Jorl::SharedImageHandle& held : mHeld)
        held.Release();
    // Nulling the pointers makes StateImage return null, so Draw skips the picture of a button
    // whose images were released.
    mNormalImage = mHoveredImage = mPressedImage = mDisabledImage = nullptr;
}

void ImageButton::LoadImages(const std::wstring& basePath)
{
    // Loading again replaces the set instead of leaking it.
    FreeImages();
    Jorl::JorlAppBase* app = Jorl::gApp;
    // Without an app all four pointers stay null after FreeImages.
    if (!app)
        return;
    const std::string base = Jorl::WStringToString(basePath);
    Jorl::Image** images[4] = {&mNormalImage, &mHoveredImage, &mPressedImage, &mDisabledImage};
    const char* const suffixes[4] = {"_n", "_a", "_p", "_d"};
    for (int i = 0; i < 4; ++i) {
        // mHeld is indexed in the same order as images and suffixes.
        mHeld[i] = LoadSharedPicture(base + suffixes[i]);
        *images[i] = mHeld[i].GetImage();
    }
    // A stand-in is a copy of the button's own, held without sharing.
    auto copy = [app](Jorl::SharedImageHandle& held, Jorl::Image* source) -> Jorl::Image* {
        Jorl::MemoryImage* image = app->CopyImage(source);
        // The shared handle is released before the copy takes its place, so the slot holds only
        // the copy.
        held.Release();
        held.SetUnshared(image);
        held.mOwnsUnshared = true;
        return image;
    };
    if (mNormalImage) {
        if (!mHoveredImage)
            mHoveredImage = copy(mHeld[1], mNormalImage);
        if (!mPressedImage)
            mPressedImage = copy(mHeld[2], mHoveredImage);
    }
}

bool ImageButton::Contains(int x, int y) const
{
    const float fx = float(x), fy = float(y);
    // Example: mX = 10 and mWidth = 100 accept x from 10 through 110.
    return fx >= mX && fx <= mX + float(mWidth) && fy >= mY && fy <= mY + float(mHeight);
}

void ImageButton::MouseMove(int x, int y)
{
    // Leaving the box resets a pressed button to normal too; inside, a pressed or hovered button
    // keeps its state.
    if (mState == STATE_SELECTED || mState == STATE_DISABLED || mState == STATE_HIDDEN)
        return;
    if (!Contains(x, y)) {
        mState = STATE_NORMAL;
        return;
    }
    // Only the step from normal plays the sound, so it plays once per entry.
    if (mState == STATE_NORMAL) {
        SoundBank::GetInstance()->PlaySound(L"menu_button_over");
        mState = STATE_HOVERED;
    }
}

void ImageButton::Draw(Jorl::Graphics* g, float fadeFactor)
{
    if (!g || mState == STATE_HIDDEN)
        return;
    const Jorl::Color saved = g->GetColor();

    if (Jorl::Image* image = StateImage()) {
        // Example: mAlpha 1 and fadeFactor 0.5 give alpha 127.
        g->SetColor(Jorl::Color(255, 255, 255, int(mAlpha * fadeFactor * 255.0f)));
        g->SetTintImages(true);
        // Both widths are halved in integers first: a 100-wide box and a 41-wide image put the
        // picture 50 - 20 = 30 px in.
        const float x = mX + float(mWidth / 2) - float(image->GetWidth() / 2);
        const float y = mY + float(mHeight / 2) - float(image->GetHeight() / 2);
        g->DrawImage(image, int(x), int(y));
        g->SetTintImages(false);
    }

    if (!mLabel.empty() && gMediumFont) {
        Jorl::Color color = mLabelColor;
        // The label's alpha is scaled by fadeFactor only, not by mAlpha.
        color.mAlpha = int(float(color.mAlpha) * fadeFactor);
        g->SetColor(color);
        g->SetFont(gMediumFont);
        g->WriteString(mLabel, int(mX), LabelBaseline(), mWidth, 0, true, 0, -1, -1);
    }
    g->SetColor(saved);
}

Jorl::Image* ImageButton::StateImage() const
{
    switch (mState) {
    case STATE_NORMAL: return mNormalImage;
    case STATE_HOVERED: return mHoveredImage;
    case STATE_PRESSED:
    case STATE_SELECTED: return mPressedImage;
    case STATE_DISABLED: return mDisabledImage;
    default: return nullptr;
    }
}

// Dereferences gMediumFont; both callers check it first.
int ImageButton::LabelBaseline() const { return int(mY + float(mHeight / 2 + gMediumFont->GetDescent())); }

bool ImageButton::DrawnRows(int* top, int* bottom) const
{
    if (mState == STATE_HIDDEN)
        return false;
    // With neither picture nor label these sentinels leave low >= high, and the call returns
    // false.
    int64_t low = INT64_MAX, high = INT64_MIN;
    if (const Jorl::Image* image = StateImage()) {
        const int y = int(mY + float(mHeight / 2) - float(image->GetHeight() / 2));
        low = y;
        // 64-bit sums keep a picture near INT_MAX from overflowing before the clamp below.
        high = int64_t(y) + image->GetHeight();
    }
    int glyphTop = 0, glyphBottom = 0;
    // The glyph rows are added to the baseline, so they are offsets from it.
    if (!mLabel.empty() && gMediumFont && gMediumFont->GlyphRows(&glyphTop, &glyphBottom)) {
        const int64_t baseline = LabelBaseline();
        low = std::min(low, baseline + glyphTop);
        high = std::max(high, baseline + glyphBottom);
    }
    if (low >= high)
        return false;
    *top = int(std::clamp<int64_t>(low, INT32_MIN, INT32_MAX));
    *bottom = int(std::clamp<int64_t>(high, INT32_MIN, INT32_MAX));
    return true;
}

Jorl::Rect ImageButton::GetRect() const { return Jorl::Rect(int(mX), int(mY), mWidth, mHeight); }
