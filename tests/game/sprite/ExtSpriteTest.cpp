// The sprite node: its transform and combined colour along the parent
// chain, the order of Update, ownership of children, images and actions,
// and cell selection. Pixels are checked in SpriteDrawTest.
#include "SpriteTestSupport.h"

#include <gtest/gtest.h>

namespace {

using SpriteTest::SolidImage;

// Where a point of the current cell, measured from the cell's centre, lands.
Jorl::FPoint Place(const ExtSprite& sprite, float x, float y)
{
    // Works on a copy so the sprite, passed as const, is left as it is.
    Jorl::LazyTransform copy = sprite.mTransform;
    return copy.GetMatrix().TransformPoint(Jorl::FPoint(x, y));
}

void ExpectAt(Jorl::FPoint p, float x, float y, const char* what)
{
    EXPECT_NEAR(p.mX, x, 1e-3) << what;
    EXPECT_NEAR(p.mY, y, 1e-3) << what;
}

// Root at (200, 100) turned 90 degrees; middle at (50, 0) scaled 2; leaf a
// strip of two 10 x 10 cells at (10, 0) with its pivot at the cell's centre.
struct ThreeLevels {
    ExtSprite root;
    // middle and leaf go to the heap because root, once they are added, deletes them with itself.
    ExtSprite* middle = new ExtSprite();
    ExtSprite* leaf = new ExtSprite();

