#include "game/scene/Procedure.h"

#include "engine/xml/XMLParser.h"
#include "game/scene/SceneFile.h"
#include "game/scene/ScriptReader.h"

Procedure::Procedure() = default;
Procedure::~Procedure() = default;

void Procedure::Read(Jorl::XMLParser* parser, const Jorl::XMLToken* start)
{
    if (!parser || !start)
        return;
    ScriptReader reader(*parser);
    Read(reader, *start);
}

void Procedure::Read(ScriptReader& reader, const Jorl::XMLToken& start)
{
    static const wchar_t* const kEventTags[] = {L"on_down", L"on_end",  L"on_hint", L"on_enter",
                                                L"on_leave", L"then", L"else",    L"on_complete"};
    bool event = false;
    for (const wchar_t* tag : kEventTags)
        event = event || start.mValue == tag;
    if (event)
        mName = L"__unnamed__";
    else if (Jorl::HasAttribute(&start, L"name"))
        mName = AttributeOf(start, L"name");

    ++reader.mDepth;
    Jorl::XMLToken token;
    while (reader.Next(token)) {
        if (token.mType == Jorl::XMLToken::TYPE_END) {
            // Found by name alone, also when it closes a nested element of
            // the same name.
            if (token.mValue == start.mValue)
                break;
            continue;
        }
        if (token.mValue == L"if") {
            auto step = std::make_unique<ScriptStep>();
            step->mIf = std::make_unique<ScriptIf>();
            ScriptIf::Read(reader, *step->mIf, token);
            mSteps.push_back(std::move(step));
            continue;
        }
        // An element that is not a command is passed over: its children are
        // read as steps of this block.
        const int code = ScriptCommand::CodeFromName(token.mValue);
        if (code == ScriptCommand::kNone)
            continue;
        auto step = std::make_unique<ScriptStep>();
        step->mCommand = std::make_unique<ScriptCommand>();
        step->mCommand->Read(reader, token, code);
        mSteps.push_back(std::move(step));
    }
    --reader.mDepth;
}

namespace {
// How many blocks are running, the outermost included.
int gRunningBlocks = 0;
} // namespace

bool Procedure::IsAnyRunning() { return gRunningBlocks > 0; }

void Procedure::Run()
{
    ++mRunCount;
    ++gRunningBlocks;
    // A step may add none, but the count is read anew before each one.
    for (size_t i = 0; i < mSteps.size(); ++i) {
        ScriptStep* step = mSteps[i].get();
        if (step->mCommand) {
            step->mCommand->Execute();
        } else if (step->mIf && step->mIf->mCondition) {
            Procedure* block = step->mIf->mCondition->Evaluate() ? step->mIf->mThen.get() : step->mIf->mElse.get();
            if (block)
                block->Run();
        }
    }
    if (--gRunningBlocks == 0)
        ScriptCommand::OnScriptsEnded();
}

void ScriptIf::Read(Jorl::XMLParser* parser, ScriptIf* scriptIf, const Jorl::XMLToken* start)
{
    if (!parser || !scriptIf || !start)
        return;
    ScriptReader reader(*parser);
    Read(reader, *scriptIf, *start);
}

void ScriptIf::Read(ScriptReader& reader, ScriptIf& scriptIf, const Jorl::XMLToken& start)
{
    Jorl::XMLToken token;
    if (!reader.Next(token))
        return;
    if (token.mType == Jorl::XMLToken::TYPE_START) {
        scriptIf.mCondition = std::make_unique<ScriptCondition>();
        if (reader.mDepth >= ScriptReader::kMaxDepth)
            reader.FinishElement(token.mValue);
        else
            scriptIf.mCondition->Read(reader, token, ScriptCondition::CodeFromName(token.mValue));
        // The `if` element ends here; more children than the condition are
        // passed over.
        reader.FinishElement(start.mValue);
    } else if (token.mValue != start.mValue) {
        // Not the `if` element's own end: it belongs to its owner.
        reader.GiveBack(std::move(token));
        return;
    }
    scriptIf.mThen = ReadBlock(reader);
    if (scriptIf.mThen)
        scriptIf.mElse = ReadBlock(reader);
}

std::unique_ptr<Procedure> ScriptIf::ReadBlock(ScriptReader& reader)
{
    Jorl::XMLToken token;
    if (!reader.NextElement(token))
        return nullptr;
    auto block = std::make_unique<Procedure>();
    if (reader.mDepth >= ScriptReader::kMaxDepth)
        reader.FinishElement(token.mValue);
    else
        block->Read(reader, token);
    return block;
}
