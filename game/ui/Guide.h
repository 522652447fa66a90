#pragma once
// The strategy guide over the scene.
//
// Its chapters come with the guide work; until then it stays hidden.
namespace Jorl {
class Graphics;
}

class Guide {
public:
    static Guide* GetInstance();

    void Draw(Jorl::Graphics* g);
    void Update() {}
    // The first page, hidden.
    void Reset()
    {
        mAlpha = 0.0f;
        mPage = 0;
    }
    bool IsVisible() const { return mAlpha > 0.0f; }
    void MouseMove(int, int) {}
    void MouseDown(int, int) {}

    float mAlpha = 0.0f;
    // The page shown; kept in the save.
    int mPage = 0;

private:
    Guide() = default;
};
