/*
 * Runs the pentagram on a sprite tree under mRootSprite: the constructor builds stones, star, rays
 * and points from the tables below and keeps pointers to them in the member tables. MouseDown
 * first takes the five gems and the star from the held item, in either order; once both are in,
 * EnableLight starts the trace at point 0. MouseMove lets the pointer settle only on points that a
 * ray joins to mCurrentPoint. A press there lights that ray, or calls ResetLight if it is already
 * lit, and Update counts mWinTimer up once AllLit holds.
 */
#include "game/minigames/MGStar.h"

#include "engine/display/DDImage.h"
#include "engine/image/Graphics.h"
#include "game/audio/SoundBank.h"
#include "game/minigames/MiniGameStage.h"
#include "game/minigames/PuzzleHelpers.h"
#include "game/sprite/ExtSprite.h"
#include "game/sprite/ExtSpriteActions.h"
#include "game/ui/Cursors.h"
#include "game/ui/ImageButton.h"
#include "game/ui/InventoryItem.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

namespace {

constexpr const wchar_t* kOver = L"L15_MGStar_Over";
constexpr const wchar_t* kRaySound = L"L15_MGStar_Ray";
constexpr const wchar_t* kFail = L"L15_MGStar_Fail";
constexpr const wchar_t* kWin = L"L15_MGStar_Win";

constexpr const wchar_t* kGem = L"Grave_Gem";
constexpr const wchar_t* kShiningStar = L"ShiningStar";

// Closer than this (or as close), the pointer is over a point.
constexpr float kHoverRadius = 20.0f;

const std::string kFolder = "data/L15/mg_star/";

// a and b choose the ray's entry mRays[a][b]; its picture is drawn additively at x, y.
struct RayPicture {
    int a, b;
    const char* image;
    float x, y;
};
// In the order of their entries, row by row.
constexpr RayPicture kRayPictures[MGStar::kRays] = {
    {0, 6, "ray_9", 318, 222},  {0, 7, "ray_10", 383, 217}, {1, 8, "ray_12", 455, 387}, {1, 9, "ray_13", 394, 447},
    {2, 5, "ray_15", 222, 344}, {2, 6, "ray_1", 225, 314},  {3, 7, "ray_3", 428, 305},  {3, 8, "ray_6", 457, 325},
    {4, 5, "ray_7", 260, 392},  {4, 9, "ray_5", 291, 432},  {5, 6, "ray_8", 289, 317},  {6, 7, "ray_2", 330, 310},
    {7, 8, "ray_11", 418, 301}, {8, 9, "ray_4", 379, 379},  {9, 5, "ray_14", 300, 393},
};

struct PointPicture {
    float x, y;
    const char* image; // the tips' glows, the crossings' gems
    float imageX, imageY;
};
// Point 0 has the smallest y of all points, so the trace that ResetLight starts there begins at
// the top.
constexpr PointPicture kPointPictures[MGStar::kPoints] = {
    {382, 213, "stone_2_add", 313, 140}, {510, 525, "stone_4_add", 449, 446}, {215, 340, "stone_1_add", 148, 258},
    {555, 331, "stone_3_add", 495, 256}, {276, 528, "stone_5_add", 209, 458}, {309, 407, "gem_1", 289, 388},
    {334, 329, "gem_5", 312, 309},       {444, 326, "gem_4", 421, 303},       {475, 406, "gem_3", 454, 386},
    {394, 459, "gem_2", 373, 438},
};

struct StonePicture {
    float x, y, shadowX, shadowY;
};
constexpr StonePicture kStonePictures[MGStar::kStones] = {
    {181, 283, -7, 19}, {358, 175, -17, 0}, {530, 296, -11, -1}, {481, 484, -7, 4}, {246, 495, -8, -2},
};

// The saved flags' order: one unbroken trace from the top.
constexpr int kTrace[MGStar::kRays + 1] = {0, 7, 3, 8, 1, 9, 4, 5, 2, 6, 7, 8, 9, 5, 6, 0};

// Wraps the picture at kFolder plus name in a new sprite at x, y with the given alpha; release()
// hands the image from its unique_ptr to NewSprite.
ExtSprite* Picture(const std::string& name, float x, float y, int alpha, bool additive = false)
{
    ExtSprite* sprite = NewSprite(LoadPuzzlePicture(kFolder + name).release(), true, 1, 0, 0, x, y, alpha);
    sprite->mAdditive = additive;
    return sprite;
}

ExtSprite_Action* Fade(float alpha) { return new ExtSprite_Action_FadeTo(alpha, 0.5f); }
ExtSprite_Action* InSequence(ExtSprite_Action* action)
{
    auto* sequence = new ExtSprite_Action_Sequence();
    sequence->AddAction(action);
    return sequence;
}

void PlaySound(const wchar_t* name) { SoundBank::GetInstance()->PlaySound(name); }

} // namespace

