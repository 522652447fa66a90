/*
 * Runs the photo-buttons puzzle. Six round buttons, placed by kButtonPlaces, switch fifteen
 * picture layers between shown and hidden, and the photo button judges the result. Layer changes
 * go through FadeIn and FadeOut, which only start a fade; Update moves each running fade on. So a
 * press sees a layer as shown or hidden only after its fade has finished. MouseMove marks the
 * hovered button and MouseDown acts on that mark. Until the dog button is brought, every press
 * goes to placing it.
 */
#include "game/minigames/MGPhotoPuzzle.h"

#include "engine/display/DDImage.h"
#include "engine/image/Graphics.h"
#include "engine/image/Image.h"
#include "game/audio/SoundBank.h"
#include "game/minigames/MiniGameStage.h"
#include "game/minigames/PuzzleHelpers.h"
#include "game/sprite/ExtSpriteActions.h"
#include "game/ui/Cursors.h"
#include "game/ui/ImageButton.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

constexpr const char kFolder[] = "data/L08/mgPhotoPuzzle/";
constexpr int kButtonRadius = 35;

// One entry per button, in Button order. x and y are the top-left corner of the button's circle
// box, and sound is what a press plays.
struct ButtonPlace {
    const char* image;
    int x, y;
    const wchar_t* sound;
};
const ButtonPlace kButtonPlaces[MGPhotoPuzzle::kButtons] = {
    {"btn_reset", 373, 60, L"MGPhotoPuzzle_BtnReset"}, {"btn_candy", 95, 181, L"MGPhotoPuzzle_BtnCandy"},
    {"btn_dog", 612, 300, L"MGPhotoPuzzle_BtnDog"},     {"btn_photo", 372, 447, L"MGPhotoPuzzle_BtnPhoto"},
    {"btn_light", 639, 181, L"MGPhotoPuzzle_BtnLight"}, {"btn_mouse", 119, 297, L"MGPhotoPuzzle_BtnMouse"},
};

struct LayerPlace {
    const char* image;
    int x, y;
    float alpha;
};
// One entry per layer, in Layer order, which is also the drawing order, so later layers cover
// earlier ones. alpha is the start state: the LEDs, the shades, the plain face and the plain cat
// begin shown.
const LayerPlace kLayerPlaces[MGPhotoPuzzle::kLayers] = {
    {"led", 157, 55, 1},         {"led", 156, 82, 1},         {"led", 595, 53, 1},
    {"led", 595, 80, 1},         {"dark_1", 502, 110, 1},     {"dark_2", 211, 110, 1},
    {"face_normal", 364, 205, 1}, {"face_happy", 359, 197, 0}, {"face_sad", 358, 187, 0},
    {"cat_normal", 282, 313, 1}, {"cat_armed", 241, 313, 0},  {"cat_scared", 282, 313, 0},
    {"cat_finish", 332, 242, 0}, {"mouse", 418, 362, 0},      {"dog", 446, 302, 0},
};

// The order in which a press looks for the hovered button.
constexpr MGPhotoPuzzle::Button kPressOrder[] = {MGPhotoPuzzle::kDog,   MGPhotoPuzzle::kMouse,
                                                 MGPhotoPuzzle::kLight, MGPhotoPuzzle::kCandy,
                                                 MGPhotoPuzzle::kReset, MGPhotoPuzzle::kPhoto};

// Every sound this puzzle plays, for StopSounds to unload.
const wchar_t* const kSounds[] = {L"MGPhotoPuzzle_BtnOver",  L"MGPhotoPuzzle_BtnReset",  L"MGPhotoPuzzle_BtnPhoto",
                                  L"MGPhotoPuzzle_BtnMouse", L"MGPhotoPuzzle_BtnCandy",  L"MGPhotoPuzzle_BtnDog",
                                  L"MGPhotoPuzzle_BtnLight", L"MGPhotoPuzzle_BtnPhotoW", L"MGPhotoPuzzle_BtnPhotoF"};

void Play(const wchar_t* sound) { SoundBank::GetInstance()->PlaySound(sound); }

} // namespace

MiniGameBase* MakeMGPhotoPuzzle(const std::wstring& name, const std::wstring& onWin)
{
    return new (std::nothrow) MGPhotoPuzzle(name, onWin);
}

