// The 3-D device on the recording render device: set-up, scenes, render
// states and the exact vertices of its drawing operations.
#include "D3DFixture.h"

#include "engine/util/Matrix3x3.h"

#include <cmath>
#include <thread>

using namespace D3DTest;
using namespace Jorl;
using namespace Jorl::Platform;

namespace {

// Each case reports caps to a fresh host and reads back the limits Init derives. A zero maximum
// turns every limit into 64 and the aspect into 1, even when minimums of 8 are reported. A zero
// minimum becomes 1, a 2048 maximum is held to 1024 and a zero aspect becomes 0x10000; otherwise
// the reported values pass through.
TEST(D3DInterfaceSetUp, CapsBecomeTextureLimits)
{
    struct Case {
        const char* name;
        DeviceCaps caps;
        int minW, minH, maxW, maxH, aspect;
    } cases[] = {
        {"no maximum", {8, 8, 0, 0, 4, 0}, 64, 64, 64, 64, 1},
        {"large and unlimited", {0, 0, 2048, 2048, 0, 0}, 1, 1, 1024, 1024, 0x10000},
        {"as reported", {2, 4, 512, 256, 8, 0}, 2, 4, 512, 256, 8},
    };
    for (const Case& c : cases) {
        FakeHost host;
        host.caps = c.caps;
        D3DInterface d3d;
        ASSERT_TRUE(d3d.Init(&host)) << c.name;
        const D3DProcessState& s = GetD3DState();
        EXPECT_EQ(s.mMinTextureWidth, c.minW) << c.name;
        EXPECT_EQ(s.mMinTextureHeight, c.minH) << c.name;
        EXPECT_EQ(s.mMaxTextureWidth, c.maxW) << c.name;
        EXPECT_EQ(s.mMaxTextureHeight, c.maxH) << c.name;
        EXPECT_EQ(s.mMaxTextureAspectRatio, c.aspect) << c.name;
    }
}

// mTextureFormats gains a bit only for formats that map to a texture format code. R5G6B5 beside an
// unrecognised layout yields R5G6B5 alone, and P8 counts only when the caps include
// kTextureCapsAlphaPalette.
TEST(D3DInterfaceSetUp, OffersOnlyFormatsWithACode)
{
    // Built by hand rather than through PixelFormatForTexture, so it matches no texture format
    // code.
    const TexturePixelFormat x8r8g8b8{0x40, 32, 0, 0xFF0000, 0xFF00, 0xFF};
    const TexturePixelFormat p8 = PixelFormatForTexture(TEXTUREFORMAT_P8);
    struct Case {
        const char* name;
        std::vector<TexturePixelFormat> formats;
        uint32_t textureCaps;
        uint32_t expected;
    } cases[] = {
        {"unknown format adds nothing", {x8r8g8b8, PixelFormatForTexture(TEXTUREFORMAT_R5G6B5)}, 0,
         TEXTUREFORMAT_R5G6B5},
        {"palette without palette alpha", {p8, PixelFormatForTexture(TEXTUREFORMAT_A8R8G8B8)}, 0,
         TEXTUREFORMAT_A8R8G8B8},
        {"palette with palette alpha", {p8}, DeviceCaps::kTextureCapsAlphaPalette, TEXTUREFORMAT_P8},
    };
    for (const Case& c : cases) {
        FakeHost host;
        host.formats = c.formats;
        host.caps.textureCaps = c.textureCaps;
        D3DInterface d3d;
        ASSERT_TRUE(d3d.Init(&host)) << c.name;
        EXPECT_EQ(GetD3DState().mTextureFormats, c.expected) << c.name;
    }
}

// Init by itself sets a viewport the size of the client rectangle, clears to opaque black and
// leaves linear filtering off.
TEST(D3DInterfaceSetUp, StartsWithViewportAndBlackClear)
{
    FakeHost host;
    host.client = Rect(0, 0, 640, 480);
    D3DInterface d3d;
    ASSERT_TRUE(d3d.Init(&host));
    EXPECT_EQ(host.device->Transcript(), "SetViewport\nClear ff000000\n");
    EXPECT_EQ(host.device->Calls()[0].viewport.width, 640);
    EXPECT_EQ(host.device->Calls()[0].viewport.height, 480);
    EXPECT_FALSE(GetD3DState().mLinearFilter);
}

// Each failing step of Init leaves its own error text. The device-creation failure is also copied
// once into the host's stored errors and leaves the device uninitialised.
TEST(D3DInterfaceSetUp, FailuresLeaveTheirText)
{
    {
        FakeHost host;
        host.supports3D = false;
        D3DInterface d3d;
        EXPECT_FALSE(d3d.Init(&host));
        EXPECT_EQ(D3DInterface::GetLastErrorText(), "QueryInterface IID_IDirect3D7: DDERR_NO3D");
    }
    {
        FakeHost host;
        host.hasDrawSurface = false;
        D3DInterface d3d;
        EXPECT_FALSE(d3d.Init(&host));
        EXPECT_EQ(D3DInterface::GetLastErrorText(), "Query DrawSurface: DDERR_INVALIDOBJECT");
    }
    {
        FakeHost host;
        host.createResult = DDERR_NODIRECTDRAWHW;
        D3DInterface d3d;
        EXPECT_FALSE(d3d.Init(&host));
        EXPECT_FALSE(d3d.IsInitialised());
        EXPECT_EQ(D3DInterface::GetLastErrorText(), "CreateDevice IID_IDirect3DHALDevice: DDERR_NODIRECTDRAWHW");
        ASSERT_EQ(host.storedErrors.size(), 1u);
        EXPECT_EQ(host.storedErrors[0], D3DInterface::GetLastErrorText());
        d3d.FillRect(Rect(0, 0, 1, 1), Color(255, 255, 255), 0); // draws nothing, does not crash
    }
}

using D3DScene = D3DFixture;

// The first draw sets the render target, begins the scene and puts normal blending and linear
// filtering in place. Each fill then sets its own blend mode (0 normal, 1 additive), unbinds the
// texture and draws. After EndScene the next draw repeats the whole set-up. A 1 x 1 rectangle at
// the origin spans -0.5 to 0.5, with corners in the order top-left, bottom-left, top-right,
// bottom-right.
TEST_F(D3DScene, BeginsOnceAndSetsStatesAgainAfterEnd)
{
    d3d->FillRect(Rect(0, 0, 1, 1), Color(1, 2, 3), 0);
    d3d->FillRect(Rect(0, 0, 1, 1), Color(1, 2, 3), 1);
    d3d->EndScene();
    d3d->FillRect(Rect(0, 0, 1, 1), Color(1, 2, 3), 0);
    EXPECT_EQ(Device().Transcript(),
              "SetRenderTarget\nBeginScene\nSetBlendMode normal\nSetFilter linear\n"
              "SetBlendMode normal\nSetTexture 0\nDrawPrimitive strip (-0.5,-0.5 ff010203 0,0) "
              "(-0.5,0.5 ff010203 0,0) (0.5,-0.5 ff010203 0,0) (0.5,0.5 ff010203 0,0)\n"
              "SetBlendMode additive\nSetTexture 0\nDrawPrimitive strip (-0.5,-0.5 ff010203 0,0) "
              "(-0.5,0.5 ff010203 0,0) (0.5,-0.5 ff010203 0,0) (0.5,0.5 ff010203 0,0)\n"
              "EndScene\n"
              "SetRenderTarget\nBeginScene\nSetBlendMode normal\nSetFilter linear\n"
              "SetBlendMode normal\nSetTexture 0\nDrawPrimitive strip (-0.5,-0.5 ff010203 0,0) "
              "(-0.5,0.5 ff010203 0,0) (0.5,-0.5 ff010203 0,0) (0.5,0.5 ff010203 0,0)\n");
}

// Only an EndScene that closes a begun scene hands a frame to the host; EndScene with no scene
// open adds nothing, before or after one.
TEST_F(D3DScene, EachEndedSceneHandsOverItsFrame)
{
    d3d->EndScene();
    EXPECT_EQ(host.framesFinished, 0) << "no scene, no frame";
    d3d->FillRect(Rect(0, 0, 1, 1), Color(1, 2, 3), 0);
    d3d->EndScene();
    d3d->EndScene();
    EXPECT_EQ(host.framesFinished, 1);
}

// A minimised host stops draws before any device call, so no scene is begun.
TEST_F(D3DScene, MinimisedDrawsNothing)
{
    host.minimised = true;
    d3d->FillRect(Rect(0, 0, 4, 4), Color(255, 0, 0), 0);
    d3d->DrawLine(0, 0, 4, 4, Color(255, 0, 0), 0);
    EXPECT_TRUE(Device().Calls().empty());
    EXPECT_FALSE(d3d->IsSceneBegun());
}

// A refused SetRenderTarget flags the state and skips the draw without error text. The next draw
// tries the target again, clears the flag and draws.
TEST_F(D3DScene, RenderTargetFailureIsFlaggedUntilTheTargetComesBack)
{
    Device().FailNext(Kind::SetRenderTarget, DDERR_SURFACELOST);
    d3d->FillRect(Rect(0, 0, 4, 4), Color(255, 0, 0), 0);
    EXPECT_TRUE(GetD3DState().mRenderTargetFailed);
    EXPECT_TRUE(Device().CallsOf(Kind::DrawPrimitive).empty());
    EXPECT_TRUE(D3DInterface::GetLastErrorText().empty()) << "a refused target records no text";
    d3d->FillRect(Rect(0, 0, 4, 4), Color(255, 0, 0), 0);
    EXPECT_FALSE(GetD3DState().mRenderTargetFailed);
    EXPECT_EQ(Device().CallsOf(Kind::DrawPrimitive).size(), 1u);
}

// The scene starts linear, so a linear blit adds no SetFilter call; the first point blit adds one
// and the second finds it already set. A refused filter change leaves its error text until
// EndScene clears it.
TEST_F(D3DScene, FilterChangesOnlyWhenItDiffers)
{
    MemoryImage* image = OpaqueImage(8, 8);
    d3d->BlitImage(image, 0, 0, Rect(0, 0, 8, 8), Color(255, 255, 255), 0, true);
    d3d->BlitImage(image, 0, 0, Rect(0, 0, 8, 8), Color(255, 255, 255), 0, false);
    d3d->BlitImage(image, 0, 0, Rect(0, 0, 8, 8), Color(255, 255, 255), 0, false);
    auto filters = Device().CallsOf(Kind::SetFilter);
    ASSERT_EQ(filters.size(), 2u); // the scene's linear, then point once
    EXPECT_EQ(filters[1].filter, TextureFilter::Point);

    Device().FailNext(Kind::SetFilter, D3DERR_UNSUPPORTEDTEXTUREFILTER);
    d3d->BlitImage(image, 0, 0, Rect(0, 0, 8, 8), Color(255, 255, 255), 0, true);
    EXPECT_EQ(D3DInterface::GetLastErrorText(), "SetTextureStageState LINEAR: D3DERR_UNSUPPORTEDTEXTUREFILTER");
    d3d->EndScene();
    EXPECT_TRUE(D3DInterface::GetLastErrorText().empty());
}

using D3DDraw = D3DFixture;

// Colour(r, g, b, a) reaches the vertices as ARGB 0x80102030. The 5 x 3 rectangle at (10, 20)
// spans 9.5..14.5 by 19.5..22.5. The line keeps its endpoints and adds a third vertex half a pixel
// past the end, (10.5, 0.5). The polygon is moved by the offset (5, 7) with no half-pixel shift.
TEST_F(D3DDraw, FillRectLineAndPolygon)
{
    const uint32_t c = 0x80102030u;
    d3d->FillRect(Rect(10, 20, 5, 3), Color(0x10, 0x20, 0x30, 0x80), 0);
    d3d->DrawLine(0, 0, 10, 0, Color(0x10, 0x20, 0x30, 0x80), 0);
    const Point triangle[3] = {Point(0, 0), Point(10, 0), Point(0, 10)};
    d3d->FillPolygon(triangle, 3, nullptr, Color(0x10, 0x20, 0x30, 0x80), 0, 5, 7);
    auto draws = Draws();
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0], (std::vector<ScreenVertex>{V(9.5f, 19.5f, c), V(9.5f, 22.5f, c), V(14.5f, 19.5f, c),
                                                   V(14.5f, 22.5f, c)}));
    EXPECT_EQ(draws[1], (std::vector<ScreenVertex>{V(0, 0, c), V(10, 0, c), V(10.5f, 0.5f, c)}));
    EXPECT_EQ(draws[2], (std::vector<ScreenVertex>{V(5, 7, c), V(15, 7, c), V(5, 17, c)}));
    auto calls = Device().CallsOf(Kind::DrawPrimitive);
    EXPECT_EQ(calls[0].primitive, PrimitiveType::TriangleStrip);
    EXPECT_EQ(calls[1].primitive, PrimitiveType::LineStrip);
    EXPECT_EQ(calls[2].primitive, PrimitiveType::TriangleFan);
}

