#pragma once
// Music: songs known by an integer id, loaded from files, played, paused,
// stopped and faded a step per update. This base is also the silent
// implementation: every operation does nothing and every query is false.
#include <string>

namespace Jorl {

class MusicInterface {
public:
    MusicInterface() = default;
    virtual ~MusicInterface() = default;
    virtual bool LoadMusic(int songId, const std::string& fileName);
    virtual void PlayMusic(int songId, int offset, bool noLoop);
    virtual void StopMusic(int songId);
    virtual void PauseMusic(int songId);
    virtual void ResumeMusic(int songId);
    virtual void StopAllMusic();
    virtual void UnloadMusic(int songId);
    virtual void UnloadAllMusic();
    virtual void PauseAllMusic();
    virtual void ResumeAllMusic();
    virtual void FadeIn(int songId, int offset, double speed, bool noLoop);
    virtual void FadeOut(int songId, bool stopWhenFaded, double speed);
    virtual void FadeOutAll(bool stopWhenFaded, double speed);
    virtual void SetSongVolume(int songId, double volume);
    virtual void SetSongVolumeLimit(int songId, double limit);
    virtual bool IsPlaying(int songId);
    virtual void SetVolume(double volume);
    virtual void SetSongAmplification(int songId, double amplification);
    virtual void Update();
};

} // namespace Jorl
