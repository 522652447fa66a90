/*
 * Runs the bottom interface panel as a singleton: its pictures, eight buttons, sliding motion,
 * inventory and clues tabs, hint recharge with its smoke, and the diary's flashing sparks. Update
 * is one tick; every timer advances 0.01 per call, and the slide moves mY between mLoweredY and
 * mRaisedY while PlaceSlidingButtons keeps the tabs and arrows attached. Raise and Lower only
 * switch mSlideState and remap mSlideTimer, and the mouse handlers call them. All input is ignored
 * in the panel-free ending scenes and while the diary or guide is up. mTabMode decides which
 * buttons take the pointer and are drawn; TakesPointer and DrawButtons apply the same rules.
 */
#include "game/ui/InterfacePanel.h"

#include "engine/app/AppBase.h"
#include "engine/display/DDImage.h"
#include "engine/image/Graphics.h"
#include "engine/util/LazyTransform.h"
#include "engine/util/MersenneTwister.h"
#include "game/audio/SoundBank.h"
#include "game/ui/Controller.h"
#include "game/ui/Cursors.h"
#include "game/ui/Diary.h"
#include "game/ui/GameMenu.h"
#include "game/ui/Guide.h"
#include "game/ui/ImageButton.h"
#include "game/ui/Inventory.h"
#include "game/ui/OverlayStage.h"
#include "engine/util/Singleton.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Indexed by the picture enum; an entry can be null, and every use checks it.
constexpr const char* kPictures[InterfacePanel::PICTURE_COUNT] = {
    "data/interface/panel",     "data/interface/tools_big_n", "data/interface/tools_big_a",
    "data/interface/left",      "data/interface/jar_b",       "data/interface/jar_t",
    "data/interface/jar_shadow", "data/interface/right_b",    "data/interface/right_t",
    "data/interface/wheel_t",   "data/interface/wheel_lb",    "data/interface/wheel_rb",
    "data/interface/wheel_shadow", "data/interface/smoke",
};

// state is the state the button starts in.
struct ButtonPlace {
    const wchar_t* base;
    int width, height;
    int state;
};

// By button index; the places of the tabs and arrows follow the slide.
constexpr ButtonPlace kButtons[InterfacePanel::BUTTON_COUNT] = {
    {L"data/interface/tools", 100, 25, ImageButton::STATE_SELECTED},
    {L"data/interface/clues", 100, 25, ImageButton::STATE_NORMAL},
    {L"data/interface/menu", 105, 31, ImageButton::STATE_NORMAL},
    {L"data/interface/diary", 140, 91, ImageButton::STATE_NORMAL},
    {L"data/interface/hint", 105, 159, ImageButton::STATE_DISABLED},
    {L"data/interface/mghelp", 105, 159, ImageButton::STATE_NORMAL},
    {L"data/interface/l_scroll", 40, 65, ImageButton::STATE_NORMAL},
    {L"data/interface/r_scroll", 40, 65, ImageButton::STATE_NORMAL},
};

// The panel picture hangs this far above the panel's top edge.
constexpr int kPictureLift = 55;
// Inventory slots shown at once, used by the scroll-arrow tests.
constexpr int kVisibleSlots = 8;
// Full charge from empty takes 1 / kHintStep = 4500 ticks.
constexpr float kHintStep = 0.00022222221f;

// The endings show no panel.
constexpr const wchar_t* kPanelFreeScenes[] = {L"LFin", L"LGoodCity", L"LCredits"};

// Null when there is no app.
Jorl::DDImage* LoadPicture(const char* path) { return Jorl::gApp ? Jorl::gApp->GetImage(path, true) : nullptr; }

} // namespace

InterfacePanel* InterfacePanel::GetInstance() { return Jorl::Singleton<InterfacePanel>::Get(); }

void InterfacePanel::DeleteInstance() { Jorl::Singleton<InterfacePanel>::Delete(); }

