#pragma once
// Fixtures for the game-interface tests: picture files of one colour
// written where the game looks for them, and reading pixels back.
#include "engine/image/ImageLib.h"
#include "engine/image/MemoryImage.h"
#include "engine/platform/files/FileSystem.h"
#include "game/ui/Inventory.h"
#include "game/ui/InventoryItem.h"

#include <cstdint>
#include <memory>
#include <string>

namespace UiTest {

// A width x height PNG of one ARGB colour; the folders are made on the way.
inline bool WriteSolidPng(const std::string& path, int width, int height, uint32_t argb)
{
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos)
        Jorl::Platform::MakeFolderTree(path.substr(0, slash));
    ImageLib::Image picture;
    if (!picture.Allocate(width, height))
        return false;
    for (int i = 0; i < width * height; ++i)
        picture.GetBits()[i] = argb;
    return ImageLib::WritePNG(path, picture);
}

inline uint32_t PixelAt(Jorl::MemoryImage* image, int x, int y)
{
    return image->GetPixels()[size_t(y) * size_t(image->GetWidth()) + size_t(x)];
}

// The inventory's item of that name, defined (without pictures) when no
// definition has it. Definitions stay for the process, as in the game.
inline InventoryItem* InventoryItemNamed(const std::wstring& name)
{
    Inventory* inventory = Inventory::GetInstance();
    if (InventoryItem* item = inventory->FindItem(name))
        return item;
    auto item = std::make_unique<InventoryItem>();
    item->mName = name;
    return inventory->AddDefinition(std::move(item));
}

} // namespace UiTest
