/*
 * Runs the crash report windows and the upload loop on the follow-up thread. ShowCrashWindow
 * stores the title and text in shared globals, picks the UI (one given to SetCrashReportUI, or
 * system message boxes) and calls RunCrashReportWindows, which shows up to three windows in turn:
 * the crash window, the details window where the user may type, and a progress window while
 * SubmitCrashReport runs over the HTTP channel. gCrashWindowDone ends the sequence, and a failed
 * upload asks whether to retry.
 */
#include "engine/crash/CrashWindows.h"

#include "engine/crash/CrashApp.h"
#include "engine/crash/CrashUpload.h"
#include "engine/platform/crash/CrashReportBox.h"
#include "engine/platform/system/Time.h"
#include "engine/util/StringUtil.h"

#include <atomic>

namespace Jorl {

std::string gCrashTitle;
std::string gCrashText;
std::string gCrashUserText;
std::string gCrashSubmitHost;
bool gCrashWindowDone = false;
HTTPTransfer gCrashTransfer;

const std::wstring kCrashWindowHeader = L"An unexpected error has occured!";
const std::wstring kCrashDetailsHeader = L"Please help out by providing as much information as you can about this crash.";
const std::wstring kCrashUploadFailedText = L"Failed to connect to server.";
const std::wstring kCrashUploadFailedCaption = L"Connection Failed";

namespace {

constexpr size_t kMaxUserText = 8192;
// A message box has no scroll bar: the rest of a long report is in crash.txt.
constexpr int kMaxShownLines = 40;

// Forwards every call to the HTTPTransfer it is given; the reference must outlive the channel.
class HTTPUploadChannel : public CrashUploadChannel {
public:
    explicit HTTPUploadChannel(HTTPTransfer& transfer) : mTransfer(transfer) {}
    void SendRequest(const std::string& url, const std::string& request) override { mTransfer.SendRequest(url, request); }
    int GetResultCode() override { return mTransfer.GetResultCode(); }
    void RequestAbort() override { mTransfer.RequestAbort(); }
    void Reset() override { mTransfer.Reset(); }

private:
    HTTPTransfer& mTransfer;
};

// Drops '\r' and stops at the 40th '\n', replacing it with a note, so even a report of exactly 40
// lines ends in the note.
std::string ShownText(const std::string& text)
{
    std::string out;
    int lines = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r')
            continue;
        if (text[i] == '\n' && ++lines >= kMaxShownLines) {
            out += "\n...\n(crash.txt holds the whole report)";
            break;
        }
        out += text[i];
    }
    return out;
}

// Plain system message boxes: no editing and no window that stays up while
// polling, so the details window sends no typed text and the progress
// window shows nothing.
class MessageBoxCrashReportUI : public CrashReportUI {
public:
    // Only enabled buttons become labels; indices maps the box's answer back to the window's
    // button index, so with {disabled Send Report, Close Now} the box shows only Close Now and
    // pressing it returns 1. Any answer outside the labels returns -1.
    int RunWindow(const CrashWindowContent& window, std::string* text) override
    {
        std::vector<std::string> labels;
        std::vector<int> indices;
        for (size_t i = 0; i < window.mButtons.size(); ++i) {
            if (!window.mButtons[i].mEnabled)
                continue;
            labels.push_back(window.mButtons[i].mLabel);
            indices.push_back(int(i));
        }
        std::string message = WStringToUtf8(window.mHeader);
        // An editable window shows its header only.
        if (!window.mTextEditable && !window.mText.empty())
            message += "\n\n" + ShownText(window.mText);
        // The box cannot take input, so the typed text is always empty.
        if (text)
            text->clear();
        int pressed = Platform::ShowCrashReportBox(window.mCaption, message, labels, 0);
        return pressed >= 0 && pressed < int(indices.size()) ? indices[size_t(pressed)] : -1;
    }
    void BeginProgress(const CrashWindowContent&) override {}
    bool PollProgress(const std::string&) override { return false; }
    void EndProgress() override {}
    bool AskRetry(const std::wstring& text, const std::wstring& caption) override
    {
        // "Retry" is the first label, so answer 0 means retry.
        return Platform::ShowCrashReportBox(WStringToUtf8(caption), WStringToUtf8(text), {"Retry", "Cancel"}, 0) == 0;
    }
};

// Set on the main thread, read by the crash follow-up thread.
std::atomic<CrashReportUI*> gUI{nullptr};
// Tells "never set" apart from a null UI set on purpose: then GetCrashReportUI returns null and
// ShowCrashWindow shows nothing.
std::atomic<bool> gUISet{false};

CrashReportUI& SystemUI()
{
    // A function-local static, made on first call from the follow-up thread rather than in signal
    // context.
    static MessageBoxCrashReportUI ui;
    return ui;
}

// Cuts at a byte limit without splitting a UTF-8 sequence.
std::string LimitText(const std::string& text, size_t limit)
{
    if (text.size() <= limit)
        return text;
    size_t end = limit;
    // A byte of the form 10xxxxxx at the cut continues a sequence, so the cut moves back to its
    // lead byte and the whole character is dropped: a 3-byte character starting at limit-1 leaves
    // end at limit-1.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

} // namespace

// Spreads count buttons over 384 pixels from x 8 with 8-pixel gaps, at y 268 and 24 high: two
// buttons get width (384-8)/2 = 188, at x 8 and 204.
std::vector<Rect> LayoutCrashButtons(int count)
{
    std::vector<Rect> rects;
    if (count < 1)
        return rects;
    int width = (384 - 8 * (count - 1)) / count;
    int x = 8;
    for (int i = 0; i < count; ++i, x += width + 8)
        rects.emplace_back(x, 268, width, 24);
    return rects;
}

std::string GetProgressText(int seconds)
{
    std::string text = "Please Wait";
    // The dots cycle from none to nine as seconds grows: 12 seconds shows two.
    for (int i = 0; i < seconds % 10; ++i)
        text += " .";
    return text;
}

void SetCrashReportUI(CrashReportUI* ui)
{
    gUI = ui;
    gUISet = true;
}

// The message-box UI is used only until SetCrashReportUI is first called.
CrashReportUI* GetCrashReportUI() { return gUISet.load() ? gUI.load() : &SystemUI(); }

void RunCrashReportWindows(CrashReportUI& ui, CrashUploadChannel& upload)
{
    gCrashWindowDone = false;
    bool haveApp = GetCrashApp() != nullptr;
    bool canSend = IsCrashUploadAllowed(gCrashSubmitHost);

    CrashWindowContent crash;
    crash.mCaption = "Fatal Error!";
    crash.mFrame = Rect(64, 64, 400, 300);
    crash.mHeader = kCrashWindowHeader;
    crash.mText = gCrashText;
    // Without an allowed host there is only Close Now, and row.back() is the single slot.
    std::vector<Rect> row = LayoutCrashButtons(canSend ? 2 : 1);
    if (canSend)
        crash.mButtons.push_back({"Send Report", row[0], haveApp});
    crash.mButtons.push_back({"Close Now", row.back(), true});
    int pressed = ui.RunWindow(crash, nullptr);
    // Send Report is button 0 only when canSend; it is disabled without an application, so a press
    // then also ends the windows.
    if (!canSend || pressed != 0 || !crash.mButtons[0].mEnabled) {
        gCrashWindowDone = true;
        return;
    }

    CrashWindowContent details;
    details.mCaption = "Error Details";
    details.mFrame = Rect(80, 80, 400, 300);
    details.mHeader = kCrashDetailsHeader;
    details.mTextEditable = true;
    row = LayoutCrashButtons(2);
    details.mButtons.push_back({"Continue", row[0], haveApp});
    details.mButtons.push_back({"Abort", row[1], true});
    std::string typed;
    pressed = ui.RunWindow(details, &typed);
    // Continue is disabled without an application, so the details are only sent when there is one.
    if (pressed != 0 || !haveApp) {
        gCrashWindowDone = true;
        return;
    }
    gCrashUserText = LimitText(typed, kMaxUserText);

    CrashWindowContent progress;
    progress.mCaption = "Submitting Report";
    progress.mFrame = Rect(64, 64, 240, 64);
    progress.mText = GetProgressText(0);
    progress.mButtons.push_back({"Abort", Rect(72, 36, 96, 22), true});
    ui.BeginProgress(progress);
    SubmitCrashReport(upload);
    int seconds = 0;
    // Unsigned tick differences stay right across wrap-around; the inner loop counts each whole
    // second that passed, even after a long stall.
    uint32_t lastTick = Platform::GetTickCount();
    while (!gCrashWindowDone) {
        Platform::Sleep(20);
        uint32_t now = Platform::GetTickCount();
        while (now - lastTick >= 1000) {
            lastTick += 1000;
            ++seconds;
        }
        // True means the user pressed Abort; the loop keeps running until the transfer reports
        // RESULT_ABORTED.
        if (ui.PollProgress(GetProgressText(seconds)))
            upload.RequestAbort();
        int result = upload.GetResultCode();
        if (result == HTTPTransfer::RESULT_IDLE || result == HTTPTransfer::RESULT_RUNNING)
            continue;
        if (result == HTTPTransfer::RESULT_DONE || result == HTTPTransfer::RESULT_ABORTED) {
            gCrashWindowDone = true;
            break;
        }
        // Any other result counts as a failure: the channel is reset, then Retry submits again and
        // Cancel ends the loop.
        upload.Reset();
        if (ui.AskRetry(kCrashUploadFailedText, kCrashUploadFailedCaption))
            SubmitCrashReport(upload);
        else
            gCrashWindowDone = true;
    }
    // Called once the loop ends, whichever way.
    ui.EndProgress();
}

void ShowCrashWindow(const std::string& title, const std::string& text)
{
    gCrashTitle = title;
    gCrashText = text;
    CrashReportUI* ui = GetCrashReportUI();
    // Null only after SetCrashReportUI(nullptr); the title and text are stored even then.
    if (!ui)
        return;
    HTTPUploadChannel upload(gCrashTransfer);
    RunCrashReportWindows(*ui, upload);
}

} // namespace Jorl
