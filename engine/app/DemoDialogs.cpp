// The playback dialogs and their modal run over the last frame.
#include "engine/app/DemoDialogs.h"

#include "engine/app/AppBase.h"
#include "engine/font/Font.h"
#include "engine/image/Graphics.h"
#include "engine/platform/settings/SettingsStore.h"
#include "engine/platform/system/Time.h"
#include "engine/platform/window/VirtualKeys.h"
#include "engine/util/Format.h"
#include "engine/util/Path.h"
#include "engine/util/StringUtil.h"
#include "engine/widget/WidgetManager.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace Jorl {

namespace {

// Height of the caption bar that ClientRect and DemoDialog::Draw lay out around.
constexpr int kCaptionHeight = 18;
const Color kFrameColor(212, 208, 200);
const Color kWindowColor(255, 255, 255);
const Color kCaptionColor(10, 36, 106);
const Color kTextColor(0, 0, 0);
const Color kSelectedColor(49, 106, 197);

// Centres the font's height in the row, then adds the ascent: row y 100 and height 20 with font
// height 14 and ascent 11 give 100 + 3 + 11 = 114.
int Baseline(const Rect& row, Font* font)
{
    int height = font ? font->GetHeight() : 0;
    return row.mY + (row.mHeight - height) / 2 + (font ? font->GetAscent() : 0);
}

void Fill(Graphics& g, const Rect& r, const Color& color)
{
    g.SetColor(color);
    g.FillRect(r.mX, r.mY, r.mWidth, r.mHeight);
}

void Text(Graphics& g, const std::wstring& text, int x, const Rect& row, Font* font, const Color& color)
{
    g.SetColor(color);
    g.DrawString(text, x, Baseline(row, font));
}

// One-pixel black border; a default button gets a second one a pixel inside. The label is centred
// across the width.
void Button(Graphics& g, const Rect& r, const std::wstring& label, Font* font, bool isDefault)
{
    Fill(g, r, kFrameColor);
    g.SetColor(kTextColor);
    g.DrawRect(r.mX, r.mY, r.mWidth - 1, r.mHeight - 1);
    if (isDefault)
        g.DrawRect(r.mX + 1, r.mY + 1, r.mWidth - 3, r.mHeight - 3);
    int width = font ? font->StringWidth(label) : 0;
    Text(g, label, r.mX + (r.mWidth - width) / 2, r, font, kTextColor);
}

} // namespace

// X and width scale by 6/4, y and height by 13/8, truncating: (10, 10, 200, 200) gives (15, 16,
// 300, 325).
Rect DialogUnitsToPixels(int x, int y, int width, int height)
{
    return Rect(x * 6 / 4, y * 13 / 8, width * 6 / 4, height * 13 / 8);
}

// --- DemoDialog ---

void DemoDialog::KeyDown(int key)
{
    if (key == int(Platform::VK_ESCAPE))
        mDone = true;
}

// Inside the 3-pixel frame and below the caption bar.
Rect DemoDialog::ClientRect() const
{
    return Rect(mBounds.mX + 3, mBounds.mY + 3 + kCaptionHeight, mBounds.mWidth - 6,
                mBounds.mHeight - 6 - kCaptionHeight);
}

void DemoDialog::Draw(Graphics& g, Font* font)
{
    Fill(g, mBounds, kFrameColor);
    g.SetColor(kTextColor);
    g.DrawRect(mBounds.mX, mBounds.mY, mBounds.mWidth - 1, mBounds.mHeight - 1);
    Rect caption(mBounds.mX + 3, mBounds.mY + 3, mBounds.mWidth - 6, kCaptionHeight);
    Fill(g, caption, kCaptionColor);
    Text(g, mCaption, caption.mX + 4, caption, font, kWindowColor);
}

// --- Marker list ---

DemoMarkerListDialog::DemoMarkerListDialog(const std::vector<DemoMarker>& markers, int updateCount, int demoLength,
                                           int frameTime)
    : DemoDialog(L"Marker List", DialogUnitsToPixels(10, 10, 200, 200)), mUpdateCount(updateCount)
{
    // Only markers after the current update are listed, in the given order.
    for (const DemoMarker& marker : markers) {
        if (marker.mUpdate > updateCount)
            mItems.push_back({FormatDemoMarkerItem(marker, demoLength, frameTime), marker.mUpdate});
    }
}

Rect DemoMarkerListDialog::ListRect() const
{
    Rect client = ClientRect();
    return Rect(client.mX + 10, client.mY + 10, client.mWidth - 20, client.mHeight - 20);
}

