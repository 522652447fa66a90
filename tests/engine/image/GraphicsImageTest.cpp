// The drawing context's image operations: which destination operation each
// call reaches and with exactly which values.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/image/Graphics.h"
#include "engine/util/LazyTransform.h"
#include "engine/util/Matrix3x3.h"
#include "tests/engine/image/GraphicsFixtures.h"

using namespace GraphicsTest;
using Jorl::Color;
using Jorl::Graphics;
using Jorl::LazyTransform;
using Jorl::Rect;
using ::testing::ElementsAreArray;

namespace {

// The sources every case may draw.
struct Sources {
    // Each size serves particular cases. wide is 12 across, so Rect(5,0,10,10) ends at 15 and
    // overruns it. src20 leaves room for the mirrored clipping cases, and s75 has odd sides for
    // the rotation centre.
    SourceImage src{10, 10, "src"};
    SourceImage wide{12, 10, "wide"};
    SourceImage src20{20, 10, "src20"};
    SourceImage s75{7, 5, "s75"};
    SourceImage sheet{40, 20, "sheet"};

    // Turns sheet into 4 columns by 2 rows of 10 x 10 cels (40 / 4, 20 / 2). Its looping animation
    // uses frame delay 10 and is built with 8, matching the 4 x 2 cels; the cel and animation
    // cases depend on these numbers.
    Sources()
    {
        sheet.mCelColumns = 4;
        sheet.mCelRows = 2;
        sheet.mAnimation = std::make_unique<Jorl::CelAnimation>();
        sheet.mAnimation->mKind = Jorl::CelAnimation::KIND_LOOP;
        sheet.mAnimation->mFrameDelay = 10;
        sheet.mAnimation->Build(8, 0, 0);
    }
};

// what labels a failure, act drives a fresh context, and calls lists the expected log lines in
// order. An empty list means the destination must receive no call at all.
struct Case {
    const char* what;
    std::function<void(Graphics&, Sources&)> act;
    std::vector<std::string> calls;
};

// The tail every untinted call carries on a 100 x 100 destination.
const std::string kClip = "clip[0,0,100,100]";
// Untinted calls carry opaque white and draw mode 0. Together with kClip, which is the whole 100 x
// 100 destination when no clip is set, this forms the tail of most expected lines; tinted cases
// spell out their own.
const std::string kWhite = "(255,255,255,255) 0";

// Each case gets its own destination, sources and context, so translation, scale, clip or tint set
// by one case never leaks into the next. EXPECT_THAT keeps going after a mismatch and tags the
// failure with the case's what text.
void RunCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        RecordingImage dest(100, 100);
        Sources sources;
        Graphics g(&dest);
        c.act(g, sources);
        EXPECT_THAT(dest.mLog, ElementsAreArray(c.calls)) << c.what;
    }
}

// Answers yes for the one image it is pointed at.
const Jorl::Image* gThreeDTarget = nullptr;
// Installed through SetDrawTargetTest. While gThreeDTarget is null it matches no real image, so it
// has an effect only once a test points gThreeDTarget at its destination.
bool IsTestTarget(const Jorl::Image* image)
{
    return image == gThreeDTarget;
}

} // namespace

