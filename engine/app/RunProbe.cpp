/*
 * Turns the JORL_RUN_PROBE text into a set of scheduled actions and reports, then carries them out
 * as the main loop calls in. The order of calls is Start once, BeforeUpdate and AfterUpdate around
 * each update, BeforeDraw and AfterDraw around each draw shown (or AfterSkippedDraw where
 * SkipsDraw holds), and AtShutdown at the end. AfterUpdate fires everything keyed to the update
 * count just run, and AfterDraw gathers frame timings, steps the virtual clock and runs the redraw
 * comparison. State carried between calls includes the drag origin, the longest update and
 * processor time since the last draw, the virtual clock installed by Start, and the nudging thread
 * with its stop flag. Every report is a "PROBE" line on the debug output.
 */
#include "engine/app/RunProbe.h"

#include "engine/app/AppBase.h"
#include "engine/app/Screenshots.h"
#include "engine/image/ImageLib.h"
#include "engine/platform/system/Time.h"
#include "engine/platform/window/Messages.h"
#include "engine/platform/system/Environment.h"
#include "engine/platform/system/ProcessMemory.h"
#include "engine/util/DebugOutput.h"
#include "engine/util/Fnv1a.h"
#include "engine/util/Format.h"
#include "engine/util/MersenneTwister.h"
#include "engine/widget/WidgetManager.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace Jorl {

namespace {

// Nanoseconds since 1970 on the wall clock, and of processor time used by
// the whole process (every thread).
long long WallNanoseconds()
{
    return (long long)std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// t starts zeroed, so a clock that cannot be read gives 0.
long long CpuNanoseconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    // Whole seconds scaled to nanoseconds plus the remainder: 2 s and 5 ns give 2000000005.
    return (long long)t.tv_sec * 1'000'000'000ll + t.tv_nsec;
}

long long ProcessCpuNanoseconds() { return CpuNanoseconds(CLOCK_PROCESS_CPUTIME_ID); }
// The calling thread's alone.
long long ThreadCpuNanoseconds() { return CpuNanoseconds(CLOCK_THREAD_CPUTIME_ID); }

// Reads an optional '-' and decimal digits from pos. On success it stores the value and moves pos
// past the digits. It fails with pos unchanged when there is no digit or the run, sign included,
// is longer than 18 characters, which keeps strtoll inside long long. Example: "12,3" from 0 gives
// 12 with pos 2; "-x" fails.
bool ReadNumber(const std::string& text, size_t& pos, long long& value)
{
    size_t end = pos;
    if (end < text.size() && text[end] == '-')
        ++end;
    size_t digits = end;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9')
        ++end;
    if (end == digits || end - pos > 18)
        return false;
    value = std::strtoll(text.substr(pos, end - pos).c_str(), nullptr, 10);
    pos = end;
    return true;
}

} // namespace

// An empty text gives no probe; any other text gives one, even if Parse recognises none of its
// items.
std::unique_ptr<RunProbe> RunProbe::FromEnvironment()
{
    std::string text = Platform::GetEnvironmentText("JORL_RUN_PROBE");
    if (text.empty())
        return nullptr;
    return Parse(text);
}

RunProbe::RunProbe() = default;

// The nudging thread is joined first, so it cannot post through the backend after the probe is
// gone. The clock is reset only while ours is still the current one, so a clock installed since is
// left alone.
RunProbe::~RunProbe()
{
    StopNudging();
    if (mNoThreads)
        Platform::SetThreadStartsRefusedForTests(false);
    if (mClock && &Platform::CurrentClock() == mClock.get())
        Platform::SetClock(nullptr);
}

