#pragma once
// Fixtures for the sprite tests: images of a given size and colour, an
// action and an image that count their deletions, and an action built
// from a list of timed pieces.
#include "engine/image/MemoryImage.h"
#include "game/sprite/ExtSprite.h"
#include "game/sprite/ExtSpriteActions.h"

#include <cstdint>

namespace SpriteTest {

// A width x height image filled with one ARGB colour.
inline Jorl::MemoryImage* SolidImage(int width, int height, uint32_t argb)
{
    auto* image = new Jorl::MemoryImage();
    image->CreateEmpty(width, height);
    uint32_t* pixels = image->GetPixels();
    for (int i = 0; i < width * height; ++i)
        pixels[i] = argb;
    image->MarkBitsChanged();
    return image;
}

// Counts its deletions into a counter owned by the test.
class CountedAction : public ExtSprite_Action {
public:
    explicit CountedAction(int* deletions) : mDeletions(deletions) {}
    ~CountedAction() override { ++*mDeletions; }
    int* mDeletions;
};

class CountedImage : public Jorl::MemoryImage {
public:
    explicit CountedImage(int* deletions) : mDeletions(deletions) {}
    ~CountedImage() override { ++*mDeletions; }
    int* mDeletions;
};

} // namespace SpriteTest
