/*
 * Presents a found inventory item over a dimmed canvas. Show picks the item, its caption and the
 * window picture, and Update advances the fade of whatever state the owning scene has set. Draw
 * paints the window at the current alpha, and Collect moves the item into the inventory. Update
 * only moves fading-in to shown and fading-out to hidden, and each move restarts mClock.
 */
#include "game/ui/FoundItemWindow.h"

#include "engine/app/AppBase.h"
#include "engine/display/DDImage.h"
#include "engine/font/ImageFont.h"
#include "engine/image/Graphics.h"
#include "game/app/Fonts.h"
#include "game/app/TextTable.h"
#include "game/audio/SoundBank.h"
#include "game/ui/InterfacePanel.h"
#include "game/ui/Inventory.h"
#include "game/ui/InventoryItem.h"

#include <algorithm>

FoundItemWindow::FoundItemWindow() = default;
FoundItemWindow::~FoundItemWindow() = default;

void FoundItemWindow::Show(const std::wstring& itemName, const std::wstring& textKey)
{
    SoundBank::GetInstance()->PlaySound(L"greatjob_wnd", 1.0f, 0.0f, false);
    mTextKey = textKey;
    mItem = Inventory::GetInstance()->FindItem(itemName);
    // Icons are loaded on demand, so Draw finds mItem->mIcon ready; an unknown name leaves mItem
    // null and the window shows no icon.
    if (mItem && !mItem->mImagesLoaded)
        mItem->LoadImages();
    mWindowImage.reset(Jorl::gApp ? Jorl::gApp->GetImage("data/interface/inv_window", true) : nullptr);
    // Without a text table the caption from the previous Show stays.
    if (gTextTable)
        mCaption = GetText(textKey);
}

void FoundItemWindow::Update()
{
    // For example, fading in over 0.5, after 25 calls mClock is 0.25 and mAlpha is 0.25 / 0.5 *
    // 255 = 127.
    mClock += 0.01f;
    if (mState == kFadingIn) {
        mAlpha = int(std::min(mClock / mFadeInTime, 1.0f) * 255.0f);
        if (mClock > mFadeInTime) {
            mState = kShown;
            mClock = 0;
        }
    } else if (mState == kFadingOut) {
        mAlpha = int(255.0f * (1.0f - std::min(mClock / mFadeOutTime, 1.0f)));
        if (mClock > mFadeOutTime) {
            mState = kHidden;
            mClock = 0;
        }
    }
}

void FoundItemWindow::Draw(Jorl::Graphics* g)
{
    if (!g)
        return;
    const float a = float(mAlpha) / 255.0f;
    // The icon and caption fade quadratically, behind the window: at mAlpha 128, a is about 0.5
    // and itemAlpha is 64.
    const int itemAlpha = int(a * a * 255.0f);
    g->SetColor(Jorl::Color(0, 0, 0, mAlpha / 2));
    g->FillRect(0, 0, 1024, 768);
    g->SetTintImages(true);
    g->SetColor(Jorl::Color(255, 255, 255, mAlpha));
    if (mWindowImage)
        g->DrawImage(mWindowImage.get(), 353, 100);
    if (mItem && mItem->mIcon) {
        g->SetColor(Jorl::Color(255, 255, 255, itemAlpha));
        g->DrawImage(mItem->mIcon.get(), Inventory::kFoundItemX, Inventory::kFoundItemY);
    }
    if (gSmallFont) {
        g->SetFont(gSmallFont);
        g->SetColor(Jorl::Color(32, 32, 32, itemAlpha));
        g->WriteWordWrapped(Jorl::Rect(kCaptionX, kCaptionY, kCaptionWidth, kCaptionHeight), mCaption, -1, 0);
    }
    g->SetTintImages(false);
}

void FoundItemWindow::Collect()
{
    if (!mItem)
        return;
    Inventory* inventory = Inventory::GetInstance();
    if (mItem->mName == L"Gears_from_L05_S02") {
        // The nest's gears come as four items with one sound.
        inventory->CollectItem(L"Owl_Gear_1", false);
        inventory->CollectItem(L"Owl_Gear_2", true);
        inventory->CollectItem(L"Owl_Gear_3", true);
        inventory->CollectItem(L"Owl_Gear_4", true);
    } else {
        inventory->CollectItem(mItem->mName, false);
    }
    InterfacePanel* panel = InterfacePanel::GetInstance();
    // In tab mode 2 the panel's button 0 is pressed before the panel is raised; empty inventory
    // slots are dropped last, after the new items are in.
    if (panel->mTabMode == 2)
        panel->OnButton(0, true);
    panel->Raise();
    inventory->RemoveEmptySlots();
}

std::wstring FoundItemWindow::GetItemName() const { return mItem ? mItem->GetName() : std::wstring(); }
