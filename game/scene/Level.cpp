/*
 * Holds one scene: its objects, procedures and clue list are read from the scene file, and parents
 * are linked once all objects are in. Each update first runs work queued from other threads, then
 * the multi-click clocks, objects, clue list, panel, mini-game, text bars, effects, ambient track
 * and hover, in that order. Drawing stacks objects (each with the effects parented to it) in file
 * order, then the mini-game, panel, cursor piece, windows and text. Mini-games live in a vector
 * found by name; an unloaded one leaves a null entry so that other positions hold. Activate and
 * Deactivate load and free images.
 */
#include "game/scene/Level.h"

#include "engine/app/AppBase.h"
#include "engine/font/ImageFont.h"
#include "engine/image/Graphics.h"
#include "engine/util/Format.h"
#include "engine/xml/XMLParser.h"
#include "game/app/Fonts.h"
#include "game/app/TextTable.h"
#include "game/fx/FxHint.h"
#include "game/fx/FxList.h"
#include "game/fx/FxMClick.h"
#include "game/minigames/CreateMiniGame.h"
#include "game/minigames/MiniGameBase.h"
#include "game/scene/AmbientTrack.h"
#include "game/scene/ClueList.h"
#include "game/scene/LevelManager.h"
#include "game/scene/LevelState.h"
#include "game/scene/Procedure.h"
#include "game/scene/SceneFile.h"
#include "game/scene/SceneMiniGameStage.h"
#include "game/scene/TextLayer.h"
#include "game/scene/TopTextBar.h"
#include "game/ui/Cursors.h"
#include "game/ui/Diary.h"
#include "game/ui/FoundItemWindow.h"
#include "game/ui/Guide.h"
#include "game/ui/ImageButton.h"
#include "game/ui/InterfacePanel.h"
#include "game/ui/Inventory.h"
#include "game/ui/InventoryItem.h"
#include "game/ui/Tutorial.h"

// The mini-game stage is built with a reference to this scene; as a member, it is destroyed along
// with it.
Level::Level()
    : mMiniGameStage(std::make_unique<SceneMiniGameStage>(*this)), mTextLayer(std::make_unique<TextLayer>()),
      mTopTextBar(std::make_unique<TopTextBar>()), mAmbientTrack(std::make_unique<AmbientTrack>()),
      mFoundItemWindow(std::make_unique<FoundItemWindow>()), mEffects(std::make_unique<FxList>())
{
}

// Deactivating here frees the clue icons and deletes the effects before the other members go.
Level::~Level() { Deactivate(); }

void Level::Load(const std::string& name)
{
    ReadSceneFile(SceneFilePath(name));
    mAmbientTrack->Load(name);
}

void Level::ReadSceneFile(const std::string& path)
{
    Jorl::XMLParser parser;
    // A file that cannot be opened or parsed leaves the scene with no objects, procedures or clue
    // list, and nothing is reported.
    if (!parser.Open(path) || parser.HasFailed())
        return;
    Jorl::XMLToken token;
    // The root element, whatever its name.
    if (!parser.NextToken(&token))
        return;
    // Unknown elements are not skipped as a whole: start tags nested inside them are still matched
    // against the three names below.
    while (parser.NextToken(&token)) {
        if (token.mType == Jorl::XMLToken::TYPE_END && token.mValue == L"level")
            break;
        if (token.mType != Jorl::XMLToken::TYPE_START)
            continue;
        if (token.mValue == L"object") {
            auto object = std::make_unique<SceneObject>();
            object->Read(&token, &parser);
            // A duplicate is reported but still kept: the later object takes the index entry, so
            // FindObject no longer reaches the earlier one, which is still updated and drawn.
            if (mObjectIndex.count(object->mName)) {
                ReportDataError(Jorl::FormatWString(L"Two objects with name \"%s\" in level \"%s\".",
                                                    object->mName.c_str(), mName.c_str()));
            }
            mObjectIndex[object->mName] = int(mObjects.size());
            mObjects.push_back(std::move(object));
        } else if (token.mValue == L"procedure") {
            auto procedure = std::make_unique<Procedure>();
            procedure->Read(&parser, &token);
            // Duplicate procedure names are not reported; the later one takes the index entry.
            mProcedureIndex[procedure->mName] = int(mProcedures.size());
            mProcedures.push_back(std::move(procedure));
        } else if (token.mValue == L"clues_list") {
            auto clues = std::make_unique<ClueList>();
            clues->Read(&parser, &token);
            // A second clue list replaces the first.
            mClueList = std::move(clues);
        }
    }
    // Linking after the whole file lets a child appear before its parent.
    LinkParents();
}

