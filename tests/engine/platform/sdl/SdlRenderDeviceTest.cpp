// The SDL 3-D device on SDL's software renderer (dummy video driver): what
// it draws, read back from the render target.
#include "engine/platform/sdl/SdlRenderDevice.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Jorl::Platform;

namespace {

// Side of the square render target; read-back pixel (x, y) sits at index y * kSize + x.
constexpr int kSize = 32;

// The distance the 3-D capability test accepts: the sum of the squared
// channel differences at most 768.
int ColourDistance(uint32_t a, uint32_t b)
{
    // Adds the squared differences of red, green and blue; alpha is ignored. Being 16 off in every
    // channel gives 3 x 256 = 768, the most the textured test accepts, while a limit of 12 allows
    // about 2 per channel.
    int d = 0;
    for (int shift : {16, 8, 0}) {
        int diff = int((a >> shift) & 255) - int((b >> shift) & 255);
        d += diff * diff;
    }
    return d;
}

// Eight hex digits, so failing pixel checks print colours readably; the 16-byte buffer holds them
// with the terminator.
std::string Hex(uint32_t v)
{
    char buf[16];
    std::snprintf(buf, sizeof(buf), "%08x", unsigned(v));
    return buf;
}

// A quad from (x, y) to (x + w, y + h) in device convention: pixel centres
// on whole coordinates, so the corners sit half a pixel up and left.
std::vector<ScreenVertex> Quad(float x, float y, float w, float h, uint32_t colour)
{
    // Quad(10, 20, 5, 3), for example, spans 9.5 to 14.5 across and 19.5 to 22.5 down, covering
    // pixel centres 10-14 and 20-22: a 5 x 3 block.
    x -= 0.5f;
    y -= 0.5f;
    // Vertices run top-left, bottom-left, top-right, bottom-right, the order a triangle strip
    // needs; u and v run from 0 to 1 across the quad, so the whole texture is mapped once.
    return {{x, y, 0, 1, colour, 0, 0, 0},
            {x, y + h, 0, 1, colour, 0, 0, 1},
            {x + w, y, 0, 1, colour, 0, 1, 0},
            {x + w, y + h, 0, 1, colour, 0, 1, 1}};
}

// Software draws into a device of its own; WindowRenderer draws through the renderer of a hidden
// window.
enum class Kind { Software, WindowRenderer };

class SdlRenderDeviceTest : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override
    {
        // Video is started for each test and paired with SDL_QuitSubSystem in TearDown.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        if (GetParam() == Kind::WindowRenderer) {
            mWindow = SDL_CreateWindow("t", 0, 0, kSize * 2, kSize * 2, SDL_WINDOW_HIDDEN);
            ASSERT_NE(mWindow, nullptr) << SDL_GetError();
            // SDL_RENDERER_TARGETTEXTURE asks for a renderer able to draw into a texture target.
            mRenderer = SDL_CreateRenderer(mWindow, -1, SDL_RENDERER_TARGETTEXTURE);
            ASSERT_NE(mRenderer, nullptr) << SDL_GetError();
        }
        MakeDevice();
    }

    // Builds the device for the current parameter and clears it to opaque black, the background
    // the tests assume; it is also called to replace a device a test has reset.
    void MakeDevice()
    {
        std::string error;
        if (GetParam() == Kind::Software)
            mDevice = SdlRenderDevice::CreateSoftware(kSize, kSize, error);
        else
            mDevice = SdlRenderDevice::Create(mRenderer, kSize, kSize, error);
        ASSERT_NE(mDevice, nullptr) << error;
        ASSERT_EQ(mDevice->Clear(0xFF000000u), D3D_OK);
    }

    void TearDown() override
    {
        mDevice.reset();
        if (mRenderer)
            SDL_DestroyRenderer(mRenderer);
        if (mWindow)
            SDL_DestroyWindow(mWindow);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Reads the whole target into a vector of kSize rows of kSize pixels each.
    std::vector<uint32_t> ReadAll()
    {
        std::vector<uint32_t> pixels(kSize * kSize);
        EXPECT_EQ(mDevice->ReadPixels(0, 0, kSize, kSize, pixels.data(), kSize), D3D_OK);
        return pixels;
    }

    // Fills a w x h texture with one texel value; two-byte formats take the value's low 16 bits.
    // Returns null, after recording the failure, if creation gave no texture.
    std::unique_ptr<DeviceTexture> SolidTexture(TextureFormat format, int w, int h, uint32_t texel)
    {
        std::unique_ptr<DeviceTexture> texture;
        EXPECT_EQ(mDevice->CreateTexture(w, h, format, texture), D3D_OK);
        if (!texture)
            return nullptr;
        uint8_t* bits = nullptr;
        int pitch = 0;
        EXPECT_EQ(texture->Lock(LockMode::Write, &bits, &pitch), D3D_OK);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Rows advance by the lock's pitch, which can exceed w times the texel size.
                uint8_t* p = bits + y * pitch + x * BytesPerTexel(format);
                if (BytesPerTexel(format) == 4) {
                    std::memcpy(p, &texel, 4);
                } else {
                    uint16_t t = uint16_t(texel);
                    std::memcpy(p, &t, 2);
                }
            }
        }
        EXPECT_EQ(texture->Unlock(), D3D_OK);
        return texture;
    }

    void Draw(PrimitiveType type, const std::vector<ScreenVertex>& v)
    {
        ASSERT_EQ(mDevice->DrawPrimitive(type, v.data(), int(v.size())), D3D_OK);
    }

    SDL_Window* mWindow = nullptr;
    SDL_Renderer* mRenderer = nullptr;
    std::unique_ptr<SdlRenderDevice> mDevice;
};

