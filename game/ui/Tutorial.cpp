/*
 * Runs the numbered tutorial tips as a singleton. ShowTip takes a tip by name, copies its window,
 * arrow and hole placement from kTips and fetches its text. Update fades the window in and out,
 * and when a fade-out ends it starts the next tip in the chain. The mouse handlers pass presses in
 * the hole to the scene at the hole's centre and end tips by their ending kind. Draw dims the
 * screen, draws the window, its text image (rendered once per tip), the arrow and, for the first
 * question, the yes and no buttons. Save and Load keep the enabled flag, the tip name and the
 * previous tip.
 */
#include "game/ui/Tutorial.h"

#include "engine/app/AppBase.h"
#include "engine/display/DDImage.h"
#include "engine/font/ImageFont.h"
#include "engine/image/Graphics.h"
#include "engine/image/MemoryImage.h"
#include "engine/util/LazyTransform.h"
#include "engine/xml/XMLParser.h"
#include "engine/xml/XMLWriter.h"
#include "game/app/Fonts.h"
#include "game/app/TextTable.h"
#include "game/ui/BoxFrame.h"
#include "game/ui/Diary.h"
#include "game/ui/InterfacePanel.h"
#include "game/ui/OverlayStage.h"
#include "engine/util/Singleton.h"

#include <algorithm>
#include <cmath>

namespace {

// Dimming covers this fixed canvas whatever the application's size.
constexpr int kCanvasWidth = 1024;
constexpr int kCanvasHeight = 768;

// How a tip ends.
enum class Ending { Answer, PressInHole, AnyPress };

// A tip's placement in canvas pixels: the window's top-left corner, the arrow's position and angle
// in degrees, the hole's centre and size, and how the tip ends.
struct TipLayout {
    const wchar_t* name;
    int windowX, windowY;
    int arrowX, arrowY;
    float arrowAngle;
    int holeX, holeY, holeWidth, holeHeight; // -1 for none
    Ending ending;
};

// Half the window's width, used to centre the last two windows over x 449 and 509.
constexpr int kHalfWindow = Tutorial::kWindowWidth / 2;

// By tip number - 1. The first tip has no hole: a hole left from an earlier
// tip would dim around it and pass presses in it to the scene.
constexpr TipLayout kTips[15] = {
    {L"FIRST_QUESTION", 352, 200, -100, -100, 0, -1, -1, -1, -1, Ending::Answer},
    {L"BOOK_IN_THE_CAR", 280, 475, 650, 548, 0, 730, 548, 100, 100, Ending::PressInHole},
    {L"DIARY", 30, 450, 55, 650, -90, 55, 710, 120, 120, Ending::PressInHole},
    {L"CITY_SIGN", 130, 330, 500, 410, 0, 600, 410, 130, 130, Ending::PressInHole},
    {L"ITEMS_LIST", 352, 470, 512, 670, -90, -1, -1, -1, -1, Ending::AnyPress},
    {L"BLUE_ITEM", 100, 480, 260, 680, -90, -1, -1, -1, -1, Ending::AnyPress},
    {L"YELLOW_ITEM", 610, 480, 770, 680, -90, -1, -1, -1, -1, Ending::AnyPress},
    {L"EYE_IN_THE_BOTTLE", 435, 365, 385, 445, 180, -1, -1, -1, -1, Ending::AnyPress},
    {L"HAMMER", 305, 438, 255, 518, 180, 204, 518, 190, 190, Ending::PressInHole},
    {L"EYE_ON_THE_SURFACE", 494, 378, 444, 458, 180, 358, 458, 80, 80, Ending::PressInHole},
    {L"HINT", 670, 410, 960, 620, -90, -1, -1, -1, -1, Ending::AnyPress},
    {L"INV_ITEM", 90, 440, 250, 640, -90, 250, 724, 100, 100, Ending::PressInHole},
    {L"INV_ITEM_AFTER_SCENE", 90, 440, 250, 640, -90, -1, -1, -1, -1, Ending::AnyPress},
    {L"NAVIGATION_AREA", 449 - kHalfWindow, 60, 449, 260, -90, -1, -1, -1, -1, Ending::AnyPress},
    {L"MGGORGON_SKIP", 509 - kHalfWindow, 360, 509, 560, -90, -1, -1, -1, -1, Ending::AnyPress},
};

// Gives null for TIP_NONE or any number outside 1..15, which LayOutTip and MouseDown both check.
const TipLayout* LayoutOf(int tip) { return tip >= 1 && tip <= 15 ? &kTips[tip - 1] : nullptr; }

// The tip a tip leads to once it has faded out; empty for none.
const wchar_t* ChainedTip(int tip)
{
    // The chains run items list, blue item, yellow item, eye in the bottle, hammer; and inventory
    // item after scene, navigation area.
    switch (tip) {
    case Tutorial::TIP_ITEMS_LIST: return L"BLUE_ITEM";
    case Tutorial::TIP_BLUE_ITEM: return L"YELLOW_ITEM";
    case Tutorial::TIP_YELLOW_ITEM: return L"EYE_IN_THE_BOTTLE";
    case Tutorial::TIP_EYE_IN_THE_BOTTLE: return L"HAMMER";
    case Tutorial::TIP_INV_ITEM_AFTER_SCENE: return L"NAVIGATION_AREA";
    default: return L"";
    }
}

// Example: a fade alpha of 0.5 with a scale of 128 gives 64.
int AlphaByte(float alpha, float scale) { return int(alpha * scale); }

// Without an application no picture loads, and each drawing step checks for null.
Jorl::DDImage* LoadPicture(const char* path) { return Jorl::gApp ? Jorl::gApp->GetImage(path, true) : nullptr; }

int WidthOf(const Jorl::DDImage* image) { return image ? image->GetWidth() : 0; }

} // namespace

