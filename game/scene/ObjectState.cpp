/*
 * Holds one state of a scene object and does four jobs. It reads the state's attributes and
 * handler blocks from the scene file. Each Update moves position, scale, rotation, color, clip and
 * animation from start to final values over the duration. It draws the state's picture through
 * every ancestor's current state and tests points against the drawn pixels. ReportPlacementChange
 * tells the owner when this is its current state, and otherwise calls ForgetPlacement. Placement
 * keeps its inverse transform and screen box in mHit while the valid flag is set, and HitTest and
 * MouseOver build on it. DrawImage keeps the transform it used in mDrawTransform, which
 * GetScreenBounds reads.
 */
#include "game/scene/ObjectState.h"

#include "engine/app/AppBase.h"
#include "engine/display/DDImage.h"
#include "engine/image/Graphics.h"
#include "engine/image/MemoryImage.h"
#include "engine/util/Format.h"
#include "engine/util/StringUtil.h"
#include "engine/xml/XMLParser.h"
#include "game/app/TextTable.h"
#include "game/audio/SoundBank.h"
#include "game/scene/SceneFile.h"
#include "game/scene/SceneObject.h"
#include "game/ui/Cursors.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Limits a color channel to 0..255; ClampColor applies this to all four channels.
int ClampChannel(int value) { return std::clamp(value, 0, 255); }

Jorl::Color ClampColor(const Jorl::Color& c)
{
    return Jorl::Color(ClampChannel(c.mRed), ClampChannel(c.mGreen), ClampChannel(c.mBlue), ClampChannel(c.mAlpha));
}

// start + trunc(f x (final - start)), the product in single precision as
// every interpolation of the scene is; no int arithmetic can overflow.
int LerpInt(int start, int final, float f)
{
    // The difference is taken in double, so 255 - (-2^31) cannot overflow. For example, start 255,
    // final 0 and f 0.5 give a step of -127.5, truncated to -127, which yields 128.
    const float step = f * float(double(final) - double(start));
    return TruncateToInt(double(start) + std::trunc(double(step)));
}

// f is at most 1 but may be negative, which extrapolates before start.
float LerpFloat(float start, float final, float f) { return start + f * (final - start); }

// Tiles far outside any canvas stay far outside; the clip's sums cannot overflow.
int ClipField(int value) { return std::clamp(value, -(1 << 24), 1 << 24); }

// The ancestors that have a current state, parent first.
void CollectAncestorStates(const SceneObject* owner, std::vector<const ObjectState*>& states)
{
    // Walks from the parent outward, so the list runs nearest ancestor first. Ancestors without a
    // current state are skipped.
    for (const SceneObject* a = owner ? owner->mParent : nullptr; a; a = a->mParent) {
        if (const ObjectState* s = a->GetCurrentState())
            states.push_back(s);
    }
}

// A scale of 1 and a rotation of 0 are left out: the transform then stays a
// plain translation where it can.
void ApplyForward(Jorl::LazyTransform& t, const ObjectState& s)
{
    // The calls run in the order scale, rotation, translation; ApplyInverse makes the same calls
    // in the reverse order with the amounts undone.
    if (s.mScaleX != 1.0f || s.mScaleY != 1.0f)
        t.Scale(s.mScaleX, s.mScaleY);
    if (s.mRotation != 0.0f)
        t.RotateDegrees(s.mRotation);
    t.Translate(s.mX, s.mY);
}

void ApplyInverse(Jorl::LazyTransform& t, const ObjectState& s)
{
    // Placement calls this only after HasArea has ruled out a zero scale here and in each
    // ancestor, so the reciprocals below stay finite.
    t.Translate(-s.mX, -s.mY);
    if (s.mRotation != 0.0f)
        t.RotateDegrees(-s.mRotation);
    if (s.mScaleX != 1.0f || s.mScaleY != 1.0f)
        t.Scale(1.0f / s.mScaleX, 1.0f / s.mScaleY);
}

} // namespace

// The owner may be null; each use of mOwner below checks it first.
ObjectState::ObjectState(SceneObject* owner) : mOwner(owner) {}

