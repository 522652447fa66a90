/*
 * Puzzle helpers that work on a MiniGameBase's public fields and reach the scene only through a
 * MiniGameStage, and each helper that needs the stage checks it for null first. The item helpers
 * keep a fixed order of stage and inventory calls. The saved-line readers share one integer
 * scanner, which also reports where reading stopped.
 */
#include "game/minigames/PuzzleHelpers.h"

#include "engine/app/AppBase.h"
#include "engine/display/DDImage.h"
#include "game/app/TextTable.h"
#include "game/minigames/MiniGameBase.h"
#include "game/minigames/MiniGameStage.h"
#include "game/sprite/ExtSprite.h"
#include "game/ui/Cursors.h"
#include "game/ui/InterfacePanel.h"
#include "game/ui/Inventory.h"
#include "game/ui/InventoryItem.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cwctype>
#include <string_view>

void CentreHelpRect(MiniGameBase& game)
{
    const MiniGameBase::Area& play = game.mPlayRect;
    const int width = MiniGameBase::kHelpWidth, height = MiniGameBase::kHelpHeight;
    // With the default play rectangle (192, 100, 640, 480), the box lands at 192 + 320 - 270 = 242
    // and 100 + 240 - 77 = 263.
    game.mHelpRect = {play.x + play.width / 2 - width / 2, play.y + play.height / 2 - height / 2, width, height};
}

void SetUpPuzzle(MiniGameBase& game, const wchar_t* helpKey)
{
    game.mSkipChargeTime = 180.0f;
    game.SetHelpText(helpKey);
    CentreHelpRect(game);
}

std::unique_ptr<Jorl::DDImage> LoadPuzzlePicture(const std::string& path)
{
    return std::unique_ptr<Jorl::DDImage>(Jorl::gApp ? Jorl::gApp->GetImage(path, true) : nullptr);
}

int FlashAlpha(float timer, float fade)
{
    // At timer 0 the sine is 0, so a = 0.5 and a full fade gives 64; at timer 0.375 the sine is
    // about -1 and the flash drops to 0.
    const float a = (std::sin(timer * 3.1415f * 4.0f) + 1.0f) * 0.5f;
    return int(fade * 128.0f * a);
}

bool UseHeldItem(MiniGameStage* stage, const std::wstring& name)
{
    InventoryItem* item = stage ? stage->GetHeldItem() : nullptr;
    if (!item || item->mName != name)
        return false;
    // The press is marked used first, then the flag is cleared before RemoveEmptySlots runs, so
    // the slot removal already sees it cleared; the pointer is emptied last, without keeping the
    // pictures.
    stage->MarkItemUsed();
    item->mSlotKept = false;
    Inventory::GetInstance()->RemoveEmptySlots();
    stage->SetHeldItem(nullptr, false);
    return true;
}

bool GiveItem(MiniGameStage* stage, const std::wstring& name)
{
    Inventory* inventory = Inventory::GetInstance();
    // The item is looked up only when there is a stage, so a null stage fails here and every later
    // stage call has one.
    InventoryItem* item = stage ? inventory->FindItem(name) : nullptr;
    if (!item)
        return false;
    if (!item->mImagesLoaded)
        item->LoadImages();
    stage->SetHeldItem(item, false);
    SetCursorType(CURSOR_HAND);
    stage->MarkItemUsed();
    if (!inventory->HasItem(name)) {
        inventory->AddItem(name);
        inventory->ScrollToItem(name);
        int x = 0;
        int y = 0;
        stage->GetLastPointer(x, y);
        item->StartFlight(x, y, false, false);
        item->mSlotKept = true;
        inventory->RemoveEmptySlots();
        InterfacePanel::GetInstance()->ShowInventory();
    }
    stage->SetHeldItem(nullptr, true);
    return true;
}

void GiveItemAndWin(MiniGameBase& game, const std::wstring& name)
{
    // mWon makes this ending happen once per object; the win is reported even when GiveItem finds
    // no such item.
    if (!game.mStage || game.mWon)
        return;
    GiveItem(game.mStage, name);
    game.ReportWin();
}

bool OverCloseButton(const MiniGameBase& game, int x, int y, int frameX, int frameY, int frameWidth)
{
    const Jorl::DDImage* close = game.mImgClose.get();
    // The box starts 3 pixels left of the frame's right edge and 17 above its top, and every side
    // is exclusive; with the default play rectangle that means x from 829 and y from 83.
    const int left = frameX + frameWidth - 3;
    const int top = frameY - 17;
    return close && x > left && y > top && x < left + close->GetWidth() && y < top + close->GetHeight();
}