TEST_P(SdlRenderDeviceTest, UntexturedQuadCoversExactlyItsPixels)
{
    ASSERT_EQ(mDevice->BeginScene(), D3D_OK);
    ASSERT_EQ(mDevice->SetTexture(nullptr), D3D_OK);
    // The quad of a 5 x 3 fill at (10, 20).
    Draw(PrimitiveType::TriangleStrip, Quad(10, 20, 5, 3, 0xFFFFFFFFu));
    ASSERT_EQ(mDevice->EndScene(), D3D_OK);
    auto pixels = ReadAll();
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // Inside means columns 10-14 and rows 20-22; every other pixel must keep the cleared
            // black exactly.
            bool inside = x >= 10 && x < 15 && y >= 20 && y < 23;
            EXPECT_EQ(pixels[y * kSize + x], inside ? 0xFFFFFFFFu : 0xFF000000u) << x << "," << y;
        }
    }
}

// Blended, additive and colour-modulated textured quads against the colour
// worked out by hand, within the 3-D test's tolerance.
TEST_P(SdlRenderDeviceTest, TexturedQuadsBlendAddAndModulate)
{
    // Expected colours, worked by hand: 0x80 over grey gives 0x40 + (0xFF - 0x40) / 2 ≈ 0xA0.
    // Green at vertex alpha 0x80 over blue gives 0x00807F. In additive mode, alpha 0x80 halves
    // 0x6400C8 to 0x320064, which plus 0x323232 gives 0x643296. Modulating 0x80FF40 by 0x8080FF
    // gives 0x408040. The 4-4-4-4 texel 0x8F0F has alpha 0x88, which scales red and blue 0xFF down
    // to 0x88.
    struct Case {
        const char* name;
        uint32_t background;
        TextureFormat format;
        uint32_t texel;
        uint32_t vertexColour;
        BlendMode blend;
        uint32_t expected;
    } cases[] = {
        {"half alpha over black", 0xFF000000u, TEXTUREFORMAT_A8R8G8B8, 0x80FF0000u, 0xFFFFFFFFu, BlendMode::Normal,
         0xFF800000u},
        {"half alpha over grey", 0xFF404040u, TEXTUREFORMAT_A8R8G8B8, 0x80FFFFFFu, 0xFFFFFFFFu, BlendMode::Normal,
         0xFFA0A0A0u},
        {"vertex alpha halves", 0xFF0000FFu, TEXTUREFORMAT_A8R8G8B8, 0xFF00FF00u, 0x80FFFFFFu, BlendMode::Normal,
         0xFF00807Fu},
        {"additive", 0xFF323232u, TEXTUREFORMAT_A8R8G8B8, 0xFF6400C8u, 0x80FFFFFFu, BlendMode::Additive,
         0xFF643296u},
        {"additive saturates", 0xFFC0C0C0u, TEXTUREFORMAT_A8R8G8B8, 0xFFFFFFFFu, 0xFFFFFFFFu, BlendMode::Additive,
         0xFFFFFFFFu},
        {"colour modulated", 0xFF000000u, TEXTUREFORMAT_A8R8G8B8, 0xFFFFFFFFu, 0xFFFF8000u, BlendMode::Normal,
         0xFFFF8000u},
        {"modulated texel", 0xFF000000u, TEXTUREFORMAT_A8R8G8B8, 0xFF80FF40u, 0xFF8080FFu, BlendMode::Normal,
         0xFF408040u},
        {"4-4-4-4 half alpha", 0xFF000000u, TEXTUREFORMAT_A4R4G4B4, 0x8F0Fu, 0xFFFFFFFFu, BlendMode::Normal,
         0xFF880088u},
        {"5-6-5 opaque", 0xFF000000u, TEXTUREFORMAT_R5G6B5, 0xFFE0u, 0xFFFFFFFFu, BlendMode::Normal, 0xFFFFFF00u},
    };
    for (const Case& c : cases) {
        // As a rectangle, and as a five-sided fan over the same area, which
        // no renderer can take for a plain copy.
        for (bool fan : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (fan ? " as a fan" : " as a strip"));
            ASSERT_EQ(mDevice->Clear(c.background), D3D_OK);
            auto texture = SolidTexture(c.format, 4, 4, c.texel);
            ASSERT_NE(texture, nullptr);
            ASSERT_EQ(mDevice->BeginScene(), D3D_OK);
            ASSERT_EQ(mDevice->SetBlendMode(c.blend), D3D_OK);
            ASSERT_EQ(mDevice->SetFilter(TextureFilter::Point), D3D_OK);
            ASSERT_EQ(mDevice->SetTexture(texture.get()), D3D_OK);
            // The quad at (4, 4), 16 on each side, covers pixels 4-19, which the check below
            // walks; (3, 3) and (20, 20) lie just outside it.
            auto quad = Quad(4, 4, 16, 16, c.vertexColour);
            if (fan) {
                // mid is the midpoint of the bottom edge, with u 0.5. The fan top-left,
                // bottom-left, mid, bottom-right, top-right therefore covers the same square as
                // three triangles, with the texture mapped as before.
                ScreenVertex mid = quad[1];
                mid.x = (quad[1].x + quad[3].x) / 2;
                mid.u = 0.5f;
                Draw(PrimitiveType::TriangleFan, {quad[0], quad[1], mid, quad[3], quad[2]});
            } else {
                Draw(PrimitiveType::TriangleStrip, quad);
            }
            ASSERT_EQ(mDevice->EndScene(), D3D_OK);
            auto pixels = ReadAll();
            for (int y = 4; y < 20; ++y)
                for (int x = 4; x < 20; ++x)
                    ASSERT_LE(ColourDistance(pixels[y * kSize + x], c.expected), 768)
                        << x << "," << y << " got " << Hex(pixels[y * kSize + x]) << " want " << Hex(c.expected);
            // The pixels just outside the quad keep the background exactly, so nothing bleeds past
            // its edges.
            EXPECT_EQ(pixels[3 * kSize + 3], c.background);
            EXPECT_EQ(pixels[20 * kSize + 20], c.background);
            // Unbinds the texture before it goes out of scope at the end of this iteration.
            ASSERT_EQ(mDevice->SetTexture(nullptr), D3D_OK);
        }
    }
}