ObjectState::~ObjectState() = default;

void ObjectState::ReadAttributes(const Jorl::XMLToken& start)
{
    // Each attribute below is applied only when present, so a state keeps its defaults, or the
    // values it had, for anything the tag leaves out.
    auto has = [&](const wchar_t* name) { return Jorl::HasAttribute(&start, name); };
    auto text = [&](const wchar_t* name) -> const std::wstring& { return AttributeOf(start, name); };
    auto integer = [&](const wchar_t* name) {
        int value;
        Jorl::WStringToInt(text(name), &value); // 0 when not a number
        return value;
    };
    // Milliseconds to seconds: time="1500" gives 1.5.
    auto seconds = [&](const wchar_t* name) { return float(double(integer(name)) * 0.001); };
    // Percent to fraction: 150 gives 1.5.
    auto percent = [&](int value) { return float(double(value) * 0.01); };
    // A start and final pair, read only when the shared form is absent and
    // both halves are present.
    auto pair = [&](const wchar_t* both, const wchar_t* first, const wchar_t* last) {
        // For example, s_rot="0" f_rot="90" without rot animates from 0 to 90 degrees; with rot
        // present, the pair is ignored.
        return !has(both) && has(first) && has(last);
    };

    if (has(L"name"))
        mName = text(L"name");
    if (has(L"img"))
        mImagePath = text(L"img");
    if (has(L"cursor")) {
        // Names map to consecutive cursor ids after kPointerCursor: "hand" gives +1 and "gears"
        // gives +7. An unknown name leaves mCursor as it was.
        static const wchar_t* const kCursors[] = {L"hand",    L"gofront", L"goback", L"goleft",
                                                  L"goright", L"loupe",   L"gears"};
        for (int i = 0; i < 7; ++i) {
            if (text(L"cursor") == kCursors[i])
                mCursor = kPointerCursor + 1 + i;
        }
    }
    if (has(L"idea"))
        mTextKey = text(L"idea");
    if (has(L"time"))
        mDuration = seconds(L"time");
    if (has(L"frames")) {
        // A strip of no frames would divide by zero.
        mFrames = integer(L"frames");
        if (mFrames <= 0)
            mFrames = 1;
    }

    if (has(L"pos")) {
        // Seeded with the current position, so a field the text leaves out keeps its value. A
        // single pos sets start and final alike, so the state does not move.
        int p[2] = {mStartX, mStartY};
        ScanIntFields(text(L"pos"), p, 2);
        mStartX = mFinalX = p[0];
        mStartY = mFinalY = p[1];
    } else if (pair(L"pos", L"s_pos", L"f_pos")) {
        int s[2] = {mStartX, mStartY};
        int f[2] = {mFinalX, mFinalY};
        ScanIntFields(text(L"s_pos"), s, 2);
        ScanIntFields(text(L"f_pos"), f, 2);
        mStartX = s[0], mStartY = s[1], mFinalX = f[0], mFinalY = f[1];
    }

    // A scale field the text does not supply counts as 0.
    if (has(L"scale")) {
        // Seeded with zeros, so scale="100 50" gives 1.0 and 0.5, and scale="100" gives 1.0 and 0.
        int s[2] = {0, 0};
        ScanIntFields(text(L"scale"), s, 2);
        mStartScaleX = mFinalScaleX = percent(s[0]);
        mStartScaleY = mFinalScaleY = percent(s[1]);
    } else if (pair(L"scale", L"s_scale", L"f_scale")) {
        int s[2] = {0, 0};
        int f[2] = {0, 0};
        ScanIntFields(text(L"s_scale"), s, 2);
        ScanIntFields(text(L"f_scale"), f, 2);
        mStartScaleX = percent(s[0]), mStartScaleY = percent(s[1]);
        mFinalScaleX = percent(f[0]), mFinalScaleY = percent(f[1]);
    }

    if (has(L"rot")) {
        // Whole degrees; Update interpolates them as floats.
        mStartRotation = mFinalRotation = integer(L"rot");
    } else if (pair(L"rot", L"s_rot", L"f_rot")) {
        mStartRotation = integer(L"s_rot");
        mFinalRotation = integer(L"f_rot");
    }

    if (has(L"anim")) {
        // anim="50" places the animation halfway along the frame strip; Update wraps values above
        // 1.
        mStartAnim = mFinalAnim = percent(integer(L"anim"));
    } else if (pair(L"anim", L"s_anim", L"f_anim")) {
        mStartAnim = percent(integer(L"s_anim"));
        mFinalAnim = percent(integer(L"f_anim"));
    }

    if (has(L"hotspot")) {
        // The hotspot is in picture pixels and keeps its current value for any field the text
        // omits.
        int h[2] = {mHotspotX, mHotspotY};
        ScanIntFields(text(L"hotspot"), h, 2);
        mHotspotX = h[0], mHotspotY = h[1];
    }

    auto readRect = [&](const wchar_t* name, Jorl::Rect& r) {
        // Seeded with the rectangle's current fields, like pos.
        int v[4] = {r.mX, r.mY, r.mWidth, r.mHeight};
        ScanIntFields(text(name), v, 4);
        r = Jorl::Rect(v[0], v[1], v[2], v[3]);
    };
    if (has(L"clip")) {
        readRect(L"clip", mStartClip);
        mFinalClip = mStartClip;
    } else if (pair(L"clip", L"s_clip", L"f_clip")) {
        readRect(L"s_clip", mStartClip);
        readRect(L"f_clip", mFinalClip);
    }

    auto readColor = [&](const wchar_t* name, Jorl::Color& c) {
        int v[4] = {c.mRed, c.mGreen, c.mBlue, c.mAlpha};
        ScanIntFields(text(name), v, 4);
        // Channels are clamped after scanning: "300 0 0 255" becomes 255, 0, 0, 255.
        c = ClampColor(Jorl::Color(v[0], v[1], v[2], v[3]));
    };
    if (has(L"color")) {
        readColor(L"color", mStartColor);
        mFinalColor = mStartColor;
    } else if (pair(L"color", L"s_color", L"f_color")) {
        readColor(L"s_color", mStartColor);
        readColor(L"f_color", mFinalColor);
    }

    // wave_time is in milliseconds; wave_amount and wave_range drive the swing that MouseOver
    // starts and Update plays.
    if (has(L"wave_time"))
        mWaveTime = seconds(L"wave_time");
    if (has(L"wave_amount"))
        mWaveAmount = integer(L"wave_amount");
    if (has(L"wave_sound"))
        mWaveSound = text(L"wave_sound");
    if (has(L"wave_range"))
        mWaveRange = integer(L"wave_range");
    if (has(L"is_add"))
        mAdditive = IsFlagTrue(text(L"is_add"));
    if (has(L"is_ghost"))
        mGhost = IsFlagTrue(text(L"is_ghost"));
    if (has(L"is_hitzone"))
        mHitZone = IsFlagTrue(text(L"is_hitzone"));
    if (has(L"is_navhint"))
        mNavHint = IsFlagTrue(text(L"is_navhint"));
}

