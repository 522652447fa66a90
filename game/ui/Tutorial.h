#pragma once
// The tutorial's tips over the scene.
//
// The tips come with the tutorial work; until then none is ever shown and
// a tip asked for by name is passed over.
#include <string>

namespace Jorl {
class Graphics;
class XMLWriter;
struct XMLToken;
} // namespace Jorl

class Tutorial {
public:
    static Tutorial* GetInstance();

    void Draw(Jorl::Graphics* g);
    void ShowTip(const std::wstring& name);
    void Update() {}
    void MouseMove(int, int) {}
    void MouseDown(int, int, bool) {}
    void MouseUp(int, int) {}

    // The tip under which the scene still gets moves and presses.
    static constexpr int kNavigationAreaTip = 14;
    // A tip is current (it is drawn).
    bool HasTip() const { return mTip != 0; }
    // The tip window is not hidden (it takes the pointer).
    bool IsWindowUp() const { return mWindowState != 0; }

    int mTip = 0;
    // 0 hidden, 1 fading in, 2 shown, 3 fading out.
    int mWindowState = 0;
    // The player's answer to the first tip; scripts test it.
    bool mEnabled = false;

    // The save's "tutorial" element, written while the tutorial is on or
    // its first question is up; and back.
    void Save(Jorl::XMLWriter& writer) const;
    void Load(const Jorl::XMLToken& start);
    // A newly selected player's tutorial: off, no tip.
    void Reset();
    // The current tip's name (empty when none), and the tip before it.
    std::wstring mTipName;
    int mPrevTip = 0;

private:
    Tutorial() = default;
};