TEST_P(SdlRenderDeviceTest, FansListsAndStripsCoverTheSameArea)
{
    const uint32_t white = 0xFFFFFFFFu;
    // Quad(2, 2, 8, 6) covers pixels 2-9 across and 2-7 down: 48 pixels.
    std::vector<ScreenVertex> strip = Quad(2, 2, 8, 6, white);
    // The same rectangle as a fan (corners in order round) and as a list.
    std::vector<ScreenVertex> fan = {strip[0], strip[1], strip[3], strip[2]};
    // Two triangles, top-left/bottom-left/top-right and top-right/bottom-left/bottom-right,
    // sharing the diagonal.
    std::vector<ScreenVertex> list = {strip[0], strip[1], strip[2], strip[2], strip[1], strip[3]};
    std::vector<uint32_t> results[3];
    int i = 0;
    // The structured binding copies each pair, so setting the alpha below changes only that copy
    // of the vertices.
    for (auto [type, vertices] : {std::pair{PrimitiveType::TriangleStrip, strip},
                                  std::pair{PrimitiveType::TriangleFan, fan},
                                  std::pair{PrimitiveType::TriangleList, list}}) {
        ASSERT_EQ(mDevice->Clear(0xFF000000u), D3D_OK);
        ASSERT_EQ(mDevice->BeginScene(), D3D_OK);
        // Half alpha shows a pixel drawn twice by two triangles.
        for (auto& v : vertices)
            v.diffuse = 0x80FFFFFFu;
        Draw(type, vertices);
        ASSERT_EQ(mDevice->EndScene(), D3D_OK);
        results[i++] = ReadAll();
    }
    // Equal results mean no primitive type draws a diagonal pixel twice or misses one.
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(results[0], results[2]);
    // Over black, white at 0x80 gives about 0x808080. A pixel drawn twice would reach about
    // 0xBFBFBF and fail the tolerance of 12.
    int covered = 0;
    for (uint32_t p : results[0]) {
        if (p != 0xFF000000u) {
            ++covered;
            EXPECT_LE(ColourDistance(p, 0xFF808080u), 12) << Hex(p);
        }
    }
    // Exactly the quad's 8 x 6 pixels are covered.
    EXPECT_EQ(covered, 8 * 6);
}