void Level::LinkParents()
{
    for (auto& object : mObjects) {
        if (object->mParentName.empty())
            continue;
        // A parent name that matches no object leaves the object at the top level, with no report.
        SceneObject* parent = FindObject(object->mParentName);
        if (!parent)
            continue;
        // A link that would close a loop is not made: every walk up the
        // parents (drawing, hit tests, activation) must end.
        bool loop = false;
        // Example: A hangs from B and is linked first; when B is then asked to hang from A, the
        // walk visits A, then A's parent B, which is the object itself, so the link is refused.
        for (const SceneObject* a = parent; a && !loop; a = a->mParent)
            loop = a == object.get();
        if (loop) {
            ReportDataError(Jorl::FormatWString(
                L"Object \"%s\" in level \"%s\" cannot hang from \"%s\": it would be its own ancestor.",
                object->mName.c_str(), mName.c_str(), object->mParentName.c_str()));
            continue;
        }
        object->mParent = parent;
        parent->mChildren.push_back(object.get());
        object->PlacementChanged();
    }
}

void Level::Activate()
{
    for (auto& object : mObjects)
        object->Activate();
    if (mClueList)
        mClueList->LoadIcons();
    // Set last with release ordering, so a thread that reads it true with acquire ordering also
    // sees the objects and icons made ready above.
    mReady.store(true, std::memory_order_release);
}

void Level::Deactivate()
{
    for (auto& object : mObjects)
        object->Deactivate();
    if (mClueList)
        mClueList->FreeIcons();
    // After this mEffects is null; every use below checks it, so nothing is added or drawn until
    // effects exist again.
    mEffects.reset();
}

void Level::ResetObjects()
{
    // First: a deleted effect may still change an object (a flight to the
    // diary deactivates its object), which must not undo the initial states.
    if (mEffects)
        mEffects->Clear();
    for (auto& object : mObjects) {
        object->SetState(object->mInitialStateName);
        object->mTimeInState = object->mStartTime;
    }
    // The index and the vector are cleared together, so no name points at a missing position.
    mCurrentMiniGame = -1;
    mMiniGameIndex.clear();
    mMiniGames.clear();
    if (mClueList)
        mClueList->Reset();
    mTextLayer->Clear();
    mTopTextBar->Clear();
    mFoundItemWindow->mState = FoundItemWindow::kHidden;
    mFoundItemWindow->mClock = 0;
    // Neither returned to the inventory nor freed here.
    mCursorItem = nullptr;
    // What a load left for the main thread (a saved puzzle to open, a saved
    // window to show) belongs to the game that is over.
    Jorl::SectionLock lock(mMainThreadLock);
    mMainThreadWork.clear();
}

void Level::Update()
{
    // The queue is swapped out under the lock and run outside it; work queued from another thread
    // meanwhile waits for the next update.
    std::vector<std::function<void()>> work;
    {
        Jorl::SectionLock lock(mMainThreadLock);
        work.swap(mMainThreadWork);
    }
    for (auto& done : work)
        done();
    // Clicks are counted in one-second windows, about 100 updates at 0.01: the window's expiry is
    // checked first, so a fourth click penalizes only if it lands before the clock reaches 1.0.
    if (mMultiClickCount != 0) {
        mMultiClickTimer += 0.01;
        if (mMultiClickTimer >= 1.0f) {
            mMultiClickTimer = 0;
            mMultiClickCount = 0;
        } else if (mMultiClickCount > 3) {
            PenalizeMultiClick();
            mMultiClickTimer = 0;
            mMultiClickCount = 0;
        }
    }
    // A negative clock means no penalty is running; a started one runs to 5.0, about 500 updates,
    // and then stops at -1.
    if (mPenaltyTimer >= 0.0f) {
        mPenaltyTimer += 0.01;
        if (mPenaltyTimer >= 5.0f)
            mPenaltyTimer = -1.0f;
    }

    for (auto& object : mObjects)
        object->Update();

    // Once when the list becomes complete, and once more each time the scene
    // becomes current complete: a block run on every update would queue its
    // texts a hundred times a second.
    if (mClueList) {
        mClueList->Update();
        if (mClueList->CompletionDue()) {
            mClueList->MarkCompletionRun();
            if (mClueList->mOnComplete)
                mClueList->mOnComplete->Run();
        }
    }
    if (mFoundItemWindow->mState != FoundItemWindow::kHidden)
        mFoundItemWindow->Update();
    // The panel is handled before the mini-game so that a block run by the mini-game sees the
    // panel's new tab and position.
    UpdateInterfacePanel();
    UpdateMiniGame();
    if (mCursorItem)
        mCursorItem->Update();
    mTextLayer->Update();
    // Once the text bars stop coming in, the interface panel may show again; the flag is only set
    // when the scene enters behind a fade.
    if (mTextLayer->mState != TextLayer::kBarsIn)
        mHudWaitsForBars = false;
    mTopTextBar->Update();
    if (mEffects)
        mEffects->Update();
    mAmbientTrack->Update();

    // Hovering is judged anew on every update, also when the mouse rests.
    if (!Tutorial::GetInstance()->IsWindowUp())
        LevelManager::GetInstance()->MouseMove(mLastMouseX, mLastMouseY);

    // The eyes of this one scene follow the pointer.
    if (mName == L"L09") {
        SceneObject* eyes = FindObject(L"eyes_parent_ForProgrammChanges");
        ObjectState* state = eyes ? eyes->FindState(L"ForProgrammChanges") : nullptr;
        if (state) {
            // Pointer (512, 384) gives (0, 0.5); the full 1024 by 768 range maps x to -3..3 and y
            // to -2..3.
            const float x = float(mLastMouseX) / 1024.0f * 6.0f - 3.0f;
            const float y = float(mLastMouseY) / 768.0f * 5.0f - 2.0f;
            state->SetPosition(x, y);
        }
    }
}

