#include "game/ui/ProfilesMenu.h"

#include "engine/app/AppBase.h"
#include "engine/display/DDImage.h"
#include "engine/image/Graphics.h"
#include "engine/widget/WidgetManager.h"
#include "game/app/AppFlags.h"
#include "game/profile/ProfileManager.h"
#include "game/ui/Controller.h"
#include "game/ui/DelProfDlg.h"
#include "game/ui/ImageButton.h"
#include "game/ui/MainMenu.h"
#include "game/ui/PlayerGoneDlg.h"
#include "game/ui/ProfileCreate.h"

#include <algorithm>
#include <cstdint>

namespace {

Jorl::WidgetManager* Manager() { return Jorl::gApp ? Jorl::gApp->mWidgetManager : nullptr; }

void DropPlayerName()
{
    if (MainMenu* menu = Controller::GetInstance()->mMainMenu)
        menu->InvalidatePlayerName();
}

} // namespace

ProfilesMenu::ProfilesMenu() : MenuWindow("data/menu/profiles/player_title", Jorl::Rect(241, 100, 542, 475))
{
    mCentreTile = LoadImage("data/menu/profiles/c_tile");
    mHighlight = LoadImage("data/menu/profiles/player_sel");
    mDot = LoadImage("data/menu/profiles/dot");
    AddButton(L"data/menu/profiles/new", 284, 523, 139, 54);
    AddButton(L"data/menu/profiles/delete", 442, 523, 139, 54);
    AddButton(L"data/menu/profiles/select", 610, 523, 139, 54);
    // The player lines are made when the menu opens, on the list as it then
    // stands: made here, during loading, they would be thrown away unseen,
    // and a long list would hold up the start.
}

ProfilesMenu::~ProfilesMenu()
{
    // An open dialog belongs to the widget manager, which outlives the menu.
    for (Jorl::Image* image : {mCentreTile, mHighlight, mDot})
        delete image;
}

void ProfilesMenu::Open()
{
    mPlayerChosen = false;
    // The list is read again where it changed on disk since the game last
    // read or wrote it, so the lines are the players as they now stand;
    // the current player's game stays theirs (ProfileManager). The player
    // chosen is looked for by name again as it is chosen or deleted.
    ProfileManager::GetInstance()->FollowListOnDisk();
    StartFadeIn();
    // Clears the fixed buttons' hover; the lines are made anew.
    for (size_t i = 0; i < FIRST_PLAYER_LINE; ++i)
        mButtons[i]->MouseMove(mFrame.mX, mFrame.mY);
    RefreshList();
    mSelected = 0;
}

void ProfilesMenu::RefreshList()
{
    for (size_t i = FIRST_PLAYER_LINE; i < mButtons.size(); ++i)
        delete mButtons[i];
    mButtons.resize(FIRST_PLAYER_LINE);
    mLitLines.clear();
    ProfileManager* profiles = ProfileManager::GetInstance();
    const int count = profiles->GetProfileCount();
    const int x = int(float(mFrame.mX) + float(mFrame.mWidth) * 0.5f) - (mCentreTile ? mCentreTile->GetWidth() / 2 : 0);
    for (int i = 0; i < count; ++i) {
        ImageButton* line = AddButton(std::wstring(), x, mFrame.mY + 50 + 40 * i, 320, 30);
        line->mLabel = profiles->GetProfileName(i);
        line->mLabelColor = Jorl::Color(203, 247, 255, 255);
    }
    mButtons[BUTTON_NEW]->mState = count >= kMaxPlayers ? ImageButton::STATE_DISABLED : ImageButton::STATE_NORMAL;
    mButtons[BUTTON_DELETE]->mState = count <= 1 ? ImageButton::STATE_DISABLED : ImageButton::STATE_NORMAL;
}