Tutorial* Tutorial::GetInstance() { return Jorl::Singleton<Tutorial>::Get(); }

void Tutorial::DeleteInstance() { Jorl::Singleton<Tutorial>::Delete(); }

Tutorial::Tutorial()
{
    // Tip n is kTips[n - 1], so the names map to numbers in table order.
    for (int tip = 1; tip <= 15; ++tip)
        mTipNames[kTips[tip - 1].name] = tip;
    // The pictures are held by unique_ptr members and freed with the tutorial.
    mEdgeH.reset(LoadPicture("data/border/tile_h"));
    mEdgeV.reset(LoadPicture("data/border/tile_v"));
    mCorner.reset(LoadPicture("data/border/mg/corner"));
    mHoleImage.reset(LoadPicture("data/interface/hole"));
    mArrowImage.reset(LoadPicture("data/interface/tutorial_arrow"));
    mYesImages[0].reset(LoadPicture("data/interface/yes_n"));
    mYesImages[1].reset(LoadPicture("data/interface/yes_a"));
    mYesImages[2].reset(LoadPicture("data/interface/yes_p"));
    mNoImages[0].reset(LoadPicture("data/interface/no_n"));
    mNoImages[1].reset(LoadPicture("data/interface/no_a"));
    mNoImages[2].reset(LoadPicture("data/interface/no_p"));
}

Tutorial::~Tutorial()
{
    Jorl::Singleton<Tutorial>::Forget(this);
}

void Tutorial::Reset()
{
    // Layout fields and mAlpha are left as they are; the next Update sets the alpha to 0 because
    // the window is hidden.
    mEnabled = false;
    mWindowState = WINDOW_HIDDEN;
    mTip = TIP_NONE;
    mPrevTip = TIP_NONE;
    mTipName.clear();
}