void Level::UpdateInterfacePanel()
{
    InterfacePanel* panel = InterfacePanel::GetInstance();
    // The lists follow the panel as it was before this update's slide.
    const float x = panel->mX;
    const float y = panel->mY;
    panel->Update();
    if (mClueList) {
        // Tab 2 draws the clue list and tabs 0 and 1 the inventory; a scene with clues that finds
        // tab 0 switches through button 1 and raises the panel.
        if (panel->mTabMode == 2) {
            mClueList->SetPosition(x, y);
        } else if (panel->mTabMode == 0) {
            panel->OnButton(1, true);
            panel->Raise();
        }
    } else if (panel->mTabMode != 0) {
        // A scene without clues forces tab 0 and lowers the panel, updating it again so the change
        // takes effect this update.
        panel->mTabMode = 0;
        panel->Lower();
        panel->Update();
    }
    if (panel->mTabMode == 0 || panel->mTabMode == 1) {
        Inventory::GetInstance()->Update();
        Inventory::GetInstance()->SetPosition(x, y);
    }
}

void Level::UpdateMiniGame()
{
    MiniGameBase* game = GetCurrentMiniGame();
    if (!game)
        return;
    game->Update();
    if (game->mCompleted) {
        // Copied and the flag cleared before the block runs, because the block may unload the game
        // and destroy both; the block runs once per win.
        const std::wstring onWin = game->mOnWin;
        game->mCompleted = false;
        RunProcedure(onWin);
    }
    // The block may have unloaded it.
    game = GetCurrentMiniGame();
    // A closed game stops being current but keeps its entry, so it can be opened again with its
    // state.
    if (game && game->mState == MiniGameBase::kClosed)
        mCurrentMiniGame = -1;
}

MiniGameBase* Level::GetCurrentMiniGame() const
{
    // -1 means none is current; an unloaded entry also yields null.
    if (mCurrentMiniGame < 0 || size_t(mCurrentMiniGame) >= mMiniGames.size())
        return nullptr;
    return mMiniGames[size_t(mCurrentMiniGame)].get();
}

void Level::Draw(Jorl::Graphics* g)
{
    if (!g)
        return;
    // File order is stacking order: later objects draw over earlier ones, which is why hit tests
    // walk backwards.
    for (auto& object : mObjects) {
        if (ObjectState* state = object->GetCurrentState()) {
            state->Draw(g);
            if (mNavHints)
                state->DrawNavHint(g);
        }
        // Just above their object, below every later one.
        if (mEffects)
            mEffects->DrawForParent(g, object->mName);
    }

    MiniGameBase* game = GetCurrentMiniGame();
    if (game && game->mState != MiniGameBase::kClosed)
        game->Draw(g);

    Tutorial* tutorial = Tutorial::GetInstance();
    if (tutorial->HasTip())
        tutorial->Draw(g);
    InterfacePanel* panel = InterfacePanel::GetInstance();
    // While the scene waits for the bars, the panel, clue list and inventory are all hidden.
    if (!(mHudWaitsForBars && mTextLayer->mState == TextLayer::kBarsIn)) {
        panel->Draw(g);
        // Neither list is drawn while the panel is fully lowered.
        if (panel->mSlideState != InterfacePanel::SLIDE_LOWERED) {
            if (mClueList && panel->mTabMode == 2)
                mClueList->Draw(g);
            if ((panel->mTabMode == 0 || panel->mTabMode == 1) && !panel->IsHiddenForLevel())
                Inventory::GetInstance()->Draw(g);
        }
    }
    if (mCursorItem)
        mCursorItem->DrawOnCursor(g);
    if (mFoundItemWindow->mState != FoundItemWindow::kHidden)
        mFoundItemWindow->Draw(g);
    if (mEffects)
        mEffects->DrawUnparented(g);
    mTopTextBar->Draw(g);
    mTextLayer->Draw(g);
    Diary::GetInstance()->Draw(g);
    Guide::GetInstance()->Draw(g);
    DrawDebugText(g);
}

