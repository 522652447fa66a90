// One scene, drawn through the drawing context with every drawing
// operation, on each of the five ways a picture reaches the screen: the 3-D
// device (SDL's software renderer under the dummy video driver, chosen), the
// software routines on a 32-bit surface and on emulated 5-6-5 and 5-5-5
// surfaces, and a memory image. Each frame must match the memory image's
// within the 3-D capability test's colour tolerance (the 16-bit frames after
// both are reduced to 16 bits), and the memory frame is pinned by a hash.
// Every frame is written as PNG, with a map of the pixels that lie apart,
// into "frames/" beside the test program, so a person can look at them.
#include "DisplayTestHost.h"

#include "engine/display/D3DInterface.h"
#include "engine/display/D3DTestImage.h"
#include "engine/font/ImageFont.h"
#include "engine/font/SysFont.h"
#include "engine/image/DrawRecorder.h"
#include "engine/image/Graphics.h"
#include "engine/platform/headless/HeadlessBackend.h"
#include "engine/platform/sdl/SdlBackend.h"
#include "engine/raster/SpanFillers.h"
#include "engine/raster/TriVertex.h"
#include "engine/util/DebugOutput.h"
#include "engine/util/Matrix3x3.h"
#include "engine/widget/ButtonListener.h"
#include "engine/widget/ButtonWidget.h"
#include "engine/widget/Dialog.h"
#include "engine/widget/DialogButton.h"
#include "engine/widget/EditListener.h"
#include "engine/widget/EditWidget.h"
#include "tests/engine/font/FontFixtures.h"
#include "tests/engine/image/PixelsPng.h"
#include "tests/engine/pak/TestFiles.h"
#include "tools/mkfont/FontBuilder.h"
#include "engine/util/Fnv1a.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Jorl;
using namespace Jorl::Platform;