void ObjectState::Read(Jorl::XMLParser* parser, const Jorl::XMLToken* start)
{
    if (!parser || !start)
        return;
    // Attributes come from the start tag itself; the child blocks follow until its end tag.
    ReadAttributes(*start);
    Jorl::XMLToken token;
    while (parser->NextToken(&token)) {
        if (token.mType == Jorl::XMLToken::TYPE_END && token.mValue == start->mValue)
            break;
        if (token.mType != Jorl::XMLToken::TYPE_START)
            continue;
        // Maps a child tag to its handler slot. A repeated block replaces the earlier one, and any
        // other child tag is skipped whole by the loop.
        std::unique_ptr<Procedure>* block = token.mValue == L"on_down"    ? &mOnDown
                                            : token.mValue == L"on_end"   ? &mOnEnd
                                            : token.mValue == L"on_hint"  ? &mOnHint
                                            : token.mValue == L"on_enter" ? &mOnEnter
                                            : token.mValue == L"on_leave" ? &mOnLeave
                                                                          : nullptr;
        if (!block)
            continue;
        auto procedure = std::make_unique<Procedure>();
        procedure->Read(parser, &token);
        *block = std::move(procedure);
    }
}

void ObjectState::LoadImages()
{
    Jorl::JorlAppBase* app = Jorl::gApp;
    // A picture is fetched only for an owner that is visible, has no picture yet and whose state
    // names a path.
    if (app && mOwner && mOwner->GetVisibleAlpha() != 0 && !GetImage() && !mImagePath.empty()) {
        // The texture form is set in the picture's making, so that another
        // scene loading the same picture, or one drawing it, never sees it
        // change; a picture made elsewhere without it still gets it.
        auto finish = [](Jorl::MemoryImage& image) {
            image.mTextureFlags = Jorl::MemoryImage::TEXTURE_A8R8G8B8;
            return true;
        };
        mImage = app->GetSharedImage(Jorl::WStringToString(mImagePath), "", nullptr, finish);
        if (Jorl::MemoryImage* image = mImage.GetImage()) {
            // The shared image may already have existed without going through `finish`, so the
            // flag is set again here.
            if (image->mTextureFlags != Jorl::MemoryImage::TEXTURE_A8R8G8B8)
                image->mTextureFlags = Jorl::MemoryImage::TEXTURE_A8R8G8B8;
        } else {
            // A failed lookup leaves no half-held handle; the state then draws nothing and HitTest
            // never hits.
            mImage.Release();
            ReportDataError(Jorl::FormatWString(L"Image not found, object: \"%s\" state: \"%s\"  image: \"%s\"",
                                                mOwner->mName.c_str(), mName.c_str(), mImagePath.c_str()));
        }
    }
    // The hover text is looked up once and then kept.
    if (mHoverText.empty() && !mTextKey.empty() && gTextTable)
        mHoverText = ::GetText(mTextKey);
    ReportPlacementChange(); // the picture may be new
    // Puts the live values at their start values, with the state clock at 0.
    Update(0);
}

