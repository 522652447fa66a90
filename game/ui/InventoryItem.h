#pragma once
// One item of the game: its definition from the item file, how many pieces
// the player has, its hover caption and the pieces flying into its slot.
// The same record is drawn in its slot, in flight, on the cursor and in the
// found-item window.
#include <memory>
#include <string>
#include <vector>

namespace Jorl {
class DDImage;
class Graphics;
class XMLParser;
struct XMLToken;
} // namespace Jorl

class InventoryItem {
public:
    // One piece on its way to the slot.
    struct Flight {
        int mStartX = 0;
        int mStartY = 0;
        float mX = 0;
        float mY = 0;
        float mTime = 0;
        float mDuration = 1.4f;
        float mStartWait = 0.5f;
    };

    InventoryItem();
    ~InventoryItem();
    InventoryItem(const InventoryItem&) = delete;
    InventoryItem& operator=(const InventoryItem&) = delete;

    // Reads the "item" start token's attributes, then passes over the
    // tokens up to its end tag.
    void Parse(const Jorl::XMLToken& start, Jorl::XMLParser& parser);
    void LoadImages();
    void FreeImages();
    // One more piece flies from (x, y) to the slot; it waits 0.5 s at its
    // start unless immediate.
    void StartFlight(int x, int y, bool immediate, bool silent);
    void Update();
    void DrawIcon(Jorl::Graphics* g);
    void DrawLabel(Jorl::Graphics* g);
    void DrawFlights(Jorl::Graphics* g);
    void DrawOnCursor(Jorl::Graphics* g);
    // Strictly inside the slot: a point on its edge is not.
    bool Contains(int x, int y) const;
    void MouseMove(int x, int y);
    std::wstring GetName() const { return mName; }

    // Where it is drawn while on the cursor.
    void SetPosition(float x, float y)
    {
        mCursorX = int(x);
        mCursorY = int(y);
    }
    // Pieces that have reached the slot.
    int Arrived() const { return mCount - int(mFlights.size()); }
    // Whether the item's slot is drawn: a piece is carried or on its way,
    // or its last piece is on the cursor.
    bool IsShown() const { return mCount > 0 || mSlotKept; }

    std::wstring mName;
    int mCursorX = 0;
    int mCursorY = 0;
    float mSlotX = 0;
    float mSlotY = 0;
    int mWidth = 71;
    int mHeight = 71;
    std::wstring mFullPath;
    std::wstring mIconPath;
    std::wstring mTextKey;
    std::wstring mCaption;
    int mCount = 0;
    // Keeps the item's slot while its count is 0.
    bool mSlotKept = false;
    std::unique_ptr<Jorl::DDImage> mIcon;
    std::unique_ptr<Jorl::DDImage> mFull;
    bool mImagesLoaded = false;
    bool mHovered = false;
    float mHoverFade = 0;
    float mClock = 0;
    std::vector<Flight> mFlights;
    std::unique_ptr<Jorl::DDImage> mLighterFlame;
    std::unique_ptr<Jorl::DDImage> mTorchFlame;

    // Set at the first arrival of a hammer piece in the run of the program,
    // which asks the tutorial for its inventory tip.
    static bool sHammerTipAsked;
};
