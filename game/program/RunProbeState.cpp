/*
 * Reports the game's state as text for a probe of the running game, and finds where on the
 * 1024-by-768 canvas a named control lies. Stage and OpenDialog rank the screens and dialogs
 * topmost first, and Describe, Place and FindObject build on them. Texts pass through ProbeText,
 * so a value never holds the report's separators. FindObject tries each family of names by its
 * prefix in a fixed order and falls back to the current scene's objects; the bounds helpers answer
 * false when their control is absent, hidden or has no size.
 */
#include "game/program/RunProbeState.h"

#include "engine/app/AppBase.h"
#include "engine/display/DDImage.h"
#include "engine/util/Format.h"
#include "engine/widget/ButtonWidget.h"
#include "engine/widget/EditWidget.h"
#include "game/audio/MusicManager.h"
#include "game/minigames/MiniGameBase.h"
#include "game/profile/ProfileManager.h"
#include "game/scene/ClueList.h"
#include "game/scene/Level.h"
#include "game/scene/LevelManager.h"
#include "game/scene/ObjectState.h"
#include "game/scene/SceneObject.h"
#include "game/scene/TextLayer.h"
#include "game/scene/TopTextBar.h"
#include "game/ui/AnimatedIntro.h"
#include "game/ui/Controller.h"
#include "game/ui/CreditsMenu.h"
#include "game/ui/Cursors.h"
#include "game/ui/DelProfDlg.h"
#include "game/ui/Diary.h"
#include "game/ui/FoundItemWindow.h"
#include "game/ui/ExitDlg.h"
#include "game/ui/PlayerGoneDlg.h"
#include "game/ui/GameMenu.h"
#include "game/ui/GameView.h"
#include "game/ui/Guide.h"
#include "game/ui/ImageButton.h"
#include "game/ui/InterfacePanel.h"
#include "game/ui/Inventory.h"
#include "game/ui/InventoryItem.h"
#include "game/ui/MainMenu.h"
#include "game/ui/OptionsMenu.h"
#include "game/ui/ProfileCreate.h"
#include "game/ui/ProfilesMenu.h"
#include "game/ui/SaveFailedDlg.h"
#include "game/ui/SplashScreen.h"
#include "game/ui/Tutorial.h"
#include "engine/util/Fnv1a.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using Jorl::Rect;

// Empty text reads as "-", the report's mark for nothing, so no field is left blank.
std::string Word(const std::wstring& text) { return text.empty() ? std::string("-") : ProbeText(text); }

// The screen the player is on, the topmost first.
std::string Stage(Controller* c)
{
    // The loading screen wins over everything: while it exists, no other screen is looked at.
    if (c->mLoadingScreen.load())
        return "loading";
    if (c->mSplashScreen && c->mSplashScreen->mActive)
        return "splash";
    if (c->mIntro && c->mIntro->mActive)
        return "intro";
    if (c->mCreditsMenu && !c->mCreditsMenu->IsHidden())
        return "credits";
    if (c->mOptionsMenu && !c->mOptionsMenu->IsHidden())
        return "options";
    if (c->mProfilesMenu && !c->mProfilesMenu->IsHidden())
        return "profiles";
    if (c->mGameMenu && !c->mGameMenu->IsHidden())
        return "game-menu";
    if (c->mGameWidget && c->mGameWidget->mInGame)
        return "game";
    if (c->mMainMenu && c->mMainMenu->mShown)
        return "menu";
    return "none";
}

// The open dialog over the screens, and its name.
GameDialog* OpenDialog(Controller* c, std::string* name = nullptr)
{
    // Takes a dialog only when it exists and shows, and writes its name to *name when a name was
    // asked for.
    auto pick = [&](GameDialog* dialog, const char* what) -> GameDialog* {
        if (dialog && dialog->mVisible) {
            if (name)
                *name = what;
            return dialog;
        }
        return nullptr;
    };
    // The notice of a failed save stands above every other window.
    GameDialog* found = pick(c->mSaveFailedDialog, "save-failed");
    if (c->mProfilesMenu) {
        if (!found)
            found = pick(c->mProfilesMenu->mCreateDialog, "new-player");
        if (!found)
            found = pick(c->mProfilesMenu->mDeleteDialog, "delete-player");
        if (!found)
            found = pick(c->mProfilesMenu->mGoneDialog, "player-gone");
    }
    if (!found && c->mMainMenu)
        found = pick(c->mMainMenu->mExitDialog, "exit");
    // With no dialog open the name is "-"; a caller that passed no name gets only the null.
    if (!found && name)
        *name = "-";
    return found;
}

