// The report windows' sequence with a scripted user and a stand-in upload,
// on the virtual clock.
#include "engine/crash/CrashApp.h"
#include "engine/crash/CrashHandler.h"
#include "engine/crash/CrashUpload.h"
#include "engine/crash/CrashWindows.h"
#include "engine/platform/system/Time.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace Jorl {
namespace {

// Buttons sit on one row at y 268, 24 high, inside an 8-pixel margin of a 384-wide area with
// 8-pixel gaps: for two, (384 - 8) / 2 = 188 each, and the second starts at 8 + 188 + 8 = 204.
TEST(CrashWindowsTest, ButtonRow)
{
    EXPECT_EQ(LayoutCrashButtons(1), std::vector<Rect>({Rect(8, 268, 384, 24)}));
    EXPECT_EQ(LayoutCrashButtons(2), std::vector<Rect>({Rect(8, 268, 188, 24), Rect(204, 268, 188, 24)}));
    // Whole pixels: three share 368 as 122 each.
    EXPECT_EQ(LayoutCrashButtons(3), std::vector<Rect>({Rect(8, 268, 122, 24), Rect(138, 268, 122, 24), Rect(268, 268, 122, 24)}));
    // Zero buttons give an empty row.
    EXPECT_TRUE(LayoutCrashButtons(0).empty());
}

// The dot count is the number passed in modulo 10: 3 gives three dots, 10 wraps to none and 12
// gives two.
TEST(CrashWindowsTest, ProgressText)
{
    EXPECT_EQ(GetProgressText(0), "Please Wait");
    EXPECT_EQ(GetProgressText(3), "Please Wait . . .");
    EXPECT_EQ(GetProgressText(10), "Please Wait");
    EXPECT_EQ(GetProgressText(12), "Please Wait . .");
}

// Stands in for the user: it records every window shown, answers modal windows from a queue of
// button indices, fills editable text with mTyped, can report an abort at a chosen progress poll,
// and answers retry boxes from a queue of choices.
class ScriptedUI : public CrashReportUI {
public:
    std::vector<CrashWindowContent> mWindows;
    std::deque<int> mPresses;
    std::string mTyped;
    std::vector<std::string> mProgress;
    // Counted from 1 against the number of polls so far, so 1 aborts on the very first poll.
    size_t mAbortAtPoll = 0; // 0: never
    bool mProgressShown = false;
    std::deque<bool> mRetries;
    int mRetryAsked = 0;

    int RunWindow(const CrashWindowContent& w, std::string* text) override
    {
        mWindows.push_back(w);
        // When the window has editable text, the caller receives the typed string as if the user
        // had entered it.
        if (text)
            *text = mTyped;
        // Once the scripted presses run out, -1 is returned instead of a button index.
        if (mPresses.empty())
            return -1;
        int p = mPresses.front();
        mPresses.pop_front();
        return p;
    }
    void BeginProgress(const CrashWindowContent& w) override
    {
        mWindows.push_back(w);
        mProgressShown = true;
    }
    bool PollProgress(const std::string& text) override
    {
        mProgress.push_back(text);
        // The size is taken after the push, so poll n is compared with its 1-based number n.
        return mAbortAtPoll != 0 && mProgress.size() == mAbortAtPoll;
    }
    void EndProgress() override { mProgressShown = false; }
    // Besides answering, each retry box is checked for the exact text and caption the flow must
    // show.
    bool AskRetry(const std::wstring& text, const std::wstring& caption) override
    {
        EXPECT_EQ(text, L"Failed to connect to server.");
        EXPECT_EQ(caption, L"Connection Failed");
        ++mRetryAsked;
        // An empty queue answers false, so any retry box beyond the scripted ones is cancelled.
        bool r = !mRetries.empty() && mRetries.front();
        if (!mRetries.empty())
            mRetries.pop_front();
        return r;
    }
};

// Results handed out one per poll; the last one stays.
class FakeUpload : public CrashUploadChannel {
public:
    std::vector<std::pair<std::string, std::string>> mSent;
    std::deque<int> mResults;
    int mResets = 0;
    bool mAborted = false;