// Fewer than three points return before the scene begins, so no device call is made.
TEST_F(D3DDraw, PolygonOfTwoPointsDoesNotEvenBeginTheScene)
{
    const Point two[2] = {Point(0, 0), Point(4, 4)};
    d3d->FillPolygon(two, 2, nullptr, Color(255, 255, 255), 0, 0, 0);
    EXPECT_TRUE(Device().Calls().empty());
}

// A clip starting at x = 5 cuts the 10 x 10 square to its right half, keeping the points' order. A
// clip wholly to the right of the square leaves nothing, and nothing is drawn.
TEST_F(D3DDraw, ClippedPolygonIsCutToTheRectangle)
{
    const Point square[4] = {Point(0, 0), Point(0, 10), Point(10, 10), Point(10, 0)};
    const Rect clip(5, 0, 100, 100);
    d3d->FillPolygon(square, 4, &clip, Color(255, 255, 255), 0, 0, 0);
    const uint32_t w = 0xFFFFFFFFu;
    auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0], (std::vector<ScreenVertex>{V(5, 0, w), V(5, 10, w), V(10, 10, w), V(10, 0, w)}));
    const Rect away(20, 0, 100, 100);
    d3d->FillPolygon(square, 4, &away, Color(255, 255, 255), 0, 0, 0);
    EXPECT_EQ(Draws().size(), 1u) << "nothing left, nothing drawn";
}

