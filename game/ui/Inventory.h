#pragma once
// Every item the game knows, read once from the item file, and the ordered
// slots of the items the player carries, shown eight at a time on the
// interface panel. Items fly into their slot, are taken onto the cursor
// from it and are kept in the save's "inventory" element.
#include <map>
#include <memory>
#include <string>
#include <vector>

class InventoryItem;

namespace Jorl {
template <class T>
class Singleton;
class DDImage;
class Graphics;
class XMLParser;
class XMLWriter;
struct XMLToken;
} // namespace Jorl

class Inventory {
public:
    static constexpr int kVisibleSlots = 8;
    // The point the found-item window shows its item at; its pieces start
    // there.
    static constexpr int kFoundItemX = 477;
    static constexpr int kFoundItemY = 230;

    static Inventory* GetInstance();
    // The inventory goes with the application its pictures belong to.
    static void DeleteInstance();

    // The items of an item file in file order; none when it cannot be read.
    static std::vector<std::unique_ptr<InventoryItem>> ReadDefinitions(const std::string& path);
    // Reads the item file and adds its items, unless a file was read
    // already: the scenes keep pointers to the items, which stay for the
    // application's life.
    void LoadDefinitions(const std::string& path);
    // Adds one item to the definitions; the name now answers with it.
    InventoryItem* AddDefinition(std::unique_ptr<InventoryItem> item);
    // No piece carried or flying, no slot; the scroll offset stays.
    void Clear();
    void Update();
    void Draw(Jorl::Graphics* g);
    // The panel's x and top edge; every slot's item is placed from them.
    void SetPosition(float x, float y);
    void SetScroll(int offset);
    void MouseMove(int x, int y);
    // Takes the item of the slot under the point onto the scene's cursor.
    void MouseDown(int x, int y);
    void MouseUp() {}
    // One piece found in the found-item window flies into its slot.
    void CollectItem(const std::wstring& name, bool silent);
    // The item's slot goes to the front.
    void AddItem(const std::wstring& name);
    // Scrolls so that the item's slot shows at the last visible position.
    void ScrollToItem(const std::wstring& name);
    InventoryItem* FindItem(const std::wstring& name);
    // Drops the slots of items with no piece and no kept slot.
    void RemoveEmptySlots();
    bool HasItem(const std::wstring& name) const;
    bool IsAnyItemFlying() const;
    // The save's "inventory" element, written last slot first so that
    // reading, which puts each item at the front, restores the order
    // (InventorySave.cpp). Load adds to what is held.
    void Save(Jorl::XMLWriter* writer) const;
    void Load(Jorl::XMLParser& parser, const Jorl::XMLToken& start);

    int GetSlotCount() const { return int(mSlots.size()); }
    int GetScrollOffset() const { return mScrollOffset; }
    // The item of slot i, or null for an entry that names no definition.
    InventoryItem* SlotItem(size_t i) const;
    bool IsSlotVisible(size_t i) const;

    float mX = 0;
    float mY = 0;
    std::map<std::wstring, int> mNameToIndex;
    std::vector<std::unique_ptr<InventoryItem>> mDefinitions;
    // An item file has been read.
    bool mDefinitionsRead = false;
    std::unique_ptr<Jorl::DDImage> mSlotImage;
    // Definition indices, the front slot first.
    std::vector<int> mSlots;
    // 0 or negative: slot i shows at position i + offset.
    int mScrollOffset = 0;

private:
    friend class Jorl::Singleton<Inventory>;
    Inventory();
    ~Inventory();
    Inventory(const Inventory&) = delete;
    Inventory& operator=(const Inventory&) = delete;
};