    ThreeLevels()
    {
        root.mX = 200;
        root.mY = 100;
        root.mRotation = 90;
        middle->mX = 50;
        middle->mScaleX = middle->mScaleY = 2;
        middle->mColor = Jorl::Color(0, 255, 255, 128);
        leaf->mImage = SolidImage(20, 10, 0xFFFF0000);
        leaf->mOwnsImage = true;
        leaf->mCells = 2;
        leaf->mCell = 1;
        leaf->mX = 10;
        leaf->mAnchorX = leaf->mAnchorY = 5;
        leaf->mColor = Jorl::Color(200, 100, 50, 128);
        root.AddChild(middle);
        middle->AddChild(leaf);
    }
};

TEST(ExtSpriteTest, AChildsFrameIsTurnedAndScaledWithItsParentsAboutThePivot)
{
    ThreeLevels tree;
    // The leaf's pivot is (10, 0) in the middle's frame, scaled 2 to (20, 0) and moved by (50, 0)
    // to (70, 0); the 90 degree turn takes (x, y) to (y, -x), giving (0, -70), and (200, 100) puts
    // it at (200, 30).
    tree.root.Update();
    // Positive angles turn counter-clockwise on the screen (y down).
    ExpectAt(Place(*tree.leaf, -5, -5), 190, 40, "cell top-left");
    ExpectAt(Place(*tree.leaf, 5, 5), 210, 20, "cell bottom-right");
    ExpectAt(Place(*tree.leaf, 0, 0), 200, 30, "pivot");
    ExpectAt(Place(*tree.middle, 0, 0), 200, 50, "a parent's own pivot, without image");

    // The anchor moves only the node's own cell, not its children.
    tree.middle->mAnchorX = 40;
    // With anchor 40 the middle's own origin is 40 left of its position, 80 once scaled: (-30, 0)
    // turns to (0, 30), so (200, 130); the leaf hangs off the position and does not move.
    tree.root.Update();
    ExpectAt(Place(*tree.leaf, 0, 0), 200, 30, "pivot after the parent's anchor moved");
    ExpectAt(Place(*tree.middle, 0, 0), 200, 130, "the parent's own origin");
}

TEST(ExtSpriteTest, OnlyAlphaFoldsAlongTheChain)
{
    ThreeLevels tree;
    tree.root.mColor = Jorl::Color(10, 20, 30, 255);
    tree.root.Update();
    EXPECT_EQ(tree.root.mCombinedColor, Jorl::Color(10, 20, 30, 255)) << "a root is its own colour";
    EXPECT_EQ(tree.middle->mCombinedColor, Jorl::Color(0, 255, 255, 128));
    EXPECT_EQ(tree.leaf->mCombinedColor, Jorl::Color(200, 100, 50, 64)) << "128 under 128; the parent's tint stays out";
    tree.root.mColor.mAlpha = 128;
    tree.root.Update();
    // Root alpha 128 halves the middle to 64, which halves the leaf's 128 to 32.
    EXPECT_EQ(tree.leaf->mCombinedColor.mAlpha, 32);
    tree.middle->mColor.mAlpha = 0;
    tree.root.Update();
    EXPECT_EQ(tree.leaf->mCombinedColor.mAlpha, 0);
}

TEST(ExtSpriteTest, WhatAnActionWritesShowsAfterTheNextUpdate)
{
    ExtSprite sprite;
    sprite.mX = 100;
    sprite.mY = 100;
    sprite.mColor.mAlpha = 200;
    auto* spawn = new ExtSprite_Action_Spawn();
    spawn->AddAction(new ExtSprite_Action_MoveTo(300, 0, 0));
    spawn->AddAction(new ExtSprite_Action_FadeTo(0.0f, 0));
    sprite.SetAction(spawn);
    // The spawn's zero-duration actions write x and alpha during this update, after the transform
    // and combined colour were built from the old values.
    sprite.Update();
    EXPECT_EQ(sprite.mX, 300.0f);
    ExpectAt(Place(sprite, 0, 0), 100, 100, "the transform is built before the action's step");
    EXPECT_EQ(sprite.mCombinedColor.mAlpha, 200);
    sprite.Update();
    ExpectAt(Place(sprite, 0, 0), 300, 0, "after the next update");
    EXPECT_EQ(sprite.mCombinedColor.mAlpha, 0);
}

TEST(ExtSpriteTest, ChildrenAreUpdatedBeforeTheirParentsActionMovesIt)
{
    ExtSprite root;
    auto* child = new ExtSprite();
    root.AddChild(child);
    child->mX = 5;
    root.SetAction(new ExtSprite_Action_MoveTo(100, 0, 0));
    // Children are updated before the root's action runs, so the child's transform still uses the
    // root at x 0; the move shows on the next update, at 100 + 5.
    root.Update();
    ExpectAt(Place(*child, 0, 0), 5, 0, "the child sees the parent before its move");
    root.Update();
    ExpectAt(Place(*child, 0, 0), 105, 0, "and after the next update");
}

TEST(ExtSpriteTest, ACellCountBelowOneCountsAsOne)
{
    ExtSprite sprite;
    sprite.mImage = SolidImage(30, 10, 0xFFFFFFFF);
    sprite.mOwnsImage = true;
    sprite.mCells = 0;
    sprite.Update(); // must not divide by zero
    // The whole 30 x 10 image is the cell, and its top-left corner, 15 x 5 from its centre, lands
    // on the sprite's position at the origin.
    ExpectAt(Place(sprite, -15, -5), 0, 0, "the whole image is the cell");
    sprite.mCells = -3;
    sprite.SetCellFraction(0.7f);
    EXPECT_EQ(sprite.mCell, 0);
}

TEST(ExtSpriteTest, CellFractionsPickACellWithinTheStrip)
{
    const struct {
        float fraction;
        int cell;
    } cases[] = {{0.0f, 0}, {0.24f, 0}, {0.25f, 1}, {0.5f, 2}, {0.99f, 3}, {1.0f, 3},
                 {7.5f, 3}, {-0.3f, 0}, {-9.0f, 0}, {1e30f, 3}, {-1e30f, 0}};
    // The fraction times the count is truncated and held to 0..3: 0.24 x 4 = 0.96 gives 0, 0.25
    // gives 1, and 1.0 and above stay on the last cell, unlike AnimTo's wrap; the values of plus
    // or minus 1e30 land on the ends.
    for (const auto& c : cases) {
        ExtSprite sprite;
        sprite.mCells = 4;
        sprite.SetCellFraction(c.fraction);
        EXPECT_EQ(sprite.mCell, c.cell) << c.fraction;
    }
}

TEST(ExtSpriteTest, ARootOwnsItsWholeTreeWithImagesAndActions)
{
    int images = 0, actions = 0;
    {
        ExtSprite root;
        auto* child = new ExtSprite();
        auto* grandchild = new ExtSprite();
        root.AddChild(child);
        child->AddChild(grandchild);
        EXPECT_EQ(grandchild->mParent, child);
        grandchild->mImage = new SpriteTest::CountedImage(&images);
        grandchild->mOwnsImage = true;
        child->mImage = new SpriteTest::CountedImage(&images); // not owned: stays
        auto* sequence = new ExtSprite_Action_Sequence();
        auto* repeat = new ExtSprite_Action_Repeat(3);
        repeat->AddAction(new SpriteTest::CountedAction(&actions));
        sequence->AddAction(repeat);
        sequence->AddAction(new SpriteTest::CountedAction(&actions));
        auto* spawn = new ExtSprite_Action_Spawn();
        spawn->AddAction(new SpriteTest::CountedAction(&actions));
        grandchild->SetAction(sequence);
        root.SetAction(spawn);

        // Replacing the root's spawn deletes it with the one counted action it held.
        root.SetAction(new SpriteTest::CountedAction(&actions));
        EXPECT_EQ(actions, 1) << "replacing an action deletes the one before";
        // The unowned image is freed by hand and the count cleared, so the final count sees only
        // what the tree deletes.
        delete child->mImage;
        child->mImage = nullptr;
        images = 0;
    }
    EXPECT_EQ(images, 1);
    // The root's new action plus the two in the grandchild's sequence, one of them inside the
    // Repeat, added to the 1 before.
    EXPECT_EQ(actions, 4);
}

TEST(ExtSpriteTest, RemoveChildDeletesOnlyAChildAndKeepsTheOrder)
{
    ExtSprite root;
    ExtSprite* children[3] = {new ExtSprite(), new ExtSprite(), new ExtSprite()};
    for (ExtSprite* child : children)
        root.AddChild(child);
    int actions = 0;
    children[1]->SetAction(new SpriteTest::CountedAction(&actions));
    root.RemoveChild(children[1]);
    // RemoveChild deletes the child it takes out, and its action with it.
    EXPECT_EQ(actions, 1);
    ASSERT_EQ(root.mChildren.size(), 2u);
    EXPECT_EQ(root.mChildren[0], children[0]);
    EXPECT_EQ(root.mChildren[1], children[2]);

    ExtSprite stranger;
    stranger.SetAction(new SpriteTest::CountedAction(&actions));
    // A sprite that is not a child, and a null pointer, leave the list and the count unchanged.
    root.RemoveChild(&stranger);
    root.RemoveChild(nullptr);
    EXPECT_EQ(root.mChildren.size(), 2u);
    EXPECT_EQ(actions, 1);
}

} // namespace
