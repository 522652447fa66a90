#pragma once
// What both music interfaces do alike: their songs by id, each a channel on
// the shared mixer with its volume and fade. How a song's volume meets the
// overall one is each interface's own.
#include "engine/sound/MusicChannel.h"
#include "engine/sound/MusicInterface.h"
#include "engine/sound/MusicStreamer.h"

#include <map>

namespace Jorl {

namespace Platform {
class AudioDevice;
}

template <typename Info>
class SongMusicInterface : public MusicInterface {
public:
    void PauseMusic(int songId) override
    {
        if (Info* song = Find(songId))
            song->channel->Pause();
    }
    void ResumeMusic(int songId) override
    {
        if (Info* song = Find(songId))
            song->channel->Continue();
    }
    void StopAllMusic() override
    {
        for (auto& [id, song] : mSongs)
            this->StopMusic(id);
    }
    void SetSongVolume(int songId, double volume) override
    {
        if (Info* song = Find(songId)) {
            song->volume = volume;
            ApplyVolume(*song);
        }
    }
    bool IsPlaying(int songId) override
    {
        const Info* song = GetSong(songId);
        return song && song->channel->IsPlaying();
    }
    // One step of every fade; a song faded out with its stop flag stops.
    void Update() override
    {
        if (mOutput.streamer)
            mOutput.streamer->Pump();
        for (auto& [id, song] : mSongs) {
            if (song.fadeStep == 0.0)
                continue;
            if (song.Step())
                song.channel->Stop();
            ApplyVolume(song);
        }
    }

    // A song's entry, null when the id holds none (tests read volumes).
    const Info* GetSong(int songId) const
    {
        auto it = mSongs.find(songId);
        return it == mSongs.end() ? nullptr : &it->second;
    }
    Platform::AudioDevice* GetDevice() { return mOutput.device.get(); }

protected:
    Info* Find(int songId) { return const_cast<Info*>(GetSong(songId)); }
    // The song's volume through the overall one, set on its channel.
    virtual void ApplyVolume(Info& song) = 0;
    void ApplyVolumeToAll()
    {
        for (auto& [id, song] : mSongs)
            ApplyVolume(song);
    }

    MusicOutput mOutput; // before the songs, which go first
    std::map<int, Info> mSongs;
};

} // namespace Jorl
