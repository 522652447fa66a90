/*
 * Holds the item definitions and the list of carried slots as a singleton. Definitions are read
 * from the item file once and indexed by name. Slots store definition indices with the front slot
 * first, and a non-positive scroll offset decides which eight show and where each item is placed.
 * Collecting an item starts its flight, raises the panel and puts its slot at the front. Picking a
 * slot hands the item to the scene's cursor through the overlay stage. AddItem and
 * RemoveEmptySlots reset the scroll and ask the panel to refresh its scroll arrows.
 */
#include "game/ui/Inventory.h"

#include "engine/app/AppBase.h"
#include "engine/display/DDImage.h"
#include "engine/font/ImageFont.h"
#include "engine/image/Graphics.h"
#include "engine/xml/XMLParser.h"
#include "game/app/Fonts.h"
#include "game/audio/SoundBank.h"
#include "game/ui/InterfacePanel.h"
#include "game/ui/InventoryItem.h"
#include "game/ui/OverlayStage.h"
#include "engine/util/Singleton.h"

#include <algorithm>

namespace {

} // namespace

Inventory* Inventory::GetInstance() { return Jorl::Singleton<Inventory>::Get(); }

void Inventory::DeleteInstance() { Jorl::Singleton<Inventory>::Delete(); }

Inventory::Inventory()
{
    // Without an application no slot frame is loaded, and Draw skips the frames.
    if (Jorl::gApp)
        mSlotImage.reset(Jorl::gApp->GetImage("data/interface/slot_add", true));
}

Inventory::~Inventory() = default;

std::vector<std::unique_ptr<InventoryItem>> Inventory::ReadDefinitions(const std::string& path)
{
    std::vector<std::unique_ptr<InventoryItem>> items;
    Jorl::XMLParser parser;
    if (!parser.Open(path))
        return items;
    Jorl::XMLToken token;
    // The root element, whatever its name.
    if (!parser.NextToken(&token))
        return items;
    // Reading stops at the closing inventory tag or at the end of input. Any token other than an
    // item start is skipped, and each item's Parse consumes tokens up to its own end tag.
    while (parser.NextToken(&token)) {
        if (token.mType == Jorl::XMLToken::TYPE_END && token.mValue == L"inventory")
            break;
        if (token.mType != Jorl::XMLToken::TYPE_START || token.mValue != L"item")
            continue;
        auto item = std::make_unique<InventoryItem>();
        item->Parse(token, parser);
        items.push_back(std::move(item));
    }
    return items;
}

void Inventory::LoadDefinitions(const std::string& path)
{
    // Read once: each rebuild of the game widget used to add a further set.
    if (mDefinitionsRead)
        return;
    auto items = ReadDefinitions(path);
    // The flag is set only when at least one item was read, so an unreadable or empty file lets a
    // later call try again.
    mDefinitionsRead = !items.empty();
    for (auto& item : items)
        AddDefinition(std::move(item));
}

InventoryItem* Inventory::AddDefinition(std::unique_ptr<InventoryItem> item)
{
    // A name given twice keeps both items; the later one answers to it.
    mNameToIndex[item->mName] = int(mDefinitions.size());
    // The index recorded above is the position the item takes here, and slots refer to items by
    // that index.
    mDefinitions.push_back(std::move(item));
    return mDefinitions.back().get();
}

void Inventory::Clear()
{
    // Counts, kept flags, hover and flights are reset on every definition, not only the slotted
    // ones; loaded images stay.
    for (const auto& item : mDefinitions) {
        item->mCount = 0;
        item->mSlotKept = false;
        item->mHovered = false;
        item->mFlights.clear();
    }
    mSlots.clear();
}

InventoryItem* Inventory::SlotItem(size_t i) const
{
    if (i >= mSlots.size())
        return nullptr;
    const int index = mSlots[i];
    if (index < 0 || size_t(index) >= mDefinitions.size())
        return nullptr;
    return mDefinitions[size_t(index)].get();
}

bool Inventory::IsSlotVisible(size_t i) const
{
    // With an offset of -3, slot 3 sits at position 0 and shows, while slot 11 reaches position 8
    // and does not.
    const long position = long(i) + mScrollOffset;
    return position >= 0 && position < kVisibleSlots;
}

void Inventory::Update()
{
    for (size_t i = 0; i < mSlots.size(); ++i)
        if (InventoryItem* item = SlotItem(i))
            item->Update();
}

void Inventory::Draw(Jorl::Graphics* g)
{
    if (!g)
        return;
    if (gMediumFont) {
        g->SetFont(gMediumFont);
        g->SetColor(Jorl::Color(32, 32, 32, 255));
    }
    if (mSlotImage) {
        g->SetDrawMode(Jorl::DRAWMODE_ADDITIVE);
        // The eight empty frames are drawn additively in 75-pixel steps, starting 82 pixels right
        // of the panel's x and 17 pixels below its top edge.
        for (int k = 0; k < kVisibleSlots; ++k)
            g->DrawImage(mSlotImage.get(), int(mX + 82.0f + float(75 * k)), int(mY + 17.0f));
        g->SetDrawMode(Jorl::DRAWMODE_NORMAL);
    }
    for (size_t i = 0; i < mSlots.size(); ++i)
        if (InventoryItem* item = SlotItem(i); item && IsSlotVisible(i))
            item->DrawIcon(g);
    // The captions over all icons, the flights over everything.
    for (size_t i = 0; i < mSlots.size(); ++i)
        if (InventoryItem* item = SlotItem(i); item && IsSlotVisible(i))
            item->DrawLabel(g);
    // Flights are drawn for every definition, so a piece still flies while its slot is scrolled
    // out of view.
    for (const auto& item : mDefinitions)
        item->DrawFlights(g);
}