MiniGameBase* MakeMGStar(const std::wstring& name, const std::wstring& onWin)
{
    return new (std::nothrow) MGStar(name, onWin);
}

MGStar::MGStar(const std::wstring& name, const std::wstring& onWin) : MiniGameBase(name, onWin)
{
    mPlayRect = {112, 24, 800, 600};
    SetUpPuzzle(*this, L"MG_STAR_HELP_TEXT");

    // The background is the root, and every other sprite is added under it, so Draw and Update
    // reach them all through mRootSprite.
    mRootSprite.reset(Picture("back", float(mPlayRect.x) - 0.5f, float(mPlayRect.y) - 0.5f, 255));
    for (int i = 0; i < kStones; ++i) {
        const StonePicture& p = kStonePictures[i];
        const std::string stone = "stone_" + std::to_string(i + 1);
        ExtSprite* sprite = Picture(stone, p.x, p.y, 0);
        sprite->AddChild(Picture(stone + "_shadow", p.shadowX, p.shadowY, 255));
        mRootSprite->AddChild(sprite);
        mStoneSprites[i] = sprite;
    }
    mStarSprite = Picture("star", 353, 344, 0);
    mRootSprite->AddChild(mStarSprite);
    mStarGlowSprite = Picture("star_add", 307, 298, 0);
    mRootSprite->AddChild(mStarGlowSprite);
    // Each ray's sprite goes into mRays[a][b] for its own a and b, leaving 85 of the 100 entries
    // null; FindRay and AllLit tell rays from non-rays by that.
    for (const RayPicture& r : kRayPictures) {
        ExtSprite* sprite = Picture(r.image, r.x, r.y, 0, true);
        mRootSprite->AddChild(sprite);
        mRays[r.a][r.b].sprite = sprite;
    }
    for (int p = 0; p < kPoints; ++p) {
        const PointPicture& picture = kPointPictures[p];
        const bool tip = p < 5;
        Point& point = mPoints[p];
        point.x = picture.x;
        point.y = picture.y;
        // A tip has a glow and an empty gem; a crossing a gem and an empty
        // glow: the empty ones draw nothing but take their fades alike.
        point.gemSprite = tip ? NewSprite(nullptr, false, 1, 0, 0, 0, 0)
                              : Picture(picture.image, picture.imageX, picture.imageY, 255);
        point.glowSprite = tip ? Picture(picture.image, picture.imageX, picture.imageY, 0, true)
                               : NewSprite(nullptr, false, 1, 0, 0, 0, 0);
        mRootSprite->AddChild(point.gemSprite);
        mRootSprite->AddChild(point.glowSprite);
    }

    if (mSkipButton)
        mSkipButton->mState = ImageButton::STATE_DISABLED;
    ResetLight();
}

MGStar::~MGStar() = default;

MGStar::Ray* MGStar::FindRay(int a, int b)
{
    // Only one of [a][b] and [b][a] holds a sprite, so both are tried: FindRay(7, 0) finds
    // mRays[0][7]. Diagonal entries are empty, and so are pairs that no ray joins, such as 0 and
    // 1; both give null.
    if (a < 0 || a >= kPoints || b < 0 || b >= kPoints)
        return nullptr;
    if (mRays[a][b].sprite)
        return &mRays[a][b];
    if (mRays[b][a].sprite)
        return &mRays[b][a];
    return nullptr;
}

bool MGStar::AllLit() const
{
    // Entries without a sprite are not rays and are passed over, so this is true only when all
    // fifteen rays are lit.
    for (const auto& row : mRays)
        for (const Ray& ray : row)
            if (ray.sprite && !ray.lit)
                return false;
    return true;
}

