// A generated scene of 300 objects (a third hanging from another object and
// turned, a quarter tinted, a tenth additive) over a full-screen
// background, drawn in 32-bit software: one update plus one draw per frame
// (the row's time), and the hover's hit test over every object (one pixel
// read per object). pixman composites the same pictures through the same
// transforms, and transforms the same point into each picture, in the same
// run.
#include <benchmark/benchmark.h>

#include <pixman.h>

#include <cmath>
#include <memory>
#include <vector>

#include "SideBySide.h"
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

    void UpdateAndDraw()
    {
        mLevel.Update();
        Draw();
    }

    void Draw()
    {
        Jorl::Graphics g(&mScreen);
        mLevel.Draw(&g);
    }

    Level mLevel;
    Jorl::MemoryImage mScreen;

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

// The same pictures as pixman sees them: premultiplied, with the inverse
// of each object's last drawing transform.
class PixmanScene {
public:
    explicit PixmanScene(BenchScene& scene)
    {
        mDest = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, nullptr, kWidth * 4);
        for (auto& object : scene.mLevel.mObjects) {
            ObjectState& s = *object->GetCurrentState();
            Jorl::MemoryImage* picture = s.GetImage();
            Entry e;
            const int w = picture->mWidth, h = picture->mHeight;
            e.mPixels.resize(size_t(w) * h);
            const uint32_t* from = picture->GetPixels();
            for (size_t i = 0; i < e.mPixels.size(); ++i) {
                const uint32_t p = from[i], a = p >> 24;
                e.mPixels[i] = a << 24 | ((p >> 16 & 255) * a / 255) << 16 | ((p >> 8 & 255) * a / 255) << 8 |
                               (p & 255) * a / 255;
            }
            e.mImage = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, e.mPixels.data(), w * 4);
            Jorl::LazyTransform t = s.mDrawTransform;
            const Jorl::Matrix3x3& m = t.GetMatrix();
            // dest -> centre-relative source -> source pixels.
            const double a = m.m[0][0], b = m.m[0][1], c = m.m[0][2], d = m.m[1][0], f = m.m[1][1], g = m.m[1][2];
            const double det = a * f - b * d;
            const double ia = f / det, ib = -b / det, id = -d / det, ie = a / det;
            const double ic = -(ia * c + ib * g) + w * 0.5, ig = -(id * c + ie * g) + h * 0.5;
            e.mInverse = {{{pixman_double_to_fixed(ia), pixman_double_to_fixed(ib), pixman_double_to_fixed(ic)},
                           {pixman_double_to_fixed(id), pixman_double_to_fixed(ie), pixman_double_to_fixed(ig)},
                           {0, 0, pixman_fixed_1}}};
            pixman_image_set_transform(e.mImage, &e.mInverse);
            pixman_image_set_filter(e.mImage, PIXMAN_FILTER_NEAREST, nullptr, 0);
            const Jorl::Color& tint = s.mColor;
            if (tint != Jorl::WhiteColor) {
                pixman_color_t color = {uint16_t(tint.mRed * 257), uint16_t(tint.mGreen * 257),
                                        uint16_t(tint.mBlue * 257), uint16_t(tint.mAlpha * 257)};
                e.mMask = pixman_image_create_solid_fill(&color);
                pixman_image_set_component_alpha(e.mMask, true);
            }
            e.mOp = s.mAdditive ? PIXMAN_OP_ADD : PIXMAN_OP_OVER;
            s.GetScreenBounds(e.mLeft, e.mTop, e.mWidth, e.mHeight);
            e.mSource = picture;
            mEntries.push_back(std::move(e));
        }
    }

    ~PixmanScene()
    {
        for (Entry& e : mEntries) {
            pixman_image_unref(e.mImage);
            if (e.mMask)
                pixman_image_unref(e.mMask);
        }
        pixman_image_unref(mDest);
    }

    void Draw()
    {
        for (Entry& e : mEntries)
            pixman_image_composite32(e.mOp, e.mImage, e.mMask, mDest, e.mLeft - 1, e.mTop - 1, 0, 0, e.mLeft - 1,
                                     e.mTop - 1, e.mWidth + 2, e.mHeight + 2);
    }

    // The pixels the pictures cover on the screen.
    double DrawnPixels() const
    {
        double pixels = 0;
        for (const Entry& e : mEntries)
            pixels += double(e.mWidth) * double(e.mHeight);
        return pixels;
    }

    // The topmost picture whose pixel under the point is not clear.
    int ObjectAt(int x, int y)
    {
        for (size_t i = mEntries.size(); i-- > 0;) {
            Entry& e = mEntries[i];
            pixman_vector_t v = {{pixman_int_to_fixed(x), pixman_int_to_fixed(y), pixman_fixed_1}};
            if (!pixman_transform_point_3d(&e.mInverse, &v))
                continue;
            const int u = pixman_fixed_to_int(v.vector[0]), w = pixman_fixed_to_int(v.vector[1]);
            if (u >= 0 && w >= 0 && u < e.mSource->mWidth && w < e.mSource->mHeight &&
                e.mPixels[size_t(w) * size_t(e.mSource->mWidth) + size_t(u)] >> 24)
                return int(i);
        }
        return -1;
    }

private:
    struct Entry {
        std::vector<uint32_t> mPixels;
        pixman_image_t* mImage = nullptr;
        pixman_image_t* mMask = nullptr;
        pixman_transform_t mInverse;
        pixman_op_t mOp = PIXMAN_OP_OVER;
        Jorl::MemoryImage* mSource = nullptr;
        // The picture's rectangle on the screen.
        int mLeft = 0, mTop = 0, mWidth = 0, mHeight = 0;
    };
    pixman_image_t* mDest;
    std::vector<Entry> mEntries;
};

void BM_SceneUpdateAndDraw(benchmark::State& state)
{
    BenchScene& scene = Scene();
    scene.Draw();
    PixmanScene peer(scene);
    Bench::SideBySide(state, peer.DrawnPixels(), [&] { scene.UpdateAndDraw(); }, [&] { peer.Draw(); });
}

// The hover's worst case: a point only the background covers, so every
// object is tested.
void BM_SceneObjectAt(benchmark::State& state)
{
    BenchScene& scene = Scene();
    scene.Draw();
    PixmanScene peer(scene);
    int x = 0, y = 0;
    for (; y < kHeight; y += 7) {
        for (x = 0; x < kWidth; x += 7)
            if (scene.mLevel.ObjectAt(x, y) == scene.mLevel.mObjects[0].get())
                break;
        if (x < kWidth)
            break;
    }
    Bench::SideBySide(
        state, kObjects, [&] { benchmark::DoNotOptimize(scene.mLevel.ObjectAt(x, y)); },
        [&] { benchmark::DoNotOptimize(peer.ObjectAt(x, y)); });
}

} // namespace

BENCHMARK(BM_SceneUpdateAndDraw)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneObjectAt)->UseManualTime()->Unit(benchmark::kMicrosecond);
