// The application's dialogs by id, the popup section around system boxes,
// message boxes and the fatal error box, and deferred widget deletion.
#include "engine/app/AppBase.h"

#include "engine/platform/window/MessageBox.h"
#include "engine/platform/system/Time.h"
#include "engine/util/Format.h"
#include "engine/util/StringUtil.h"
#include "engine/widget/Dialog.h"
#include "engine/widget/WidgetManager.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <future>

namespace Jorl {

// A box raised on another thread, waiting for the main thread to show it.
struct JorlAppBase::PendingBox {
    std::wstring mText;
    std::wstring mCaption;
    uint32_t mFlags = 0;
    bool mFatal = false;
    bool mOwned = true;
    std::promise<int> mAnswer;
};

Dialog* JorlAppBase::NewDialog(int id, bool isModal, const std::wstring& header, const std::wstring& body,
                               const std::wstring& footer, int buttonMode)
{
    return new Dialog(nullptr, nullptr, id, isModal, header, body, footer, buttonMode);
}

Dialog* JorlAppBase::ShowDialog(int id, bool isModal, const std::wstring& header, const std::wstring& body,
                                const std::wstring& footer, int buttonMode)
{
    // Any dialog with the same id is closed and deferred for deletion before the new one is built.
    KillDialogById(id);
    Dialog* dialog = NewDialog(id, isModal, header, body, footer, buttonMode);
    AddDialogWithId(id, dialog);
    return dialog;
}

Dialog* JorlAppBase::GetDialog(int id)
{
    auto it = mDialogMap.find(id);
    return it == mDialogMap.end() ? nullptr : it->second;
}

void JorlAppBase::AddDialog(Dialog* dialog) { AddDialogWithId(dialog->mDialogId, dialog); }

void JorlAppBase::AddDialogWithId(int id, Dialog* dialog)
{
    KillDialogById(id);
    // A dialog without a width gets half the canvas, centred, with its top at a fifth of the
    // height. An 800×600 canvas gives width 400, x 200 and y 120, with the height taken from the
    // dialog's preferred height.
    if (dialog->mWidth == 0) {
        int w = mWidth / 2;
        int h = dialog->GetPreferredHeight(w);
        dialog->Resize((mWidth - w) / 2, mHeight / 5, w, h);
    }
    mDialogMap[id] = dialog;
    mDialogList.push_back(dialog);
    mWidgetManager->AddWidget(dialog);
    if (dialog->IsModal()) {
        mWidgetManager->PushModal(dialog);
        OnModalDialogAdded();
    }
}

void JorlAppBase::KillDialog(Dialog* dialog) { KillDialogById(dialog->mDialogId); }

bool JorlAppBase::KillDialogById(int id) { return KillDialogEx(id, true, true); }

// Returns false for an unknown id. A dialog closed while still unanswered (-1) reports 0.
bool JorlAppBase::KillDialogEx(int id, bool removeWidget, bool deleteDialog)
{
    auto it = mDialogMap.find(id);
    if (it == mDialogMap.end())
        return false;
    Dialog* dialog = it->second;
    if (dialog->mResult == -1)
        dialog->mResult = 0;
    mDialogList.remove(dialog);
    mDialogMap.erase(it);
    // Deleting implies removal, so the widget manager never keeps a deleted dialog.
    if (removeWidget || deleteDialog)
        mWidgetManager->RemoveWidget(dialog);
    // Modal teardown runs in the opposite order to AddDialogWithId: the hook is called first, then
    // the modal is popped.
    if (dialog->IsModal()) {
        OnModalDialogRemoved();
        mWidgetManager->PopModal(dialog);
    }
    if (deleteDialog)
        DeferWidgetDeletion(dialog);
    return true;
}

int JorlAppBase::GetDialogCount() { return int(mDialogMap.size()); }

void JorlAppBase::DialogButtonPressed(int dialogId, int buttonId)
{
    // Yes and No become button ids offset by 2000 and 3000: dialog 5 answered Yes calls
    // ButtonPressed(2005). Other buttons are not forwarded.
    if (buttonId == DIALOG_RESULT_YES)
        ButtonPressed(dialogId + 2000);
    else if (buttonId == DIALOG_RESULT_NO)
        ButtonPressed(dialogId + 3000);
}

void JorlAppBase::DialogButtonClicked(int dialogId, int buttonId)
{
    if (buttonId == DIALOG_RESULT_YES)
        ButtonClicked(dialogId + 2000);
    else if (buttonId == DIALOG_RESULT_NO)
        ButtonClicked(dialogId + 3000);
}

void JorlAppBase::DeferWidgetDeletion(Widget* widget)
{
    int depth = mLoopDepth;
    // A dialog that someone waits on must outlive the wait's nested loops.
    if (auto* dialog = dynamic_cast<Dialog*>(widget); dialog && dialog->mWaitLoopDepth >= 0)
        depth = std::min(depth, dialog->mWaitLoopDepth);
    mDeferredDeletions.emplace_back(depth, widget);
}

void JorlAppBase::BeginPopup()
{
    // The system surface is brought forward only in exclusive full-screen, so that the system box
    // can be seen.
    if (!mWindowIsWindowed && DisplayInExclusiveMode()) {
        ShowSystemSurface();
        mPopupOpen = true;
    }
}

void JorlAppBase::EndPopup()
{
    if (!mWindowIsWindowed)
        mPopupOpen = false;
    // Keys and mouse buttons released while the box had input would never reach the application,
    // so that input state is cleared here.
    ResetFrameTiming(false);
    ClearKeysDown();
    if (mWidgetManager && mWidgetManager->mPressedButtons != 0) {
        mWidgetManager->ReleaseMouseButtons();
        mBackend->ReleaseCapture();
    }
}

bool JorlAppBase::IsMainThread() const { return Platform::CurrentThreadId() == mMainThreadId; }

int JorlAppBase::ShowBoxHere(const std::wstring& text, const std::wstring& caption, uint32_t flags, bool fatal)
{
    BeginPopup();
    int answer = 0;
    // A fatal error during shutdown shows no box.
    if (!fatal || !mClosing)
        answer = mBackend->MessageBox(mMainWindow, text, caption, flags);
    EndPopup();
    return answer;
}

int JorlAppBase::RunBox(const std::wstring& text, const std::wstring& caption, uint32_t flags, bool fatal)
{
    // A main thread id of 0 means none is known yet, and the box is then shown on the calling
    // thread.
    if (mMainThreadId == 0 || IsMainThread())
        return ShowBoxHere(text, caption, flags, fatal);
    // Another thread: the main thread shows the box, so the popup section's
    // changes to the window and the input state stay on it.
    auto box = std::make_shared<PendingBox>();
    box->mText = text;
    box->mCaption = caption;
    box->mFlags = flags;
    box->mFatal = fatal;
    // The calling thread blocks here until ServePendingBoxes sets the answer. The shared pointer
    // keeps the box alive for both threads.
    std::future<int> answer = box->mAnswer.get_future();
    {
        std::lock_guard lock(mPendingBoxesMutex);
        mPendingBoxes.push_back(box);
    }
    return answer.get();
}

void JorlAppBase::ServePendingBoxes()
{
    // Takes one box at a time under the lock and shows it outside the lock, so other threads can
    // queue boxes while one is open.
    for (;;) {
        std::shared_ptr<PendingBox> box;
        {
            std::lock_guard lock(mPendingBoxesMutex);
            if (mPendingBoxes.empty())
                return;
            box = mPendingBoxes.front();
            mPendingBoxes.pop_front();
        }
        int answer;
        if (mClosing)
            answer = box->mFatal ? 0 : Platform::MessageBoxUnattendedAnswer(box->mFlags);
        else
            answer = ShowBoxHere(box->mText, box->mCaption, box->mFlags, box->mFatal);
        box->mAnswer.set_value(answer);
    }
}

int JorlAppBase::ShowMessageBox(const std::wstring& text, const std::wstring& caption, uint32_t flags)
{
    // In screen-saver mode the text is logged instead, and the caller sees an answer of 1.
    if (mScreenSaverMode) {
        LogScreenSaverError(WStringToString(text));
        return 1;
    }
    return RunBox(text, caption, flags, false);
}

int JorlAppBase::ShowMessageBoxNarrow(const std::string&, const std::string&, uint32_t)
{
    // The engine's debug reports stay silent unless an application shows them.
    return 0;
}

void JorlAppBase::ShowFatalErrorBox(const std::wstring& text)
{
    if (mScreenSaverMode) {
        LogScreenSaverError(WStringToString(text));
        return;
    }
    RunBox(text, GetString("FATAL_ERROR", L"FATAL ERROR"), Platform::MB_ICONERROR, true);
}

void JorlAppBase::ShowFatalErrorBoxNarrow(const std::string& text)
{
    if (mScreenSaverMode) {
        LogScreenSaverError(text);
        return;
    }
    RunBox(StringToWString(text), StringToWString(WStringToString(GetString("FATAL_ERROR", L"FATAL ERROR"))),
           Platform::MB_ICONERROR, true);
}

void JorlAppBase::LogScreenSaverError(const std::string& text)
{
    // The first write in a run truncates the file, and later ones append to it.
    const char* mode = mScreenSaverLogFirstWrite ? "w" : "a";
    mScreenSaverLogFirstWrite = false;
    FILE* file = std::fopen("ScrError.txt", mode);
    if (!file)
        return;
    std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    // Each line is the text, the local time as hours, minutes and seconds (zeros if the local time
    // is unavailable), and the tick count.
    std::fprintf(file, "%s %02d:%02d:%02d %u\n", text.c_str(), local ? local->tm_hour : 0, local ? local->tm_min : 0,
                 local ? local->tm_sec : 0,
                 unsigned(Platform::GetTickCount()));
    std::fclose(file);
}

std::wstring JorlAppBase::HardwareQuestionCaption() const
{
    return StringToWString(mCompanyName) + L" " +
           GetString("HARDWARE_ACCEL_CONFIRMATION", L"Hardware Acceleration Confirmation");
}

int JorlAppBase::AskWithoutOwner(const std::wstring& text, const std::wstring& caption, uint32_t flags)
{
    // The box has no owner window, unlike the boxes shown through ShowBoxHere, and it skips the
    // popup section.
    return mBackend->MessageBox(Platform::kNoWindow, text, caption, flags);
}

} // namespace Jorl