InterfacePanel::InterfacePanel()
{
    for (const char* path : kPictures)
        mImages.emplace_back(LoadPicture(path));
    mSidePiece.reset(LoadPicture("data/interface/rightside_for_help"));
    mSparkImage.reset(LoadPicture("data/fx/lightblue"));

    const ButtonPlace* place = kButtons;
    for (int i = 0; i < BUTTON_COUNT; ++i, ++place) {
        auto button = std::make_unique<ImageButton>();
        button->mWidth = place->width;
        button->mHeight = place->height;
        button->mState = place->state;
        button->LoadImages(place->base);
        mButtons.push_back(std::move(button));
    }
    mButtons[BUTTON_MENU]->mX = 6;
    mButtons[BUTTON_MENU]->mY = 738;
    mButtons[BUTTON_DIARY]->mX = -13;
    mButtons[BUTTON_DIARY]->mY = 670;
    // Hint and help share one place; DrawButtons draws only one of them, help during a mini-game.
    for (int i : {BUTTON_HINT, BUTTON_HELP}) {
        mButtons[size_t(i)]->mX = 910;
        mButtons[size_t(i)]->mY = 669;
    }
    // The sliding buttons depend on mX, mY and mWidth, so they are placed here and again on every
    // slide step.
    PlaceSlidingButtons();
}

InterfacePanel::~InterfacePanel()
{
    Jorl::Singleton<InterfacePanel>::Forget(this);
}

// Places the arrows and tabs relative to the panel's top-left; the two 100-wide tabs meet at the
// centre, 20 px above the top edge. Example: mX = 0 and mWidth = 1024 put the tools tab at 412 and
// the clues tab at 512.
void InterfacePanel::PlaceSlidingButtons()
{
    ImageButton& first = *mButtons[BUTTON_SCROLL_FIRST];
    first.mX = mX + 38;
    first.mY = mY + 23;
    ImageButton& last = *mButtons[BUTTON_SCROLL_LAST];
    last.mX = mX + mWidth - 77;
    last.mY = mY + 23;
    ImageButton& tools = *mButtons[BUTTON_INVENTORY_TAB];
    tools.mX = mX + mWidth / 2 - 100;
    tools.mY = mY - 20;
    ImageButton& clues = *mButtons[BUTTON_CLUES_TAB];
    clues.mX = mX + mWidth / 2;
    clues.mY = mY - 20;
}

bool InterfacePanel::IsHiddenForLevel() const
{
    OverlayStage* stage = OverlayStage::Get();
    if (!stage)
        return false;
    const std::wstring name = stage->GetSceneName();
    // Exact, case-sensitive match of the scene name.
    return std::any_of(std::begin(kPanelFreeScenes), std::end(kPanelFreeScenes),
                       [&](const wchar_t* hidden) { return name == hidden; });
}

bool InterfacePanel::IsMiniGameOpen() const
{
    OverlayStage* stage = OverlayStage::Get();
    return stage && stage->IsMiniGameOpen();
}

bool InterfacePanel::OverlayUp()
{
    // Uses the same alpha threshold as Guide::IsVisible; GetInstance builds the guide, reading its
    // file, on first use.
    return Diary::GetInstance()->mState != Diary::STATE_CLOSED || Guide::GetInstance()->mAlpha > 0.01f;
}

void InterfacePanel::SetButtonState(int index, int state)
{
    if (index >= 0 && index < BUTTON_COUNT)
        mButtons[size_t(index)]->mState = state;
}