// Splits the text at each ';'. Each item is matched against the bare words, then, if it holds '=',
// against the named forms with up to four comma-separated numbers. Items that are unknown, badly
// formed or out of range are dropped without a word. A single-valued setting given twice keeps the
// last one. Example: "post=5,512,0,65537" reads four numbers and adds Post{5, 512, 0, 65537}.
std::unique_ptr<RunProbe> RunProbe::Parse(const std::string& text)
{
    auto probe = std::make_unique<RunProbe>();
    size_t start = 0;
    // The loop ends only through the break below; "<=" lets a trailing ';' yield one last, empty
    // item, which matches nothing.
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        std::string item = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (item == "loaded")
            probe->mReportLoaded = true;
        else if (item == "steady")
            probe->mSteady = true;
        else if (item == "holdloading")
            probe->mHoldLoading = true;
        else if (item == "pointer")
            probe->mReportPointer = true;
        else if (item == "nothreads")
            probe->mNoThreads = true;
        size_t pos = item.find('=');
        if (pos != std::string::npos) {
            std::string name = item.substr(0, pos);
            ++pos;
            long long values[4] = {};
            int count = 0;
            // Reading stops after four numbers, after a number not followed by a comma, or at the
            // first non-number. pos is left where it stopped: for "move=7,Button" the 7 is read,
            // the comma skipped, 'B' fails, so count is 1 and pos points at 'B'.
            while (count < 4 && ReadNumber(item, pos, values[count])) {
                ++count;
                if (pos < item.size() && item[pos] == ',')
                    ++pos;
                else
                    break;
            }
            // What follows the first number and its comma: a name or label.
            const bool named = count >= 1 && pos < item.size() && item[pos - 1] == ',' && values[0] >= 0 &&
                               values[0] < 100000000;
            // named is true only when a number ended with its comma and text that is not a number
            // follows, so rest is the name or label. A name that begins with a digit is read as a
            // number instead.
            const std::string rest = named ? item.substr(pos) : std::string();
            // Each form needs its own count and range; every=0 or every=1000000 is dropped. "seed"
            // with one number is the start seed, and with two it falls through to the reseed
            // branch at the end. "where" needs a value that does not start with a number, and
            // "frames" takes the whole text after '='.
            if (name == "every" && count == 1 && values[0] > 0 && values[0] < 1000000)
                probe->mEvery = int(values[0]);
            else if (name == "tally" && count == 1 && values[0] > 0 && values[0] < 1000000)
                probe->mTally = int(values[0]);
            else if (name == "slow" && count == 1 && values[0] > 0 && values[0] < 1000000)
                probe->mSlowFrameMilliseconds = int(values[0]);
            else if (name == "memory" && count == 1 && values[0] > 0 && values[0] < 1000000)
                probe->mMemoryEvery = int(values[0]);
            else if (name == "redraw" && count == 1 && values[0] > 0 && values[0] < 1000000)
                probe->mRedrawEvery = int(values[0]);
            else if (name == "post" && count == 4 && values[0] >= 0 && values[0] < 100000000)
                probe->mPosts.push_back({int(values[0]), uint32_t(values[1]), uintptr_t(values[2]), intptr_t(values[3])});
            else if (name == "seed" && count == 1 && values[0] >= 0 && values[0] <= 0xFFFFFFFFll) {
                probe->mSeeded = true;
                probe->mSeed = uint32_t(values[0]);
            } else if (name == "where" && count == 0 && item.size() > name.size() + 1)
                probe->mWhere.push_back(item.substr(name.size() + 1));
            else if (name == "frames" && pos < item.size())
                probe->mFramesFolder = item.substr(name.size() + 1);
            else if ((name == "move" || name == "click") && count == 1 && named && !rest.empty())
                probe->mAims.push_back({int(values[0]), name == "move" ? Pointer::Move : Pointer::Click, rest});
            else if (name == "wait" && count == 2 && pos == item.size() && values[0] >= 0 && values[0] < 100000000 && values[1] > 0 &&
                     values[1] < 100000000)
                probe->mWaits.push_back({int(values[0]), int(values[1])});
            else if (name == "stop" && count == 1 && pos == item.size() && values[0] >= 0 && values[0] < 100000000)
                probe->mStops.push_back(int(values[0]));
            else if (name == "check" && count == 1 && named && !rest.empty())
                probe->mChecks.push_back({int(values[0]), rest});
            else if (name == "drag" && count == 1 && named) {
                // NAME,DX,DY[,DX,DY...]: the name, then pairs of offsets
                // from its centre, each a step of the carried pointer.
                std::vector<std::pair<int, int>> steps;
                // rest is "NAME,DX,DY,..."; the first comma ends the name, which must not be
                // empty. Example: "drag=10,Die,5,0,5,5" gives rest "Die,5,0,5,5" and steps (5,0)
                // and (5,5).
                const size_t comma = rest.find(',');
                bool good = comma != std::string::npos && comma > 0;
                // Each pass reads ",DX,DY" from the comma at `at`. The loop stops at the end, at a
                // malformed pair, at an offset of 10000 or more either way, or past 100 steps, and
                // any failure drops the whole drag.
                for (size_t at = comma; good && at != std::string::npos && at < rest.size();) {
                    long long dx = 0;
                    long long dy = 0;
                    size_t cursor = at + 1;
                    good = ReadNumber(rest, cursor, dx) && cursor < rest.size() && rest[cursor] == ',';
                    ++cursor;
                    good = good && ReadNumber(rest, cursor, dy) && (cursor == rest.size() || rest[cursor] == ',') &&
                           std::llabs(dx) < 10000 && std::llabs(dy) < 10000 && steps.size() < 100;
                    if (good)
                        steps.emplace_back(int(dx), int(dy));
                    // A trailing comma leaves `at` on it, so the next pass reads nothing, fails,
                    // and the drag is dropped.
                    at = cursor == rest.size() ? std::string::npos : cursor;
                }
                if (good && !steps.empty()) {
                    const std::string object = rest.substr(0, comma);
                    const int u = int(values[0]);
                    // The press comes at U, one move at each following update, and the release one
                    // update later. In the example these are DragDown at 10, moves at 11 and 12,
                    // and DragUp at 13. Offsets are from the pressed centre, not from each other.
                    probe->mAims.push_back({u, Pointer::DragDown, object});
                    int after = u;
                    for (const auto& [dx, dy] : steps)
                        probe->mAims.push_back({++after, Pointer::DragMove, object, dx, dy});
                    // The release reuses the last step's offsets, so the button comes up where the
                    // last move went.
                    probe->mAims.push_back({after + 1, Pointer::DragUp, object, steps.back().first, steps.back().second});
                }
            } else if (name == "nudge" && count == 3 && pos == item.size() && values[0] >= 0 &&
                       values[0] < 100000000 && values[1] > 0 && values[1] <= 100000 && values[2] > 0 &&
                       values[2] <= 60000) {
                // Only one nudge is kept; a later item replaces it.
                probe->mNudge = {int(values[0]), int(values[1]), int(values[2])};
            } else if (name == "seed" && count == 2 && pos == item.size() && values[0] >= 0 &&
                       values[0] < 100000000 && values[1] >= 0 && values[1] <= 0xFFFFFFFFll) {
                // Several reseeds may share an update; AfterUpdate applies them in order, so the
                // last one holds.
                probe->mReseeds.push_back({int(values[0]), uint32_t(values[1])});
            }
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return probe;
}

// The seed goes to the application's record, to the engine's generator and to the C library's
// rand. The virtual clock starts at the current clock's time, so time does not jump when it takes
// over, and it is installed at most once.
void RunProbe::Start(JorlAppBase& app)
{
    if (mSeeded) {
        // A recording keeps the seed, so its playback starts from it too.
        app.mRandomSeed = int(mSeed);
        SeedRandom(int(mSeed));
        std::srand(mSeed);
    }
    if (mSteady && !mClock) {
        mClock = std::make_unique<Platform::VirtualClock>(Platform::CurrentClock().NowNanoseconds());
        Platform::SetClock(mClock.get());
    }
}

// Integer halves of the bounds: at 10,20 with size 31x8 the centre is 25,24. Fails as well when no
// game is registered.
bool RunProbe::FindObjectCentre(JorlAppBase& app, const std::string& name, int& x, int& y)
{
    Rect bounds;
    if (!app.mRunProbeGame || !app.mRunProbeGame->FindObject(name, bounds))
        return false;
    x = bounds.mX + bounds.mWidth / 2;
    y = bounds.mY + bounds.mHeight / 2;
    return true;
}

// Draws as it describes. The screen is repainted whole and read back, so the hash shows the state
// alone, not what the last partial frame left. keys hashes every byte of the key-down array. The
// keys and screen hashes are 0 without a widget manager, and the screen hash is also 0 when the
// pixels cannot be read. The game's own pairs go last.
std::string RunProbe::DescribeState(JorlAppBase& app)
{
    WidgetManager* widgets = app.mWidgetManager;
    // The next random number, drawn from a copy so the run's own stays put.
    MersenneTwister random = GlobalRandom();
    uint32_t keys = widgets ? Fnv1a32().Add(widgets->mKeyDown, sizeof(widgets->mKeyDown)).Value() : 0;
    // Every widget drawn afresh, so the picture depends on the state only.
    uint32_t screen = 0;
    if (widgets) {
        widgets->MarkAllDirty();
        widgets->DrawScreen();
        app.Redraw(nullptr);
        std::vector<uint32_t> pixels;
        int width = 0;
        int height = 0;
        if (app.ReadScreenPixels(pixels, width, height))
            screen = Fnv1a32().AddWords(pixels.data(), pixels.size()).Value();
    }
    std::string line =
        FormatString("next=%u mouse=%d,%d buttons=%d keys=%08x active=%d minimised=%d loaded=%d screen=%08x",
                     unsigned(random.Next()), widgets ? widgets->mLastMouseX : 0, widgets ? widgets->mLastMouseY : 0,
                     widgets ? widgets->mHeldButtons : 0, unsigned(keys), app.mActive ? 1 : 0,
                     app.mMinimised ? 1 : 0, app.mLoadingCompleted ? 1 : 0, unsigned(screen));
    if (app.mRunProbeGame)
        line += app.mRunProbeGame->Describe();
    return line;
}

// Press and move aims look up the named object now. Drag moves and the release add their offsets
// to the point where the drag went down, even if the object has moved since. A missing object
// gives one "missing" line and posts nothing; a missed press leaves the previous drag origin for
// the moves after it.
void RunProbe::SendPointer(JorlAppBase& app, const Aim& aim)
{
    int x = 0;
    int y = 0;
    if (aim.mKind == Pointer::DragMove || aim.mKind == Pointer::DragUp) {
        x = mDragX + aim.mDX;
        y = mDragY + aim.mDY;
    } else if (!FindObjectCentre(app, aim.mName, x, y)) {
        OutputDebugString(FormatString("PROBE missing %d %s\n", app.mUpdateCount, aim.mName.c_str()));
        return;
    }
    // Packed as the window system does, y in the high 16 bits and x in the low: x=300, y=200 give
    // 200*65536+300 = 13107500.
    const Platform::LParam at = Platform::LParam((uint32_t(y & 0xFFFF) << 16) | uint32_t(x & 0xFFFF));
    Platform::Backend& backend = app.GetBackend();
    const Platform::WindowHandle window = app.mMainWindow;
    switch (aim.mKind) {
    case Pointer::Move:
        backend.PostMessage(window, Platform::WM_MOUSEMOVE, 0, at);
        break;
    case Pointer::Click:
        backend.PostMessage(window, Platform::WM_MOUSEMOVE, 0, at);
        backend.PostMessage(window, Platform::WM_LBUTTONDOWN, Platform::MK_LBUTTON, at);
        backend.PostMessage(window, Platform::WM_LBUTTONUP, 0, at);
        break;
    case Pointer::DragDown:
        mDragX = x;
        mDragY = y;
        backend.PostMessage(window, Platform::WM_MOUSEMOVE, 0, at);
        backend.PostMessage(window, Platform::WM_LBUTTONDOWN, Platform::MK_LBUTTON, at);
        break;
    case Pointer::DragMove:
        // MK_LBUTTON in wParam marks the button as held during the move.
        backend.PostMessage(window, Platform::WM_MOUSEMOVE, Platform::MK_LBUTTON, at);
        break;
    case Pointer::DragUp:
        backend.PostMessage(window, Platform::WM_LBUTTONUP, 0, at);
        break;
    }
}

// At most one thread per probe: a thread that has already finished is still joinable, so a later
// call does nothing. The centre is taken once, and the thread works on a copy of the nudge
// settings. It uses this probe and the backend until StopNudging joins it.
void RunProbe::StartNudging(JorlAppBase& app)
{
    if (mNudger.joinable())
        return;
    Platform::Backend& backend = app.GetBackend();
    const Platform::WindowHandle window = app.mMainWindow;
    const int x = app.GetWidth() / 2;
    const int y = app.GetHeight() / 2;
    mNudger = std::thread([this, &backend, window, x, y, nudge = mNudge] {
        const auto gap = std::chrono::milliseconds(nudge.mMilliseconds);
        for (int n = 1; n <= nudge.mCount; ++n) {
            {
                // Real time, whatever clock the game runs on.
                std::unique_lock<std::mutex> hold(mNudgeMutex);
                // The wait ends early, with a return, once mNudgeStopping is set. Otherwise it
                // times out after the gap, so the first move comes one gap after the start.
                if (mNudgeStop.wait_for(hold, gap, [this] { return mNudgeStopping; }))
                    return;
            }
            // Odd moves go 8 pixels right of centre and even ones 8 left: with centre x 400, these
            // are 408, 392, 408 and so on.
            const int to = x + (n % 2 == 1 ? 8 : -8);
            const Platform::LParam at = Platform::LParam((uint32_t(y & 0xFFFF) << 16) | uint32_t(to & 0xFFFF));
            // Taken before the post, so the line gives the moment the move was posted.
            const long long posted = WallNanoseconds();
            backend.PostMessage(window, Platform::WM_MOUSEMOVE, 0, at);
            OutputDebugString(FormatString("PROBE nudge %d %lld\n", n, posted));
        }
    });
}

void RunProbe::StopNudging()
{
    if (!mNudger.joinable())
        return;
    {
        // The flag is set under the mutex before the notify, so the waiting thread either sees it
        // in its predicate or is woken by the notify.
        std::lock_guard<std::mutex> hold(mNudgeMutex);
        mNudgeStopping = true;
    }
    mNudgeStop.notify_all();
    mNudger.join();
}

// Writes nothing without a frames folder or when the image cannot be allocated.
void RunProbe::WriteFrame(const std::string& name, const std::vector<uint32_t>& pixels, int width, int height) const
{
    ImageLib::Image picture;
    if (mFramesFolder.empty() || !picture.Allocate(width, height))
        return;
    std::copy(pixels.begin(), pixels.end(), picture.mBits.get());
    ImageLib::WritePNG(mFramesFolder + "/" + name + ".png", picture);
}

// DescribeState repaints the screen whole first, so the picture written is of that fresh drawing.
void RunProbe::WriteCheck(JorlAppBase& app, const Check& check)
{
    OutputDebugString(
        FormatString("PROBE check %s %d %s\n", check.mLabel.c_str(), app.mUpdateCount, DescribeState(app).c_str()));
    if (mFramesFolder.empty())
        return;
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
    if (app.ReadScreenPixels(pixels, width, height))
        WriteFrame(check.mLabel, pixels, width, height);
}

// Only a frame the recorder held back, or drew in part, is checked, and only if the recorder can
// draw it again. A false return leaves AfterDraw's counter unreset, so the next such frame is
// tried instead. The raw surface is copied before and after the whole redraw, and only on a
// difference are both turned into colours, which leaves the screen holding the whole frame.
bool RunProbe::CheckRedraw(JorlAppBase& app)
{
    WidgetManager* widgets = app.mWidgetManager;
    // A frame drawn whole is its own full redraw.
    Rect area;
    const bool heldBack = widgets && widgets->mRecorder.LastFrameHeldBack();
    if (!widgets || !widgets->mScreenImage || !widgets->mRecorder.LastFrameRedrawable() ||
        !(heldBack || widgets->DrewInPart(area)))
        return false;
    // What the recorder drew, said before the redraw changes it.
    const std::string drawn =
        heldBack ? std::string("none") : FormatString("%d,%d,%dx%d", area.mX, area.mY, area.mWidth, area.mHeight);
    // Compared word for word; turned into colours only to be reported.
    std::vector<uint8_t> shownWords, wholeWords;
    // The copy must come first: RedrawLastFrame overwrites what was shown.
    if (!app.CopyScreenSurface(shownWords) || !widgets->mRecorder.RedrawLastFrame())
        return false;
    // A 3-D frame ends with its present, and is read back then.
    if (app.Is3DAccelerated())
        app.Redraw(nullptr);
    if (!app.CopyScreenSurface(wholeWords))
        return false;
    // Counted as checked from here on, even when reading the colours back fails below.
    ++mRedrawsChecked;
    if (shownWords == wholeWords)
        return true;
    // The screen holds each in turn to be read in colour (bits of a word
    // that hold no colour do not count), the whole frame last.
    std::vector<uint32_t> shown, whole;
    int width = 0, height = 0;
    if (!app.RestoreScreenSurface(shownWords) || !app.ReadScreenPixels(shown, width, height) ||
        !app.RestoreScreenSurface(wholeWords) || !app.ReadScreenPixels(whole, width, height) ||
        shown.size() != whole.size())
        return true;
    const auto differs = std::mismatch(shown.begin(), shown.end(), whole.begin());
    if (differs.first == shown.end())
        return true;
    ++mRedrawsDiffering;
    // Index to position: with width 640, index 1283 is x 3, y 2.
    const size_t at = size_t(differs.first - shown.begin());
    const int frame = app.mDrawCount.load();
    OutputDebugString(FormatString("PROBE redraw-differs %d %d %d,%d shown=%06x whole=%06x drawn=%s\n", frame,
                                   app.mUpdateCount, int(at % size_t(width)), int(at / size_t(width)),
                                   unsigned(shown[at] & 0xFFFFFF), unsigned(whole[at] & 0xFFFFFF), drawn.c_str()));
    // The first few differences as pictures: one shows what is wrong.
    if (mRedrawsDiffering <= kRedrawFramesWritten) {
        WriteFrame(FormatString("redraw-%d-shown", frame), shown, width, height);
        WriteFrame(FormatString("redraw-%d-whole", frame), whole, width, height);
    }
    return true;
}

// Thread processor time is read only when slow frames are reported.
void RunProbe::BeforeUpdate()
{
    mUpdateStart = Clock::now();
    if (mSlowFrameMilliseconds > 0)
        mUpdateCpuStart = ThreadCpuNanoseconds();
}

// Strictly between U and U+N: wait=10,5 leaves out the draws after updates 11 to 14, and drawing
// resumes after update 15. Overlapping waits join up.
bool RunProbe::SkipsDraw(int updateCount) const
{
    for (const Wait& wait : mWaits)
        if (updateCount > wait.mAfter && updateCount < wait.mAfter + wait.mUpdates)
            return true;
    return false;
}

// Steps the clock as far as a draw would, so steady time is the same whether or not the frame is
// drawn.
void RunProbe::AfterSkippedDraw()
{
    if (mClock)
        mClock->AdvanceMilliseconds(kSteadyDrawMilliseconds);
}

void RunProbe::BeforeDraw()
{
    mDrawStart = Clock::now();
    if (mSlowFrameMilliseconds > 0)
        mDrawCpuStart = ThreadCpuNanoseconds();
}

// frame is the longest update since the last draw plus this draw. The update processor time is
// summed and cleared on every frame, slow or not. For the redraw check, frames drawn whole only
// add to mShownWhole; the others count towards mRedrawEvery. The counter is cleared only by a
// completed check, so a frame that cannot be drawn again hands the check to the next.
void RunProbe::AfterDraw(JorlAppBase& app)
{
    if (mReportLoaded && !mFirstFrameReported) {
        mFirstFrameReported = true;
        OutputDebugString(FormatString("PROBE first-frame %d %lld %lld\n", app.mUpdateCount, WallNanoseconds(),
                                       ProcessCpuNanoseconds()));
    }
    const Clock::duration draw = Clock::now() - mDrawStart;
    const Clock::duration frame = mLongestUpdateSinceDraw + draw;
    mLongestDraw = std::max(mLongestDraw, draw);
    mLongestFrame = std::max(mLongestFrame, frame);
    if (mSlowFrameMilliseconds > 0) {
        // Asked every frame: the game may follow a stretch as it goes.
        const std::string stretch = app.mRunProbeGame ? app.mRunProbeGame->FrameStretch() : std::string();
        const long long cpu = mUpdatesCpuSinceDraw + ThreadCpuNanoseconds() - mDrawCpuStart;
        mUpdatesCpuSinceDraw = 0;
        if (frame > std::chrono::milliseconds(mSlowFrameMilliseconds)) {
            auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
            OutputDebugString(FormatString("PROBE slow-frame %d %.2f %.2f %.2f %.2f%s%s\n", app.mUpdateCount,
                                           ms(frame), ms(mLongestUpdateSinceDraw), ms(draw), double(cpu) / 1e6,
                                           stretch.empty() ? "" : " ", stretch.c_str()));
        }
    }
    mLongestUpdateSinceDraw = {};
    // On the steady clock a draw takes a fixed time, long enough for the
    // loop to catch up with as many updates as it allows between two
    // draws: the same draws at the same updates on every machine, and few
    // of them, since the picture the checks read is drawn afresh anyway.
    if (mClock)
        mClock->AdvanceMilliseconds(kSteadyDrawMilliseconds);
    if (mRedrawEvery > 0) {
        // A frame the recorder drew whole is its own full redraw.
        Rect area;
        const WidgetManager* widgets = app.mWidgetManager;
        if (widgets && !widgets->mRecorder.LastFrameHeldBack() && !widgets->DrewInPart(area)) {
            ++mShownWhole;
        } else if (++mShownSinceRedraw >= mRedrawEvery) {
            const long long cpu = ProcessCpuNanoseconds();
            if (CheckRedraw(app))
                mShownSinceRedraw = 0;
            // Processor time of the whole process around the check, added to the shutdown total.
            mRedrawCpu += ProcessCpuNanoseconds() - cpu;
        }
    }
}

// Runs the update's work in a fixed order: reseeds, then input, then the report lines, then
// checks, and the stop last, so every line for the update is out before the process stops.
void RunProbe::AfterUpdate(JorlAppBase& app)
{
    // A cleared start means no BeforeUpdate came first; clearing it again stops a second call from
    // counting the same update twice.
    if (mUpdateStart != Clock::time_point()) {
        const Clock::duration update = Clock::now() - mUpdateStart;
        mLongestUpdate = std::max(mLongestUpdate, update);
        mLongestUpdateSinceDraw = std::max(mLongestUpdateSinceDraw, update);
        mUpdateStart = {};
        if (mSlowFrameMilliseconds > 0)
            mUpdatesCpuSinceDraw += ThreadCpuNanoseconds() - mUpdateCpuStart;
    }
    if (mSteady && app.mLoadingThreadStarted) {
        // A loading thread started by this update ends before the state
        // is described and the next update runs, whatever the machine's
        // pace; its message boxes are served meanwhile, as the loop would.
        while (!app.mLoadingDone.load(std::memory_order_acquire) && !app.mClosing) {
            app.ServePendingBoxes();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    // So do the pictures asked for ahead of a screen.
    while (mSteady && app.mImageBatchesRunning.load() > 0 && !app.mClosing)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    const int update = app.mUpdateCount;
    // Not input: a playback reseeds where the recorded run did.
    for (const Reseed& reseed : mReseeds) {
        if (reseed.mAfter == update) {
            SeedRandom(int(reseed.mSeed));
            std::srand(reseed.mSeed);
        }
    }
    // During demo playback, posts, aims and the nudge start are skipped, not put off: each is due
    // only at its exact update.
    if (!app.mDemo.mPlaying) {
        for (const Post& post : mPosts) {
            if (post.mUpdate == update)
                app.GetBackend().PostMessage(app.mMainWindow, post.mMessage, post.mWParam, post.mLParam);
        }
        for (const Aim& aim : mAims) {
            if (aim.mUpdate == update)
                SendPointer(app, aim);
        }
        if (mNudge.mAfter == update)
            StartNudging(app);
    }
    if (mReportPointer && app.mWidgetManager) {
        const Point at(app.mWidgetManager->mLastMouseX, app.mWidgetManager->mLastMouseY);
        // The first update only records the position; a line needs a position to compare with.
        if (mPointer && (at.mX != mPointer->mX || at.mY != mPointer->mY))
            OutputDebugString(FormatString("PROBE pointer %d %d,%d %lld\n", update, at.mX, at.mY, WallNanoseconds()));
        mPointer = at;
    }
    if (mReportLoaded && !mLoadedReported && app.mLoadingCompleted) {
        mLoadedReported = true;
        OutputDebugString(
            FormatString("PROBE loaded %d %lld %lld\n", update, WallNanoseconds(), ProcessCpuNanoseconds()));
    }
    // Update 0 also matches, since 0 % N is 0.
    if (mTally > 0 && update % mTally == 0)
        OutputDebugString(FormatString("PROBE tally %d %d %lld %lld %lld\n", update, app.mDrawCount.load(),
                                       WallNanoseconds(), ProcessCpuNanoseconds(),
                                       ThreadCpuNanoseconds()));
    if (mMemoryEvery > 0 && update % mMemoryEvery == 0) {
        const Platform::ResidentMemory memory = Platform::GetResidentMemory();
        const std::string place = app.mRunProbeGame ? app.mRunProbeGame->Place() : std::string();
        const ImageMemory images = app.MeasureImageMemory();
        // Sizes are in kB, truncated by the division by 1024.
        OutputDebugString(FormatString(
            "PROBE memory %d %.0f %lld %lld %s pixels=%lld forms=%lld copies=%lld textures=%lld\n", update,
            std::chrono::duration<double, std::milli>(Clock::now() - mStartTime).count(),
            (long long)(memory.mBytes / 1024), (long long)(memory.mPeakBytes / 1024),
            place.empty() ? "-" : place.c_str(),
            (long long)((images.mBits + images.mPalettised + images.mSurface) / 1024),
            (long long)((images.mNativeAlpha + images.mRunLengthAlpha + images.mRunLengthAdditive) / 1024),
            (long long)(images.mTextureCopies / 1024), (long long)(images.mTextureKept / 1024)));
    }
    if (mEvery > 0 && update % mEvery == 0) {
        std::string where;
        for (const std::string& name : mWhere) {
            int x = 0;
            int y = 0;
            where += " where=" + name + ":" +
                     (FindObjectCentre(app, name, x, y) ? FormatString("%d,%d", x, y) : std::string("-"));
        }
        OutputDebugString(FormatString("PROBE %d %s%s\n", update, DescribeState(app).c_str(), where.c_str()));
    }
    for (const Check& check : mChecks) {
        if (check.mUpdate == update)
            WriteCheck(app, check);
    }
    // Listed twice or more, an update still stops once. Settle runs before the line, so the game's
    // files are on disk when a test sees it.
    if (std::find(mStops.begin(), mStops.end(), update) != mStops.end()) {
        if (app.mRunProbeGame)
            app.mRunProbeGame->Settle();
        OutputDebugString(FormatString("PROBE stopped %d\n", update));
        Platform::StopUntilContinued();
    }
}

// Runs once even if called again. The nudging thread is stopped before the last state line, so no
// move lands after it.
void RunProbe::AtShutdown(JorlAppBase& app)
{
    if (mEnded)
        return;
    mEnded = true;
    StopNudging();
    OutputDebugString(FormatString("PROBE end %d %s\n", app.mUpdateCount, DescribeState(app).c_str()));
    if (mRedrawEvery > 0)
        OutputDebugString(FormatString("PROBE redraw %d %d %d %.0fms\n", mRedrawsChecked, mRedrawsDiffering,
                                       mShownWhole, double(mRedrawCpu) / 1e6));
    auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    OutputDebugString(FormatString("PROBE timing wall=%.0fms updates=%d longest_update=%.2fms longest_draw=%.2fms "
                                   "longest_frame=%.2fms\n",
                                   ms(Clock::now() - mStartTime), app.mUpdateCount, ms(mLongestUpdate),
                                   ms(mLongestDraw), ms(mLongestFrame)));
}

} // namespace Jorl
