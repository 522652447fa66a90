#include "game/ui/AnimatedIntro.h"

#include "engine/app/AppBase.h"
#include "engine/app/ImageBatch.h"
#include "engine/display/DDImage.h"
#include "engine/font/ImageFont.h"
#include "engine/image/Graphics.h"
#include "game/app/Fonts.h"
#include "game/app/TextTable.h"
#include "game/audio/SoundBank.h"
#include "game/ui/Cursors.h"
#include "game/ui/IntroTimeline.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Voice {
    const wchar_t* name;
    float start;
};
const Voice kVoices[] = {
    {L"vo_Corwen_1_1", 1.75f},
    {L"vo_Corwen_1_2", 7.0f},
    {L"vo_Corwen_1_3", 17.0f},
    {L"vo_Corwen_1_4", 26.0f},
};

constexpr int kEscape = 27;

Jorl::Color Alpha(int alpha) { return Jorl::Color(255, 255, 255, alpha); }

// The fader's dips through black around each scene change.
const float kFaderKeys[][2] = {
    {0.0f, 255},  {0.3f, 0},   {3.2f, 0},   {3.5f, 255},   {3.8f, 0},   {6.7f, 0},    {7.0f, 255},
    {7.3f, 0},    {16.7f, 0},  {17.0f, 255}, {17.3f, 0},   {25.4f, 0},  {26.0f, 255}, {26.6f, 0},
    {35.2f, 0},   {35.5f, 255}, {35.8f, 0},  {38.7f, 0},   {39.0f, 255}, {39.3f, 0},  {40.55f, 0},
    {41.0f, 255}, {41.45f, 0}, {43.55f, 0},  {44.0f, 255}, {44.45f, 0}, {53.05f, 0},  {53.5f, 255},
};

} // namespace

AnimatedIntro::AnimatedIntro()
{
    if (gTextTable) {
        mSkipText = GetText(L"INTRO_SKIP_STRING");
        mSubtitles[0] = GetText(L"INTRO_TEXT_1");
        mSubtitles[1] = GetText(L"INTRO_TEXT_2");
        mSubtitles[2] = GetText(L"INTRO_TEXT_3");
    }
    BuildLayers();
    Resize(0, 0, Jorl::gApp ? Jorl::gApp->mWidth : 1024, Jorl::gApp ? Jorl::gApp->mHeight : 768);
}

AnimatedIntro::~AnimatedIntro()
{
    // Skipped before its pictures were all there: the application deletes
    // them once decoded, and the skip does not wait for them.
    if (mPictureBatch && Jorl::gApp)
        Jorl::gApp->AbandonImageBatch(std::move(mPictureBatch));
}