namespace {

constexpr int kWidth = 640, kHeight = 480;

// The words of a picture, 0xAARRGGBB.
struct Frame {
    int mWidth = 0;
    int mHeight = 0;
    std::vector<uint32_t> mPixels;
};

std::vector<uint32_t> Picture(int w, int h, const std::function<uint32_t(int, int)>& at)
{
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[size_t(y * w + x)] = at(x, y);
    return pixels;
}

uint32_t Argb(int a, int r, int g, int b)
{
    return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

// The pictures the scene draws, made by the path's own kind of image.
struct Assets {
    std::unique_ptr<Image> mBackground; // opaque, the whole frame
    std::unique_ptr<Image> mBall;       // soft edges: partial alpha
    std::unique_ptr<Image> mTile;       // opaque with transparent corners: a colour key can carry it
    std::unique_ptr<Image> mBrick;      // opaque
    std::unique_ptr<Image> mBox;        // the dialog's nine-part frame
    std::unique_ptr<ImageFont> mImageFont;
    std::unique_ptr<SysFont> mSysFont;
};

using ImageMaker = std::function<std::unique_ptr<Image>(const std::vector<uint32_t>&, int, int, bool wantSurface)>;

// The image font's files, built from a DejaVu face the way the game's fonts
// are.
class Fonts {
public:
    Fonts()
    {
        ImageFontSpec spec;
        spec.mName = "scene";
        spec.mTitle = "scene";
        spec.mFaceFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
        spec.mPixelSize = 18;
        spec.mCharacters = Latin1Characters();
        spec.mShadow = true;
        BuiltImageFont built;
        std::string error;
        mBuilt = BuildImageFont(spec, &built, &error) && WriteImageFont(built, mFolder.Path(), "scene", &error);
        mError = error;
    }
    bool mBuilt = false;
    std::string mError;
    std::string Descriptor() const { return mFolder.Path() + "/scene.txt"; }

private:
    JorlTest::TempFolder mFolder;
};

class NoButtons : public ButtonListener {};
class NoEdits : public EditListener {};

Assets MakeAssets(const ImageMaker& make, Fonts& fonts, FontTest::TestHost& fontHost)
{
    Assets a;
    a.mBackground = make(Picture(kWidth, kHeight,
                                 [](int x, int y) {
                                     return Argb(255, 40 + x * 120 / kWidth, 60 + y * 100 / kHeight,
                                                 90 + ((x / 32 + y / 32) & 1) * 40);
                                 }),
                         kWidth, kHeight, true);
    a.mBall = make(Picture(48, 48,
                           [](int x, int y) {
                               const double d = std::hypot(x - 23.5, y - 23.5) / 24.0;
                               const int alpha = d >= 1 ? 0 : int(255 * std::min(1.0, (1 - d) * 2.5));
                               return Argb(alpha, 250 - x * 3, 80 + y * 3, 60 + (x + y) * 2);
                           }),
                   48, 48, false);
    a.mTile = make(Picture(40, 32,
                           [](int x, int y) {
                               const bool corner = (x < 6 || x >= 34) && (y < 6 || y >= 26);
                               return corner ? 0u : Argb(255, 200 - y * 4, 40 + x * 5, ((x ^ y) & 4) ? 220 : 90);
                           }),
                   40, 32, true);
    a.mBrick = make(Picture(32, 24,
                            [](int x, int y) {
                                const bool mortar = y % 12 == 0 || (x + (y / 12) * 16) % 32 == 0;
                                return mortar ? Argb(255, 200, 200, 190) : Argb(255, 150 + x, 60 + y * 2, 40);
                            }),
                    32, 24, true);
    a.mBox = make(Picture(48, 48,
                          [](int x, int y) {
                              const int edge = std::min(std::min(x, 47 - x), std::min(y, 47 - y));
                              if (edge < 3)
                                  return Argb(255, 30, 30, 60);
                              if (edge < 6)
                                  return Argb(255, 200, 180, 90);
                              return Argb(230, 70, 80, 120);
                          }),
                  48, 48, false);
    a.mImageFont = std::make_unique<ImageFont>(&fontHost, fonts.Descriptor());
    a.mSysFont = std::make_unique<SysFont>(FontTest::TestFace(), 12, false, false, false);
    return a;
}

// Every drawing operation, in both draw modes where it has them.
void DrawScene(Graphics& g, Assets& a)
{
    Image* dest = g.mDestination;
    const Rect clip = g.mClipRect;
    const Color white = WhiteColor;

    g.DrawImage(a.mBackground.get(), 0, 0);

    // Fills and outlines: opaque, translucent, additive.
    g.SetColor(Color(20, 30, 40));
    g.FillRect(8, 8, 120, 60);
    g.SetColor(Color(255, 200, 0, 128));
    g.FillRect(40, 30, 120, 60);
    g.SetDrawMode(DRAWMODE_ADDITIVE);
    g.SetColor(Color(60, 20, 120, 200));
    g.FillRect(70, 50, 100, 40);
    g.SetDrawMode(DRAWMODE_NORMAL);
    g.SetColor(Color(255, 255, 255));
    g.DrawRect(6, 6, 170, 90);

    // Lines: steep, shallow, straight, additive.
    for (int i = 0; i < 6; ++i) {
        g.SetColor(Color(255, 40 * i, 255 - 40 * i, i % 2 ? 160 : 255));
        g.DrawLine(190 + i * 6, 10, 250 + i * 14, 90);
        g.DrawLine(190, 20 + i * 12, 300, 30 + i * 8);
    }
    g.DrawLine(190, 95, 300, 95);
    g.DrawLine(305, 10, 305, 95);
    g.SetDrawMode(DRAWMODE_ADDITIVE);
    g.SetColor(Color(90, 90, 40));
    g.DrawLine(190, 90, 300, 12);
    g.SetDrawMode(DRAWMODE_NORMAL);

    // Anti-aliased lines, through the destination as the game's vector
    // drawing calls them, clipped first as the context clips its lines.
    auto smoothLine = [&](double x1, double y1, double x2, double y2, const Color& c, int mode) {
        if (g.ClipLine(x1, y1, x2, y2))
            dest->DrawLineAntiAliased(x1, y1, x2, y2, c, mode);
    };
    for (int i = 0; i < 5; ++i) {
        smoothLine(320 + i * 8, 10.5, 380 + i * 20, 95.25, Color(250, 250, 200 - i * 30), DRAWMODE_NORMAL);
        smoothLine(320, 20 + i * 15.3, 460, 40 + i * 9.7, Color(40 * i, 220, 255, 200), DRAWMODE_NORMAL);
    }
    smoothLine(320, 95, 470, 8, Color(120, 60, 30), DRAWMODE_ADDITIVE);
    smoothLine(470, 20, 640 + 30, 60, Color(255, 255, 255), DRAWMODE_NORMAL); // runs off the frame

    // Spans, plain and with coverage: a disc with a soft rim.
    std::vector<Span> spans;
    std::vector<uint8_t> coverage(64 * 64, 0);
    for (int y = 0; y < 64; ++y) {
        int first = -1, last = -1;
        for (int x = 0; x < 64; ++x) {
            const double d = std::hypot(x - 31.5, y - 31.5);
            const int c = d < 28 ? 255 : d < 32 ? int((32 - d) * 64) : 0;
            coverage[size_t(y * 64 + x)] = uint8_t(c);
            if (c > 0) {
                last = x;
                if (first < 0)
                    first = x;
            }
        }
        if (first >= 0)
            spans.push_back(Span{20 + y, 570 + first, last - first + 1});
    }
    dest->FillSpansWithCoverage(spans.data(), int(spans.size()), Color(255, 120, 200), DRAWMODE_NORMAL,
                                coverage.data(), 570, 20, 64);
    std::vector<Span> plain;
    for (int y = 0; y < 30; ++y)
        plain.push_back(Span{10 + y, 490 + (y * 7) % 20, 40 - (y * 7) % 20});
    dest->FillSpans(plain.data(), int(plain.size()), Color(30, 200, 90, 180), DRAWMODE_NORMAL);

    // Every blit kind, normal and additive, plain and colourised.
    struct Look {
        Color mColor;
        int mMode;
    } looks[] = {{white, DRAWMODE_NORMAL},
                 {Color(255, 120, 60, 200), DRAWMODE_NORMAL},
                 {white, DRAWMODE_ADDITIVE},
                 {Color(80, 160, 255), DRAWMODE_ADDITIVE}};
    int row = 0;
    for (const Look& look : looks) {
        const int y = 110 + row * 56;
        g.SetColor(look.mColor);
        g.SetTintImages(true);
        g.SetDrawMode(look.mMode);
        g.DrawImage(a.mBall.get(), 8, y);
        g.DrawImage(a.mTile.get(), 60, y);
        g.DrawImage(a.mBrick.get(), 104, y);
        g.DrawImagePart(a.mBall.get(), 140, y, Rect(8, 8, 30, 36));
        g.DrawImageMirror(a.mTile.get(), 174, y, Rect(0, 0, 40, 32));
        g.DrawImageMirror(a.mBall.get(), 216, y, Rect(0, 0, 48, 48));
        g.DrawImageAtFloat(a.mBall.get(), 266.5f, float(y) + 0.25f);
        g.SetQuickStretch(false);
        g.DrawImageStretched(a.mBall.get(), 318, y, 70, 40);
        g.DrawImageStretched(a.mTile.get(), 392, y, 30, 50);
        g.SetQuickStretch(true);
        g.DrawImageStretched(a.mBrick.get(), 426, y, 50, 44);
        g.DrawImageMirrorStretched(a.mBall.get(), Rect(480, y, 60, 44), Rect(0, 0, 48, 48));
        g.SetQuickStretch(false);
        g.DrawImageRotated(a.mTile.get(), 546, y + 4, 0.5 + row * 0.3);
        g.DrawImageRotatedAboutAtFloat(a.mBall.get(), 590.5f, float(y), -0.7 - row * 0.4, 24.0f, 24.0f);
        ++row;
    }

    // Matrix and triangle blits, nearest and filtered.
    row = 0;
    for (const Look& look : looks) {
        const bool smooth = row % 2 == 1;
        const float y = 360.0f + float(row / 2) * 60.0f;
        const float x = 40.0f + float(row % 2) * 200.0f;
        g.SetColor(look.mColor);
        g.SetDrawMode(look.mMode);
        g.SetSmoothFiltering(smooth);
        Matrix3x3 m;
        m.Scale(1.5f, 0.9f);
        m.RotateRadians(0.35f + float(row) * 0.5f);
        g.DrawImageMatrix(a.mBall.get(), m, Rect(0, 0, 48, 48), x, y);
        Matrix3x3 shear;
        shear.m[0][1] = 0.6f;
        g.DrawImageMatrix(a.mTile.get(), shear, Rect(0, 0, 40, 32), x + 70, y);
        TriVertex quad[2][3] = {{{x + 110, y - 25, 0, 0}, {x + 180, y - 20, 1, 0}, {x + 115, y + 25, 0, 1}},
                                {{x + 180, y - 20, 1, 0}, {x + 175, y + 28, 1, 1}, {x + 115, y + 25, 0, 1}}};
        dest->BlitTexturedTriangles(a.mBrick.get(), quad, 2, clip, look.mColor, look.mMode, 0, 0, smooth);
        ++row;
    }
    g.SetTintImages(false);
    g.SetSmoothFiltering(false);
    g.SetDrawMode(DRAWMODE_NORMAL);

    // Text in both kinds of font, with a colour code.
    g.SetFont(a.mImageFont.get());
    g.SetColor(Color(255, 255, 255));
    g.WriteString(L"Image font: ^FFC040^The quick brown fox", 10, 120 + 4 * 56 + 4, -1, -1);
    g.SetFont(a.mSysFont.get());
    g.SetColor(Color(255, 240, 160));
    g.DrawString(L"System font: jumps over the lazy dog 0123", 330, 340);

    // The widgets, drawn as the manager draws them: translated and clipped.
    NoButtons buttons;
    ButtonWidget button(1, &buttons);
    button.mLabel = L"Press";
    button.SetFont(a.mImageFont.get());
    button.Resize(360, 360, 100, 30);
    NoEdits edits;
    EditWidget edit(2, &edits);
    edit.SetFont(a.mSysFont.get(), nullptr);
    edit.Resize(360, 400, 120, 22);
    edit.SetText(L"Edit field", false);
    Dialog dialog(a.mBox.get(), nullptr, 3, false, L"Dialog", L"A body of text that wraps onto its lines.", L"Close",
                  DIALOG_BUTTONS_FOOTER);
    dialog.SetHeaderFont(a.mImageFont.get());
    dialog.SetBodyFont(a.mSysFont.get());
    dialog.SetButtonFont(a.mImageFont.get());
    dialog.Resize(490, 330, 146, 146);
    std::vector<Widget*> widgets{&button, &edit, &dialog};
    if (dialog.mFirstButton)
        widgets.push_back(dialog.mFirstButton);
    for (Widget* w : widgets) {
        g.PushState();
        g.Translate(w->mX, w->mY);
        g.IntersectClipRect(0, 0, w->mWidth, w->mHeight);
        w->Draw(&g);
        g.PopState();
    }
}

// The scene as the game draws a frame: an opaque fill of the whole screen
// first, the scene, then a ball that wanders over it and a box's right rail
// (drawn flipped, a negative width) that comes and goes.
void DrawSceneFrame(Graphics& g, Assets& a, int frame)
{
    g.SetColor(Color(0, 0, 0));
    g.FillRect(0, 0, kWidth, kHeight);
    DrawScene(g, a);
    g.SetColor(WhiteColor);
    g.DrawImage(a.mBall.get(), (frame * 83) % (kWidth - 48), (frame * 59) % (kHeight - 48));
    if (frame % 3 == 1)
        g.DrawImageStretched(a.mTile.get(), 300 + frame * 5, 200, -20, 120);
}

uint32_t Hash(const std::vector<uint32_t>& words)
{
    return Jorl::Fnv1a32().AddWords(words.data(), words.size()).Value();
}

std::string FramesFolder()
{
    const std::string folder = std::string(JORL_TEST_BINARY_DIR) + "/frames";
    std::filesystem::create_directories(folder);
    return folder;
}

void WriteFrame(const Frame& frame, const std::string& name)
{
    const std::string path = FramesFolder() + "/" + name + ".png";
    EXPECT_TRUE(JorlTest::WritePixelsPng(path, frame.mPixels, frame.mWidth, frame.mHeight)) << path;
}

// A channel cut to `bits` and widened again by repeating its top bits.
uint32_t Reduce(uint32_t argb, int redBits, int greenBits, int blueBits)
{
    auto channel = [](uint32_t v, int bits) {
        v >>= 8 - bits;
        return (v << (8 - bits)) | (v >> (2 * bits - 8));
    };
    return channel((argb >> 16) & 0xFF, redBits) << 16 | channel((argb >> 8) & 0xFF, greenBits) << 8 |
           channel(argb & 0xFF, blueBits);
}

struct Comparison {
    int mApart = 0;
    Frame mMap; // the path's frame dimmed, pixels apart in red
};

Comparison Compare(const Frame& path, const Frame& memory, int redBits, int greenBits, int blueBits)
{
    Comparison c;
    c.mMap = path;
    for (size_t i = 0; i < path.mPixels.size(); ++i) {
        const uint32_t ours = Reduce(path.mPixels[i], redBits, greenBits, blueBits);
        const uint32_t theirs = Reduce(memory.mPixels[i], redBits, greenBits, blueBits);
        if (D3DTestImage::ColourDistance(ours, theirs) > D3DTestImage::kMatchThreshold) {
            ++c.mApart;
            c.mMap.mPixels[i] = 0xFFFF0000u;
        } else {
            c.mMap.mPixels[i] = (path.mPixels[i] >> 2) & 0x3F3F3F;
        }
    }
    return c;
}

// A display of the given kind, started on a window of its own, with the
// scene's pictures made for it.
class ScenePath {
public:
    ScenePath(Backend& backend, DisplayOptions options, bool threeD, Fonts& fonts)
        : mBackend(backend), mHost(backend, options)
    {
        mHost.mWidth = kWidth;
        mHost.mHeight = kHeight;
        mWindow = mHost.MakeWindow(true);
        mHost.Display().m3DOn = threeD;
        EXPECT_EQ(mHost.Display().Init(mWindow, true), DDInterface::RESULT_OK) << mHost.Display().mErrorText;
        mScreen = mHost.Display().GetScreenImage();
        if (mScreen) {
            EXPECT_EQ(mScreen->Is3DDrawTarget(), threeD);
        }
        DDInterface* display = &mHost.Display();
        mAssets = MakeAssets(
            [display](const std::vector<uint32_t>& pixels, int w, int h, bool wantSurface) {
                auto image = std::make_unique<DDImage>(display);
                image->AssignPixels(pixels.data(), w, h, true);
                // As the resource lists ask for pictures without partial alpha.
                image->mSurfaceWanted = wantSurface;
                return std::unique_ptr<Image>(std::move(image));
            },
            fonts, mFontHost);
    }
    ~ScenePath()
    {
        // The pictures go before the display that holds their forms.
        mAssets = Assets();
        mHost.Display().Cleanup();
        mBackend.DestroyWindow(mWindow);
    }
    DDImage* Screen() const { return mScreen; }
    Assets& Pictures() { return mAssets; }

    // The frame as the screen holds it after the present, read as the
    // screenshots read it: the 3-D frame brought back from the device, then
    // through an image of its own that widens 16-bit words by their masks.
    Frame Shown()
    {
        Frame frame;
        EXPECT_TRUE(mHost.Display().Redraw(nullptr)) << mHost.Display().mErrorText;
        mHost.Display().ReadBackFrame();
        DDImage lender(nullptr);
        lender.AttachSurface(mScreen->mSurface);
        if (const uint32_t* pixels = lender.GetPixels()) {
            frame.mWidth = lender.mWidth;
            frame.mHeight = lender.mHeight;
            frame.mPixels.assign(pixels, pixels + size_t(frame.mWidth) * size_t(frame.mHeight));
        }
        return frame;
    }

private:
    Backend& mBackend;
    // The font's pictures, one host per display: their display forms and
    // textures are made for the display that draws them, which lets them go
    // when it stops.
    FontTest::TestHost mFontHost;
    DisplayTest::TestHost mHost;
    WindowHandle mWindow = kNoWindow;
    DDImage* mScreen = nullptr;
    Assets mAssets;
};

// The scene drawn into the screen image of a display of the given kind.
Frame DrawOnDisplay(Backend& backend, DisplayOptions options, bool threeD, Fonts& fonts)
{
    ScenePath path(backend, options, threeD, fonts);
    if (!path.Screen())
        return Frame();
    {
        Graphics g(path.Screen());
        g.m3D = threeD;
        DrawScene(g, path.Pictures());
    }
    return path.Shown();
}

Frame DrawInMemory(Fonts& fonts)
{
    FontTest::TestHost fontHost;
    HeadlessBackend backend;
    DisplayTest::TestHost host(backend);
    Assets assets = MakeAssets(
        [&host](const std::vector<uint32_t>& pixels, int w, int h, bool) {
            auto image = std::make_unique<MemoryImage>(&host);
            image->AssignPixels(pixels.data(), w, h, true);
            return std::unique_ptr<Image>(std::move(image));
        },
        fonts, fontHost);
    MemoryImage target(&host);
    target.CreateEmpty(kWidth, kHeight);
    {
        Graphics g(&target);
        DrawScene(g, assets);
    }
    Frame frame{kWidth, kHeight, {}};
    const uint32_t* pixels = target.GetPixels();
    frame.mPixels.assign(pixels, pixels + size_t(kWidth) * size_t(kHeight));
    for (uint32_t& p : frame.mPixels)
        p |= 0xFF000000u;
    return frame;
}

class FramePathsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        SetDebugSink([](const std::string&) {});
        InitSpanFillers();
        ASSERT_TRUE(mFonts.mBuilt) << mFonts.mError;
    }
    void TearDown() override { SetDebugSink({}); }