std::wstring ProfilesMenu::SelectedName() const
{
    return mSelected >= 0 && mSelected < PlayerLineCount() ? mButtons[size_t(FIRST_PLAYER_LINE + mSelected)]->mLabel
                                                           : std::wstring();
}

void ProfilesMenu::Update()
{
    const bool closing = mState == MENU_FADING_OUT;
    MenuWindow::Update();
    // The choice is kept once the menu has gone.
    if (closing && mState == MENU_HIDDEN && mPlayerChosen)
        ProfileManager::GetInstance()->SaveProfileList(false);
    if (mCreateDialog && !mCreateDialog->mVisible && Manager())
        TakeDownCreateDialog();
    if (mDeleteDialog && !mDeleteDialog->mVisible && Manager())
        TakeDownDeleteDialog();
    if (mGoneDialog && !mGoneDialog->mVisible && Manager())
        TakeDownGoneDialog();
}

void ProfilesMenu::TakeDownCreateDialog()
{
    ProfileManager* profiles = ProfileManager::GetInstance();
    if (mCreateDialog->mAnswerOk) {
        if (gAppFirstRun) {
            // The placeholder goes, by its own name and number: the new
            // player stays whatever place the list gives it.
            profiles->DeleteFirstRunPlayer();
            profiles->SaveProfileList(false);
            gAppFirstRun = false;
        }
        // A new player sees the intro, also when it was played already.
        Controller::GetInstance()->EnsureIntro();
        mSelected = PlayerLineCount();
        DropPlayerName();
        RefreshList();
        StartFadeOut();
    } else {
        // Asking for a new player may have read a changed list: the lines
        // follow it, the same player kept selected where it is still there.
        const std::wstring selected = SelectedName();
        RefreshList();
        mSelected = std::max(profiles->FindPlayerIndex(selected), 0);
    }
    Jorl::WidgetManager* manager = Manager();
    manager->RemoveWidget(mCreateDialog);
    manager->SetFocus(Controller::GetInstance());
    delete mCreateDialog;
    mCreateDialog = nullptr;
}

void ProfilesMenu::TakeDownDeleteDialog()
{
    ProfileManager* profiles = ProfileManager::GetInstance();
    bool gone = false;
    if (mDeleteDialog->mAnswerOk) {
        // By name, in the list as it stands on disk: the lines may be older.
        const std::wstring doomed = SelectedName();
        profiles->FollowListOnDisk();
        const int at = profiles->FindPlayerIndex(doomed);
        gone = at < 0;
        if (!gone) {
            // Another player becomes current before this one goes.
            profiles->SelectProfile(profiles->GetProfileName(at == 0 ? 1 : 0));
            // Writes the list without the player before its save goes; when
            // that fails the player stays, and the notice tells why.
            profiles->DeleteProfile(doomed);
            DropPlayerName();
            RefreshList();
            mSelected = 0;
        }
    }
    Jorl::WidgetManager* manager = Manager();
    manager->RemoveWidget(mDeleteDialog);
    manager->SetFocus(Controller::GetInstance());
    delete mDeleteDialog;
    mDeleteDialog = nullptr;
    if (gone)
        TellPlayerGone();
    else if (profiles->GetProfileCount() == 0)
        OnButton(BUTTON_NEW);
}

void ProfilesMenu::TellPlayerGone()
{
    DropPlayerName();
    RefreshList();
    mSelected = 0;
    Jorl::WidgetManager* manager = Manager();
    if (!manager || mGoneDialog)
        return;
    mGoneDialog = new PlayerGoneDlg();
    manager->AddWidget(mGoneDialog);
}

void ProfilesMenu::TakeDownGoneDialog()
{
    Jorl::WidgetManager* manager = Manager();
    manager->RemoveWidget(mGoneDialog);
    manager->SetFocus(Controller::GetInstance());
    delete mGoneDialog;
    mGoneDialog = nullptr;
}

