// Sprites drawn into a memory image, checked by the pixels read back.
#include "SpriteTestSupport.h"

#include "engine/image/Graphics.h"
#include "engine/image/ImageLib.h"
#include "engine/raster/SpanFillers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

using SpriteTest::SolidImage;

struct Rgb {
    int r, g, b;
};

class Canvas {
public:
    Canvas(int width, int height, uint32_t argb = 0xFF000000) : mImage(SolidImage(width, height, argb)) {}
    Jorl::MemoryImage* Image() { return mImage.get(); }
    Rgb At(int x, int y)
    {
        const uint32_t p = mImage->GetPixels()[size_t(y) * size_t(mImage->GetWidth()) + size_t(x)];
        return Rgb{int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)};
    }
    // For a look at a wrong picture: JORL_SPRITE_PNG=<folder>.
    void Dump(const std::string& name)
    {
        if (const char* folder = std::getenv("JORL_SPRITE_PNG")) {
            ImageLib::Image copy;
            copy.Allocate(mImage->GetWidth(), mImage->GetHeight());
            std::copy(mImage->GetPixels(), mImage->GetPixels() + mImage->GetPixelCount(), copy.GetBits());
            ImageLib::WritePNG(std::string(folder) + "/" + name + ".png", copy);
        }
    }

private:
    std::unique_ptr<Jorl::MemoryImage> mImage;
};

// Every pixel of the rectangle within a tolerance of the colour.
void ExpectArea(Canvas& canvas, int left, int top, int right, int bottom, Rgb want, const char* what,
                int tolerance = 3)
{
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            const Rgb got = canvas.At(x, y);
            if (std::abs(got.r - want.r) > tolerance || std::abs(got.g - want.g) > tolerance ||
                std::abs(got.b - want.b) > tolerance) {
                ADD_FAILURE() << what << ": at " << x << "," << y << " (" << got.r << "," << got.g << ","
                              << got.b << "), want (" << want.r << "," << want.g << "," << want.b << ")";
                return;
            }
        }
}

constexpr Rgb kBlack{0, 0, 0};

// A strip of two 10 x 6 cells: cell 0 green; cell 1 red in its left half,
// blue in its right half.
Jorl::MemoryImage* TwoCellStrip()
{
    Jorl::MemoryImage* image = SolidImage(20, 6, 0xFF00FF00);
    uint32_t* pixels = image->GetPixels();
    for (int y = 0; y < 6; ++y)
        for (int x = 10; x < 20; ++x)
            pixels[y * 20 + x] = x < 15 ? 0xFFFF0000 : 0xFF0000FF;
    image->MarkBitsChanged();
    return image;
}

// A turned and scaled chain draws through the matrix blit, whose span
// fillers the program readies at start.
TEST(SpriteDrawTest, AThreeLevelTreeIsTurnedScaledAnchoredAndFaded)
{
    Jorl::InitSpanFillers();
    // Root at (200, 100) turned 90 degrees counter-clockwise; middle at
    // (50, 0) scaled 2 with alpha 128; leaf at (10, 0), pivot at the cell's
    // centre, alpha 128, showing cell 1.
    ExtSprite root;
    root.mX = 200;
    root.mY = 100;
    root.mRotation = 90;
    auto* middle = new ExtSprite();
    middle->mX = 50;
    middle->mScaleX = middle->mScaleY = 2;
    middle->mColor = Jorl::Color(255, 255, 255, 128);
    auto* leaf = new ExtSprite();
    leaf->mImage = TwoCellStrip();
    leaf->mOwnsImage = true;
    leaf->mCells = 2;
    leaf->mCell = 1;
    leaf->mX = 10;
    leaf->mAnchorX = 5;
    leaf->mAnchorY = 3;
    leaf->mColor = Jorl::Color(255, 255, 255, 128);
    root.AddChild(middle);
    middle->AddChild(leaf);
    root.Update();

    Canvas canvas(300, 150);
    Jorl::Graphics g(canvas.Image());
    root.Draw(&g);
    canvas.Dump("three_levels");

    // The 10 x 6 cell becomes 12 wide and 20 high at x 194..205, y 20..39;
    // its left half (red) turned down, its right half (blue) up; drawn at
    // alpha 64 over black.
    ExpectArea(canvas, 195, 31, 204, 38, Rgb{64, 0, 0}, "left half below");
    ExpectArea(canvas, 195, 21, 204, 28, Rgb{0, 0, 64}, "right half above");
    ExpectArea(canvas, 185, 10, 192, 50, kBlack, "left of the cell");
    ExpectArea(canvas, 207, 10, 215, 50, kBlack, "right of the cell");
    ExpectArea(canvas, 190, 42, 210, 48, kBlack, "below the cell");
    ExpectArea(canvas, 190, 10, 210, 18, kBlack, "above the cell");
    EXPECT_EQ(g.GetColor(), Jorl::Color(255, 255, 255, 64)) << "the context keeps the last combined colour";
    EXPECT_FALSE(g.GetTintImages());
}

