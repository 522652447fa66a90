/*
 * Builds and animates the dust effect. Puffs and sparks are all made at once: from SetParams' area
 * for FxDust, or from a fixed ceiling stretch in FxDust_L09's constructor. Each carries its start
 * delay as a negative age. Update ages them all together every 10 ms, and Draw derives each one's
 * place, size and alpha from its age alone. The two classes keep separate image sets in file-level
 * statics, each with its own tried flags for LoadFxImage.
 */
#include "game/fx/FxDust.h"

#include "engine/image/Graphics.h"
#include "engine/util/LazyTransform.h"
#include "engine/util/MersenneTwister.h"
#include "game/fx/FxImages.h"

#include <algorithm>
#include <cwchar>

namespace {

FxDust::Images gDustImages;
FxDust::Images gL09DustImages;

void LoadDustImages(FxDust::Images& images)
{
    LoadFxImage(images.mDust1, images.mTried[0], "data/L09/dust1");
    LoadFxImage(images.mDust2, images.mTried[1], "data/L09/dust2");
    LoadFxImage(images.mSpark, images.mTried[2], "data/L09/particle");
}

} // namespace

FxDust::FxDust() : FxDust(kKind, gDustImages) {}

FxDust::FxDust(int kind, Images& images) : FxBaseClass(kind), mImages(images)
{
    LoadDustImages(mImages);
}

void FxDust::MakePuffs(float baseX, float baseY)
{
    // Ages 0, -0.2, -0.4, -0.6 and -0.8: five puffs whose starts are 0.2 s apart.
    for (int n = 0; n > -5; --n) {
        Puff p;
        p.mT = float(0.2 * n);
        // The base point already sits 20 left and 10 up, so these 40 by 20 offsets scatter the
        // puffs centred on the chosen point.
        p.mX = Jorl::RandomFloat(40) + baseX;
        p.mY = Jorl::RandomFloat(20) + baseY;
        p.mSize = Jorl::RandomFloat(0.6f) + 0.4f;
        p.mFirstImage = Jorl::RandomInt(2) != 0;
        mPuffs.push_back(p);
    }
}

void FxDust::SetParams(std::wstring args)
{
    int x = 0, y = 0, w = 0, h = 0;
    // Any other parse result, or a zero or negative size, returns before anything is made, so
    // RandomInt below only gets positive bounds.
    if (std::swscanf(args.c_str(), L"%d,%d,%d,%d", &x, &y, &w, &h) != 4 || w < 1 || h < 1)
        return;
    // The point lies in the area shifted one pixel right and down, then moves by -20 and -10 to
    // pre-centre the puff scatter, as in MakePuffs.
    const int baseX = x + 1 + Jorl::RandomInt(w) - 20;
    const int baseY = y + 1 + Jorl::RandomInt(h) - 10;
    MakePuffs(float(baseX), float(baseY));
    for (int n = 0; n > -20; --n) {
        Spark s;
        s.mX = float(x + 1 + Jorl::RandomInt(w));
        s.mY = float(y + 1 + Jorl::RandomInt(h));
        // Sparks start 0.1 s apart, so the last one starts 1.9 s after the first.
        s.mT = float(0.1 * n);
        mSparks.push_back(s);
    }
}

void FxDust::Update()
{
    mTime += 0.01;
    for (Puff& p : mPuffs)
        p.mT += 0.01;
    for (Spark& s : mSparks)
        s.mT += 0.01;
}

void FxDust::Draw(Jorl::Graphics* g)
{
    if (!g)
        return;
    FxDrawStateGuard guard(g);
    g->SetDrawMode(Jorl::DRAWMODE_NORMAL);
    for (const Puff& puff : mPuffs) {
        // p runs from 0 to 1 over the first three seconds of age and then stays at 1, so a puff
        // ends 300 pixels lower and fully faded.
        float p = puff.mT / 3;
        if (p < 0)
            continue;
        p = std::min(p, 1.0f);
        Jorl::LazyTransform t;
        t.RotateDegrees(-40 * puff.mT);
        const float scale = puff.mSize * (0.25f + 0.35f * p);
        t.Scale(scale, scale);
        t.Translate(puff.mX, puff.mY + 300 * p);
        // Flashes in over its first 0.6 s, then fades out by 3 s.
        const float a = p < 0.2f ? 5 * p * (1 - p) : 1 - p;
        Jorl::Image* image = puff.mFirstImage ? mImages.mDust1 : mImages.mDust2;
        if (image) {
            // For a: at p 0.1 it is 5·0.1·0.9 = 0.45, and at p 0.2 both branches give 0.8, so the
            // curve joins up. The 0.8 factor caps a puff at about 204 alpha.
            g->SetColor(Jorl::Color(255, 255, 255, int(a * 255 * 0.8f)));
            g->SetTintImages(true);
            g->DrawImageTransformedAtFloat(image, t, 0, 0);
            g->SetTintImages(false);
        }
    }
    for (const Spark& spark : mSparks) {
        float p = spark.mT / 3;
        if (p < 0)
            continue;
        p = std::min(p, 1.0f);
        Jorl::LazyTransform t;
        // Scaling comes before rotation here, unlike the puffs, but a uniform scale commutes with
        // rotation, so the result is the same.
        t.Scale(1.5f, 1.5f);
        t.RotateDegrees(-40 * spark.mT);
        t.Translate(spark.mX, spark.mY + 300 * p);
        if (mImages.mSpark) {
            g->SetColor(Jorl::Color(255, 255, 255, int((1 - p) * 255)));
            g->SetTintImages(true);
            g->DrawImageTransformedAtFloat(mImages.mSpark, t, 0, 0);
            g->SetTintImages(false);
        }
    }
}

FxDust_L09::FxDust_L09() : FxDust(kKind, gL09DustImages)
{
    // The ceiling between x 503 and 600, y 5 and 53.
    const float baseX = Jorl::RandomFloat(97) + 503 - 20;
    const float baseY = Jorl::RandomFloat(48) + 5 - 10;
    // Pre-centred by 20 and 10, like the SetParams point, so the puffs scatter round the random
    // ceiling point.
    MakePuffs(baseX, baseY);
    for (int n = 0; n > -20; --n) {
        Spark s;
        s.mX = Jorl::RandomFloat(97) + 503;
        s.mY = Jorl::RandomFloat(48) + 5;
        s.mT = float(0.1 * n);
        mSparks.push_back(s);
    }
}
