#pragma once
// The music interface the game uses: songs on stream voices of the shared
// mixer. Ogg Vorbis files (and WAV files) are decoded while they play on
// the streaming worker; any other file is a tracker module. Offsets, loops
// and the per-update fades are the interface's own.
#include "engine/platform/window/Messages.h"
#include "engine/sound/MusicChannel.h"
#include "engine/sound/MusicInterface.h"

#include <map>
#include <memory>

namespace Jorl {

namespace Platform {
class AudioDevice;
}

struct BassMusicInfo : SongVolume {
    std::unique_ptr<MusicChannel> channel;
};

class BassMusicInterface : public MusicInterface {
public:
    // The window is not used: the music shares the sound effects' device.
    explicit BassMusicInterface(Platform::WindowHandle window);
    ~BassMusicInterface() override;

    bool LoadMusic(int songId, const std::string& fileName) override;
    void PlayMusic(int songId, int offset, bool noLoop) override;
    void StopMusic(int songId) override;
    void PauseMusic(int songId) override;
    void ResumeMusic(int songId) override;
    void StopAllMusic() override;
    void UnloadMusic(int songId) override;
    void UnloadAllMusic() override;
    void PauseAllMusic() override;
    void ResumeAllMusic() override;
    void FadeIn(int songId, int offset, double speed, bool noLoop) override;
    void FadeOut(int songId, bool stopWhenFaded, double speed) override;
    void FadeOutAll(bool stopWhenFaded, double speed) override;
    void SetSongVolume(int songId, double volume) override;
    void SetSongVolumeLimit(int songId, double limit) override;
    bool IsPlaying(int songId) override;
    void SetVolume(double volume) override;
    void SetSongAmplification(int songId, double amplification) override;
    void Update() override;

    // A song's entry, null when the id holds none (tests read volumes).
    const BassMusicInfo* GetSong(int songId) const;
    Platform::AudioDevice* GetDevice() { return mOutput.device.get(); }

private:
    BassMusicInfo* Find(int songId);
    // The song's volume through the overall one, in whole percents.
    void ApplyVolume(BassMusicInfo& song);
    // Starts a song from an offset as a play or a fade-in does.
    void Start(BassMusicInfo& song, int offset, bool noLoop);

    MusicOutput mOutput; // before the songs, which go first
    std::map<int, BassMusicInfo> mSongs;
    int mGlobalVolume = 100; // percent
};

} // namespace Jorl