void ObjectState::Update(float time)
{
    const float oldX = mX, oldY = mY, oldScaleX = mScaleX, oldScaleY = mScaleY, oldRotation = mRotation;
    const int oldAlpha = mColor.mAlpha;
    mStateTime = time;
    // Not limited below 0: a negative clock runs the values backwards.
    float f = 0;
    // With a duration of 2 s, time 1 gives f 0.5 and time 3 is held at 1. A duration within 0.001
    // of zero keeps f at 0, so the state shows its start values.
    if (std::fabs(mDuration) > 0.001f)
        f = std::min(time / mDuration, 1.0f);

    mX = LerpFloat(float(mStartX), float(mFinalX), f);
    mY = LerpFloat(float(mStartY), float(mFinalY), f);
    mScaleX = LerpFloat(mStartScaleX, mFinalScaleX, f);
    mScaleY = LerpFloat(mStartScaleY, mFinalScaleY, f);
    // The wave offset added here is the one from the previous call, since the wave is advanced
    // further down.
    mRotation = LerpFloat(float(mStartRotation), float(mFinalRotation), f) + mWaveOffset;
    mColor = ClampColor(Jorl::Color(LerpInt(mStartColor.mRed, mFinalColor.mRed, f),
                                    LerpInt(mStartColor.mGreen, mFinalColor.mGreen, f),
                                    LerpInt(mStartColor.mBlue, mFinalColor.mBlue, f),
                                    LerpInt(mStartColor.mAlpha, mFinalColor.mAlpha, f)));
    mClip = Jorl::Rect(LerpInt(mStartClip.mX, mFinalClip.mX, f), LerpInt(mStartClip.mY, mFinalClip.mY, f),
                       LerpInt(mStartClip.mWidth, mFinalClip.mWidth, f),
                       LerpInt(mStartClip.mHeight, mFinalClip.mHeight, f));
    mAnim = LerpFloat(mStartAnim, mFinalAnim, f);
    // Values above 1 wrap: 1.25 becomes 0.25. Exactly 1 stays 1, and DrawnFrame caps it at 0.99.
    if (mAnim > 1.0f)
        mAnim -= std::floor(mAnim);

    if (mWaveRunning) {
        // The wave clock advances 0.01 on each call, whatever `time` says.
        mWaveClock += 0.01;
        // With no wave time, m is 2 and the wave ends on the first call.
        const float m = mWaveTime > 0 ? mWaveClock / mWaveTime : 2.0f;
        if (m > 1.0f) {
            mWaveRunning = false;
            mWaveOffset = 0;
        } else {
            // A swing that dies out: wave_amount 3 gives three half-swings over the wave time,
            // first reaching up to half of wave_range and shrinking to 0 as m reaches 1.
            mWaveOffset = std::sin(m * float(mWaveAmount) * 3.1415f) * float(mWaveRange) * 0.5f * (1.0f - m);
            if (mWaveReversed)
                mWaveOffset = -mWaveOffset;
        }
    }
    // Compared as they are: a value that is not a number always differs.
    if (!(mX == oldX && mY == oldY && mScaleX == oldScaleX && mScaleY == oldScaleY && mRotation == oldRotation) ||
        mColor.mAlpha != oldAlpha)
        ReportPlacementChange();
}