// The 10 x 10 src at (-3,-4) loses 3 columns and 4 rows, so it blits at (0,0) from source (3,4)
// with 7 x 6 left; at (95,50), only 5 of its 10 columns fit before x 100. A part that overruns the
// source's right or bottom edge is dropped whole, while a negative source origin is cut:
// Rect(-2,-3,6,6) at (10,10) skips 2 columns and 3 rows, landing at (12,13) with 4 x 3 left.
TEST(GraphicsImage, WholeAndPartialImages)
{
    // With the clip starting at x 12, the part drawn at x 10 loses 2 columns, so source x 1
    // becomes 3 and width 6 becomes 4. In the half-pixel case, 0.5 plus -1 gives -0.5, which
    // becomes 0 rather than -1, so the position is truncated toward zero, not floored.
    RunCases({
        {"clipped at the top left", [](Graphics& g, Sources& s) { g.DrawImage(&s.src, -3, -4); },
         {"Blit src 0 0 [3,4,7,6] " + kWhite}},
        {"clipped at the right", [](Graphics& g, Sources& s) { g.DrawImage(&s.src, 95, 50); },
         {"Blit src 95 50 [0,0,5,10] " + kWhite}},
        {"only touching the clip draws nothing", [](Graphics& g, Sources& s) { g.DrawImage(&s.src, 100, 0); }, {}},
        {"translated", [](Graphics& g, Sources& s) { g.Translate(20, 30); g.DrawImage(&s.src, 1, 2); },
         {"Blit src 21 32 [0,0,10,10] " + kWhite}},
        {"a part reaching past the source's right edge draws nothing",
         [](Graphics& g, Sources& s) { g.DrawImagePart(&s.wide, 0, 0, Rect(5, 0, 10, 10)); }, {}},
        {"a part reaching past the source's bottom edge draws nothing",
         [](Graphics& g, Sources& s) { g.DrawImagePart(&s.src, 0, 0, Rect(0, 1, 10, 10)); }, {}},
        {"a part clipped by the clip rectangle",
         [](Graphics& g, Sources& s) { g.IntersectClipRect(12, 0, 50, 50); g.DrawImagePart(&s.src, 10, 5, Rect(1, 2, 6, 6)); },
         {"Blit src 12 5 [3,2,4,6] " + kWhite}},
        {"negative source origins are cut off, not read",
         [](Graphics& g, Sources& s) { g.DrawImagePart(&s.src, 10, 10, Rect(-2, -3, 6, 6)); },
         {"Blit src 12 13 [0,0,4,3] " + kWhite}},
        {"a part wholly left of the source draws nothing",
         [](Graphics& g, Sources& s) { g.DrawImagePart(&s.src, 0, 0, Rect(-10, 0, 5, 5)); }, {}},
        {"an empty part draws nothing", [](Graphics& g, Sources& s) { g.DrawImagePart(&s.src, 0, 0, Rect(2, 2, 0, 5)); },
         {}},
        {"half-pixel translation truncates toward zero",
         [](Graphics& g, Sources& s) { g.mTranslationX = 0.5f; g.DrawImagePart(&s.src, -1, 0, Rect(2, 2, 4, 4)); },
         {"Blit src 0 0 [2,2,4,4] " + kWhite}},
        {"untinted images ignore the colour",
         [](Graphics& g, Sources& s) { g.SetColor(Color(1, 2, 3, 4)); g.DrawImage(&s.src, 0, 0); },
         {"Blit src 0 0 [0,0,10,10] " + kWhite}},
        {"tinted images take the colour and the draw mode",
         [](Graphics& g, Sources& s) {
             // Once tinting is on, alpha 0 is passed through untouched, and the additive mode
             // shows up as 1 in the log line.
             g.SetColor(Color(1, 2, 3, 0));
             g.SetTintImages(true);
             g.SetDrawMode(Jorl::DRAWMODE_ADDITIVE);
             g.DrawImage(&s.src, 0, 0);
         },
         {"Blit src 0 0 [0,0,10,10] (1,2,3,0) 1"}},
        {"a null image draws nothing",
         [](Graphics& g, Sources&) {
             // Every one of these entry points must return before reaching the destination when
             // given a null image, so the whole block expects an empty log.
             g.DrawImage(nullptr, 0, 0);
             g.DrawImagePart(nullptr, 0, 0, Rect(0, 0, 1, 1));
             g.DrawImageStretched(nullptr, 0, 0, 5, 5);
             g.DrawImageAtFloat(nullptr, 0, 0);
             g.DrawImageRotated(nullptr, 0, 0, 1.0);
             g.DrawImageBox(Rect(0, 0, 50, 50), nullptr);
             g.DrawImageAnim(nullptr, 0, 0, 5);
         },
         {}},
    });
}

