#pragma once
// The game's animated picture node: an image (or one cell of a horizontal
// strip) placed by a position, a pivot, a rotation, a scale and a colour,
// with owned child nodes that move with it and an optional owned action
// that changes its fields over time. Users set the fields directly.
//
// Update rebuilds the transform and the combined colour from the fields as
// they stand, updates the children, and only then steps the action: what
// an action writes shows after the next Update. Draw reads only what the
// last Update computed. Neither allocates.
#include "engine/util/Color.h"
#include "engine/util/LazyTransform.h"

#include <vector>

namespace Jorl {
class Graphics;
class Image;
} // namespace Jorl

class ExtSprite_Action;

class ExtSprite {
public:
    ExtSprite* mParent = nullptr; // not owned; null for a root
    Jorl::Image* mImage = nullptr;
    bool mOwnsImage = false;
    // Where the pivot sits in the parent's frame (canvas pixels for a root).
    float mX = 0;
    float mY = 0;
    Jorl::Color mColor{255, 255, 255, 255};
    // The pivot, in pixels from the top-left corner of the current cell.
    float mAnchorX = 0;
    float mAnchorY = 0;
    // Degrees; positive turns counter-clockwise on the screen.
    float mRotation = 0;
    float mScaleX = 1;
    float mScaleY = 1;
    Jorl::LazyTransform mTransform;               // rebuilt by Update
    Jorl::Color mCombinedColor{255, 255, 255, 255}; // rebuilt by Update
    bool mAdditive = false;
    ExtSprite_Action* mAction = nullptr;
    std::vector<ExtSprite*> mChildren; // owned, drawn above this node in order
    bool mActionPaused = false;
    // The image is a horizontal strip of this many cells of equal width.
    int mCells = 1;
    int mCell = 0;

    ExtSprite() = default;
    ExtSprite(const ExtSprite&) = delete;
    ExtSprite& operator=(const ExtSprite&) = delete;
    // Children in list order (each with its subtree), the owned image, the action.
    ~ExtSprite();

    void Update();
    void Draw(Jorl::Graphics* g);

    // The parent takes ownership.
    void AddChild(ExtSprite* child);
    // Deletes the first entry equal to child; a stranger is left alone.
    void RemoveChild(ExtSprite* child);
    // Takes ownership; deletes the action set before.
    void SetAction(ExtSprite_Action* action);
    void ClearAction();
    // Cell = cells x fraction, truncated and held within the strip.
    void SetCellFraction(float fraction);

    // The users set the cell count directly; a count below 1 would divide
    // by zero, so it counts as 1.
    int CellCount() const { return mCells < 1 ? 1 : mCells; }
    // The cell at a position counted in cells: truncated toward zero, then
    // held within 0 .. cells - 1.
    int CellAt(float position) const;
};
