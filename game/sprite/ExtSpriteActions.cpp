/*
 * Implements the tweens, the pause and the composites. Each tween reads its start from the sprite
 * on its first Update, then adds 0.01 to its time on every Update and writes the interpolation
 * between start and target into the sprite's fields. The composites drive their owned actions
 * through the helpers below, tracking a current index (-1 when finished) or a done flag. Reset
 * returns an action to its unstarted state, so its next Update captures afresh.
 */
#include "game/sprite/ExtSpriteActions.h"

#include "game/sprite/ExtSprite.h"

#include <cmath>

namespace {

// The timed actions' clock: one step of 0.01 in single precision, and the
// progress through the duration, limited to 1 above (not below).
float Step(float& time, float duration)
{
    time = time + 0.01f;
    float e = time / duration;
    // A 0.5 s tween gives e = 0.02 after its first step and stays at 1 once time reaches the
    // duration.
    return e > 1.0f ? 1.0f : e;
}

float Lerp(float start, float target, float e) { return start + (target - start) * e; }

// Truncates toward zero: 0.5 becomes int(127.5) = 127.
int ToChannel(float value) { return int(value * 255.0f); }

// MoveTo and ScaleTo differ only in the pair of fields they drive.
template <typename Tween>
void StepPair(Tween& tween, ExtSprite* sprite, float ExtSprite::*x, float ExtSprite::*y)
{
    if (!sprite)
        return;
    // The start is read only once, so any later change others make to these fields is overwritten
    // on the next step.
    if (!tween.mStarted) {
        tween.mStartX = sprite->*x;
        tween.mStartY = sprite->*y;
        tween.mStarted = true;
    }
    const float e = Step(tween.mTime, tween.mDuration);
    sprite->*x = Lerp(tween.mStartX, tween.mTargetX, e);
    sprite->*y = Lerp(tween.mStartY, tween.mTargetY, e);
}

// Sequence and Repeat: appending makes a finished (or empty) list current
// again from its first action.
void Append(std::vector<ExtSprite_Action*>& actions, int& current, ExtSprite_Action* action)
{
    actions.push_back(action);
    // An index already running is left as it is; only -1 is moved to the first action.
    if (current < 0)
        current = 0;
}

// Sequence and Repeat: one step of the current action; that action when the
// step finished it, else null.
ExtSprite_Action* StepCurrent(const std::vector<ExtSprite_Action*>& actions, int current, ExtSprite* sprite)
{
    if (!sprite || current < 0 || size_t(current) >= actions.size())
        return nullptr;
    ExtSprite_Action* action = actions[size_t(current)];
    if (!action)
        return nullptr;
    action->Update(sprite);
    // The caller advances its index only on a non-null result.
    return action->IsDone() ? action : nullptr;
}

void DeleteAll(std::vector<ExtSprite_Action*>& actions)
{
    for (ExtSprite_Action* action : actions)
        delete action;
    actions.clear();
}

} // namespace

// --- AnimTo ---

ExtSprite_Action_AnimTo::ExtSprite_Action_AnimTo(float targetFraction, float duration)
    : ExtSprite_TimedAction(duration), mConstructorTarget(targetFraction), mTarget(targetFraction)
{
}

void ExtSprite_Action_AnimTo::Update(ExtSprite* sprite)
{
    if (!sprite)
        return;
    if (!mStarted) {
        // The start is the current cell as a fraction of the strip: cell 2 of 4 gives 0.5.
        mStart = sprite->mCells < 1 ? 0.0f : float(sprite->mCell) / float(sprite->mCells);
        mStarted = true;
    }
    const float value = Lerp(mStart, mTarget, Step(mTime, mDuration));
    // Only the fractional part picks the cell: with 4 cells, 0.75 gives cell 3, 1.25 gives cell 1,
    // and exactly 1.0 wraps to cell 0; a negative value keeps a negative fraction, which CellAt
    // holds at cell 0.
    sprite->mCell = sprite->CellAt((value - std::trunc(value)) * float(sprite->CellCount()));
}

void ExtSprite_Action_AnimTo::Reset()
{
    mStarted = false;
    mTime = 0;
    mStart = 0;
    // Restores the target given at construction, so a later Update starts the tween anew from
    // whatever cell the sprite then shows.
    mTarget = mConstructorTarget;
}

// --- ColorTo ---

ExtSprite_Action_ColorTo::ExtSprite_Action_ColorTo(float red, float green, float blue, float duration)
    : ExtSprite_TimedAction(duration), mTargetRed(red), mTargetGreen(green), mTargetBlue(blue)
{
}

void ExtSprite_Action_ColorTo::Update(ExtSprite* sprite)
{
    if (!sprite)
        return;
    if (!mStarted) {
        // Channels are normalised to 0..1 to match the targets, then scaled back by ToChannel.
        mStartRed = float(sprite->mColor.mRed) / 255.0f;
        mStartGreen = float(sprite->mColor.mGreen) / 255.0f;
        mStartBlue = float(sprite->mColor.mBlue) / 255.0f;
        mStarted = true;
    }
    const float e = Step(mTime, mDuration);
    sprite->mColor.mRed = ToChannel(Lerp(mStartRed, mTargetRed, e));
    sprite->mColor.mGreen = ToChannel(Lerp(mStartGreen, mTargetGreen, e));
    sprite->mColor.mBlue = ToChannel(Lerp(mStartBlue, mTargetBlue, e));
}

// --- FadeTo ---

ExtSprite_Action_FadeTo::ExtSprite_Action_FadeTo(float targetAlpha, float duration)
    : ExtSprite_TimedAction(duration), mTarget(targetAlpha), mConstructorTarget(targetAlpha)
{
}