MGPhotoPuzzle::MGPhotoPuzzle(const std::wstring& name, const std::wstring& onWin) : MiniGameBase(name, onWin)
{
    mPlayRect = {112, 25, 800, 600};
    SetUpPuzzle(*this, L"MG_PHOTO_PUZZLE_HELP_TEXT");
    mSkipButton->mState = ImageButton::STATE_DISABLED;
    const std::string folder = kFolder;
    mImgBack = LoadPuzzlePicture(folder + "back");
    // The sprite owns this picture. Alpha 0 keeps the button unseen until it is placed.
    mDogButton.mImage = LoadPuzzlePicture(folder + "dog_button").release();
    mDogButton.mOwnsImage = true;
    mDogButton.mX = 590;
    mDogButton.mY = 297;
    mDogButton.mColor.mAlpha = 0;
    for (int i = 0; i < kButtons; ++i) {
        mButtons[size_t(i)].mX = kButtonPlaces[i].x;
        mButtons[size_t(i)].mY = kButtonPlaces[i].y;
        mButtons[size_t(i)].mImage = LoadPuzzlePicture(folder + kButtonPlaces[i].image);
    }
    for (int i = 0; i < kLayers; ++i) {
        LayerRecord& layer = mLayers[size_t(i)];
        layer.mX = kLayerPlaces[i].x;
        layer.mY = kLayerPlaces[i].y;
        layer.mImage = LoadPuzzlePicture(folder + kLayerPlaces[i].image);
        layer.mAlpha = kLayerPlaces[i].alpha;
    }
}

MGPhotoPuzzle::~MGPhotoPuzzle() = default;

void MGPhotoPuzzle::FadeIn(int layer)
{
    LayerRecord& l = mLayers[size_t(layer)];
    // A layer that is not fully hidden, including one mid-fade, is left alone, so calling this
    // again cannot restart a fade.
    if (l.Hidden())
        l.mFadeIn = 0.01f;
}

void MGPhotoPuzzle::FadeOut(int layer)
{
    LayerRecord& l = mLayers[size_t(layer)];
    if (l.Shown())
        l.mFadeOut = 0.01f;
}

void MGPhotoPuzzle::ResetPicture()
{
    // The LEDs are not touched. The reset button is never marked used, so it needs no clearing.
    for (int layer : {kShade1, kShade2, kFaceNormal, kCatNormal})
        FadeIn(layer);
    for (int layer : {kFaceHappy, kFaceSad, kCatArmed, kCatScared, kCatFinish, kMouseLayer, kDogLayer})
        FadeOut(layer);
    for (int button : {kCandy, kDog, kPhoto, kLight, kMouse}) {
        mButtons[size_t(button)].mHovered = false;
        mButtons[size_t(button)].mUsed = false;
    }
}

void MGPhotoPuzzle::Draw(Jorl::Graphics* g)
{
    if (!g)
        return;
    DrawFrame(g);
    g->SetColor(Jorl::Color(255, 255, 255, int(255.0f * mAlpha)));
    g->SetTintImages(true);
    g->Translate(mPanelX, mPanelY);
    if (mImgBack)
        g->DrawImage(mImgBack.get(), 0, 0);
    mDogButton.Draw(g);
    // The highlights in the colour the button's sprite left.
    g->SetDrawMode(Jorl::DRAWMODE_ADDITIVE);
    for (const ButtonRecord& button : mButtons)
        if (button.mHovered && button.mImage)
            g->DrawImage(button.mImage.get(), button.mX, button.mY);
    g->SetDrawMode(Jorl::DRAWMODE_NORMAL);
    // A missing picture is left out.
    for (const LayerRecord& layer : mLayers) {
        // Each layer's alpha scales the panel's own fade: a half-faded layer in a half-faded panel
        // draws at a quarter.
        g->SetColor(Jorl::Color(255, 255, 255, int(mAlpha * 255.0f * layer.mAlpha)));
        if (layer.mImage)
            g->DrawImage(layer.mImage.get(), layer.mX, layer.mY);
    }
    g->Translate(-mPanelX, -mPanelY);
    g->SetTintImages(false);
    g->SetColor(Jorl::Color(255, 255, 255, 255));
    DrawBorder(g, mPlayRect.x, mPlayRect.y, mPlayRect.width, mPlayRect.height);
}

void MGPhotoPuzzle::Update()
{
    MiniGameBase::Update();
    // While the button is missing, its sprite keeps alpha 0 and does not follow the panel fade.
    if (!mButtonMissing)
        mDogButton.mColor.mAlpha = int(mAlpha * 255.0f);
    mDogButton.Update();
    for (LayerRecord& layer : mLayers) {
        // A fade-in goes 0.01, 0.03 and so on, 0.02 per update. After about 50 updates it snaps to
        // 1 and goes idle; only then does the layer count as Shown.
        if (layer.mFadeIn >= 0) {
            layer.mFadeIn += 0.02f;
            layer.mAlpha = layer.mFadeIn;
            if (layer.mFadeIn > 1.0f) {
                layer.mAlpha = 1;
                layer.mFadeIn = -1;
            }
        }
        if (layer.mFadeOut >= 0) {
            layer.mFadeOut += 0.02f;
            // The clamp leaves the alpha at 0, not below, on the step past 1.
            layer.mAlpha = std::max(1.0f - layer.mFadeOut, 0.0f);
            if (layer.mFadeOut > 1.0f)
                layer.mFadeOut = -1;
        }
    }
}

