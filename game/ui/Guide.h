#pragma once
// The strategy guide: a walkthrough book of chapters and pages, each page a
// list of lines with up to six screenshots that grow to full size when
// clicked. Shown over the dimmed scene on a framed panel while its open
// flag is set; nothing in play sets it (the developer key does).
//
// A plain object, not a widget: the level manager updates it, the scene
// draws it and hands it the pointer first, and the controller deletes it.
#include "engine/util/Geometry.h"

#include <map>
#include <string>
#include <vector>

namespace Jorl {
class Graphics;
class Image;
} // namespace Jorl

class ExtSprite;
class ImageButton;

inline constexpr const char* kGuideFile = "data/guide/guide.xml";

// One page of the guide file.
struct GuidePage {
    static constexpr int kScreenshots = 6;

    std::wstring mChapterTitle;
    // File names under "data/guide/screens/" by position; empty for none.
    std::wstring mScreenshotNames[kScreenshots];
    // Each line as "* " + line + newline.
    std::wstring mText;
};

class Guide {
public:
    enum Button { BUTTON_CLOSE = 0, BUTTON_NEXT = 1, BUTTON_PREVIOUS = 2 };
    static constexpr int kScreenshots = GuidePage::kScreenshots;

    // The guide, built (and its file read) on the first call.
    static Guide* GetInstance();
    // Deletes the guide, if built; the controller's destructor calls it.
    static void DeleteInstance();

    // Reads the file given; the singleton reads kGuideFile.
    explicit Guide(const std::string& file = kGuideFile);
    ~Guide();
    Guide(const Guide&) = delete;
    Guide& operator=(const Guide&) = delete;

    void Update();
    void Draw(Jorl::Graphics* g);
    void MouseMove(int x, int y);
    void MouseDown(int x, int y);
    bool IsVisible() const { return mAlpha > 0.01f; }
    void OnButton(int id);
    void UpdateArrows();
    // Makes the current page's title, text and screenshots current.
    void LoadPage();
    // Appends the file's pages; false when it could not be read to its end.
    bool LoadXml(const std::string& file);
    // Back to the start of a game: hidden, on the first page.
    void Reset();
    // The page a save file names, held within the pages.
    void RestorePage(int page);

    // The width the page text wraps to: narrower when screenshots take the
    // right column, and again when they take the left one too.
    int TextWrapWidth() const;
    // The 140 x 105 cell of a screenshot position 0..5.
    static Jorl::Rect ScreenshotCell(int position);
    // The screenshot whose cell holds the point strictly inside, or -1.
    int ScreenshotAt(int x, int y) const;

    bool mOpen = false;
    std::vector<ImageButton*> mButtons; // owned; by Button
    ExtSprite* mPageSprite = nullptr;   // owned; the frame and its background
    ExtSprite* mZoomSprite = nullptr;   // owned; its image is a screenshot, not owned
    float mAlpha = 0.0f;
    int mPage = 0;
    int mPageCount = 0;
    std::wstring mChapterTitle = L"%Chapter Name%";
    Jorl::Image* mScreenshots[kScreenshots] = {}; // owned
    std::wstring mPageText = L"%Str1\n%Str2\n%Str3";
    std::vector<GuidePage> mPages;
    std::map<int, Jorl::Image*> mTextCache; // owned; page number -> its rendered text

private:
    void BuildFrame();
    void ReleaseScreenshots();
    Jorl::Image* RenderPageText();
};
