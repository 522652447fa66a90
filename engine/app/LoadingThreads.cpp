// The loading thread, which runs the game's loading procedure, and the
// cursor thread, which follows the mouse between frames.
#include "engine/app/AppBase.h"

#include <chrono>
#include <mutex>
#include <utility>

#include "engine/app/RunProbe.h"
#include "engine/platform/system/Time.h"
#include "engine/util/DebugOutput.h"

namespace Jorl {

void JorlAppBase::StartLoadingThread()
{
    if (mLoadingThreadStarted)
        return;
    mLoadingRunning = true;
    Platform::SetCurrentThreadPriority(Platform::ThreadPriority::AboveNormal);
    mLoadingThreadStarted = true;
    // The previous run's thread has set loadingDone; let it end first.
    mLoadingThread.Join();
    const bool hold = mRunProbe && std::exchange(mRunProbe->mHoldLoading, false);
    auto run = [this](bool holdUntilClosing) {
        // The probe's measure of the loading screen alone: no loading until
        // the program closes, with the thread asleep meanwhile.
        if (holdUntilClosing) {
            while (!mClosing)
                Platform::SystemClock().SleepMilliseconds(250);
        } else {
            LoadingThreadProc();
        }
        OutputDebugFormat(L"Resource Loading Time: %d\r\n", int(Platform::GetTickCount() - mLoadTime));
        // Release: everything the procedure made is visible once this is seen.
        mLoadingDone.store(true, std::memory_order_release);
        // A main loop at rest hands the result over now.
        mBackend->WakeWaiting();
    };
    if (!mLoadingThread.Start("loading", [run, hold] { run(hold); })) {
        // The system gives no thread (a limit reached): the loading runs on
        // this one, the screen standing still until it is done.
        OutputDebugString("No thread for loading: it runs on the main thread\n");
        run(false);
    }
}

void JorlAppBase::StartCursorThread()
{
    if (mCursorThreadAlive)
        return;
    mCursorThreadAlive = true;
    Platform::SetCurrentThreadPriority(Platform::ThreadPriority::AboveNormal);
    if (!mCursorThread.Start("cursor", [this] { CursorThreadProc(); })) {
        // The main loop then keeps a software cursor where the mouse is at
        // each frame shown.
        mCursorThreadAlive = false;
        mCursorOnMainLoop = true;
        OutputDebugString("No thread for the cursor: it follows the mouse at each frame\n");
    }
}

Point JorlAppBase::CursorPosition()
{
    if (mDemo.mPlaying)
        return Point(mDemo.mMouseX, mDemo.mMouseY);
    Platform::WinPoint p = mBackend->GetCursorPos();
    return Point(p.x, p.y);
}

void JorlAppBase::WakeCursorThread()
{
    std::lock_guard<std::mutex> hold(mCursorWakeMutex);
    mCursorWake.notify_all();
}

void JorlAppBase::CursorThreadProc()
{
    Platform::SetCurrentThreadPriority(Platform::ThreadPriority::AboveNormal);
    Point last;
    Point seen;
    int drawn = 0;
    while (!mClosing) {
        const Point position = CursorPosition();
        int draws = mDrawCount.load();
        if (draws != drawn) {
            drawn = draws;
            last = DisplayLastCursorPosition();
        }
        if (position.mX != last.mX || position.mY != last.mY) {
            uint32_t sincePresent = Platform::GetMultimediaTime() - mNextPresentTime.load();
            if (sincePresent > uint32_t(DisplayMsPerRefresh() + 5)) {
                MoveDisplayCursor(position.mX, position.mY);
                last = position;
            } else {
                StoreDisplayCursorPosition(position.mX, position.mY);
            }
        }
        // The mouse is followed in real time, whatever clock the game runs
        // on, while it moves. Without a software-cursor picture nothing
        // shows where it is, and a pointer at rest needs no following: the
        // thread then waits for a picture, a move or the end rather than
        // waking a hundred times a second for nothing; a second bounds the
        // wait all the same. (Moving: moved since the last look, or not
        // yet shown where it is.)
        const bool moving = position.mX != seen.mX || position.mY != seen.mY || position.mX != last.mX ||
                            position.mY != last.mY;
        seen = position;
        const bool picture = mCursorPictureSet;
        if (mDemo.mPlaying || (picture && moving)) {
            Platform::SystemClock().SleepMilliseconds(10);
        } else {
            std::unique_lock<std::mutex> hold(mCursorWakeMutex);
            mCursorWake.wait_for(hold, std::chrono::seconds(1), [this, picture] {
                return mClosing.load() || mCursorPictureSet.load() != picture ||
                       (picture && mCursorMoved.exchange(false));
            });
        }
    }
    mCursorThreadAlive = false;
}

} // namespace Jorl
