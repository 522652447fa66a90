#pragma once
// A hook for the end-to-end tests of the real program, off unless the
// environment variable JORL_RUN_PROBE is set. Its value is a list of items
// separated by ';':
//   every=N            after every Nth update, one line of the run's state
//                      goes to the debug output: "PROBE <update> ...";
//   post=U,M,W,L       once update U has run, the window message M with
//                      wParam W and lParam L (decimal) is posted to the main
//                      window, as the window system would deliver input;
//   move=U,NAME        once update U has run, the mouse moves to the centre
//                      of the named object's screen bounds (the game names
//                      its objects, see RunProbeGame);
//   click=U,NAME       the same, then the left button goes down and up;
//   drag=U,NAME,DX,DY[,DX,DY...]  the button goes down at the object's
//                      centre after update U, the mouse moves to each DX,DY
//                      from there in turn after U+1, U+2, ..., and the
//                      button comes up at the last one after the next
//                      update (a die carried through several cells);
//   check=U,LABEL      after update U, one line "PROBE check LABEL <update>
//                      ..." with the state;
//   wait=U,N           nothing is drawn from update U until update U+N
//                      has run (on the steady clock each draw left out
//                      still takes its time), so a long wait costs only
//                      its updates; a check draws its frame afresh anyway;
//   stop=U             after update U (and its checks), once the game has
//                      finished its own writes (RunProbeGame::Settle), one
//                      line "PROBE stopped U" and the process stops itself
//                      (SIGSTOP) until continued (SIGCONT): a test changes
//                      the program's files from outside between two
//                      updates, as a player or another program would;
//   frames=DIR         each check's frame is also written as DIR/LABEL.png;
//   seed=N             the engine's generator and the C library's rand
//                      start from N;
//   seed=U,N           both start again from N once update U has run (a
//                      played-back demo too): what a puzzle deals and
//                      draws from there on no longer hangs on the run's
//                      earlier randomness, so its moves can be worked out
//                      on the bench from the same seed;
//   steady             the clock steps by itself: time passes only while
//                      the main loop waits for its next update and by a
//                      fixed step per draw, a loading thread or a batch of
//                      pictures (ImageBatch) started in an update has
//                      finished before the next one, and no
//                      sound plays (the sound and music devices keep time
//                      of their own), so a run is the same on any machine;
//   where=NAME         each "every" line also tells where the named object
//                      is: " where=NAME:X,Y" (its centre in the window) or
//                      " where=NAME:-", so a test can aim the window
//                      system's own pointer at it;
//   loaded             after the first update once loading has completed,
//                      one line "PROBE loaded <update> <ns> <cpu>" with the
//                      wall clock in nanoseconds since 1970 and the
//                      processor time of the whole process so far in
//                      nanoseconds; before it, at the first frame shown,
//                      "PROBE first-frame <update> <ns> <cpu>" (start-up
//                      timing);
//   tally=N            after every Nth update, "PROBE tally <update>
//                      <presents> <ns> <cpu> <main cpu>": frames shown so
//                      far, the wall clock and the processor time as above,
//                      and the main thread's own processor time (the cost
//                      of a screen over a stretch of time);
//   nudge=U,N,MS       from update U on, a thread of the probe's own moves
//                      the mouse N times, MS milliseconds of real time
//                      apart (the first MS after U), between two points
//                      near the window's centre: each move is posted to
//                      the main window from outside the main loop, as the
//                      window system delivers input, with a line "PROBE
//                      nudge <n> <ns>" (the wall clock as it is posted);
//   pointer            after each update at which the mouse position the
//                      widgets were given differs from that at the update
//                      before, "PROBE pointer <update> <x>,<y> <ns>": when
//                      the game's update first saw the pointer where it
//                      went (the time from input to the update answering
//                      it, beside the nudge lines or the window system's
//                      own pointer moved from outside);
//   holdloading        the loading thread waits, before the game's loading
//                      procedure, until the program closes: the loading
//                      screen stays up (its cost alone);
//   nothreads          no thread of the program's own starts, as on a
//                      system at its limit, from the sound's start to the
//                      probe's end: each one's work runs another way;
//   slow=N             each frame (a draw and the longest update before it)
//                      of more than N ms of real time gives one line "PROBE
//                      slow-frame <update> <frame ms> <update ms> <draw
//                      ms> <processor ms>" (the last: the main thread's
//                      processor time for every update since the last draw
//                      and the draw, which a busy machine does not
//                      lengthen), followed by the game's word for where it is
//                      when it is between two of its screens (" change"
//                      for a scene change's fade, " start" from the start
//                      of play to the first scene), so a benchmark can
//                      tell where long frames fall;
//   memory=N           after every Nth update, "PROBE memory <update> <ms>
//                      <resident kB> <peak kB> <place> pixels=<kB>
//                      forms=<kB> copies=<kB> textures=<kB>": the real
//                      time since the start, the process's resident memory
//                      and its peak so far, where the game is (its own
//                      word, "-" for none), and of that memory what the
//                      images hold (JorlAppBase::MeasureImageMemory):
//                      pixels, palette forms and surfaces; display-format
//                      and run-length forms; their textures' texel copies;
//                      what the renderer keeps of their textures. The
//                      memory over a run and where it goes.
//   redraw=N           every Nth frame shown that the widget manager's
//                      recorder did not draw whole (one drawn only where
//                      it changed, or not drawn at all since it repeated
//                      the last) is drawn again, whole, from the same calls
//                      and compared pixel by pixel with what was shown; one
//                      that cannot be drawn again so hands the check to the
//                      next. A frame drawn whole is its own full redraw. A
//                      difference writes "PROBE redraw-differs <frame>
//                      <update> <x>,<y> shown=RRGGBB whole=RRGGBB
//                      drawn=<area>" (the first differing pixel; the part
//                      the frame drew, or "none"), and with frames=DIR, for
//                      the first three, both pictures as
//                      DIR/redraw-<frame>-shown.png and -whole.png. At
//                      shutdown "PROBE redraw <checked> <differing>
//                      <whole> <ms>ms": frames compared, those that
//                      differed, frames shown drawn whole, and the
//                      processor time the checks took.
// Messages are not posted while a demo plays (its input comes from the
// demo). At shutdown a last line "PROBE end <update> ..." is written,
// followed by "PROBE timing ..." with the run's wall time, its longest
// update, its longest draw and its longest frame (a draw and the longest
// update before it).
#include "engine/util/Geometry.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Jorl {

