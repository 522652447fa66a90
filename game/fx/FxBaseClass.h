#pragma once
// The base of the scene's effects: a kind number and the name of the scene
// object the effect is drawn with (empty for one drawn over the scene).
#include <string>
#include <utility>

namespace Jorl {
class Graphics;
}

class FxBaseClass {
public:
    explicit FxBaseClass(int kind) : mKind(kind) {}
    virtual ~FxBaseClass() = default;
    virtual void SetParams(std::wstring) {}
    virtual void Draw(Jorl::Graphics*) {}
    virtual void Update() {}
    virtual bool IsFinished() { return false; }
    virtual void MouseDown(int, int) {}

    std::wstring GetName() const { return mName; }
    void SetName(std::wstring name) { mName = std::move(name); }

    int mKind;
    std::wstring mName;
};