// The first source rectangle lies inside the first 256 x 64 piece. It lands at 99.5..119.5 by
// 49.5..69.5, with u from 10/256 to 30/256 and v from 10/64 to 30/64. The second runs from x = 250
// to 262 across the piece edge at 256, so it becomes two quads with different textures: one ending
// at u = 1, the other starting at u = 0.
TEST_F(D3DDraw, BlitWithinOnePieceAndAcrossTwo)
{
    // 800 x 600 on a 1024-limit device: pieces of 256 x 64.
    MemoryImage* image = OpaqueImage(800, 600);
    const uint32_t w = 0xFFFFFFFFu;
    d3d->BlitImage(image, 100, 50, Rect(10, 10, 20, 20), Color(255, 255, 255), 0, false);
    d3d->BlitImage(image, 100, 50, Rect(250, 10, 12, 4), Color(255, 255, 255), 0, false);
    auto draws = Draws();
    ASSERT_EQ(draws.size(), 3u);
    const float s = 1.0f / 256, t = 1.0f / 64;
    EXPECT_EQ(draws[0], (std::vector<ScreenVertex>{V(99.5f, 49.5f, w, 10 * s, 10 * t),
                                                   V(99.5f, 69.5f, w, 10 * s, 30 * t),
                                                   V(119.5f, 49.5f, w, 30 * s, 10 * t),
                                                   V(119.5f, 69.5f, w, 30 * s, 30 * t)}));
    // Six columns in the first piece, six in the second, meeting at x = 106.
    EXPECT_EQ(draws[1], (std::vector<ScreenVertex>{V(99.5f, 49.5f, w, 250 * s, 10 * t),
                                                   V(99.5f, 53.5f, w, 250 * s, 14 * t),
                                                   V(105.5f, 49.5f, w, 1, 10 * t), V(105.5f, 53.5f, w, 1, 14 * t)}));
    EXPECT_EQ(draws[2], (std::vector<ScreenVertex>{V(105.5f, 49.5f, w, 0, 10 * t),
                                                   V(105.5f, 53.5f, w, 0, 14 * t),
                                                   V(111.5f, 49.5f, w, 6 * s, 10 * t),
                                                   V(111.5f, 53.5f, w, 6 * s, 14 * t)}));
    auto textures = Device().CallsOf(Kind::SetTexture);
    ASSERT_GE(textures.size(), 3u);
    EXPECT_NE(textures[textures.size() - 1].texture, textures[textures.size() - 2].texture);
}