class JorlAppBase;

namespace Platform {
class VirtualClock;
}

// What a game adds to the probe; the application base holds one when the
// game registers it (the engine knows no game).
class RunProbeGame {
public:
    virtual ~RunProbeGame() = default;
    // " name=value" pairs appended to each state line.
    virtual std::string Describe() = 0;
    // The screen bounds of the named object; false when nothing of that
    // name shows.
    virtual bool FindObject(const std::string& name, Rect& bounds) = 0;
    // Called after every draw while slow frames are reported: a word for
    // the stretch between two of the game's screens the frame falls in
    // (a scene change, the way from the start into play), empty elsewhere.
    virtual std::string FrameStretch() { return std::string(); }
    // Where the game is, in one word (a screen or a scene), for the memory
    // lines; empty for nowhere in particular.
    virtual std::string Place() { return std::string(); }
    // Before the probe stops the program: the game's writes asked for so
    // far are on disk.
    virtual void Settle() {}
};

class RunProbe {
public:
    struct Post {
        int mUpdate = 0;
        uint32_t mMessage = 0;
        uintptr_t mWParam = 0;
        intptr_t mLParam = 0;
    };
    enum class Pointer { Move, Click, DragDown, DragMove, DragUp };
    // An input aimed at a named object, resolved when it is due.
    struct Aim {
        int mUpdate = 0;
        Pointer mKind = Pointer::Click;
        std::string mName;
        int mDX = 0;
        int mDY = 0;
    };
    struct Check {
        int mUpdate = 0;
        std::string mLabel;
    };
    struct Wait {
        int mAfter = 0;
        int mUpdates = 0;
    };
    struct Reseed {
        int mAfter = 0;
        uint32_t mSeed = 0;
    };
    struct Nudge {
        int mAfter = -1; // none when below 0
        int mCount = 0;
        int mMilliseconds = 0;
    };

