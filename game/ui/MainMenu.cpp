/*
 * Builds the title screen's buttons, pictures and drops once, then runs it on two calls. Update
 * advances every clock by 0.01 per call: drops, light pulses, lightning and the two fades. Draw
 * paints the layers from those clocks. Mouse calls press buttons on the down and settle them on
 * the up, and OnButton turns a press into the start fade, the options menu, the credits, the quit
 * dialog or the profiles menu. The player's name sign is rendered once into its own picture and
 * kept until InvalidatePlayerName drops it.
 */
#include "game/ui/MainMenu.h"

#include "engine/app/AppBase.h"
#include "engine/display/DDImage.h"
#include "engine/font/ImageFont.h"
#include "engine/image/CelAnimation.h"
#include "engine/image/Graphics.h"
#include "engine/util/LazyTransform.h"
#include "engine/util/StringUtil.h"
#include "game/app/Fonts.h"
#include "game/app/TextTable.h"
#include "game/audio/SoundBank.h"
#include "game/profile/ProfileManager.h"
#include "engine/widget/WidgetManager.h"
#include "game/ui/Controller.h"
#include "game/ui/ExitDlg.h"
#include "game/ui/GameView.h"
#include "game/ui/ImageButton.h"
#include "game/ui/OptionsMenu.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Listed in the Picture enum's order: the constructor pushes them one by one, so each PIC_ value
// indexes its own file in mPictures.
const char* const kPictureFiles[MainMenu::PICTURE_COUNT] = {
    "data/menu/logo",          "data/menu/logo_add",      "data/menu/add2",
    "data/menu/chainadd",      "data/menu/fire_anim",     "data/menu/fireadd",
    "data/menu/fireadd2",      "data/menu/light",         "data/menu/mist",
    "data/menu/lightningadd1", "data/menu/lightningadd2", "data/menu/lightningadd3",
    "data/menu/lightningadd4", "data/menu/ringadd",       "data/menu/shadow",
    "data/menu/shadow3",       "data/menu/skulladd",      "data/menu/drop_fly",
    "data/menu/drop_born",     "data/menu/light2",        "data/menu/shadow1",
};

struct ButtonPlace {
    const wchar_t* base;
    int x, y, width, height;
};
// Listed in ButtonId order, since the constructor appends them in turn and mButtons is indexed by
// id; each entry gives the image base, then the button's place and size.
const ButtonPlace kButtons[] = {
    {L"data/menu/start_btn", 647, 152, 133, 72},    {L"data/menu/options_btn", 649, 263, 181, 57},
    {L"data/menu/credits_btn", 670, 347, 191, 52},  {L"data/menu/quit_btn", 714, 425, 105, 57},
    {L"data/menu/change_player", 583, 647, 192, 121},
};

// Each flash lasts 0.1 s and comes back after its period.
const int kLightningPeriodMs[3] = {8000, 12000, 14000};
// One thunder sound for each lightning, played on the update its flash turns on.
const wchar_t* const kThunder[3] = {L"mmenu_thunder_1", L"mmenu_thunder_2", L"mmenu_thunder_3"};

// Null without the app, so any picture may be null; DrawIf and the other users check before
// drawing.
Jorl::Image* Load(const char* path)
{
    return Jorl::gApp ? Jorl::gApp->GetImage(path, true) : nullptr;
}

void DrawIf(Jorl::Graphics* g, Jorl::Image* image, int x, int y)
{
    if (image)
        g->DrawImage(image, x, y);
}

} // namespace

