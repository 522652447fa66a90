/*
 * Runs the help book, a singleton built on first use. The constructor reads pages (chapter title,
 * bullet text, up to six named screenshots) from an XML file, builds the framed panel sprite and
 * three image buttons, and shows the first page. Update fades mAlpha toward open or closed, and
 * Draw paints the backdrop, frame, buttons, the page's cached text picture, the screenshots and
 * the enlarged-screenshot sprite. Every change of mPage is followed by UpdateArrows and LoadPage,
 * which set the arrows and swap the loaded screenshots. Text pictures are kept per page index
 * until the Guide is deleted.
 */
#include "game/ui/Guide.h"

#include "engine/app/AppBase.h"
#include "engine/display/DDImage.h"
#include "engine/font/ImageFont.h"
#include "engine/image/Graphics.h"
#include "engine/util/Format.h"
#include "engine/util/StringUtil.h"
#include "engine/xml/XMLParser.h"
#include "game/app/Fonts.h"
#include "game/sprite/ExtSprite.h"
#include "game/sprite/ExtSpriteActions.h"
#include "game/ui/Cursors.h"
#include "game/ui/ImageButton.h"

#include <algorithm>

namespace {

Guide* gGuide = nullptr;

struct ButtonPlace {
    const wchar_t* base;
    float x, y;
    int width, height;
};
// mButtons keeps this order, and the code indexes it with the button ids.
const ButtonPlace kButtons[] = {
    {L"data/guide/close", 770, 610, 139, 54},
    {L"data/guide/right", 568, 610, 48, 46},
    {L"data/guide/left", 408, 610, 48, 46},
};

constexpr int kCellWidth = 140;
constexpr int kCellHeight = 105;
// A 640 x 480 screenshot at this scale fills its cell exactly.
constexpr float kZoomStartScale = 0.21875f;
constexpr float kZoomTime = 0.5f;

Jorl::Image* LoadImage(const std::string& path)
{
    return Jorl::gApp ? Jorl::gApp->GetImage(path, true) : nullptr;
}

ExtSprite* AddSprite(ExtSprite* parent, Jorl::Image* image, float x, float y, float scaleX, float scaleY)
{
    auto* sprite = new ExtSprite();
    sprite->mImage = image;
    sprite->mX = x;
    sprite->mY = y;
    sprite->mScaleX = scaleX;
    sprite->mScaleY = scaleY;
    parent->AddChild(sprite);
    return sprite;
}

} // namespace

Guide* Guide::GetInstance()
{
    if (!gGuide)
        gGuide = new Guide();
    return gGuide;
}

// The destructor clears gGuide, so the next GetInstance builds a fresh Guide.
void Guide::DeleteInstance() { delete gGuide; }

Guide::Guide(const std::string& file)
{
    for (const ButtonPlace& place : kButtons) {
        auto* button = new ImageButton();
        button->mX = place.x;
        button->mY = place.y;
        button->mWidth = place.width;
        button->mHeight = place.height;
        button->LoadImages(place.base);
        mButtons.push_back(button);
    }
    BuildFrame();
    // The page sprite's alpha follows mAlpha from the start, as Update keeps it.
    mPageSprite->Update();
    mPageSprite->mColor.mAlpha = int(mAlpha * 255.0f);
    // Hidden until a screenshot is clicked: a shown zoom takes every click.
    mZoomSprite = new ExtSprite();
    mZoomSprite->mColor.mAlpha = 0;
    LoadXml(file);
    mPage = 0;
    mPageCount = int(mPages.size());
    // The first page opens with its previous-page arrow off.
    UpdateArrows();
    LoadPage();
}

Guide::~Guide()
{
    if (gGuide == this)
        gGuide = nullptr;
    for (auto& [page, image] : mTextCache)
        delete image;
    for (ImageButton* button : mButtons)
        delete button;
    delete mZoomSprite;
    delete mPageSprite;
    // Deleted after the zoom sprite, which may point at one of them without owning it.
    for (Jorl::Image*& shot : mScreenshots)
        delete shot;
}

