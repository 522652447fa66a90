#pragma once
// The scene's looping timetable of sound effects (a bird call at 2.5 s, a
// creak at 7 s, ...), read from "data/sound/amb_<scene>.xml" and played from
// the sound bank while the scene is current, over the scene's continuous
// ambient loop. It is not reset when the scene is left: it goes on from
// where it stood.
#include <string>
#include <vector>

struct AmbientEntry {
    std::wstring sound;
    float time = 0;   // seconds into the cycle
    float volume = 0; // factor; 0 is silent
    float pan = 0;    // offset, -1 left .. 1 right
};

class AmbientTrack {
public:
    void Load(const std::string& sceneName);
    // Reads a timetable file; one that cannot be read leaves the track empty.
    void LoadFile(const std::string& path);
    // One 10 ms step.
    void Update();

    // Sorted by time once loaded.
    std::vector<AmbientEntry> mEntries;
    int mNextEntry = 0;
    float mLength = 0;
    float mClock = 0;
};
