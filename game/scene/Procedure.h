#pragma once
// A script block of a scene file: an object state's event block, a scene's
// named procedure, a clue list's completion block, or the then- or
// else-block of an `if`. Its steps are commands and conditionals, run at
// once and to the end, in file order.
#include <memory>
#include <string>
#include <vector>

#include "game/scene/ScriptCommand.h"
#include "game/scene/ScriptCondition.h"

class ScriptReader;
class ScriptIf;

namespace Jorl {
class XMLParser;
struct XMLToken;
}

class Procedure {
public:
    Procedure();
    Procedure(const Procedure&) = delete;
    Procedure& operator=(const Procedure&) = delete;
    ~Procedure();

    // Names the block and reads its steps up to and including the first end
    // tag that carries the start tag's name. Nothing without a parser or
    // start tag.
    void Read(Jorl::XMLParser* parser, const Jorl::XMLToken* start);
    void Read(ScriptReader& reader, const Jorl::XMLToken& start);
    void Run();
    // True while any block runs, on the main thread's stack.
    static bool IsAnyRunning();

    std::wstring mName;
    std::vector<std::unique_ptr<class ScriptStep>> mSteps;
    // How often the block has run, for the owners' checks of when it runs.
    int mRunCount = 0;
};

// A conditional written as three sibling elements: `if` holding the
// condition, then the then-block and the else-block, taken by position.
class ScriptIf {
public:
    // Reads the condition and the two blocks after the `if` start tag.
    static void Read(Jorl::XMLParser* parser, ScriptIf* scriptIf, const Jorl::XMLToken* start);
    static void Read(ScriptReader& reader, ScriptIf& scriptIf, const Jorl::XMLToken& start);

    std::unique_ptr<ScriptCondition> mCondition;
    std::unique_ptr<Procedure> mThen;
    std::unique_ptr<Procedure> mElse;

private:
    // The next element as a block; none when the next tag ends an element.
    static std::unique_ptr<Procedure> ReadBlock(ScriptReader& reader);
};

// One entry of a block: a command or a conditional.
class ScriptStep {
public:
    std::unique_ptr<ScriptCommand> mCommand;
    std::unique_ptr<ScriptIf> mIf;
};