MainMenu::MainMenu()
{
    // Falls back to 1024 by 768 when there is no app, the same area every overlay in Draw fills.
    Resize(0, 0, Jorl::gApp ? Jorl::gApp->mWidth : 1024, Jorl::gApp ? Jorl::gApp->mHeight : 768);
    for (const ButtonPlace& place : kButtons) {
        auto* button = new ImageButton();
        button->mX = float(place.x);
        button->mY = float(place.y);
        button->mWidth = place.width;
        button->mHeight = place.height;
        button->LoadImages(place.base);
        mButtons.push_back(button);
    }
    // The same painting twice: whole under the drops, and through its alpha
    // file over them, so the drops rise behind the foreground. One decoding
    // gives both.
    if (Jorl::gApp) {
        const Jorl::JorlAppBase::ImageForms back = Jorl::gApp->GetImageForms("data/menu/main_menu_back", true);
        mBackground = back.plain;
        mBackgroundOver = back.withAlphaFile;
    }
    for (const char* file : kPictureFiles)
        mPictures.push_back(Load(file));
    // The fire picture is a strip of five cels in one row, played back and forth at 100 per cel;
    // Draw drives it from mFireClock.
    if (Jorl::Image* fire = mPictures[PIC_FIRE_ANIM]) {
        fire->mCelColumns = 5;
        fire->mCelRows = 1;
        fire->mAnimation = std::make_unique<Jorl::CelAnimation>();
        fire->mAnimation->mKind = Jorl::CelAnimation::KIND_PING_PONG;
        fire->mAnimation->mFrameDelay = 100;
        fire->mAnimation->Build(5, 0, 0);
    }
    // Without the text table the three texts stay empty, and the sign shows only the player's
    // name.
    if (gTextTable) {
        mNameTextBefore = GetText(L"MMENU_PROFILE_STR_1");
        mNameTextAfter = GetText(L"MMENU_PROFILE_STR_2");
        mChangeText = GetText(L"MMENU_PROFILE_STR_CHANGE");
    }
    // Twenty drops are spread up the whole screen, so the menu opens with drops already in flight
    // rather than all at the bottom.
    for (int i = 0; i < 20; ++i)
        mParticles.push_back(CreateParticle(true));
}

MainMenu::~MainMenu()
{
    for (ImageButton* button : mButtons)
        delete button;
    for (Jorl::Image* picture : mPictures)
        delete picture;
    delete mBackground;
    delete mBackgroundOver;
    delete mPlayerNameImage;
    // A dialog still open is the widget manager's to take down.
}

MenuParticle MainMenu::CreateParticle(bool spread)
{
    MenuParticle p;
    // x runs from 0 to 600 and y from 560 to 780, so new drops start in the left part of the
    // bottom.
    p.mX = float(std::rand() % 601);
    p.mY = float(560 + std::rand() % 221);
    // Scale and speed grow the lower the drop starts: y = 670 gives f = 0.5, scale 0.7 and speed
    // 0.135 pixels per update, while y = 560 gives the least, 0.2 and 0.01.
    const float f = (p.mY - 560.0f) / 220.0f;
    p.mScale = f + 0.2f;
    p.mSpeed = f * f * 0.5f + 0.01f;
    // A spread drop takes a new height only after its scale and speed were set from the first one.
    if (spread)
        p.mY = float(std::rand() % 800);
    p.mLife = 5.0f;
    // A random age from 0 to 4.999 in steps of 0.001 puts drops at different points of their
    // cycle; those under 1 still show birth cels and stay in place.
    p.mAge = float(std::rand() % int(p.mLife * 1000.0f)) * 0.001f;
    p.mBirthAge = 1.0f;
    return p;
}

void MainMenu::Show()
{
    mShown = true;
    // From 0, Update counts this timer up, and Draw lays black over the menu that thins out over
    // mFadeTime.
    mAppearTimer = 0.0f;
    // The button that led away (Start) was left hovered, and no move
    // reached the menu while it was away: the next move lights what the
    // pointer is on.
    MouseMove(0, 0);
}