void ProfilesMenu::HandleClick(int x, int y)
{
    if (!IsShown())
        return;
    if (ClosesAt(x, y))
        StartFadeOut();
    // Buttons act as they are pressed; no action changes the buttons.
    const std::vector<size_t> buttons = ButtonsForPointer(y);
    for (size_t i : buttons)
        PressButtonAt(*mButtons[i], x, y);
    KeepLit(buttons);
    for (size_t i : buttons)
        if (i < mButtons.size() && mButtons[i]->mState == ImageButton::STATE_PRESSED)
            OnButton(int(i));
}

void ProfilesMenu::OnButton(int id)
{
    Jorl::WidgetManager* manager = Manager();
    switch (id) {
    case BUTTON_NEW:
        if (manager && !mCreateDialog) {
            mCreateDialog = new ProfileCreate();
            manager->AddWidget(mCreateDialog);
        }
        break;
    case BUTTON_DELETE:
        if (manager && !mDeleteDialog) {
            mDeleteDialog = new DelProfDlg();
            manager->AddWidget(mDeleteDialog);
        }
        break;
    case BUTTON_SELECT: {
        ProfileManager* profiles = ProfileManager::GetInstance();
        const std::wstring chosen = SelectedName();
        // Gone from the list on disk: nothing changes, and the menu stays
        // open on the players the list names now.
        if (!profiles->SelectProfile(chosen) && !chosen.empty()) {
            TellPlayerGone();
            break;
        }
        mPlayerChosen = true;
        DropPlayerName();
        StartFadeOut();
        break;
    }
    default:
        if (id >= FIRST_PLAYER_LINE)
            mSelected = id - FIRST_PLAYER_LINE;
        break;
    }
}

void ProfilesMenu::MouseMove(int x, int y)
{
    if (!IsShown())
        return;
    SetCloseHover(x, y);
    const std::vector<size_t> buttons = ButtonsForPointer(y);
    for (size_t i : buttons)
        mButtons[i]->MouseMove(x, y);
    KeepLit(buttons);
}

void ProfilesMenu::MouseUpAt(int x, int y)
{
    if (!IsShown())
        return;
    const std::vector<size_t> buttons = ButtonsForPointer(y);
    for (size_t i : buttons) {
        ImageButton* button = mButtons[i];
        if (button->mState == ImageButton::STATE_PRESSED)
            button->mState = button->Contains(x, y) ? ImageButton::STATE_HOVERED : ImageButton::STATE_NORMAL;
    }
    KeepLit(buttons);
}

std::pair<int, int> ProfilesMenu::LinesAt(int y) const
{
    // The lines are made alike and stand in order down the window: the
    // ones whose rows hold the point are a run, found by halving.
    const int count = PlayerLineCount();
    const float fy = float(y);
    auto line = [&](int i) { return mButtons[size_t(FIRST_PLAYER_LINE + i)]; };
    int low = 0, high = count;
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (line(mid)->mY + float(line(mid)->mHeight) < fy)
            low = mid + 1;
        else
            high = mid;
    }
    int end = low;
    while (end < count && line(end)->mY <= fy)
        ++end;
    return {low, end};
}

std::vector<size_t> ProfilesMenu::ButtonsForPointer(int y) const
{
    std::vector<size_t> buttons;
    for (size_t i = 0; i < FIRST_PLAYER_LINE && i < mButtons.size(); ++i)
        buttons.push_back(i);
    const auto [first, last] = LinesAt(y);
    auto lit = mLitLines.begin();
    for (size_t at = FIRST_PLAYER_LINE + size_t(first); at < FIRST_PLAYER_LINE + size_t(last); ++at) {
        for (; lit != mLitLines.end() && *lit <= at; ++lit)
            if (*lit < at)
                buttons.push_back(*lit);
        buttons.push_back(at);
    }
    buttons.insert(buttons.end(), lit, mLitLines.end());
    return buttons;
}