const char* DiaryState(int state)
{
    switch (state) {
    case Diary::STATE_CLOSED: return "closed";
    case Diary::STATE_OPENING: return "opening";
    case Diary::STATE_OPEN: return "open";
    case Diary::STATE_CLOSING: return "closing";
    }
    // Any other state value is reported as "?".
    return "?";
}

bool ButtonBounds(const std::vector<ImageButton*>& buttons, size_t id, Rect& bounds)
{
    // An id past the list, an empty slot or a hidden button gives no bounds. A Pick miss cast to
    // size_t is a huge id, so it fails here too.
    if (id >= buttons.size() || !buttons[id] || buttons[id]->mState == ImageButton::STATE_HIDDEN)
        return false;
    bounds = buttons[id]->GetRect();
    return true;
}

bool WidgetBounds(const Jorl::Widget* parent, const Jorl::Widget* child, Rect& bounds)
{
    if (!child || !child->mVisible)
        return false;
    // The child's position is relative to its parent, so both offsets are added: a button at 20,30
    // in a dialog at 300,200 lands at 320,230.
    bounds = Rect(parent->mX + child->mX, parent->mY + child->mY, child->mWidth, child->mHeight);
    return true;
}

// "prefix.word" by the table of words, the word's index in it.
int Pick(const std::string& name, const std::string& prefix, std::initializer_list<const char*> words)
{
    // rfind at position 0 can only match at the start, so this is a prefix test.
    if (name.rfind(prefix, 0) != 0)
        return -1;
    const std::string word = name.substr(prefix.size());
    int index = 0;
    for (const char* w : words) {
        if (word == w)
            return index;
        ++index;
    }
    return -1;
}

// A number after the prefix ("profiles.line2" -> 2), or -1.
int Numbered(const std::string& name, const std::string& prefix)
{
    // Takes one to three digits only: "guide.screen12" gives 12, while "guide.screen" and
    // "guide.screen1234" give -1.
    if (name.rfind(prefix, 0) != 0 || name.size() == prefix.size() || name.size() > prefix.size() + 3)
        return -1;
    int value = 0;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9')
            return -1;
        value = value * 10 + (name[i] - '0');
    }
    return value;
}

bool SettingsBounds(SettingsMenu* menu, const std::string& name, const std::string& prefix, Rect& bounds)
{
    if (!menu || menu->IsHidden() || name.rfind(prefix, 0) != 0)
        return false;
    const std::string word = name.substr(prefix.size());
    // The sliders' bars.
    if ((word == "sound" || word == "music") && menu->mBarEmpty) {
        bounds = Rect(menu->mSliderX, word == "sound" ? menu->mSoundSliderY : menu->mMusicSliderY,
                      menu->mBarEmpty->GetWidth(), menu->mBarEmpty->GetHeight());
        return true;
    }
    // The four shared words are numbered from the menu's full-screen button, so cursors_on is
    // FullScreenId() + 2. Only the game menu also knows resume and main_menu, taken as ids 0 and
    // 1.
    int id = Pick(name, prefix, {"full_screen", "window", "cursors_on", "cursors_off"});
    if (id >= 0)
        id += menu->FullScreenId();
    else if (dynamic_cast<GameMenu*>(menu))
        id = Pick(name, prefix, {"resume", "main_menu"});
    // The id is made relative to mFirstButtonId; an id below it gives no bounds.
    if (id < menu->mFirstButtonId)
        return false;
    return ButtonBounds(menu->mButtons, size_t(id - menu->mFirstButtonId), bounds);
}

bool SceneObjectBounds(const std::string& name, Rect& bounds)
{
    Level* level = LevelManager::GetInstance()->GetCurrentLevel();
    // The name is widened character by character, so only plain ASCII names can match an object.
    SceneObject* object = level ? level->FindObject(std::wstring(name.begin(), name.end())) : nullptr;
    ObjectState* state = object ? object->GetCurrentState() : nullptr;
    if (!state)
        return false;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    state->GetScreenBounds(left, top, width, height);
    bounds = Rect(left, top, width, height);
    // The bounds are set even when they are empty, but a state with no width or height counts as
    // not found.
    return width > 0 && height > 0;
}

} // namespace

