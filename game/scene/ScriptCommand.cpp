/*
 * Maps script element names to command codes, reads each command's arguments from its start tag,
 * and carries the command out against whatever level is current when Execute runs. Read fills only
 * the fields its code uses, keeps the defaults for absent attributes, then consumes the element
 * through its end tag. Execute dispatches on the code to the level and to the inventory, sound,
 * music and interface singletons. exec_procedure re-enters the level's procedure runner and is
 * bounded by a file-level nesting count and a cap flag that OnScriptsEnded clears.
 */
#include "game/scene/ScriptCommand.h"

#include "engine/util/DebugOutput.h"
#include "engine/util/StringUtil.h"
#include "engine/xml/XMLParser.h"
#include "game/app/TextTable.h"
#include "game/audio/MusicManager.h"
#include "game/audio/SoundBank.h"
#include "game/fx/CreateEffect.h"
#include "game/fx/FxBaseClass.h"
#include "game/fx/FxList.h"
#include "game/fx/FxSceneHint.h"
#include "game/profile/ProfileManager.h"
#include "game/scene/ClueList.h"
#include "game/scene/Level.h"
#include "game/scene/LevelManager.h"
#include "game/scene/SceneFile.h"
#include "game/scene/ScriptReader.h"
#include "game/scene/TextLayer.h"
#include "game/scene/TopTextBar.h"
#include "game/ui/Controller.h"
#include "game/ui/Cursors.h"
#include "game/ui/Diary.h"
#include "game/ui/InterfacePanel.h"
#include "game/ui/Inventory.h"
#include "game/ui/InventoryItem.h"
#include "game/ui/Tutorial.h"

#include <iterator>

namespace {

// The order sets the codes: the name at index i has code i + 1. The 28 entries line up with
// kChangeLevel through kExitToExtras, so a new name must sit at the index matching its enum value.
const wchar_t* const kNames[] = {
    L"change_level",    L"toggle_object_state", L"show_text",       L"find_clue",
    L"add_inv_item",    L"rem_inv_item",        L"use_cursor_item", L"clean_cursor_item",
    L"open_minigame",   L"show_inv_item_window", L"set_hint_object", L"play_music_pack",
    L"item_to_cursor",  L"show_idea",           L"start_scene_hint", L"unload_level",
    L"unload_minigame", L"start_fx",            L"play_sound",      L"stop_sound",
    L"exec_procedure",  L"show_tutorial",       L"unlock_diary_page", L"pause_music",
    L"resume_music",    L"exit_to_menu",        L"unlock_extras",   L"exit_to_extras"};

// The canvas the pan of `play_sound` is measured on.
constexpr int kCanvasWidth = 1024;
constexpr int kCanvasHeight = 768;
// The cursor type of the hand.
constexpr int kHandCursor = 14;

// Text that does not parse as an integer gives 0, not whatever the parse left in value.
int IntOf(const std::wstring& text)
{
    int value = 0;
    if (!Jorl::WStringToInt(text, &value))
        value = 0;
    return value;
}

// The nesting of `exec_procedure` calls now running; once a call passes
// the cap, every call does nothing until the outermost block has ended, so
// that a block calling itself twice cannot run for ever.
int gProcedureNesting = 0;
bool gNestingCapped = false;

Level* CurrentLevel() { return LevelManager::GetInstance()->GetCurrentLevel(); }

// Gives the held item back to the inventory: it flies from the pointer to
// its slot, and the panel shows it there.
void ReturnItemToInventory(Level& level, InventoryItem& item)
{
    Inventory* inventory = Inventory::GetInstance();
    // The item is added only if it is absent, so returning an item the inventory still lists does
    // not add it twice.
    if (!inventory->HasItem(item.mName))
        inventory->AddItem(item.mName);
    item.StartFlight(level.mLastMouseX, level.mLastMouseY, true, false);
    // Set before RemoveEmptySlots runs; the non-drop branch of clean_cursor_item clears it before
    // the same call.
    item.mSlotKept = true;
    inventory->RemoveEmptySlots();
    InterfacePanel::GetInstance()->ShowInventory();
    inventory->ScrollToItem(item.mName);
    InterfacePanel::GetInstance()->UpdateScrollButtons();
}

} // namespace

