// Updating and drawing a tree of sprites allocates nothing: the game does
// it for every piece of every screen, a hundred times a second. The whole
// program's operator new counts here, so this test has a process of its own.
#include "SpriteTestSupport.h"

#include "engine/image/Graphics.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> gCounting{false};
std::atomic<int> gAllocations{0};

void* Allocate(size_t size)
{
    if (gCounting)
        ++gAllocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    if (gCounting)
        ++gAllocations;
    return std::malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace {

using SpriteTest::SolidImage;

ExtSprite_Action* ActionFor(int i)
{
    switch (i % 6) {
    case 0: {
        auto* sequence = new ExtSprite_Action_Sequence();
        sequence->AddAction(new ExtSprite_Action_MoveTo(float(i % 300), 40, 0.3f));
        sequence->AddAction(new ExtSprite_Action_ScaleTo(1.5f, 0.5f, 0.2f));
        sequence->AddAction(new ExtSprite_Action_ColorTo(0.2f, 0.5f, 1.0f, 0.4f));
        return sequence;
    }
    case 1: {
        auto* repeat = new ExtSprite_Action_Repeat(0);
        repeat->AddAction(new ExtSprite_Action_AnimTo(1.0f, 0.3f));
        repeat->AddAction(new ExtSprite_Action_Wait(0.05f));
        return repeat;
    }
    case 2: {
        auto* spawn = new ExtSprite_Action_Spawn();
        spawn->AddAction(new ExtSprite_Action_RotateTo(270, 1.5f));
        spawn->AddAction(new ExtSprite_Action_FadeTo(0.3f, 0.7f));
        return spawn;
    }
    case 3: {
        auto* repeat = new ExtSprite_Action_Repeat(-1);
        repeat->AddAction(new ExtSprite_Action_FadeTo(0.0f, 0.1f));
        repeat->AddAction(new ExtSprite_Action_FadeTo(1.0f, 0.1f));
        return repeat;
    }
    case 4:
        return new ExtSprite_Action_MoveTo(500, 500, 2.0f);
    default:
        return nullptr;
    }
}

TEST(SpriteAllocationTest, UpdatingAndDrawingATreeOf200SpritesAllocatesNothing)
{
    Jorl::MemoryImage* images[3] = {SolidImage(40, 20, 0xFF3366CC), SolidImage(64, 16, 0x80FFFFFF),
                                    SolidImage(12, 12, 0xFFFF0000)};
    ExtSprite root;
    root.mX = 512;
    root.mY = 384;
    root.SetAction(ActionFor(2));
    int count = 1;
    for (int group = 0; group < 19; ++group) {
        auto* node = new ExtSprite();
        node->mX = float(group * 10 - 90);
        node->mRotation = float(group * 7);
        node->mColor.mAlpha = 200;
        root.AddChild(node);
        node->SetAction(ActionFor(group));
        ++count;
        for (int leafIndex = 0; leafIndex < 10 && count < 200; ++leafIndex, ++count) {
            auto* leaf = new ExtSprite();
            const int i = group * 10 + leafIndex;
            leaf->mImage = images[i % 3];
            leaf->mCells = i % 3 == 1 ? 4 : 1;
            leaf->mX = float(leafIndex * 12);
            leaf->mAnchorX = 3;
            leaf->mScaleX = i % 4 == 0 ? 2.0f : 1.0f;
            leaf->mAdditive = i % 5 == 0;
            leaf->SetAction(ActionFor(i));
            node->AddChild(leaf);
        }
    }
    ASSERT_EQ(count, 200);

    // The counter sees the program's allocations. The probe calls the
    // allocation function itself and keeps the block where the optimiser
    // must assume it is read: a new-expression whose block is never used
    // may be left out of an optimised build, counter and all.
    gCounting = true;
    void* volatile probe = ::operator new(sizeof(int));
    gCounting = false;
    ::operator delete(probe);
    ASSERT_EQ(gAllocations.exchange(0), 1);

    auto* screen = new Jorl::MemoryImage();
    screen->CreateEmpty(1024, 768);
    {
        Jorl::Graphics g(screen);
        // One frame first: images build their drawing forms on first use.
        root.Update();
        root.Draw(&g);

        gCounting = true;
        for (int frame = 0; frame < 300; ++frame) {
            root.Update();
            root.Draw(&g);
        }
        gCounting = false;
    }
    EXPECT_EQ(gAllocations.load(), 0);
    delete screen;
    for (Jorl::MemoryImage* image : images)
        delete image;
}

} // namespace