void DemoMarkerListDialog::Choose(int index)
{
    // Out-of-range indices do nothing; a chosen item ends the dialog.
    if (index < 0 || index >= int(mItems.size()))
        return;
    if (mItems[size_t(index)].mUpdate > mUpdateCount) {
        mChosenUpdate = mItems[size_t(index)].mUpdate;
        mDone = true;
    }
}

void DemoMarkerListDialog::KeyDown(int key)
{
    // Rows that fit, using the row height Draw last stored, at least 1. Up and Down stay inside
    // the list and do nothing on an empty one.
    int visible = std::max(ListRect().mHeight / mRowHeight, 1);
    int count = int(mItems.size());
    if (key == int(Platform::VK_UP) && count > 0)
        mSelected = std::max(mSelected - 1, 0);
    else if (key == int(Platform::VK_DOWN) && count > 0)
        mSelected = std::min(mSelected + 1, count - 1);
    else if (key == int(Platform::VK_RETURN))
        Choose(mSelected);
    else
        DemoDialog::KeyDown(key);
    // After any key the list scrolls just enough to show the selection: with 10 visible rows and
    // mTop 0, moving to row 10 sets mTop to 1.
    if (mSelected >= 0) {
        if (mSelected < mTop)
            mTop = mSelected;
        else if (mSelected >= mTop + visible)
            mTop = mSelected - visible + 1;
    }
}

void DemoMarkerListDialog::MouseDown(int x, int y, bool doubleClick)
{
    Rect list = ListRect();
    if (!list.Contains(x, y))
        return;
    // Row under the click, counted from mTop; below the last item nothing happens. One click
    // selects, a double click also chooses.
    int index = mTop + (y - list.mY) / mRowHeight;
    if (index >= int(mItems.size()))
        return;
    mSelected = index;
    if (doubleClick)
        Choose(index);
}

void DemoMarkerListDialog::MouseWheel(int notches)
{
    // Three rows per notch, positive notches scrolling up, limited so the last page stays full: 25
    // items with 10 visible allow mTop up to 15.
    int visible = std::max(ListRect().mHeight / mRowHeight, 1);
    int most = std::max(int(mItems.size()) - visible, 0);
    mTop = std::clamp(mTop - notches * 3, 0, most);
}

void DemoMarkerListDialog::Draw(Graphics& g, Font* font)
{
    // Font height but at least 13, kept for the key, click and wheel handlers.
    mRowHeight = std::max(font ? font->GetHeight() : 0, 13);
    DemoDialog::Draw(g, font);
    Rect list = ListRect();
    Fill(g, list, kWindowColor);
    g.SetColor(kTextColor);
    g.DrawRect(list.mX, list.mY, list.mWidth - 1, list.mHeight - 1);
    g.PushState();
    // Rows are clipped inside the border, and drawing stops at the first row starting below the
    // list.
    g.IntersectClipRect(list.mX + 1, list.mY + 1, list.mWidth - 2, list.mHeight - 2);
    for (int i = mTop; i < int(mItems.size()); ++i) {
        Rect row(list.mX + 1, list.mY + 1 + (i - mTop) * mRowHeight, list.mWidth - 2, mRowHeight);
        if (row.mY >= list.mY + list.mHeight)
            break;
        bool selected = i == mSelected;
        if (selected)
            Fill(g, row, kSelectedColor);
        Text(g, mItems[size_t(i)].mText, row.mX + 2, row, font, selected ? kWindowColor : kTextColor);
    }
    g.PopState();
}

// --- Jump to time ---

DemoJumpDialog::DemoJumpDialog(std::string text)
    : DemoDialog(L"Jump To Time", DialogUnitsToPixels(10, 10, 200, 50)), mText(std::move(text))
{
    if (mText.size() > kMaxTextLength)
        mText.resize(kMaxTextLength);
}

Rect DemoJumpDialog::EditRect() const
{
    // The offsets are dialog units too, added to the client area's corner.
    Rect r = DialogUnitsToPixels(5, 5, 190, 15);
    Rect client = ClientRect();
    return Rect(client.mX + r.mX, client.mY + r.mY, r.mWidth, r.mHeight);
}

Rect DemoJumpDialog::OkRect() const
{
    Rect r = DialogUnitsToPixels(30, 25, 60, 15);
    Rect client = ClientRect();
    return Rect(client.mX + r.mX, client.mY + r.mY, r.mWidth, r.mHeight);
}

Rect DemoJumpDialog::CancelRect() const
{
    Rect r = DialogUnitsToPixels(100, 25, 60, 15);
    Rect client = ClientRect();
    return Rect(client.mX + r.mX, client.mY + r.mY, r.mWidth, r.mHeight);
}