    // Each URL and request is kept so tests can count sends and compare a retried request with the
    // first one.
    void SendRequest(const std::string& url, const std::string& request) override { mSent.push_back({url, request}); }
    // An abort overrides any queued result, and an empty queue reads as still running.
    int GetResultCode() override
    {
        if (mAborted)
            return HTTPTransfer::RESULT_ABORTED;
        int r = mResults.empty() ? HTTPTransfer::RESULT_RUNNING : mResults.front();
        if (mResults.size() > 1)
            mResults.pop_front();
        return r;
    }
    void RequestAbort() override { mAborted = true; }
    void Reset() override { ++mResets; }
};

// Adds its fields as b then a so the tests can check they are sent ordered by name, and its file
// read records the path and flag it was given and always yields the four bytes DEMO.
class FakeApp : public CrashApp {
public:
    std::string mReadPath;
    bool mReadNoSync = false;
    void PrepareForCrashReport() override {}
    std::string GetCrashInfoText() override { return ""; }
    void AddCrashReportFields(std::map<std::string, std::string>& fields) override
    {
        fields["b"] = "2";
        fields["a"] = "1";
    }
    std::string GetProductName() override { return "Game"; }
    std::string GetProductVersion() override { return "v0.67"; }
    bool ReadBufferFromFile(const std::string& path, Buffer& buffer, bool noDemoSync) override
    {
        mReadPath = path;
        mReadNoSync = noDemoSync;
        buffer.WriteBytes("DEMO", 4);
        return true;
    }
};

// The report windows read their inputs from globals, so SetUp resets every one each test depends
// on, and TearDown clears the application and host so no test sees another's.
class CrashWindowsFlowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gCrashText = "the report\r\n";
        gCrashTitle = "Exception at 0002:00000234";
        gCrashUserText.clear();
        gCrashSubmitHost = "https://reports.example:8443";
        gCrashUploadFile.clear();
        gCrashUploadPending = false;
    }
    void TearDown() override
    {
        SetCrashApp(nullptr);
        gCrashSubmitHost.clear();
    }

    // mScope installs mClock for the fixture's lifetime; being declared after mClock, it is built
    // after the clock and destroyed before it.
    Platform::VirtualClock mClock;
    Platform::ScopedClock mScope{mClock};
    ScriptedUI mUI;
    FakeUpload mUpload;
    FakeApp mApp;
};

TEST_F(CrashWindowsFlowTest, WithoutAnHttpsServerOnlyCloseNow)
{
    // None of these settings is an https server, so only Close Now is offered; each pass gets a
    // fresh UI so its window count starts at zero, while mUpload is shared so the final check
    // covers all three passes.
    for (const char* host : {"", "reports.example", "http://reports.example"}) {
        gCrashSubmitHost = host;
        ScriptedUI ui;
        ui.mPresses = {0};
        SetCrashApp(&mApp);
        RunCrashReportWindows(ui, mUpload);
        ASSERT_EQ(ui.mWindows.size(), 1u) << host;
        const CrashWindowContent& w = ui.mWindows[0];
        EXPECT_EQ(w.mCaption, "Fatal Error!");
        EXPECT_EQ(w.mFrame, Rect(64, 64, 400, 300));
        EXPECT_EQ(w.mHeader, L"An unexpected error has occured!");
        EXPECT_EQ(w.mText, "the report\r\n");
        ASSERT_EQ(w.mButtons.size(), 1u);
        EXPECT_EQ(w.mButtons[0].mLabel, "Close Now");
        EXPECT_EQ(w.mButtons[0].mRect, Rect(8, 268, 384, 24));
        EXPECT_TRUE(gCrashWindowDone);
    }
    EXPECT_TRUE(mUpload.mSent.empty());
}

// No application is set here, since TearDown leaves it null, so Send Report is shown but disabled.
TEST_F(CrashWindowsFlowTest, WithoutAnApplicationSendIsDisabled)
{
    mUI.mPresses = {0}; // a click on the disabled button does nothing
    RunCrashReportWindows(mUI, mUpload);
    ASSERT_EQ(mUI.mWindows.size(), 1u);
    const auto& buttons = mUI.mWindows[0].mButtons;
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0].mLabel, "Send Report");
    EXPECT_FALSE(buttons[0].mEnabled);
    EXPECT_EQ(buttons[0].mRect, Rect(8, 268, 188, 24));
    EXPECT_EQ(buttons[1].mLabel, "Close Now");
    EXPECT_EQ(buttons[1].mRect, Rect(204, 268, 188, 24));
    EXPECT_TRUE(mUpload.mSent.empty());
}

