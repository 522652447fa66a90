#include "game/scene/LevelManager.h"

#include "engine/app/AppBase.h"
#include "engine/image/Graphics.h"
#include "engine/util/StringUtil.h"
#include "game/audio/SceneSounds.h"
#include "game/audio/SoundBank.h"
#include "game/fx/FxList.h"
#include "game/profile/ProfileManager.h"
#include "game/scene/ClueList.h"
#include "game/scene/Level.h"
#include "game/scene/LevelState.h"
#include "game/scene/Procedure.h"
#include "game/ui/Cursors.h"
#include "game/ui/Diary.h"
#include "game/ui/Guide.h"
#include "game/ui/InterfacePanel.h"
#include "game/ui/Inventory.h"
#include "game/ui/InventoryItem.h"
#include "engine/util/Singleton.h"

#include <chrono>
#include <vector>

namespace {

constexpr float kChangeTime = 1.2f;
constexpr float kSwitchTime = 0.6f;
constexpr int kCanvasWidth = 1024;
constexpr int kCanvasHeight = 768;

std::wstring AmbientName(const std::wstring& scene) { return L"AMB_" + scene; }

bool IsWhiteScene(const std::wstring& name) { return name == L"LCredits" || name == L"LGoodCity"; }

// How often a main-thread wait looks for boxes the loading thread is waiting on.
constexpr auto kServeInterval = std::chrono::milliseconds(5);

} // namespace

LevelManager::LevelManager() { FxStage::Register(this); }

LevelManager::~LevelManager()
{
    FxStage::Register(nullptr);
    DeactivateAll();
    mCurrentLevel = nullptr;
    std::lock_guard<std::mutex> lock(mLock);
    mLevels.clear();
    mPendingStates.clear();
}

LevelManager* LevelManager::GetInstance() { return Jorl::Singleton<LevelManager>::Get(); }

void LevelManager::DeleteInstance() { Jorl::Singleton<LevelManager>::Delete(); }

void LevelManager::Update()
{
    RunDeferredUnloads();
    if (mAmbientHeld) {
        mAmbientHeld = false;
        if (mCurrentLevel && mAmbientChannel < 0) {
            SoundBank* sounds = SoundBank::GetInstance();
            if (sounds->HasSound(AmbientName(mCurrentLevel->mName)))
                mAmbientChannel = sounds->PlaySound(AmbientName(mCurrentLevel->mName), 1.0f, 0.0f, true);
        }
    }

    if (!mLoading && !mNextLevelName.empty() && !IsLevelLoaded(mNextLevelName))
        StartLoad();

    Diary::GetInstance()->Update();
    Guide::GetInstance()->Update();
    if (mCurrentLevel)
        mCurrentLevel->Update();

    if (mTimer >= 0.0f) {
        mTimer += 0.01f;
        if (mTimer > kChangeTime)
            mTimer = -1.0f;
    }
    if (mNextLevelName.empty())
        return;
    if (mCurrentLevel && mCurrentLevel->mName == mNextLevelName && mTimer < kSwitchTime)
        mTimer = kSwitchTime;
    if (mTimer >= kChangeTime) {
        mNextLevelName.clear();
        mTimer = -1.0f;
        return;
    }
    if (!(mTimer > kSwitchTime))
        return;
    // The overlay stays opaque until the target is loaded and ready; the
    // target is not looked up while the loading thread may still build it.
    if (mLoading) {
        mTimer = kSwitchTime;
        return;
    }
    Level* target = GetLevel(mNextLevelName);
    if (!target || !target->mReady.load(std::memory_order_acquire)) {
        mTimer = kSwitchTime;
        return;
    }
    if (target == mCurrentLevel)
        return;
    SwitchTo(target);
}

void LevelManager::StartLoad()
{
    Jorl::JorlAppBase* app = Jorl::gApp;
    // Without an application the switch loads the target on this thread.
    if (!app)
        return;
    mLoading = true;
    mLoadTarget = mNextLevelName;
    app->mLoadingCompleted = false;
    app->mLoadingThreadStarted = false;
    app->mLoadingDone = false;
    app->StartLoadingThread();
}