void Tutorial::ShowTip(const std::wstring& name)
{
    // Dropping the cached text makes Draw render the new tip's text on its next frame.
    mTextImage.reset();
    // The previous tip is taken even when the name is unknown.
    mPrevTip = mTip;
    auto found = mTipNames.find(name);
    // An unknown name leaves the tip, clock and state unchanged, but the layout and texts are
    // still refreshed for the current tip.
    if (found != mTipNames.end()) {
        mTipName = name;
        mClock = 0;
        mTip = found->second;
        mWindowState = WINDOW_FADING_IN;
    }
    LayOutTip();
    if (gTextTable) {
        const std::wstring key = mTip != TIP_NONE ? L"TUTORIAL_" + mTipName : std::wstring();
        mText = GetText(key);
        // The to-do key is the tip's key plus "_TODO", for example TUTORIAL_HINT_TODO.
        mTodoText = GetText(key.empty() ? key : key + L"_TODO");
    }
}

void Tutorial::LayOutTip()
{
    const TipLayout* layout = LayoutOf(mTip);
    if (!layout)
        return;
    mWindowX = layout->windowX;
    mWindowY = layout->windowY;
    mArrowX = layout->arrowX;
    mArrowY = layout->arrowY;
    mArrowAngle = layout->arrowAngle;
    mHoleX = layout->holeX;
    mHoleY = layout->holeY;
    mHoleWidth = layout->holeWidth;
    mHoleHeight = layout->holeHeight;
    switch (mTip) {
    case TIP_FIRST_QUESTION: {
        // Without its picture a button's half width is left out.
        mYesX = mWindowWidth / 2 - 60 - WidthOf(mYesImages[0].get()) / 2;
        mNoX = mWindowWidth / 2 + 60 - WidthOf(mNoImages[0].get()) / 2;
        mYesY = mNoY = mWindowHeight - mWindowHeight / 3;
        break;
    }
    // These side effects run on every layout of the tip, including one made by Load.
    case TIP_DIARY: Diary::GetInstance()->UnlockPage(1); break;
    case TIP_HINT: InterfacePanel::GetInstance()->mHintCharge = 0.99f; break;
    default: break;
    }
}

void Tutorial::Update()
{
    // The clock advances 0.01 per update and is reset at each state change, so it times only the
    // current fade.
    mClock += 0.01f;
    switch (mWindowState) {
    case WINDOW_HIDDEN: mAlpha = 0; break;
    case WINDOW_SHOWN: mAlpha = 1; break;
    case WINDOW_FADING_IN:
        mAlpha = mClock / mFadeTime;
        if (mAlpha > 1) {
            mAlpha = 1;
            mWindowState = WINDOW_SHOWN;
            mClock = 0;
        }
        break;
    case WINDOW_FADING_OUT:
        mAlpha = 1 - mClock / mFadeTime;
        // The fade-out has finished: the tip is cleared, then the next one, if any, is chosen from
        // the tip that ended.
        if (mAlpha < 0) {
            mAlpha = 0;
            mTipName.clear();
            mClock = 0;
            const int ended = mTip;
            mPrevTip = mTip;
            mTip = TIP_NONE;
            mWindowState = WINDOW_HIDDEN;
            // Only a yes on the first question leads on, the Gorgon skip tip turns the tutorial
            // off, and chained tips follow whatever mEnabled holds.
            if (ended == TIP_FIRST_QUESTION && mEnabled)
                ShowTip(L"BOOK_IN_THE_CAR");
            else if (ended == TIP_MGGORGON_SKIP)
                mEnabled = false;
            else if (const std::wstring next = ChainedTip(ended); !next.empty())
                ShowTip(next);
        }
        break;
    default: break;
    }
    // While an inventory tip fades in or shows, every update repeats these panel calls.
    if ((mTip == TIP_INV_ITEM || mTip == TIP_INV_ITEM_AFTER_SCENE) &&
        (mWindowState == WINDOW_FADING_IN || mWindowState == WINDOW_SHOWN)) {
        InterfacePanel* panel = InterfacePanel::GetInstance();
        panel->OnButton(0, true);
        panel->Raise();
    }
}

bool Tutorial::IsInsideHole(int x, int y) const
{
    // The hole counts as a circle with a radius of half its smaller side around its centre. With
    // no hole, -1 / 2 truncates to 0, so only the point (-1, -1) is inside, which is off the
    // canvas.
    const float radius = float(std::min(mHoleWidth / 2, mHoleHeight / 2));
    const float dx = float(x) - float(mHoleX), dy = float(y) - float(mHoleY);
    return std::sqrt(dx * dx + dy * dy) <= radius;
}