// The mirrored blit swaps the left and right u values. u and v end at 40/64 and 20/32, consistent
// with the 40 x 20 image sitting in a 64 x 32 texture. The stretched blit maps the same source
// onto 80 x 10, and its clip covers the whole destination.
TEST_F(D3DDraw, RotatedMirroredAndStretchedBlitsGoThroughTheMatrix)
{
    MemoryImage* image = OpaqueImage(40, 20);
    const uint32_t w = 0xFFFFFFFFu;
    const Rect clip(0, 0, 800, 600);
    // A quarter turn about the centre keeps the centre at (x + 20, y + 10),
    // half a pixel up and left.
    d3d->BlitImageRotated(image, 100, 100, clip, Color(255, 255, 255), 0, M_PI / 2, 20, 10, Rect(0, 0, 40, 20));
    auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    float cx = 0, cy = 0;
    for (const ScreenVertex& v : draws[0]) {
        cx += v.x / 4;
        cy += v.y / 4;
    }
    EXPECT_NEAR(cx, 119.5f, 1e-3);
    EXPECT_NEAR(cy, 109.5f, 1e-3);
    EXPECT_NEAR(std::fabs(draws[0][0].x - draws[0][1].x), 20.0f, 1e-3) << "the left edge now runs across";

    Device().ClearCalls();
    d3d->BlitImageMirrored(image, 10, 20, Rect(0, 0, 40, 20), Color(255, 255, 255), 0, false);
    const float uRight = 40.0f / 64.0f, vBottom = 20.0f / 32.0f;
    EXPECT_EQ(Draws()[0], (std::vector<ScreenVertex>{V(49.5f, 19.5f, w, 0, 0), V(49.5f, 39.5f, w, 0, vBottom),
                                                    V(9.5f, 19.5f, w, uRight, 0),
                                                    V(9.5f, 39.5f, w, uRight, vBottom)}));

    Device().ClearCalls();
    d3d->BlitImageStretched(image, Rect(0, 0, 80, 10), Rect(0, 0, 40, 20), Rect(-10, -10, 900, 900),
                            Color(255, 255, 255), 0, true, false);
    EXPECT_EQ(Draws()[0], (std::vector<ScreenVertex>{V(-0.5f, -0.5f, w, 0, 0), V(-0.5f, 9.5f, w, 0, vBottom),
                                                    V(79.5f, -0.5f, w, uRight, 0),
                                                    V(79.5f, 9.5f, w, uRight, vBottom)}));
    EXPECT_FALSE(GetD3DState().mLinearFilter) << "quick stretch does not filter";
}

