#include "game/ui/SaveFailedDlg.h"

#include "engine/display/DDImage.h"
#include "engine/font/ImageFont.h"
#include "engine/image/Graphics.h"
#include "engine/util/StringUtil.h"
#include "game/app/Fonts.h"
#include "game/app/TextTable.h"

// OK alone, in the middle, as in the first-run dialog.
SaveFailedDlg::SaveFailedDlg(const std::string& why)
    : GameDialog("data/menu/profiles/profile_dlg", false, 460), mWhy(why)
{
    if (gTextTable)
        mText = GetText(L"SAVE_FAILED");
    SetDetail(L"SAVE_FAILED_KEPT");
}

void SaveFailedDlg::TellTheGameEnds()
{
    SetDetail(L"SAVE_FAILED_QUIT");
    MarkDirty();
}

void SaveFailedDlg::SetDetail(const wchar_t* key)
{
    mDetail = gTextTable ? GetText(key) : std::wstring();
    // The system's words follow the game's own, as they are.
    if (!mWhy.empty())
        mDetail += L" (" + Jorl::Utf8ToWString(mWhy) + L")";
}

void SaveFailedDlg::Draw(Jorl::Graphics* g)
{
    if (mDialogImage)
        g->DrawImage(mDialogImage, 301, 231);
    Jorl::Font* previous = g->GetFont();
    g->SetColor(Jorl::Color(203, 247, 255, 255));
    // The news fills the space above the button, the rest the space below.
    if (gMediumFont) {
        g->SetFont(gMediumFont);
        g->WriteWordWrapped(Jorl::Rect(351, 275, 320, 85), mText, -1, 0);
    }
    if (gSmallFont) {
        g->SetFont(gSmallFont);
        g->WriteWordWrapped(Jorl::Rect(331, 436, 360, 50), mDetail, -1, 0);
    }
    g->SetFont(previous);
}

void SaveFailedDlg::ButtonClicked(int id)
{
    if (id != BUTTON_OK)
        return;
    mAnswerOk = true;
    Close();
}