bool OverCloseButton(const MiniGameBase& game, int x, int y)
{
    return OverCloseButton(game, x, y, game.mPlayRect.x, game.mPlayRect.y, game.mPlayRect.width);
}

void SetCloseHover(MiniGameBase& game, int x, int y) { game.mCloseHover = OverCloseButton(game, x, y); }

void SetCloseHover(MiniGameBase& game, int x, int y, int frameX, int frameY, int frameWidth)
{
    game.mCloseHover = OverCloseButton(game, x, y, frameX, frameY, frameWidth);
}

ExtSprite* NewSprite(Jorl::Image* image, bool owns, int cells, float anchorX, float anchorY, float x, float y, int alpha)
{
    auto* sprite = new ExtSprite();
    sprite->mImage = image;
    sprite->mOwnsImage = owns && image;
    sprite->mCells = cells;
    sprite->mAnchorX = anchorX;
    sprite->mAnchorY = anchorY;
    sprite->mX = x;
    sprite->mY = y;
    sprite->mColor.mAlpha = alpha;
    return sprite;
}

void ShowCaption(MiniGameStage* stage, const wchar_t* key)
{
    if (stage && gTextTable)
        stage->SetCaption(GetText(key));
}

namespace {

// The integers from the start of the line; `at` ends past the last one read.
int Scan(const std::wstring& line, int* values, int count, size_t& at)
{
    at = 0;
    int read = 0;
    while (read < count) {
        size_t next = at;
        while (next < line.size() && std::iswspace(wint_t(line[next])))
            ++next;
        bool negative = false;
        if (next < line.size() && (line[next] == L'-' || line[next] == L'+'))
            negative = line[next++] == L'-';
        if (next >= line.size() || line[next] < L'0' || line[next] > L'9')
            break;
        long long value = 0;
        for (; next < line.size() && line[next] >= L'0' && line[next] <= L'9'; ++next) {
            value = value * 10 + (line[next] - L'0');
            // Accumulation stops once the value passes INT_MAX + 1, which keeps the long long from
            // overflowing on long digit runs but still lets "-2147483648" reach INT_MIN;
            // "2147483648" passes here and fails the range check below.
            if (value > 1LL + INT_MAX)
                return read;
        }
        value = negative ? -value : value;
        if (value > INT_MAX || value < INT_MIN)
            return read;
        values[read++] = int(value);
        at = next;
    }
    return read;
}

}  // namespace

int ScanIntegers(const std::wstring& line, int* values, int count)
{
    size_t at = 0;
    return Scan(line, values, count, at);
}

bool ReadIntegers(const std::wstring& line, int* values, int count)
{
    size_t at = 0;
    if (Scan(line, values, count, at) != count)
        return false;
    // For "1 2 3" with count 2, the scan stops after "2", and the "3" that remains fails this
    // check.
    for (; at < line.size(); ++at)
        if (!std::iswspace(wint_t(line[at])))
            return false;
    return true;
}

bool PlacesEachOnce(const int* values, int count, std::initializer_list<int> pieces, int empty)
{
    // Values {1, 0, 2} with pieces {1, 2} and empty 0 pass; {1, 1, 2} fails the count, and {1, 3,
    // 2} fails the second loop.
    for (int piece : pieces)
        if (std::count(values, values + count, piece) != 1)
            return false;
    for (int i = 0; i < count; ++i)
        if (values[i] != empty && std::find(pieces.begin(), pieces.end(), values[i]) == pieces.end())
            return false;
    return true;
}

bool ReadLockedLine(const std::wstring& line, int* count)
{
    if (!count)
        return line == kLockedLine;
    // The word is matched as a prefix, then every non-space character is skipped: "Locked 3" reads
    // a count of 3, and "Locked" reads 0 from the empty rest.
    const std::wstring_view word = kLockedLine;
    if (line.compare(0, word.size(), word) != 0)
        return false;
    size_t at = 0;
    while (at < line.size() && !std::iswspace(wint_t(line[at])))
        ++at;
    *count = 0;
    ScanIntegers(line.substr(at), count, 1);
    return true;
}

bool IsOpenedLine(const std::wstring& line) { return line == kOpenedLine; }