void LevelManager::SwitchTo(Level* level)
{
    SoundBank* sounds = SoundBank::GetInstance();
    Level* old = mCurrentLevel;
    if (old) {
        level->MouseMove(old->mLastMouseX, old->mLastMouseY);
        if (old->HasProcedure(L"OnLeave"))
            old->RunProcedure(L"OnLeave");
        if (old->mEffects)
            old->mEffects->StopSceneHints();
    }
    if (mAmbientChannel >= 0) {
        sounds->StopChannel(mAmbientChannel);
        mAmbientChannel = -1;
        if (old)
            sounds->UnloadSound(AmbientName(old->mName));
    }
    mCurrentLevel = level;
    mAmbientHeld = false;
    // A complete list runs its block once more: a scene change it asked for
    // while another was pending gets another chance.
    if (level->mClueList)
        level->mClueList->RearmCompletion();
    if (sounds->HasSound(AmbientName(level->mName)))
        mAmbientChannel = sounds->PlaySound(AmbientName(level->mName), 1.0f, 0.0f, true);
    if (level->HasProcedure(L"OnEnter"))
        level->RunProcedure(L"OnEnter");
    level->EnteredBehindFade();
    mNextLevelName.clear();
    // The scene before the one left behind keeps its pictures but no longer
    // the forms made to draw them, which come back if it shows again.
    if (Jorl::gApp)
        Jorl::gApp->DropIdleImageForms();
}

float LevelManager::OverlayAlpha() const
{
    if (!(mTimer > 0.0f))
        return 0.0f;
    const float f = mTimer / kChangeTime;
    float a = f <= 0.5f ? 2.0f * f : 1.0f - 2.0f * (f - 0.5f);
    a = a < 0.0f ? 0.0f : (a > 1.0f ? 1.0f : a);
    return mCurrentLevel ? a : 1.0f;
}

bool LevelManager::OverlayIsWhite() const
{
    if (!mNextLevelName.empty())
        return IsWhiteScene(mNextLevelName);
    return mCurrentLevel && IsWhiteScene(mCurrentLevel->mName);
}

void LevelManager::Draw(Jorl::Graphics* g)
{
    if (!g)
        return;
    if (mCurrentLevel)
        mCurrentLevel->Draw(g);
    if (!(mTimer > 0.0f))
        return;
    const int channel = OverlayIsWhite() ? 255 : 0;
    g->SetColor(Jorl::Color(channel, channel, channel, int(OverlayAlpha() * 255.0f)));
    g->FillRect(0, 0, kCanvasWidth, kCanvasHeight);
}

std::wstring LevelManager::GetSceneName() const { return mCurrentLevel ? mCurrentLevel->mName : std::wstring(); }

FxActor* LevelManager::FindActor(const std::wstring& name) const
{
    return mCurrentLevel ? mCurrentLevel->FindObject(name) : nullptr;
}

void LevelManager::MouseMove(int x, int y)
{
    if (mLoading) {
        SetCursorType(CURSOR_POINTER);
        return;
    }
    if (mNextLevelName.empty() && mCurrentLevel)
        mCurrentLevel->MouseMove(x, y);
}

void LevelManager::ChangeLevel(const std::wstring& name)
{
    // A held item goes back to the inventory even when the request is dropped.
    if (mCurrentLevel && mCurrentLevel->mCursorItem) {
        InventoryItem* item = mCurrentLevel->mCursorItem;
        Inventory* inventory = Inventory::GetInstance();
        if (!inventory->HasItem(item->mName))
            inventory->AddItem(item->mName);
        item->StartFlight(mCurrentLevel->mLastMouseX, mCurrentLevel->mLastMouseY, true, false);
        item->mSlotKept = true;
        inventory->RemoveEmptySlots();
        InterfacePanel* panel = InterfacePanel::GetInstance();
        panel->ShowInventory();
        inventory->ScrollToItem(item->mName);
        panel->UpdateScrollButtons();
        mCurrentLevel->mCursorItem = nullptr;
    }
    if (!mNextLevelName.empty())
        return;
    if (!(mCurrentLevel && mCurrentLevel->mName == name)) {
        mNextLevelName = name;
        mTimer = 0.0f;
    }
    // The save names the target as the scene to come back to. Its text is
    // taken now; the disk's part is the writer thread's, so the fade starts
    // on time.
    ProfileManager::GetInstance()->QueueSave();
}

void LevelManager::LoadLevel(const std::wstring& name)
{
    {
        std::unique_lock<std::mutex> lock(mLock);
        WaitWhileLoading(lock, &name);
        if (mLevels.count(name))
            return;
        mLoadingNames.insert(name);
    }
    // Read without the lock: the main thread keeps looking scenes up meanwhile.
    auto level = std::make_unique<Level>();
    level->mName = name;
    level->Load(Jorl::WStringToString(name));
    Level* loaded = level.get();
    LevelState* pending = nullptr;
    {
        std::lock_guard<std::mutex> lock(mLock);
        mLevels[name] = std::move(level);
        mUnloadedLive.erase(name);
        auto it = mPendingStates.find(name);
        if (it != mPendingStates.end())
            pending = it->second.get();
    }
    // Applied without the lock: the saved mini-games are made as it goes,
    // each looking the state up. The entry stays until the next save, for
    // the mini-games the scene makes later; until this load ends nothing
    // on the main thread touches it or the scene (WaitForLoads).
    if (pending)
        pending->ApplyTo(*loaded);
    loaded->Activate();
    {
        std::lock_guard<std::mutex> lock(mLock);
        mLoadingNames.erase(name);
    }
    mLoaded.notify_all();
}

