// A generated scene of 300 objects (a third hanging from another object and
// turned, a quarter tinted, a tenth additive) over a full-screen
// background, drawn in 32-bit software after 50 updates, and the hover's
// hit test over every object. pixman makes the same drawing calls
// (RecordedFrame.h), and transforms the same point into each picture whose
// box holds it, as ours does with the placements it keeps between changes.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/Harness.h"
#include "bench/RecordedFrame.h"
#include "engine/image/Graphics.h"
#include "engine/image/MemoryImage.h"
#include "engine/raster/SpanFillers.h"
#include "game/scene/Level.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kObjects = 300;
constexpr int kPictures = 12;

// A deterministic sequence for the scene's layout.
uint32_t Next(uint32_t& seed)
{
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
}

// A soft-edged blob: opaque in the middle, its alpha falling off to 0 at
// the border, so blits see opaque, partly transparent and clear runs.
std::unique_ptr<Jorl::MemoryImage> MakePicture(int width, int height, uint32_t rgb)
{
    auto image = std::make_unique<Jorl::MemoryImage>();
    image->CreateEmpty(width, height);
    uint32_t* pixels = image->GetPixels();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double dx = (x + 0.5) / width * 2 - 1, dy = (y + 0.5) / height * 2 - 1;
            const double d = std::sqrt(dx * dx + dy * dy);
            const int alpha = d >= 1 ? 0 : d < 0.8 ? 255 : int((1 - d) / 0.2 * 255);
            pixels[y * width + x] = uint32_t(alpha) << 24 | rgb;
        }
    image->MarkBitsChanged();
    return image;
}

std::unique_ptr<Jorl::MemoryImage> MakeBackground()
{
    auto image = std::make_unique<Jorl::MemoryImage>();
    image->CreateEmpty(kWidth, kHeight);
    uint32_t* pixels = image->GetPixels();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            pixels[y * kWidth + x] = 0xFF000000u | uint32_t(x * 255 / kWidth) << 16 | uint32_t(y * 255 / kHeight) << 8 | 96u;
    image->MarkBitsChanged();
    return image;
}

class BenchScene {
public:
    BenchScene()
    {
        // Turned and fractional blits go through the span fillers.
        Jorl::InitSpanFillers();
        uint32_t seed = 12345;
        mBackground = MakeBackground();
        for (int i = 0; i < kPictures; ++i) {
            const int w = 48 + int(Next(seed) % 81), h = 48 + int(Next(seed) % 81);
            mPictures.push_back(MakePicture(w, h, Next(seed) & 0xFFFFFF));
        }
        mScreen.CreateEmpty(kWidth, kHeight);

        AddObject(L"background", mBackground.get(), [](ObjectState&) {});
        for (int i = 0; i < kObjects - 1; ++i) {
            Jorl::MemoryImage* picture = mPictures[size_t(i) % kPictures].get();
            const int x = int(Next(seed) % kWidth), y = int(Next(seed) % kHeight);
            const int dx = int(Next(seed) % 41) - 20, rot = int(Next(seed) % 360);
            SceneObject& object = AddObject(L"o" + std::to_wstring(i), picture, [&](ObjectState& s) {
                s.mHotspotX = picture->mWidth / 2;
                s.mHotspotY = picture->mHeight / 2;
                s.mStartX = x, s.mStartY = y, s.mFinalX = x + dx, s.mFinalY = y;
                s.mDuration = 2.0f;
                if (i % 3 == 0)
                    s.mStartRotation = 0, s.mFinalRotation = rot;
                if (i % 4 == 0)
                    s.mStartColor = s.mFinalColor = Jorl::Color(220, 160, 255, 200);
                s.mAdditive = i % 10 == 0;
            });
            // A third hang from the object before them, a short way off.
            if (i % 3 == 0 && i > 0) {
                SceneObject* parent = mLevel.mObjects[mLevel.mObjects.size() - 2].get();
                object.mParent = parent;
                parent->mChildren.push_back(&object);
                ObjectState& s = *object.mStates[0];
                s.mStartX = s.mFinalX = 30;
                s.mStartY = s.mFinalY = -20;
            }
        }
        mLevel.Activate();
        for (int i = 0; i < 50; ++i)
            mLevel.Update();
    }

    ~BenchScene()
    {
        for (auto& object : mLevel.mObjects)
            object->mStates[0]->mImage.SetUnshared(nullptr);
    }

    void Draw()
    {
        Jorl::Graphics g(&mScreen);
        mLevel.Draw(&g);
    }

    Level mLevel;
    Bench::RecordingImage mScreen;

private:
    template <typename Setup>
    SceneObject& AddObject(const std::wstring& name, Jorl::MemoryImage* picture, Setup setup)
    {
        auto object = std::make_unique<SceneObject>();
        object->mName = name;
        auto state = std::make_unique<ObjectState>(object.get());
        state->mName = L"s";
        state->mImage.SetUnshared(picture);
        setup(*state);
        object->mStates.push_back(std::move(state));
        object->mCurrentState = 0;
        mLevel.mObjectIndex[name] = int(mLevel.mObjects.size());
        mLevel.mObjects.push_back(std::move(object));
        return *mLevel.mObjects.back();
    }

    std::unique_ptr<Jorl::MemoryImage> mBackground;
    std::vector<std::unique_ptr<Jorl::MemoryImage>> mPictures;
};

BenchScene& Scene()
{
    static BenchScene scene;
    return scene;
}

Bench::Work SceneFrame()
{
    BenchScene& scene = Scene();
    return Bench::FrameWork(scene.mScreen, [&scene] { scene.Draw(); },
                            {8, 0.003, "rounding, layer on layer (ours shifts by 256 where pixman divides by "
                                       "255); the turned pictures' edges (ours leaves pixels short of four texels, "
                                       "pixman mixes in transparency)"});
}

} // namespace

JORL_FIGURE({"Scene/Draw", "Scene of 300 objects, draw", "pixman", 1.0, [](bool) { return SceneFrame(); }});

// The hover's worst case: a point only the background covers, so every
// object is tested; pixman transforms the point into each picture.
JORL_FIGURE({"Scene/ObjectAt", "Scene of 300 objects, hit test", "pixman", 1.0, [](bool) {
    BenchScene& scene = Scene();
    Bench::Work frame = SceneFrame();
    auto replay = std::static_pointer_cast<Bench::PixmanReplay>(frame.keep);
    int x = 0, y = 0;
    for (; y < kHeight; y += 7) {
        for (x = 0; x < kWidth; x += 7)
            if (scene.mLevel.ObjectAt(x, y) == scene.mLevel.mObjects[0].get() && replay->PictureAt(x, y) == 0)
                break;
        if (x < kWidth)
            break;
    }
    auto found = std::make_shared<std::pair<SceneObject*, int>>();
    Bench::Work w;
    w.ours = [&scene, x, y, found] { found->first = scene.mLevel.ObjectAt(x, y); };
    w.anchor = [replay, x, y, found] { found->second = replay->PictureAt(x, y); };
    w.check = [&scene, found, replay]() -> std::string {
        if (replay->Operations() != scene.mLevel.mObjects.size())
            return "pixman draws " + std::to_string(replay->Operations()) + " pictures for " +
                   std::to_string(scene.mLevel.mObjects.size()) + " objects";
        if (found->first != scene.mLevel.mObjects[0].get() || found->second != 0)
            return "the two find different objects";
        return {};
    };
    w.units = kObjects;
    w.unit = "objects/us";
    w.keep = replay;
    return w;
}});
