#pragma once
// The alternative music interface, made only when the use-FMOD setting is
// on (this game never sets it): tracker songs, and whole samples decoded
// once from Ogg Vorbis and kept as WAV files in the "cached" folder of the
// application-data folder, so later runs read the WAV. One operation joins
// an intro and a loop into one sample that repeats its loop part.
#include "engine/platform/window/Messages.h"
#include "engine/sound/MusicChannel.h"
#include "engine/sound/SongMusicInterface.h"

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

class FModMusicInterface : public SongMusicInterface<FModMusicInfo> {
public:
    explicit FModMusicInterface(Platform::WindowHandle window);
    ~FModMusicInterface() override;

    bool LoadMusic(int songId, const std::string& fileName) override;
    void PlayMusic(int songId, int offset, bool noLoop) override;
    void StopMusic(int songId) override;
    void FadeIn(int songId, int offset, double speed, bool noLoop) override;
    void FadeOut(int songId, bool stopWhenFaded, double speed) override;
    void FadeOutAll(bool stopWhenFaded, double speed) override;
    void SetVolume(double volume) override;

    // Both decoded at the same rate and in the same format: one sample, the
    // intro then the loop, whose loop part repeats when `loop` is set.
    bool LoadSampleWithIntro(int songId, const std::string& introName, const std::string& loopName, bool loop);
    bool LoadSample(int songId, const std::string& name, bool loop);
    // The sample of "<name>.ogg", from its cached WAV when there is one;
    // a sample decoded now is cached (written whole or not at all).
    std::shared_ptr<const Platform::PcmBuffer> LoadCachedSample(const std::string& name);
    // Where the cached WAV of a name lives.
    static std::string CachePath(const std::string& name);

private:
    void ApplyVolume(FModMusicInfo& song) override;
    bool Insert(int songId, std::unique_ptr<MusicChannel> channel, bool sample, bool loop);

    double mMasterVolume = 1.0;
};

} // namespace Jorl
