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

private:
    Guide() = default;
};
