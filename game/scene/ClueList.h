#pragma once
// The list of things a hidden-object scene asks the player to find.
//
// Clues, labels and flights come with the clue-list work; until then the
// list is read past and holds no clue.
#include <memory>
#include <string>
#include <vector>

#include "game/scene/Procedure.h"

namespace Jorl {
class Graphics;
class XMLParser;
struct XMLToken;
}

// One thing to find: found pieces fly to its label, and it is struck out
// once all are found.
class Clue {
public:
    // One found piece flies from (x, y) to the label.
    void AddFlight(int x, int y);

    std::wstring mName;
    int mFlights = 0;
    int mFound = 0; // pieces counted
    bool mStrike = false;
    float mStrikeTimer = 0;
};

struct SavedClue;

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
    Clue* FindClue(const std::wstring& name) const;
    // Appends the pieces of every clue with any found, flying or being
    // struck out: what the save keeps.
    void ExportSaved(std::vector<SavedClue>& saved) const;

    std::vector<std::unique_ptr<Clue>> mClues;

    std::unique_ptr<Procedure> mOnComplete;
};