TEST_P(SdlRenderDeviceTest, LineStripBlendsEachPixelOnceAndEndsWithTheTail)
{
    // A line with the half-pixel tail that covers its end pixel.
    std::vector<ScreenVertex> line = {{0, 3, 0, 1, 0x80FFFFFFu, 0, 0, 0},
                                      {10, 3, 0, 1, 0x80FFFFFFu, 0, 0, 0},
                                      {10.5f, 3.5f, 0, 1, 0x80FFFFFFu, 0, 0, 0}};
    ASSERT_EQ(mDevice->BeginScene(), D3D_OK);
    // The tail segment starts at (10, 3), where the first one ends. At half alpha, a pixel 10
    // blended by both segments would show near 0xBF instead of 0x80.
    Draw(PrimitiveType::LineStrip, line);
    // A vertical line without a tail leaves its end pixel.
    std::vector<ScreenVertex> vertical = {{20, 5, 0, 1, 0xFFFFFFFFu, 0, 0, 0}, {20, 9, 0, 1, 0xFFFFFFFFu, 0, 0, 0}};
    // Runs from y 5 to 9: pixels 5-8 are drawn and its end pixel 9 is left, as checked below.
    Draw(PrimitiveType::LineStrip, vertical);
    ASSERT_EQ(mDevice->EndScene(), D3D_OK);
    auto pixels = ReadAll();
    for (int x = 0; x < kSize; ++x) {
        uint32_t p = pixels[3 * kSize + x];
        // Row 3 is half grey from x 0 to 10, pixel 10 included through the tail; every pixel to
        // its right stays black.
        if (x <= 10)
            EXPECT_LE(ColourDistance(p, 0xFF808080u), 12) << x << " " << Hex(p);
        else
            EXPECT_EQ(p, 0xFF000000u) << x;
    }
    // The tail ends at (10.5, 3.5) and must not spill into the pixel below and to the right.
    EXPECT_EQ(pixels[4 * kSize + 11], 0xFF000000u);
    for (int y = 0; y < kSize; ++y)
        EXPECT_EQ(pixels[y * kSize + 20], y >= 5 && y < 9 ? 0xFFFFFFFFu : 0xFF000000u) << y;
}

