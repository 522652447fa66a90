#include "game/scene/LevelManager.h"

#include "engine/app/AppBase.h"
#include "engine/util/DebugOutput.h"
#include "game/scene/Level.h"
#include "game/scene/LevelState.h"

LevelManager::LevelManager() { FxStage::Register(this); }

LevelManager::~LevelManager() { FxStage::Register(nullptr); }

LevelManager* LevelManager::GetInstance()
{
    static LevelManager* instance = new LevelManager();
    return instance;
}

void LevelManager::LoadLevel(const std::wstring& name)
{
    Jorl::SectionLock lock(mLevelsLock);
    mLoadedLevels.insert(name);
}

bool LevelManager::IsLevelLoaded(const std::wstring& name)
{
    Jorl::SectionLock lock(mLevelsLock);
    return mLoadedLevels.count(name) != 0 || mLevels.count(name) != 0;
}

Level* LevelManager::GetLevel(const std::wstring& name)
{
    if (!IsLevelLoaded(name))
        LoadLevel(name);
    Jorl::SectionLock lock(mLevelsLock);
    auto it = mLevels.find(name);
    return it == mLevels.end() ? nullptr : it->second.get();
}

void LevelManager::ChangeLevel(const std::wstring& name)
{
    if (mCurrentLevel && mCurrentLevel->mName == name)
        return;
    mNextLevelName = name;
}

void LevelManager::UnloadLevel(const std::wstring& name)
{
    Jorl::SectionLock lock(mLevelsLock);
    auto it = mLevels.find(name);
    if (it != mLevels.end() && it->second.get() == mCurrentLevel) {
        Jorl::OutputDebugFormat(L"The current scene \"%s\" is not unloaded.\n", name.c_str());
        return;
    }
    if (it != mLevels.end())
        mLevels.erase(it);
    mLoadedLevels.erase(name);
}

void LevelManager::Reset()
{
    mNextLevelName.clear();
    mCurrentLevelName.clear();
    mCurrentLevel = nullptr;
    mPendingStates.clear();
    Jorl::SectionLock lock(mLevelsLock);
    mLevels.clear();
    mLoadedLevels.clear();
}

std::wstring LevelManager::GetCurrentLevelName()
{
    return mCurrentLevelName.empty() ? mNextLevelName : mCurrentLevelName;
}

void LevelManager::Update()
{
    Jorl::JorlAppBase* app = Jorl::gApp;
    if (!app || mLoading || mNextLevelName.empty() || IsLevelLoaded(mNextLevelName))
        return;
    mLoading = true;
    app->mLoadingCompleted = false;
    app->mLoadingThreadStarted = false;
    app->mLoadingDone = false;
    app->StartLoadingThread();
}

void LevelManager::MouseMove(int, int) {}

std::wstring LevelManager::GetSceneName() const { return mCurrentLevel ? mCurrentLevel->mName : std::wstring(); }

FxActor* LevelManager::FindActor(const std::wstring& name) const
{
    return mCurrentLevel ? mCurrentLevel->FindObject(name) : nullptr;
}
