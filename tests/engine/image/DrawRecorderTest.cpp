// The recorder between a frame's drawing and the screen: every call reaches
// the target as made; over a whole opaque frame, a frame that repeats it
// draws nothing and one that differs draws where it differs (a picture
// whose content changed counts), ending as if drawn whole; pictures about
// to go or change get their held calls drawn first.
#include "GraphicsFixtures.h"

#include "engine/image/DrawRecorder.h"
#include "engine/image/MemoryImage.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace Jorl;
using GraphicsTest::Log;
using GraphicsTest::RecordingImage;
using GraphicsTest::SourceImage;

constexpr int kWidth = 64, kHeight = 48;

// Draws one frame through the recorder; whether anything reached the target.
bool Frame(DrawRecorder& recorder, Image* target, const std::function<void(Image&)>& draw)
{
    recorder.BeginFrame(target);
    draw(recorder);
    return recorder.EndFrame();
}

// The first pixel where the two differ is named.
void ExpectSamePixels(MemoryImage& drawn, MemoryImage& expected)
{
    const uint32_t* a = drawn.GetPixels();
    const uint32_t* b = expected.GetPixels();
    ASSERT_TRUE(a && b);
    for (int i = 0; i < kWidth * kHeight; ++i)
        if (a[i] != b[i]) {
            ADD_FAILURE() << "pixel " << i % kWidth << "," << i / kWidth << ": " << std::hex << a[i] << " drawn, "
                          << b[i] << " whole";
            return;
        }
}

void OpaqueFrame(Image& into, Image* picture, int x)
{
    into.FillRect(Rect(0, 0, kWidth, kHeight), Color(10, 20, 30), DRAWMODE_NORMAL);
    into.BlitImage(picture, x, 4, Rect(0, 0, 8, 8), WhiteColor, DRAWMODE_NORMAL);
}

TEST(DrawRecorderTest, EveryCallReachesTheTargetAsMade)
{
    SourceImage picture(16, 16, "picture");
    const Span spans[2] = {{3, 1, 4}, {4, 2, 5}};
    const uint8_t coverage[64] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    Matrix3x3 matrix;
    matrix.Scale(2.0f, 0.5f);
    const TriVertex triangles[1][3] = {{{0, 0, 0, 0, 0xFF000000u}, {5, 0, 1, 0, 0}, {0, 5, 0, 1, 0}}};
    const Rect clip(1, 2, 30, 20);
    const Color tint(200, 100, 50, 128);
    auto draw = [&](Image& into) {
        into.FillRect(Rect(1, 2, 3, 4), tint, DRAWMODE_ADDITIVE);
        into.DrawRect(Rect(2, 3, 4, 5), tint, DRAWMODE_NORMAL);
        into.ClearRect(Rect(3, 4, 5, 6));
        into.DrawLine(0.5, 1.25, 9.75, 3.0, tint, DRAWMODE_NORMAL);
        into.DrawLineAntiAliased(1.5, 2.25, 8.75, 4.0, tint, DRAWMODE_ADDITIVE);
        into.FillSpans(spans, 2, tint, DRAWMODE_NORMAL);
        into.FillSpansWithCoverage(spans, 2, tint, DRAWMODE_NORMAL, coverage, 0, 3, 8);
        into.BlitImage(&picture, 5, 6, Rect(1, 1, 4, 4), tint, DRAWMODE_NORMAL);
        into.BlitImageAtFloat(&picture, 5.5f, 6.25f, Rect(0, 0, 8, 8), clip, WhiteColor, DRAWMODE_ADDITIVE);
        into.BlitImageRotated(&picture, 7.5f, 8.5f, Rect(0, 0, 16, 16), clip, tint, DRAWMODE_NORMAL, 0.75, 8.0f,
                              8.0f);
        into.BlitImageStretched(&picture, Rect(0, 0, 32, 16), Rect(0, 0, 16, 16), clip, WhiteColor,
                                DRAWMODE_NORMAL, true);
        into.BlitImageMatrix(&picture, 20.0f, 10.0f, matrix, clip, tint, DRAWMODE_NORMAL, Rect(0, 0, 16, 16), true);
        into.BlitTexturedTriangles(&picture, triangles, 1, clip, tint, DRAWMODE_ADDITIVE, 1.5f, 2.5f, false);
        into.BlitImageMirrored(&picture, 9, 10, Rect(2, 2, 6, 6), WhiteColor, DRAWMODE_NORMAL);
        into.BlitImageStretchedMirrored(&picture, Rect(4, 4, 8, 24), Rect(0, 0, 16, 16), clip, tint,
                                        DRAWMODE_NORMAL, false);
    };
    RecordingImage direct(kWidth, kHeight);
    draw(direct);
    RecordingImage target(kWidth, kHeight);
    DrawRecorder recorder;
    EXPECT_TRUE(Frame(recorder, &target, draw));
    EXPECT_EQ(target.mLog, direct.mLog);
    EXPECT_EQ(recorder.mWidth, kWidth);
    EXPECT_EQ(recorder.mHeight, kHeight);
    EXPECT_TRUE(picture.mUsedAsSource);
}