// A scene entered while the bars are coming in keeps its panel hidden until they stop.
void Level::EnteredBehindFade() { mHudWaitsForBars = mTextLayer->mState == TextLayer::kBarsIn; }

void Level::DrawDebugText(Jorl::Graphics* g)
{
    // Only with debug keys on and the medium font loaded; it names the object and state under the
    // pointer.
    if (!Jorl::gApp || !Jorl::gApp->mDebugKeysEnabled || !gMediumFont)
        return;
    SceneObject* object = ObjectAt(mLastMouseX, mLastMouseY);
    ObjectState* state = object ? object->GetCurrentState() : nullptr;
    if (!state)
        return;
    g->SetFont(gMediumFont);
    g->SetColor(Jorl::Color(255, 255, 255, 255));
    g->DrawString(object->mName + L"::" + state->mName, 30, 30);
}

SceneObject* Level::FindObject(const std::wstring& name) const
{
    auto it = mObjectIndex.find(name);
    // A stale or negative index gives null rather than a bad read.
    if (it == mObjectIndex.end() || it->second < 0 || size_t(it->second) >= mObjects.size())
        return nullptr;
    return mObjects[size_t(it->second)].get();
}

SceneObject* Level::ObjectAt(int x, int y) const
{
    // Each object's box, kept in drawing order, turns most objects away
    // without a look at them; the boxes follow the objects as they change.
    if (mHitBoxes.size() != mObjects.size()) {
        // Rebuilt whenever the object count differs; each object gets the shared vector and its
        // slot.
        mHitBoxes.assign(mObjects.size(), SceneHitBox{});
        for (size_t i = 0; i < mObjects.size(); ++i)
            if (mObjects[i]) {
                mObjects[i]->mHitBoxes = &mHitBoxes;
                mObjects[i]->mHitSlot = i;
            }
    }
    // Backwards, so the topmost object under the point wins.
    for (size_t i = mObjects.size(); i-- > 0;) {
        SceneHitBox& box = mHitBoxes[i];
        if (x < box.left || x > box.right || y < box.top || y > box.bottom)
            continue;
        if (box.stale) {
            // An object with no state, not hittable, or under a hidden ancestor gets the box (0,
            // 0, -1, -1), which no point can fall in because right is left of left.
            box = SceneHitBox{0, 0, -1, -1, false};
            if (ObjectState* state = mObjects[i] ? mObjects[i]->GetCurrentState() : nullptr) {
                const ObjectState::HitPlacement& h = state->Placement();
                if (h.hittable && h.ancestorsVisible)
                    box = SceneHitBox{h.left, h.top, h.right, h.bottom, false};
            }
            if (x < box.left || x > box.right || y < box.top || y > box.bottom)
                continue;
        }
        // The box only narrows the search; the object's own test decides.
        if (mObjects[i]->HitTest(x, y))
            return mObjects[i].get();
    }
    return nullptr;
}

bool Level::HasProcedure(const std::wstring& name) const { return mProcedureIndex.count(name) != 0; }

void Level::RunProcedure(const std::wstring& name)
{
    auto it = mProcedureIndex.find(name);
    if (it != mProcedureIndex.end() && it->second >= 0 && size_t(it->second) < mProcedures.size())
        mProcedures[size_t(it->second)]->Run();
}

void Level::SetHintObject(const std::wstring& name)
{
    // Setting the same name again does nothing, so RunOnHint runs only when the target changes; an
    // empty name clears the target without running anything.
    if (name == mHintObjectName)
        return;
    mHintObjectName = name;
    if (name.empty())
        return;
    if (SceneObject* object = FindObject(name))
        object->RunOnHint();
}

