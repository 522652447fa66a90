#include "game/scene/LevelManager.h"

#include "engine/app/AppBase.h"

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
    return mLoadedLevels.count(name) != 0;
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