TEST(DrawRecorderTest, PolygonsAreFilledByTheTargetOnlyWhenItIsThe3DDrawTarget)
{
    RecordingImage target(kWidth, kHeight);
    target.mFilePath = "device";
    const Point points[3] = {{0, 0}, {10, 0}, {0, 10}};
    DrawRecorder recorder;
    const DrawTargetTest device = [](const Image* image) { return image->mFilePath == "device"; };
    for (bool threeD : {false, true}) {
        SetDrawTargetTest(threeD ? device : nullptr);
        target.mLog.clear();
        recorder.BeginFrame(&target);
        Graphics g(&recorder);
        EXPECT_EQ(g.m3D, threeD) << "the context sees the target";
        EXPECT_EQ(recorder.FillPolygonHardware(points, 3, nullptr, Color(1, 2, 3), DRAWMODE_NORMAL, 4, 5), threeD);
        recorder.EndFrame();
        EXPECT_EQ(target.mLog.size(), threeD ? 1u : 0u);
    }
    SetDrawTargetTest(nullptr);
}

TEST(DrawRecorderTest, AFrameOverAWholeOpaqueFrameDrawsOnlyWhatChanged)
{
    SourceImage picture(8, 8, "picture");
    RecordingImage target(kWidth, kHeight);
    DrawRecorder recorder;
    auto frame = [&](int x) { return Frame(recorder, &target, [&](Image& into) { OpaqueFrame(into, &picture, x); }); };

    EXPECT_TRUE(frame(5));
    ASSERT_EQ(target.mLog.size(), 2u) << "the first frame is drawn whole";
    EXPECT_FALSE(frame(5)) << "the same again: nothing";
    EXPECT_FALSE(frame(5));
    EXPECT_EQ(target.mLog.size(), 2u);
    EXPECT_TRUE(recorder.LastFrameHeldBack());

    // The picture moves by a pixel: the frame is drawn where it was and is,
    // every call cut to that (the target cannot clip itself).
    EXPECT_TRUE(frame(6));
    EXPECT_TRUE(recorder.LastFrameDrawnInPart());
    EXPECT_EQ(recorder.LastFrameArea(), Rect(5, 4, 9, 8));
    const Log moved(target.mLog.begin() + 2, target.mLog.end());
    EXPECT_EQ(moved, (Log{"FillRect [5,4,9,8] (10,20,30,255) 0", "Blit picture 6 4 [0,0,8,8] (255,255,255,255) 0"}));
    EXPECT_FALSE(frame(6));

    // A frame with fewer calls: drawn where the dropped one drew.
    target.mLog.clear();
    EXPECT_TRUE(Frame(recorder, &target, [&](Image& into) {
        into.FillRect(Rect(0, 0, kWidth, kHeight), Color(10, 20, 30), DRAWMODE_NORMAL);
    }));
    EXPECT_EQ(target.mLog, Log{"FillRect [6,4,8,8] (10,20,30,255) 0"});
    // A new first call leaves nothing of the old frame: drawn whole.
    target.mLog.clear();
    EXPECT_TRUE(Frame(recorder, &target, [&](Image& into) {
        into.FillRect(Rect(0, 0, kWidth, kHeight), Color(1, 2, 3), DRAWMODE_NORMAL);
    }));
    EXPECT_EQ(target.mLog, Log{"FillRect [0,0,64,48] (1,2,3,255) 0"});
    EXPECT_FALSE(recorder.LastFrameDrawnInPart());
}

