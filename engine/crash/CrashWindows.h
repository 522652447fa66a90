#pragma once
// The crash report windows: the crash window shows the report and, when an
// upload server is set, offers to send it; the details window asks what
// happened; the progress window waits for the upload. They run on the
// crash follow-up thread through a CrashReportUI, by default plain system
// message boxes that need nothing of the engine's display. Without a
// display they return at once, and the report stays in crash.txt.
#include "engine/crash/HTTPTransfer.h"
#include "engine/util/Geometry.h"

#include <string>
#include <vector>

namespace Jorl {

class CrashUploadChannel;

// Shared state of the windows and the upload.
extern std::string gCrashTitle;
extern std::string gCrashText;
extern std::string gCrashUserText;
// The upload server, "https://host[:port]"; empty (as in this game) hides
// Send Report, and so does anything that is not an https address.
extern std::string gCrashSubmitHost;
extern bool gCrashWindowDone;
extern HTTPTransfer gCrashTransfer;

extern const std::wstring kCrashWindowHeader;
extern const std::wstring kCrashDetailsHeader;
extern const std::wstring kCrashUploadFailedText;
extern const std::wstring kCrashUploadFailedCaption;

// The bottom row of a report window: `count` buttons share 384 pixels with
// 8 between them, from x 8 at y 268, 24 high.
std::vector<Rect> LayoutCrashButtons(int count);
// "Please Wait" and one " ." per second waited, counting modulo 10.
std::string GetProgressText(int seconds);

struct CrashWindowButton {
    std::string mLabel;
    Rect mRect;
    bool mEnabled = true;
};

struct CrashWindowContent {
    std::string mCaption;
    Rect mFrame;           // position and client size
    std::wstring mHeader;
    std::string mText;     // the report, the user's text, or the progress text
    bool mTextEditable = false;
    std::vector<CrashWindowButton> mButtons;
};

class CrashReportUI {
public:
    virtual ~CrashReportUI() = default;
    // Shows a window and waits: the index of the button pressed, or -1 when
    // it was closed or could not be shown. For an editable window the
    // user's text comes back in `text`.
    virtual int RunWindow(const CrashWindowContent& window, std::string* text) = 0;
    // The progress window, shown until EndProgress; Poll updates its text
    // and returns true when the user asked to abort.
    virtual void BeginProgress(const CrashWindowContent& window) = 0;
    virtual bool PollProgress(const std::string& text) = 0;
    virtual void EndProgress() = 0;
    // The Retry/Cancel box after a failed upload: true for Retry.
    virtual bool AskRetry(const std::wstring& text, const std::wstring& caption) = 0;
};

// The windows' UI; null shows none (the report is only written).
void SetCrashReportUI(CrashReportUI* ui);
CrashReportUI* GetCrashReportUI();

// Shows the report and runs the windows until the user is done.
void ShowCrashWindow(const std::string& title, const std::string& text);
// The windows' sequence itself, on the shared state.
void RunCrashReportWindows(CrashReportUI& ui, CrashUploadChannel& upload);

} // namespace Jorl
