/*
 * Builds the save-failure notice's text from the text table, adding the system's reason in
 * brackets to whichever detail is current, the kept-save one or the quit one.
 */
#include "game/ui/SaveFailedDlg.h"

#include "engine/util/StringUtil.h"
#include "game/app/TextTable.h"

SaveFailedDlg::SaveFailedDlg(const std::string& why) : mWhy(why)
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