void MGStar::ResetLight()
{
    mHoverPoint = -1;
    mCurrentPoint = 0;
    for (auto& row : mRays)
        for (Ray& ray : row)
            if (ray.sprite) {
                ray.lit = false;
                ray.sprite->SetAction(InSequence(Fade(0)));
            }
    for (Point& point : mPoints)
        point.glowSprite->SetAction(Fade(0));
    // With the stones all in, point 0's glow is given a fade back in after the fade out above, so
    // the restart point shows.
    if (mStonesComplete)
        mPoints[0].glowSprite->SetAction(Fade(1));
    if (mStarPlaced)
        mStarGlowSprite->SetAction(Fade(1));
}

void MGStar::EnableLight()
{
    if (mSkipButton)
        mSkipButton->mState = ImageButton::STATE_NORMAL;
    mSkipCharge = 0;
    ResetLight();
}

void MGStar::Update()
{
    MiniGameBase::Update();
    mRootSprite->Update();
    mRootSprite->mColor.mAlpha = int(mAlpha * 255.0f);
    // mWinTimer grows 0.01 per update, so from 0.01 it passes 1 after about 100 updates; from then
    // on the win is reported while the state is kOpen.
    if (mWinTimer >= 0)
        mWinTimer += 0.01f;
    if (mWinTimer > 1.0f && mState == kOpen)
        ReportWin();
}

void MGStar::Draw(Jorl::Graphics* g)
{
    if (!g)
        return;
    DrawFrame(g);
    g->SetColor(Jorl::Color(255, 255, 255, int(mAlpha * 128.0f)));
    g->FillRect(mPlayRect.x, mPlayRect.y, mPlayRect.width, mPlayRect.height);
    mRootSprite->Draw(g);
    DrawBorder(g, mPlayRect.x, mPlayRect.y, mPlayRect.width, mPlayRect.height);
}

void MGStar::MouseMove(int x, int y)
{
    MiniGameBase::MouseMove(x, y);
    SetCloseHover(*this, x, y);
    if (!mStonesComplete || !mStarPlaced) {
        SetCursorType(CURSOR_HAND);
        return;
    }
    const float px = float(x - mPlayRect.x), py = float(y - mPlayRect.y);
    const int before = mHoverPoint;
    mHoverPoint = -1;
    for (int i = 0; i < kPoints; ++i) {
        // A point counts within 20 pixels, edge included, and only if a ray, lit or not, joins it
        // to mCurrentPoint. From point 0 only points 6 and 7 qualify, and the current point itself
        // never does.
        if (std::hypot(px - mPoints[i].x, py - mPoints[i].y) > kHoverRadius || !FindRay(mCurrentPoint, i))
            continue;
        // The first qualifying point in index order is taken, and the hover sound plays only when
        // it differs from the previous one.
        if (i != before)
            PlaySound(kOver);
        SetCursorType(CURSOR_HAND);
        mHoverPoint = i;
        break;
    }
}

