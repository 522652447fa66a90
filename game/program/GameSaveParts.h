#pragma once
// The game's save parts: the interface's diary, intro flag, guide, tutorial
// and inventory, the music pack and the scenes' episode, written and read for the profile
// manager. App::Init registers them.
#include "game/profile/SaveParts.h"

class GameSaveParts : public SaveParts {
public:
    static GameSaveParts* GetInstance();

    void Write(Jorl::XMLWriter& writer) override;
    void Read(Jorl::XMLParser& parser, const Jorl::XMLToken& start) override;
    void Reset() override;
    void StartFirstScene() override;
    void ShowPointer() override;
};

// Gives the profile manager the game's save parts.
void RegisterGameSaveParts();
