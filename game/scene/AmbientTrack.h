#pragma once
// The scene's timetable of ambient sounds, "data/sound/amb_<scene>.xml".
//
// The timetable comes with the scripting work; until then a scene has no
// ambient sounds.
#include <string>

class AmbientTrack {
public:
    void Load(const std::string& sceneName);
    void Update();
};