// Two presses choose Send Report and then Continue; the pending upload makes the flow read the
// named file as the attachment, and the 9000 typed characters must reach the request cut to 8192.
TEST_F(CrashWindowsFlowTest, SendsTheReportWithTheUsersText)
{
    SetCrashApp(&mApp);
    gCrashUploadPending = true;
    gCrashUploadFile = "jorlapp3.dmo";
    mUI.mPresses = {0, 0};
    mUI.mTyped = std::string(9000, 'x');
    // Two polls see the transfer running (2) before it reports done (0).
    mUpload.mResults = {2, 2, 0};
    RunCrashReportWindows(mUI, mUpload);

    ASSERT_EQ(mUI.mWindows.size(), 3u);
    const CrashWindowContent& details = mUI.mWindows[1];
    EXPECT_EQ(details.mCaption, "Error Details");
    EXPECT_EQ(details.mFrame, Rect(80, 80, 400, 300));
    EXPECT_TRUE(details.mTextEditable);
    EXPECT_EQ(details.mButtons[0].mLabel, "Continue");
    EXPECT_EQ(details.mButtons[1].mLabel, "Abort");
    const CrashWindowContent& progress = mUI.mWindows[2];
    EXPECT_EQ(progress.mCaption, "Submitting Report");
    EXPECT_EQ(progress.mFrame, Rect(64, 64, 240, 64));
    EXPECT_EQ(progress.mButtons[0].mRect, Rect(72, 36, 96, 22));
    // The progress window must have been ended before the flow returned.
    EXPECT_FALSE(mUI.mProgressShown);
    EXPECT_TRUE(gCrashWindowDone);

    ASSERT_EQ(mUpload.mSent.size(), 1u);
    EXPECT_EQ(mUpload.mSent[0].first, "https://reports.example:8443");
    const std::string& request = mUpload.mSent[0].second;
    EXPECT_EQ(request.rfind("POST /grandel_error.php HTTP/1.1\r\n", 0), 0u);
    EXPECT_NE(request.find("\r\nHost: reports.example:8443\r\n"), std::string::npos);
    // The application's fields by name, before the product.
    size_t a = request.find("name=\"a\""), b = request.find("name=\"b\""), prod = request.find("name=\"prod\"");
    // The application added b before a, yet a must come first and both before prod.
    EXPECT_LT(a, b);
    EXPECT_LT(b, prod);
    EXPECT_NE(request.find("name=\"usertext\"\r\n\r\n" + std::string(8192, 'x') + "\r\n"), std::string::npos);
    EXPECT_NE(request.find("filename=\"tarnwick.dmo\"\r\nContent-Type: application/octet-stream\r\n\r\nDEMO\r\n"),
              std::string::npos);
    EXPECT_EQ(mApp.mReadPath, "jorlapp3.dmo");
    EXPECT_TRUE(mApp.mReadNoSync);
}

// The second poll reports a failure (3), the single scripted retry says yes, and the channel must
// be reset once and sent the very same URL and request again before it reports done.
TEST_F(CrashWindowsFlowTest, FailureOffersRetryWithTheSameReport)
{
    SetCrashApp(&mApp);
    mUI.mPresses = {0, 0};
    mUI.mRetries = {true};
    mUpload.mResults = {2, 3, 2, 0};
    RunCrashReportWindows(mUI, mUpload);
    EXPECT_EQ(mUI.mRetryAsked, 1);
    EXPECT_EQ(mUpload.mResets, 1);
    ASSERT_EQ(mUpload.mSent.size(), 2u);
    EXPECT_EQ(mUpload.mSent[0], mUpload.mSent[1]);
    EXPECT_TRUE(gCrashWindowDone);
}

// The failure result 4 stays as the last result; declining the retry ends the flow after one send.
TEST_F(CrashWindowsFlowTest, CancelAfterFailureEnds)
{
    SetCrashApp(&mApp);
    mUI.mPresses = {0, 0};
    mUI.mRetries = {false};
    mUpload.mResults = {4, 4};
    RunCrashReportWindows(mUI, mUpload);
    EXPECT_EQ(mUI.mRetryAsked, 1);
    EXPECT_EQ(mUpload.mSent.size(), 1u);
    EXPECT_TRUE(gCrashWindowDone);
}

// Aborting on the first progress poll must reach the channel as an abort, and an aborted transfer
// brings up no retry box.
TEST_F(CrashWindowsFlowTest, AbortWhileSendingClosesWithoutABox)
{
    SetCrashApp(&mApp);
    mUI.mPresses = {0, 0};
    mUI.mAbortAtPoll = 1;
    RunCrashReportWindows(mUI, mUpload);
    EXPECT_TRUE(mUpload.mAborted);
    EXPECT_EQ(mUI.mRetryAsked, 0);
    EXPECT_TRUE(gCrashWindowDone);
}

// The second press picks Abort in the details window, so the progress window never opens and
// nothing is sent.
TEST_F(CrashWindowsFlowTest, AbortInTheDetailsWindowSendsNothing)
{
    SetCrashApp(&mApp);
    mUI.mPresses = {0, 1};
    RunCrashReportWindows(mUI, mUpload);
    EXPECT_EQ(mUI.mWindows.size(), 2u);
    EXPECT_TRUE(mUpload.mSent.empty());
}

// Seven hundred running polls before done give the clock time to pass 12 seconds; the size check
// makes sure index 609 exists.
TEST_F(CrashWindowsFlowTest, DotsCountTheSecondsWaited)
{
    SetCrashApp(&mApp);
    mUI.mPresses = {0, 0};
    mUpload.mResults = std::deque<int>(700, 2);
    mUpload.mResults.push_back(0);
    RunCrashReportWindows(mUI, mUpload);
    ASSERT_GT(mUI.mProgress.size(), 650u);
    // Poll i comes after (i + 1) x 20 ms.
    EXPECT_EQ(mUI.mProgress[10], "Please Wait");
    // Poll 49 comes at exactly 1000 ms, the first poll with one dot.
    EXPECT_EQ(mUI.mProgress[49], "Please Wait .");
    EXPECT_EQ(mUI.mProgress[609], "Please Wait . ."); // 12.2 s: 12 mod 10
}

} // namespace
} // namespace Jorl
