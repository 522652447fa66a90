#pragma once
// The sounds that belong to one scene, released through the sound bank
// when the scene is deleted, so that the effects of scenes left behind do
// not stay in memory. They load again, into free ids, when played again.
#include <string>

// Takes the name of the scene about to be deleted; a scene in no row of the
// table (names compared exactly) releases nothing.
void UnloadSceneSounds(const std::wstring& sceneName);