// The deep-blue panel in its frame: 800 x 600 at 112, 60. Each picture is
// shared by the sprites of its group and owned by the last of them.
void Guide::BuildFrame()
{
    mPageSprite = new ExtSprite();
    mPageSprite->mX = 112;
    mPageSprite->mY = 60;

    Jorl::Image* white = LoadImage("data/white_rect");
    ExtSprite* back = AddSprite(mPageSprite, white, 0, 0, 8.0f, 6.0f);
    back->mColor = Jorl::Color(7, 15, 96, 255);
    back->mOwnsImage = true;

    Jorl::Image* vertical = LoadImage("data/border/tile_v");
    // Stretches the tile to the 600-high panel; for example, a 150-high tile gives 4. A missing or
    // zero-high picture keeps scale 1 and avoids dividing by zero.
    const float stretchV = vertical && vertical->GetHeight() > 0 ? 600.0f / float(vertical->GetHeight()) : 1.0f;
    AddSprite(mPageSprite, vertical, -30, 0, 1, stretchV);
    AddSprite(mPageSprite, vertical, 830, 0, -1, stretchV)->mOwnsImage = true;

    Jorl::Image* horizontal = LoadImage("data/border/tile_h");
    const float stretchH = horizontal && horizontal->GetWidth() > 0 ? 800.0f / float(horizontal->GetWidth()) : 1.0f;
    AddSprite(mPageSprite, horizontal, 0, -15, stretchH, 1);
    AddSprite(mPageSprite, horizontal, 0, 615, stretchH, -1)->mOwnsImage = true;

    Jorl::Image* corner = LoadImage("data/border/mg/corner");
    AddSprite(mPageSprite, corner, -13, -13, 1, 1);
    AddSprite(mPageSprite, corner, 813, -13, -1, 1);
    AddSprite(mPageSprite, corner, -13, 613, 1, -1);
    AddSprite(mPageSprite, corner, 813, 613, -1, -1)->mOwnsImage = true;
}

// The file is a stream of tokens read in a fixed shape: its first token is
// dropped, a "toc" block is skipped, and "</xml>" ends it. Whatever stops
// the reading (the end, a parse error) keeps the pages read so far.
bool Guide::LoadXml(const std::string& file)
{
    Jorl::XMLParser parser;
    if (!parser.Open(file) || parser.HasFailed())
        return false;
    Jorl::XMLToken token;
    auto next = [&] { return parser.NextToken(&token); };
    auto isStart = [&](const wchar_t* name) { return token.mType == Jorl::XMLToken::TYPE_START && token.mValue == name; };
    auto isEnd = [&](const wchar_t* name) { return token.mType == Jorl::XMLToken::TYPE_END && token.mValue == name; };

    // The first token is only consumed; a file with nothing after it loads no pages and reports
    // success unless the parser failed.
    if (!next())
        return !parser.HasFailed();
    while (next()) {
        if (isEnd(L"xml"))
            return true;
        if (isStart(L"toc")) {
            while (next() && !isEnd(L"toc")) {
            }
            continue;
        }
        if (!isStart(L"guide"))
            continue;
        while (next() && !isEnd(L"guide")) {
            if (!isStart(L"chapter"))
                continue;
            // The chapter's first child holds its title: start tag, text, end tag.
            if (!next() || !next())
                return false;
            const std::wstring title = token.mValue;
            // Consumes the title's end tag so the chapter loop starts on the next child.
            if (!next())
                return false;
            while (next() && !isEnd(L"chapter")) {
                if (!isStart(L"page"))
                    continue;
                GuidePage page;
                page.mChapterTitle = title;
                while (next() && !isEnd(L"page")) {
                    if (isStart(L"img")) {
                        int position = 0;
                        // A position past the six cells would be stored past them.
                        if (Jorl::HasAttribute(&token, L"src") && Jorl::HasAttribute(&token, L"position") &&
                            Jorl::WStringToInt(token.mAttributes[L"position"], &position) && position >= 0 &&
                            position < kScreenshots)
                            page.mScreenshotNames[position] = token.mAttributes[L"src"];
                        // Steps over the token after the img start, so the page loop resumes after
                        // the element.
                        if (!next())
                            return false;
                    } else if (isStart(L"ul")) {
                        while (next() && !isEnd(L"ul")) {
                            if (!isStart(L"li"))
                                continue;
                            if (!next())
                                return false;
                            // Each li becomes one line: <li>Open the map</li> adds "* Open the
                            // map" and a newline, and the next call steps over the li end.
                            page.mText += L"* " + token.mValue + L"\n";
                            if (!next())
                                return false;
                        }
                    }
                }
                // The stream ended inside the page, so that page is dropped and loading stops with
                // the earlier pages kept.
                if (!isEnd(L"page"))
                    return false;
                mPages.push_back(std::move(page));
            }
        }
    }
    // Reached when the tokens run out before </xml>; this is true unless a parse failure ended
    // them.
    return !parser.HasFailed();
}

