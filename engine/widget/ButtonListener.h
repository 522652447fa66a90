#pragma once
// Receives a button's events; every call passes the button's id first.

namespace Jorl {

class ButtonListener {
public:
    virtual void ButtonMouseDown(int id, int clickCount)
    {
        (void)clickCount;
        ButtonPressed(id);
    }
    virtual void ButtonPressed(int id) { (void)id; }
    // Released while the pointer was still over the button.
    virtual void ButtonClicked(int id) { (void)id; }
    // Every update while held down with the pointer over it.
    virtual void ButtonHeld(int id) { (void)id; }
    virtual void ButtonMouseEnter(int id) { (void)id; }
    virtual void ButtonMouseLeave(int id) { (void)id; }
    virtual void ButtonMouseMove(int id, int x, int y)
    {
        (void)id;
        (void)x;
        (void)y;
    }

protected:
    ~ButtonListener() = default;
};

} // namespace Jorl
