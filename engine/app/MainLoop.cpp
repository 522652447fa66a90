// The main loop: fixed updates of frameTime milliseconds interleaved with
// window messages and draws, paced either by accumulated real time or by
// the display's refresh; presents slowed while the loading thread works;
// recovery of a lost display; and the run's statistics at the end.
#include "engine/app/AppBase.h"

#include "engine/app/RunProbe.h"
#include "engine/platform/system/HugePageHeap.h"
#include "engine/platform/system/Time.h"
#include "engine/sound/MusicInterface.h"
#include "engine/sound/SoundManager.h"
#include "engine/util/DebugOutput.h"
#include "engine/widget/Widget.h"
#include "engine/widget/WidgetManager.h"

#include <algorithm>
#include <cmath>

namespace Jorl {

namespace {

uint32_t Now() { return Platform::GetMultimediaTime(); }

// A screen rests once this many draws in a row found nothing to draw; then
// the loop wakes once for the updates of this many milliseconds (nine at
// normal speed, what a draw allows). The game keeps its time (the updates
// run on waking), and the process wakes a ninth as often. Input ends the
// rest at once (the wait for the next wake ends with it), as the end of a
// loading run does; a change the game makes by itself shows at most that
// late.
constexpr int kStillDrawsBeforeRest = 10;
constexpr double kRestMilliseconds = 90.0;

// Sleeps up to ms to leave the loading thread its share, ending early once
// it has finished: the first update after loading need not wait out time
// that was meant for it. A virtual clock sleeps the whole time at once, as
// its tests expect.
void SleepWhileLoading(uint32_t ms, const std::atomic<bool>& done)
{
    Platform::Clock& clock = Platform::CurrentClock();
    if (clock.IsVirtual()) {
        Platform::Sleep(ms);
        return;
    }
    constexpr uint64_t kSlice = 5'000'000;
    const uint64_t end = clock.NowNanoseconds() + uint64_t(ms) * 1'000'000;
    while (!done.load(std::memory_order_acquire)) {
        const uint64_t now = clock.NowNanoseconds();
        if (now >= end)
            break;
        clock.SleepUntilNanoseconds(std::min(end, now + kSlice));
    }
}

} // namespace

void JorlAppBase::Run()
{
    if (mClosing)
        return;
    StartCursorThread();
    if (mAutoStartLoadingThread)
        StartLoadingThread();
    if (mMainWindow != Platform::kNoWindow) {
        mBackend->ShowWindow(mMainWindow, Platform::ShowCommand::Show);
        mBackend->SetForegroundWindow(mMainWindow);
    }

    uint32_t start = Now();
    mRunStartTime = start;
    mInMainLoop = true;
    mLastDisplayReinitTime = start;
    mLastInputTime = start;
    mLastTimerTick = start;
    mTimerResumeTick = start;

    MainLoop();

    ProcessTimedDeletions();
    mInMainLoop = false;
    WaitForLoadingThread();
    // No picture is decoded into an application on its way out.
    StopImageBatches();

    int runTime = int(Now() - start);
    OutputDebugFormat(L"Seconds       = %g\r\n", runTime / 1000.0);
    OutputDebugFormat(L"Sleep Count   = %d\r\n", mSleepCount);
    OutputDebugFormat(L"Update Count  = %d\r\n", mUpdateCount);
    OutputDebugFormat(L"Draw Count    = %d\r\n", mDrawCount.load());
    OutputDebugFormat(L"Draw Time     = %d\r\n", mDrawTimeTotal);
    OutputDebugFormat(L"Screen Blt    = %d\r\n", mLastPresentDuration);
    // Frames a second of the run's own time: the frames shown, not how
    // fast one is drawn.
    if (runTime > 0)
        OutputDebugFormat(L"Avg FPS       = %d\r\n", int(int64_t(mDrawCount.load()) * 1000 / runTime));

    OnRunDone();
    WriteSettings();
}

void JorlAppBase::MainLoop()
{
    while (!mClosing) {
        if (mExitLoops)
            mExitLoops = false;
        LoopUntilUpdate();
    }
}

bool JorlAppBase::LoopUntilUpdate()
{
    for (;;) {
        bool updated = false;
        if (!LoopStep(&updated))
            return false;
        if (updated)
            return true;
    }
}

bool JorlAppBase::LoopStep(bool* updated)
{
    if (updated)
        *updated = false;
    if (mExitLoops)
        return false;
    if (mPacingState == 3)
        mPacingState = 0;
    ++mLoopDepth;

    if (mPacingState == 0) {
        Platform::Message message;
        while (mBackend->PeekMessage(message)) {
            // Messages taken once closing has begun are dropped.
            if (mClosing)
                break;
            mBackend->DispatchMessage(message);
        }
        ServePendingBoxes();
        int cursor = mPendingCursorType.exchange(-1);
        if (cursor >= 0)
            SetCursor(cursor);
        if (mCursorOnMainLoop && mCursorPictureSet) {
            const Point position = CursorPosition();
            StoreDisplayCursorPosition(position.mX, position.mY);
        }
        if (mDemo.mPlaying)
            PlayDemoCommands();
        if (mDeferredMessages.empty())
            mPacingState = 1;
        else
            ProcessDeferredMessages(true);
    } else if (mStepMode != 0) {
        if (mStepMode == 2) {
            Platform::Sleep(uint32_t(mFrameTime));
            mPacingState = 3;
        } else {
            mStepMode = 2;
            TryUpdateFrame();
            UpdateFrameFraction(1.0f);
            DrawFrame();
        }
    } else {
        int before = mUpdateCount;
        ProcessTimedStep(true);
        if (updated && mUpdateCount != before)
            *updated = true;
    }

    --mLoopDepth;
    return true;
}

bool JorlAppBase::ProcessTimedStep(bool allowSleep)
{
    if (mShutdownRequested)
        Shutdown();

    const bool locked = RefreshLocked();
    const int refresh = std::max(mRefreshRate, 1);
    double stepLength;
    float updatesPerStep;
    if (mRefreshLockedUpdates) {
        stepLength = 1000.0 / refresh / mSpeedFactor;
        updatesPerStep = float(1000.0 / double(mFrameTime * refresh));
    } else {
        stepLength = mFrameTime / mSpeedFactor;
        updatesPerStep = 1.0f;
    }

    if (mDemo.mPlaying) {
        bool first = true;
        while (mUpdateCount < mDemo.mTargetUpdate || mDemo.mRunToEnd) {
            if (first) {
                first = false;
                if (!mDemo.mFastForwardMuted && !mDemo.mDrawRequest) {
                    mDemo.mFastForwardMuted = true;
                    Mute(true);
                }
                if (gFastForwardDrawTime == 0)
                    gFastForwardDrawTime = Platform::GetTickCount();
            }
            mTimeAccumulator = 0;
            mLastAccumulateTime = Now();
            int before = mUpdateCount;
            if (TryUpdateFrame()) {
                mUpdateFraction += updatesPerStep - 1;
                ProcessTimedDeletions();
                while (mUpdateFraction >= 1) {
                    PlayDemoCommands();
                    if (!TryUpdateFrame())
                        break;
                    ProcessTimedDeletions();
                    mUpdateFraction -= 1;
                }
                UpdateFrameFraction(updatesPerStep);
                ProcessTimedDeletions();
            }
            if (mUpdateCount == before)
                return true;
            uint32_t tick = Platform::GetTickCount();
            if (tick - gFastForwardDrawTime >= 1000 || mDemo.mDrawRequest) {
                mDemo.mDrawRequest = false;
                gFastForwardDrawTime = tick;
                DrawFrame();
                return true;
            }
        }
        if (mDemo.mFastForwardMuted) {
            mDemo.mFastForwardMuted = false;
            if (mSoundManager)
                mSoundManager->StopAllSounds();
            Unmute(true);
        }
    }

    if (!mDemo.mPaused && mSpeedFactor > 0) {
        const uint32_t start = Now();
        uint32_t slept = 0;
        if (!locked)
            UpdateTimeAccumulator();

        bool done = false;
        if (mPacingState == 1) {
            ++mUpdatesSinceDraw;
            bool allowed = !mLoadingCompleted || mUpdatesSinceDraw < int(std::ceil(10.0 * mSpeedFactor));
            bool ready = locked ? (!mUpdatePending || int(0.75 * stepLength) <= mTimeAccumulator)
                                : stepLength <= mTimeAccumulator;
            if (allowed && ready) {
                if (!mDemo.mPlaying && mSpeedFactor == 1.0) {
                    // Refresh-locked pacing that runs too fast (presents not
                    // waiting for the refresh) is given up for the run.
                    if (++mVsyncCheckCount >= (mFrameTime + 999) / mFrameTime) {
                        if (int(start - mVsyncCheckTime) > 800) {
                            mVsyncFastRuns = 0;
                        } else if (++mVsyncFastRuns >= 3) {
                            mVsyncBroken = true;
                        }
                        mVsyncCheckTime = start;
                        mVsyncCheckCount = 0;
                    }
                }
                if (TryUpdateFrame())
                    mPacingState = 2;
                mUpdatePending = true;
                done = true;
            }
        } else if (mPacingState == 2) {
            mPacingState = 3;
            mUpdateFraction += updatesPerStep - 1;
            ProcessTimedDeletions();
            while (mUpdateFraction >= 1) {
                if (mDemo.mPlaying)
                    PlayDemoCommands();
                ++mUpdatesSinceDraw;
                if (!TryUpdateFrame())
                    break;
                ProcessTimedDeletions();
                mUpdateFraction -= 1;
            }
            UpdateFrameFraction(updatesPerStep);
            ProcessTimedDeletions();
            if (locked)
                mTimeAccumulator = std::max(mTimeAccumulator - stepLength - 0.2, 0.0);
            else
                mTimeAccumulator -= stepLength;
            if (mPauseTimer > 0)
                mTimeAccumulator = 0;
            done = true;
        }

        if (!done) {
            mPacingState = 3;
            mUpdatesSinceDraw = 0;
            if (mUpdatePending) {
                DrawFrame();
            } else {
                // The accumulator grows with the millisecond clock: the step
                // is due when that clock reaches the tick that makes up the
                // rest. Sleeping to that tick exactly, rather than for the
                // whole milliseconds left, keeps the loop from spinning
                // through the last fraction of one.
                const int rest = int(std::ceil(UpdatesPerWake(stepLength) * stepLength - mTimeAccumulator));
                if (rest > 0) {
                    if (!allowSleep)
                        return false;
                    ++mSleepCount;
                    const uint32_t due = mLastAccumulateTime + uint32_t(rest);
                    const uint32_t before = Now();
                    // Input ends the sleep: it is answered at once, not
                    // after the updates a rest lets fall due.
                    mBackend->WaitForMessage(due);
                    slept += Now() - before;
                }
            }
        }

        if (mLoadingRunning) {
            // Leave the loading thread about two thirds of the time.
            int worked = int(Now() - start) - int(slept);
            int extra = std::min(2 * worked - int(slept), 250);
            if (extra >= 0) {
                if (!allowSleep)
                    return false;
                SleepWhileLoading(uint32_t(extra), mLoadingDone);
            }
        }
    }

    ProcessTimedDeletions();
    return true;
}

int JorlAppBase::UpdatesPerWake(double stepLength)
{
    // The end of loading is handled at the first update after it: the
    // loading thread ends the wait.
    const bool handOff = mLoadingDone.load(std::memory_order_acquire) && !mLoadingCompleted;
    if (mStillDraws < kStillDrawsBeforeRest || handOff || mDemo.mPlaying || stepLength <= 0)
        return 1;
    // Within the updates a draw allows, and in time for the present that
    // is due once a second.
    const int most = std::min(int(kRestMilliseconds / stepLength), int(std::ceil(10.0 * mSpeedFactor)) - 1);
    const int untilPresent = int(mLastPresentTime + 1000 - Now());
    return std::clamp(int(untilPresent / stepLength), 1, std::max(most, 1));
}

bool JorlAppBase::RefreshLocked() const
{
    return !mDemo.mPlaying && mRefreshLockedUpdates && !mDrawSkipped && !mVsyncBroken &&
           (!mWindowIsWindowed || (mWaitForVSync && !mSoftVSyncInWindow));
}

void JorlAppBase::UpdateTimeAccumulator()
{
    uint32_t now = Now();
    if (mLastAccumulateTime != 0) {
        int elapsed = int(now - mLastAccumulateTime);
        // After a stall at most 200 ms are caught up.
        mTimeAccumulator = std::min(mTimeAccumulator + elapsed, 200.0);
        if (mPauseTimer > 0)
            mPauseTimer = std::max(mPauseTimer - elapsed, 0);
    }
    mLastAccumulateTime = now;
}

bool JorlAppBase::TryUpdateFrame()
{
    if (gIdle)
        return false;
    if (mDemo.mPlaying) {
        if (mLoadingDone.load(std::memory_order_acquire) && !mLoadingCompleted && mDemo.mLoadingCompleted) {
            mLoadingCompleted = true;
            Platform::SetCurrentThreadPriority(Platform::ThreadPriority::Normal);
            mLoadingRunning = false;
            OnLoadingCompleted();
        }
        if (mLoadingCompleted == mDemo.mLoadingCompleted && mUpdateCount != mDemo.mLastUpdate) {
            UpdateFrame();
            return true;
        }
        return false;
    }
    if (mLoadingDone.load(std::memory_order_acquire) && !mLoadingCompleted) {
        Platform::SetCurrentThreadPriority(Platform::ThreadPriority::Normal);
        mLoadingCompleted = true;
        mLoadingRunning = false;
        // Recorded before the hook runs: a playback applies the record
        // first, and the hook's own outside reads follow it in the stream.
        if (mDemo.mRecording)
            RecordLoadingCompleted();
        OnLoadingCompleted();
    }
    UpdateFrame();
    return true;
}

void JorlAppBase::UpdateFrame()
{
    if (mRunProbe)
        mRunProbe->BeforeUpdate();
    ++mUpdateCount;
    if (!mMinimised && mWidgetManager)
        mWidgetManager->UpdateFrame();
    if (mMusicInterface)
        mMusicInterface->Update();
    PurgeSharedImages();
    if (!mAbandonedImageBatches.empty())
        ReapImageBatches(false);
    if (mRunProbe)
        mRunProbe->AfterUpdate(*this);
}

void JorlAppBase::UpdateFrameFraction(float fraction)
{
    if (mRefreshLockedUpdates && !mMinimised && mWidgetManager)
        mWidgetManager->UpdateFrameFraction(fraction);
}

bool JorlAppBase::DrawFrame()
{
    if (gDisplayLost) {
        Redraw(nullptr);
        mUpdatePending = false;
        mDrawSkipped = true;
        return false;
    }
    if (mShowFps) {
        if (mFpsOverlayKind == 0)
            DrawFpsOverlay();
        else if (mWidgetManager)
            DrawMousePosOverlay(mWidgetManager->mLastMouseX, mWidgetManager->mLastMouseY);
        if (mDemo.mPlaying)
            DrawDemoClockOverlay();
    }
    const uint32_t start = Now();
    if (start - gLastIdleCheck > 1000) {
        gLastIdleCheck = start;
        CheckScreenSaverIdle(start);
        // What the program freed goes back to the system; loading's fresh
        // memory comes from the heap's reach, kept until loading is done.
        if (!mLoadingRunning)
            Platform::ReturnFreedHeapMemory();
    }
    if (gIdle) {
        mUpdatePending = false;
        mDrawSkipped = true;
        return false;
    }
    // A scripted wait lets the updates run on undrawn.
    if (mRunProbe && mRunProbe->SkipsDraw(mUpdateCount)) {
        mRunProbe->AfterSkippedDraw();
        mUpdatePending = false;
        return false;
    }

    if (mRunProbe)
        mRunProbe->BeforeDraw();
    mDrawing = true;
    bool drew = mWidgetManager && mWidgetManager->DrawScreen();
    mDrawing = false;
    mStillDraws = drew ? 0 : mStillDraws + 1;

    // A frame is presented at least once a second even when nothing changed.
    if ((!drew && int(start - mLastPresentTime) < 1000 && !mForceRedraw) ||
        int32_t(start - mNextPresentTime.load()) < 0) {
        mUnshownDraw = mUnshownDraw || drew;
        mUpdatePending = false;
        mDrawSkipped = true;
        return false;
    }
    mDrawSkipped = false;
    ++mDrawCount;
    mDrawTimeTotal += int(Now() - start);
    if (mShowFps)
        DrawOverlays();

    if (mWindowIsWindowed && mWaitForVSync && mSoftVSyncInWindow) {
        int period = DisplayMsPerRefresh();
        int since = int(Now() - mLastPresentTime);
        if (since < period)
            Platform::Sleep(uint32_t(period - since));
    }

    // A frame drawn only where it changed goes to the window only there
    // (the display adds the cursor's places; the 3-D path shows its whole
    // frame anyway), unless a frame before it was drawn and not shown.
    Rect changed;
    const bool inPart = drew && !mShowFps && !mForceRedraw && !mUnshownDraw && mWidgetManager &&
                        mWidgetManager->DrewInPart(changed, &mPresentParts);
    // Nothing drawn since the last frame shown (an empty rectangle): the
    // window is shown what it holds, nothing is copied.
    const bool unchanged = !drew && !mShowFps && !mForceRedraw && !mUnshownDraw;
    const Rect nothing;
    mUnshownDraw = false;
    // Where the renderer can, a refresh-locked present waits for the
    // vertical blank itself; elsewhere the pacer's waits hold the rate.
    DisplaySetPresentVSync(RefreshLocked());
    mLastPresentTime = Now();
    uint32_t presentStart = mLastPresentTime;
    Redraw(inPart ? &changed : (unchanged ? &nothing : nullptr),
           inPart ? std::span<const Rect>(mPresentParts) : std::span<const Rect>());
    UpdateTimeAccumulator();
    uint32_t now = Now();
    mLastPresentDuration = int(now - presentStart);
    if (mRunProbe)
        mRunProbe->AfterDraw(*this);

    if (mLoadingThreadStarted && !mLoadingDone) {
        // While loading, presents settle at one every max(draw time, 15) + 35 ms.
        uint32_t next = mNextPresentTime.load() + uint32_t(std::max(int(now - start), 15) + 35);
        if (int32_t(next - now) <= 0)
            next = now;
        mNextPresentTime = next;
    } else {
        mNextPresentTime = now;
    }
    mUpdatePending = false;
    mForceRedraw = false;
    return true;
}

void JorlAppBase::Redraw(const Rect* clip, std::span<const Rect> parts)
{
    if (mDrawing || mClosing || gIdle)
        return;
    if (PresentFrame(clip, parts)) {
        if (gDisplayLost) {
            gDisplayLost = false;
            gLastDisplayRecovery = 0;
        }
        return;
    }

    ClearDisplayRenderTargetFailure();
    gDisplayLost = true;
    Platform::WindowPlacement placement = mBackend->GetWindowPlacement(mMainWindow);
    bool minimised = placement.state == Platform::ShowState::Minimised || mMinimised;
    uint32_t tick = Platform::GetTickCount();
    if (minimised || !(mActive || (tick - gLastDisplayRecovery > 1000 && mWindowIsWindowed)))
        return;

    gLastDisplayRecovery = tick;
    mWidgetManager->mScreenImage = nullptr;
    if (mWindowed && !FitsDesktop()) {
        if (mFullScreenFailed) {
            ShowFatalErrorBox(
                GetString("PLEASE_SET_COLOR_DEPTH", L"Please set your desktop color depth to 16 bit."));
            Shutdown();
        } else {
            mForcedFullScreen = true;
            SetWindowedMode(false);
        }
        return;
    }
    int result = ReinitDisplay();
    if (result == kDisplayResultInvalidColorDepth && mWindowed) {
        if (mActive) {
            SetWindowedMode(false);
            mForcedFullScreen = true;
        }
    } else if (result == kDisplayResult3DFail) {
        Set3DAcceleration(false, true);
    } else if (result == kDisplayResultOk) {
        RefreshAllImages();
        mWidgetManager->mScreenImage = DisplayScreenImage();
        mWidgetManager->MarkAllDirty();
        mLastDisplayReinitTime = Platform::GetTickCount();
    }
}

void JorlAppBase::ProcessTimedDeletions()
{
    // Deleting a widget may queue others; take the due ones out first.
    std::vector<Widget*> due;
    auto keep = mDeferredDeletions.begin();
    for (auto it = mDeferredDeletions.begin(); it != mDeferredDeletions.end(); ++it) {
        if (it->first >= mLoopDepth)
            due.push_back(it->second);
        else
            *keep++ = *it;
    }
    mDeferredDeletions.erase(keep, mDeferredDeletions.end());
    for (Widget* widget : due)
        delete widget;
}

void JorlAppBase::ResetFrameTiming(bool pause)
{
    mLastAccumulateTime = Now();
    mTimeAccumulator = 0;
    if (pause)
        mPauseTimer = 1000;
}


} // namespace Jorl
