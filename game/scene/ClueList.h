#pragma once
// The list of things a hidden-object scene asks the player to find.
//
// Clues, labels and flights come with the clue-list work; until then the
// list is read past and holds no clue.
#include <memory>

#include "game/scene/Procedure.h"

namespace Jorl {
class Graphics;
class XMLParser;
struct XMLToken;
}

class ClueList {
public:
    // Reads up to and including the "clues_list" end tag.
    void Read(Jorl::XMLParser* parser, const Jorl::XMLToken* start);
    bool AllFound() const;
    void Update();
    void SetPosition(float x, float y);
    void Draw(Jorl::Graphics* g);
    void LoadIcons();
    void FreeIcons();
    void Reset();

    std::unique_ptr<Procedure> mOnComplete;
};