void ObjectState::ReportPlacementChange()
{
    // Only the owner's current state reports to the owner; any other state just drops what it had
    // worked out about its placement.
    if (mOwner && mOwner->GetCurrentState() == this)
        mOwner->PlacementChanged();
    else
        ForgetPlacement();
}

int ObjectState::FrameWidth() const
{
    const Jorl::MemoryImage* image = GetImage();
    // Zero without a picture. mFrames is at least 1 whenever it came from the frames attribute.
    return image ? image->mWidth / mFrames : 0;
}

int ObjectState::DrawnFrame() const
{
    float a = mAnim;
    // Written so that a value that is not a number also falls to 0.
    if (!(a >= 0.0f))
        a = 0.0f;
    else if (a >= 1.0f)
        a = 0.99f;
    // With 4 frames, 0.6 gives frame 2 and 1.0, capped at 0.99, gives frame 3.
    const int frame = TruncateToInt(double(float(mFrames) * a));
    return frame % mFrames;
}

bool ObjectState::HasArea() const
{
    // A zero scale here, or in any ancestor's current state, flattens the picture to nothing.
    if (mScaleX == 0.0f || mScaleY == 0.0f)
        return false;
    for (const SceneObject* a = mOwner ? mOwner->mParent : nullptr; a; a = a->mParent) {
        const ObjectState* s = a->GetCurrentState();
        if (s && (s->mScaleX == 0.0f || s->mScaleY == 0.0f))
            return false;
    }
    return true;
}

void ObjectState::Draw(Jorl::Graphics* g) { DrawImage(g, GetImage()); }