void ExtSprite_Action_FadeTo::Update(ExtSprite* sprite)
{
    if (!sprite)
        return;
    if (!mStarted) {
        mStart = float(sprite->mColor.mAlpha) / 255.0f;
        mStarted = true;
    }
    sprite->mColor.mAlpha = ToChannel(Lerp(mStart, mTarget, Step(mTime, mDuration)));
}

void ExtSprite_Action_FadeTo::Reset()
{
    mStarted = false;
    // The start is recaptured from the sprite on the next Update, since mStarted is cleared.
    mStart = 1.0f;
    mTime = 0;
    mTarget = mConstructorTarget;
}

// --- MoveTo ---

ExtSprite_Action_MoveTo::ExtSprite_Action_MoveTo(float x, float y, float duration)
    : ExtSprite_TimedAction(duration), mTargetX(x), mTargetY(y)
{
}

void ExtSprite_Action_MoveTo::Update(ExtSprite* sprite) { StepPair(*this, sprite, &ExtSprite::mX, &ExtSprite::mY); }

// --- RotateTo ---

ExtSprite_Action_RotateTo::ExtSprite_Action_RotateTo(float angle, float duration)
    : ExtSprite_TimedAction(duration), mConstructorTarget(angle), mTarget(angle)
{
}

void ExtSprite_Action_RotateTo::Update(ExtSprite* sprite)
{
    if (!sprite)
        return;
    if (!mStarted) {
        mStart = sprite->mRotation;
        mStarted = true;
    }
    sprite->mRotation = Lerp(mStart, mTarget, Step(mTime, mDuration));
}

void ExtSprite_Action_RotateTo::Reset()
{
    mStarted = false;
    mTime = 0;
    mStart = 0;
    mTarget = mConstructorTarget;
}

// --- ScaleTo ---

ExtSprite_Action_ScaleTo::ExtSprite_Action_ScaleTo(float scaleX, float scaleY, float duration)
    : ExtSprite_TimedAction(duration), mTargetX(scaleX), mTargetY(scaleY)
{
}

void ExtSprite_Action_ScaleTo::Update(ExtSprite* sprite)
{
    StepPair(*this, sprite, &ExtSprite::mScaleX, &ExtSprite::mScaleY);
}

// --- Wait ---

ExtSprite_Action_Wait::ExtSprite_Action_Wait(float duration) : ExtSprite_TimedAction(duration) {}

void ExtSprite_Action_Wait::Update(ExtSprite* sprite)
{
    // Without a sprite the pause does not advance.
    if (sprite)
        mTime = mTime + 0.01f;
}

void ExtSprite_Action_Wait::Reset() { mTime = 0; }

// --- Sequence ---

ExtSprite_Action_Sequence::~ExtSprite_Action_Sequence() { DeleteAll(mActions); }

void ExtSprite_Action_Sequence::AddAction(ExtSprite_Action* action) { Append(mActions, mCurrent, action); }

void ExtSprite_Action_Sequence::Update(ExtSprite* sprite)
{
    // The index moves only when the current action finished on this step; passing the last one
    // marks the sequence done.
    if (StepCurrent(mActions, mCurrent, sprite) && size_t(++mCurrent) == mActions.size())
        mCurrent = -1;
}

bool ExtSprite_Action_Sequence::IsDone() { return mCurrent < 0; }

void ExtSprite_Action_Sequence::Reset()
{
    for (ExtSprite_Action* action : mActions)
        if (action)
            action->Reset();
    mCurrent = 0;
}

// --- Repeat ---

ExtSprite_Action_Repeat::ExtSprite_Action_Repeat(int count) : mCount(count) {}

ExtSprite_Action_Repeat::~ExtSprite_Action_Repeat() { DeleteAll(mActions); }

void ExtSprite_Action_Repeat::AddAction(ExtSprite_Action* action) { Append(mActions, mCurrent, action); }

void ExtSprite_Action_Repeat::Update(ExtSprite* sprite)
{
    ExtSprite_Action* action = StepCurrent(mActions, mCurrent, sprite);
    if (!action)
        return;
    // Reset at once, so that its next turn captures its start afresh.
    action->Reset();
    // Wrapping to 0 counts one finished pass of the whole list.
    if (size_t(++mCurrent) == mActions.size()) {
        ++mPasses;
        mCurrent = 0;
    }
    // For a count of 2, passes reach 1, 2 and 3 at the end of each run, and the third run ends it.
    if (mCount > 0 && mPasses > mCount)
        mCurrent = -1;
}

bool ExtSprite_Action_Repeat::IsDone() { return mCurrent < 0; }

// --- Spawn ---

ExtSprite_Action_Spawn::~ExtSprite_Action_Spawn() { DeleteAll(mActions); }

void ExtSprite_Action_Spawn::AddAction(ExtSprite_Action* action)
{
    mActions.push_back(action);
    // Even an action added to a finished spawn makes it unfinished again, until the next Update
    // rechecks them all.
    mDone = false;
}

void ExtSprite_Action_Spawn::Update(ExtSprite* sprite)
{
    if (!sprite)
        return;
    // Recomputed from scratch each Update; a null sprite leaves the previous result in place, and
    // null entries count as done.
    mDone = true;
    for (ExtSprite_Action* action : mActions) {
        if (!action)
            continue;
        action->Update(sprite);
        if (!action->IsDone())
            mDone = false;
    }
}

bool ExtSprite_Action_Spawn::IsDone() { return mDone; }
