#pragma once
// The two dialogs of demo playback, "Marker List" and "Jump To Time". They
// are drawn by the engine over the last frame and run modally from the
// playback keys (JorlAppBase::ShowDemoMarkerList, ShowDemoJumpDialog): no
// update runs while one is open. Their text is drawn in the application's
// 8-point dialog font; without a font only their frames show.
#include "engine/app/DemoFile.h"
#include "engine/util/Geometry.h"

#include <string>
#include <vector>

namespace Jorl {

class Font;
class Graphics;

// A dialog template position in dialog units, in canvas pixels (the units
// of an 8-point dialog font: 6 pixels across, 13 down per 4 and 8 units).
Rect DialogUnitsToPixels(int x, int y, int width, int height);

class DemoDialog {
public:
    explicit DemoDialog(std::wstring caption, Rect bounds) : mCaption(std::move(caption)), mBounds(bounds) {}
    virtual ~DemoDialog() = default;

    // Virtual-key codes and typed characters.
    virtual void KeyDown(int key);
    virtual void KeyChar(wchar_t character) { (void)character; }
    // Canvas coordinates.
    virtual void MouseDown(int x, int y, bool doubleClick) { (void)x, (void)y, (void)doubleClick; }
    virtual void MouseWheel(int notches) { (void)notches; }
    virtual void Draw(Graphics& g, Font* font);

    // The area inside the frame, below the caption.
    Rect ClientRect() const;

    std::wstring mCaption;
    Rect mBounds;
    bool mDone = false;
};

// The markers still ahead, each with the time from it to the demo's end.
class DemoMarkerListDialog : public DemoDialog {
public:
    struct Item {
        std::wstring mText;
        int mUpdate = 0;
    };

    DemoMarkerListDialog(const std::vector<DemoMarker>& markers, int updateCount, int demoLength, int frameTime);

    void KeyDown(int key) override;
    void MouseDown(int x, int y, bool doubleClick) override;
    void MouseWheel(int notches) override;
    void Draw(Graphics& g, Font* font) override;

    Rect ListRect() const;
    // Picks an item: its update becomes the choice when still ahead.
    void Choose(int index);

    std::vector<Item> mItems;
    int mSelected = -1;
    int mTop = 0;
    int mRowHeight = 13;
    int mUpdateCount;
    // The update chosen, or -1.
    int mChosenUpdate = -1;
};

class DemoJumpDialog : public DemoDialog {
public:
    static constexpr size_t kMaxTextLength = 500;

    explicit DemoJumpDialog(std::string text);

    void KeyDown(int key) override;
    void KeyChar(wchar_t character) override;
    void MouseDown(int x, int y, bool doubleClick) override;
    void Draw(Graphics& g, Font* font) override;

    Rect EditRect() const;
    Rect OkRect() const;
    Rect CancelRect() const;

    std::string mText;
    // The whole text is selected: typing replaces it.
    bool mAllSelected = true;
    bool mAccepted = false;
};

// "%s (%02d:%02d:%02d)": the marker's name and the time left from it to
// the end of the demo.
std::wstring FormatDemoMarkerItem(const DemoMarker& marker, int demoLength, int frameTime);
// Colon-separated fields, each multiplying the total by 60 before adding
// its value: "1:30" is 90 seconds. Saturates instead of overflowing.
long long ParseDemoJumpTime(const std::string& text);
// The update that lies `seconds` (plus one) before the end of the demo.
int DemoJumpTarget(long long seconds, int demoLength, int frameTime);

} // namespace Jorl