void ObjectState::DrawImage(Jorl::Graphics* g, Jorl::Image* image)
{
    // A picture with no area is neither drawn nor given a new mDrawTransform.
    if (!g || !image || !HasArea())
        return;
    const int frameWidth = image->mWidth / mFrames;
    const int frame = DrawnFrame();

    // The hotspot pixel lands on the position; scale and rotation turn
    // about it, then about each ancestor's pivot.
    Jorl::LazyTransform t;
    // The hotspot shift and the half-frame shift come first, then this state's own scale, rotation
    // and translation, then each ancestor's from the nearest outward.
    t.Translate(float(-mHotspotX), float(-mHotspotY));
    t.Translate(float(frameWidth) * 0.5f - 0.5f, float(image->mHeight) * 0.5f - 0.5f);
    ApplyForward(t, *this);
    Jorl::Color color = mColor;
    for (const SceneObject* a = mOwner ? mOwner->mParent : nullptr; a; a = a->mParent) {
        const ObjectState* s = a->GetCurrentState();
        if (!s)
            continue; // opaque, white and untransformed
        // Each ancestor's color multiplies in: alpha 200 under a parent with alpha 128 gives 200 *
        // 128 / 255 = 100.
        color.mRed = color.mRed * s->mColor.mRed / 255;
        color.mGreen = color.mGreen * s->mColor.mGreen / 255;
        color.mBlue = color.mBlue * s->mColor.mBlue / 255;
        color.mAlpha = color.mAlpha * s->mColor.mAlpha / 255;
        ApplyForward(t, *s);
    }

    // Tinting is turned on only for a color other than white. Both tinting and the draw mode are
    // reset at the end, so nothing leaks into the next draw.
    if (color != Jorl::WhiteColor)
        g->SetTintImages(true);
    if (mAdditive)
        g->SetDrawMode(Jorl::DRAWMODE_ADDITIVE);
    g->SetColor(color);
    const Jorl::Rect source(frameWidth * frame, 0, frameWidth, image->mHeight);
    // Stored even for a hit zone, which is never drawn, so GetScreenBounds still has a transform
    // for it.
    mDrawTransform = t;

    if (!mHitZone) {
        // A clip applies only with a positive width and height, and the graphics state is pushed
        // so that the clip is undone after this one picture.
        const bool clip = mClip.mWidth > 0 && mClip.mHeight > 0;
        if (clip) {
            g->PushState();
            g->SetClipRect(ClipField(mClip.mX), ClipField(mClip.mY), ClipField(mClip.mWidth),
                           ClipField(mClip.mHeight));
        }
        g->DrawImagePartTransformedAtFloat(image, t, source, 0, 0);
        if (clip)
            g->PopState();
    }
    g->SetDrawMode(Jorl::DRAWMODE_NORMAL);
    g->SetTintImages(false);
}

void ObjectState::DrawNavHint(Jorl::Graphics* g)
{
    if (!mNavHint)
        return;
    // The hint draws the state yellow and half transparent as if it were visible, then puts back
    // the color and the hit-zone flag.
    const Jorl::Color savedColor = mColor;
    const bool savedHitZone = mHitZone;
    mColor = Jorl::Color(255, 255, 0, 128);
    mHitZone = false;
    Jorl::MemoryImage* image = GetImage();
    // A hit zone draws its own picture with the hint color. Any other state draws a copy carrying
    // a white outline of the first frame, and the copy is freed on return.
    if (savedHitZone) {
        DrawImage(g, image);
    } else if (image && Jorl::gApp) {
        std::unique_ptr<Jorl::DDImage> copy(Jorl::gApp->CopyImage(image));
        copy->DrawRect(Jorl::Rect(0, 0, image->mWidth / mFrames - 1, image->mHeight - 1), Jorl::WhiteColor,
                       Jorl::DRAWMODE_NORMAL);
        DrawImage(g, copy.get());
    }
    mColor = savedColor;
    mHitZone = savedHitZone;
}

