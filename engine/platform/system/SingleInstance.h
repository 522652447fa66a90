#pragma once
// One running copy per user and product: the first copy holds an exclusive
// lock on the application-data folder itself, which no file removed or
// replaced inside it takes away, and listens on a local socket in it; a
// second copy finds the lock taken and asks the first, through the socket,
// to come forward. The first copy's message pump then posts the notify
// message to all its windows.
#include "engine/platform/window/Backend.h"

#include <chrono>
#include <string>
#include <vector>

namespace Jorl::Platform {

class SingleInstance final : public MessageSource {
public:
    enum class Result {
        First,          // this copy holds the lock
        AlreadyRunning, // another copy holds it
        Failed,         // the folder cannot be locked (see Error)
    };

    SingleInstance() = default;
    ~SingleInstance() override;
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // folder: the application-data folder (absolute), which is locked;
    // name: a plain file name, that of the socket "<folder>/<name>.sock".
    Result Acquire(const std::string& folder, const std::string& name);
    bool IsFirst() const { return mLockFd >= 0; }
    // Why the last Acquire failed: an errno value (EINVAL for an unusable
    // folder path or name); 0 after one that did not fail.
    int Error() const { return mError; }

    // The message the first copy posts to its windows when asked to come forward.
    void SetNotifyMessage(uint32_t message) { mNotifyMessage = message; }

    // From a second copy: asks the first to post its notify message with
    // these parameters. Waits a short while for a first copy that is still
    // starting; false when none answers.
    bool NotifyRunningInstance(WParam wParam = 0, LParam lParam = 0);

    // Accepts requests and posts the notify message for each well-formed one
    // from a process of the same user.
    void PollMessages(Backend& backend) override;

    // Lets go of the lock and the socket, and removes the socket's file when
    // this copy held the lock.
    void Release();

private:
    struct Pending {
        int fd;
        std::chrono::steady_clock::time_point deadline;
        std::string bytes;
    };

    std::string mFolder;
    std::string mName;
    int mLockFd = -1;
    int mListenFd = -1;
    int mError = 0;
    uint32_t mNotifyMessage = 0;
    std::vector<Pending> mPending;
    std::chrono::steady_clock::time_point mNextAccept{};
};

} // namespace Jorl::Platform