void MGStar::MouseDown(int x, int y, bool right)
{
    MiniGameBase::MouseDown(x, y, right);
    InventoryItem* held = mStage ? mStage->GetHeldItem() : nullptr;
    const std::wstring holding = held ? held->mName : std::wstring();

    if (!mStonesComplete && mStage) {
        // Any used gem ends the press. It fades in the next stone, and the fifth completes the
        // stones and, if the star is already in, starts the light.
        if (UseHeldItem(mStage, kGem)) {
            ++mStonesPlaced;
            if (mStonesPlaced >= 1 && mStonesPlaced <= kStones)
                mStoneSprites[mStonesPlaced - 1]->SetAction(Fade(1));
            if (mStonesPlaced >= kStones) {
                mStonesComplete = true;
                if (mStarPlaced)
                    EnableLight();
            }
            return;
        }
        // This caption is asked for only with empty hands or the star held, just as the star
        // caption below is with the gem held. With nothing held and both pieces missing, both
        // captions are asked for in turn.
        if (!held || holding == kShiningStar)
            ShowCaption(mStage, L"MG_STAR_STONE_NEEDED");
    }
    if (!mStarPlaced && mStage) {
        if (UseHeldItem(mStage, kShiningStar)) {
            mStarPlaced = true;
            if (mStonesComplete)
                EnableLight();
            mStarSprite->SetAction(Fade(1));
            return;
        }
        if (!held || holding == kGem)
            ShowCaption(mStage, L"MG_STAR_STAR_NEEDED");
    }
    if (!mStarPlaced || !mStonesComplete || mHoverPoint < 0)
        return;

    const int h = mHoverPoint;
    if (Ray* ray = FindRay(mCurrentPoint, h)) {
        // Going back along a lit ray fails: all light returns to point 0 and the hover is cleared,
        // so the step below leaves the current point alone.
        if (ray->lit) {
            PlaySound(kFail);
            ResetLight();
            mHoverPoint = -1;
        } else {
            PlaySound(kRaySound);
            ray->sprite->SetAction(Fade(1));
            ray->lit = true;
        }
    }
    if (mHoverPoint >= 0) {
        mPoints[h].glowSprite->SetAction(InSequence(Fade(1)));
        mCurrentPoint = h;
    }
    if (AllLit() && mWinTimer < 0) {
        PlaySound(kWin);
        mWinTimer = 0.01f;
    }
}

std::wstring MGStar::GetSpecData()
{
    // A fresh puzzle writes 0 0 0 and fifteen zeros, since the constructor's ResetLight set the
    // current point to 0.
    std::wstring line = std::to_wstring(mStarPlaced ? 1 : 0) + L" " + std::to_wstring(mStonesPlaced) + L" " +
                        std::to_wstring(mCurrentPoint);
    for (int i = 0; i < kRays; ++i) {
        // Each consecutive pair in kTrace is a ray and none repeats, so every ray has exactly one
        // flag, in the order SetSpecData reads them.
        const Ray* ray = FindRay(kTrace[i], kTrace[i + 1]);
        line += ray && ray->lit ? L" 1" : L" 0";
    }
    return line;
}

void MGStar::SetSpecData(const std::wstring& data)
{
    // What a damaged line lacks reads as 0.
    int values[3 + kRays] = {};
    ScanIntegers(data, values, 3 + kRays);
    mStarPlaced = values[0] > 0;
    // A count the puzzle could not have written stays within its stones.
    mStonesPlaced = std::clamp(values[1], 0, kStones);
    mStonesComplete = mStonesPlaced >= kStones;
    mCurrentPoint = values[2];
    if (mStarPlaced)
        mStarSprite->mColor.mAlpha = 255;
    for (int i = 0; i < mStonesPlaced; ++i)
        mStoneSprites[i]->mColor.mAlpha = 255;

    // Actions on rays and glows are cleared before the alphas below are set directly.
    for (auto& row : mRays)
        for (Ray& ray : row)
            if (ray.sprite)
                ray.sprite->ClearAction();
    for (Point& point : mPoints)
        point.glowSprite->ClearAction();
    bool anyLit = false;
    for (int i = 0; i < kRays; ++i) {
        // FindRay cannot return null here, because each kTrace pair is a ray. A lit ray shows its
        // picture and both end points' glows at once.
        Ray* ray = FindRay(kTrace[i], kTrace[i + 1]);
        ray->lit = values[3 + i] != 0;
        if (!ray->lit)
            continue;
        anyLit = true;
        ray->sprite->mColor.mAlpha = 255;
        mPoints[kTrace[i]].glowSprite->mColor.mAlpha = 255;
        mPoints[kTrace[i + 1]].glowSprite->mColor.mAlpha = 255;
    }
    // With nothing lit, ResetLight runs, which also sets the current point back to 0 whatever the
    // line held.
    if (anyLit)
        mStarGlowSprite->mColor.mAlpha = 255;
    else
        ResetLight();
    if (mStonesComplete && mStarPlaced) {
        if (mSkipButton)
            mSkipButton->mState = ImageButton::STATE_NORMAL;
        mSkipCharge = 0;
    }
}

void MGStar::StopSounds()
{
    for (const wchar_t* sound : {kOver, kRaySound, kFail, kWin})
        SoundBank::GetInstance()->UnloadSound(sound);
}