void InterfacePanel::Update()
{
    if (IsHiddenForLevel())
        return;
    mSlideTimer += 0.01f;

    // The flash runs from 0 to 7.75, that is 775 ticks, then turns off at -1.
    if (mDiaryFlash >= 0) {
        mDiaryFlash += 0.01f;
        if (mDiaryFlash > 7.75f)
            mDiaryFlash = -1.0f;
    }
    // A spark is added about every 26 ticks while the flash runs; each lives 180 ticks, rising by
    // mSpeed per tick, and sparks already made still finish after the flash ends.
    if (mDiaryFlash >= 0) {
        mSparkTimer += 0.01f;
        if (mSparkTimer > 0.25f) {
            Spark spark;
            spark.mSpeed = 0.4f + Jorl::RandomFloat(0.2f);
            spark.mX = float(11 + Jorl::RandomInt(90));
            spark.mY = float(696 + Jorl::RandomInt(40));
            spark.mLife = 1.8f;
            mSparks.push_back(spark);
            mSparkTimer = 0;
        }
    }
    for (Spark& spark : mSparks) {
        spark.mY -= spark.mSpeed;
        spark.mLife -= 0.01f;
    }
    std::erase_if(mSparks, [](const Spark& spark) { return spark.mLife < 0; });

    // Charging stops once it reaches 1; the sound plays and the button is enabled only when the
    // button is not already normal.
    if (mHintCharge < 1.0f) {
        mHintCharge += kHintStep;
        ImageButton& hint = *mButtons[BUTTON_HINT];
        if (mHintCharge >= 1.0f && hint.mState != ImageButton::STATE_NORMAL) {
            SoundBank::GetInstance()->PlaySound(L"hint_filled");
            hint.mState = ImageButton::STATE_NORMAL;
        }
    }

    for (SmokePuff& puff : mSmoke)
        puff.mAge += 0.01f;
    std::erase_if(mSmoke, [](const SmokePuff& puff) { return puff.mAge > puff.mLifetime; });
    // The puff target grows with charge, from 30 when empty to 300 when full; at most one puff is
    // added per tick, 5 to 33 px from (966, 715).
    if (mSmoke.size() < size_t(int(mHintCharge * 270.0f + 30.0f))) {
        const float angle = Jorl::RandomFloat(6.283f);
        const float radius = Jorl::RandomFloat(1.0f) * 28.0f + 5.0f;
        SmokePuff puff;
        puff.mX = std::sin(angle) * radius + 966.0f;
        puff.mY = std::cos(angle) * radius + 715.0f;
        puff.mAge = 0;
        puff.mLifetime = Jorl::RandomFloat(4.5f) + 2.0f;
        mSmoke.push_back(puff);
    }

    // Example: with mRaiseTime 0.5, a timer of 0.25 gives t = 0.5, halfway between the lowered and
    // raised y.
    if (mSlideState == SLIDE_RAISING) {
        float t = mSlideTimer / mRaiseTime;
        if (t > 1.0f) {
            mSlideState = SLIDE_RAISED;
            t = 1.0f;
        }
        mY = mLoweredY + (mRaisedY - mLoweredY) * t;
        PlaceSlidingButtons();
    } else if (mSlideState == SLIDE_LOWERING) {
        float t = mSlideTimer / mLowerTime;
        if (t > 1.0f) {
            t = 1.0f;
            // Without tabs the panel rests lowered.
            if (mTabMode == TABS_NONE) {
                mSlideState = SLIDE_LOWERED;
            } else {
                // With tabs the panel rests up, on the clues tab.
                mSlideTimer = 0;
                // The timer is reset so the new raise starts from the lowered y.
                mSlideState = SLIDE_RAISING;
                OnButton(BUTTON_CLUES_TAB, true);
            }
        }
        mY = mRaisedY + (mLoweredY - mRaisedY) * t;
        PlaceSlidingButtons();
    }
}

