// Dialogs by id, their buttons as application button events, waiting on a
// dialog in a nested loop, message boxes, the fatal error box, boxes raised
// on the loading thread, and the screen-saver log.
#include "TestApp.h"

#include "engine/font/FontData.h"
#include "engine/font/ImageFont.h"
#include "engine/util/StringUtil.h"
#include "engine/platform/window/MessageBox.h"
#include "engine/widget/Dialog.h"
#include "engine/widget/DialogButton.h"
#include "engine/widget/WidgetManager.h"
#include "tests/engine/font/FontFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace Jorl {
namespace {

using namespace Platform;
using Testing::CountingWidget;
using Testing::ScopedHomes;
using Testing::TestApp;

// A dialog that reports its own deletion.
class TrackedDialog : public Dialog {
public:
    TrackedDialog(int id, bool modal, int* deleted)
        : Dialog(nullptr, nullptr, id, modal, L"Header", L"Body", L"", DIALOG_BUTTONS_YES_NO), mDeleted(deleted)
    {
    }
    ~TrackedDialog() override { ++*mDeleted; }
    int* mDeleted;
};

class DialogTest : public testing::Test {
protected:
    // mApp is declared after mScope and mClock, so it is built with the virtual clock already
    // installed and is destroyed before that clock scope ends; Init runs before each test body.
    DialogTest() : mScope(mClock) { mApp.Init(); }

    // Main-loop steps (which serve the boxes of other threads) until the
    // loading thread is done.
    void RunLoopUntilLoaded()
    {
        // The deadline uses the real steady clock rather than the virtual one, so a loading thread
        // that never finishes fails the test after ten seconds instead of hanging it.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!mApp.mLoadingDone && std::chrono::steady_clock::now() < deadline) {
            // Cleared before every step, so each LoopStep starts from the same pacing state.
            mApp.mPacingState = 0;
            mApp.LoopStep(nullptr);
            // The short sleep gives the loading thread time to run between main-loop steps; boxes
            // it raises are shown only by these steps.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(mApp.mLoadingDone);
    }

