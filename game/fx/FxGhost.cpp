/*
 * Holds the ghost table and builds each ghost's thousand stars once, in the constructor. Each star
 * gets a cloud point in a random direction and a random opaque point of the mask, used as start
 * and end or end and start depending on the row's direction, plus a delay of up to 1 s. Update
 * moves every started star linearly along its path. Draw fades each star in over the first 15
 * percent of its life and out over the last 15 percent. The mask is read only during construction
 * and freed when it ends, while the star image stays with the instance.
 */
#include "game/fx/FxGhost.h"

#include "engine/app/AppBase.h"
#include "engine/display/DDImage.h"
#include "engine/image/Graphics.h"
#include "engine/util/LazyTransform.h"
#include "engine/util/MersenneTwister.h"
#include "game/fx/FxImages.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// Rows stay in kind order from 7, because CreateEffect picks a row by kind minus 7. The offsets
// move mask pixels to where the ghost stands.
const FxGhost::Member FxGhost::kMembers[12] = {
    {7, L"L10_GhostIn", "data/L10/mystic/ghost", 175, 205, true},
    {8, L"L10_GhostOut", "data/L10/mystic/ghost", 175, 205, false},
    {9, L"L26_GhostIn", "data/L26/ghost", 502, 163, true},
    {10, L"L26_GhostOut", "data/L26/ghost", 502, 163, false},
    {11, L"CE05_GhostIn", "data/CE05/ghost", 479, 199, true},
    {12, L"CE05_GhostOut", "data/CE05/ghost", 479, 199, false},
    {13, L"L35_GhostIn", "data/L35/ghost_mask", -41, 132, true},
    {14, L"L35_GhostOut", "data/L35/ghost_mask", -41, 132, false},
    {15, L"L32_GhostIn", "data/L32/ghost", 36, 287, true},
    {16, L"L32_GhostOut", "data/L32/ghost", 36, 287, false},
    {17, L"L22_GhostIn", "data/L22/ghost_mask", 783, 330, true},
    {18, L"L22_GhostOut", "data/L22/ghost_mask", 783, 330, false},
};

namespace {

struct Point {
    int mX, mY;
};

bool Opaque(const uint32_t* pixels, int width, int c, int r)
{
    // Alpha is the top byte of each 32-bit pixel, with rows width pixels apart.
    return (pixels[size_t(r) * size_t(width) + size_t(c)] >> 24) != 0;
}

// A random opaque pixel of the mask, by rejection: column, then row, drawn
// again until the pixel is opaque. The caller has made sure there is one.
Point GhostPoint(const uint32_t* pixels, int width, int height, const FxGhost::Member& m)
{
    for (;;) {
        const int c = Jorl::RandomInt(width);
        const int r = Jorl::RandomInt(height);
        if (Opaque(pixels, width, c, r))
            return {c + m.mOffsetX, r + m.mOffsetY};
    }
}

// A point of the cloud in the direction a, out to 800 pixels on each axis.
Point CloudPoint(float a)
{
    // Each axis draws its own random distance, so the points fill a box up to 800 pixels from
    // (512, 393) instead of lying on one ray.
    const int x = int(512 + Jorl::RandomFloat(1) * 800 * std::cos(a));
    const int y = int(393 + Jorl::RandomFloat(1) * 800 * std::sin(a));
    return {x, y};
}

} // namespace

FxGhost::FxGhost(const Member& member) : FxBaseClass(member.mKind), mMember(member)
{
    if (!Jorl::gApp)
        return;
    mStarImage.reset(Jorl::gApp->GetImage("data/fx/single_blue_star", true));
    std::unique_ptr<Jorl::DDImage> mask(Jorl::gApp->GetImage(member.mMask, true));
    if (!mask)
        return;
    const int width = mask->GetWidth(), height = mask->GetHeight();
    // An empty mask gets no pixel pointer, so the scan below finds nothing opaque and the
    // constructor returns with no stars.
    const uint32_t* pixels = width > 0 && height > 0 ? mask->GetPixels() : nullptr;
    // A mask with no opaque pixel has no place for a star, and the search
    // below would never end: no stars, no draws.
    bool anyOpaque = false;
    for (int r = 0; pixels && r < height && !anyOpaque; ++r)
        for (int c = 0; c < width && !anyOpaque; ++c)
            anyOpaque = Opaque(pixels, width, c, r);
    if (!anyOpaque)
        return;
    mStars.reserve(kStars);
    for (int i = 0; i < kStars; ++i) {
        // 6.2835, a little more than a full turn.
        const float a = Jorl::RandomFloat(6.2835f);
        Point start, end;
        if (member.mIn) {
            start = CloudPoint(a);
            end = GhostPoint(pixels, width, height, member);
        } else {
            start = GhostPoint(pixels, width, height, member);
            end = CloudPoint(a);
        }
        Star s;
        // mT between -1 and 0 delays the start, and mDuration = 3 + mT makes every star end at 3 s
        // of effect time, when IsFinished turns true. For example, mT -0.4 gives a 2.6 s life
        // running from 0.4 s to 3 s.
        s.mT = -Jorl::RandomFloat(1);
        s.mDuration = 3 + s.mT;
        s.mScale = Jorl::RandomFloat(0.8f) + 0.25f;
        s.mStartX = float(start.mX);
        s.mStartY = float(start.mY);
        s.mEndX = float(end.mX);
        s.mEndY = float(end.mY);
        s.mX = s.mStartX;
        s.mY = s.mStartY;
        s.mAngle = 0;
        // The spin is 400 to 700 degrees per second.
        s.mSpin = Jorl::RandomFloat(300) + 400;
        mStars.push_back(s);
    }
}

FxGhost::~FxGhost() = default;

void FxGhost::Update()
{
    mTime += 0.01;
    for (Star& s : mStars) {
        s.mT += 0.01;
        if (s.mT < 0)
            continue;
        // Gathering stars arrive after 70 percent of their lives and rest.
        const float b = std::min(mMember.mIn ? s.mT / (s.mDuration * 0.7f) : s.mT / s.mDuration, 1.0f);
        // A gathering star with a 2.6 s life reaches the mask at 1.82 s of age and sits there for
        // the last 0.78 s, fading over its final 0.39 s.
        s.mX = s.mStartX + b * (s.mEndX - s.mStartX);
        s.mY = s.mStartY + b * (s.mEndY - s.mStartY);
        s.mAngle += s.mSpin * 0.01;
    }
}

void FxGhost::Draw(Jorl::Graphics* g)
{
    if (!g)
        return;
    FxDrawStateGuard guard(g);
    g->SetTintImages(true);
    for (const Star& s : mStars) {
        if (s.mT < 0)
            continue;
        const float q = std::min(s.mT / s.mDuration, 1.0f);
        // f ramps from 0 to 1 over the first 15 percent, holds, then falls to 0 over the last 15
        // percent. q 0.075 and q 0.925 both give 0.5.
        const float f = q < 0.15f ? q / 0.15f : q > 0.85f ? 1 - (q - 0.85f) / 0.15f : 1.0f;
        g->SetColor(Jorl::Color(255, 255, 255, int(f * 255)));
        g->SetDrawMode(Jorl::DRAWMODE_ADDITIVE);
        if (mStarImage) {
            Jorl::LazyTransform t;
            t.RotateDegrees(s.mAngle);
            t.Scale(s.mScale, s.mScale);
            t.Translate(s.mX, s.mY);
            g->DrawImageTransformed(mStarImage.get(), t, 0, 0);
        }
        g->SetDrawMode(Jorl::DRAWMODE_NORMAL);
    }
}