void Guide::Update()
{
    // At 0.02 per call, a full fade in or out takes 50 calls; closing stops once mAlpha is at most
    // 0.01, below which Draw shows nothing.
    if (mOpen) {
        if (mAlpha < 1.0f)
            mAlpha = std::min(mAlpha + 0.02f, 1.0f);
    } else if (mAlpha > 0.01f) {
        mAlpha = std::max(mAlpha - 0.02f, 0.0f);
    }
    mPageSprite->Update();
    mPageSprite->mColor.mAlpha = int(mAlpha * 255.0f);
    mZoomSprite->Update();
}

int Guide::TextWrapWidth() const
{
    // A shot in the left column (odd positions, x 594) narrows the text to 492, and shots only in
    // the right column (x 748) narrow it to 660; with none the text spans 828.
    bool left = false, right = false;
    for (int position = 0; position < kScreenshots; ++position) {
        if (!mScreenshots[position])
            continue;
        (position % 2 ? left : right) = true;
    }
    return left ? 492 : right ? 660 : 828;
}

Jorl::Rect Guide::ScreenshotCell(int position)
{
    // Two columns of three rows: position 0 is at 748, 130, position 1 at 594, 130 and position 5
    // at 594, 360, each cell 140 x 105.
    return Jorl::Rect(748 - 154 * (position % 2), 130 + 115 * (position / 2), kCellWidth, kCellHeight);
}

int Guide::ScreenshotAt(int x, int y) const
{
    for (int position = 0; position < kScreenshots; ++position) {
        if (!mScreenshots[position])
            continue;
        const Jorl::Rect cell = ScreenshotCell(position);
        // The bounds are strict, so a point on a cell's edge misses it; empty positions never
        // match.
        if (x > cell.mX && x < cell.mX + cell.mWidth && y > cell.mY && y < cell.mY + cell.mHeight)
            return position;
    }
    return -1;
}

// The page's title, text and counter in one canvas-sized picture, drawn
// once per page and kept.
Jorl::Image* Guide::RenderPageText()
{
    // Uses the loaded page's title, text and number, so it must run while mPage's page is loaded;
    // without gMediumFont nothing is written on the picture.
    auto* image = new Jorl::DDImage();
    image->CreateEmpty(1024, 768);
    if (gMediumFont) {
        Jorl::Graphics g(image);
        g.SetColor(Jorl::Color(255, 255, 255, 255));
        g.SetFont(gMediumFont);
        g.DrawString(mChapterTitle, 512 - g.StringWidth(mChapterTitle) / 2, 100);
        g.SetFont(gSmallFont);
        if (gSmallFont) {
            // The body is drawn at 0.954 scale about the canvas origin, which also shifts its
            // rectangle, and the scale is reset for the counter.
            g.SetScale(0.954f, 0.954f, 0, 0);
            g.WriteWordWrapped(Jorl::Rect(128, 125, TextWrapWidth(), 628), mPageText, -1, -1);
            g.SetScale(1, 1, 0, 0);
        }
        g.SetFont(gMediumFont);
        // For example, the third of twelve pages reads 3/12; the title and counter are centred on
        // x 512.
        const std::wstring counter = Jorl::FormatWString(L"%d/%d", mPage + 1, mPageCount);
        g.DrawString(counter, 512 - g.StringWidth(counter) / 2, 635);
    }
    image->MarkBitsChanged();
    return image;
}

