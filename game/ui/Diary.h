#pragma once
// The player's notebook during play: 33 double pages, each one full-canvas
// picture with up to two blocks of text written onto it. Scripts, a tip and
// the save file unlock pages; the panel's diary button opens the book; two
// arrows or a click on either half of the book turn between the unlocked
// pages, a close button shuts it. Opening, closing and every turn are
// 0.8-second fades.
//
// A plain singleton, not a widget: the level manager updates it, the scene
// draws it near the end of its frame and hands it the pointer before
// anything else. It is shown whenever its state is not closed.
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Jorl {
template <class T>
class Singleton;
class DDImage;
class Graphics;
class ImageBatch;
class MemoryImage;
} // namespace Jorl

class ImageButton;

// One block of a page's text: the localised text and the rectangle on the
// canvas it is wrapped into (0, 0, 1, 1 for a side without text).
struct DiaryPageText {
    std::wstring mText;
    int mX = 0;
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;
};

class Diary {
public:
    enum State { STATE_CLOSED = 0, STATE_OPENING = 1, STATE_OPEN = 2, STATE_CLOSING = 3 };
    enum Button { BUTTON_CLOSE = 0, BUTTON_NEXT = 1, BUTTON_PREVIOUS = 2 };
    static constexpr int kPageCount = 33;

    // Built on the first call (the save loader may make it on the loading
    // thread, before play).
    static Diary* GetInstance();
    // Deletes the instance; the next GetInstance builds a new one.
    static void DeleteInstance();
    ~Diary();
    Diary(const Diary&) = delete;
    Diary& operator=(const Diary&) = delete;

    // One 10 ms update.
    void Update();
    void Draw(Jorl::Graphics* g);
    // Canvas coordinates; they act only while the book is open.
    void MouseMove(int x, int y);
    void MouseDown(int x, int y);
    void MouseUp(int x, int y);
    // Starts opening a closed book.
    void Open();
    // 0 close, 1 next page, 2 previous page.
    void OnButton(int index);
    // Makes the page readable and current at once. A negative page is
    // ignored and one past the last is taken as the last: they come from
    // scene scripts and save files.
    void UnlockPage(int page);
    void UpdateArrows();
    // Back to the start of a game: one page, page 0, closed. The rendered
    // texts stay.
    void Reset();
    // Takes the pictures asked for, waiting until they are decoded: for
    // whoever must draw them at once (tests; play never waits).
    void SettlePictures();

    void DrawPage(Jorl::Graphics* g, int page, float alpha);
    // Draws a block's cached image; the first call only renders it, so the
    // block shows from the next frame on.
    void DrawPageText(Jorl::Graphics* g, int block, float alpha);

    std::vector<std::unique_ptr<ImageButton>> mButtons; // by Button
    int mState = STATE_CLOSED;
    float mClock = 0;
    float mFadeTime = 0.8f;
    int mCurrentPage = 0;
    int mTargetPage = -1; // -1 while no turn runs
    // Pages 0 .. mUnlockedPages - 1 are readable.
    int mUnlockedPages = 1;
    // [0] the book, [1 + n] page n. Held only while the book shows, and
    // only the book and the pages it shows (the current one, and the one
    // turned to): a closed diary holds no picture. Null while a picture is
    // on its way (it is decoded beside the main loop, asked for as the book
    // opens or a page turns, and shows once there: the fades start from
    // nothing) or where a file could not be read.
    std::vector<std::unique_ptr<Jorl::DDImage>> mImages;
    // [2n] and [2n + 1]: the blocks of page n.
    std::vector<DiaryPageText> mTexts;
    int mPointerX = 0;
    int mPointerY = 0;
    // A block's text as rendered, made on first use and kept: only the part
    // of the canvas its letters cover, and where that part lies.
    struct RenderedText {
        std::unique_ptr<Jorl::MemoryImage> image; // null: nothing drawn
        int x = 0;
        int y = 0;
    };
    std::map<int, RenderedText> mTextCache;

private:
    friend class Jorl::Singleton<Diary>;
    Diary();
    bool IsTurning() const { return mTargetPage >= 0; }
    void RenderPageText(int block);
    // The pictures the book needs now: held, asked for, or let go.
    void UpdatePictures();
    bool PictureWanted(size_t slot) const;
    // Hands a decoded batch to its slots (waiting for it with `wait`).
    void TakePictures(bool wait);

    std::unique_ptr<Jorl::ImageBatch> mPictureBatch;
    std::vector<size_t> mBatchSlots; // the slots of the batch's pictures
    std::vector<bool> mUnreadable;   // by slot: its file gave no picture
};
