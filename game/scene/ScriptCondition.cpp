/*
 * Builds a condition tree from a script element through recursive reads, and evaluates it against
 * the current game state. Read records the code, then pulls operands for not, and and or through
 * ReadOperand, or attributes for a leaf. The reader's depth is raised while operands are read, so
 * ReadOperand stops descending at the reader's limit. Evaluate walks the tree; a missing first
 * operand makes not, and and or false.
 */
#include "game/scene/ScriptCondition.h"

#include "engine/xml/XMLParser.h"
#include "game/scene/Level.h"
#include "game/scene/LevelManager.h"
#include "game/scene/SceneFile.h"
#include "game/scene/ScriptReader.h"
#include "game/ui/FoundItemWindow.h"
#include "game/ui/Inventory.h"
#include "game/ui/InventoryItem.h"
#include "game/ui/Tutorial.h"

namespace {

// The order sets the codes: index i is code i + 1, matching kNot through kTutorialEnabled.
const wchar_t* const kNames[] = {L"not",          L"and",               L"or",
                                 L"object_in_state", L"item_on_cursor", L"item_in_inventory",
                                 L"no_inv_window", L"is_sound_playing", L"tutorial_enabled"};

} // namespace

int ScriptCondition::CodeFromName(const std::wstring& name)
{
    for (int i = 0; i < int(std::size(kNames)); ++i)
        if (name == kNames[i])
            return i + 1;
    return kNone;
}

void ScriptCondition::Read(Jorl::XMLParser* parser, const Jorl::XMLToken* start, int code)
{
    if (!parser || !start)
        return;
    ScriptReader reader(*parser);
    Read(reader, *start, code);
}

void ScriptCondition::Read(ScriptReader& reader, const Jorl::XMLToken& start, int code)
{
    mCode = code;
    // Raised only while operands are read and restored before FinishElement, so the depth
    // ReadOperand sees counts the logical elements around it.
    ++reader.mDepth;
    switch (code) {
    case kNot:
        mFirst = ReadOperand(reader);
        break;
    case kAnd:
    case kOr:
        mFirst = ReadOperand(reader);
        // When the element ends before a first operand, no second is sought, and the end tag is
        // left for FinishElement.
        if (mFirst)
            mSecond = ReadOperand(reader);
        break;
    case kObjectInState:
        mLevel = AttributeOf(start, L"level");
        mObject = AttributeOf(start, L"object");
        mState = AttributeOf(start, L"state");
        break;
    case kItemOnCursor:
    case kItemInInventory:
        mItem = AttributeOf(start, L"item");
        break;
    case kIsSoundPlaying:
        mName = AttributeOf(start, L"name");
        break;
    default:
        break;
    }
    --reader.mDepth;
    // A leaf is empty and a logical element holds its operands only; what
    // else it holds is passed over, and an end tag that is not its own is
    // left to its owner.
    reader.FinishElement(start.mValue);
}

std::unique_ptr<ScriptCondition> ScriptCondition::ReadOperand(ScriptReader& reader)
{
    Jorl::XMLToken token;
    // An end tag here is given back, so the calling Read's FinishElement takes it as its own.
    if (!reader.NextElement(token))
        return nullptr;
    auto operand = std::make_unique<ScriptCondition>();
    // Such an operand keeps code kNone, so it evaluates false, and a not over it evaluates true.
    if (reader.mDepth >= ScriptReader::kMaxDepth) {
        // Too deep to evaluate safely: read as a name no condition has.
        reader.FinishElement(token.mValue);
        return operand;
    }
    operand->Read(reader, token, CodeFromName(token.mValue));
    return operand;
}

bool ScriptCondition::Evaluate() const
{
    switch (mCode) {
    case kNot:
        return mFirst && !mFirst->Evaluate();
    case kAnd:
    case kOr: {
        if (!mFirst)
            return false;
        const bool first = mFirst->Evaluate();
        // A missing second operand counts as false: and is then false, and or gives the first
        // operand's value.
        const bool second = mSecond && mSecond->Evaluate();
        return mCode == kAnd ? first && second : first || second;
    }
    case kObjectInState: {
        LevelManager* manager = LevelManager::GetInstance();
        // An empty level name means the current level.
        Level* level = mLevel.empty() ? manager->GetCurrentLevel() : manager->GetLevel(mLevel);
        SceneObject* object = level ? level->FindObject(mObject) : nullptr;
        ObjectState* state = object ? object->GetCurrentState() : nullptr;
        return state && state->mName == mState;
    }
    case kItemOnCursor: {
        Level* level = LevelManager::GetInstance()->GetCurrentLevel();
        return level && level->mCursorItem && level->mCursorItem->mName == mItem;
    }
    case kItemInInventory:
        return Inventory::GetInstance()->HasItem(mItem);
    case kNoInvWindow: {
        Level* level = LevelManager::GetInstance()->GetCurrentLevel();
        // True with no window or a hidden one, but false when no level is current.
        return level && (!level->mFoundItemWindow || level->mFoundItemWindow->mState == FoundItemWindow::kHidden);
    }
    case kTutorialEnabled:
        return Tutorial::GetInstance()->mEnabled;
    case kIsSoundPlaying:
    default:
        return false;
    }
}