    VirtualClock mClock;
    ScopedClock mScope;
    ScopedHomes mHomes;
    TestApp mApp;
};

// The dialog is given zero size, so the application sizes it: 512 wide, and x = (1024 - 512) / 2 =
// 256 centres it on the 1024-wide canvas; the height is what the dialog prefers for that width.
TEST_F(DialogTest, ADialogOfZeroWidthIsSizedAndPlacedOnTheCanvas)
{
    Dialog* dialog = mApp.ShowDialog(7, false, L"Head", L"Body", L"", DIALOG_BUTTONS_OK_CANCEL);
    EXPECT_EQ(dialog->mWidth, 512);
    EXPECT_EQ(dialog->mX, 256);
    EXPECT_EQ(dialog->mY, 153);
    EXPECT_EQ(dialog->mHeight, dialog->GetPreferredHeight(512));
    EXPECT_EQ(mApp.GetDialog(7), dialog);
    EXPECT_TRUE(mApp.mWidgetManager->HasWidget(dialog));
    EXPECT_EQ(mApp.GetDialogCount(), 1);

    // A dialog given a size before it is added keeps its own rectangle.
    auto* sized = new Dialog(nullptr, nullptr, 8, false, L"", L"", L"", DIALOG_BUTTONS_NONE);
    sized->Resize(10, 20, 300, 100);
    mApp.AddDialog(sized);
    EXPECT_EQ(sized->GetRect(), Rect(10, 20, 300, 100));
    EXPECT_EQ(mApp.GetDialogCount(), 2);
}

// Both dialogs share id 5; the second replaces the first in the id table and in the widget
// manager.
TEST_F(DialogTest, ShowingADialogWithAnIdInUseReplacesTheOldOne)
{
    int deleted = 0;
    auto* first = new TrackedDialog(5, false, &deleted);
    mApp.AddDialog(first);
    auto* second = new TrackedDialog(5, false, &deleted);
    mApp.AddDialog(second);
    EXPECT_EQ(mApp.GetDialog(5), second);
    EXPECT_FALSE(mApp.mWidgetManager->HasWidget(first));
    // The replaced dialog is only queued for deletion; ProcessTimedDeletions is the step that
    // frees it.
    EXPECT_EQ(deleted, 0) << "deleted by the loop, not at once";
    mApp.ProcessTimedDeletions();
    EXPECT_EQ(deleted, 1);
    // An id with no dialog is reported as false, and nothing is killed.
    EXPECT_FALSE(mApp.KillDialogById(99));
    // KillDialog takes the dialog out of the count at once, but it is freed only on the next
    // ProcessTimedDeletions.
    mApp.KillDialog(second);
    EXPECT_EQ(mApp.GetDialogCount(), 0);
    mApp.ProcessTimedDeletions();
    EXPECT_EQ(deleted, 2);
}

// For dialog id 5, Yes is expected as 2005 and No as 3005 in the application's button-event log.
TEST_F(DialogTest, ButtonsBecomeButtonEventsOfTheApplication)
{
    Dialog* dialog = mApp.ShowDialog(5, false, L"", L"Quit?", L"", DIALOG_BUTTONS_YES_NO);
    dialog->ButtonPressed(DIALOG_RESULT_YES);
    dialog->ButtonClicked(DIALOG_RESULT_YES);
    dialog->ButtonClicked(DIALOG_RESULT_NO);
    // A result that is no known button adds no log entry and leaves the result at No; otherwise
    // the last three log entries would differ.
    dialog->ButtonClicked(1234);
    std::vector<std::string> events(mApp.mLog.end() - 3, mApp.mLog.end());
    EXPECT_EQ(events, (std::vector<std::string>{"ButtonPressed 2005", "ButtonClicked 2005", "ButtonClicked 3005"}));
    EXPECT_EQ(dialog->mResult, DIALOG_RESULT_NO);
}

TEST_F(DialogTest, AModalDialogBlocksTheWidgetsBelowUntilItIsKilled)
{
    // A full-canvas widget under the dialog shows which points the modal dialog blocks.
    CountingWidget below;
    below.Resize(0, 0, 1024, 768);
    mApp.mWidgetManager->AddWidget(&below);
    Dialog* dialog = mApp.ShowDialog(3, true, L"", L"Sure?", L"", DIALOG_BUTTONS_YES_NO);
    EXPECT_EQ(mApp.mWidgetManager->mModalWidget, dialog);
    EXPECT_EQ(mApp.mWidgetManager->GetWidgetAt(5, 5, nullptr, nullptr), nullptr);
    EXPECT_EQ(mApp.mWidgetManager->GetWidgetAt(300, 160, nullptr, nullptr), dialog);
    // A point 30 pixels above the dialog's bottom edge lands on its first button.
    EXPECT_EQ(mApp.mWidgetManager->GetWidgetAt(300, dialog->mY + dialog->mHeight - 30, nullptr, nullptr),
              static_cast<Widget*>(dialog->mFirstButton))
        << "its buttons, in front of it, are not blocked";
    mApp.KillDialogById(3);
    // Killing the modal dialog clears the modal widget, so the point at 5,5 reaches the widget
    // below again.
    EXPECT_EQ(mApp.mWidgetManager->mModalWidget, nullptr);
    EXPECT_EQ(mApp.mWidgetManager->GetWidgetAt(5, 5, nullptr, nullptr), &below);
    mApp.mWidgetManager->RemoveWidget(&below);
}

TEST_F(DialogTest, ADialogKilledInsideItsOwnWaitOutlivesTheWait)
{
    int deleted = 0;
    auto* dialog = new TrackedDialog(4, true, &deleted);
    mApp.AddDialog(dialog);
    CountingWidget clicker;
    mApp.mWidgetManager->AddWidget(&clicker);
    int nestedDepth = 0;
    // The third update is expected to happen inside the nested loop that WaitForResult runs, so
    // the click and the kill happen during the wait.
    clicker.mOnUpdate = [&] {
        if (clicker.mUpdates != 3)
            return;
        nestedDepth = mApp.mLoopDepth;
        // A button click whose handler kills the dialog at once.
        dialog->ButtonClicked(DIALOG_RESULT_YES);
        mApp.KillDialogById(4);
    };
    mApp.mLoadingCompleted = true;
    // With depth 1 already, the wait's own loop should report depth 2.
    mApp.mLoopDepth = 1; // waiting from inside a loop step
    int result = dialog->WaitForResult(true);
    EXPECT_EQ(result, DIALOG_RESULT_YES);
    EXPECT_EQ(nestedDepth, 2);
    // The dialog was killed inside its own wait but must still exist when the wait returns; it is
    // freed only by ProcessTimedDeletions.
    EXPECT_EQ(deleted, 0) << "still alive when the wait returned";
    mApp.ProcessTimedDeletions();
    EXPECT_EQ(deleted, 1);
    mApp.mLoopDepth = 0;
    mApp.mWidgetManager->RemoveWidget(&clicker);
}

TEST_F(DialogTest, WaitingEndsWhenTheLoopEnds)
{
    Dialog* dialog = mApp.ShowDialog(9, true, L"", L"", L"", DIALOG_BUTTONS_OK_CANCEL);
    // With the loops told to exit, the wait returns No result, although no button was clicked.
    mApp.mExitLoops = true;
    EXPECT_EQ(dialog->WaitForResult(false), DIALOG_RESULT_NONE);
    mApp.mExitLoops = false;
}

TEST_F(DialogTest, MessageBoxesAreFramedAndAnswered)
{
    HeadlessBackend& backend = mApp.Headless();
    backend.QueueMessageBoxAnswer(IDYES);
    // Time piled up before the box and a held key must both be cleared by showing it.
    mApp.mTimeAccumulator = 150;
    mApp.mWidgetManager->mKeyDown[size_t('K')] = true;
    EXPECT_EQ(mApp.ShowMessageBox(L"Keep it?", L"Question", MB_YESNO), IDYES);
    EXPECT_EQ(mApp.mTimeAccumulator, 0) << "time in the box is not caught up";
    EXPECT_FALSE(mApp.mWidgetManager->mKeyDown[size_t('K')]) << "keys released in the box do not stay down";

    mApp.ShowFatalErrorBox(L"It broke");
    mApp.ShowFatalErrorBoxNarrow("Narrow broke");
    // This box is expected to return 0 and to leave no record, so the transcript below holds three
    // boxes, not four.
    EXPECT_EQ(mApp.ShowMessageBoxNarrow("silent", "debug", MB_OK), 0);
    std::vector<MessageBoxRecord> boxes = backend.MessageBoxTranscript();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].caption, L"Question");
    EXPECT_EQ(boxes[0].flags, MB_YESNO);
    // A fatal error box uses its own caption and the error icon, whatever text it carries.
    EXPECT_EQ(boxes[1].caption, L"FATAL ERROR");
    EXPECT_EQ(boxes[1].text, L"It broke");
    EXPECT_EQ(boxes[1].flags, MB_ICONERROR);
    EXPECT_EQ(boxes[2].text, L"Narrow broke");

    // After Shutdown, a fatal error box is dropped and nothing is added to the transcript.
    mApp.Shutdown();
    mApp.ShowFatalErrorBox(L"during shutdown");
    EXPECT_EQ(backend.MessageBoxTranscript().size(), 3u) << "a fatal error while closing shows no box";
}

