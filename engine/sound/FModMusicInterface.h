#pragma once
// The alternative music interface, made only when the use-FMOD setting is
// on (this game never sets it): tracker songs, and whole samples decoded
// once from Ogg Vorbis and kept as WAV files in the "cached" folder of the
// application-data folder, so later runs read the WAV. One operation joins
// an intro and a loop into one sample that repeats its loop part.
#include "engine/platform/window/Messages.h"
#include "engine/sound/MusicChannel.h"
#include "engine/sound/MusicInterface.h"

#include <map>
#include <memory>

namespace Jorl {

namespace Platform {
class AudioDevice;
class PcmBuffer;
}

struct FModMusicInfo : SongVolume {
    std::unique_ptr<MusicChannel> channel;
    bool sample = false; // a whole sample rather than a song
    bool loop = false; // set by the sample loaders
};

class FModMusicInterface : public MusicInterface {
public:
    explicit FModMusicInterface(Platform::WindowHandle window);
    ~FModMusicInterface() override;

    bool LoadMusic(int songId, const std::string& fileName) override;
    void PlayMusic(int songId, int offset, bool noLoop) override;
    void StopMusic(int songId) override;
    void PauseMusic(int songId) override;
    void ResumeMusic(int songId) override;
    void StopAllMusic() override;
    void FadeIn(int songId, int offset, double speed, bool noLoop) override;
    void FadeOut(int songId, bool stopWhenFaded, double speed) override;
    void FadeOutAll(bool stopWhenFaded, double speed) override;
    void SetSongVolume(int songId, double volume) override;
    bool IsPlaying(int songId) override;
    void SetVolume(double volume) override;
    void Update() override;

    // Both decoded at the same rate and in the same format: one sample, the
    // intro then the loop, whose loop part repeats when `loop` is set.
    bool LoadSampleWithIntro(int songId, const std::string& introName, const std::string& loopName, bool loop);
    bool LoadSample(int songId, const std::string& name, bool loop);
    // The sample of "<name>.ogg", from its cached WAV when there is one;
    // a sample decoded now is cached (written whole or not at all).
    std::shared_ptr<const Platform::PcmBuffer> LoadCachedSample(const std::string& name);
    // Where the cached WAV of a name lives.
    static std::string CachePath(const std::string& name);

    const FModMusicInfo* GetSong(int songId) const;
    Platform::AudioDevice* GetDevice() { return mOutput.device.get(); }

private:
    FModMusicInfo* Find(int songId);
    void ApplyVolume(FModMusicInfo& song);
    bool Insert(int songId, std::unique_ptr<MusicChannel> channel, bool sample, bool loop);

    MusicOutput mOutput; // before the songs, which go first
    std::map<int, FModMusicInfo> mSongs;
    double mMasterVolume = 1.0;
};

} // namespace Jorl