void Guide::Draw(Jorl::Graphics* g)
{
    const float a = mAlpha;
    if (!g || a <= 0.01f)
        return;
    // The backdrop darkens to at most alpha 128 at full fade.
    g->SetColor(Jorl::Color(0, 0, 0, int(a * 128.0f)));
    g->FillRect(0, 0, 1024, 768);
    mPageSprite->Draw(g);
    for (ImageButton* button : mButtons)
        button->Draw(g, a);

    // The caller's tint setting is restored after the text and screenshots.
    const bool tint = g->GetTintImages();
    auto cached = mTextCache.find(mPage);
    if (cached != mTextCache.end()) {
        g->SetTintImages(true);
        g->SetColor(Jorl::Color(255, 255, 255, int(a * 255.0f)));
        g->DrawImage(cached->second, 0, 0);
    } else {
        // Shown from the next frame on.
        mTextCache[mPage] = RenderPageText();
    }
    for (int position = 0; position < kScreenshots; ++position) {
        if (!mScreenshots[position])
            continue;
        const Jorl::Rect cell = ScreenshotCell(position);
        g->SetTintImages(true);
        g->SetColor(Jorl::Color(255, 255, 255, int(a * 255.0f)));
        g->DrawImageStretched(mScreenshots[position], cell.mX, cell.mY, cell.mWidth, cell.mHeight);
    }
    g->SetTintImages(tint);
    mZoomSprite->Draw(g);
}

void Guide::MouseMove(int x, int y)
{
    if (!IsVisible())
        return;
    // While an enlarged screenshot shows, the pointer is always a hand and the buttons get no
    // move.
    if (float(mZoomSprite->mColor.mAlpha) / 255.0f > 0.01f) {
        SetCursorType(CURSOR_HAND);
        return;
    }
    for (ImageButton* button : mButtons)
        button->MouseMove(x, y);
    bool hand = mButtons[BUTTON_CLOSE]->Contains(x, y);
    // Close counts in any state; the arrows count only while enabled.
    for (int id : {BUTTON_NEXT, BUTTON_PREVIOUS})
        hand = hand || (mButtons[size_t(id)]->mState != ImageButton::STATE_DISABLED && mButtons[size_t(id)]->Contains(x, y));
    SetCursorType(hand ? CURSOR_HAND : CURSOR_POINTER);
    if (ScreenshotAt(x, y) >= 0)
        SetCursorType(CURSOR_HAND);
}

void Guide::MouseDown(int x, int y)
{
    // Clicks count only while open, so not during the closing fade.
    if (!mOpen)
        return;
    const float zoom = float(mZoomSprite->mColor.mAlpha) / 255.0f;
    // A fully shown zoom starts fading out over kZoomTime; a zoom that is still growing or fading
    // only swallows the click.
    if (zoom > 0.99f) {
        auto* close = new ExtSprite_Action_Spawn();
        close->AddAction(new ExtSprite_Action_FadeTo(0.0f, kZoomTime));
        mZoomSprite->SetAction(close);
    }
    // A click on an enlarged screenshot only closes it.
    if (zoom > 0.01f)
        return;

    for (ImageButton* button : mButtons)
        if (button->mState != ImageButton::STATE_HIDDEN && button->mState != ImageButton::STATE_DISABLED &&
            button->Contains(x, y))
            button->mState = ImageButton::STATE_PRESSED;
    // All hit buttons are marked pressed first, then each pressed button is acted on.
    for (size_t id = 0; id < mButtons.size(); ++id)
        if (mButtons[id]->mState == ImageButton::STATE_PRESSED)
            OnButton(int(id));

    for (int position = 0; position < kScreenshots; ++position) {
        if (!mScreenshots[position])
            continue;
        const Jorl::Rect cell = ScreenshotCell(position);
        if (!(x > cell.mX && x < cell.mX + cell.mWidth && y > cell.mY && y < cell.mY + cell.mHeight))
            continue;
        // The zoom starts on the cell at the scale that fits it, then over kZoomTime moves to 192,
        // 100, reaches full size and fades in; a 640 x 480 shot then spans 192 to 832 by 100 to
        // 580.
        mZoomSprite->mColor.mAlpha = 0;
        mZoomSprite->Update();
        mZoomSprite->mImage = mScreenshots[position];
        mZoomSprite->mOwnsImage = false;
        mZoomSprite->mX = float(cell.mX);
        mZoomSprite->mY = float(cell.mY);
        mZoomSprite->mScaleX = kZoomStartScale;
        mZoomSprite->mScaleY = kZoomStartScale;
        auto* grow = new ExtSprite_Action_Spawn();
        grow->AddAction(new ExtSprite_Action_MoveTo(192, 100, kZoomTime));
        grow->AddAction(new ExtSprite_Action_FadeTo(1.0f, kZoomTime));
        grow->AddAction(new ExtSprite_Action_ScaleTo(1, 1, kZoomTime));
        mZoomSprite->SetAction(grow);
    }
}