int ScriptCommand::CodeFromName(const std::wstring& name)
{
    for (int i = 0; i < int(std::size(kNames)); ++i)
        if (name == kNames[i])
            return i + 1;
    return kNone;
}

const wchar_t* ScriptCommand::NameFromCode(int code)
{
    // Codes outside 1..28, such as 0 or 29, give null.
    return code >= 1 && code <= int(std::size(kNames)) ? kNames[code - 1] : nullptr;
}

void ScriptCommand::Read(Jorl::XMLParser* parser, const Jorl::XMLToken* start, int code)
{
    if (!parser || !start)
        return;
    ScriptReader reader(*parser);
    Read(reader, *start, code);
}

void ScriptCommand::Read(ScriptReader& reader, const Jorl::XMLToken& start, int code)
{
    mCode = code;
    // Each helper writes its field only when the attribute is present. A missing attribute keeps
    // the field's default or a value set just before, such as play_sound's centred position or
    // show_text's -1 delay.
    auto text = [&start](const wchar_t* name, std::wstring& field) {
        if (Jorl::HasAttribute(&start, name))
            field = AttributeOf(start, name);
    };
    auto flag = [&start](const wchar_t* name, bool& field) {
        if (Jorl::HasAttribute(&start, name))
            field = IsFlagTrue(AttributeOf(start, name));
    };
    auto number = [&start](const wchar_t* name, int& field) {
        if (Jorl::HasAttribute(&start, name))
            field = IntOf(AttributeOf(start, name));
    };
    // Both numbers start at 0 before the scan, and a present attribute always overwrites both
    // fields. Defaults set before a pair call survive only when the attribute is missing.
    auto pair = [&start](const wchar_t* name, int& a, int& b) {
        if (!Jorl::HasAttribute(&start, name))
            return;
        int fields[2] = {0, 0};
        ScanIntFields(AttributeOf(start, name), fields, 2);
        a = fields[0];
        b = fields[1];
    };

    switch (code) {
    case kChangeLevel:
    case kUnloadLevel:
        text(L"level", mLevel);
        break;
    case kToggleObjectState:
        text(L"level", mLevel);
        text(L"object", mObject);
        text(L"state", mState);
        break;
    case kShowText:
        text(L"text", mText);
        // A missing delay stays -1, which TextLayer treats as waiting for a press rather than
        // timing out.
        mTime = -1;
        number(L"delay", mTime);
        break;
    case kFindClue:
        text(L"clue", mClue);
        flag(L"no_fly", mNoFly);
        flag(L"is_silent", mIsSilent);
        pair(L"pos", mX, mY);
        break;
    case kCleanCursorItem:
        flag(L"drop", mDrop);
        break;
    case kOpenMiniGame:
        text(L"name", mMiniGame);
        text(L"on_win", mProcedure);
        break;
    case kShowInvItemWindow:
        text(L"item", mItem);
        text(L"text", mText);
        break;
    case kSetHintObject:
        text(L"object", mObject);
        break;
    case kPlayMusicPack:
        text(L"pack", mPack);
        break;
    case kItemToCursor:
        text(L"item", mItem);
        flag(L"is_tool", mIsTool);
        break;
    case kShowIdea:
        text(L"text", mText);
        break;
    case kStartSceneHint:
        pair(L"pos", mX, mY);
        pair(L"size", mWidth, mHeight);
        text(L"object", mObject);
        break;
    case kUnloadMiniGame:
        text(L"name", mMiniGame);
        break;
    case kStartFx:
        text(L"name", mEffect);
        text(L"args", mArgs);
        text(L"object", mObject);
        number(L"time", mTime);
        break;
    case kPlaySound:
        text(L"name", mSound);
        // Defaults to the canvas centre, 512 by 384, which Execute turns into a pan of 0.
        mX = kCanvasWidth / 2;
        mY = kCanvasHeight / 2;
        pair(L"pos", mX, mY);
        // A percentage: the default 100 becomes a volume of 1.0 in Execute.
        number(L"vol", mVolume);
        flag(L"loop", mLoop);
        flag(L"stopable", mStopable);
        break;
    case kStopSound:
        text(L"name", mSound);
        break;
    case kExecProcedure:
        text(L"name", mProcedure);
        break;
    case kShowTutorial:
        text(L"name", mTip);
        break;
    case kUnlockDiaryPage:
        number(L"page", mPage);
        break;
    // The remaining codes take no attributes, use_cursor_item and the music, menu and extras
    // commands among them.
    default:
        break;
    }
    // Runs for every code, so children of the element never reach the enclosing block's reader.
    reader.FinishElement(start.mValue);
}