// At scale 2 from origin (0,0), a part drawn at (3,3) lands at (6,6) as a 20 x 20 stretch; at 1.5,
// the corner 4.5 becomes 4 and the size becomes 15. With x scale -0.5, the part drawn at -100 ends
// at 50 and spans 5 pixels to its left, so it goes out as a mirrored stretch at 45. A negative
// source origin at scale 2 keeps source columns 0 to 4 and places them at x 10, twice the 5
// skipped columns.
TEST(GraphicsImage, ScaledParts)
{
    // With y scale -1, the part drawn at y -20 covers 10 to 20. The matrix draw is positioned at
    // its centre (5,15) with the y row negated, and it is logged with smoothing on even though
    // SetSmoothFiltering is never called.
    RunCases({
        {"scale 2 stretches into the scaled rectangle",
         [](Graphics& g, Sources& s) { g.SetScale(2, 2, 0, 0); g.DrawImagePart(&s.src, 3, 3, Rect(0, 0, 10, 10)); },
         {"Stretch src [6,6,20,20] [0,0,10,10] " + kClip + " " + kWhite + " quick 0"}},
        {"scale 1.5 rounds the corner down and the size up",
         [](Graphics& g, Sources& s) { g.SetScale(1.5f, 1.5f, 0, 0); g.DrawImagePart(&s.src, 3, 3, Rect(0, 0, 10, 10)); },
         {"Stretch src [4,4,15,15] [0,0,10,10] " + kClip + " " + kWhite + " quick 0"}},
        {"the whole image goes through the part while scaled",
         [](Graphics& g, Sources& s) { g.SetScale(2, 2, 0, 0); g.SetQuickStretch(true); g.DrawImage(&s.src, 3, 3); },
         {"Stretch src [6,6,20,20] [0,0,10,10] " + kClip + " " + kWhite + " quick 1"}},
        {"the scale origin is fixed where it was set",
         [](Graphics& g, Sources& s) {
             // The scale origin 5 becomes 15 after the translation. The part's x 0 translates to
             // 10, which is 5 left of that origin and doubles to 10 left of it, giving x 5.
             g.Translate(10, 0);
             g.SetScale(2, 2, 5, 0); // origin (15, 0)
             g.DrawImagePart(&s.src, 0, 0, Rect(0, 0, 10, 10));
         },
         {"Stretch src [5,0,20,20] [0,0,10,10] " + kClip + " " + kWhite + " quick 0"}},
        {"a negative x scale is a mirrored stretch",
         [](Graphics& g, Sources& s) { g.SetScale(-0.5f, 1, 0, 0); g.DrawImagePart(&s.src, -100, 0, Rect(0, 0, 10, 10)); },
         {"StretchMirrored src [45,0,5,10] [0,0,10,10] " + kClip + " " + kWhite + " quick 0"}},
        {"a negative y scale flips through the matrix draw",
         [](Graphics& g, Sources& s) { g.SetScale(1, -1, 0, 0); g.DrawImagePart(&s.src, 0, -20, Rect(0, 0, 10, 10)); },
         {"Matrix src 5 15 {1 0 0; 0 -1 0} " + kClip + " " + kWhite + " [0,0,10,10] smooth 1"}},
        {"a zero scale draws nothing",
         [](Graphics& g, Sources& s) { g.SetScale(0, 1, 0, 0); g.DrawImage(&s.src, 0, 0); }, {}},
        {"a scaled part with a negative origin keeps its visible pixels in place",
         [](Graphics& g, Sources& s) { g.SetScale(2, 2, 0, 0); g.DrawImagePart(&s.src, 0, 0, Rect(-5, 0, 10, 10)); },
         {"Stretch src [10,0,10,20] [0,0,5,10] " + kClip + " " + kWhite + " quick 0"}},
    });
}

