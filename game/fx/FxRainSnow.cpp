/*
 * Rain and snow share FxFalling. Each particle waits while mT is negative, then moves in a
 * straight line from its start to its end over mLife: rain clamps at the end, snow carries on past
 * it. Both finish at 15 s whatever their particles are doing, and each class loads its own image
 * slot.
 */
#include "game/fx/FxRainSnow.h"

#include "engine/image/Graphics.h"
#include "engine/image/Image.h"
#include "engine/util/MersenneTwister.h"
#include "game/fx/FxImages.h"

#include <algorithm>
#include <cstdlib>

namespace {
Jorl::Image* gRainDrop = nullptr;
bool gRainDropTried = false;
Jorl::Image* gSnowFlake = nullptr;
bool gSnowFlakeTried = false;
} // namespace

void FxFalling::SetScale(Particle& p, float scale)
{
    p.mScale = scale;
    // Small particles of scale 0.5 get alpha 204, full-size ones 128.
    p.mAlpha = scale > 0.5f ? 128 : 204;
    p.mX = p.mStartX;
    p.mY = p.mStartY;
}

void FxFalling::Update()
{
    mTime += 0.01;
    for (Particle& p : mParticles) {
        p.mT += 0.01;
        if (p.mT < 0)
            continue;
        // A drop with mLife 0.8 at mT 0.4 has b 0.5, halfway along its line.
        float b = p.mT / p.mLife;
        if (mStopAtEnd)
            b = std::min(b, 1.0f);
        p.mX = p.mStartX + b * (p.mEndX - p.mStartX);
        p.mY = p.mStartY + b * (p.mEndY - p.mStartY);
    }
}

void FxFalling::DrawParticles(Jorl::Graphics* g, Jorl::Image* image)
{
    for (const Particle& p : mParticles) {
        if (p.mT < 0)
            continue;
        g->SetColor(Jorl::Color(255, 255, 255, p.mAlpha));
        // Finished drops are still drawn, below the screen: the clip drops them.
        if (image)
            g->DrawImageStretched(image, int(p.mX), int(p.mY), int(float(image->GetWidth()) * p.mScale),
                                  int(float(image->GetHeight()) * p.mScale));
    }
}

FxRain::FxRain() : FxFalling(kKind, true)
{
    LoadFxImage(gRainDrop, gRainDropTried, "data/fx/rain_drop");
    mParticles.reserve(kParticles);
    for (int i = 0; i < kParticles; ++i) {
        Particle p;
        // Each drop waits up to 12 s before it starts.
        p.mT = -Jorl::RandomFloat(12);
        p.mLife = Jorl::RandomFloat(0.5f) + 0.6f;
        p.mStartX = Jorl::RandomFloat(1024);
        p.mStartY = Jorl::RandomFloat(200);
        // Drops slant 200 to the left over their 768 fall.
        p.mEndX = p.mStartX - 200;
        p.mEndY = p.mStartY + 768;
        SetScale(p, Jorl::RandomInt(2) != 0 ? 0.5f : 1.0f);
        mParticles.push_back(p);
    }
}

void FxRain::Draw(Jorl::Graphics* g)
{
    if (!g)
        return;
    FxDrawStateGuard guard(g);
    g->SetTintImages(true);
    DrawParticles(g, gRainDrop);
}

FxSnow::FxSnow() : FxFalling(kKind, false)
{
    LoadFxImage(gSnowFlake, gSnowFlakeTried, "data/fx/snow2");
    mParticles.reserve(kParticles);
    for (int i = 0; i < kParticles; ++i) {
        Particle p;
        p.mLife = Jorl::RandomFloat(8) + 4;
        p.mT = -Jorl::RandomFloat(12);
        p.mStartX = Jorl::RandomFloat(1224) + 50;
        p.mStartY = Jorl::RandomFloat(-50);
        // Flakes drift 250 plus a random RandomInt(500) to the left over their 900 fall.
        p.mEndX = p.mStartX - 250 - float(Jorl::RandomInt(500));
        p.mEndY = p.mStartY + 900;
        SetScale(p, std::rand() % 2 == 0 ? 1.0f : 0.5f);
        mParticles.push_back(p);
    }
}

void FxSnow::Draw(Jorl::Graphics* g)
{
    if (!g)
        return;
    FxDrawStateGuard guard(g);
    // Flakes keep their size whatever scale the scene draws with.
    g->SetScale(1, 1, 0, 0);
    g->SetTintImages(true);
    DrawParticles(g, gSnowFlake);
}