// Texels of distinct colours drawn 1:1 with point filtering land on their
// own pixels, also mirrored; a 4 x 1 texture stretched to 8 pixels shows
// each texel twice.
TEST_P(SdlRenderDeviceTest, TextureCoordinatesPickTexels)
{
    // Red, green, blue and white: distinct, so each pixel names the texel that landed on it.
    const uint32_t texels[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    std::unique_ptr<DeviceTexture> square, row;
    ASSERT_EQ(mDevice->CreateTexture(2, 2, TEXTUREFORMAT_A8R8G8B8, square), D3D_OK);
    ASSERT_EQ(mDevice->CreateTexture(4, 1, TEXTUREFORMAT_A8R8G8B8, row), D3D_OK);
    uint8_t* bits;
    int pitch;
    ASSERT_EQ(square->Lock(LockMode::Write, &bits, &pitch), D3D_OK);
    // The first texture row gets texels 0 and 1 and the second row texels 2 and 3, each row placed
    // by the pitch.
    std::memcpy(bits, texels, 8);
    std::memcpy(bits + pitch, texels + 2, 8);
    ASSERT_EQ(square->Unlock(), D3D_OK);
    ASSERT_EQ(row->Lock(LockMode::Write, &bits, &pitch), D3D_OK);
    std::memcpy(bits, texels, 16);
    ASSERT_EQ(row->Unlock(), D3D_OK);

    ASSERT_EQ(mDevice->BeginScene(), D3D_OK);
    ASSERT_EQ(mDevice->SetFilter(TextureFilter::Point), D3D_OK);
    ASSERT_EQ(mDevice->SetTexture(square.get()), D3D_OK);
    // Quad(6, 7, 2, 2) maps the 2 x 2 texture onto pixels 6-7 across and 7-8 down, one texel each.
    Draw(PrimitiveType::TriangleStrip, Quad(6, 7, 2, 2, 0xFFFFFFFFu));
    auto mirrored = Quad(10, 7, 2, 2, 0xFFFFFFFFu);
    // Flipping u swaps the columns: pixel 10 shows texel 1 and pixel 11 shows texel 0.
    for (auto& v : mirrored)
        v.u = 1 - v.u;
    Draw(PrimitiveType::TriangleStrip, mirrored);
    ASSERT_EQ(mDevice->SetTexture(row.get()), D3D_OK);
    // The 4 x 1 row stretched over 8 pixels: pixel 2 + x shows texel x / 2, so pixels 4 and 5 both
    // show green.
    Draw(PrimitiveType::TriangleStrip, Quad(2, 12, 8, 1, 0xFFFFFFFFu));
    ASSERT_EQ(mDevice->EndScene(), D3D_OK);
    auto pixels = ReadAll();
    auto at = [&](int x, int y) { return Hex(pixels[y * kSize + x]); };
    EXPECT_EQ(at(6, 7), Hex(texels[0]));
    EXPECT_EQ(at(7, 7), Hex(texels[1]));
    EXPECT_EQ(at(6, 8), Hex(texels[2]));
    EXPECT_EQ(at(7, 8), Hex(texels[3]));
    EXPECT_EQ(at(10, 7), Hex(texels[1]));
    EXPECT_EQ(at(11, 7), Hex(texels[0]));
    EXPECT_EQ(at(10, 8), Hex(texels[3]));
    EXPECT_EQ(at(11, 8), Hex(texels[2]));
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(at(2 + x, 12), Hex(texels[x / 2])) << x;
}

TEST_P(SdlRenderDeviceTest, ViewportClipsAndClearFillsIt)
{
    // The viewport starts at (4, 4) and spans 8 pixels each way, covering pixels 4-11. Clear fills
    // only that area, so pixel 0 keeps SetUp's black.
    ASSERT_EQ(mDevice->SetViewport({4, 4, 8, 8}), D3D_OK);
    ASSERT_EQ(mDevice->Clear(0xFF102030u), D3D_OK);
    ASSERT_EQ(mDevice->BeginScene(), D3D_OK);
    // A quad over the whole target is clipped to the viewport: (4, 4) and (11, 11) turn white
    // while (12, 12) stays black.
    Draw(PrimitiveType::TriangleStrip, Quad(0, 0, kSize, kSize, 0xFFFFFFFFu));
    ASSERT_EQ(mDevice->EndScene(), D3D_OK);
    auto pixels = ReadAll();
    EXPECT_EQ(pixels[0], 0xFF000000u);
    EXPECT_EQ(pixels[4 * kSize + 4], 0xFFFFFFFFu);
    EXPECT_EQ(pixels[11 * kSize + 11], 0xFFFFFFFFu);
    EXPECT_EQ(pixels[12 * kSize + 12], 0xFF000000u);
}

TEST_P(SdlRenderDeviceTest, TargetPersistsAcrossScenesAndBadReadsFail)
{
    ASSERT_EQ(mDevice->Clear(0xFF203040u), D3D_OK);
    ASSERT_EQ(mDevice->BeginScene(), D3D_OK);
    ASSERT_EQ(mDevice->EndScene(), D3D_OK);
    // Switching the render target between scenes must keep what the earlier clear wrote, checked
    // at the last pixel.
    ASSERT_EQ(mDevice->SetRenderTarget(), D3D_OK);
    ASSERT_EQ(mDevice->BeginScene(), D3D_OK);
    // A second BeginScene inside a scene is refused, and so is an EndScene outside one.
    EXPECT_EQ(mDevice->BeginScene(), D3DERR_SCENE_IN_SCENE);
    ASSERT_EQ(mDevice->EndScene(), D3D_OK);
    EXPECT_EQ(mDevice->EndScene(), D3DERR_SCENE_NOT_IN_SCENE);
    EXPECT_EQ(ReadAll()[kSize * kSize - 1], 0xFF203040u);
    uint32_t one;
    // x = kSize - 1 with width 2 runs one column past the right edge; a negative x is refused too.
    EXPECT_EQ(mDevice->ReadPixels(kSize - 1, 0, 2, 1, &one, 2), DDERR_INVALIDRECT);
    EXPECT_EQ(mDevice->ReadPixels(-1, 0, 1, 1, &one, 1), DDERR_INVALIDRECT);
    std::unique_ptr<DeviceTexture> texture;
    EXPECT_EQ(mDevice->CreateTexture(0, 4, TEXTUREFORMAT_A8R8G8B8, texture), DDERR_INVALIDPARAMS);
    // A zero width is a bad parameter and P8 is a refused format; in both cases texture stays
    // null.
    EXPECT_EQ(mDevice->CreateTexture(4, 4, TEXTUREFORMAT_P8, texture), DDERR_INVALIDPIXELFORMAT);
    EXPECT_EQ(texture, nullptr);
}

TEST_P(SdlRenderDeviceTest, TextureOutlivingItsDeviceKeepsItsTexels)
{
    auto texture = SolidTexture(TEXTUREFORMAT_A8R8G8B8, 2, 2, 0x12345678u);
    ASSERT_NE(texture, nullptr);
    // The device counts the one live texture. After the device is reset, the texture must still
    // lock and hold the value written while the device lived.
    EXPECT_EQ(mDevice->TextureCount(), 1);
    mDevice.reset();
    uint8_t* bits;
    int pitch;
    ASSERT_EQ(texture->Lock(LockMode::Write, &bits, &pitch), D3D_OK);
    uint32_t texel;
    std::memcpy(&texel, bits, 4);
    EXPECT_EQ(texel, 0x12345678u);
    EXPECT_EQ(texture->Unlock(), D3D_OK);
}

// Every format, at an odd width, written row by row through the pitch the
// lock gives (8-8-8-8 locks hand out SDL's own buffer, whose rows need not be
// the texel copy's; the others are converted into SDL's wider rows; word
// locks take every format as the words it shows), then partly written
// again: the texels left alone must keep their values. Each texel is read
// back from the target, from a read lock, from the texel copy and after the
// device has gone.
TEST_P(SdlRenderDeviceTest, WriteLocksHonourThePitchAndKeepWhatIsNotWritten)
{
    // A width of 5 makes a two-byte row 10 bytes long, not a multiple of 4. The drawn texels land
    // on pixels 3-7 across and 4-6 down.
    constexpr int w = 5, h = 3;
    struct Case {
        TextureFormat format;
        uint32_t (*texel)(int x, int y, int pass); // opaque, so the target shows it exactly
        bool words;
    };
    // x * 0x31 stays below 0x100 for x up to 4, and y * 0x1700 stays within the green byte for y
    // up to 2, so blue, green and the pass-scaled red never carry into each other; alpha is always
    // 0xFF.
    auto texel8888 = [](int x, int y, int pass) {
        return 0xFF000000u | uint32_t(x * 0x31 + y * 0x1700 + pass * 0x510000);
    };
    // Masked to 16 bits, every 5-6-5 value is a whole texel; the 4-4-4-4 values below keep alpha
    // at F, so both show exactly.
    auto texel565 = [](int x, int y, int pass) { return uint32_t(x * 3 + y * 0x120 + pass * 0x5000) & 0xFFFFu; };
    const Case cases[] = {
        {TEXTUREFORMAT_A8R8G8B8, texel8888, false},
        {TEXTUREFORMAT_A4R4G4B4, [](int x, int y, int pass) { return 0xF000u | uint32_t(x + y * 0x30 + pass * 0x700); },
         false},
        {TEXTUREFORMAT_R5G6B5, texel565, false},
        {TEXTUREFORMAT_A8R8G8B8, texel8888, true},
        {TEXTUREFORMAT_R5G6B5, texel565, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.format) << (c.words ? " as words" : ""));
        const int bytes = BytesPerTexel(c.format);
        std::unique_ptr<DeviceTexture> texture;
        ASSERT_EQ(mDevice->CreateTexture(w, h, c.format, texture), D3D_OK);
        // Word locks take texels as 32-bit ARGB, so the value is converted with TexelsToArgb and
        // written 4 bytes per texel; the other locks take the format's raw bytes.
        auto put = [&](uint8_t* bits, int pitch, int x, int y, uint32_t v) {
            if (c.words) {
                uint32_t word = 0;
                TexelsToArgb(reinterpret_cast<const uint8_t*>(&v), c.format, nullptr, 1, &word);
                std::memcpy(bits + y * pitch + x * 4, &word, 4);
                return;
            }
            std::memcpy(bits + y * pitch + x * bytes, &v, size_t(bytes)); // little-endian host
        };
        auto lock = [&](uint8_t** bits, int* pitch) {
            return c.words ? texture->LockWords(bits, pitch) : texture->Lock(LockMode::Write, bits, pitch);
        };
        uint8_t* bits = nullptr;
        int pitch = 0;
        ASSERT_EQ(lock(&bits, &pitch), D3D_OK);
        // The pitch must fit a full row of the lock's texel size; it may be wider.
        ASSERT_GE(pitch, w * (c.words ? 4 : bytes));
        // A second lock while the first is held is refused with D3DERR_TEXTURE_LOCKED.
        EXPECT_EQ(lock(&bits, &pitch), D3DERR_TEXTURE_LOCKED);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                put(bits, pitch, x, y, c.texel(x, y, 0));
        ASSERT_EQ(texture->Unlock(), D3D_OK);
        EXPECT_EQ(texture->CopyBytes(), 0u) << "SDL's buffer alone keeps the texels";
        // The second pass writes the middle texel and the last row's tail only.
        auto pass = [](int x, int y) { return (x == 2 && y == 1) || (y == 2 && x >= 3) ? 1 : 0; };
        ASSERT_EQ(lock(&bits, &pitch), D3D_OK);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (pass(x, y))
                    put(bits, pitch, x, y, c.texel(x, y, 1));
        ASSERT_EQ(texture->Unlock(), D3D_OK);

        // Drawn with Quad(3, 4, w, h), texel (x, y) lands on pixel (3 + x, 4 + y), and being
        // opaque it shows exactly.
        ASSERT_EQ(mDevice->Clear(0xFF000000u), D3D_OK);
        ASSERT_EQ(mDevice->BeginScene(), D3D_OK);
        ASSERT_EQ(mDevice->SetFilter(TextureFilter::Point), D3D_OK);
        ASSERT_EQ(mDevice->SetTexture(texture.get()), D3D_OK);
        Draw(PrimitiveType::TriangleStrip, Quad(3, 4, w, h, 0xFFFFFFFFu));
        ASSERT_EQ(mDevice->SetTexture(nullptr), D3D_OK);
        ASSERT_EQ(mDevice->EndScene(), D3D_OK);
        const auto pixels = ReadAll();

        // The read lock's rows are copied as laid out: readPitch times h bytes.
        uint8_t* read = nullptr;
        int readPitch = 0;
        ASSERT_EQ(texture->Lock(LockMode::Read, &read, &readPitch), D3D_OK);
        std::vector<uint8_t> readBack(read, read + size_t(readPitch) * h);
        ASSERT_EQ(texture->Unlock(), D3D_OK);
        EXPECT_EQ(texture->CopyBytes(), 0u);
        // Texels() is read as tightly packed rows of w times the texel size, once while the device
        // lives and again after it is gone.
        const std::vector<uint8_t> copy(texture->Texels(), texture->Texels() + size_t(w) * size_t(bytes) * h);
        mDevice.reset();
        const std::vector<uint8_t> kept(texture->Texels(), texture->Texels() + size_t(w) * size_t(bytes) * h);

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                SCOPED_TRACE(testing::Message() << "texel " << x << "," << y);
                // The expected texel is from the pass that last wrote it. The target is compared
                // in ARGB, and the three byte copies in the format's own bytes.
                const uint32_t want = c.texel(x, y, pass(x, y));
                uint32_t wantArgb = 0;
                TexelsToArgb(reinterpret_cast<const uint8_t*>(&want), c.format, nullptr, 1, &wantArgb);
                EXPECT_EQ(Hex(pixels[size_t(4 + y) * kSize + size_t(3 + x)]), Hex(wantArgb));
                for (const uint8_t* row : {static_cast<const uint8_t*>(readBack.data()) + y * readPitch,
                                           copy.data() + y * w * bytes, kept.data() + y * w * bytes}) {
                    uint32_t got = 0;
                    std::memcpy(&got, row + x * bytes, size_t(bytes));
                    EXPECT_EQ(Hex(got), Hex(want));
                }
            }
        // The device was reset above, so the next format needs a new one; if MakeDevice's
        // assertions fail, mDevice is unusable, hence the early return.
        MakeDevice(); // a fresh device for the next format
        if (HasFatalFailure())
            return;
    }
    // 4-4-4-4 texels have no word form here.
    std::unique_ptr<DeviceTexture> texture;
    ASSERT_EQ(mDevice->CreateTexture(w, h, TEXTUREFORMAT_A4R4G4B4, texture), D3D_OK);
    uint8_t* bits = nullptr;
    int pitch = 0;
    // LockWords on a 4-4-4-4 texture fails with DDERR_UNSUPPORTED and leaves it unlocked.
    EXPECT_EQ(texture->LockWords(&bits, &pitch), DDERR_UNSUPPORTED);
    EXPECT_FALSE(texture->IsLocked());
}