void MainMenu::Update()
{
    for (size_t i = 0; i < mParticles.size();) {
        MenuParticle& p = mParticles[i];
        // A drop rises only once its birth second is over.
        if (p.mAge > p.mBirthAge)
            p.mY -= p.mSpeed;
        p.mAge += 0.01f;
        // Past its life the age wraps without the birth second, so 5.005 becomes 1.005 and the
        // drop keeps flying instead of being born again.
        if (p.mAge > p.mLife)
            p.mAge = p.mAge - p.mLife + p.mBirthAge;
        // After an erase i is not advanced, so the drop that moved into slot i is not skipped.
        if (p.mY < -50.0f)
            mParticles.erase(mParticles.begin() + std::ptrdiff_t(i));
        else
            ++i;
    }
    // Adds at most one new drop per update, always from the bottom, while fewer than 15 are left,
    // so the first twenty thin out to about 15.
    if (mParticles.size() < 15)
        mParticles.push_back(CreateParticle(false));

    // Both timers sit at -1 while idle and count up only after being set to 0.
    if (mAppearTimer >= 0.0f)
        mAppearTimer += 0.01f;
    if (mStartTimer >= 0.0f)
        mStartTimer += 0.01f;
    // Once the start fade has run past mFadeTime (0.6, about 60 updates), the controller takes
    // over. The timer and flag are reset first, so the hand-over happens once.
    if (mFadeTime < mStartTimer && mStartFadeRunning) {
        mStartTimer = -1.0f;
        mStartFadeRunning = false;
        Controller::GetInstance()->StartIntroOrGame();
    }

    mFireClock += 0.01f;
    mLightClock1 += 0.01f;
    mLightClock2 += 0.01f;
    // Each light alpha swings between 200 and 255: sin = 1 gives 2 × 27.5 + 200 = 255, and sin =
    // -1 gives 200. The two clocks pulse at 15 and 11 radians per unit.
    mLightAlpha1 = int((std::sin(mLightClock1 * 15.0f) + 1.0f) * 55.0f * 0.5f + 200.0f);
    mLightAlpha2 = int((std::sin(mLightClock2 * 11.0f) + 1.0f) * 55.0f * 0.5f + 200.0f);
    for (float& clock : mLightningClock)
        clock += 0.01f;
    for (int i = 0; i < 3; ++i) {
        const bool was = mLightning[i];
        // A flash is on for the first 100 ms of its period. At a clock of 8.05, 8050 % 8000 = 50,
        // so lightning 0 flashes; the thunder plays only on the update where it turns on.
        mLightning[i] = int(mLightningClock[i] * 1000.0f) % kLightningPeriodMs[i] < 100;
        if (mLightning[i] && !was)
            SoundBank::GetInstance()->PlaySound(kThunder[i], 1.0f, 0.0f, false);
    }

    // The dialog's buttons hide it: OK quits, either answer takes it down
    // and gives the keyboard back to the controller.
    Jorl::WidgetManager* manager = Jorl::gApp ? Jorl::gApp->mWidgetManager : nullptr;
    if (mExitDialog && !mExitDialog->mVisible && manager) {
        if (mExitDialog->mAnswerOk)
            Jorl::gApp->Shutdown();
        manager->RemoveWidget(mExitDialog);
        manager->SetFocus(Controller::GetInstance());
        delete mExitDialog;
        mExitDialog = nullptr;
    }
}

void MainMenu::HandleClick(int x, int y)
{
    for (ImageButton* button : mButtons) {
        if (button->mState != ImageButton::STATE_DISABLED && button->mState != ImageButton::STATE_HIDDEN &&
            button->Contains(x, y))
            button->mState = ImageButton::STATE_PRESSED;
    }
    // Acts for every button that is in the pressed state after the pass, using its index as its
    // ButtonId.
    for (size_t id = 0; id < mButtons.size(); ++id)
        if (mButtons[id]->mState == ImageButton::STATE_PRESSED)
            OnButton(int(id));
}

void MainMenu::MouseDown(int x, int y, int, int)
{
    // Clicks are ignored while the start fade runs, so a second Start press cannot reset its
    // timer.
    if (!mStartFadeRunning)
        HandleClick(x, y);
}

void MainMenu::MouseMove(int x, int y)
{
    for (ImageButton* button : mButtons)
        button->MouseMove(x, y);
}

// A pressed button ends hovered if the pointer is still on it, otherwise normal; buttons that are
// not pressed keep their state.
void MainMenu::MouseUpAt(int x, int y)
{
    for (ImageButton* button : mButtons)
        if (button->mState == ImageButton::STATE_PRESSED)
            button->mState = button->Contains(x, y) ? ImageButton::STATE_HOVERED : ImageButton::STATE_NORMAL;
}

