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
    // "start" from the press on Start until the first scene shows with its
    // fade done, "change" during a scene change's fade or load.
    std::string FrameStretch() override;
    // The scene in play (with its open puzzle), else the screen.
    std::string Place() override;
    // The players' files as the game has asked for them written.
    void Settle() override;

private:
    bool mStarting = false;
};

// Wide text in a probe line: printable ASCII but the separators as it is,
// every other unit as \uXXXX (\UXXXXXXXX beyond 16 bits), so the line stays
// one ASCII word.
std::string ProbeText(const std::wstring& text);
// FNV-1a over the file's bytes as 8 hex digits, or "none".
std::string ProbeFileHash(const std::string& path);