// A blit fully inside the clip is drawn as an unclipped strip. One with a corner outside is cut to
// the clip and drawn as a fan.
TEST_F(D3DDraw, ClippedBlitClipsOnlyWhenACornerIsOutside)
{
    MemoryImage* image = OpaqueImage(10, 10);
    // Corners at 9.5 .. 19.5: inside (10, 10, 20, 20) up to 30.
    d3d->BlitImageClipped(image, 10, 10, Rect(0, 0, 10, 10), Rect(0, 0, 30, 30), Color(255, 255, 255), 0);
    // Right corners at x = 29.5 + 0.5 = 30: on the right edge, so outside.
    d3d->BlitImageClipped(image, 20.5f, 10, Rect(0, 0, 10, 10), Rect(0, 0, 30, 30), Color(255, 255, 255), 0);
    auto calls = Device().CallsOf(Kind::DrawPrimitive);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].primitive, PrimitiveType::TriangleStrip);
    EXPECT_EQ(calls[1].primitive, PrimitiveType::TriangleFan);
    for (const ScreenVertex& v : calls[1].vertices)
        EXPECT_LE(v.x, 30.0f);
}

// 250 triangles go out as triangle lists of at most 100 triangles per draw: 300, 300 and 150
// vertices. The second corner, (1, 1) with uv (0.5, 1) and colour 0, is moved by the offset (5, 6)
// with no half-pixel shift and takes the call's colour.
TEST_F(D3DDraw, TexturedTrianglesBatchAHundredToADraw)
{
    MemoryImage* image = OpaqueImage(64, 64);
    std::vector<TriVertex> corners(250 * 3);
    for (size_t i = 0; i < corners.size(); ++i)
        corners[i] = TriVertex{float(i % 3), float(i % 2), float(i % 3) / 2, float(i % 2), 0};
    // Views the flat corner array as consecutive triples, the layout DrawTexturedTriangles takes.
    auto* triangles = reinterpret_cast<const TriVertex(*)[3]>(corners.data());
    d3d->DrawTexturedTriangles(triangles, 250, Color(1, 2, 3), 0, image, 5, 6, true);
    auto calls = Device().CallsOf(Kind::DrawPrimitive);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].vertices.size(), 300u);
    EXPECT_EQ(calls[1].vertices.size(), 300u);
    EXPECT_EQ(calls[2].vertices.size(), 150u);
    EXPECT_EQ(calls[0].primitive, PrimitiveType::TriangleList);
    EXPECT_EQ(calls[0].vertices[1], V(6, 7, 0xFF010203u, 0.5f, 1));
}