void MainMenu::OnButton(int id)
{
    switch (id) {
    case BUTTON_START:
        // Update counts mStartTimer up from 0 and hands over once it passes mFadeTime, while Draw
        // darkens toward black.
        mStartFadeRunning = true;
        mStartTimer = 0.0f;
        // The level manager stands still until the game shows; the scene
        // then fades in from the full overlay.
        if (GameView* game = Controller::GetInstance()->mGameWidget)
            game->HoldSceneBehindFade();
        // The intro's pictures decode during the fade.
        Controller::GetInstance()->PrepareIntro();
        break;
    case BUTTON_OPTIONS:
        // Passes the buttons (0, 0), a point outside every button's place, before the options menu
        // covers the menu.
        MouseMove(0, 0);
        if (OptionsMenu* options = Controller::GetInstance()->mOptionsMenu)
            options->Show();
        break;
    case BUTTON_CREDITS:
        Controller::GetInstance()->ShowCredits();
        break;
    case BUTTON_QUIT:
        // The dialog is made only when there is a widget manager; Update watches it and takes it
        // down once it is hidden.
        if (Jorl::WidgetManager* manager = Jorl::gApp ? Jorl::gApp->mWidgetManager : nullptr) {
            mExitDialog = new ExitDlg();
            manager->AddWidget(mExitDialog);
        }
        break;
    case BUTTON_CHANGE_PLAYER:
        Controller::GetInstance()->ShowProfilesMenu();
        break;
    default:
        break;
    }
}

// The next Draw builds the sign again, so a changed profile name shows.
void MainMenu::InvalidatePlayerName()
{
    delete mPlayerNameImage;
    mPlayerNameImage = nullptr;
}

void MainMenu::BuildPlayerNameImage(Jorl::Graphics*)
{
    // The change-player button shows the same file: its picture copied word
    // for word spares this frame a second decoding.
    auto* picture = dynamic_cast<Jorl::MemoryImage*>(mButtons[BUTTON_CHANGE_PLAYER]->mNormalImage);
    // Only a MemoryImage gives pixels here; otherwise, or when it has none, the file is loaded
    // again.
    const uint32_t* pixels = picture ? picture->GetPixels() : nullptr;
    Jorl::Image* image = nullptr;
    if (pixels) {
        auto* copy = new Jorl::DDImage();
        copy->mFilePath = picture->mFilePath;
        copy->AssignPixels(pixels, picture->GetWidth(), picture->GetHeight(), true);
        image = copy;
    } else {
        image = Load("data/menu/change_player_n");
    }
    // Without a picture mPlayerNameImage stays null, and the next Draw tries again.
    if (!image)
        return;
    mPlayerNameImage = image;
    // Without the font the sign is kept blank, and it is not rebuilt until InvalidatePlayerName.
    if (!gMediumFont)
        return;
    // Writes into the sign picture itself, not onto the screen.
    Jorl::Graphics g(image);
    g.SetFont(gMediumFont);
    g.SetColor(Jorl::Color(70, 58, 68, 255));
    const std::wstring text = mNameTextBefore + ProfileManager::GetInstance()->GetCurrentProfileName() + mNameTextAfter;
    const int cx = image->GetWidth() / 2;
    // cy is the picture's middle moved down by the font's descent; the name line sits half a font
    // height above it and the change text half a height below.
    const int cy = gMediumFont->GetDescent() + image->GetHeight() / 2;
    const int h = gMediumFont->GetHeight();
    const int textWidth = g.StringWidth(text);
    // A long name is squeezed so that the whole first line is 200 pixels wide.
    const float s = textWidth > 200 ? 200.0f / float(textWidth) : 1.0f;
    // A 250-pixel line gives s = 0.8, and 200 or less keeps 1; the pivot is the line's centre, 20
    // pixels above its top.
    g.SetScale(s, s, float(cx), float(cy - h / 2 - 20));
    g.WriteString(text, cx, cy - h / 2, -1, 0);
    // The change text is drawn at three-quarter size about the picture's centre.
    g.SetScale(0.75f, 0.75f, float(cx), float(cy));
    g.WriteString(mChangeText, cx, cy + h / 2, -1, 0);
    g.SetScale(1.0f, 1.0f, 0.0f, 0.0f);
}