void Tutorial::MouseMove(int x, int y)
{
    if (mTip == TIP_FIRST_QUESTION) {
        // Button bounds are tested relative to the window and are strict, so edge pixels miss.
        const int rx = x - mWindowX, ry = y - mWindowY;
        auto over = [&](const Jorl::DDImage* image, int left, int top) {
            return image && left < rx && rx < left + image->GetWidth() && top < ry && ry < top + image->GetHeight();
        };
        mYesOver = over(mYesImages[0].get(), mYesX, mYesY);
        mNoOver = over(mNoImages[0].get(), mNoX, mNoY);
    }
    // The scene sees the pointer at the hole's centre, wherever in it.
    if (IsInsideHole(x, y)) {
        if (OverlayStage* stage = OverlayStage::Get())
            stage->ScenePointerMove(mHoleX, mHoleY);
    }
}

void Tutorial::StartFadeOut()
{
    mWindowState = WINDOW_FADING_OUT;
    mClock = 0;
}

void Tutorial::MouseDown(int x, int y, bool right)
{
    OverlayStage* stage = OverlayStage::Get();
    if (mTip == TIP_FIRST_QUESTION) {
        if (mYesOver)
            mYesPressed = true;
        if (mNoOver) {
            mNoPressed = true;
            if (stage)
                stage->SetObjectState(L"click", L"Active");
        }
    }
    const TipLayout* layout = LayoutOf(mTip);
    // An AnyPress tip fades only once fully shown, so presses during its fade-in do nothing.
    if (mWindowState == WINDOW_SHOWN && layout && layout->ending == Ending::AnyPress)
        StartFadeOut();
    // A press in the hole ends the tip even when the scene is not settled and the press is not
    // passed on.
    if (IsInsideHole(x, y) && mWindowState == WINDOW_SHOWN) {
        if (stage && stage->IsSceneSettled())
            stage->ScenePress(mHoleX, mHoleY, right);
        StartFadeOut();
    }
}

void Tutorial::MouseUp(int x, int y)
{
    OverlayStage* stage = OverlayStage::Get();
    // The press decides: a release ends the question even if the pointer has left the button
    // since.
    if (mTip == TIP_FIRST_QUESTION) {
        if (mYesPressed) {
            mEnabled = true;
            StartFadeOut();
            mYesPressed = false;
        } else if (mNoPressed) {
            mNoPressed = false;
            mEnabled = false;
            StartFadeOut();
            if (stage) {
                stage->SetObjectState(L"wallmist", L"FadeOut");
                stage->SetObjectState(L"GoTo_L02", L"Active");
            }
        } else {
            // A release with neither button pressed only refreshes the hover flags.
            mYesPressed = false;
            MouseMove(x, y);
        }
    }
    // The release is passed on only when it lands in the hole, so a press that leaves the hole
    // reaches the scene without its release.
    if (IsInsideHole(x, y) && stage && stage->IsSceneSettled())
        stage->SceneRelease(mHoleX, mHoleY);
}

