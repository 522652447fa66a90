#pragma once
// The parts of a player's save that live above the profiles: the diary, the
// intro flag, the guide, the music pack, the tutorial, the inventory and the
// scenes' episode. The profile manager owns the files and the root element;
// the game registers the parts at start-up (App::Init), so the interface and
// the scenes can call the profile manager without it calling back up.
namespace Jorl {
class XMLParser;
class XMLWriter;
struct XMLToken;
} // namespace Jorl

class SaveParts {
public:
    virtual ~SaveParts() = default;

    // Writes every element between the root's tags, in the save's order.
    virtual void Write(Jorl::XMLWriter& writer) = 0;
    // Reads one start tag found below the root (and what it encloses);
    // tags of no part are skipped.
    virtual void Read(Jorl::XMLParser& parser, const Jorl::XMLToken& start) = 0;
    // Sets back what a newly selected player's save then fills in.
    virtual void Reset() = 0;
    // Sends the game to the first scene (a new game, or a save that cannot
    // be had).
    virtual void StartFirstScene() = 0;
    // Shows the pointer again after the application's custom-cursor flag
    // changed: the game's own picture or the system's arrow.
    virtual void ShowPointer() = 0;
};