// The loading thread may itself be waiting for the main thread (a message
// box about the scene's data): a wait on the main thread keeps serving those,
// or neither thread would move again.
void LevelManager::WaitWhileLoading(std::unique_lock<std::mutex>& lock, const std::wstring* name)
{
    Jorl::JorlAppBase* app = Jorl::gApp;
    const bool serve = app && app->IsMainThread();
    auto underWay = [&] { return name ? mLoadingNames.count(*name) != 0 : !mLoadingNames.empty(); };
    while (underWay()) {
        if (!serve) {
            mLoaded.wait(lock);
            continue;
        }
        mLoaded.wait_for(lock, kServeInterval);
        if (!underWay())
            break;
        lock.unlock();
        app->ServePendingBoxes();
        lock.lock();
    }
}

// A scene under way, and its pending state, are the loading thread's until
// its load ends: what walks every scene or replaces pending states waits.
void LevelManager::WaitForLoads(std::unique_lock<std::mutex>& lock) { WaitWhileLoading(lock, nullptr); }

bool LevelManager::IsLevelLoaded(const std::wstring& name)
{
    std::unique_lock<std::mutex> lock(mLock);
    WaitWhileLoading(lock, &name);
    return mLevels.count(name) != 0;
}

Level* LevelManager::GetLevel(const std::wstring& name)
{
    if (!IsLevelLoaded(name))
        LoadLevel(name);
    std::lock_guard<std::mutex> lock(mLock);
    auto it = mLevels.find(name);
    return it == mLevels.end() ? nullptr : it->second.get();
}

// Deleting the current scene, or any scene while a block runs (a block may
// belong to it, or hold a pointer to it from GetLevel), would free what is
// still in use: such an unload waits until the scene is no longer current
// and no block runs.
void LevelManager::UnloadLevel(const std::wstring& name)
{
    if (Procedure::IsAnyRunning() || (mCurrentLevel && mCurrentLevel->mName == name)) {
        if (IsLevelLoaded(name))
            mDeferredUnloads.insert(name);
        return;
    }
    DeleteLevel(name);
}

void LevelManager::RunDeferredUnloads()
{
    for (auto it = mDeferredUnloads.begin(); it != mDeferredUnloads.end();) {
        if (mCurrentLevel && mCurrentLevel->mName == *it) {
            ++it;
            continue;
        }
        DeleteLevel(*it);
        it = mDeferredUnloads.erase(it);
    }
}

void LevelManager::DeleteLevel(const std::wstring& name)
{
    std::unique_ptr<Level> level;
    {
        std::lock_guard<std::mutex> lock(mLock);
        auto it = mLevels.find(name);
        if (it == mLevels.end())
            return;
        level = std::move(it->second);
        mLevels.erase(it);
        // What a save would write of it now replaces its older pending
        // state: a scene the player comes back to, and every later save,
        // keep what was done there.
        mPendingStates[name] = std::make_unique<LevelState>(LevelState::Capture(*level));
        mUnloadedLive.insert(name);
    }
    UnloadSceneSounds(name);
    level.reset();
}

void LevelManager::Reset()
{
    mNextLevelName.clear();
    mCurrentLevel = nullptr;
    mDeferredUnloads.clear();
    std::vector<Level*> levels;
    {
        std::unique_lock<std::mutex> lock(mLock);
        WaitForLoads(lock);
        for (auto& [name, level] : mLevels)
            levels.push_back(level.get());
        mPendingStates.clear();
        mUnloadedLive.clear();
    }
    for (Level* level : levels)
        level->ResetObjects();
    if (mAmbientChannel >= 0) {
        SoundBank::GetInstance()->StopChannel(mAmbientChannel);
        mAmbientChannel = -1;
    }
    mAmbientHeld = false;
    Diary::GetInstance()->Reset();
    Guide::GetInstance()->Reset();
}

void LevelManager::HoldAmbient()
{
    if (mAmbientChannel < 0)
        return;
    SoundBank::GetInstance()->StopChannel(mAmbientChannel);
    mAmbientChannel = -1;
    mAmbientHeld = true;
}

std::wstring LevelManager::GetCurrentLevelName() { return mCurrentLevel ? mCurrentLevel->mName : mNextLevelName; }

void LevelManager::DeactivateAll()
{
    std::lock_guard<std::mutex> lock(mLock);
    for (auto& [name, level] : mLevels)
        level->Deactivate();
}