void Inventory::SetPosition(float x, float y)
{
    mX = x;
    mY = y;
    for (size_t i = 0; i < mSlots.size(); ++i) {
        if (InventoryItem* item = SlotItem(i)) {
            // Scrolled-out slots get positions too, outside the eight frames. At x = 133 and
            // offset 0, slot 2 sits at 133 + 82 + 150 = 365.
            item->mSlotX = x + 82.0f + float((long(i) + mScrollOffset) * 75);
            item->mSlotY = y + 17.0f;
        }
    }
}

void Inventory::SetScroll(int offset)
{
    mScrollOffset = offset;
    // Re-placing every item makes the new offset show at once.
    SetPosition(mX, mY);
}

void Inventory::MouseMove(int x, int y)
{
    for (size_t i = 0; i < mSlots.size(); ++i)
        if (InventoryItem* item = SlotItem(i); item && IsSlotVisible(i))
            item->MouseMove(x, y);
}

void Inventory::MouseDown(int x, int y)
{
    OverlayStage* stage = OverlayStage::Get();
    // Clicks are ignored when no overlay stage is registered or the scene is not steady.
    if (!stage || !stage->IsSceneSteady())
        return;
    // The item is found first: the calls below return items and run the
    // scene's scripts, which insert and remove slots.
    InventoryItem* picked = nullptr;
    for (size_t i = 0; i < mSlots.size() && !picked; ++i)
        if (InventoryItem* item = SlotItem(i); item && IsSlotVisible(i) && item->Contains(x, y))
            picked = item;
    if (!picked)
        return;
    SoundBank::GetInstance()->PlaySound(L"pick_item_from_inv", 1.0f, 0.0f, false);
    stage->SetSceneCursorItem(picked);
    picked->SetPosition(float(x), float(y));
    // The count never goes below zero. Keeping the slot stops RemoveEmptySlots from dropping it
    // while the item is on the cursor.
    if (picked->mCount > 0)
        --picked->mCount;
    picked->mSlotKept = true;
    // The scene then gets a release and a move at the same point.
    stage->SceneRelease(x, y);
    stage->ScenePointerMove(x, y);
}

void Inventory::CollectItem(const std::wstring& name, bool silent)
{
    InventoryItem* item = FindItem(name);
    if (!item)
        return;
    if (!item->mImagesLoaded)
        item->LoadImages();
    // StartFlight adds this piece to mCount before AddItem runs, so AddItem sees a count that
    // includes it.
    item->StartFlight(kFoundItemX, kFoundItemY, false, silent);
    InterfacePanel::GetInstance()->Raise();
    AddItem(name);
    RemoveEmptySlots();
}

void Inventory::AddItem(const std::wstring& name)
{
    auto found = mNameToIndex.find(name);
    if (found != mNameToIndex.end()) {
        const int index = found->second;
        InventoryItem* item = mDefinitions[size_t(index)].get();
        if (!item->mImagesLoaded)
            item->LoadImages();
        // It had pieces already: its slot moves to the front.
        if (item->mCount > 1) {
            // An existing entry is looked for and erased only when the count is above one. At a
            // count of one, the index is simply inserted at the front.
            auto slot = std::find(mSlots.begin(), mSlots.end(), index);
            if (slot != mSlots.end())
                mSlots.erase(slot);
        }
        mSlots.insert(mSlots.begin(), index);
    }
    // An unknown name adds no slot but still resets the scroll to the front.
    mScrollOffset = 0;
    InterfacePanel::GetInstance()->UpdateScrollButtons();
}

void Inventory::ScrollToItem(const std::wstring& name)
{
    for (size_t i = 0; i < mSlots.size(); ++i)
        if (InventoryItem* item = SlotItem(i); item && item->mName == name)
            mScrollOffset = std::min(0, kVisibleSlots - 1 - int(i));
}

InventoryItem* Inventory::FindItem(const std::wstring& name)
{
    auto found = mNameToIndex.find(name);
    // An index outside the definitions answers null instead of being read.
    if (found == mNameToIndex.end() || found->second < 0 || size_t(found->second) >= mDefinitions.size())
        return nullptr;
    return mDefinitions[size_t(found->second)].get();
}

void Inventory::RemoveEmptySlots()
{
    // Entries that name no definition are left in place.
    std::erase_if(mSlots, [this](int index) {
        if (index < 0 || size_t(index) >= mDefinitions.size())
            return false;
        const InventoryItem& item = *mDefinitions[size_t(index)];
        return item.mCount <= 0 && !item.mSlotKept;
    });
    mScrollOffset = 0;
    InterfacePanel::GetInstance()->UpdateScrollButtons();
}

bool Inventory::HasItem(const std::wstring& name) const
{
    // A kept slot counts as held even when its count is zero.
    for (size_t i = 0; i < mSlots.size(); ++i)
        if (InventoryItem* item = SlotItem(i); item && item->mName == name)
            return true;
    return false;
}

bool Inventory::IsAnyItemFlying() const
{
    // Only slotted items are checked, so flights of unslotted definitions do not count.
    for (size_t i = 0; i < mSlots.size(); ++i)
        if (InventoryItem* item = SlotItem(i); item && !item->mFlights.empty())
            return true;
    return false;
}