void InterfacePanel::Raise()
{
    // Raising is blocked while the diary or guide is up; lowering is not.
    if (OverlayUp())
        return;
    if (mSlideState == SLIDE_LOWERED) {
        SoundBank::GetInstance()->PlaySound(L"iface_panel_up");
        mSlideTimer = 0;
        mSlideState = SLIDE_RAISING;
        // The arrows are refreshed only when a raise starts from fully lowered.
        UpdateScrollButtons();
    } else if (mSlideState == SLIDE_LOWERING) {
        // The remap keeps y unchanged: with mLowerTime 0.5 and mRaiseTime 0.3, a lowering timer of
        // 0.2 (t = 0.4) becomes a raise timer of 0.18 (t = 0.6), the same point.
        SoundBank::GetInstance()->PlaySound(L"iface_panel_up");
        mSlideState = SLIDE_RAISING;
        // Back up from where it is.
        mSlideTimer = (1.0f - mSlideTimer / mLowerTime) * mRaiseTime;
    }
}

void InterfacePanel::Lower()
{
    if (mSlideState == SLIDE_RAISING) {
        SoundBank::GetInstance()->PlaySound(L"iface_panel_down");
        // The same remap in the other direction keeps y continuous.
        mSlideTimer = (1.0f - mSlideTimer / mRaiseTime) * mLowerTime;
        mSlideState = SLIDE_LOWERING;
    } else if (mSlideState == SLIDE_RAISED) {
        SoundBank::GetInstance()->PlaySound(L"iface_panel_down");
        mSlideTimer = 0;
        mSlideState = SLIDE_LOWERING;
    }
}

void InterfacePanel::ShowInventory()
{
    // Switches tabs only from the clues tab, silently, and then raises.
    OnButton(BUTTON_INVENTORY_TAB, true);
    Raise();
}

// The scroll offset is zero or below: 0 shows the first slot, and each step below it shifts one
// slot. The first arrow is enabled only below 0; the last arrow is disabled once offset + count is
// at most 8. Example: 10 items at offset 0 give 10, so it is enabled; at offset -2 they give 8, so
// it is disabled. A pressed arrow keeps its state so the press is not cut off.
void InterfacePanel::UpdateScrollButtons()
{
    ImageButton& first = *mButtons[BUTTON_SCROLL_FIRST];
    ImageButton& last = *mButtons[BUTTON_SCROLL_LAST];
    // The clues tab hides the arrows; choosing the inventory tab brings
    // them back through here.
    if (mTabMode == TAB_CLUES) {
        first.mState = last.mState = ImageButton::STATE_DISABLED;
        return;
    }
    Inventory* inventory = Inventory::GetInstance();
    const int offset = inventory->GetScrollOffset();
    if (offset + inventory->GetSlotCount() < kVisibleSlots + 1)
        last.mState = ImageButton::STATE_DISABLED;
    else if (last.mState != ImageButton::STATE_PRESSED)
        last.mState = ImageButton::STATE_NORMAL;
    if (offset < 0) {
        if (first.mState != ImageButton::STATE_PRESSED)
            first.mState = ImageButton::STATE_NORMAL;
    } else {
        first.mState = ImageButton::STATE_DISABLED;
    }
}

void InterfacePanel::ShowGameMenu()
{
    // Without a controller nothing opens.
    if (!Controller::HasInstance())
        return;
    Controller* controller = Controller::GetInstance();
    if (controller->mGameMenu)
        controller->mGameMenu->Show();
}

void InterfacePanel::UseHint()
{
    // The charge is not changed here.
    if (mHintCharge <= 0.99f)
        return;
    if (OverlayStage* stage = OverlayStage::Get())
        stage->UseHint();
}