// The window's renderer goes first (the window is remade): the device lets
// go of everything SDL gave it and fails from then on, its textures keep
// their texels, and a scene cannot begin, so the display restarts.
TEST_P(SdlRenderDeviceTest, LosingTheRendererStopsTheDeviceSafely)
{
    // Made while the renderer lives; its texels are checked after the loss.
    auto texture = SolidTexture(TEXTUREFORMAT_A8R8G8B8, 2, 2, 0xFF00FF00u);
    ASSERT_NE(texture, nullptr);
    bool deleted = false;
    mDevice->SetOnDelete([&] { deleted = true; });
    // LoseRenderer runs before SDL_DestroyRenderer, so the device lets go of SDL's objects while
    // the renderer still exists; in the software case the test owns no renderer to destroy.
    mDevice->LoseRenderer();
    if (mRenderer) {
        SDL_DestroyRenderer(mRenderer);
        mRenderer = nullptr;
    }
    // After the loss every call below that needs SDL fails; SetRenderTarget reports
    // DDERR_SURFACELOST in particular.
    EXPECT_EQ(mDevice->SetRenderTarget(), DDERR_SURFACELOST);
    EXPECT_NE(mDevice->BeginScene(), D3D_OK);
    EXPECT_NE(mDevice->Clear(0xFF000000u), D3D_OK);
    uint32_t pixel;
    EXPECT_NE(mDevice->ReadPixels(0, 0, 1, 1, &pixel, 1), D3D_OK);
    std::unique_ptr<DeviceTexture> another;
    EXPECT_NE(mDevice->CreateTexture(2, 2, TEXTUREFORMAT_A8R8G8B8, another), D3D_OK);
    uint32_t texel;
    // Texels() still holds the green written before the loss.
    std::memcpy(&texel, texture->Texels(), 4);
    EXPECT_EQ(texel, 0xFF00FF00u);
    mDevice.reset();
    // The delete callback runs when the device is destroyed, after a loss as well.
    EXPECT_TRUE(deleted);
}

// Runs each test twice: on the device's own software target and through the hidden window's
// renderer, named Software and Window.
INSTANTIATE_TEST_SUITE_P(Renderers, SdlRenderDeviceTest, ::testing::Values(Kind::Software, Kind::WindowRenderer),
                         [](const auto& info) { return info.param == Kind::Software ? "Software" : "Window"; });

} // namespace
