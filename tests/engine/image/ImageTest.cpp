/*
 * Tests for the base Image class: a new image's size, cels and animation, how its outline and span
 * drawing turn into FillRect calls, and how copying treats the file path and the cel animation.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/image/Image.h"

using Jorl::Color;
using Jorl::Image;
using Jorl::Rect;

namespace {

// Records the fills the base class's outline and span operations make.
class RecordingImage : public Image {
public:
    // Each rectangle FillRect receives, in call order; colour and mode are not kept.
    std::vector<Rect> mFills;
    void FillRect(const Rect& rect, const Color&, int) override { mFills.push_back(rect); }
};

} // namespace

TEST(Image, NewImageIsEmptyWithOneCel)
{
    Image image;
    EXPECT_EQ(image.GetWidth(), 0);
    EXPECT_EQ(image.GetHeight(), 0);
    EXPECT_EQ(image.mCelRows, 1);
    EXPECT_EQ(image.mCelColumns, 1);
    EXPECT_EQ(image.mAnimation, nullptr);
    for (int t : {0, 1, 1000})
        EXPECT_EQ(image.CelAtTime(t), 0);
    EXPECT_FALSE(image.FillPolygonHardware(nullptr, 0, nullptr, Color(), 0, 0, 0));
}

// The outline covers one pixel past the far edges: for 5 x 3 at (10, 20), top and bottom rows are
// 6 wide at y 20 and 23, and the sides fill rows 21 to 22 at x 10 and 15.
TEST(Image, DrawRectOutlinesWithFourFillsIncludingFarEdges)
{
    RecordingImage image;
    image.DrawRect(Rect(10, 20, 5, 3), Color(1, 2, 3), Jorl::DRAWMODE_NORMAL);
    EXPECT_EQ(image.mFills, (std::vector<Rect>{Rect(10, 20, 6, 1), Rect(10, 23, 6, 1), Rect(10, 21, 1, 2),
                                               Rect(15, 21, 1, 2)}));
}

TEST(Image, FillSpansFillsOneRowPerSpanInOrder)
{
    RecordingImage image;
    // As the expected rects show, each span is row, start column, width.
    const Jorl::Span spans[] = {{4, 1, 7}, {2, 9, 3}};
    image.FillSpans(spans, 2, Color(), Jorl::DRAWMODE_ADDITIVE);
    EXPECT_EQ(image.mFills, (std::vector<Rect>{Rect(1, 4, 7, 1), Rect(9, 2, 3, 1)}));
}

TEST(Image, CopyDeepCopiesAnimationAndDropsPath)
{
    Image first;
    first.mFilePath = "pics/door.png";
    first.mWidth = 40;
    first.mHeight = 20;
    first.mCelColumns = 4;
    first.mAnimation = std::make_unique<Jorl::CelAnimation>();
    first.mAnimation->mKind = Jorl::CelAnimation::KIND_LOOP;
    first.mAnimation->mFrameDelay = 10;
    first.mAnimation->Build(4, 0, 0);

    Image copy(first);
    EXPECT_TRUE(copy.mFilePath.empty());
    EXPECT_EQ(copy.mWidth, 40);
    EXPECT_EQ(copy.mCelColumns, 4);
    ASSERT_NE(copy.mAnimation, nullptr);
    EXPECT_NE(copy.mAnimation.get(), first.mAnimation.get());
    // With a delay of 10 per cel, time 15 lies in the second cel.
    EXPECT_EQ(copy.CelAtTime(15), 1);
    copy.mAnimation->mFrameDelay = 1;
    // Rebuilding the copy's animation with delay 1 must leave the original's total at 40 (4 cels x
    // 10), which shows the two do not share it.
    copy.mAnimation->Build(4, 0, 0);
    EXPECT_EQ(first.CelAtTime(15), 1);
    EXPECT_EQ(first.mAnimation->mTotal, 40);
}

TEST(Image, CopyCelsAndAnimationReplacesOrDropsAnimation)
{
    Image source;
    source.mCelRows = 2;
    source.mCelColumns = 3;
    source.mAnimation = std::make_unique<Jorl::CelAnimation>();
    source.mAnimation->Build(6, 0, 0);

    Image target;
    target.CopyCelsAndAnimation(source);
    EXPECT_EQ(target.mCelRows, 2);
    EXPECT_EQ(target.mCelColumns, 3);
    ASSERT_NE(target.mAnimation, nullptr);
    EXPECT_NE(target.mAnimation.get(), source.mAnimation.get());

    // A source without animation clears the target's animation and brings its cel rows back to 1.
    Image plain;
    target.CopyCelsAndAnimation(plain);
    EXPECT_EQ(target.mAnimation, nullptr);
    EXPECT_EQ(target.mCelRows, 1);

    source.CopyCelsAndAnimation(source); // itself: keeps its animation
    EXPECT_NE(source.mAnimation, nullptr);
}