void InterfacePanel::OnButton(int index, bool silent)
{
    SoundBank* sounds = SoundBank::GetInstance();
    switch (index) {
    case BUTTON_INVENTORY_TAB:
        // Only the clues tab switches to inventory, so without tabs this does nothing.
        if (mTabMode != TAB_CLUES)
            break;
        if (!silent)
            sounds->PlaySound(L"iface_tools_clues_change");
        mTabMode = TAB_INVENTORY;
        // Setting normal first clears any leftover pressed state, which UpdateScrollButtons would
        // keep.
        mButtons[BUTTON_SCROLL_FIRST]->mState = ImageButton::STATE_NORMAL;
        mButtons[BUTTON_SCROLL_LAST]->mState = ImageButton::STATE_NORMAL;
        UpdateScrollButtons();
        mButtons[BUTTON_INVENTORY_TAB]->mState = ImageButton::STATE_SELECTED;
        mButtons[BUTTON_CLUES_TAB]->mState = ImageButton::STATE_NORMAL;
        break;
    case BUTTON_CLUES_TAB:
        // Switches from inventory or from no tabs.
        if (mTabMode == TAB_CLUES)
            break;
        if (!silent)
            sounds->PlaySound(L"iface_tools_clues_change");
        mTabMode = TAB_CLUES;
        mButtons[BUTTON_SCROLL_FIRST]->mState = ImageButton::STATE_DISABLED;
        mButtons[BUTTON_SCROLL_LAST]->mState = ImageButton::STATE_DISABLED;
        mButtons[BUTTON_INVENTORY_TAB]->mState = ImageButton::STATE_NORMAL;
        mButtons[BUTTON_CLUES_TAB]->mState = ImageButton::STATE_SELECTED;
        break;
    case BUTTON_MENU: ShowGameMenu(); break;
    case BUTTON_DIARY:
        // Opening the diary stops the flash; existing sparks run out their life.
        mDiaryFlash = -1.0f;
        Diary::GetInstance()->Open();
        break;
    case BUTTON_HINT: UseHint(); break;
    case BUTTON_HELP:
        // Help acts only while a mini-game is open.
        if (OverlayStage* stage = OverlayStage::Get(); stage && stage->IsMiniGameOpen())
            stage->ShowMiniGameHelp();
        break;
    case BUTTON_SCROLL_FIRST: {
        sounds->PlaySound(L"inv_scroll");
        Inventory* inventory = Inventory::GetInstance();
        // Scrolls back one slot; the arrow is disabled on reaching offset 0.
        const int offset = inventory->GetScrollOffset() + 1;
        if (offset >= 0)
            mButtons[BUTTON_SCROLL_FIRST]->mState = ImageButton::STATE_DISABLED;
        inventory->SetScroll(offset);
        UpdateScrollButtons();
        break;
    }
    case BUTTON_SCROLL_LAST: {
        sounds->PlaySound(L"inv_scroll");
        Inventory* inventory = Inventory::GetInstance();
        // Scrolls forward one slot; the arrow is disabled when the remaining slots fit in view.
        const int offset = inventory->GetScrollOffset() - 1;
        if (inventory->GetSlotCount() + offset <= kVisibleSlots)
            mButtons[BUTTON_SCROLL_LAST]->mState = ImageButton::STATE_DISABLED;
        inventory->SetScroll(offset);
        UpdateScrollButtons();
        break;
    }
    default: break;
    }
}

bool InterfacePanel::IsOverPanel(int x, int y) const
{
    // Without the picture the test falls back to the panel's rectangle, with edges included.
    Jorl::DDImage* panel = mImages[PICTURE_PANEL].get();
    const float px = float(x), py = float(y);
    if (!panel)
        return px >= mX && px <= mX + mWidth && py >= mY && py <= mY + mHeight;
    // The picture is drawn kPictureLift above mY, so the picture row is py - mY + 55. Example: a
    // point 10 px above the panel tests row 45.
    return IsPixelOpaque(panel, int(std::floor(px - mX)), int(std::floor(py - mY)) + kPictureLift);
}

bool InterfacePanel::IsOverButton(int x, int y) const
{
    for (int i = 0; i < BUTTON_COUNT; ++i) {
        // Arrows hidden on the clues tab do not count.
        if (mTabMode == TAB_CLUES && (i == BUTTON_SCROLL_FIRST || i == BUTTON_SCROLL_LAST))
            continue;
        if (mButtons[size_t(i)]->Contains(x, y))
            return true;
    }
    return false;
}

