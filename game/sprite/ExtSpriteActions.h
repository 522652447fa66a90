#pragma once
// The timed actions that animate an ExtSprite: tweens of cell, colour,
// alpha, position, rotation and scale, a pause, and three composites that
// run their actions one after another, over and over, or side by side.
//
// Every action advances by exactly 0.01 per Update (one 10 ms update of the
// main loop), summed in single precision, so durations read as seconds:
// 0.25 ends on the 25th update, 0.5 on the 51st, 1.0 on the 101st. A timed
// action captures its start from the sprite on its first Update, so a
// Sequence of them chains without a gap; once finished it keeps writing its
// target for as long as it is updated. A null sprite is ignored.
#include <vector>

class ExtSprite;

class ExtSprite_Action {
public:
    virtual ~ExtSprite_Action() = default;
    // One step, written into the sprite.
    virtual void Update(ExtSprite*) {}
    virtual bool IsDone() { return false; }
    // Back to the state before the first Update; the base keeps everything.
    virtual void Reset() {}
};

// A tween or a pause: a duration in seconds and the time run so far, done
// once the time reaches the duration. A tween captures its start from the
// sprite on its first step (mStarted).
class ExtSprite_TimedAction : public ExtSprite_Action {
public:
    float mDuration;
    float mTime = 0;
    bool mStarted = false;

    explicit ExtSprite_TimedAction(float duration) : mDuration(duration) {}
    bool IsDone() override { return mDuration <= mTime; }
};

// Counts in fractions of the whole strip; only the fractional part picks
// the cell, so exactly 1.0 shows cell 0 again (0.99 stops on the last cell).
class ExtSprite_Action_AnimTo : public ExtSprite_TimedAction {
public:
    float mConstructorTarget;
    float mStart = 0;
    float mTarget;

    ExtSprite_Action_AnimTo(float targetFraction, float duration);
    void Update(ExtSprite* sprite) override;
    void Reset() override;
};

// Red, green and blue as 0..1; alpha is left alone.
class ExtSprite_Action_ColorTo : public ExtSprite_TimedAction {
public:
    float mStartRed = 1, mStartGreen = 1, mStartBlue = 1;
    float mTargetRed, mTargetGreen, mTargetBlue;

    ExtSprite_Action_ColorTo(float red, float green, float blue, float duration);
    void Update(ExtSprite* sprite) override;
};

// Alpha as 0..1.
class ExtSprite_Action_FadeTo : public ExtSprite_TimedAction {
public:
    float mStart = 1;
    float mTarget;
    float mConstructorTarget;

    ExtSprite_Action_FadeTo(float targetAlpha, float duration);
    void Update(ExtSprite* sprite) override;
    void Reset() override;
};

class ExtSprite_Action_MoveTo : public ExtSprite_TimedAction {
public:
    float mStartX = 0, mStartY = 0;
    float mTargetX, mTargetY;

    ExtSprite_Action_MoveTo(float x, float y, float duration);
    void Update(ExtSprite* sprite) override;
};

// Degrees.
class ExtSprite_Action_RotateTo : public ExtSprite_TimedAction {
public:
    float mConstructorTarget;
    float mStart = 0;
    float mTarget;

    ExtSprite_Action_RotateTo(float angle, float duration);
    void Update(ExtSprite* sprite) override;
    void Reset() override;
};

class ExtSprite_Action_ScaleTo : public ExtSprite_TimedAction {
public:
    float mStartX = 0, mStartY = 0;
    float mTargetX, mTargetY;

    ExtSprite_Action_ScaleTo(float scaleX, float scaleY, float duration);
    void Update(ExtSprite* sprite) override;
};

// Writes nothing.
class ExtSprite_Action_Wait : public ExtSprite_TimedAction {
public:
    explicit ExtSprite_Action_Wait(float duration);
    void Update(ExtSprite* sprite) override;
    void Reset() override;
};

// The composites own their actions and delete them in list order.

// One after another: the next action takes its first step on the update
// after the one in which the previous finished. Finished actions are not
// reset.
class ExtSprite_Action_Sequence : public ExtSprite_Action {
public:
    std::vector<ExtSprite_Action*> mActions;
    int mCurrent = -1; // -1 = done

    ExtSprite_Action_Sequence() = default;
    ExtSprite_Action_Sequence(const ExtSprite_Action_Sequence&) = delete;
    ExtSprite_Action_Sequence& operator=(const ExtSprite_Action_Sequence&) = delete;
    ~ExtSprite_Action_Sequence() override;
    void AddAction(ExtSprite_Action* action);
    void Update(ExtSprite* sprite) override;
    bool IsDone() override;
    void Reset() override;
};

// The list over and over: each action is reset as it finishes. A count
// n > 0 runs the list n + 1 times; 0 or below repeats for ever.
class ExtSprite_Action_Repeat : public ExtSprite_Action {
public:
    std::vector<ExtSprite_Action*> mActions;
    int mCurrent = -1; // -1 = done
    int mCount;
    int mPasses = 0;

    explicit ExtSprite_Action_Repeat(int count);
    ExtSprite_Action_Repeat(const ExtSprite_Action_Repeat&) = delete;
    ExtSprite_Action_Repeat& operator=(const ExtSprite_Action_Repeat&) = delete;
    ~ExtSprite_Action_Repeat() override;
    void AddAction(ExtSprite_Action* action);
    void Update(ExtSprite* sprite) override;
    bool IsDone() override;
};

// Side by side on the same sprite; done once an Update finds every action
// done (finished ones keep being updated while the others run). An empty
// Spawn is done.
class ExtSprite_Action_Spawn : public ExtSprite_Action {
public:
    std::vector<ExtSprite_Action*> mActions;
    bool mDone = true;

    ExtSprite_Action_Spawn() = default;
    ExtSprite_Action_Spawn(const ExtSprite_Action_Spawn&) = delete;
    ExtSprite_Action_Spawn& operator=(const ExtSprite_Action_Spawn&) = delete;
    ~ExtSprite_Action_Spawn() override;
    void AddAction(ExtSprite_Action* action);
    void Update(ExtSprite* sprite) override;
    bool IsDone() override;
};