// src20 at x 90 loses its 10 rightmost destination columns, which mirror to source columns 0 to 9,
// so the source starts at 10. At x -5, the 5 columns lost on the left mirror to the source's
// right, leaving width 15 from 0. Rect(-5,-2,20,10) loses 2 rows at the top, moving y to 2 with 8
// rows, and its 5 negative columns are cut on the destination's right.
TEST(GraphicsImage, MirroredAndStretched)
{
    // The tail shared by every stretch in this test: untinted white, mode 0 and quick stretching
    // off.
    const std::string q0 = " " + kWhite + " quick 0";
    RunCases({
        {"what the clip cuts on the right is skipped at the source's left",
         [](Graphics& g, Sources& s) { g.DrawImageMirror(&s.src20, 90, 0, Rect(0, 0, 20, 10)); },
         {"BlitMirrored src20 90 0 [10,0,10,10] " + kWhite}},
        {"what the clip cuts on the left is skipped at the source's right",
         [](Graphics& g, Sources& s) { g.DrawImageMirror(&s.src20, -5, 0, Rect(0, 0, 20, 10)); },
         {"BlitMirrored src20 0 0 [0,0,15,10] " + kWhite}},
        {"a negative source origin is cut off on the destination's right",
         [](Graphics& g, Sources& s) { g.DrawImageMirror(&s.src20, 0, 0, Rect(-5, -2, 20, 10)); },
         {"BlitMirrored src20 0 2 [0,0,15,8] " + kWhite}},
        {"a mirrored part past the source's edge draws nothing",
         [](Graphics& g, Sources& s) { g.DrawImageMirror(&s.src20, 0, 0, Rect(10, 0, 20, 10)); }, {}},
        {"the mirrored draw ignores the scale",
         [](Graphics& g, Sources& s) { g.SetScale(2, 2, 0, 0); g.DrawImageMirror(&s.src, 0, 0, Rect(0, 0, 10, 10)); },
         {"BlitMirrored src 0 0 [0,0,10,10] " + kWhite}},
        {"without mirror it is a plain part",
         [](Graphics& g, Sources& s) { g.DrawImageMirror(&s.src, 1, 2, Rect(0, 0, 10, 10), false); },
         {"Blit src 1 2 [0,0,10,10] " + kWhite}},
        {"stretched whole image: position converted, size kept",
         [](Graphics& g, Sources& s) { g.Translate(10, 10); g.DrawImageStretched(&s.src, 5, 6, 30, 40); },
         {"Stretch src [15,16,30,40] [0,0,10,10] " + kClip + q0}},
        {"stretched part, not clipped here and not scaled",
         [](Graphics& g, Sources& s) {
             // Neither the scale of 3 nor the 10 x 10 clip changes the destination rectangle. The
             // stretched part is passed through as given, and the clip travels alongside it for
             // the destination to apply.
             g.SetScale(3, 3, 0, 0);
             g.IntersectClipRect(0, 0, 10, 10);
             g.DrawImagePartStretched(&s.src, Rect(-5, 0, 200, 20), Rect(2, 2, 5, 5));
         },
         {"Stretch src [-5,0,200,20] [2,2,5,5] clip[0,0,10,10]" + q0}},
        {"a stretched part outside the source draws nothing",
         [](Graphics& g, Sources& s) { g.DrawImagePartStretched(&s.src, Rect(0, 0, 20, 20), Rect(5, 5, 10, 10)); }, {}},
        {"mirrored stretch",
         [](Graphics& g, Sources& s) { g.DrawImageMirrorStretched(&s.src, Rect(1, 2, 20, 20), Rect(0, 0, 10, 10)); },
         {"StretchMirrored src [1,2,20,20] [0,0,10,10] " + kClip + q0}},
        {"mirrored stretch without mirror",
         [](Graphics& g, Sources& s) {
             g.DrawImageMirrorStretched(&s.src, Rect(1, 2, 20, 20), Rect(0, 0, 10, 10), false);
         },
         {"Stretch src [1,2,20,20] [0,0,10,10] " + kClip + q0}},
    });
}