TEST(DrawRecorderTest, AFrameThatLeavesPartOfTheOldPictureIsAlwaysDrawn)
{
    SourceImage picture(8, 8, "picture");
    struct Case {
        const char* name;
        Rect fill;
        Color color;
        int mode;
    } cases[] = {
        {"a part of the target", Rect(0, 0, kWidth - 1, kHeight), Color(1, 2, 3), DRAWMODE_NORMAL},
        {"a translucent fill", Rect(0, 0, kWidth, kHeight), Color(1, 2, 3, 254), DRAWMODE_NORMAL},
        {"an additive fill", Rect(0, 0, kWidth, kHeight), Color(1, 2, 3), DRAWMODE_ADDITIVE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingImage target(kWidth, kHeight);
        DrawRecorder recorder;
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(Frame(recorder, &target, [&](Image& into) {
                into.FillRect(c.fill, c.color, c.mode);
                into.BlitImage(&picture, 1, 1, Rect(0, 0, 8, 8), WhiteColor, DRAWMODE_NORMAL);
            }));
        EXPECT_EQ(target.mLog.size(), 8u);
    }
}

TEST(DrawRecorderTest, ANewPictureOrTargetOrAnInvalidatedTargetIsDrawn)
{
    MemoryImage picture;
    picture.CreateEmpty(8, 8);
    RecordingImage target(kWidth, kHeight);
    RecordingImage other(kWidth, kHeight);
    DrawRecorder recorder;
    auto frame = [&](Image* into) { return Frame(recorder, into, [&](Image& i) { OpaqueFrame(i, &picture, 5); }); };
    const std::function<void()> changes[] = {
        [&] { picture.MarkBitsChanged(); },
        [&] { picture.mTextureFlags = MemoryImage::TEXTURE_A8R8G8B8; },
        [&] { recorder.Invalidate(); },
    };
    for (const auto& change : changes) {
        frame(&target);
        frame(&target);
        EXPECT_FALSE(frame(&target));
        change();
        EXPECT_TRUE(frame(&target));
    }
    frame(&target);
    EXPECT_FALSE(frame(&target));
    EXPECT_TRUE(frame(&other)) << "another target holds another picture";
}

TEST(DrawRecorderTest, AHeldPictureIsDrawnBeforeItChangesOrGoes)
{
    RecordingImage target(kWidth, kHeight);
    DrawRecorder recorder;
    auto picture = std::make_unique<MemoryImage>();
    picture->CreateEmpty(8, 8);
    picture->mFilePath = "picture";
    for (int i = 0; i < 2; ++i)
        Frame(recorder, &target, [&](Image& into) { OpaqueFrame(into, picture.get(), 5); });
    const size_t drawn = target.mLog.size();

    // Drawn into while its frame is held: the frame is drawn first.
    recorder.BeginFrame(&target);
    OpaqueFrame(recorder, picture.get(), 5);
    EXPECT_EQ(target.mLog.size(), drawn);
    {
        Graphics g(picture.get());
        EXPECT_EQ(target.mLog.size(), drawn + 2);
        g.FillRect(0, 0, 2, 2);
    }
    EXPECT_TRUE(recorder.EndFrame());

    for (int i = 0; i < 2; ++i)
        Frame(recorder, &target, [&](Image& into) { OpaqueFrame(into, picture.get(), 5); });
    const size_t before = target.mLog.size();
    recorder.BeginFrame(&target);
    OpaqueFrame(recorder, picture.get(), 5);
    // Deleted while held: drawn while it still exists (the log names it).
    picture.reset();
    ASSERT_EQ(target.mLog.size(), before + 2);
    EXPECT_NE(target.mLog.back().find("picture"), std::string::npos) << target.mLog.back();
    EXPECT_TRUE(recorder.EndFrame());
}

// A scene of moving, turning, stretched and blended pictures over a
// background, drawn frame after frame through the recorder: drawn only
// where it changed (call by call cut to the changed parts, as a memory
// image cannot clip itself), each frame ends as the frame drawn whole does.
TEST(DrawRecorderTest, AFrameDrawnWhereItChangedEndsAsTheWholeFrame)
{
    auto picture = [](int w, int h, uint32_t seed) {
        auto image = std::make_unique<MemoryImage>();
        std::vector<uint32_t> pixels(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels[size_t(y * w + x)] = uint32_t((x * 7 + y * 13 + seed) & 0xFF) << 24 |
                                            uint32_t(x * 255 / w) << 16 | uint32_t(y * 255 / h) << 8 | seed;
        image->AssignPixels(pixels.data(), w, h, true);
        return image;
    };
    auto back = picture(kWidth, kHeight, 40);
    auto sprite = picture(12, 10, 90);
    auto glow = picture(20, 20, 200);
    const Span spans[2] = {{30, 5, 20}, {31, 6, 18}};
    uint8_t coverage[64 * 48];
    for (size_t i = 0; i < sizeof coverage; ++i)
        coverage[i] = uint8_t(i * 29);
    auto scene = [&](Image& into, int frame) {
        into.FillRect(Rect(0, 0, kWidth, kHeight), Color(5, 6, 7), DRAWMODE_NORMAL);
        into.BlitImage(back.get(), 0, 0, Rect(0, 0, kWidth, kHeight), WhiteColor, DRAWMODE_NORMAL);
        // A sprite that moves for a while, then stops.
        const int x = std::min(frame, 6) * 3;
        into.BlitImage(sprite.get(), x, 8, Rect(0, 0, 12, 10), WhiteColor, DRAWMODE_NORMAL);
        into.BlitImageMirrored(sprite.get(), 40 - x, 30, Rect(2, 0, 10, 10), Color(255, 255, 255, 160),
                               DRAWMODE_NORMAL);
        // A glow that pulses, added.
        into.BlitImage(glow.get(), 36, 2, Rect(0, 0, 20, 20), Color(255, 255, 255, 60 + (frame % 3) * 60),
                       DRAWMODE_ADDITIVE);
        into.BlitImageRotated(sprite.get(), 20.5f, 20.25f, Rect(0, 0, 12, 10), Rect(0, 0, kWidth, kHeight),
                              WhiteColor, DRAWMODE_NORMAL, 0.3 * (frame % 4), 6.0f, 5.0f);
        into.BlitImageStretched(glow.get(), Rect(2, 26, 30 + frame % 2, 14), Rect(0, 0, 20, 20),
                                Rect(0, 0, kWidth, kHeight), WhiteColor, DRAWMODE_NORMAL, false);
        into.FillSpansWithCoverage(spans, 2, Color(250, 0, 100), DRAWMODE_NORMAL, coverage, 0, 0, 64);
        if (frame % 5 == 4)
            into.FillRect(Rect(50, 40, 6, 4), Color(0, 255, 0, 128), DRAWMODE_NORMAL);
    };
    MemoryImage target;
    target.CreateEmpty(kWidth, kHeight);
    DrawRecorder recorder;
    int inPart = 0;
    for (int frame = 0; frame < 20; ++frame) {
        SCOPED_TRACE(frame);
        recorder.BeginFrame(&target);
        scene(recorder, frame);
        recorder.EndFrame();
        inPart += recorder.LastFrameDrawnInPart();
        MemoryImage whole;
        whole.CreateEmpty(kWidth, kHeight);
        scene(whole, frame);
        ASSERT_EQ(std::vector<uint32_t>(target.GetPixels(), target.GetPixels() + kWidth * kHeight),
                  std::vector<uint32_t>(whole.GetPixels(), whole.GetPixels() + kWidth * kHeight));
    }
    EXPECT_GT(inPart, 10);
}

// One opaque frame after another: the second, drawn only where the calls
// differ, must leave the target as the second drawn whole does. Each case
// is a change the recorder once got wrong.
TEST(DrawRecorderTest, AChangedFrameEndsAsTheWholeFrameWhateverChanged)
{
    auto picture = [](int w, int h) {
        auto image = std::make_unique<MemoryImage>();
        std::vector<uint32_t> pixels(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels[size_t(y * w + x)] =
                    0xFF000000u | uint32_t(x * 255 / w) << 16 | uint32_t(y * 255 / h) << 8 | 90u;
        image->AssignPixels(pixels.data(), w, h, true);
        return image;
    };
    auto rail = picture(6, 12);
    const Rect screen(0, 0, kWidth, kHeight);
    using Draw = std::function<void(Image&)>;
    struct Case {
        const char* name;
        Draw before;
        Draw after;
    };
    const Draw nothing = [](Image&) {};
    auto stretched = [&](Rect dest, Color color = WhiteColor) {
        return [&, dest, color](Image& into) {
            into.BlitImageStretched(rail.get(), dest, Rect(0, 0, 6, 12), screen, color, DRAWMODE_NORMAL, true);
        };
    };
    auto mirrored = [&](Rect dest, Color color = WhiteColor) {
        return [&, dest, color](Image& into) {
            into.BlitImageStretchedMirrored(rail.get(), dest, Rect(0, 0, 6, 12), screen, color, DRAWMODE_NORMAL,
                                            false);
        };
    };
    // A picture drawn the same in both frames, with a small square beside
    // it that moves by a pixel: the changed part cuts the picture.
    auto tile = picture(24, 20);
    auto under = [&](const Draw& draw, int x, int y) {
        return [&, draw, x, y](Image& into) {
            draw(into);
            into.FillRect(Rect(x, y, 5, 5), Color(200, 0, 0), DRAWMODE_NORMAL);
        };
    };
    auto changeOver = [&](const Draw& draw, int x = 20, int step = 1) {
        return std::make_pair(under(draw, x, 14), under(draw, x + step, 14));
    };
    const std::pair<Draw, Draw> changes[] = {
        changeOver([&](Image& i) {
            i.BlitImageStretched(rail.get(), Rect(8, 6, 40, 30), Rect(0, 0, 6, 12), screen, WhiteColor,
                                 DRAWMODE_NORMAL, false);
        }),
        changeOver([&](Image& i) {
            i.BlitImageStretched(rail.get(), Rect(8, 6, 40, 30), Rect(0, 0, 6, 12), screen, WhiteColor,
                                 DRAWMODE_NORMAL, true);
        }),
        changeOver([&](Image& i) {
            i.BlitImageAtFloat(tile.get(), 10.5f, 6.5f, Rect(0, 0, 24, 20), screen, WhiteColor, DRAWMODE_NORMAL);
        }, 9, -1),
        changeOver([&](Image& i) {
            i.BlitImageRotated(tile.get(), 10.5f, 6.25f, Rect(0, 0, 24, 20), screen, WhiteColor, DRAWMODE_NORMAL,
                               0.4, 12.0f, 10.0f);
        }),
    };
    const Case cases[] = {
        // A negative size draws the picture flipped on the far side of the
        // corner given (a frame's right and bottom rails).
        {"a mirrored rail goes", stretched(Rect(40, 4, -6, 30)), nothing},
        {"a flipped rail moves", stretched(Rect(10, 40, 30, -6)), stretched(Rect(12, 30, 30, -6))},
        {"a turned stretch fades", mirrored(Rect(50, 20, -8, -20)),
         mirrored(Rect(50, 20, -8, -20), Color(255, 255, 255, 100))},
        // A stretch does not draw the same pixels inside a smaller clip: it
        // is not cut. A picture at a fraction, turned or not, is cut, and
        // keeps its last column and the places its pixels sample.
        {"a change over a smooth stretch", changes[0].first, changes[0].second},
        {"a change over a quick stretch", changes[1].first, changes[1].second},
        {"a change over a picture at a fraction", changes[2].first, changes[2].second},
        {"a change over a turned picture", changes[3].first, changes[3].second},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto frame = [&](const Draw& draw) {
            return [&](Image& into) {
                into.FillRect(screen, Color(20, 30, 40), DRAWMODE_NORMAL);
                draw(into);
            };
        };
        MemoryImage target;
        target.CreateEmpty(kWidth, kHeight);
        DrawRecorder recorder;
        Frame(recorder, &target, frame(c.before));
        Frame(recorder, &target, frame(c.before));
        Frame(recorder, &target, frame(c.after));
        EXPECT_TRUE(recorder.LastFrameDrawnInPart());
        MemoryImage whole;
        whole.CreateEmpty(kWidth, kHeight);
        frame(c.after)(whole);
        ExpectSamePixels(target, whole);
    }
}

TEST(DrawRecorderTest, CoverageSpansDrawAsTheyWouldDirectly)
{
    // The coverage laid out with a stride and origin of its own; only the
    // bytes under the spans count.
    const Span spans[3] = {{5, 2, 6}, {6, 4, 3}, {9, 0, 10}};
    std::vector<uint8_t> coverage(20 * 12);
    for (size_t i = 0; i < coverage.size(); ++i)
        coverage[i] = uint8_t(i * 37);
    auto draw = [&](Image& into) {
        into.FillRect(Rect(0, 0, kWidth, kHeight), Color(0, 0, 0), DRAWMODE_NORMAL);
        into.FillSpansWithCoverage(spans, 3, Color(250, 128, 30), DRAWMODE_NORMAL, coverage.data(), -3, 1, 20);
    };
    MemoryImage direct;
    direct.CreateEmpty(kWidth, kHeight);
    draw(direct);
    MemoryImage target;
    target.CreateEmpty(kWidth, kHeight);
    DrawRecorder recorder;
    EXPECT_TRUE(Frame(recorder, &target, draw));
    EXPECT_EQ(std::vector<uint32_t>(target.GetPixels(), target.GetPixels() + kWidth * kHeight),
              std::vector<uint32_t>(direct.GetPixels(), direct.GetPixels() + kWidth * kHeight));
}

} // namespace
