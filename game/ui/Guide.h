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
    // The page shown; kept in the save.
    int mPage = 0;

private:
    Guide() = default;
};