    Fonts mFonts;
};

TEST_F(FramePathsTest, EveryDisplayPathDrawsTheSceneAsTheMemoryImageDoes)
{
    const Frame memory = DrawInMemory(mFonts);
    WriteFrame(memory, "memory");
    EXPECT_EQ(Hash(memory.mPixels), 0x919cfde9u) << std::hex << "the memory frame's hash: 0x" << Hash(memory.mPixels);

    // Pixels beyond the tolerance each path may have, and why. The surfaces
    // stretch an opaque picture between themselves (nearest pixel), which
    // picks one source column apart from the software quick stretch; the
    // 16-bit paths round their blends in 5 and 6 bits. The 3-D device draws
    // anti-aliased lines as plain ones, and SDL's software renderer (the
    // device headless) samples turned and stretched textures without
    // filtering and rounds the edges of triangles its own way.
    struct Path {
        const char* mName;
        EmulatedDepth mDepth;
        bool m3D;
        int mBits[3];
        int mAllowedApart;
    } paths[] = {
        {"surface32", EmulatedDepth::None, false, {8, 8, 8}, 150},
        {"surface565", EmulatedDepth::Rgb565, false, {5, 6, 5}, 250},
        {"surface555", EmulatedDepth::Rgb555, false, {5, 5, 5}, 400},
        {"device3d", EmulatedDepth::None, true, {8, 8, 8}, 10000},
    };
    for (const Path& path : paths) {
        SCOPED_TRACE(path.mName);
        Frame frame;
        if (path.m3D) {
            std::string error;
            std::unique_ptr<SdlBackend> sdl = SdlBackend::Create(error);
            ASSERT_TRUE(sdl) << error;
            frame = DrawOnDisplay(*sdl, {.emulatedDepth = path.mDepth, .software3D = true}, true, mFonts);
        } else {
            HeadlessBackend headless;
            frame = DrawOnDisplay(headless, {path.mDepth}, false, mFonts);
        }
        ASSERT_EQ(frame.mWidth, kWidth);
        ASSERT_EQ(frame.mHeight, kHeight);
        WriteFrame(frame, path.mName);
        const Comparison c = Compare(frame, memory, path.mBits[0], path.mBits[1], path.mBits[2]);
        WriteFrame(c.mMap, std::string(path.mName) + "-apart");
        EXPECT_LE(c.mApart, path.mAllowedApart)
            << c.mApart << " pixels apart; see " << FramesFolder() << "/" << path.mName << "-apart.png";
    }
}