const ObjectState::HitPlacement& ObjectState::Placement()
{
    HitPlacement& h = mHit;
    // Served from mHit until something clears its valid flag.
    if (h.valid)
        return h;
    h = HitPlacement{};
    h.valid = true;
    if (mOwner && mOwner->mParent) {
        // The product of the ancestors' alphas: two ancestors at 128 give 128 * 128 / 255, about
        // 64, which still counts as visible.
        float alpha = 255.0f;
        for (const SceneObject* a = mOwner->mParent; a; a = a->mParent) {
            if (const ObjectState* s = a->GetCurrentState())
                alpha = float(s->mColor.mAlpha) * alpha / 255.0f;
        }
        h.ancestorsVisible = alpha >= 32.0f;
    }
    h.image = GetImage();
    // Ghost states, states with alpha below 32, and states without a picture or area are never
    // hit; the ancestors' visibility is kept separately and not tested here.
    h.hittable = !mGhost && mColor.mAlpha >= 32 && h.image && HasArea();
    if (!h.hittable)
        return h;

    Jorl::LazyTransform inverse;
    if (mOwner && mOwner->mParent) {
        std::vector<const ObjectState*> ancestors;
        CollectAncestorStates(mOwner, ancestors);
        // Ancestors were collected nearest first, so reverse iteration undoes the outermost first,
        // then this state, then the hotspot shift.
        for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it)
            ApplyInverse(inverse, **it);
    }
    ApplyInverse(inverse, *this);
    inverse.Translate(float(mHotspotX), float(mHotspotY));
    h.inverse = inverse.GetMatrix();

    // The screen box: the frame's corners carried back to the screen, two
    // pixels wider all round than rounding could ever move a hit. A
    // transform stretched so far that its rounding could reach further, or
    // not finite, keeps the whole screen and leaves the test to the pixels.
    const auto& m = h.inverse.m;
    // a, b, c and d form the linear part of the screen-to-picture matrix and tx, ty its
    // translation. ia, ib, ic and id below invert that linear part to carry picture corners back
    // to the screen.
    const double a = m[0][0], b = m[0][1], c = m[1][0], d = m[1][1], tx = m[0][2], ty = m[1][2];
    const double det = a * d - b * c;
    // The box starts as the whole int range, so each early return below leaves a box that excludes
    // nothing.
    h.left = h.top = INT32_MIN;
    h.right = h.bottom = INT32_MAX;
    if (!std::isfinite(det) || det == 0.0 || !std::isfinite(tx) || !std::isfinite(ty))
        return h;
    const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    // How much the transform stretches one way against the other: the identity gives 2 * 2 = 4,
    // and a 45-degree turn gives about 8.
    const double spread = (std::fabs(a) + std::fabs(b) + std::fabs(c) + std::fabs(d)) *
                          (std::fabs(ia) + std::fabs(ib) + std::fabs(ic) + std::fabs(id));
    if (!std::isfinite(spread) || spread > 64.0)
        return h;
    const double w = double(h.image->mWidth / mFrames), ht = double(h.image->mHeight);
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        const double u = (i & 1) ? w : 0.0, v = (i & 2) ? ht : 0.0;
        const double x = ia * (u - tx) + ib * (v - ty), y = ic * (u - tx) + id * (v - ty);
        minX = i == 0 ? x : std::min(minX, x), maxX = i == 0 ? x : std::max(maxX, x);
        minY = i == 0 ? y : std::min(minY, y), maxY = i == 0 ? y : std::max(maxY, y);
    }
    // Rounding grows with the numbers' size and the stretch.
    const double extent = std::max({std::fabs(minX), std::fabs(maxX), std::fabs(minY), std::fabs(maxY)});
    // For the identity with corners 1000 pixels out, the margin is 2 + 4e-6 * 2024, just over 2
    // pixels.
    const double margin = 2.0 + spread * 1e-6 * (extent + 1024.0);
    constexpr double kLimit = 1 << 30;
    // The box is kept only below 2^30, so the int conversions below cannot overflow.
    if (extent + margin < kLimit) {
        h.left = int(std::floor(minX - margin)), h.right = int(std::ceil(maxX + margin));
        h.top = int(std::floor(minY - margin)), h.bottom = int(std::ceil(maxY + margin));
    }
    return h;
}

bool ObjectState::HitTest(int x, int y, int* pixelX, int* pixelY)
{
    const HitPlacement& h = Placement();
    // The box rejects most points cheaply before any transform or pixel read.
    if (!h.hittable || x < h.left || x > h.right || y < h.top || y > h.bottom)
        return false;
    Jorl::MemoryImage* image = h.image;
    const Jorl::FPoint p = h.inverse.TransformPoint(Jorl::FPoint(float(x), float(y)));

    // The pixel the point lies in, so the column left of the picture stays
    // outside; and the frame that drawing shows, so a click hits what the
    // player sees.
    int u = TruncateToInt(std::floor(double(p.mX)));
    // Flooring, not truncating: a point at -0.5 falls in column -1, outside the picture.
    const int v = TruncateToInt(std::floor(double(p.mY)));
    const int frameWidth = image->mWidth / mFrames;
    if (u < 0 || u >= frameWidth)
        return false;
    // The column moves into the drawn frame: frame width 50, frame 2 and column 10 give strip
    // column 110. The pixel outputs are in strip coordinates.
    u += frameWidth * DrawnFrame();
    if (!IsPixelOpaque(image, u, v))
        return false;
    if (pixelX)
        *pixelX = u;
    if (pixelY)
        *pixelY = v;
    return true;
}