void MGPhotoPuzzle::MouseMove(int x, int y)
{
    MiniGameBase::MouseMove(x, y);
    if (mButtonMissing) {
        SetCursorType(CURSOR_HAND);
        return;
    }
    // Once the photo is taken the buttons are done with.
    if (mWon)
        return;
    const float px = float(x - mPanelX), py = float(y - mPanelY);
    for (ButtonRecord& button : mButtons) {
        // Used buttons keep the hover-off state their press gave them.
        if (button.mUsed)
            continue;
        // Measured from the circle's centre: reset at (373, 60) has its centre at (408, 95) and
        // hovers within 35 pixels of it.
        const float dx = float(button.mX + kButtonRadius) - px, dy = float(button.mY + kButtonRadius) - py;
        if (std::sqrt(dx * dx + dy * dy) <= float(kButtonRadius)) {
            if (!button.mHovered)
                Play(L"MGPhotoPuzzle_BtnOver");
            button.mHovered = true;
            SetCursorType(CURSOR_HAND);
        } else {
            button.mHovered = false;
        }
    }
}

void MGPhotoPuzzle::MouseDown(int x, int y, bool right)
{
    // The rest runs whatever the base made of the press.
    MiniGameBase::MouseDown(x, y, right);
    if (mButtonMissing) {
        if (!mStage)
            return;
        if (!UseHeldItem(mStage, L"DogButton")) {
            ShowCaption(mStage, L"MG_PHOTO_PUZZLE_BUTTON_NEEDED");
            return;
        }
        mDogButton.SetAction(new ExtSprite_Action_FadeTo(1.0f, 0.5f));
        mButtonMissing = false;
        ResetSkip();
        return;
    }
    if (mWon)
        return;
    // The press acts on the button MouseMove last marked hovered, not on where the press landed.
    int pressed = -1;
    for (Button b : kPressOrder)
        if (mButtons[size_t(b)].mHovered) {
            pressed = b;
            break;
        }
    if (pressed < 0) {
        ShowCaption(mStage, L"MG_PHOTO_PUZZLE_CLICK");
        return;
    }
    ButtonRecord& button = mButtons[size_t(pressed)];
    Play(kButtonPlaces[pressed].sound);
    if (pressed != kReset) {
        button.mHovered = false;
        // The photo stays usable after a failed shot, and reset is never used up. Every other
        // button works once until a reset.
        button.mUsed = pressed != kPhoto;
    }
    switch (pressed) {
    case kDog:
        FadeIn(kDogLayer);
        // Shown means a finished fade-in. If the dog is pressed within about 50 updates of the
        // mouse, the cat is not yet armed and gets scared instead.
        if (mLayers[kCatArmed].Shown()) {
            // The armed cat leaps at the dog: its finishing pose.
            FadeOut(kCatNormal);
            FadeOut(kCatArmed);
            FadeOut(kCatScared);
            FadeIn(kCatFinish);
        } else {
            FadeOut(kCatNormal);
            FadeOut(kCatArmed);
            FadeIn(kCatScared);
            FadeOut(kCatFinish);
        }
        break;
    case kMouse:
        FadeIn(kMouseLayer);
        FadeOut(kCatNormal);
        FadeIn(kCatArmed);
        FadeOut(kCatScared);
        FadeOut(kCatFinish);
        break;
    case kLight:
        FadeOut(kShade1);
        FadeOut(kShade2);
        FadeOut(kFaceNormal);
        FadeIn(kFaceSad);
        FadeOut(kFaceHappy);
        break;
    case kCandy:
        FadeOut(kFaceNormal);
        FadeOut(kFaceSad);
        FadeIn(kFaceHappy);
        break;
    case kReset:
        ResetPicture();
        break;
    case kPhoto:
        // To win: light before candy, since light turns a happy face sad and candy is then used
        // up; and mouse, then dog. All three layers must have finished fading.
        if (mLayers[kShade1].Hidden() && mLayers[kCatFinish].Shown() && mLayers[kFaceHappy].Shown()) {
            Play(L"MGPhotoPuzzle_BtnPhotoW");
            ReportWin();
        } else {
            Play(L"MGPhotoPuzzle_BtnPhotoF");
            ResetPicture();
        }
        break;
    default:
        break;
    }
}

std::wstring MGPhotoPuzzle::GetSpecData() { return mButtonMissing ? kLockedLine : L""; }

void MGPhotoPuzzle::SetSpecData(const std::wstring& data)
{
    // Only the lock is restored. The button appears at once, the skip is freed with no charge, and
    // the picture keeps its start layers.
    if (ReadLockedLine(data))
        return;
    mDogButton.mColor.mAlpha = 255;
    mButtonMissing = false;
    mSkipButton->mState = ImageButton::STATE_NORMAL;
    mSkipCharge = 0;
}

void MGPhotoPuzzle::StopSounds()
{
    for (const wchar_t* sound : kSounds)
        SoundBank::GetInstance()->UnloadSound(sound);
}