// The film's table. Scene starts come from the timeline; sums of key times
// are taken in single precision, as the keys are stored.
void AnimatedIntro::BuildLayers()
{
    const float scene1 = 3.5f;
    const float scene2 = gIntroTimeline[0], scene3 = gIntroTimeline[1], scene4 = gIntroTimeline[2],
                scene5 = gIntroTimeline[3], scene6 = gIntroTimeline[4], scene7 = gIntroTimeline[5],
                scene8 = gIntroTimeline[6], scene9 = gIntroTimeline[7], end = gIntroTimeline[8];
    IntroLayer* layers = mLayers.data();
    auto image = [&](int layer, const char* path, bool animated = false, bool additive = false) {
        layers[layer].SetImage(path, animated, additive);
    };
    auto parent = [&](int layer, int of) { layers[layer].mParent = &layers[of]; };
    auto flicker = [&](int layer, float rate, float offset) {
        layers[layer].mFlickerRate = rate;
        layers[layer].mTimeOffset = offset;
    };
    auto position = [&](int layer, float t, float x, float y) { layers[layer].mPositionKeys.push_back({t, x, y}); };
    auto scale = [&](int layer, float t, float x, float y) { layers[layer].mScaleKeys.push_back({t, x, y}); };
    // A scene's background turns opaque as it starts; the first scenes also
    // go as the next one starts.
    auto sceneIn = [&](int layer, float start) {
        layers[layer].AddColorKey(start, Alpha(0));
        layers[layer].AddColorKey(start + 0.01f, Alpha(255));
    };
    auto sceneOut = [&](int layer, float next) {
        layers[layer].AddColorKey(next, Alpha(255));
        layers[layer].AddColorKey(next + 0.01f, Alpha(0));
    };

    // Scene 0.
    image(0, "data/intro/0/back");
    layers[0].AddColorKey(scene1, Alpha(255));
    layers[0].AddColorKey(scene1 + 0.01f, Alpha(0));

    // Scene 1 and its glow.
    image(1, "data/intro/1/back");
    sceneIn(1, scene1);
    sceneOut(1, scene2);
    image(2, "data/intro/1/add", false, true);
    parent(2, 1);
    flicker(2, 4, 0);

    // Scene 2: a slow zoom into the burning house, its fires and lights.
    image(3, "data/intro/2/back");
    sceneIn(3, scene2);
    sceneOut(3, scene3);
    position(3, scene2, 0, 0);
    position(3, scene3, -1554, -421);
    scale(3, scene2, 1, 1);
    scale(3, scene3, 3, 3);
    scale(3, scene3 + 0.01f, 0, 0);
    struct Glow {
        float x, y, scale, offset;
    };
    const Glow fires[] = {{422, 445, 0.51f, 3}, {432, 119, 0.4f, -2}, {786, 50, 0.4f, 5}, {694, 212, 0.4f, 0}};
    for (int i = 0; i < 4; ++i) {
        const int layer = 4 + i;
        image(layer, "data/intro/2/fire_anim", true, true);
        parent(layer, 3);
        flicker(layer, 10, fires[i].offset);
        position(layer, 0, fires[i].x, fires[i].y);
        scale(layer, 0, fires[i].scale, fires[i].scale);
    }
    const char* const lights[] = {"data/intro/2/light_1", "data/intro/2/light_2", "data/intro/2/light_3",
                                  "data/intro/2/light_4"};
    const Glow lightPlaces[] = {{26, 281, 1, 3}, {231, -1, 1, -2}, {400, -1, 1, 5}, {601, 131, 1, 0}};
    for (int i = 0; i < 4; ++i) {
        const int layer = 8 + i;
        image(layer, lights[i], false, true);
        parent(layer, 3);
        flicker(layer, 10, lightPlaces[i].offset);
        position(layer, 0, lightPlaces[i].x, lightPlaces[i].y);
    }

    // Scene 3.
    image(12, "data/intro/3/back");
    sceneIn(12, scene3);
    sceneOut(12, scene4);
    position(12, scene3, 0, 0);
    position(12, scene4, -548, -58);
    scale(12, scene3, 1, 1);
    scale(12, scene4, 2.79f, 2.79f);

    // Scenes 4 and 5, the second swept in by the black stripe.
    image(13, "data/intro/4/back");
    sceneIn(13, scene4);
    image(14, "data/intro/5/back");
    sceneIn(14, scene5);
    image(15, "data/intro/black_stripe");
    position(15, 0, -3072, 0);
    position(15, 28.85f, -3072, 0);
    position(15, 32.15f, 1024, 0);

    // Scene 6.
    image(16, "data/intro/6/back");
    sceneIn(16, scene6);

    // Scene 7: the car crosses with its wheels turning.
    image(17, "data/intro/7/back");
    sceneIn(17, scene7);
    position(17, scene7, -5, -5);
    scale(17, scene7, 1.055f, 1.05f);
    image(18, "data/intro/7/car");
    parent(18, 17);
    position(18, scene7, -900, 180);
    position(18, 39.6f, -900, 180);
    position(18, 40.4f, 1100, 180);
    position(18, scene8, 1100, 180);
    for (int layer : {19, 20}) {
        image(layer, "data/intro/7/wheel");
        parent(layer, 18);
        layers[layer].mAnchorX = 40;
        layers[layer].mAnchorY = 40;
        position(layer, scene7, layer == 19 ? 585.0f : 168.0f, 230);
        layers[layer].mRotationKeys.push_back({scene7, 0});
        layers[layer].mRotationKeys.push_back({scene8, -3600});
    }
    image(21, "data/intro/7/grass");
    parent(21, 17);
    position(21, scene7, -1, -1);

    // Scene 8: three cars in turn, each fading in over the 0.2 before its
    // time and out over the 0.2 before the next one's.
    image(22, "data/intro/8/back");
    sceneIn(22, scene8);
    const float span = scene9 - scene8;
    const float carTimes[4] = {scene8 + span * 0.2f, scene8 + span * 0.5f, scene8 + span * 0.8f, scene9};
    const char* const cars[] = {"data/intro/8/car_1", "data/intro/8/car_2", "data/intro/8/car_3"};
    const float carY[] = {52, 86, 108};
    for (int i = 0; i < 3; ++i) {
        const int layer = 25 - i;
        image(layer, cars[i]);
        parent(layer, 22);
        layers[layer].AddColorKey(scene8, Alpha(0));
        layers[layer].AddColorKey(carTimes[i] - 0.2f, Alpha(0));
        layers[layer].AddColorKey(carTimes[i], Alpha(255));
        layers[layer].AddColorKey(carTimes[i + 1] - 0.2f, Alpha(255));
        layers[layer].AddColorKey(carTimes[i + 1], Alpha(0));
        position(layer, scene8, -1, carY[i]);
    }

    // Scene 9: the skull rises through the second half, the bride and the
    // steward sway.
    image(26, "data/intro/9/back");
    sceneIn(26, scene9);
    position(26, scene9, 0, 0);
    position(26, end, -35, -17);
    scale(26, scene9, 0.5f, 0.5f);
    scale(26, end, 0.55f, 0.55f);

    image(27, "data/intro/9/scull", false, true);
    parent(27, 26);
    const float middle = scene9 + (end - scene9) * 0.5f;
    layers[27].AddColorKey(scene9, Alpha(0));
    layers[27].AddColorKey(middle, Alpha(0));
    bool on = false;
    for (float t = middle; t < end; t += 4.0f, on = !on)
        layers[27].AddColorKey(t, Alpha(on ? 76 : 0));
    position(27, scene9, 468, 401);
    scale(27, scene9, 2.2f, 2.2f);

    image(28, "data/intro/9/bride", false, true);
    parent(28, 26);
    on = false;
    for (float t = scene9; t < end; t += 1.33f, on = !on)
        layers[28].AddColorKey(t, Alpha(on ? 64 : 32));
    on = false;
    for (float t = scene9; t < end; t += 3.33f, on = !on)
        position(28, t, 922, on ? 857.0f : 837.0f);

    image(29, "data/intro/9/steward", false, true);
    parent(29, 26);
    on = false;
    for (float t = scene9; t < end; t += 1.5f, on = !on)
        layers[29].AddColorKey(t, Alpha(on ? 32 : 64));
    on = false;
    for (float t = scene9; t < end; t += 3.0f, on = !on)
        position(29, t, 386, on ? 745.0f : 775.0f);
    scale(29, scene9, 1.47f, 1.47f);

    // Film grain: three layers in turn, a tenth of a second each. The key
    // at 3.5 comes first, so before it each layer steps hard on and off.
    const char* const grain[] = {"data/intro/old_film_01", "data/intro/old_film_02", "data/intro/old_film_03"};
    for (int phase = 0; phase < 3; ++phase) {
        const int layer = 30 + phase;
        image(layer, grain[phase]);
        layers[layer].AddColorKey(scene1, Jorl::Color(0, 0, 0, 0));
        int i = 0;
        for (float t = 0.0f; t < scene4; t += 0.1f, ++i)
            layers[layer].AddColorKey(t, Alpha(i % 3 == phase ? 255 : 0));
        layers[layer].AddColorKey(scene4, Jorl::Color(0, 0, 0, 0));
    }

    // The fader: the white square stretched over the canvas, tinted black.
    image(kFaderLayer, "data/white_rect");
    for (const auto& key : kFaderKeys)
        layers[kFaderLayer].AddColorKey(key[0], Jorl::Color(0, 0, 0, int(key[1])));
    scale(kFaderLayer, 0, 1030, 780);
}