TEST(SpriteDrawTest, ASpriteDrawnBeforeItsFirstUpdateIsCentredOnTheOrigin)
{
    ExtSprite sprite;
    sprite.mImage = SolidImage(10, 6, 0xFFFFFFFF);
    sprite.mOwnsImage = true;
    sprite.mX = 100; // not yet in the transform
    Canvas canvas(200, 60);
    Jorl::Graphics g(canvas.Image());
    g.Translate(30, 30);
    sprite.Draw(&g);
    // Half a pixel either way is the context's rounding.
    ExpectArea(canvas, 26, 28, 33, 31, Rgb{255, 255, 255}, "the cell around the origin");
    ExpectArea(canvas, 10, 20, 23, 40, kBlack, "left of it");
    ExpectArea(canvas, 37, 20, 199, 40, kBlack, "right of it, where x = 100 would put it");
    ExpectArea(canvas, 20, 20, 40, 25, kBlack, "above it");
    ExpectArea(canvas, 20, 34, 40, 40, kBlack, "below it");
}

TEST(SpriteDrawTest, ASpriteMovedByItsActionIsDrawnAtItsOldPlaceUntilTheNextUpdate)
{
    ExtSprite sprite;
    sprite.mImage = SolidImage(4, 4, 0xFFFFFFFF);
    sprite.mOwnsImage = true;
    sprite.mX = 10;
    sprite.mY = 10;
    sprite.SetAction(new ExtSprite_Action_MoveTo(40, 10, 0));
    sprite.Update();
    {
        Canvas canvas(60, 20);
        Jorl::Graphics g(canvas.Image());
        sprite.Draw(&g);
        ExpectArea(canvas, 10, 10, 13, 13, Rgb{255, 255, 255}, "at the old place");
        ExpectArea(canvas, 36, 6, 46, 16, kBlack, "not yet at the new one");
    }
    sprite.Update();
    Canvas canvas(60, 20);
    Jorl::Graphics g(canvas.Image());
    sprite.Draw(&g);
    ExpectArea(canvas, 40, 10, 43, 13, Rgb{255, 255, 255}, "at the new place");
    ExpectArea(canvas, 6, 6, 16, 16, kBlack, "gone from the old one");
}

TEST(SpriteDrawTest, TintAndAdditiveModeApplyToTheNodeAlone)
{
    // A parent in additive mode with a yellow tint, a child in normal mode:
    // both white squares over dark blue.
    ExtSprite root;
    root.mImage = SolidImage(6, 6, 0xFFFFFFFF);
    root.mOwnsImage = true;
    root.mX = 10;
    root.mY = 10;
    root.mColor = Jorl::Color(255, 255, 0, 255);
    root.mAdditive = true;
    auto* child = new ExtSprite();
    child->mImage = SolidImage(6, 6, 0xFF808080);
    child->mOwnsImage = true;
    child->mX = 20;
    root.AddChild(child);
    root.Update();

    Canvas canvas(50, 24, 0xFF000040);
    Jorl::Graphics g(canvas.Image());
    g.SetDrawMode(Jorl::DRAWMODE_NORMAL);
    root.Draw(&g);
    ExpectArea(canvas, 10, 10, 15, 15, Rgb{255, 255, 64}, "yellow added to dark blue");
    ExpectArea(canvas, 30, 10, 35, 15, Rgb{128, 128, 128}, "the child is drawn normally, untinted");
    ExpectArea(canvas, 17, 10, 28, 15, Rgb{0, 0, 64}, "between them");
    EXPECT_EQ(g.GetDrawMode(), Jorl::DRAWMODE_NORMAL);
}

// Spent puffs fade to nothing while they grow: a clear sprite, plain or
// additive, turned and scaled, leaves every pixel as it was.
TEST(SpriteDrawTest, AClearSpriteChangesNoPixel)
{
    Jorl::InitSpanFillers();
    for (const bool additive : {false, true}) {
        ExtSprite puff;
        puff.mImage = SolidImage(8, 8, 0xC0A0A0A0);
        puff.mOwnsImage = true;
        puff.mX = 30;
        puff.mY = 20;
        puff.mScaleX = puff.mScaleY = 5;
        puff.mRotation = 30;
        puff.mAdditive = additive;
        puff.mColor = Jorl::Color(255, 255, 255, 0);
        puff.Update();
        Canvas canvas(60, 40, 0xFF203040);
        Jorl::Graphics g(canvas.Image());
        puff.Draw(&g);
        ExpectArea(canvas, 0, 0, 59, 39, Rgb{0x20, 0x30, 0x40}, additive ? "additive" : "plain", 0);
    }
}

TEST(SpriteDrawTest, ASpriteWithoutAnImageStillDrawsItsChildren)
{
    ExtSprite root;
    root.mX = 20;
    root.mY = 10;
    auto* child = new ExtSprite();
    child->mImage = SolidImage(4, 4, 0xFFFF0000);
    child->mOwnsImage = true;
    root.AddChild(child);
    root.mChildren.push_back(nullptr); // a null entry is passed over
    root.Update();
    Canvas canvas(40, 20);
    Jorl::Graphics g(canvas.Image());
    root.Draw(&g);
    root.mChildren.pop_back();
    ExpectArea(canvas, 20, 10, 23, 13, Rgb{255, 0, 0}, "the child");
    ExpectArea(canvas, 0, 0, 19, 19, kBlack, "nothing of its own");
}

} // namespace
