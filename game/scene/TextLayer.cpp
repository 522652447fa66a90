/*
 * Shows queued texts one at a time between black bars that slide in from the top and bottom,
 * driven by a state machine that Update advances and Draw renders. The queue is three parallel
 * deques of text, key and delay, pushed together by AddText and popped together when a text has
 * faded out. Each text stays shown for its delay, or until MouseDown when the delay is negative.
 * Then it fades out and the next fades in; after the last one, the bars slide out.
 */
#include "game/scene/TextLayer.h"

#include "engine/font/ImageFont.h"
#include "engine/image/Graphics.h"
#include "game/app/Fonts.h"
#include "game/app/TextTable.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int kCanvasWidth = 1024;
constexpr int kBarHeight = 135;
constexpr int kPromptBaseline = 758;
constexpr float kPromptScale = 0.65f;

} // namespace

TextLayer::TextLayer()
{
    // Without a text table, the prompt stays empty.
    if (gTextTable)
        mPrompt = GetText(L"PRESS_ANY_KEY_TO_CONTINUE");
}

void TextLayer::AddText(std::wstring key, float delay)
{
    mTexts.push_back(GetText(key));
    mKeys.push_back(std::move(key));
    mDelays.push_back(delay);
    if (mState == kIdle) {
        mState = kBarsIn;
        mTime = 0;
    } else if (mState == kBarsOut) {
        // Reopens from where the closing bars stand, so they do not jump.
        mState = kBarsIn;
        // Example: if the bars take 0.5 s both ways and have been closing for 0.1 s, they stand at
        // 80%, and mTime becomes 0.4, which is 80% of the way in.
        mTime = mBarsInTime * (1.0f - mTime / mBarsOutTime);
    }
}

void TextLayer::Update()
{
    if (mState == kIdle)
        return;
    // Each call counts as 10 ms, whatever time really passed.
    mTime += 0.01f;
    switch (mState) {
    case kBarsIn:
        if (mTime > mBarsInTime) {
            mState = kTextIn;
            mTime = 0;
        }
        break;
    case kTextIn:
        if (mTime > mTextInTime) {
            mState = kShown;
            mTime = 0;
        }
        break;
    case kShown:
        // A delay of 2.0 leaves the shown state after about 200 updates; a negative delay never
        // leaves it here.
        if (!mDelays.empty() && mDelays.front() >= 0 && mDelays.front() <= mTime) {
            mState = kTextOut;
            mTime = 0;
        }
        break;
    case kTextOut:
        if (mTime > mTextOutTime) {
            if (!mTexts.empty()) {
                mTexts.pop_front();
                mKeys.pop_front();
                mDelays.pop_front();
            }
            mTime = 0;
            mState = mTexts.empty() ? kBarsOut : kTextIn;
        }
        break;
    case kBarsOut:
        if (mTime > mBarsOutTime) {
            mState = kIdle;
            mTime = 0;
        }
        break;
    default:
        break;
    }
}

void TextLayer::MouseDown()
{
    if (mState == kShown && !mDelays.empty() && mDelays.front() < 0) {
        mState = kTextOut;
        mTime = 0;
    }
}

void TextLayer::Draw(Jorl::Graphics* g)
{
    if (!g || mState == kIdle)
        return;
    int bar = kBarHeight;
    // The bar height grows from 0 to 135 while the bars come in and shrinks back while they go
    // out; in every other state it is full.
    if (mState == kBarsIn)
        bar = int(float(kBarHeight) * mTime / mBarsInTime);
    else if (mState == kBarsOut)
        bar = int(float(kBarHeight) * (1.0f - mTime / mBarsOutTime));
    g->SetColor(Jorl::Color(0, 0, 0, 255));
    g->FillRect(0, 0, kCanvasWidth, bar);
    g->FillRect(0, kBarBottom - bar, kCanvasWidth, bar);
    if (bar <= 0 || !gMediumFont)
        return;

    const float f = float(bar) / float(kBarHeight);
    g->SetFont(gMediumFont);
    // The prompt's alpha follows the bars and reaches 128 when they are full.
    g->SetColor(Jorl::Color(255, 255, 255, int(f * 128.0f)));
    const int w = g->StringWidth(mPrompt);
    const float x = float(kCanvasWidth) - float(w) * 1.2f * kPromptScale * 0.5f;
    g->SetScale(kPromptScale, kPromptScale, x, float(kPromptBaseline));
    // The prompt is drawn only when the front text waits for a press.
    if (!mDelays.empty() && mDelays.front() < 0)
        g->WriteString(mPrompt, int(x), kPromptBaseline, -1, 0, true, 0, -1, -1);
    g->SetScale(1, 1, 0, 0);

    if (mTexts.empty())
        return;
    // Text stays invisible while the bars move, because the factor remains 0 outside the three
    // text states.
    float factor = 0;
    if (mState == kTextIn)
        factor = mTime / mTextInTime;
    else if (mState == kTextOut)
        factor = 1.0f - mTime / mTextOutTime;
    else if (mState == kShown)
        factor = 1;
    const int alpha = std::min(255, int(factor * 255.0f));
    if (alpha <= 0)
        return;
    g->SetColor(Jorl::Color(255, 255, 255, alpha));
    g->DrawStringWordWrapped(mTexts.front(), kTextLeft, kTextBaseline, kTextWidth, -1, 0);
}

// Drops the queue and hides the bars at once, with no closing animation.
void TextLayer::Clear()
{
    mState = kIdle;
    mTime = 0;
    mTexts.clear();
    mKeys.clear();
    mDelays.clear();
}

std::wstring TextLayer::GetKey(int index) const
{
    // An out-of-range index gives an empty string.
    if (index < 0 || size_t(index) >= mKeys.size())
        return std::wstring();
    return mKeys[size_t(index)];
}