void Level::ShowHint()
{
    if (mHintObjectName.empty()) {
        if (gTextTable)
            mTopTextBar->SetText(GetText(L"EMPTY_HINT_FOR_QUEST_LOCATIONS"));
        return;
    }
    SceneObject* object = FindObject(mHintObjectName);
    ObjectState* state = object ? object->GetCurrentState() : nullptr;
    if (!state)
        return;
    int left, top, width, height;
    state->GetScreenBounds(left, top, width, height);
    if (mEffects)
        mEffects->Add(new FxHint(left, top, width, height), std::wstring());
    InterfacePanel* panel = InterfacePanel::GetInstance();
    // The charge is spent only when the highlight is shown; a target with no current state returns
    // above and keeps it.
    panel->mHintCharge = 0;
    panel->SetButtonState(InterfacePanel::BUTTON_HINT, ImageButton::STATE_DISABLED);
}

void Level::ShowFoundItemWindow(const std::wstring& itemName, const std::wstring& textKey)
{
    if (!mFoundItemWindow)
        return;
    mFoundItemWindow->Show(itemName, textKey);
    // The clock restarts so the fade-in begins from nothing even if the window was already
    // showing.
    SetCursorType(ObjectState::kPointerCursor);
    mFoundItemWindow->mClock = 0;
    mFoundItemWindow->mState = FoundItemWindow::kFadingIn;
}

void Level::PenalizeMultiClick()
{
    // Any value at or above zero starts the penalty clock counted in Update.
    mPenaltyTimer = 0.01f;
    if (mEffects) {
        mEffects->Add(new FxMClick(), std::wstring());
        // The bar text is only set when the effects list exists; after Deactivate only the clock
        // starts.
        mTopTextBar->SetText(gTextTable ? GetText(L"MULTICLICK_BLACK_BAR") : std::wstring());
    }
}

void Level::AddMiniGame(const std::wstring& name, const std::wstring& onWin, LevelState* saved)
{
    // A second add under the same name is ignored and keeps the first win block.
    if (!mMiniGameIndex.count(name))
        CreateMiniGameEntry(name, onWin, saved);
}

int Level::CreateMiniGameEntry(const std::wstring& name, const std::wstring& onWin, LevelState* saved)
{
    std::unique_ptr<MiniGameBase> game(CreateMiniGame(name, onWin));
    // An unknown name makes no game and stores nothing; -1 tells the caller.
    if (!game)
        return -1;
    game->mStage = mMiniGameStage.get();
    // With no state passed, the progress kept for this scene by name is restored.
    if (!saved)
        saved = LevelManager::GetInstance()->FindLevelState(mName);
    if (saved)
        saved->RestoreMiniGame(game.get());
    // Positions are never reused: unloaded entries stay in place as null.
    const int position = int(mMiniGames.size());
    mMiniGames.push_back(std::move(game));
    mMiniGameIndex[name] = position;
    return position;
}

void Level::OpenMiniGame(const std::wstring& name, const std::wstring& onWin)
{
    // Ignored while one is current, the same one too.
    if (mCurrentMiniGame != -1)
        return;
    auto it = mMiniGameIndex.find(name);
    // One made before keeps the win block it was made with.
    const int position = it != mMiniGameIndex.end() ? it->second : CreateMiniGameEntry(name, onWin, nullptr);
    // -1 from a failed creation, or a null entry, opens nothing.
    if (position < 0 || size_t(position) >= mMiniGames.size() || !mMiniGames[size_t(position)])
        return;
    mMiniGames[size_t(position)]->Open();
    mCurrentMiniGame = position;
}

bool Level::IsMiniGameOpen() const
{
    const MiniGameBase* game = GetCurrentMiniGame();
    return game && (game->mState == MiniGameBase::kOpening || game->mState == MiniGameBase::kOpen);
}

void Level::RunOnMainThread(std::function<void()> work)
{
    // Runs at once when there is no app, no main thread recorded yet, or when already on the main
    // thread; otherwise it waits for the next Update.
    if (!Jorl::gApp || Jorl::gApp->mMainThreadId == 0 || Jorl::gApp->IsMainThread()) {
        work();
        return;
    }
    Jorl::SectionLock lock(mMainThreadLock);
    mMainThreadWork.push_back(std::move(work));
}

void Level::UnloadMiniGame(const std::wstring& name)
{
    auto it = mMiniGameIndex.find(name);
    if (it == mMiniGameIndex.end())
        return;
    const int position = it->second;
    // The entry stays, null, so that the other positions hold.
    if (position >= 0 && size_t(position) < mMiniGames.size()) {
        if (mCurrentMiniGame == position)
            mCurrentMiniGame = -1;
        if (auto& game = mMiniGames[size_t(position)]) {
            // Sounds are stopped before the game is deleted.
            game->StopSounds();
            game.reset();
        }
    }
    // With the name gone, a later OpenMiniGame makes a fresh game at a new position at the end.
    mMiniGameIndex.erase(it);
}