std::string ProbeText(const std::wstring& text)
{
    std::string out;
    for (wchar_t unit : text) {
        if (unit > 32 && unit < 127 && unit != '\\' && unit != ';' && unit != '=' && unit != ',')
            out += char(unit);
        else if (uint32_t(unit) <= 0xFFFF)
            out += Jorl::FormatString("\\u%04x", unsigned(unit));
        else
            out += Jorl::FormatString("\\U%08x", unsigned(unit));
    }
    return out;
}

std::string ProbeFileHash(const std::string& path)
{
    // Only a file has a hash: a folder at the path is no save.
    std::error_code error;
    // The error_code overload keeps a missing or unreadable path from throwing; such a path reads
    // as "none".
    if (!std::filesystem::is_regular_file(path, error))
        return "none";
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "none";
    Jorl::Fnv1a32 hash;
    // Every byte of the file goes through the 32-bit FNV-1a hash, printed as eight hex digits.
    for (std::istreambuf_iterator<char> it(in), end; it != end; ++it)
        hash.Add(uint8_t(*it));
    return Jorl::FormatString("%08x", unsigned(hash.Value()));
}

std::string GameRunProbe::FrameStretch()
{
    Controller* controller = Controller::GetInstance();
    const std::string stage = Stage(controller);
    // The level manager's fade shows only in the game.
    bool changing = false;
    if (stage == "game") {
        LevelManager* levels = LevelManager::GetInstance();
        // A pending change, a running timer (non-negative) or a load in progress all count as a
        // scene change.
        changing = levels->IsChangePending() || levels->mTimer >= 0.0f || levels->mLoading;
    }
    // The start: the fade over the menu, the intro, and the fade into the
    // first scene that follows them.
    if ((stage == "menu" && controller->mMainMenu && controller->mMainMenu->mStartFadeRunning) || stage == "intro")
        mStarting = true;
    else if (!changing)
        mStarting = false;
    // mStarting stays set after the menu fade or the intro for as long as a change runs, so the
    // fade into the first scene still reports "start". It drops at the first frame with no change.
    if (mStarting)
        return "start";
    // An empty answer marks an ordinary frame.
    return changing ? "change" : std::string();
}

std::string GameRunProbe::Place()
{
    Controller* controller = Controller::GetInstance();
    const std::string stage = Stage(controller);
    // The level manager is asked only in play: while loading it is the
    // loading thread's.
    Level* level = stage == "game" ? LevelManager::GetInstance()->GetCurrentLevel() : nullptr;
    if (!level)
        return stage;
    // The scene's name, then the open mini-game's after a slash: a scene L03 with a mini-game
    // named lock gives L03/lock.
    std::string place = Word(level->mName);
    if (MiniGameBase* game = level->GetCurrentMiniGame())
        place += "/" + Word(game->GetName());
    return place;
}

// Blocks until every write queued to the profile manager so far is done.
void GameRunProbe::Settle() { ProfileManager::GetInstance()->FinishWrites(); }