bool InterfacePanel::IsOverTabs(int x, int y) const
{
    if (mTabMode != TABS_NONE)
        return mButtons[BUTTON_INVENTORY_TAB]->Contains(x, y) || mButtons[BUTTON_CLUES_TAB]->Contains(x, y);
    const Jorl::DDImage* title = mImages[PICTURE_TOOLS].get();
    if (!title)
        return false;
    // Tests the title picture where Draw puts it, with the right and bottom edges excluded.
    const int left = int(mX + mWidth / 2 - 98), top = int(mY - 18);
    return x >= left && x < left + title->GetWidth() && y >= top && y < top + title->GetHeight();
}

bool InterfacePanel::CapturesPoint(int x, int y) const
{
    // An invisible panel takes no clicks from the scene.
    if (!IsHiddenForLevel() && (IsOverPanel(x, y) || IsOverButton(x, y)))
        return true;
    // While an overlay is up every point is captured, even off the panel.
    return OverlayUp();
}

bool InterfacePanel::TakesPointer(int index) const
{
    // Matches what DrawButtons leaves out, so hidden buttons never take hover or clicks.
    if (mTabMode == TABS_NONE && (index == BUTTON_INVENTORY_TAB || index == BUTTON_CLUES_TAB))
        return false;
    if (mTabMode == TAB_CLUES && (index == BUTTON_SCROLL_FIRST || index == BUTTON_SCROLL_LAST))
        return false;
    return mButtons[size_t(index)] != nullptr;
}

void InterfacePanel::MouseMove(int x, int y)
{
    if (IsHiddenForLevel() || OverlayUp())
        return;
    // A tab the pointer rests on keeps the panel up: a click on the
    // inventory's tab shows the inventory, not a panel sinking under it.
    if (IsOverPanel(x, y) || IsOverTabs(x, y) || mTabMode == TAB_CLUES ||
        (IsInventoryTab() && Inventory::GetInstance()->IsAnyItemFlying()))
        Raise();
    else
        Lower();
    // Stops at the first button under the point, except hint, so the help button sharing its place
    // also gets the move.
    for (int i = 0; i < BUTTON_COUNT; ++i) {
        if (!TakesPointer(i))
            continue;
        ImageButton& button = *mButtons[size_t(i)];
        button.MouseMove(x, y);
        // The hint and help buttons share their place.
        if (button.Contains(x, y) && i != BUTTON_HINT)
            break;
    }
    // The menu button always gets the move. A second call within one move cannot replay the sound,
    // because that happens only from normal.
    mButtons[BUTTON_MENU]->MouseMove(x, y);
}

void InterfacePanel::MouseDown(int x, int y)
{
    if (IsHiddenForLevel() || OverlayUp())
        return;
    // Marks a button under the point as pressed unless it is disabled or hidden, so a selected tab
    // becomes pressed too; only a pressed button counts as clicked.
    auto press = [&](int index) {
        ImageButton& button = *mButtons[size_t(index)];
        if (!button.Contains(x, y))
            return false;
        if (button.mState != ImageButton::STATE_DISABLED && button.mState != ImageButton::STATE_HIDDEN)
            button.mState = ImageButton::STATE_PRESSED;
        return button.mState == ImageButton::STATE_PRESSED;
    };
    for (int i = 0; i < BUTTON_COUNT; ++i) {
        if (!TakesPointer(i))
            continue;
        if (press(i)) {
            OnButton(i, false);
            // The tab already shown stays marked as such.
            if ((i == BUTTON_INVENTORY_TAB && mTabMode == TAB_INVENTORY) ||
                (i == BUTTON_CLUES_TAB && mTabMode == TAB_CLUES))
                mButtons[size_t(i)]->mState = ImageButton::STATE_SELECTED;
        }
        if (mButtons[size_t(i)]->Contains(x, y) && i != BUTTON_HINT)
            break;
    }
    // The menu button is tested again after the loop, so a stop at an earlier button does not
    // block it.
    if (press(BUTTON_MENU))
        ShowGameMenu();
    // Without tabs the inventory's title is no button, but a click on it
    // opens the inventory all the same.
    if (mTabMode == TABS_NONE && IsOverTabs(x, y))
        Raise();
}