TEST_F(DialogTest, ABoxRaisedOnTheLoadingThreadIsShownByTheMainThread)
{
    HeadlessBackend& backend = mApp.Headless();
    // The queued answer is used by the box that the main thread shows.
    backend.QueueMessageBoxAnswer(IDRETRY);
    std::atomic<int> answer{0};
    mApp.mLoadingWork = [&] { answer = mApp.ShowMessageBox(L"Disk?", L"Loading", MB_RETRYCANCEL); };
    mApp.StartLoadingThread();
    // No main-loop step runs during this sleep, so the loading thread's box must still be pending
    // and unanswered.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(answer, 0) << "the box waits for the main thread";
    EXPECT_TRUE(backend.MessageBoxTranscript().empty());
    RunLoopUntilLoaded();
    EXPECT_EQ(answer, IDRETRY);
    ASSERT_EQ(backend.MessageBoxTranscript().size(), 1u);
    EXPECT_EQ(backend.MessageBoxTranscript()[0].text, L"Disk?");
}

// Fonts load on the loading thread; their descriptor errors are shown by
// the main thread, and the font is left without layers.
TEST_F(DialogTest, AFontDescriptorErrorOnTheLoadingThreadIsShownByTheMainThread)
{
    Testing::TempFolder folder;
    const std::string path = folder.Path() + "/broken.txt";
    std::ofstream(path, std::ios::binary) << FontTest::Utf16(L"CreateLayer Main;\nLayerSetAscent Mian 3;");
    HeadlessBackend& backend = mApp.Headless();
    // The flag starts true, so a false value can only come from the font load.
    std::atomic<bool> loaded{true};
    mApp.mLoadingWork = [&] {
        Jorl::ImageFont font(&mApp, path);
        loaded = font.mFontData->mLoaded;
    };
    mApp.StartLoadingThread();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(backend.MessageBoxTranscript().empty()) << "the loading thread waits for the main thread";
    RunLoopUntilLoaded();
    EXPECT_FALSE(loaded);
    const std::wstring where = L"Font Descriptor Error in " + Jorl::StringToWString(path) + L"\r\n";
    const std::vector<MessageBoxRecord> boxes = backend.MessageBoxTranscript();
    ASSERT_EQ(boxes.size(), 2u);
    // The misspelt layer name gives two errors for the same line, each in its own fatal box, and
    // both are shown by the main thread.
    EXPECT_EQ(boxes[0].text, where + L"Undefined Layer on Line 2:\r\n\r\nLayerSetAscent Mian 3");
    EXPECT_EQ(boxes[1].text, where + L"Invalid Paramater Type on Line 2:\r\n\r\nLayerSetAscent Mian 3");
    EXPECT_EQ(boxes[0].caption, L"FATAL ERROR");
}