void PreRunEffect(FxBaseClass& effect, int timeMs)
{
    if (timeMs <= 0)
        return;
    // Rounds up to whole 10 ms steps: 30 gives 3 updates and 31 gives 4.
    const int updates = timeMs / 10 + (timeMs % 10 != 0 ? 1 : 0);
    for (int i = 0; i < updates; ++i)
        effect.Update();
}

void ScriptCommand::Execute()
{
    LevelManager* manager = LevelManager::GetInstance();
    // Commands tied to a level do nothing when no level is current; the manager, sound, music and
    // interface commands run regardless.
    Level* level = CurrentLevel();
    switch (mCode) {
    case kChangeLevel:
        manager->ChangeLevel(mLevel);
        break;
    case kToggleObjectState: {
        // A named level that is not loaded, or no name and no current level, leaves the state with
        // the manager as pending instead of setting it. An object name the target level does not
        // know is ignored.
        Level* target = nullptr;
        if (!mLevel.empty()) {
            if (!manager->IsLevelLoaded(mLevel)) {
                manager->SetPendingObjectState(mLevel, mObject, mState);
                break;
            }
            target = manager->GetLevel(mLevel);
        } else if (!level) {
            manager->SetPendingObjectState(std::wstring(), mObject, mState);
            break;
        } else {
            target = level;
        }
        if (SceneObject* object = target ? target->FindObject(mObject) : nullptr)
            object->SetState(mState);
        break;
    }
    case kShowText:
        if (level)
            level->mTextLayer->AddText(mText, float(mTime) * 0.001f);
        break;
    case kFindClue: {
        // A missing clue list or an unknown clue name ends the command without effect.
        Clue* clue = level && level->mClueList ? level->mClueList->FindClue(mClue) : nullptr;
        if (!clue)
            break;
        // With no_fly the clue is struck on the spot: there is no flight and no sound, whatever
        // is_silent says.
        if (mNoFly) {
            clue->StartStrike();
            break;
        }
        clue->AddFlight(mX, mY);
        if (!mIsSilent)
            SoundBank::GetInstance()->PlaySound(L"correct_objclick", 1.0f, 0.0f, false);
        break;
    }
    case kUseCursorItem:
        if (level)
            level->mCursorItemUsed = true;
        break;
    case kCleanCursorItem:
        if (!level)
            break;
        // With drop set, a held item is put back into the inventory; otherwise its slot is
        // released. Either way the cursor is then emptied, and the drop flag is passed on.
        if (InventoryItem* item = level->mCursorItem) {
            if (mDrop) {
                ReturnItemToInventory(*level, *item);
            } else {
                item->mSlotKept = false;
                Inventory::GetInstance()->RemoveEmptySlots();
            }
        }
        level->SetCursorItem(nullptr, mDrop);
        break;
    case kOpenMiniGame:
        if (level)
            level->OpenMiniGame(mMiniGame, mProcedure);
        break;
    case kShowInvItemWindow:
        if (level)
            level->ShowFoundItemWindow(mItem, mText);
        break;
    case kSetHintObject:
        if (level)
            level->SetHintObject(mObject);
        break;
    case kPlayMusicPack:
        MusicManager::GetInstance()->PlayPack(mPack);
        break;
    case kItemToCursor: {
        if (!level)
            break;
        // An item the inventory cannot find ends the command before any sound plays.
        InventoryItem* item = Inventory::GetInstance()->FindItem(mItem);
        if (!item)
            break;
        SoundBank::GetInstance()->PlaySound(mIsTool ? L"pick_item_from_inv" : L"correct_objclick", 1.0f, 0.0f,
                                            false);
        // Images are loaded only if they are missing, before the item becomes the cursor item.
        if (!item->mImagesLoaded)
            item->LoadImages();
        level->SetCursorItem(item, false);
        level->mCursorItemUsed = true;
        SetCursorType(kHandCursor);
        break;
    }
    case kShowIdea:
        // Without a text table, the bar gets an empty string instead of a lookup.
        if (level)
            level->mTopTextBar->SetText(gTextTable ? GetText(mText) : std::wstring());
        break;
    case kStartSceneHint:
        if (level && level->mEffects)
            level->mEffects->Add(new FxSceneHint(mX, mY, mWidth, mHeight), mObject);
        break;
    case kUnloadLevel:
        manager->UnloadLevel(mLevel);
        break;
    case kUnloadMiniGame:
        if (level)
            level->UnloadMiniGame(mMiniGame);
        break;
    case kStartFx: {
        if (!level || !level->mEffects)
            break;
        // A name CreateEffect does not know gives null, and nothing is added. Otherwise the effect
        // is advanced by the time attribute before it joins the list.
        FxBaseClass* effect = CreateEffect(mEffect, mArgs);
        if (!effect)
            break;
        PreRunEffect(*effect, mTime);
        level->mEffects->Add(effect, mObject);
        break;
    }
    case kPlaySound:
        // The pan is (x - 512) / 512: x 0 gives -1, 512 gives 0 and 1024 gives +1. A volume of 50
        // gives 0.5.
        SoundBank::GetInstance()->PlaySound(mSound, float(mVolume) * 0.01f,
                                            float(mX - kCanvasWidth / 2) * 0.001953125f, mLoop);
        break;
    case kStopSound:
        SoundBank::GetInstance()->StopSound(mSound);
        break;
    case kExecProcedure:
        ExecProcedure();
        break;
    case kShowTutorial:
        Tutorial::GetInstance()->ShowTip(mTip);
        break;
    case kUnlockDiaryPage:
        Diary::GetInstance()->UnlockPage(mPage);
        break;
    case kPauseMusic:
        MusicManager::GetInstance()->Pause();
        break;
    case kResumeMusic:
        MusicManager::GetInstance()->Resume();
        break;
    case kExitToMenu:
        Controller::GetInstance()->ExitToMenu();
        break;
    case kUnlockExtras:
        ProfileManager::GetInstance()->SetExtrasUnlocked();
        break;
    default:
        // add_inv_item, rem_inv_item and exit_to_extras do nothing.
        break;
    }
}

void ScriptCommand::ExecProcedure()
{
    Level* level = CurrentLevel();
    // Once the cap flag is set, every call returns at once, even at shallow depth, until
    // OnScriptsEnded clears it.
    if (!level || gNestingCapped)
        return;
    // The count covers calls already running: with 32 running, the 33rd sets the cap and is
    // skipped.
    if (gProcedureNesting >= kMaxProcedureNesting) {
        gNestingCapped = true;
        Jorl::OutputDebugFormat(L"Procedure \"%s\" nests deeper than %d calls; the call is skipped.\n",
                                mProcedure.c_str(), kMaxProcedureNesting);
        return;
    }
    // The count moves only around a call that runs, so a skipped call never changes it, and each
    // run call restores it on return.
    ++gProcedureNesting;
    level->RunProcedure(mProcedure);
    --gProcedureNesting;
}

// Only the flag is cleared; the nesting count returns to zero by itself as the calls unwind.
void ScriptCommand::OnScriptsEnded() { gNestingCapped = false; }