void InterfacePanel::MouseUp(int x, int y)
{
    if (IsHiddenForLevel() || OverlayUp())
        return;
    // A pressed button returns to hovered under the pointer and to normal elsewhere; a selected
    // tab is left as it is.
    auto release = [&](ImageButton& button) {
        if (button.mState == ImageButton::STATE_PRESSED)
            button.mState = button.Contains(x, y) ? ImageButton::STATE_HOVERED : ImageButton::STATE_NORMAL;
    };
    for (int i = 0; i < BUTTON_COUNT; ++i) {
        if (!TakesPointer(i))
            continue;
        ImageButton& button = *mButtons[size_t(i)];
        release(button);
        if (button.Contains(x, y) && i != BUTTON_HINT)
            break;
    }
    release(*mButtons[BUTTON_MENU]);
}

void InterfacePanel::DrawPicture(Jorl::Graphics* g, int picture, int x, int y)
{
    if (Jorl::DDImage* image = mImages[size_t(picture)].get())
        g->DrawImage(image, x, y);
}

void InterfacePanel::Draw(Jorl::Graphics* g)
{
    if (!g || IsHiddenForLevel())
        return;
    g->PushState();
    // The angle is 0 when raised and -1.5 when lowered, since at mLoweredY the ratio is -1. The
    // right wheel turns the opposite way.
    const float angle = (mY - mRaisedY) / (mRaisedY - mLoweredY) * 1.5f;
    const bool miniGame = IsMiniGameOpen();

    g->SetColor(Jorl::Color(255, 255, 255, 255));
    // Drawn kPictureLift above mY, as IsOverPanel assumes.
    DrawPicture(g, PICTURE_PANEL, int(mX), int(mY) - kPictureLift);
    if (mTabMode == TABS_NONE) {
        const bool up = mSlideState == SLIDE_RAISING || mSlideState == SLIDE_RAISED;
        DrawPicture(g, up ? PICTURE_TOOLS_LIT : PICTURE_TOOLS, int(mX + mWidth / 2 - 98), int(mY - 18));
    }

    DrawPicture(g, PICTURE_WHEEL_SHADOW, 99, 725);
    if (Jorl::DDImage* wheel = mImages[PICTURE_WHEEL_LEFT].get())
        g->DrawImageRotated(wheel, 110, 738, angle);
    DrawPicture(g, PICTURE_WHEEL_TOP, 116, 745);
    DrawPicture(g, PICTURE_LEFT, -1, 631);
    // During a mini-game the jar and smoke give way to the side piece, and the hint slot shows
    // help.
    if (!miniGame) {
        DrawPicture(g, PICTURE_JAR_SHADOW, 864, 654);
        DrawPicture(g, PICTURE_RIGHT, 964, 692);
        DrawPicture(g, PICTURE_JAR, 908, 667);
    }
    DrawPicture(g, PICTURE_WHEEL_SHADOW, 855, 725);
    if (Jorl::DDImage* wheel = mImages[PICTURE_WHEEL_RIGHT].get())
        g->DrawImageRotated(wheel, 865, 738, -angle);
    DrawPicture(g, PICTURE_WHEEL_TOP, 870, 745);

    if (miniGame) {
        if (mSidePiece)
            g->DrawImage(mSidePiece.get(), 876, 627);
    } else {
        if (Jorl::DDImage* smoke = mImages[PICTURE_SMOKE].get()) {
            for (const SmokePuff& puff : mSmoke) {
                // f is the share of the puff's life used, capped at 1. The size s rises from 0 to
                // 0.8 at half life and falls back. Alpha runs from 0.1 up to 0.1 + 0.72 times the
                // charge, so a full charge peaks near 52 of 255 after the * 64.
                const float f = std::min(puff.mAge / puff.mLifetime, 1.0f);
                const float s = std::sin(f * 3.1415f) * 0.8f;
                const float a = s * mHintCharge * 0.9f + 0.1f;
                Jorl::LazyTransform transform;
                transform.Scale(s, s);
                transform.RotateDegrees(f * 360.0f);
                transform.Translate(puff.mX, puff.mY);
                g->SetTintImages(true);
                g->SetColor(Jorl::Color(255, 255, 255, int(a * 64.0f)));
                g->DrawImageTransformed(smoke, transform, 0, 0);
                g->SetTintImages(false);
            }
        }
        // Resets the colour the puffs tinted before the opaque pictures are drawn.
        g->SetColor(Jorl::Color(255, 255, 255, 255));
        DrawPicture(g, PICTURE_JAR_TOP, 908, 667);
        DrawPicture(g, PICTURE_RIGHT_TOP, 877, 667);
    }

    DrawButtons(g);

    if (mSparkImage) {
        // Sparks add light and fade over their last 0.5 of life: a life of 0.25 gives alpha 127.
        g->SetDrawMode(Jorl::DRAWMODE_ADDITIVE);
        g->SetTintImages(true);
        for (const Spark& spark : mSparks) {
            const float alpha = spark.mLife < 0.5f ? spark.mLife * 2.0f * 255.0f : 255.0f;
            g->SetColor(Jorl::Color(255, 255, 255, int(alpha)));
            g->DrawImage(mSparkImage.get(), int(spark.mX), int(spark.mY));
        }
    }
    // Restores the draw mode, colour and tinting set above.
    g->PopState();
}