void ProfilesMenu::KeepLit(const std::vector<size_t>& buttons)
{
    mLitLines.clear();
    for (size_t i : buttons)
        if (i >= FIRST_PLAYER_LINE && i < mButtons.size() && mButtons[i]->mState != ImageButton::STATE_NORMAL)
            mLitLines.push_back(i);
}

void ProfilesMenu::Draw(Jorl::Graphics* g)
{
    const int a = Alpha();
    DrawFrame(g, mCentreTile);
    DrawButtons(g, FIRST_PLAYER_LINE);
    if (!gAppFirstRun) {
        const auto [first, last] = LinesInClip(*g);
        for (int i = first; i < last; ++i) {
            ImageButton* line = mButtons[size_t(FIRST_PLAYER_LINE + i)];
            const int bx = int(line->mX), by = int(line->mY), bw = line->mWidth, bh = line->mHeight;
            if (i == mSelected && mHighlight) {
                g->SetColor(Jorl::Color(255, 255, 255, a));
                g->SetTintImages(true);
                g->DrawImage(mHighlight, bx + bw / 2 - mHighlight->GetWidth() / 2,
                             by + bh / 2 - mHighlight->GetHeight() / 2);
            }
            line->Draw(g, float(a) / 255.0f);
            if (mDot) {
                g->SetColor(Jorl::Color(255, 255, 255, a));
                g->SetTintImages(true);
                g->DrawImage(mDot, bx - mDot->GetWidth() / 2, DotTop(by, bh));
                g->DrawImage(mDot, bx + bw - mDot->GetWidth() / 2 - 3, DotTop(by, bh));
            }
        }
    }
    g->SetTintImages(false);
}

int ProfilesMenu::DotTop(int lineTop, int lineHeight) const
{
    return lineTop + lineHeight / 2 - mDot->GetHeight() / 2 - 3;
}

std::pair<int, int> ProfilesMenu::LinesInClip(const Jorl::Graphics& g) const
{
    const int count = PlayerLineCount();
    // Scaled drawing moves rows by more than the translation: every line.
    if (count == 0 || g.mScaleX != 1.0f || g.mScaleY != 1.0f)
        return {0, count};
    // The rows a line can touch about its top: its label, the dots and the
    // highlight (whichever line has it). The lines are made alike and stand
    // in order down the window, so the ones that reach the clip are a run,
    // found by halving: a frame costs the same for a list of any length.
    const ImageButton* first = mButtons[FIRST_PLAYER_LINE];
    const int firstTop = int(first->mY), height = first->mHeight;
    int64_t above = INT64_MAX, below = INT64_MIN;
    auto take = [&](int64_t top, int64_t bottom) {
        above = std::min(above, top - firstTop);
        below = std::max(below, bottom - firstTop);
    };
    int top = 0, bottom = 0;
    if (first->DrawnRows(&top, &bottom))
        take(top, bottom);
    if (mDot)
        take(DotTop(firstTop, height), int64_t(DotTop(firstTop, height)) + mDot->GetHeight());
    if (mHighlight) {
        const int highlightTop = firstTop + height / 2 - mHighlight->GetHeight() / 2;
        take(highlightTop, int64_t(highlightTop) + mHighlight->GetHeight());
    }
    if (above > below)
        return {0, 0};
    // A row lands on the truncated row plus translation: a row either side
    // covers the truncation whatever the fraction.
    const double shift = double(g.mTranslationY);
    const double clipTop = double(g.mClipRect.mY) - 1, clipBottom = double(g.mClipRect.mY) + g.mClipRect.mHeight + 1;
    auto lineTop = [&](int i) { return double(int(mButtons[size_t(FIRST_PLAYER_LINE + i)]->mY)) + shift; };
    int low = 0, high = count;
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (lineTop(mid) + double(below) <= clipTop)
            low = mid + 1;
        else
            high = mid;
    }
    int end = low;
    while (end < count && lineTop(end) + double(above) < clipBottom)
        ++end;
    return {low, end};
}