void Tutorial::Draw(Jorl::Graphics* g)
{
    if (!g)
        return;
    // Dimming reaches at most half black, alpha 128, at full fade.
    const Jorl::Color dim(0, 0, 0, AlphaByte(mAlpha, 128.0f));
    const int w = mHoleWidth, h = mHoleHeight;

    // Dimming: the whole canvas for the question, around the hole for a
    // tip with one, else only under the window.
    if (w < 0 && h < 0 && mArrowX < 0 && mArrowY < 0) {
        g->SetColor(dim);
        g->FillRect(0, 0, kCanvasWidth, kCanvasHeight);
    }
    // The hole picture is drawn tinted with the dim colour, and four rectangles dim the rest:
    // full-height columns left and right of the hole's box, then strips above and below it.
    // Example: a hole at 730, 548 sized 100 gives a left column 680 wide, a right column from 780
    // that is 244 wide, a top strip 498 high and a bottom strip from 598 that is 170 high.
    if (mHoleImage && w > 0) {
        Jorl::LazyTransform transform;
        transform.Scale(float(w) / float(mHoleImage->GetWidth()), float(h) / float(mHoleImage->GetHeight()));
        transform.Translate(float(mHoleX), float(mHoleY));
        g->SetColor(dim);
        g->SetTintImages(true);
        g->DrawImageTransformed(mHoleImage.get(), transform, 0, 0);
        g->SetTintImages(false);
        g->FillRect(0, 0, mHoleX - w / 2, kCanvasHeight);
        g->FillRect(mHoleX + w / 2, 0, kCanvasWidth - w / 2 - mHoleX, kCanvasHeight);
        g->FillRect(mHoleX - w / 2, 0, w, mHoleY - h / 2);
        g->FillRect(mHoleX - w / 2, mHoleY + h / 2, w, kCanvasHeight - h / 2 - mHoleY);
    }
    // A tip with no hole dims only under its window; the first question is left out because the
    // whole-canvas dim already covers it.
    if (w < 0 && h < 0 && mTip != TIP_FIRST_QUESTION) {
        g->SetColor(dim);
        g->FillRect(mWindowX, mWindowY, mWindowWidth, mWindowHeight);
    }

    // The window's dark blue backing reaches about half opacity, 127.5 scaled.
    g->SetColor(Jorl::Color(7, 15, 50, AlphaByte(mAlpha, 127.5f)));
    g->FillRect(mWindowX, mWindowY, mWindowWidth, mWindowHeight);

    const Jorl::Color white(255, 255, 255, AlphaByte(mAlpha, 255.0f));
    g->SetTintImages(true);
    g->SetColor(white);
    DrawFrame(g);

    if (gSmallFont) {
        // The text image is tinted with the fading white, so the text fades with the window.
        if (mTextImage) {
            g->SetColor(white);
            g->DrawImage(mTextImage.get(), mWindowX, mWindowY);
        } else {
            // Laid out once; it shows from the next frame on.
            RenderText();
        }
    }

    if (mArrowImage) {
        Jorl::LazyTransform transform;
        transform.RotateDegrees(mArrowAngle);
        transform.Translate(float(mArrowX), float(mArrowY));
        g->SetColor(white);
        g->DrawImageTransformed(mArrowImage.get(), transform, 0, 0);
    }

    if (mTip == TIP_FIRST_QUESTION) {
        // The picture index is 2 when pressed, 1 when hovered, else 0; pressed wins over hover.
        auto pick = [](const std::unique_ptr<Jorl::DDImage>* images, bool pressed, bool over) {
            return images[pressed ? 2 : over ? 1 : 0].get();
        };
        g->SetColor(white);
        if (Jorl::DDImage* yes = pick(mYesImages, mYesPressed, mYesOver))
            g->DrawImage(yes, mWindowX + mYesX, mWindowY + mYesY);
        if (Jorl::DDImage* no = pick(mNoImages, mNoPressed, mNoOver))
            g->DrawImage(no, mWindowX + mNoX, mWindowY + mNoY);
    }
    g->SetTintImages(false);
}

void Tutorial::DrawFrame(Jorl::Graphics* g)
{
    DrawBoxFrame(g, mWindowX, mWindowY, mWindowWidth, mWindowHeight, mCorner.get(), mEdgeH.get(), mEdgeV.get());
}

