/*
 * Gives the profile manager the game's own parts of a save. One process-wide object writes the
 * diary, intro and guide elements itself and hands the music, tutorial, inventory and episode to
 * their owners. It reads each start tag back by its name and clears every part when another player
 * is chosen. RegisterGameSaveParts must run before the manager writes or reads a save, since only
 * then does the manager hold the object.
 */
#include "game/program/GameSaveParts.h"

#include "engine/util/Format.h"
#include "engine/xml/XMLParser.h"
#include "engine/xml/XMLWriter.h"
#include "game/audio/MusicManager.h"
#include "game/profile/ProfileManager.h"
#include "game/scene/LevelManager.h"
#include "game/ui/AnimatedIntro.h"
#include "game/ui/Controller.h"
#include "game/ui/Cursors.h"
#include "game/ui/Diary.h"
#include "game/ui/Guide.h"
#include "game/ui/Inventory.h"
#include "game/ui/Tutorial.h"

GameSaveParts* GameSaveParts::GetInstance()
{
    // One object for the whole run, made at the first call; the manager keeps only a pointer to
    // it.
    static GameSaveParts parts;
    return &parts;
}

void RegisterGameSaveParts() { ProfileManager::GetInstance()->SetSaveParts(GameSaveParts::GetInstance()); }

void GameSaveParts::Write(Jorl::XMLWriter& writer)
{
    Diary* diary = Diary::GetInstance();
    // The page count and whether the diary is in any state other than 0, e.g. <diary pages="3"
    // opened="false" />.
    writer.Write(Jorl::FormatString("<diary pages=\"%d\" opened=\"%s\" />\n\n", diary->mUnlockedPages,
                                    diary->mState != 0 ? "true" : "false"));
    writer.Write(Jorl::FormatString("<intro full_watched=\"%s\" />\n\n",
                                    Controller::GetInstance()->mIntroWatched ? "true" : "false"));
    writer.Write(Jorl::FormatString("<guide page=\"%d\" />\n\n", Guide::GetInstance()->mPage));
    MusicManager::WriteSave(writer, MusicManager::GetInstance());
    Tutorial::GetInstance()->Save(writer);
    Inventory::GetInstance()->Save(&writer);
    LevelManager::GetInstance()->WriteEpisode(writer);
}

void GameSaveParts::Read(Jorl::XMLParser& parser, const Jorl::XMLToken& start)
{
    // Each known tag is matched exactly; a tag of no part falls through every branch and is
    // ignored.
    const std::wstring& name = start.mValue;
    if (name == L"tutorial") {
        Tutorial::GetInstance()->Load(start);
    } else if (name == L"inventory") {
        Inventory::GetInstance()->Load(parser, start);
    } else if (name == L"music_manager") {
        MusicManager::GetInstance()->ReadSave(&start, &parser);
    } else if (name == L"episode") {
        LevelManager::GetInstance()->ReadEpisode(&parser, &start);
    } else if (name == L"diary") {
        // The saved count less one goes to UnlockPage, so pages="3" unlocks index 2; with no
        // attribute nothing is unlocked.
        if (Jorl::HasAttribute(&start, L"pages"))
            Diary::GetInstance()->UnlockPage(Jorl::AttributeInt(start, L"pages") - 1);
        if (Jorl::AttributeText(start, L"opened") == L"true")
            Diary::GetInstance()->Open();
    } else if (name == L"guide") {
        if (Jorl::HasAttribute(&start, L"page"))
            Guide::GetInstance()->RestorePage(Jorl::AttributeInt(start, L"page"));
    } else if (name == L"intro") {
        // Any value but "true", or no attribute at all, leaves the flag as Reset left it.
        if (Jorl::AttributeText(start, L"full_watched") == L"true") {
            Controller* controller = Controller::GetInstance();
            controller->mIntroWatched = true;
            // An intro already made (a player chosen later) may be skipped
            // at once, as for this player at start.
            if (controller->mIntro)
                controller->mIntro->mWatched = true;
        }
    }
}

void GameSaveParts::Reset()
{
    // What a save may leave unsaid (the intro not watched, no music pack)
    // must not stay from the player before.
    if (Controller::HasInstance()) {
        Controller* controller = Controller::GetInstance();
        controller->mIntroWatched = false;
        if (controller->mIntro)
            controller->mIntro->mWatched = false;
    }
    // Cleared so that a save with no music_manager element leaves no pack to resume from the
    // previous player.
    MusicManager::GetInstance()->mPackToResume.clear();
    Tutorial::GetInstance()->Reset();
    Inventory::GetInstance()->Clear();
    LevelManager::GetInstance()->Reset();
    Diary::GetInstance()->Reset();
    Guide::GetInstance()->Reset();
}

// A new game always begins at the scene named L01.
void GameSaveParts::StartFirstScene() { LevelManager::GetInstance()->ChangeLevel(L"L01"); }

void GameSaveParts::ShowPointer() { SetCursorType(CURSOR_POINTER); }