std::vector<std::string> AnimatedIntro::PictureFiles(std::vector<size_t>& fileOf) const
{
    // Each file once; a layer that shares another's file gets a copy.
    std::vector<std::string> paths;
    fileOf.assign(mLayers.size(), SIZE_MAX);
    for (size_t i = 0; i < mLayers.size(); ++i) {
        const std::string& path = mLayers[i].mImagePath;
        if (path.empty() || mLayers[i].mImage)
            continue;
        auto known = std::find(paths.begin(), paths.end(), path);
        fileOf[i] = size_t(known - paths.begin());
        if (known == paths.end())
            paths.push_back(path);
    }
    return paths;
}

void AnimatedIntro::StartLoadingPictures()
{
    if (mPicturesLoaded || mPictureBatch || !Jorl::gApp)
        return;
    std::vector<size_t> fileOf;
    mPictureBatch = std::make_unique<Jorl::ImageBatch>(*Jorl::gApp, PictureFiles(fileOf), true);
}

bool AnimatedIntro::TakePictures(bool wait)
{
    if (mPicturesLoaded)
        return true;
    if (!mPictureBatch || (!wait && !mPictureBatch->Ready()))
        return false;
    std::vector<size_t> fileOf;
    const std::vector<std::string> paths = PictureFiles(fileOf);
    std::vector<Jorl::DDImage*> images = mPictureBatch->Take();
    mPictureBatch.reset();
    mPicturesLoaded = true;
    images.resize(paths.size(), nullptr);
    std::vector<bool> taken(images.size(), false);
    for (size_t i = 0; i < mLayers.size(); ++i) {
        if (fileOf[i] == SIZE_MAX)
            continue;
        Jorl::DDImage* image = images[fileOf[i]];
        if (image && taken[fileOf[i]]) {
            auto* copy = new Jorl::DDImage();
            copy->mFilePath = image->mFilePath;
            copy->AssignPixels(image->GetPixels(), image->mWidth, image->mHeight, true);
            mLayers[i].TakeImage(copy);
        } else {
            taken[fileOf[i]] = true;
            mLayers[i].TakeImage(image);
        }
    }
    return true;
}