// Translation (0.5,0.25) plus (10.25,3.5) gives (10.75,3.75), keeping the fraction that the
// integer path drops. The logged rotation centre is half the width and height rounded down: 7 x 5
// gives (3,2), and the 5 x 3 part gives (2,1).
TEST(GraphicsImage, FloatRotatedAndMatrix)
{
    RunCases({
        {"float position keeps the translation's fraction",
         [](Graphics& g, Sources& s) {
             g.mTranslationX = 0.5f;
             g.mTranslationY = 0.25f;
             g.DrawImageAtFloat(&s.src, 10.25f, 3.5f);
         },
         {"AtFloat src 10.75 3.75 [0,0,10,10] " + kClip + " " + kWhite}},
        {"float part",
         [](Graphics& g, Sources& s) { g.DrawImagePartAtFloat(&s.src, 1.5f, 2, Rect(1, 1, 2, 2)); },
         {"AtFloat src 1.5 2 [1,1,2,2] " + kClip + " " + kWhite}},
        {"float part outside the source draws nothing",
         [](Graphics& g, Sources& s) { g.DrawImagePartAtFloat(&s.src, 0, 0, Rect(-1, 0, 2, 2)); }, {}},
        {"rotated about the centre of a 7 x 5 image",
         [](Graphics& g, Sources& s) { g.DrawImageRotated(&s.s75, 10, 20, 0.5); },
         {"Rotated s75 10 20 [0,0,7,5] " + kClip + " " + kWhite + " angle 0.5 centre 3 2"}},
        {"rotated about the centre of a source rectangle",
         [](Graphics& g, Sources& s) {
             const Rect part(1, 0, 5, 3);
             g.DrawImageRotated(&s.s75, 10, 20, -1.25, &part);
         },
         {"Rotated s75 10 20 [1,0,5,3] " + kClip + " " + kWhite + " angle -1.25 centre 2 1"}},
        {"rotated about a given centre, translated",
         [](Graphics& g, Sources& s) { g.Translate(10, 10); g.DrawImageRotatedAbout(&s.src, 10, 20, 2, 4, 5); },
         {"Rotated src 20 30 [0,0,10,10] " + kClip + " " + kWhite + " angle 2 centre 4 5"}},
        {"rotated at float",
         [](Graphics& g, Sources& s) {
             g.mTranslationX = 0.5f;
             g.DrawImageRotatedAboutAtFloat(&s.src, 1.25f, 2, 3, 4.5f, 5.5f);
         },
         {"Rotated src 1.75 2 [0,0,10,10] " + kClip + " " + kWhite + " angle 3 centre 4.5 5.5"}},
        {"matrix draw passes the smooth switch",
         [](Graphics& g, Sources& s) {
             // The matrix goes through unchanged, while the translation (1,2) is added to the
             // position (50,60), giving (51,62).
             Jorl::Matrix3x3 m;
             m.Scale(2, 2);
             g.Translate(1, 2);
             g.SetSmoothFiltering(true);
             g.DrawImageMatrix(&s.src, m, Rect(0, 0, 10, 10), 50, 60);
         },
         {"Matrix src 51 62 {2 0 0; 0 2 0} " + kClip + " " + kWhite + " [0,0,10,10] smooth 1"}},
    });
}