void DemoJumpDialog::KeyDown(int key)
{
    // Backspace empties the text while it is all selected, otherwise drops the last character;
    // either way the selection ends.
    if (key == int(Platform::VK_RETURN)) {
        mAccepted = true;
        mDone = true;
    } else if (key == int(Platform::VK_BACK)) {
        if (mAllSelected)
            mText.clear();
        else if (!mText.empty())
            mText.pop_back();
        mAllSelected = false;
    } else {
        DemoDialog::KeyDown(key);
    }
}

// Characters outside 32 to 255 are dropped and the rest narrowed to one byte; typing replaces a
// full selection, and characters past kMaxTextLength are lost.
void DemoJumpDialog::KeyChar(wchar_t character)
{
    // Control characters (Enter, Backspace, Escape) come as keys.
    if (character < 32 || character > 255)
        return;
    if (mAllSelected)
        mText.clear();
    mAllSelected = false;
    if (mText.size() < kMaxTextLength)
        mText.push_back(char(character));
}

void DemoJumpDialog::MouseDown(int x, int y, bool)
{
    // Ok accepts, Cancel only ends; a click in the edit box just ends the full selection.
    if (OkRect().Contains(x, y)) {
        mAccepted = true;
        mDone = true;
    } else if (CancelRect().Contains(x, y)) {
        mDone = true;
    } else if (EditRect().Contains(x, y)) {
        mAllSelected = false;
    }
}

void DemoJumpDialog::Draw(Graphics& g, Font* font)
{
    DemoDialog::Draw(g, font);
    Rect edit = EditRect();
    Fill(g, edit, kWindowColor);
    g.SetColor(kTextColor);
    g.DrawRect(edit.mX, edit.mY, edit.mWidth - 1, edit.mHeight - 1);
    std::wstring text = StringToWString(mText);
    // The highlight covers the text's drawn width, not the whole box.
    if (mAllSelected && !text.empty()) {
        int width = font ? font->StringWidth(text) : 0;
        Fill(g, Rect(edit.mX + 3, edit.mY + 2, width, edit.mHeight - 4), kSelectedColor);
    }
    g.PushState();
    g.IntersectClipRect(edit.mX + 1, edit.mY + 1, edit.mWidth - 2, edit.mHeight - 2);
    Text(g, text, edit.mX + 3, edit, font, mAllSelected ? kWindowColor : kTextColor);
    g.PopState();
    Button(g, OkRect(), L"Ok", font, true);
    Button(g, CancelRect(), L"Cancel", font, false);
}

// --- Helpers ---

std::wstring FormatDemoMarkerItem(const DemoMarker& marker, int demoLength, int frameTime)
{
    // Time from the marker to the end in 64 bits: length 9000, marker 3000 and frame time 10 give
    // 60 s, shown as (00:01:00).
    long long seconds = (static_cast<long long>(demoLength) - marker.mUpdate) * frameTime / 1000;
    return StringToWString(FormatString("%s (%02d:%02d:%02d)", marker.mName.c_str(), int(seconds / 3600),
                                        int(seconds / 60 % 60), int(seconds % 60)));
}

long long ParseDemoJumpTime(const std::string& text)
{
    // Colon-separated fields are read in base 60: "1:30" gives 90, "2:00:05" gives 7205. A sign
    // applies to its own field only, so "-1:30" gives -30; an empty or non-numeric field counts as
    // 0.
    constexpr long long kMost = LLONG_MAX / 64;
    long long total = 0;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(':', start);
        std::string field = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // The field's integer value as the standard conversion reads it:
        // blanks, a sign, then digits.
        size_t i = 0;
        while (i < field.size() && (field[i] == ' ' || field[i] == '\t'))
            ++i;
        bool negative = false;
        if (i < field.size() && (field[i] == '-' || field[i] == '+'))
            negative = field[i++] == '-';
        long long value = 0;
        for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i)
            value = std::min(value * 10 + (field[i] - '0'), kMost);
        total = std::clamp(total * 60 + (negative ? -value : value), -kMost, kMost);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return total;
}

int DemoJumpTarget(long long seconds, int demoLength, int frameTime)
{
    // Converts seconds + 1 of remaining time to updates, frame time at least 1: length 9000, frame
    // time 10 and 60 seconds give 9000 - 6100 = 2900, where 61 s remain.
    long long target = demoLength - (seconds + 1) * 1000 / std::max(frameTime, 1);
    return int(std::clamp<long long>(target, INT_MIN, INT_MAX));
}

// --- The application's side ---