void MainMenu::DrawParticle(Jorl::Image* born, const MenuParticle& p, Jorl::Graphics* g, Jorl::Image* flying)
{
    Jorl::Image* picture = nullptr;
    int cels = 1;
    int cel = 0;
    // During birth the three cels are spread over the birth second: age 0.5 gives c = 0.5 and cel
    // 1, and min keeps c = 1 on cel 2.
    if (p.mAge <= p.mBirthAge) {
        if (!born)
            return;
        picture = born;
        cels = 3;
        const float c = std::clamp(p.mAge / p.mBirthAge, 0.0f, 1.0f);
        cel = std::min(int(c * 3.0f), 2);
    } else {
        if (!flying)
            return;
        picture = flying;
        cels = 7;
        // While flying, t = age / life runs the seven cels twice, once per half of the life: age
        // 3.0 gives t = 0.6, c = 0.2 and cel 1.
        const float t = p.mAge / p.mLife;
        const float c = std::clamp(t < 0.5f ? 2.0f * t : 2.0f * (t - 0.5f), 0.0f, 1.0f);
        cel = std::min(int(c * 7.0f), 6);
    }
    // The picture is a strip of equal cels side by side, and the drop is placed half an unscaled
    // cel around its point.
    const int w = picture->GetWidth() / cels;
    const int h = picture->GetHeight();
    Jorl::LazyTransform transform;
    transform.Scale(p.mScale, p.mScale);
    transform.Translate(p.mX - float(w) * 0.5f, p.mY - float(h) * 0.5f);
    g->DrawImagePartTransformedAtFloat(picture, transform, Jorl::Rect(cel * w, 0, w, h), 0.0f, 0.0f);
}