std::string GameRunProbe::Describe()
{
    Controller* controller = Controller::GetInstance();
    // The loading thread is still making the game's parts.
    if (controller->mLoadingScreen.load())
        return " stage=loading";
    // Past loading, the level manager is read directly. The current level may be null, and every
    // field that needs it then stays "-" or 0.
    LevelManager* levels = LevelManager::GetInstance();
    Level* level = levels->GetCurrentLevel();
    std::string dialog;
    // Only the dialog's name is used here.
    OpenDialog(controller, &dialog);

    std::string held = "-";
    std::string caption = "-";
    std::string clues = "-";
    std::string miniGame = "-";
    if (level) {
        if (level->mCursorItem)
            held = Word(level->mCursorItem->mName);
        if (level->mTopTextBar)
            caption = Word(level->mTopTextBar->mText);
        // The current puzzle: its key, its panel's state and its saved line.
        if (MiniGameBase* game = level->GetCurrentMiniGame())
            miniGame = Word(game->GetName()) + Jorl::FormatString(",%d,", game->mState) + Word(game->GetSpecData());
        // Each clue is reported as found/needed, joined by commas, e.g. 2/5,0/3.
        if (level->mClueList && !level->mClueList->mClues.empty()) {
            clues.clear();
            for (const auto& clue : level->mClueList->mClues)
                clues += Jorl::FormatString("%s%d/%d", clues.empty() ? "" : ",", clue->mFound, clue->mNeeded);
        }
    }
    std::string inventory;
    Inventory* items = Inventory::GetInstance();
    // Items in slot order as name:count, e.g. key:1,coin:4; an empty inventory is reported as "-".
    for (int slot = 0; slot < items->GetSlotCount(); ++slot)
        if (const InventoryItem* item = items->SlotItem(size_t(slot)))
            inventory +=
                (inventory.empty() ? "" : ",") + Word(item->mName) + Jorl::FormatString(":%d", item->mCount);

    Diary* diary = Diary::GetInstance();
    Guide* guide = Guide::GetInstance();
    Tutorial* tutorial = Tutorial::GetInstance();
    ProfileManager* profiles = ProfileManager::GetInstance();
    Jorl::JorlAppBase* app = Jorl::gApp;
    // The save file is hashed only when a player is chosen; otherwise save reads "none" and no
    // write is waited for.
    const bool haveSave = !profiles->GetCurrentProfileName().empty();
    // The save as the writes asked for leave it, whatever the writer
    // thread's pace.
    if (haveSave)
        profiles->FinishWrites();
    // Every field is one key=value word with no spaces, which Word and ProbeText keep true for
    // texts. Numbers are raw states; the hint charge is a truncated percent (0.756 gives 75);
    // volumes read -1 with no application.
    return Jorl::FormatString(
        " stage=%s dialog=%s scene=%s target=%s held=%s inventory=%s clues=%s diary=%s:%d/%d guide=%s:%d tip=%s "
        "tutorial=%d cursor=%d caption=%s text=%d minigame=%s found=%d hint=%d player=%s music=%s sound_volume=%d music_volume=%d custom_cursors=%d "
        "intro_watched=%d save=%s",
        Stage(controller).c_str(), dialog.c_str(), Word(level ? level->mName : std::wstring()).c_str(),
        Word(levels->mNextLevelName).c_str(), held.c_str(), inventory.empty() ? "-" : inventory.c_str(), clues.c_str(),
        DiaryState(diary->mState), diary->mCurrentPage, diary->mUnlockedPages, guide->mOpen ? "open" : "closed",
        guide->mPage, Word(tutorial->mTipName).c_str(), tutorial->mEnabled ? 1 : 0, GetCursorType(), caption.c_str(),
        level && level->mTextLayer ? level->mTextLayer->mState : 0, miniGame.c_str(),
        level && level->mFoundItemWindow ? level->mFoundItemWindow->mState : 0,
        int(InterfacePanel::GetInstance()->mHintCharge * 100.0f), Word(profiles->GetCurrentProfileName()).c_str(), Word(MusicManager::GetInstance()->CurrentPackName()).c_str(),
        // Percent truncated, as the player list keeps them.
        app ? int(app->GetSfxVolume() * 100.0) : -1, app ? int(app->GetMusicVolume() * 100.0) : -1,
        app && app->mCustomCursors ? 1 : 0, controller->mIntroWatched ? 1 : 0,
        haveSave ? ProbeFileHash(profiles->SaveFilePath()).c_str() : "none");
}