// All these cases draw the 10 x 10 src at (50,50). A pure translation (3,4) on the integer path
// puts the corner at 50 + 3 - 5 = 48 and 50 + 4 - 5 = 49, while the float path logs 48.5 and 49.5.
// A mirror keeps the size and blits at 45. Scale (-1,2) doubles the height to 20, moving y to 40,
// and goes out as a mirrored stretch.
TEST(GraphicsImage, Transforms)
{
    const std::string q0 = " " + kWhite + " quick 0";
    RunCases({
        {"translation only: the centre lands on the position",
         [](Graphics& g, Sources& s) {
             LazyTransform t;
             t.Translate(3, 4);
             g.DrawImageTransformed(&s.src, t, 50, 50);
         },
         {"Blit src 48 49 [0,0,10,10] " + kWhite}},
        {"translation only at float",
         [](Graphics& g, Sources& s) {
             LazyTransform t;
             t.Translate(3, 4);
             g.DrawImageTransformedAtFloat(&s.src, t, 50, 50);
         },
         {"AtFloat src 48.5 49.5 [0,0,10,10] " + kClip + " " + kWhite}},
        {"translation only, part",
         [](Graphics& g, Sources& s) { g.DrawImagePartTransformed(&s.src, LazyTransform(), Rect(2, 2, 6, 6), 50, 50); },
         {"Blit src 47 47 [2,2,6,6] " + kWhite}},
        {"horizontal mirror",
         [](Graphics& g, Sources& s) {
             LazyTransform t;
             t.Scale(-1, 1);
             g.DrawImageTransformed(&s.src, t, 50, 50);
         },
         {"BlitMirrored src 45 45 [0,0,10,10] " + kWhite}},
        {"mirror with a stretch",
         [](Graphics& g, Sources& s) {
             LazyTransform t;
             t.Scale(-1, 2);
             g.DrawImageTransformed(&s.src, t, 50, 50);
         },
         {"StretchMirrored src [45,40,10,20] [0,0,10,10] " + kClip + q0}},
        {"plain stretch",
         [](Graphics& g, Sources& s) {
             // The translation applied after the scale is not scaled: the 20 x 20 result centred
             // on 50 starts at 40, and the translation of 5 moves x to 45.
             LazyTransform t;
             t.Scale(2, 2);
             t.Translate(5, 0);
             g.DrawImagePartTransformedAtFloat(&s.src, t, Rect(0, 0, 10, 10), 50, 50);
         },
         {"Stretch src [45,40,20,20] [0,0,10,10] " + kClip + q0}},
        {"rotation, integer path",
         [](Graphics& g, Sources& s) {
             // A rotation followed by a translation blits the corner at 50 + 2 - 5 = 47 and 50 + 3
             // - 5 = 48, rotating about the image centre (5,5).
             LazyTransform t;
             t.RotateRadians(0.5f);
             t.Translate(2, 3);
             g.DrawImageTransformed(&s.src, t, 50, 50);
         },
         {"Rotated src 47 48 [0,0,10,10] " + kClip + " " + kWhite + " angle 0.5 centre 5 5"}},
        {"rotation about a pre-translated point, at float",
         [](Graphics& g, Sources& s) {
             // Translating before rotating moves the logged centre to (4,5), one pixel left of the
             // image centre.
             LazyTransform t;
             t.Translate(1, 0);
             t.RotateRadians(0.5f);
             g.DrawImageTransformedAtFloat(&s.src, t, 50, 50);
         },
         {"Rotated src 46.5 45.5 [0,0,10,10] " + kClip + " " + kWhite + " angle 0.5 centre 4 5"}},
        {"complex transforms always take the matrix",
         [](Graphics& g, Sources& s) {
             // MakeComplex forces the matrix draw even for a pure translation. The position stays
             // (50,50), the translation sits in the matrix's third column, and smoothing is off.
             LazyTransform t;
             t.Translate(3, 4);
             t.MakeComplex();
             g.DrawImageTransformed(&s.src, t, 50, 50);
         },
         {"Matrix src 50 50 {1 0 3; 0 1 4} " + kClip + " " + kWhite + " [0,0,10,10] smooth 0"}},
    });
}

