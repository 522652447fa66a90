#pragma once
// The scene's narrative texts between two black bars.
//
// The layer's texts, bars and fades come with the scripting work; until
// then it holds no text and stays in state 0.
#include <string>

namespace Jorl {
class Graphics;
}

class TextLayer {
public:
    void AddText(std::wstring key, float delay);
    void Update();
    void Draw(Jorl::Graphics* g);
    void MouseDown();
    void Clear();
    std::wstring GetKey(int index) const;

    // 0 no text; 3 a text waits for a press; other values fade.
    int mState = 0;
    float mTime = 0;
};