void Tutorial::RenderText()
{
    const int W = mWindowWidth, H = mWindowHeight;
    // For the first question the bottom third of the window is kept free for the buttons.
    const int R = mTip == TIP_FIRST_QUESTION ? H / 3 : 0;
    constexpr int kCentre = 0;
    auto image = std::make_unique<Jorl::MemoryImage>();
    image->CreateEmpty(W, H);
    {
        Jorl::Graphics g(image.get());
        g.SetFont(gSmallFont);
        const int boxWidth = W - 40, boxHeight = H - R - 40;
        // This first pass is fully transparent and only gets the wrapped height T.
        g.SetColor(Jorl::Color(0, 0, 0, 0));
        const int T = g.WriteWordWrapped(Jorl::Rect(20, 20, boxWidth, boxHeight), mText, -1, kCentre);
        // The text is centred in the space above the reserved band. Example: H 300, R 100 and T 60
        // give 150 - 50 - 30 = 70.
        const int textY = H / 2 - R / 2 - T / 2;
        g.SetColor(Jorl::Color(0, 0, 0, 255));
        // A black copy 2 pixels lower acts as a shadow under the light-blue text.
        g.WriteWordWrapped(Jorl::Rect(20, textY + 2, boxWidth, boxHeight), mText, -1, kCentre);
        g.SetColor(Jorl::Color(163, 221, 255, 255));
        g.WriteWordWrapped(Jorl::Rect(20, textY, boxWidth, boxHeight), mText, -1, kCentre);
        // The yellow item's second string is written over the same box in yellow.
        if (mTip == TIP_YELLOW_ITEM) {
            g.SetColor(Jorl::Color(255, 212, 96, 255));
            g.WriteWordWrapped(Jorl::Rect(20, textY, boxWidth, boxHeight), GetText(L"TUTORIAL_YELLOW_ITEM_STR2"), -1,
                               kCentre);
        }

        // The to-do line, smaller, about the middle of the window's foot.
        constexpr float kTodoScale = 0.7f;
        // The to-do line is drawn at 0.7 scale about the point (W / 2, H - 12).
        g.SetScale(kTodoScale, kTodoScale, float(W / 2), float(H - 12));
        const float A = float(W - 40) / kTodoScale;
        const int todoX = int(20.0f - (A - float(W - 40)) / 2.0f);
        const int todoWidth = int(A);
        g.SetColor(Jorl::Color(0, 0, 0, 0));
        const int D = g.WriteWordWrapped(Jorl::Rect(todoX, H - 22, todoWidth, 20), mTodoText, -1, kCentre);
        // The line is centred vertically on H - 12, the scale's origin.
        const int todoY = H - 22 + 10 - D / 2;
        g.SetColor(Jorl::Color(0, 0, 0, 192));
        g.WriteWordWrapped(Jorl::Rect(todoX, todoY + 2, todoWidth, 20), mTodoText, -1, kCentre);
        g.SetColor(Jorl::Color(166, 185, 166, 192));
        g.WriteWordWrapped(Jorl::Rect(todoX, todoY, todoWidth, 20), mTodoText, -1, kCentre);
        // The scale is reset before the Graphics goes out of scope.
        g.SetScale(1, 1, 0, 0);
    }
    // The text image takes ownership here; Draw uses it from the next frame until ShowTip drops
    // it.
    mTextImage = std::move(image);
}

void Tutorial::Save(Jorl::XMLWriter& writer) const
{
    // A disabled tutorial is saved only while the first question is current, so a declined or
    // finished tutorial writes nothing.
    if (!mEnabled && mTip != TIP_FIRST_QUESTION)
        return;
    // The tip is saved by name, escaped for XML, and the previous tip by number.
    writer.Write("<tutorial enabled=\"" + std::string(mEnabled ? "true" : "false") + "\" tip_name=\"" +
                 Jorl::XMLEscape(mTipName) + "\" prev_tip=\"" + std::to_string(mPrevTip) + "\" />\n\n");
}

void Tutorial::Load(const Jorl::XMLToken& start)
{
    mPrevTip = Jorl::AttributeInt(start, L"prev_tip");
    mEnabled = Jorl::AttributeText(start, L"enabled") == L"true";
    const std::wstring name = Jorl::AttributeText(start, L"tip_name");
    // An enabled tutorial resumes any named tip; a disabled one resumes only the first question.
    // An empty or unknown name shows nothing new.
    if (mEnabled ? !name.empty() : name == L"FIRST_QUESTION")
        ShowTip(name);
}
