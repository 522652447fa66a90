/*
 * Owns the scene's effects in mEffects and also files each named one under its parent name in
 * mParents. Update advances each effect, then deletes the finished ones and removes them from
 * their parent's list as well, so DrawForParent never walks a deleted pointer.
 */
#include "game/fx/FxList.h"

#include "game/fx/FxBaseClass.h"
#include "game/fx/FxSceneHint.h"

#include <algorithm>

FxList::~FxList() { Clear(); }

void FxList::Add(FxBaseClass* effect, std::wstring parentName)
{
    if (!parentName.empty()) {
        if (effect)
            effect->SetName(parentName);
        // An effect with an empty parent name goes only into mEffects and is drawn by
        // DrawUnparented.
        mParents[parentName].push_back(effect);
    }
    mEffects.push_back(effect);
}

void FxList::Update()
{
    // An effect may add others while it updates: walk by index.
    for (size_t i = 0; i < mEffects.size();) {
        FxBaseClass* effect = mEffects[i];
        if (!effect) {
            ++i;
            continue;
        }
        effect->Update();
        if (!effect->IsFinished()) {
            ++i;
            continue;
        }
        // The parent entry is found through the effect's mName, which must match the key Add filed
        // it under, or a deleted pointer stays in mParents.
        if (!effect->mName.empty()) {
            auto entry = mParents.find(effect->mName);
            if (entry != mParents.end()) {
                auto it = std::find(entry->second.begin(), entry->second.end(), effect);
                if (it != entry->second.end())
                    entry->second.erase(it);
            }
        }
        delete effect;
        // i is not advanced: the erase moves the next effect into slot i.
        mEffects.erase(mEffects.begin() + std::ptrdiff_t(i));
    }
}

void FxList::DrawUnparented(Jorl::Graphics* g)
{
    for (FxBaseClass* effect : mEffects) {
        if (effect && effect->mName.empty())
            effect->Draw(g);
    }
}

void FxList::DrawForParent(Jorl::Graphics* g, const std::wstring& parentName)
{
    auto entry = mParents.find(parentName);
    if (entry == mParents.end())
        return;
    for (FxBaseClass* effect : entry->second) {
        if (effect)
            effect->Draw(g);
    }
}

void FxList::Click(int x, int y)
{
    for (FxBaseClass* effect : mEffects) {
        if (effect)
            effect->MouseDown(x, y);
    }
}

void FxList::StopSceneHints()
{
    for (FxBaseClass* effect : mEffects) {
        // The static_cast relies on this kind tag: only effects reporting FxSceneHint::kKind are
        // treated as scene hints.
        if (effect && effect->mKind == FxSceneHint::kKind)
            static_cast<FxSceneHint*>(effect)->Stop();
    }
}

void FxList::Clear()
{
    for (FxBaseClass* effect : mEffects)
        delete effect;
    mEffects.clear();
    // mParents holds no ownership, so it is only cleared once the effects are deleted.
    mParents.clear();
}