bool GameRunProbe::FindObject(const std::string& name, Rect& bounds)
{
    Controller* c = Controller::GetInstance();
    // Targets that take a press anywhere answer the whole 1024-by-768 canvas.
    if (name == "splash") {
        if (!c->mSplashScreen || !c->mSplashScreen->mActive)
            return false;
        bounds = Rect(0, 0, 1024, 768);
        return true;
    }
    if (name == "intro.skip") {
        // The strip along the bottom where a click skips.
        if (!c->mIntro || !c->mIntro->mActive)
            return false;
        // The bottom 47 rows of the canvas, 721 to 767.
        bounds = Rect(0, 721, 1024, 47);
        return true;
    }
    int id = Pick(name, "menu.", {"start", "options", "credits", "quit", "change_player"});
    if (id >= 0)
        return c->mMainMenu && c->mMainMenu->mShown && ButtonBounds(c->mMainMenu->mButtons, size_t(id), bounds);
    if (name.rfind("profiles.", 0) == 0) {
        ProfilesMenu* menu = c->mProfilesMenu;
        if (!menu || menu->IsHidden())
            return false;
        id = Pick(name, "profiles.", {"new", "delete", "select"});
        // Player lines count from FIRST_PLAYER_LINE, so profiles.line2 is button FIRST_PLAYER_LINE
        // + 2.
        if (id < 0 && (id = Numbered(name, "profiles.line")) >= 0)
            id += ProfilesMenu::FIRST_PLAYER_LINE;
        return id >= 0 && ButtonBounds(menu->mButtons, size_t(id), bounds);
    }
    if (name.rfind("dialog.", 0) == 0) {
        // The names refer to whichever dialog OpenDialog ranks topmost; only a ProfileCreate
        // dialog has a name field.
        GameDialog* dialog = OpenDialog(c);
        if (!dialog)
            return false;
        if (name == "dialog.ok")
            return WidgetBounds(dialog, dialog->mOkButton.get(), bounds);
        if (name == "dialog.cancel")
            return WidgetBounds(dialog, dialog->mCancelButton.get(), bounds);
        auto* create = dynamic_cast<ProfileCreate*>(dialog);
        return name == "dialog.name" && create && WidgetBounds(dialog, create->mNameField.get(), bounds);
    }
    // The game menu is tried before the options menu. Each answers false when it is hidden or when
    // the name has the other's prefix.
    if (SettingsBounds(c->mGameMenu, name, "gamemenu.", bounds) ||
        SettingsBounds(c->mOptionsMenu, name, "options.", bounds))
        return true;
    // Checked before the general "tutorial." prefix, which would otherwise take this name and fail
    // it.
    if (name == "tutorial.hole") {
        // Where the current tip lets a press through.
        Tutorial* t = Tutorial::GetInstance();
        if (!t->IsWindowUp() || t->mHoleWidth < 0 || t->mHoleHeight < 0)
            return false;
        // The hole is centred on mHoleX, mHoleY: centre 500,400 and size 100 by 60 give Rect(450,
        // 370, 100, 60).
        bounds = Rect(t->mHoleX - t->mHoleWidth / 2, t->mHoleY - t->mHoleHeight / 2, t->mHoleWidth, t->mHoleHeight);
        return true;
    }
    if (name.rfind("tutorial.", 0) == 0) {
        Tutorial* t = Tutorial::GetInstance();
        const bool yes = name == "tutorial.yes";
        // The first image of the yes or the no set gives the button's size, and the button's
        // offset is added to the window's.
        const Jorl::DDImage* image = (yes ? t->mYesImages : t->mNoImages)[0].get();
        if (!t->IsWindowUp() || !image || (!yes && name != "tutorial.no"))
            return false;
        bounds = Rect(t->mWindowX + (yes ? t->mYesX : t->mNoX), t->mWindowY + (yes ? t->mYesY : t->mNoY),
                      image->GetWidth(), image->GetHeight());
        return true;
    }
    id = Pick(name, "diary.", {"close", "next", "previous"});
    if (id >= 0) {
        Diary* diary = Diary::GetInstance();
        // Diary buttons count only while the diary is fully open, not while it is opening or
        // closing.
        if (diary->mState != Diary::STATE_OPEN || size_t(id) >= diary->mButtons.size())
            return false;
        const ImageButton* button = diary->mButtons[size_t(id)].get();
        if (button->mState == ImageButton::STATE_HIDDEN)
            return false;
        bounds = button->GetRect();
        return true;
    }
    if (name.rfind("guide.", 0) == 0) {
        Guide* guide = Guide::GetInstance();
        if (!guide->mOpen)
            return false;
        id = Numbered(name, "guide.screen");
        if (id >= 0) {
            // A screen number past kScreenshots, or one with no picture on this page, gives no
            // bounds.
            if (id >= GuidePage::kScreenshots || !guide->mScreenshots[id])
                return false;
            bounds = Guide::ScreenshotCell(id);
            return true;
        }
        // An unknown word makes Pick give -1, which as size_t fails ButtonBounds' range test.
        return ButtonBounds(guide->mButtons, size_t(Pick(name, "guide.", {"close", "next", "previous"})), bounds);
    }
    if (name == "panel") {
        // The middle of the panel's body where it shows, lowered or raised:
        // the pointer there raises it.
        InterfacePanel* panel = InterfacePanel::GetInstance();
        const int top = int(panel->mY) + 1;
        if (panel->IsHiddenForLevel() || top >= 768)
            return false;
        // The body runs 200 pixels in from each side and down to the canvas bottom: a panel at x
        // 0, y 700 and 1024 wide gives Rect(200, 701, 624, 67).
        bounds = Rect(int(panel->mX) + 200, top, int(panel->mWidth) - 400, 768 - top);
        return true;
    }
    id = Pick(name, "panel.",
              {"inventory_tab", "clues_tab", "menu", "diary", "hint", "help", "scroll_first", "scroll_last"});
    if (id >= 0) {
        const auto& buttons = InterfacePanel::GetInstance()->mButtons;
        if (size_t(id) >= buttons.size() || !buttons[size_t(id)] ||
            buttons[size_t(id)]->mState == ImageButton::STATE_HIDDEN)
            return false;
        bounds = buttons[size_t(id)]->GetRect();
        return true;
    }
    if (name.rfind("inventory.", 0) == 0) {
        // An item by its name, where its slot shows.
        Inventory* items = Inventory::GetInstance();
        // 10 is the length of "inventory.".
        const std::string wanted = name.substr(10);
        for (int slot = 0; slot < items->GetSlotCount(); ++slot) {
            const InventoryItem* item = items->SlotItem(size_t(slot));
            if (item && items->IsSlotVisible(size_t(slot)) && std::wstring(wanted.begin(), wanted.end()) == item->mName) {
                bounds = Rect(int(item->mSlotX), int(item->mSlotY), item->mWidth, item->mHeight);
                // The first visible slot holding the item decides; one with no size gives false
                // without trying later slots.
                return bounds.mWidth > 0 && bounds.mHeight > 0;
            }
        }
        return false;
    }
    if (name == "founditem") {
        // A press anywhere takes the shown item into the inventory.
        Level* level = LevelManager::GetInstance()->GetCurrentLevel();
        if (!level || !level->mFoundItemWindow || level->mFoundItemWindow->mState != FoundItemWindow::kShown)
            return false;
        bounds = Rect(0, 0, 1024, 768);
        return true;
    }
    if (name == "minigame.skip") {
        // The current puzzle's skip bar, while it can be pressed at all.
        Level* level = LevelManager::GetInstance()->GetCurrentLevel();
        MiniGameBase* game = level ? level->GetCurrentMiniGame() : nullptr;
        // With no mini-game the state reads hidden, so the test below fails before mSkipButton
        // would be used.
        const int state = game ? game->mSkipButton->mState : ImageButton::STATE_HIDDEN;
        if (!level || !level->IsMiniGameOpen() || state == ImageButton::STATE_DISABLED ||
            state == ImageButton::STATE_HIDDEN)
            return false;
        bounds = game->mSkipButton->GetRect();
        return true;
    }
    if (name.rfind("at.", 0) == 0) {
        // A point of the canvas, "at.X.Y".
        int x = -1;
        int y = -1;
        char end = 0;
        // Takes exactly two numbers of up to four digits and nothing after them: at.512.300 gives
        // a 1-by-1 rect at 512,300. at.512.300x reads a third item, at.10240.5 stops at 1024 and
        // then fails, and signs and spaces are refused outright.
        if (std::sscanf(name.c_str() + 3, "%4d.%4d%c", &x, &y, &end) != 2 || name.find_first_of("+- ") != std::string::npos ||
            x < 0 || y < 0 || x >= 1024 || y >= 768)
            return false;
        bounds = Rect(x, y, 1, 1);
        return true;
    }
    if (name == "minigame.outside") {
        // A press beside an open mini-game's board closes it.
        Level* level = LevelManager::GetInstance()->GetCurrentLevel();
        if (!level || !level->IsMiniGameOpen())
            return false;
        // The canvas's top-left 8-by-8 corner serves as the spot beside the board.
        bounds = Rect(0, 0, 8, 8);
        return true;
    }
    // Any other name is taken as an object of the current scene.
    return SceneObjectBounds(name, bounds);
}