// The draw target test changes only the float transformed path. While the test matches dest, even
// a pure translation goes through the matrix draw, yet the integer path still blits; once the test
// is removed, the float path blits at a float position again.
TEST(GraphicsImage, FloatTransformsOnTheThreeDTargetTakeTheMatrix)
{
    RecordingImage dest(100, 100);
    Sources s;
    Graphics g(&dest);
    LazyTransform t;
    t.Translate(3, 4);

    // The hook is set through a free function rather than on g, so it is removed again before the
    // expectations run, and later tests see only plain targets.
    gThreeDTarget = &dest;
    Jorl::SetDrawTargetTest(IsTestTarget);
    g.DrawImageTransformedAtFloat(&s.src, t, 50, 50);
    g.DrawImageTransformed(&s.src, t, 50, 50); // the integer path stays plain
    Jorl::SetDrawTargetTest(nullptr);
    g.DrawImageTransformedAtFloat(&s.src, t, 50, 50);

    EXPECT_THAT(dest.mLog, ElementsAreArray({
                               "Matrix src 50 50 {1 0 3; 0 1 4} " + kClip + " " + kWhite + " [0,0,10,10] smooth 0",
                               "Blit src 48 49 [0,0,10,10] " + kWhite,
                               "AtFloat src 48.5 49.5 [0,0,10,10] " + kClip + " " + kWhite,
                           }));
}

// The sheet's cels are 10 x 10, so cel 5 sits at column 5 % 4 = 1 and row 5 / 4 = 1, which is
// source (10,10).
TEST(GraphicsImage, CelsAndAnimations)
{
    RunCases({
        {"cel 5 of four columns is column 1, row 1",
         [](Graphics& g, Sources& s) { g.DrawImageCel(&s.sheet, 5, 6, 5); },
         {"Blit sheet 5 6 [10,10,10,10] " + kWhite}},
        {"cels outside the sheet draw nothing",
         [](Graphics& g, Sources& s) {
             // Cel 8 is one past the last of the 8 cels, and a column beyond 3 or a row beyond 1
             // lies outside the 4 x 2 grid; negative indices are rejected as well.
             g.DrawImageCel(&s.sheet, 0, 0, 8);
             g.DrawImageCel(&s.sheet, 0, 0, -1);
             g.DrawImageCelColRow(&s.sheet, 0, 0, 4, 0);
             g.DrawImageCelColRow(&s.sheet, 0, 0, 0, 2);
             g.DrawImageCelColRow(&s.sheet, 0, 0, -1, 0);
         },
         {}},
        {"column and row", [](Graphics& g, Sources& s) { g.DrawImageCelColRow(&s.sheet, 0, 0, 3, 1); },
         {"Blit sheet 0 0 [30,10,10,10] " + kWhite}},
        {"a cel honours the scale",
         [](Graphics& g, Sources& s) { g.SetScale(2, 2, 0, 0); g.DrawImageCel(&s.sheet, 0, 0, 1); },
         {"Stretch sheet [0,0,20,20] [10,0,10,10] " + kClip + " " + kWhite + " quick 0"}},
        {"animation picks the cel for the time",
         [](Graphics& g, Sources& s) {
             // With frame delay 10 over 8 looping cels, time 55 shows cel 5 and time 85 wraps to
             // cel 0, matching the two expected source rectangles.
             g.DrawImageAnim(&s.sheet, 0, 0, 55);
             g.DrawImageAnim(&s.sheet, 0, 0, 85);
         },
         {"Blit sheet 0 0 [10,10,10,10] " + kWhite, "Blit sheet 0 0 [0,0,10,10] " + kWhite}},
        {"an image without an animation shows cel 0",
         [](Graphics& g, Sources& s) { g.DrawImageAnim(&s.src, 0, 0, 55); },
         {"Blit src 0 0 [0,0,10,10] " + kWhite}},
    });
}