void ObjectState::GetScreenBounds(int& left, int& top, int& width, int& height) const
{
    const Jorl::MemoryImage* image = GetImage();
    // Corners at plus and minus half a frame go through the transform of the last draw, so the
    // bounds follow what was drawn last.
    const float halfWidth = image ? float(image->mWidth / mFrames) * 0.5f : 0.0f;
    const float halfHeight = image ? float(image->mHeight) * 0.5f : 0.0f;
    Jorl::LazyTransform t = mDrawTransform;
    const Jorl::Matrix3x3& m = t.GetMatrix();
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        const Jorl::FPoint corner((i & 1) ? halfWidth : -halfWidth, (i & 2) ? halfHeight : -halfHeight);
        const Jorl::FPoint p = m.TransformPoint(corner);
        minX = i == 0 ? p.mX : std::min(minX, p.mX);
        minY = i == 0 ? p.mY : std::min(minY, p.mY);
        maxX = i == 0 ? p.mX : std::max(maxX, p.mX);
        maxY = i == 0 ? p.mY : std::max(maxY, p.mY);
    }
    left = TruncateToInt(minX);
    top = TruncateToInt(minY);
    // The width runs from left to the truncated right edge; abs keeps it non-negative.
    width = std::abs(TruncateToInt(double(left) - double(TruncateToInt(maxX))));
    height = std::abs(TruncateToInt(double(top) - double(TruncateToInt(maxY))));
}

void ObjectState::MouseOver(int x, int y)
{
    // A wave already swinging, or one with no swings, is not restarted.
    if (mWaveRunning || mWaveAmount < 1)
        return;
    int u = 0, v = 0;
    // HitTest succeeds only with a picture and a column inside a frame of positive width, so the
    // modulo below never divides by zero.
    if (!HitTest(x, y, &u, &v) || !GetImage())
        return;
    if (!mWaveSound.empty())
        SoundBank::GetInstance()->PlaySound(mWaveSound, 1.0f, 0.0f, false);
    mWaveClock = 0;
    mWaveRunning = true;
    // Touched right of the pivot: the first swing goes the other way.
    mWaveReversed = mHotspotX < u % FrameWidth();
}

void ObjectState::Click()
{
    // With exactly this owner and state name, the application is told to shut down before any
    // on_down block runs.
    if (mOwner && mOwner->mName == L"LFin_OkButton" && mName == L"LFin_OkButton_IdleState" && Jorl::gApp)
        Jorl::gApp->Shutdown();
    if (mOnDown)
        mOnDown->Run();
}

void ObjectState::SetPosition(float x, float y)
{
    // Start and final take the truncated values while the live position keeps the fraction: 10.7
    // is drawn at 10.7 until the next Update sets it to 10.
    mStartX = mFinalX = TruncateToInt(x);
    mStartY = mFinalY = TruncateToInt(y);
    mX = x;
    mY = y;
    ReportPlacementChange();
}

void ObjectState::SetAlpha(int alpha)
{
    // The color becomes white with the clamped alpha, so any tint the state had is dropped.
    mStartColor = mFinalColor = mColor = Jorl::Color(255, 255, 255, ClampChannel(alpha));
    ReportPlacementChange();
}

void ObjectState::HoldScale(float scale)
{
    // Start and final are set alike, so later Updates keep the scale instead of moving it.
    mStartScaleX = mStartScaleY = mFinalScaleX = mFinalScaleY = scale;
    mScaleX = mScaleY = scale;
    ReportPlacementChange();
}

void ObjectState::HoldRotation(float degrees)
{
    mRotation = degrees;
    // Truncated for later Updates: 45.9 holds as 45, plus whatever wave offset is swinging then.
    mStartRotation = mFinalRotation = int(degrees);
    ReportPlacementChange();
}
