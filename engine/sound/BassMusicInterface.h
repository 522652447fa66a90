#pragma once
// The music interface the game uses: songs on stream voices of the shared
// mixer. Ogg Vorbis files (and WAV files) are decoded while they play on
// the streaming worker; any other file is a tracker module. Offsets, loops
// and the per-update fades are the interface's own.
#include "engine/platform/window/Messages.h"
#include "engine/sound/MusicChannel.h"
#include "engine/sound/SongMusicInterface.h"

#include <memory>

namespace Jorl {

namespace Platform {
class AudioDevice;
}

struct BassMusicInfo : SongVolume {
    std::unique_ptr<MusicChannel> channel;
};

class BassMusicInterface : public SongMusicInterface<BassMusicInfo> {
public:
    // The window is not used: the music shares the sound effects' device.
    explicit BassMusicInterface(Platform::WindowHandle window);
    ~BassMusicInterface() override;

    bool LoadMusic(int songId, const std::string& fileName) override;
    void PlayMusic(int songId, int offset, bool noLoop) override;
    void StopMusic(int songId) override;
    void UnloadMusic(int songId) override;
    void UnloadAllMusic() override;
    void PauseAllMusic() override;
    void ResumeAllMusic() override;
    void FadeIn(int songId, int offset, double speed, bool noLoop) override;
    void FadeOut(int songId, bool stopWhenFaded, double speed) override;
    void FadeOutAll(bool stopWhenFaded, double speed) override;
    void SetSongVolumeLimit(int songId, double limit) override;
    void SetVolume(double volume) override;
    void SetSongAmplification(int songId, double amplification) override;

private:
    // In whole percents of the overall volume.
    void ApplyVolume(BassMusicInfo& song) override;
    // Starts a song from an offset as a play or a fade-in does.
    void Start(BassMusicInfo& song, int offset, bool noLoop);

    int mGlobalVolume = 100; // percent
};

} // namespace Jorl