void MainMenu::Draw(Jorl::Graphics* g)
{
    const Jorl::Color white(255, 255, 255, 255);
    // Layers are painted back to front, so the order below decides what covers what.
    DrawIf(g, mBackground, 0, 0);
    if (gSmallFont && Jorl::gApp) {
        g->SetFont(gSmallFont);
        // The version, at a quarter alpha, goes in the bottom-left corner.
        g->SetColor(Jorl::Color(255, 255, 255, 64));
        g->DrawString(Jorl::StringToWString(Jorl::gApp->mProductVersion), 5, 763);
    }
    g->SetColor(white);
    DrawIf(g, mPictures[PIC_LOGO], 21, mLogoOffset + 4);
    g->SetDrawMode(Jorl::DRAWMODE_ADDITIVE);
    DrawIf(g, mPictures[PIC_LOGO_ADD], 33, 3);
    g->SetDrawMode(Jorl::DRAWMODE_NORMAL);

    for (const MenuParticle& p : mParticles)
        DrawParticle(mPictures[PIC_DROP_BORN], p, g, mPictures[PIC_DROP_FLY]);

    DrawIf(g, mBackgroundOver, 0, 0);

    g->SetColor(white);
    // Built lazily here, since it needs the font and the current profile; a null result is retried
    // on the next frame.
    if (!mPlayerNameImage)
        BuildPlayerNameImage(g);
    if (mPlayerNameImage) {
        Jorl::LazyTransform sign;
        sign.RotateRadians(0.31415f);
        sign.Translate(675.0f, 715.0f);
        // The sign follows the change-player button: red when hovered, dark red when pressed,
        // brown otherwise.
        const int state = mButtons[BUTTON_CHANGE_PLAYER]->mState;
        g->SetColor(state == ImageButton::STATE_HOVERED   ? Jorl::Color(176, 12, 0, 255)
                    : state == ImageButton::STATE_PRESSED ? Jorl::Color(103, 13, 6, 255)
                                                          : Jorl::Color(56, 31, 0, 255));
        g->SetTintImages(true);
        g->DrawImageTransformedAtFloat(mPlayerNameImage, sign, 0.0f, 0.0f);
    }

    // The pulsing lights and shadows.
    g->SetTintImages(true);
    // With tinting on, each picture takes the pulsing alpha of the colour set before it; light1
    // and light2 pulse apart.
    const Jorl::Color light1(255, 255, 255, mLightAlpha1);
    const Jorl::Color light2(255, 255, 255, mLightAlpha2);
    g->SetColor(light1);
    DrawIf(g, mPictures[PIC_SHADOW], 828, -1);
    g->SetDrawMode(Jorl::DRAWMODE_ADDITIVE);
    DrawIf(g, mPictures[PIC_RING_ADD], 242, 695);
    g->SetDrawMode(Jorl::DRAWMODE_NORMAL);
    g->SetColor(light2);
    DrawIf(g, mPictures[PIC_SHADOW1], 455, 629);
    DrawIf(g, mPictures[PIC_SHADOW3], 502, 428);
    DrawIf(g, mPictures[PIC_LIGHT], 408, 461);
    DrawIf(g, mPictures[PIC_LIGHT2], 513, 555);
    g->SetDrawMode(Jorl::DRAWMODE_ADDITIVE);
    DrawIf(g, mPictures[PIC_ADD2], 492, 351);
    g->SetColor(light1);
    DrawIf(g, mPictures[PIC_CHAIN_ADD], 724, 62);
    DrawIf(g, mPictures[PIC_SKULL_ADD], 692, 486);
    g->SetTintImages(false);
    g->SetDrawMode(Jorl::DRAWMODE_NORMAL);

    // Two fires from one strip, the second mirrored, smaller and slower.
    if (Jorl::Image* fire = mPictures[PIC_FIRE_ANIM]) {
        // The first fire advances 1600 animation units per clock unit and the second 1100, so the
        // second runs slower.
        g->DrawImageAnim(fire, 934, 163, int(mFireClock * 1600.0f));
        // The negative x scale mirrors the second fire, so its position is given in the scaled,
        // negated space.
        g->SetScale(-0.6f, 0.6f, 0.0f, 0.0f);
        g->DrawImageAnim(fire, -770, 640, int(mFireClock * 1100.0f));
        g->SetScale(1.0f, 1.0f, 0.0f, 0.0f);
    }

    g->SetDrawMode(Jorl::DRAWMODE_ADDITIVE);
    // Colour and tint are saved and restored around the two glows.
    const Jorl::Color savedColor = g->GetColor();
    const bool savedTint = g->GetTintImages();
    g->SetTintImages(true);
    g->SetColor(light1);
    DrawIf(g, mPictures[PIC_FIRE_ADD], 737, -1);
    g->SetColor(light2);
    DrawIf(g, mPictures[PIC_FIRE_ADD2], 400, 317);
    g->SetTintImages(savedTint);
    g->SetColor(savedColor);
    g->SetDrawMode(Jorl::DRAWMODE_NORMAL);

    DrawIf(g, mPictures[PIC_MIST], 295, 221);

    g->SetDrawMode(Jorl::DRAWMODE_ADDITIVE);
    // Lightning 0 and 1 share the third flash picture.
    if (mLightning[0]) {
        DrawIf(g, mPictures[PIC_LIGHTNING_ADD1], 261, 81);
        DrawIf(g, mPictures[PIC_LIGHTNING_ADD3], 41, 19);
    }
    if (mLightning[1]) {
        DrawIf(g, mPictures[PIC_LIGHTNING_ADD2], 191, 84);
        DrawIf(g, mPictures[PIC_LIGHTNING_ADD3], 41, 19);
    }
    if (mLightning[2])
        DrawIf(g, mPictures[PIC_LIGHTNING_ADD4], 332, 105);
    g->SetDrawMode(Jorl::DRAWMODE_NORMAL);

    for (ImageButton* button : mButtons)
        button->Draw(g, 1.0f);

    // Appear fade: black at alpha (1 - a) × 255 while a is in (0, 1], so a = 0.5 gives 127; once a
    // passes 1 nothing is drawn.
    const float a = mAppearTimer / mFadeTime;
    if (a > 0.0f && a <= 1.0f) {
        g->SetColor(Jorl::Color(0, 0, 0, int((1.0f - a) * 255.0f)));
        g->FillRect(0, 0, 1024, 768);
    }
    // Start fade: the idle timer of -1 gives b < 0 and no overlay. From 0 it darkens to full black
    // and holds there until Update hands over.
    const float b = std::min(mStartTimer / mFadeTime, 1.0f);
    if (b > 0.0f) {
        g->SetColor(Jorl::Color(0, 0, 0, int(b * 255.0f)));
        g->FillRect(0, 0, 1024, 768);
    }
}