void InterfacePanel::DrawButtons(Jorl::Graphics* g)
{
    const bool miniGame = IsMiniGameOpen();
    for (int i = 0; i < BUTTON_COUNT; ++i) {
        ImageButton* button = mButtons[size_t(i)].get();
        if (!button || (mTabMode == TABS_NONE && (i == BUTTON_INVENTORY_TAB || i == BUTTON_CLUES_TAB)))
            continue;
        switch (i) {
        case BUTTON_HINT:
            if (miniGame) {
                // The help button is drawn in the hint's slot, so its own case draws nothing, and
                // nothing is drawn twice.
                mButtons[BUTTON_HELP]->Draw(g, 1.0f);
            } else {
                button->Draw(g, 1.0f);
                // Overlays the normal picture clipped to width times charge: width 105 at charge
                // 0.5 shows 52 px. The real state is put back afterwards.
                if (mHintCharge < 0.99f) {
                    // The enabled picture fills from the left as the hint recharges.
                    const Jorl::Rect rect = button->GetRect();
                    const int state = button->mState;
                    g->PushState();
                    g->SetClipRect(rect.mX, rect.mY, int(float(rect.mWidth) * mHintCharge), rect.mHeight);
                    button->mState = ImageButton::STATE_NORMAL;
                    button->Draw(g, 1.0f);
                    button->mState = state;
                    g->PopState();
                }
            }
            break;
        case BUTTON_HELP: break;
        case BUTTON_SCROLL_FIRST:
        case BUTTON_SCROLL_LAST:
            if (mTabMode != TAB_CLUES)
                button->Draw(g, 1.0f);
            break;
        case BUTTON_DIARY:
            button->Draw(g, 1.0f);
            // Adds the hovered picture at a fade between 0 and 0.15, one pulse per 2π/5, about
            // 1.26 flash units or 126 ticks.
            if (mDiaryFlash >= 0) {
                const int state = button->mState;
                g->PushState();
                g->SetDrawMode(Jorl::DRAWMODE_ADDITIVE);
                button->mState = ImageButton::STATE_HOVERED;
                button->Draw(g, (std::sin(mDiaryFlash * 5.0f) + 1.0f) * 0.5f * 0.15f);
                button->mState = state;
                g->PopState();
            }
            break;
        default: button->Draw(g, 1.0f); break;
        }
    }
}
