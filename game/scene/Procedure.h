#pragma once
// A script block of a scene file: an object state's event block, a scene's
// named procedure or a clue list's completion block.
//
// The commands and conditions come with the scripting work; until then a
// block keeps its name, is read past whole, and counts its runs.
#include <string>

namespace Jorl {
class XMLParser;
struct XMLToken;
}

class Procedure {
public:
    // Names the block and reads up to and including the first end tag that
    // carries the start tag's name. Nothing without a parser or token.
    void Read(Jorl::XMLParser* parser, const Jorl::XMLToken* start);
    void Run();

    std::wstring mName;
    int mRunCount = 0;
};
