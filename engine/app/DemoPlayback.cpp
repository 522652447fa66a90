// The demo file (read at start when playing, written at the end when
// recording) and the keys that steer a playback.
#include "engine/app/AppBase.h"

#include "engine/pak/PakFile.h"
#include "engine/platform/files/AtomicFile.h"
#include "engine/util/MersenneTwister.h"

#include <climits>
#include <cstdio>
#include <vector>

namespace Jorl {

namespace {

// Larger files cannot hold a stream the bit buffer reads.
constexpr long kMaxDemoFileSize = INT_MAX / 8 + 0x20000;

} // namespace

bool JorlAppBase::ReadDemoHeader(std::string& error)
{
    PakFile* file = PakFOpen(mDemo.mFileName, "rb");
    if (!file) {
        error = "Demo file not found: " + mDemo.mFileName;
        return false;
    }
    PakFSeek(file, 0, SEEK_END);
    long size = PakFTell(file);
    PakFSeek(file, 0, SEEK_SET);
    // A failed tell gives a negative size, which is refused in the same way as an oversized file.
    if (size < 0 || size > kMaxDemoFileSize) {
        PakFClose(file);
        error = "Invalid demo file.";
        return false;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // `read` can fall short of the size, and only the bytes actually read are parsed.
    size_t read = bytes.empty() ? 0 : PakFRead(bytes.data(), 1, bytes.size(), file);
    PakFClose(file);

    DemoFileContents contents;
    if (!ParseDemoFile(bytes.data(), read, mProductVersion, contents, error))
        return false;
    mRandomSeed = int(contents.mSeed);
    // The generator is reseeded with the seed stored in the file, so the playback starts from the
    // recording's seed.
    SeedRandom(mRandomSeed);
    mDemo.mMarkers = std::move(contents.mMarkers);
    mDemo.mLength = contents.mLength;
    mDemo.mBuffer.Clear();
    // The stream is loaded from its start, with mNeedHeader set so that the first record is read
    // as a header.
    mDemo.mBuffer.SetData(contents.mStream.data(), int(contents.mStream.size()));
    mDemo.mLastUpdate = 0;
    mDemo.mNeedHeader = true;
    return true;
}

void JorlAppBase::WriteDemoFile()
{
    if (!mDemo.mRecording)
        return;
    // A file that cannot be written is left alone.
    Platform::WriteFileAtomically(
        mDemo.mFileName, SerializeDemoFile(uint32_t(mRandomSeed), mProductVersion, mDemo.mMarkers, mUpdateCount, mDemo.mBuffer));
}

void JorlAppBase::DemoPlaybackKey(Platform::WParam character)
{
    // Seconds before the end that the digit keys jump to.
    static const int kJumpSeconds[] = {120, 90, 60, 30, 10, 5};
    switch (character) {
    case '+':
        mSpeedFactor *= 1.5;
        break;
    case '-':
        mSpeedFactor /= 1.5;
        break;
    case '=':
        mSpeedFactor = 1.0;
        break;
    case '0':
        mDemo.mTargetUpdate = mDemo.mLength;
        break;
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
        // The product is taken before dividing, to keep precision. Key '4' is 120 seconds: with a
        // 10 ms frame time that is 12000 updates, so a demo of 20000 updates gets a target of
        // 8000.
        mDemo.mTargetUpdate = mDemo.mLength - kJumpSeconds[character - '4'] * 1000 / mFrameTime;
        break;
    case 'J':
    case 'j':
        ShowDemoJumpDialog();
        break;
    case 'L':
    case 'l':
        ShowDemoMarkerList();
        break;
    case 'M':
    case 'm':
        mDemo.mRunToEnd = true;
        break;
    case 'N':
    case 'n':
        // Advances exactly one update and asks for that frame to be drawn.
        mDemo.mTargetUpdate = mUpdateCount + 1;
        mDemo.mDrawRequest = true;
        break;
    case 'P':
    case 'p':
        mDemo.mPaused = !mDemo.mPaused;
        ResetFrameTiming(false);
        break;
    case 'S':
    case 's':
        ToggleDemoSound();
        break;
    default:
        break;
    }
}

// Music and effects switch separately: a channel that is sounding is saved and silenced, and a
// silent one gets its saved volume back. If only the music was silent, one press brings the music
// back and silences the effects.
void JorlAppBase::ToggleDemoSound()
{
    double music = GetMusicVolume();
    if (music != 0.0) {
        mDemo.mSavedMusicVolume = music;
        SetMusicVolume(0.0);
    } else {
        SetMusicVolume(mDemo.mSavedMusicVolume);
    }
    double sfx = GetSfxVolume();
    if (sfx != 0.0) {
        mDemo.mSavedSfxVolume = sfx;
        SetSfxVolume(0.0);
    } else {
        SetSfxVolume(mDemo.mSavedSfxVolume);
    }
}

} // namespace Jorl