    RunProbe();
    ~RunProbe();
    RunProbe(const RunProbe&) = delete;
    RunProbe& operator=(const RunProbe&) = delete;

    // Null when the variable is not set.
    static std::unique_ptr<RunProbe> FromEnvironment();
    static std::unique_ptr<RunProbe> Parse(const std::string& text);

    // Once the application is initialised: the seeds and the clock.
    void Start(JorlAppBase& app);
    void BeforeUpdate();
    void AfterUpdate(JorlAppBase& app);
    void BeforeDraw();
    // After a draw that went to the window.
    void AfterDraw(JorlAppBase& app);
    // A wait covers the update count: the draw is left out. It then takes
    // its time on the steady clock as a draw does.
    bool SkipsDraw(int updateCount) const;
    void AfterSkippedDraw();
    void AtShutdown(JorlAppBase& app);
    // The state line of the run as it stands.
    static std::string DescribeState(JorlAppBase& app);
    // The named object's centre, or false.
    static bool FindObjectCentre(JorlAppBase& app, const std::string& name, int& x, int& y);

    int mEvery = 0;
    std::vector<Post> mPosts;
    std::vector<Aim> mAims;
    std::vector<Check> mChecks;
    std::vector<Wait> mWaits;
    std::vector<Reseed> mReseeds;
    std::vector<int> mStops; // updates after which the process stops
    Nudge mNudge;
    bool mReportPointer = false;
    std::vector<std::string> mWhere;
    std::string mFramesFolder;
    bool mSeeded = false;
    uint32_t mSeed = 0;
    bool mSteady = false;
    bool mReportLoaded = false;
    bool mLoadedReported = false;
    bool mFirstFrameReported = false;
    int mTally = 0;
    int mSlowFrameMilliseconds = 0; // 0: no slow-frame lines
    int mMemoryEvery = 0;           // 0: no memory lines
    bool mHoldLoading = false;
    bool mNoThreads = false;
    bool mEnded = false;
    // The redraw check: every how many frames shown, frames shown since the
    // last check, frames checked, frames found differing and frames shown
    // drawn whole.
    int mRedrawEvery = 0;
    int mShownSinceRedraw = 0;
    int mRedrawsChecked = 0;
    int mRedrawsDiffering = 0;
    int mShownWhole = 0;
    long long mRedrawCpu = 0; // nanoseconds

    // Real time spent, for the timing line.
    using Clock = std::chrono::steady_clock;
    Clock::time_point mStartTime = Clock::now();
    Clock::time_point mUpdateStart;
    Clock::time_point mDrawStart;
    // The longest update since the last draw; a frame is that and the draw.
    Clock::duration mLongestUpdateSinceDraw{};
    // The main thread's processor time (ns): at the start of the update or
    // draw under way, and spent on the updates since the last draw.
    long long mUpdateCpuStart = 0;
    long long mDrawCpuStart = 0;
    long long mUpdatesCpuSinceDraw = 0;
    Clock::duration mLongestUpdate{};
    Clock::duration mLongestDraw{};
    Clock::duration mLongestFrame{};

private:
    void SendPointer(JorlAppBase& app, const Aim& aim);
    void WriteCheck(JorlAppBase& app, const Check& check);
    // Draws the frame just shown again, whole, and compares; false when it
    // cannot be drawn again.
    bool CheckRedraw(JorlAppBase& app);
    void WriteFrame(const std::string& name, const std::vector<uint32_t>& pixels, int width, int height) const;
    // Frames written as pictures for the first differences only.
    static constexpr int kRedrawFramesWritten = 3;
    // The time a draw takes on the steady clock.
    static constexpr int kSteadyDrawMilliseconds = 100;
    std::unique_ptr<Platform::VirtualClock> mClock;
    // Where the last drag went down, for its move and release.
    int mDragX = 0;
    int mDragY = 0;
    // The mouse position the widgets had at the last update.
    std::optional<Point> mPointer;
    // The nudging thread, and what ends it early.
    std::thread mNudger;
    std::mutex mNudgeMutex;
    std::condition_variable mNudgeStop;
    bool mNudgeStopping = false;
    void StartNudging(JorlAppBase& app);
    void StopNudging();
};

} // namespace Jorl
