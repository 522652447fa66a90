// Any bytes as the item file: whatever items are read must fly, draw and
// take the pointer without a crash; the same bytes read as the save's
// inventory element must leave slots that name items. There is no
// application, so no picture loads.
#include "FuzzInputFile.h"

#include "engine/image/Graphics.h"
#include "engine/image/MemoryImage.h"
#include "engine/xml/XMLParser.h"
#include "game/ui/Inventory.h"
#include "game/ui/InventoryItem.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = FuzzInput::Write("input.xml", data, size);
    static Jorl::MemoryImage* screen = [] {
        auto* image = new Jorl::MemoryImage();
        image->CreateEmpty(64, 48);
        return image;
    }();
    Jorl::Graphics g(screen);
    auto items = Inventory::ReadDefinitions(path);
    for (auto& item : items) {
        item->LoadImages();
        item->StartFlight(477, 230, false, true);
        item->StartFlight(-5, 9000, true, true);
        item->MouseMove(int(item->mSlotX) + 1, int(item->mSlotY) + 1);
        for (int i = 0; i < 3; ++i)
            item->Update();
        item->DrawIcon(&g);
        item->DrawLabel(&g);
        item->DrawFlights(&g);
        item->DrawOnCursor(&g);
        item->FreeImages();
    }

    // Two items the save may name.
    Inventory* inventory = Inventory::GetInstance();
    static const bool defined = [inventory] {
        for (const wchar_t* name : {L"a", L"b"}) {
            auto item = std::make_unique<InventoryItem>();
            item->mName = name;
            inventory->AddDefinition(std::move(item));
        }
        return true;
    }();
    (void)defined;
    Jorl::XMLParser parser;
    Jorl::XMLToken start;
    if (parser.Open(path) && parser.NextToken(&start)) {
        inventory->Load(parser, start);
        for (size_t i = 0; i < inventory->mSlots.size(); ++i)
            if (!inventory->SlotItem(i))
                __builtin_trap();
        inventory->ScrollToItem(L"a");
        inventory->SetPosition(133, 700);
        inventory->Update();
        inventory->Draw(&g);
    }
    inventory->Clear();
    return 0;
}