void JorlAppBase::ShowDemoMarkerList()
{
    DemoMarkerListDialog dialog(mDemo.mMarkers, mUpdateCount, mDemo.mLength, mFrameTime);
    RunDemoDialog(dialog);
    // The target changes only when the choice lies after the current update.
    if (dialog.mChosenUpdate > mUpdateCount)
        mDemo.mTargetUpdate = dialog.mChosenUpdate;
}

void JorlAppBase::ShowDemoJumpDialog()
{
    // The text typed last, kept beside the settings (the key is never made here).
    std::string keyPath = "SOFTWARE\\" + RemoveTrailingSlash(mRegistryKey);
    // With no registry key the text lives directly under SOFTWARE.
    if (mRegistryKey.empty())
        keyPath = "SOFTWARE";
    Platform::SettingsStore& store = *GetSettingsStore();
    // Reading and saving both happen only when the key already exists.
    bool keyOpens = store.KeyExists(keyPath);
    std::string last;
    if (keyOpens) {
        char text[1000];
        uint32_t type = 0;
        uint32_t size = sizeof(text);
        // Only a string value is used, cut at its first zero byte or at the returned size.
        if (store.ReadValue(keyPath, "DemoJumpTime", type, text, size) && type == Platform::REG_SZ)
            last.assign(text, strnlen(text, size));
    }

    DemoJumpDialog dialog(last);
    RunDemoDialog(dialog);
    if (!dialog.mAccepted)
        return;
    if (keyOpens)
        store.WriteString(keyPath, "DemoJumpTime", dialog.mText);
    // Any accepted text sets the target, whatever it parses to.
    mDemo.mTargetUpdate = DemoJumpTarget(ParseDemoJumpTime(dialog.mText), mDemo.mLength, mFrameTime);
}

void JorlAppBase::RunDemoDialog(DemoDialog& dialog)
{
    using namespace Platform;
    // Input goes to the dialog and nothing is queued for the game meanwhile.
    bool popupWasOpen = mPopupOpen;
    // mPopupOpen stays true until the loop ends, which is when the dialog is done or the app
    // closes or is asked to shut down.
    mPopupOpen = true;
    bool drawn = false;
    while (!dialog.mDone && !mClosing && !mShutdownRequested) {
        Message message;
        bool any = false;
        // Each pass drains the queue. Other windows' messages, and the main window's other than
        // keys, characters, left presses, wheel and close, are dispatched as usual; those the
        // dialog takes force a redraw.
        while (!dialog.mDone && mBackend->PeekMessage(message)) {
            any = true;
            if (message.window != mMainWindow) {
                mBackend->DispatchMessage(message);
                continue;
            }
            int x = LParamX(message.lParam);
            int y = LParamY(message.lParam);
            switch (message.message) {
            case WM_KEYDOWN:
            case WM_SYSKEYDOWN:
                dialog.KeyDown(int(message.wParam));
                break;
            case WM_CHAR:
                dialog.KeyChar(wchar_t(message.wParam & 0xFFFF));
                break;
            case WM_LBUTTONDOWN:
            case WM_LBUTTONDBLCLK:
                // Only clicks are remapped through the widget manager before hit-testing.
                mWidgetManager->RemapMouse(x, y);
                dialog.MouseDown(x, y, message.message == WM_LBUTTONDBLCLK);
                drawn = false;
                break;
            case WM_MOUSEWHEEL:
                dialog.MouseWheel(WheelDelta(message.wParam) / WHEEL_DELTA);
                break;
            case WM_CLOSE:
                // Closing the game's window ends the dialog, then the game.
                dialog.mDone = true;
                mBackend->PostMessage(mMainWindow, WM_CLOSE, 0, 0);
                break;
            default:
                mBackend->DispatchMessage(message);
                continue;
            }
            drawn = false;
        }
        // Drawn first and after each change onto the screen image; Redraw runs with mPopupOpen
        // briefly back at its old value.
        if (!drawn && !dialog.mDone) {
            if (Image* screen = mWidgetManager->mScreenImage) {
                mWidgetManager->ScreenDrawnElsewhere();
                Graphics g(screen);
                dialog.Draw(g, DemoDialogFont());
                mPopupOpen = popupWasOpen;
                Redraw(nullptr);
                mPopupOpen = true;
            }
            drawn = true;
        }
        // An empty queue sleeps one frame time rather than spinning.
        if (!any)
            Platform::Sleep(uint32_t(mFrameTime));
    }
    mPopupOpen = popupWasOpen;
    // The frame under the dialog is drawn again; the time spent is not caught up.
    mWidgetManager->MarkAllDirty();
    ResetFrameTiming(false);
}

} // namespace Jorl
