#pragma once
// The effects of one scene: updated every step, deleted once finished, and
// drawn either right after their parent object or over the whole scene.
#include <map>
#include <string>
#include <vector>

class FxBaseClass;

namespace Jorl {
class Graphics;
}

class FxList {
public:
    FxList() = default;
    FxList(const FxList&) = delete;
    FxList& operator=(const FxList&) = delete;
    ~FxList();

    // Takes ownership. A non-empty parent name becomes the effect's name.
    void Add(FxBaseClass* effect, std::wstring parentName);
    void Update();
    void DrawUnparented(Jorl::Graphics* g);
    void DrawForParent(Jorl::Graphics* g, const std::wstring& parentName);
    void Click(int x, int y);
    // Stops every scene hint: they are gone after the next update.
    void StopSceneHints();
    void Clear();

    // Owned, in the order of addition.
    std::vector<FxBaseClass*> mEffects;
    // Not owned: the effects of each parent name, in the order of addition.
    std::map<std::wstring, std::vector<FxBaseClass*>> mParents;
};
