#pragma once
// The game's music-pack manager: loads the music tracks into the music
// interface and builds the named packs. The packs and tracks come with the
// music work; until then there is nothing to load.
class MusicManager {
public:
    static MusicManager* GetInstance();
    // Loading thread, once at start.
    void LoadTracks();

    bool mTracksLoaded = false;

private:
    MusicManager() = default;
};
