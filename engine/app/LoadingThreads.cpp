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
    mLoadingThread = Platform::Thread("loading", [this, hold] {
        // The probe's measure of the loading screen alone: no loading until
        // the program closes, with the thread asleep meanwhile.
        if (hold) {
            while (!mClosing)
                Platform::SystemClock().SleepMilliseconds(50);
        } else {
            LoadingThreadProc();
        }
        OutputDebugFormat(L"Resource Loading Time: %d\r\n", int(Platform::GetTickCount() - mLoadTime));
        // Release: everything the procedure made is visible once this is seen.
        mLoadingDone.store(true, std::memory_order_release);
    });
}

void JorlAppBase::StartCursorThread()
{
    if (mCursorThreadAlive)
        return;
    mCursorThreadAlive = true;
    Platform::SetCurrentThreadPriority(Platform::ThreadPriority::AboveNormal);
    mCursorThread = Platform::Thread("cursor", [this] { CursorThreadProc(); });
}

void JorlAppBase::CursorThreadProc()
{
    Platform::SetCurrentThreadPriority(Platform::ThreadPriority::AboveNormal);
    Point last;
    int drawn = 0;
    while (!mClosing) {
        Point position;
        if (mPlayingDemo) {
            position = Point(mDemoMouseX, mDemoMouseY);
        } else {
            Platform::WinPoint p = mBackend->GetCursorPos();
            position = Point(p.x, p.y);
        }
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
        // on. Without a software-cursor picture nothing shows where it is,
        // so the thread waits until one is set rather than waking a hundred
        // times a second for nothing.
        if (mCursorPictureSet || mPlayingDemo) {
            Platform::SystemClock().SleepMilliseconds(10);
        } else {
            std::unique_lock<std::mutex> hold(mCursorWakeMutex);
            mCursorWake.wait_for(hold, std::chrono::milliseconds(50),
                                 [this] { return mCursorPictureSet.load() || mClosing.load(); });
        }
    }
    mCursorThreadAlive = false;
}

} // namespace Jorl
