#pragma once
// The items the player carries, shown eight at a time on the panel.
//
// Items and slots come with the inventory work; until then it is empty.
namespace Jorl {
class Graphics;
}

class Inventory {
public:
    static Inventory* GetInstance();

    void Update();
    void SetPosition(float x, float y);
    void Draw(Jorl::Graphics* g);

private:
    Inventory() = default;
};
