// The inventory's element of the player's save.
#include "engine/util/Format.h"
#include <algorithm>
#include "engine/xml/XMLParser.h"
#include "engine/xml/XMLWriter.h"
#include "game/ui/Inventory.h"
#include "game/ui/InventoryItem.h"

void Inventory::Save(Jorl::XMLWriter& writer) const
{
    writer.Write("<inventory>\n");
    // Last slot first: each item read goes to the front, so the order comes
    // back.
    for (auto it = mSlots.rbegin(); it != mSlots.rend(); ++it)
        if (*it)
            writer.Write(Jorl::FormatString("\t<item name=\"%s\" count=\"%d\" />\n",
                                            Jorl::XMLEscape((*it)->mName).c_str(), (*it)->mCount));
    writer.Write("</inventory>\n\n");
}

void Inventory::Load(Jorl::XMLParser& parser, const Jorl::XMLToken& start)
{
    Jorl::XMLToken token;
    while (parser.NextToken(&token)) {
        if (token.mType == Jorl::XMLToken::TYPE_END && token.mValue == start.mValue)
            break;
        if (token.mType != Jorl::XMLToken::TYPE_START || token.mValue != L"item")
            continue;
        const std::wstring name = Jorl::AttributeText(token, L"name");
        InventoryItem* item = FindItem(name);
        if (!item) {
            mDefinitions.push_back(std::make_unique<InventoryItem>());
            item = mDefinitions.back().get();
            item->mName = name;
        }
        if (std::find(mSlots.begin(), mSlots.end(), item) == mSlots.end())
            mSlots.insert(mSlots.begin(), item);
        item->mCount += Jorl::AttributeInt(token, L"count");
    }
    RemoveEmptySlots();
}

void Inventory::Clear()
{
    for (const auto& item : mDefinitions) {
        item->mCount = 0;
        item->mSlotKept = false;
    }
    mSlots.clear();
}
