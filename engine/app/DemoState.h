#pragma once
// What the application base keeps of a demo being recorded or played: the
// file, the input stream and its position, the playback's steering (pause,
// fast-forward to an update, run to the end), the markers, the sound the
// playback silenced and the clock overlay's picture.
#include "engine/app/DemoFile.h"
#include "engine/util/Buffer.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace Jorl {

class DDImage;

struct DemoState {
    // Read by the crash handling's thread, which also ends them.
    std::atomic<bool> mPlaying{false};
    std::atomic<bool> mRecording{false};
    std::string mFilePrefix = "jorlapp";
    std::string mFileName = "jorlapp.dmo";

    // The recorded stream and where recording or playback stands in it.
    Buffer mBuffer;
    int mLastUpdate = 0;
    bool mNeedHeader = true;
    bool mShortRecord = false;
    int mCommand = 0;
    int mLength = 0;
    bool mLoadingCompleted = false;
    bool mClosing = false;
    std::vector<DemoMarker> mMarkers;
    // Read by the cursor thread during playback.
    std::atomic<int> mMouseX{0};
    std::atomic<int> mMouseY{0};

    // Playback's steering.
    bool mPaused = false;
    int mTargetUpdate = 0;
    bool mRunToEnd = false;
    bool mDrawRequest = false;
    bool mFastForwardMuted = false;
    // The volumes the playback's sound switch put aside.
    double mSavedMusicVolume = 0.0;
    double mSavedSfxVolume = 0.0;

    // The clock overlay: made on first use.
    DDImage* mClockImage = nullptr;
    uint32_t mClockLastDraw = 0;
    bool mClockDrawn = false;
};

} // namespace Jorl
