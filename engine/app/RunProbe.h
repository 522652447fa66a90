#pragma once
// A hook for the end-to-end tests of the real program, off unless the
// environment variable JORL_RUN_PROBE is set. Its value is a list of items
// separated by ';':
//   every=N            after every Nth update, one line of the run's state
//                      goes to the debug output: "PROBE <update> ...";
//   post=U,M,W,L       once update U has run, the window message M with
//                      wParam W and lParam L (decimal) is posted to the main
//                      window, as the window system would deliver input;
//   loaded             after the first update once loading has completed,
//                      one line "PROBE loaded <update> <ns>" with the wall
//                      clock in nanoseconds since 1970 (start-up timing).
// Messages are not posted while a demo plays (its input comes from the
// demo). At shutdown a last line "PROBE end <update> ..." is written.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Jorl {

class JorlAppBase;

class RunProbe {
public:
    struct Post {
        int mUpdate = 0;
        uint32_t mMessage = 0;
        uintptr_t mWParam = 0;
        intptr_t mLParam = 0;
    };

    // Null when the variable is not set.
    static std::unique_ptr<RunProbe> FromEnvironment();
    static std::unique_ptr<RunProbe> Parse(const std::string& text);

    void AfterUpdate(JorlAppBase& app);
    void AtShutdown(JorlAppBase& app);
    // The state line of the run as it stands.
    static std::string DescribeState(JorlAppBase& app);

    int mEvery = 0;
    std::vector<Post> mPosts;
    bool mReportLoaded = false;
    bool mLoadedReported = false;
    bool mEnded = false;
};

} // namespace Jorl
