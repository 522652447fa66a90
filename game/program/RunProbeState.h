#pragma once
// What the game adds to the end-to-end tests' run probe: its state in one
// line of "name=value" pairs, and the screen bounds of the things a script
// names (scene objects by their own names, the front end's buttons by
// "screen.button").
#include "engine/app/RunProbe.h"

#include <string>

class GameRunProbe : public Jorl::RunProbeGame {
public:
    std::string Describe() override;
    bool FindObject(const std::string& name, Jorl::Rect& bounds) override;
    // A scene change's fade or load is under way.
    bool InTransition() override;
};

// Wide text in a probe line: printable ASCII but the separators as it is,
// every other unit as \uXXXX (\UXXXXXXXX beyond 16 bits), so the line stays
// one ASCII word.
std::string ProbeText(const std::wstring& text);
// FNV-1a over the file's bytes as 8 hex digits, or "none".
std::string ProbeFileHash(const std::string& path);