// A frame drawn through the recorder, as the widget manager draws, only
// where it changed ends on every path as the same frame drawn whole: the
// wandering ball's old and new places cut every kind of drawing beneath at
// many places, and the rail's going leaves nothing behind.
TEST_F(FramePathsTest, OnEveryPathAFrameDrawnWhereItChangedEndsAsDrawnWhole)
{
    struct Path {
        const char* mName;
        EmulatedDepth mDepth;
        bool m3D;
    } paths[] = {
        {"surface32", EmulatedDepth::None, false},
        {"surface565", EmulatedDepth::Rgb565, false},
        {"surface555", EmulatedDepth::Rgb555, false},
        {"device3d", EmulatedDepth::None, true},
    };
    constexpr int kFrames = 12;
    for (const Path& p : paths) {
        SCOPED_TRACE(p.mName);
        std::string error;
        std::unique_ptr<Backend> backend;
        if (p.m3D)
            backend = SdlBackend::Create(error);
        else
            backend = std::make_unique<HeadlessBackend>();
        ASSERT_TRUE(backend) << error;
        // The dummy driver's renderer draws in software: the 3-D path is
        // chosen explicitly.
        ScenePath path(*backend, {.emulatedDepth = p.mDepth, .software3D = p.m3D}, p.m3D, mFonts);
        ASSERT_TRUE(path.Screen());
        DrawRecorder recorder;
        auto draw = [&](int frame) {
            recorder.BeginFrame(path.Screen());
            {
                Graphics g(&recorder);
                g.m3D = p.m3D;
                DrawSceneFrame(g, path.Pictures(), frame);
            }
            recorder.EndFrame();
        };
        int inPart = 0;
        for (int frame = 0; frame < kFrames; ++frame) {
            SCOPED_TRACE(frame);
            draw(frame);
            inPart += recorder.LastFrameDrawnInPart();
            const Frame shown = path.Shown();
            recorder.Invalidate();
            draw(frame);
            ASSERT_FALSE(recorder.LastFrameDrawnInPart());
            const Frame whole = path.Shown();
            ASSERT_EQ(shown.mPixels.size(), whole.mPixels.size());
            const auto apart = std::mismatch(shown.mPixels.begin(), shown.mPixels.end(), whole.mPixels.begin());
            if (apart.first != shown.mPixels.end()) {
                const size_t at = size_t(apart.first - shown.mPixels.begin());
                const std::string name = std::string(p.mName) + "-in-part-" + std::to_string(frame);
                WriteFrame(shown, name);
                WriteFrame(whole, name + "-whole");
                ADD_FAILURE() << "pixel " << at % kWidth << "," << at / kWidth << ": " << std::hex << *apart.first
                              << " drawn in part, " << *apart.second << " drawn whole; see " << FramesFolder() << "/"
                              << name << ".png";
                break;
            }
        }
        // SDL's software renderer (the device headless) cannot clip exactly:
        // there every changed frame is drawn whole.
        if (path.Screen()->DrawsInParts())
            EXPECT_GE(inPart, kFrames - 2) << "drawn in part";
        else
            EXPECT_EQ(inPart, 0) << "drawn whole";
    }
}

} // namespace
