/*
 * One implementation serves three mote classes: the Area picks the kind tag, the image slot and
 * the region where motes appear. Update spawns a mote whenever the spawn timer passes 0.1, until
 * mTime passes 3, then ages and drifts every mote and erases those past their life. Draw renders
 * them additively, their size and brightness rising and falling with age, so the effect ends once
 * spawning has stopped and the last mote is gone.
 */
#include "game/fx/FxMotes.h"

#include "engine/image/Graphics.h"
#include "engine/util/LazyTransform.h"
#include "engine/util/MersenneTwister.h"
#include "game/fx/FxImages.h"

#include <algorithm>
#include <cmath>

namespace {

// One slot per class, though they share the file.
struct Slot {
    Jorl::Image* mImage = nullptr;
    bool mTried = false;
} gSlots[3];

// L10S01 falls through to the final return, so it gets the same kind as any value not listed.
int KindOf(FxMotes::Area area)
{
    switch (area) {
    case FxMotes::Area::L05Hollow:
        return FxMotes::kL05HollowKind;
    case FxMotes::Area::L09Chest:
        return FxMotes::kL09ChestKind;
    case FxMotes::Area::L10S01:
        break;
    }
    return FxMotes::kL10S01Kind;
}

} // namespace

FxMotes::FxMotes(Area area) : FxBaseClass(KindOf(area)), mArea(area)
{
    // The enum's values 0 to 2 index the three slots, one image per class.
    Slot& slot = gSlots[int(area)];
    LoadFxImage(slot.mImage, slot.mTried, "data/fx/mote");
}

void FxMotes::SpawnPoint(Area area, float& x, float& y)
{
    switch (area) {
    case Area::L05Hollow:
        x = Jorl::RandomFloat(351) + 315;
        y = Jorl::RandomFloat(700);
        return;
    case Area::L09Chest:
        // Rejection sampling: x + y < 600 keeps the triangle of the upper left corner, about 37
        // percent of the 700 by 700 square, so a few draws are usually needed.
        do {
            x = Jorl::RandomFloat(700);
            y = Jorl::RandomFloat(700);
        } while (!(x + y < 600));
        return;
    case Area::L10S01:
        for (;;) {
            x = Jorl::RandomFloat(1024);
            y = Jorl::RandomFloat(668);
            const bool strip = 0 < x && x < 162 && 0 < y && y < 668;
            // The triangle lies above the line from (234, 0) to (1024, 320): at x 629 the ratio is
            // 0.5, so y must stay under 160.
            const bool triangle = 234 < x && x < 1024 && 0 < y && y < 360 && (x - 234) / 790 > y / 320;
            if (strip || triangle)
                return;
        }
    }
}

void FxMotes::Update()
{
    mTime += 0.01;
    mSpawnTimer += 0.01;
    if (mTime > 3.0f)
        mStopped = true;
    if (mSpawnTimer > 0.1f && !mStopped) {
        Mote m;
        SpawnPoint(mArea, m.mX, m.mY);
        mSpawnTimer = 0;
        // The direction is scaled by (life - 1) * 0.05 per update, so a mote living 4 s moves 0.15
        // times it each step.
        m.mDx = Jorl::RandomFloat(2) - 1;
        m.mDy = Jorl::RandomFloat(2) - 1;
        m.mAge = Jorl::RandomFloat(0.5f);
        m.mLife = Jorl::RandomFloat(1.5f) + 2.5f;
        m.mSize = Jorl::RandomFloat(0.5f) + 0.5f;
        mMotes.push_back(m);
    }
    for (size_t i = 0; i < mMotes.size();) {
        Mote& m = mMotes[i];
        m.mAge += 0.01;
        if (m.mAge > m.mLife) {
            // i is not advanced: the erase moves the next mote into slot i.
            mMotes.erase(mMotes.begin() + std::ptrdiff_t(i));
            continue;
        }
        m.mX += (m.mLife - 1) * m.mDx * 0.05;
        m.mY += (m.mLife - 1) * m.mDy * 0.05;
        ++i;
    }
}

void FxMotes::Draw(Jorl::Graphics* g)
{
    if (!g)
        return;
    FxDrawStateGuard guard(g);
    g->SetDrawMode(Jorl::DRAWMODE_ADDITIVE);
    g->SetTintImages(true);
    // The guard is made first, so the draw state is restored even when there is no image.
    Jorl::Image* image = gSlots[int(mArea)].mImage;
    if (!image)
        return;
    for (const Mote& m : mMotes) {
        // q is the share of life used; the sine makes the scale 0 at birth and death and 0.5
        // halfway.
        const float q = std::min(m.mAge / m.mLife, 1.0f);
        const float s = std::sin(3.1415f * q);
        Jorl::LazyTransform t;
        t.RotateDegrees(m.mAge * 360);
        t.Scale(0.5f * s, 0.5f * s);
        t.Translate(m.mX, m.mY);
        // Glows in over the first 30 percent of its life, out over the last.
        const float a = q < 0.3f ? q / 0.3f : q <= 0.7f ? 1.0f : 1 - (q - 0.7f) / 0.3f;
        // mSize, from 0.5 to 1, scales the brightness; colour and alpha share one value for the
        // additive glow.
        const int v = int(a * 255 * m.mSize);
        g->SetColor(Jorl::Color(v, v, v, v));
        g->DrawImageTransformedAtFloat(image, t, 0, 0);
    }
}
