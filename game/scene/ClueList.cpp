#include "game/scene/ClueList.h"

#include "game/scene/LevelState.h"

#include "engine/xml/XMLParser.h"
#include "game/scene/SceneFile.h"

void ClueList::Read(Jorl::XMLParser* parser, const Jorl::XMLToken* start)
{
    if (parser && start)
        SkipToEndTag(*parser, L"clues_list");
}

// Nothing to find yet: a list that never completes runs no block.
bool ClueList::AllFound() const { return false; }
void ClueList::Update() {}
void ClueList::SetPosition(float, float) {}
void ClueList::Draw(Jorl::Graphics*) {}
void ClueList::LoadIcons() {}
void ClueList::FreeIcons() {}
void ClueList::Reset() {}

Clue* ClueList::FindClue(const std::wstring& name) const
{
    for (const auto& clue : mClues)
        if (clue && clue->mName == name)
            return clue.get();
    return nullptr;
}

void Clue::AddFlight(int, int) { ++mFlights; }

void ClueList::ExportSaved(std::vector<SavedClue>& saved) const
{
    for (const auto& clue : mClues) {
        const int amount = clue->mFlights + (clue->mStrike ? 1 : 0) + clue->mFound;
        if (amount > 0)
            saved.push_back({amount, clue->mName});
    }
}
