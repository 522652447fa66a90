// Any bytes as a scene file: whatever is read must link, update, hit-test,
// draw and run its script blocks (as the current scene) without a crash, an
// endless walk up the parents or an endless chain of procedures. There is no
// application, so every state is given one small in-memory picture.
#include "FuzzInputFile.h"

#include "engine/image/Graphics.h"
#include "engine/image/MemoryImage.h"
#include "game/scene/ClueList.h"
#include "game/scene/Level.h"
#include "game/scene/LevelManager.h"
#include "game/scene/Procedure.h"

namespace {

Jorl::MemoryImage& Picture()
{
    static Jorl::MemoryImage* picture = [] {
        auto* image = new Jorl::MemoryImage();
        image->CreateEmpty(12, 6);
        uint32_t* pixels = image->GetPixels();
        for (int i = 0; i < 12 * 6; ++i)
            pixels[i] = (i % 5) ? 0xFF8040C0u : 0u;
        image->MarkBitsChanged();
        return image;
    }();
    return *picture;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = FuzzInput::Write("input.xml", data, size);
    Level level;
    level.mName = L"L09";
    level.ReadSceneFile(path);
    level.Activate();
    for (auto& object : level.mObjects)
        for (auto& state : object->mStates)
            state->mImage.SetUnshared(&Picture());
    LevelManager::GetInstance()->mCurrentLevel = &level;

    static Jorl::MemoryImage* screen = [] {
        auto* image = new Jorl::MemoryImage();
        image->CreateEmpty(48, 32);
        return image;
    }();
    Jorl::Graphics g(screen);
    for (int step = 0; step < 3; ++step) {
        level.mLastMouseX = step * 20;
        level.mLastMouseY = step * 10;
        level.Update();
        level.Draw(&g);
        for (int y = -4; y < 36; y += 7)
            for (int x = -4; x < 52; x += 5)
                level.ObjectAt(x, y);
    }
    for (auto& object : level.mObjects) {
        object->GetVisibleAlpha();
        object->NeedsSaving();
        object->MouseOver(10, 10);
        if (ObjectState* state = object->GetCurrentState()) {
            int left, top, width, height;
            state->GetScreenBounds(left, top, width, height);
        }
        if (!object->mStates.empty())
            object->SetState(object->mStates.back()->mName);
    }
    level.SetHintObject(level.mObjects.empty() ? std::wstring() : level.mObjects[0]->mName);
    level.ShowHint();
    for (auto& procedure : level.mProcedures)
        level.RunProcedure(procedure->mName);
    for (auto& object : level.mObjects)
        for (auto& state : object->mStates)
            for (Procedure* block : {state->mOnDown.get(), state->mOnEnd.get(), state->mOnHint.get(),
                                     state->mOnEnter.get(), state->mOnLeave.get()})
                if (block)
                    block->Run();
    if (level.mClueList && level.mClueList->mOnComplete)
        level.mClueList->mOnComplete->Run();
    level.Update();
    level.Draw(&g);
    level.ResetObjects();
    level.Update();
    // The pictures are not the states' to free.
    for (auto& object : level.mObjects)
        for (auto& state : object->mStates)
            state->mImage.SetUnshared(nullptr);
    LevelManager::DeleteInstance();
    return 0;
}