void Guide::OnButton(int id)
{
    // Dropped first because a page change releases the screenshot it may show.
    mZoomSprite->mImage = nullptr;
    switch (id) {
    case BUTTON_CLOSE:
        mOpen = false;
        break;
    case BUTTON_PREVIOUS:
        // On the first page the page is kept and nothing reloads.
        if (mPage - 1 < 0) {
            mPage = 0;
        } else {
            --mPage;
            LoadPage();
        }
        UpdateArrows();
        break;
    case BUTTON_NEXT:
        // Without pages there is no last page to stop at: stay on 0.
        if (mPage + 1 > mPageCount - 1) {
            mPage = std::max(mPageCount - 1, 0);
        } else {
            ++mPage;
            LoadPage();
        }
        UpdateArrows();
        break;
    default:
        break;
    }
}

void Guide::UpdateArrows()
{
    if (mButtons.size() <= BUTTON_PREVIOUS)
        return;
    mButtons[BUTTON_PREVIOUS]->mState = mPage == 0 ? ImageButton::STATE_DISABLED : ImageButton::STATE_NORMAL;
    // With 12 pages, page 11 disables next; with no pages mPage + 1 never equals 0, so next stays
    // enabled.
    mButtons[BUTTON_NEXT]->mState = mPage + 1 == mPageCount ? ImageButton::STATE_DISABLED : ImageButton::STATE_NORMAL;
}

void Guide::ReleaseScreenshots()
{
    // The zoom shows one of them without owning it: it goes with them.
    mZoomSprite->mImage = nullptr;
    // Any running grow or fade action is dropped and the zoom is hidden.
    mZoomSprite->ClearAction();
    mZoomSprite->mColor.mAlpha = 0;
    for (Jorl::Image*& shot : mScreenshots) {
        delete shot;
        shot = nullptr;
    }
}

void Guide::LoadPage()
{
    // Out of range, for instance with no pages, nothing changes, so the previous title, text and
    // screenshots stay.
    if (mPage < 0 || mPage >= mPageCount)
        return;
    const GuidePage& page = mPages[size_t(mPage)];
    mChapterTitle = page.mChapterTitle;
    mPageText = page.mText;
    ReleaseScreenshots();
    // An empty name leaves its cell empty; a picture that fails to load stays null and is skipped
    // wherever screenshots are used.
    for (int position = 0; position < kScreenshots; ++position)
        if (!page.mScreenshotNames[position].empty())
            mScreenshots[position] =
                LoadImage("data/guide/screens/" + Jorl::WStringToString(page.mScreenshotNames[position]));
}

void Guide::Reset()
{
    // Hides the book at once, without a fade; mOpen is left as it is.
    mAlpha = 0.0f;
    mPage = 0;
    // The first page's arrows and screenshots too, not those last shown.
    UpdateArrows();
    LoadPage();
}

// The page is clamped: page 40 with 12 pages becomes 11, and any page becomes 0 when there are no
// pages.
void Guide::RestorePage(int page)
{
    // A damaged save must not point past the pages.
    mPage = std::clamp(page, 0, std::max(mPageCount - 1, 0));
    UpdateArrows();
    LoadPage();
}
