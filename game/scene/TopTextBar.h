#pragma once
// The caption bar at the top of the scene.
//
// Its fades and drawing come with the scripting work; until then it only
// keeps the text it was given.
#include <string>

namespace Jorl {
class Graphics;
}

class TopTextBar {
public:
    void SetText(std::wstring text);
    void Update();
    void Draw(Jorl::Graphics* g);
    void SkipHold();
    void Clear();

    std::wstring mText;
    float mTime = 0;
};