// The 30 x 30 box splits into 10 x 10 corners, edges and centre. The 105 x 40 target, translated
// to (10,20), leaves 85 x 20 inside the corners: 8 whole tiles plus one 5 wide across, and 2 tiles
// down. That gives 4 corners, 9 + 9 top and bottom tiles, 2 + 2 side tiles and 9 x 2 centre tiles,
// 44 calls in all.
TEST(GraphicsImage, NinePartBoxTilesEdgesAndCentre)
{
    RecordingImage dest(200, 200);
    SourceImage box(30, 30, "box");
    Graphics g(&dest);
    g.Translate(10, 20);
    // Copied as plain state so that, after the box draw, the test can check the clip and
    // translation are as they were.
    const Jorl::GraphicsState before = g;
    g.DrawImageBox(Rect(0, 0, 105, 40), &box);

    // 4 corners, 9 top and 9 bottom tiles, 2 left and 2 right, 18 centre.
    ASSERT_EQ(dest.mLog.size(), 44u);
    const std::string w = " " + kWhite;
    EXPECT_EQ(dest.mLog[0], "Blit box 10 20 [0,0,10,10]" + w);
    // The right corners start at 10 + 105 - 10 = 105, and the bottom corners at 20 + 40 - 10 = 50.
    EXPECT_EQ(dest.mLog[1], "Blit box 105 20 [20,0,10,10]" + w);
    EXPECT_EQ(dest.mLog[2], "Blit box 10 50 [0,20,10,10]" + w);
    EXPECT_EQ(dest.mLog[3], "Blit box 105 50 [20,20,10,10]" + w);
    // Top and bottom runs alternate; the ninth pair is cut to 5 columns.
    EXPECT_EQ(dest.mLog[4], "Blit box 20 20 [10,0,10,10]" + w);
    EXPECT_EQ(dest.mLog[5], "Blit box 20 50 [10,20,10,10]" + w);
    EXPECT_EQ(dest.mLog[20], "Blit box 100 20 [10,0,5,10]" + w);
    EXPECT_EQ(dest.mLog[21], "Blit box 100 50 [10,20,5,10]" + w);
    // Left and right edges.
    EXPECT_EQ(dest.mLog[22], "Blit box 10 30 [0,10,10,10]" + w);
    EXPECT_EQ(dest.mLog[23], "Blit box 105 30 [20,10,10,10]" + w);
    EXPECT_EQ(dest.mLog[24], "Blit box 10 40 [0,10,10,10]" + w);
    EXPECT_EQ(dest.mLog[25], "Blit box 105 40 [20,10,10,10]" + w);
    // Centre, column by column; the last column is cut as well.
    EXPECT_EQ(dest.mLog[26], "Blit box 20 30 [10,10,10,10]" + w);
    EXPECT_EQ(dest.mLog[27], "Blit box 20 40 [10,10,10,10]" + w);
    EXPECT_EQ(dest.mLog[43], "Blit box 100 40 [10,10,5,10]" + w);

    // The caller's context is untouched.
    EXPECT_EQ(g.mClipRect, before.mClipRect);
    EXPECT_EQ(g.mTranslationX, before.mTranslationX);

    // An empty source draws nothing.
    dest.mLog.clear();
    // The source part is 0 wide, so there is nothing to split.
    g.DrawImageBoxPart(Rect(0, 0, 0, 30), Rect(0, 0, 50, 50), &box);
    EXPECT_TRUE(dest.mLog.empty());
}

// A 15 x 15 target is smaller than two 10-pixel corners side by side, so no edge or centre tile
// fits and only the 4 corners are drawn.
TEST(GraphicsImage, BoxSmallerThanItsCornersDrawsOnlyCorners)
{
    RecordingImage dest(200, 200);
    SourceImage box(30, 30, "box");
    Graphics g(&dest);
    g.DrawImageBoxPart(Rect(0, 0, 30, 30), Rect(0, 0, 15, 15), &box);
    EXPECT_EQ(dest.mLog.size(), 4u);
}