// pu and pv are one piece's share of the image's width and height in texture coordinates. The
// triangle's u runs from half a piece to one and a half pieces, so it is clipped into two fans,
// one per piece. Each fan has its u rescaled into 0..1 of its own piece.
TEST_F(D3DDraw, TexturedTriangleSpanningPiecesIsCutPerPiece)
{
    // 800 x 600: regular pieces 256 x 64, extent 3.125 x 9.375.
    MemoryImage* image = OpaqueImage(800, 600);
    const float pu = 256.0f / 800, pv = 64.0f / 600;
    // A triangle from u = 0.5 piece to 1.5 pieces, within the first row.
    TriVertex triangle[1][3] = {{{0, 0, 0.5f * pu, 0.25f * pv, 0xFF00FF00u},
                                 {100, 0, 1.5f * pu, 0.25f * pv, 0xFF00FF00u},
                                 {0, 10, 0.5f * pu, 0.75f * pv, 0xFF00FF00u}}};
    d3d->DrawTexturedTriangles(triangle, 1, Color(255, 255, 255), 0, image, 0, 0, true);
    auto calls = Device().CallsOf(Kind::DrawPrimitive);
    ASSERT_EQ(calls.size(), 2u);
    for (const auto& call : calls) {
        EXPECT_EQ(call.primitive, PrimitiveType::TriangleFan);
        for (const ScreenVertex& v : call.vertices) {
            EXPECT_GE(v.u, 0.0f);
            EXPECT_LT(v.u, 1.0f + 1e-5f);
            EXPECT_EQ(v.diffuse, 0xFF00FF00u) << "the vertex's own colour wins";
        }
    }
    // The cut lies at u = 1 of the first piece, half way along the top edge.
    bool cutInFirst = false;
    for (const ScreenVertex& v : calls[0].vertices)
        if (std::fabs(v.x - 50.0f) < 1e-3f && std::fabs(v.u - 1.0f) < 1e-5f)
            cutInFirst = true;
    EXPECT_TRUE(cutInFirst);
}

} // namespace
