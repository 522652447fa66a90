// The inventory's element of the player's save.
#include "engine/xml/XMLParser.h"
#include "engine/xml/XMLWriter.h"
#include "game/ui/Inventory.h"
#include "game/ui/InventoryItem.h"

#include <algorithm>
#include <climits>

void Inventory::Save(Jorl::XMLWriter* writer) const
{
    if (!writer)
        return;
    writer->Write("<inventory>\n");
    // Last slot first: each item read goes to the front, so the order comes
    // back.
    for (size_t i = mSlots.size(); i-- > 0;)
        if (const InventoryItem* item = SlotItem(i))
            writer->Write("\t<item name=\"" + Jorl::XMLEscape(item->mName) + "\" count=\"" +
                          std::to_string(item->mCount) + "\" />\n");
    writer->Write("</inventory>\n\n");
}

void Inventory::Load(Jorl::XMLParser& parser, const Jorl::XMLToken& start)
{
    Jorl::XMLToken token;
    while (parser.NextToken(&token)) {
        if (token.mType == Jorl::XMLToken::TYPE_END && token.mValue == start.mValue)
            break;
        if (token.mType != Jorl::XMLToken::TYPE_START || token.mValue != L"item")
            continue;
        // A name no definition has is passed over.
        const std::wstring name = Jorl::AttributeText(token, L"name");
        AddItem(name);
        // Held within an int: a damaged save may repeat an item.
        if (InventoryItem* item = FindItem(name))
            item->mCount = int(std::clamp<long long>(
                (long long)item->mCount + Jorl::AttributeInt(token, L"count"), INT_MIN, INT_MAX));
    }
    RemoveEmptySlots();
}