TEST_F(DialogTest, ABoxPendingAtShutdownDoesNotHoldUpTheExit)
{
    // The answer starts at -1, so a value the box did not give cannot be mistaken for one it did.
    std::atomic<int> answer{-1};
    mApp.mLoadingWork = [&] { answer = mApp.ShowMessageBox(L"Late", L"Loading", MB_YESNO); };
    mApp.StartLoadingThread();
    // The sleep gives the loading thread time to raise its box before Shutdown.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // No answer is queued; the pending box must end with No once the application shuts down, so
    // WaitForLoadingThread returns.
    mApp.Shutdown();
    mApp.WaitForLoadingThread();
    EXPECT_EQ(answer, IDNO);
}

TEST_F(DialogTest, InScreenSaverModeBoxesGoToTheLogFile)
{
    Testing::TempFolder folder;
    std::string old = Platform::CurrentFolder();
    ASSERT_TRUE(Platform::ChangeFolder(folder.Path()));
    // This line stands for text left by an earlier run; the first box of this run must replace it.
    std::ofstream(folder.Path() + "/ScrError.txt") << "from an earlier run\n";
    mApp.mScreenSaverMode = true;
    // In screen-saver mode a box returns 1 at once and reaches the log file, not the backend.
    EXPECT_EQ(mApp.ShowMessageBox(L"first", L"c", MB_YESNO), 1);
    mApp.ShowFatalErrorBox(L"second");
    // The folder is restored before the checks; the file is read by its full path.
    Platform::ChangeFolder(old);
    EXPECT_TRUE(mApp.Headless().MessageBoxTranscript().empty());
    std::ifstream in(folder.Path() + "/ScrError.txt");
    std::string line1, line2, extra;
    std::getline(in, line1);
    std::getline(in, line2);
    // Each line only has to start with the box text and a space; whatever follows on the line is
    // not checked.
    EXPECT_EQ(line1.rfind("first ", 0), 0u) << line1;
    EXPECT_EQ(line2.rfind("second ", 0), 0u) << line2;
    EXPECT_FALSE(std::getline(in, extra)) << "the first line of a run replaced the file";
}

} // namespace
} // namespace Jorl