void AnimatedIntro::LoadPictures()
{
    StartLoadingPictures();
    TakePictures(true);
}

void AnimatedIntro::Update()
{
    StartLoadingPictures();
    // The clock starts with the pictures in place: until they are, the
    // screen is black, and a clock run meanwhile would lose the opening
    // fade and play the first voice over nothing.
    if (!TakePictures(false) && mPictureBatch)
        return;
    const float before = mClock;
    const float after = mClock + 0.01f;
    for (const Voice& voice : kVoices)
        if (before <= voice.start && voice.start < after)
            SoundBank::GetInstance()->PlaySound(voice.name, 1.0f, 0.0f, false);
    mClock += 0.01f;
    if (mClock > mLength) {
        mFinished = true;
        mWatched = true;
    }
    for (IntroLayer& layer : mLayers)
        layer.Update(mClock);
}

void AnimatedIntro::Draw(Jorl::Graphics* g)
{
    if (!g)
        return;
    // The film opens from black: while its pictures are still on their
    // way, black is what shows.
    if (!mPicturesLoaded) {
        g->SetColor(Jorl::Color(0, 0, 0, 255));
        g->FillRect(0, 0, 1024, 768);
    }
    for (int i = 0; i < kLayerCount; ++i) {
        if (i == kFaderLayer) {
            // The bars and the subtitles sit under the fader; each subtitle
            // shows exactly while its scene's background does.
            g->SetColor(Jorl::Color(0, 0, 0, 255));
            g->FillRect(0, 0, 1024, 100);
            g->FillRect(0, 668, 1024, 100);
            if (gSmallFont) {
                g->SetFont(gSmallFont);
                const int owners[3] = {1, 3, 12};
                for (int s = 0; s < 3; ++s) {
                    g->SetColor(mLayers[size_t(owners[s])].mColor);
                    g->DrawString(mSubtitles[s], 512 - g->StringWidth(mSubtitles[s]) / 2, 700);
                }
            }
        }
        mLayers[size_t(i)].Draw(g, mClock);
    }

    if (!IsSkippable() || !gSmallFont)
        return;
    g->SetFont(gSmallFont);
    g->SetColor(SkipTextColor());
    g->DrawString(mSkipText, int(1024.0f - float(g->StringWidth(mSkipText)) * 1.1f), 745);
}

Jorl::Color AnimatedIntro::SkipTextColor() const
{
    Jorl::Color color = mSkipHovered ? Jorl::Color(203, 247, 255, 255) : Jorl::Color(102, 123, 128, 255);
    if (mClock < 6.0f)
        color.mAlpha = int((mClock - 5.0f) * 255.0f);
    if (mWatched)
        color.mAlpha = 255;
    return color;
}

void AnimatedIntro::MouseMove(int, int y)
{
    SetCursorType(CURSOR_POINTER);
    mSkipHovered = IsSkippable() && y > 700;
    if (mSkipHovered)
        SetCursorType(CURSOR_HAND);
}

void AnimatedIntro::MouseDown(int, int y, int, int) { TrySkip(y); }

// The hand shows from y 701, but a click skips only from 721.
void AnimatedIntro::TrySkip(int y)
{
    if (!IsSkippable() || y <= 720)
        return;
    StopVoices();
    SetCursorType(CURSOR_POINTER);
    mFinished = true;
}

void AnimatedIntro::KeyDown(int key)
{
    if (key != kEscape)
        return;
    StopVoices();
    mFinished = true;
}

void AnimatedIntro::StopVoices()
{
    for (const Voice& voice : kVoices)
        SoundBank::GetInstance()->StopSound(voice.name);
}
