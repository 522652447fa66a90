/*
 * Tests the single-instance lock across processes by spawning the helper program with its standard
 * output on a pipe, and within this process through SingleInstance objects of its own. Each
 * cross-process test first reads the helper's "first" line, which it prints only after taking the
 * lock and hooking up its notify message, so that any later copy surely meets a held lock. A
 * notify request is checked either by the "notified" line the holder prints or by peeking the
 * HeadlessBackend the instance was added to as a message source. Other cases cover stale or
 * tampered files in the folder, malformed socket requests, unusable arguments and folder paths too
 * long for a socket address.
 */
#include "engine/platform/system/SingleInstance.h"
#include "engine/platform/headless/HeadlessBackend.h"

#include "tests/engine/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace Jorl::Platform {
namespace {

using Testing::TempFolder;

// The helper program, run with its standard output on a pipe.
class Helper {
public:
    // Failures are not thrown: if pipe2 fails, mPid and mOut stay -1; if the spawn fails, mPid is
    // reset to -1. Later calls then time out or return -1 rather than crash.
    Helper(const std::string& folder, const std::string& name, const char* mode)
    {
        int fds[2];
        // O_CLOEXEC keeps both pipe ends out of the child except through the dup2 below, which
        // gives the child's descriptor 1 a copy that stays open across exec.
        if (pipe2(fds, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        std::string program = JORL_INSTANCE_HELPER;
        char* argv[] = {program.data(), const_cast<char*>(folder.c_str()), const_cast<char*>(name.c_str()),
                        const_cast<char*>(mode), nullptr};
        if (posix_spawn(&mPid, program.c_str(), &actions, nullptr, argv, environ) != 0)
            mPid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent must drop its write end; otherwise read() would never see end of file once
        // the child exits, and ReadLine would spin until its deadline.
        close(fds[1]);
        mOut = fds[0];
    }
    ~Helper()
    {
        // After Wait has reaped the child, mPid is -1 and nothing is killed; otherwise the child
        // is killed and reaped so no zombie or lock holder outlives the test.
        if (mPid > 0) {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
        if (mOut >= 0)
            close(mOut);
    }

    // One line of output, waiting at most thirty seconds.
    std::string ReadLine()
    {
        // Bytes are read one at a time so nothing past the newline is consumed, leaving the next
        // line for the next call.
        std::string line;
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < end) {
            pollfd p{mOut, POLLIN, 0};
            // The 100 ms poll lets the loop recheck its deadline instead of blocking in read.
            if (poll(&p, 1, 100) <= 0)
                continue;
            char c;
            if (read(mOut, &c, 1) != 1)
                break;
            if (c == '\n')
                return line;
            line += c;
        }
        // The marker makes a partial or missing line fail any string comparison and shows in the
        // failure message.
        return line + "<no line>";
    }

    // The exit code, waiting at most ten seconds; -1 when it did not end.
    int Wait()
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (mPid > 0 && std::chrono::steady_clock::now() < end) {
            int status = 0;
            // WNOHANG lets the loop poll until the deadline; a child killed by a signal reports
            // 128 plus its number, so SIGKILL gives 137.
            pid_t got = waitpid(mPid, &status, WNOHANG);
            if (got == mPid) {
                mPid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

    void Kill()
    {
        kill(mPid, SIGKILL);
        waitpid(mPid, nullptr, 0);
        // Clearing mPid keeps the destructor from killing and reaping the same process again.
        mPid = -1;
    }

private:
    pid_t mPid = -1;
    int mOut = -1;
};

TEST(SingleInstance, SecondProcessAsksTheFirstToComeForward)
{
    TempFolder folder;
    Helper first(folder.Path(), "GameMutex", "hold");
    ASSERT_EQ(first.ReadLine(), "first");

    Helper second(folder.Path(), "GameMutex", "second");
    // 3 means the helper found the lock taken and its notify request succeeded; the (7, 9) it sent
    // must arrive in the holder's output.
    EXPECT_EQ(second.Wait(), 3);
    EXPECT_EQ(first.ReadLine(), "notified 7 9");
    // The first helper exits once notified, which frees the lock for the third helper below.
    EXPECT_EQ(first.Wait(), 0);

    // This process is a second copy too while another holds the lock.
    Helper third(folder.Path(), "GameMutex", "hold");
    ASSERT_EQ(third.ReadLine(), "first");
    SingleInstance here;
    EXPECT_EQ(here.Acquire(folder.Path(), "GameMutex"), SingleInstance::Result::AlreadyRunning);
    EXPECT_FALSE(here.IsFirst());
    // Called with no arguments, the request carries zeros, as the "notified 0 0" line shows.
    EXPECT_TRUE(here.NotifyRunningInstance());
    EXPECT_EQ(third.ReadLine(), "notified 0 0");
    EXPECT_EQ(third.Wait(), 0);
    // Another product's folder is another lock.
    TempFolder otherFolder;
    SingleInstance other;
    EXPECT_EQ(other.Acquire(otherFolder.Path(), "OtherMutex"), SingleInstance::Result::First);
}

TEST(SingleInstance, KilledFirstCopyLeavesNothingInTheWay)
{
    TempFolder folder;
    {
        Helper first(folder.Path(), "GameMutex", "hold");
        ASSERT_EQ(first.ReadLine(), "first");
        // Kill reaps the child at once, so the lock is gone before the next Acquire, though the
        // socket file stays.
        first.Kill(); // its socket file stays behind
    }
    HeadlessBackend backend;
    std::vector<Message> got;
    SingleInstance instance;
    // The stale socket file must not count as a running copy.
    ASSERT_EQ(instance.Acquire(folder.Path(), "GameMutex"), SingleInstance::Result::First);
    uint32_t notify = backend.RegisterWindowMessage("NotifyGame");
    instance.SetNotifyMessage(notify);
    backend.AddMessageSource(&instance);
    WindowParams params;
    params.kind = WindowKind::MessageOnly;
    WindowHandle a = backend.CreateWindow(params);
    WindowHandle b = backend.CreateWindow(params);

    Helper second(folder.Path(), "GameMutex", "second");
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Messages are collected without dispatch, so the test sees each window's copy; the expected
    // list has them in window creation order.
    while (got.size() < 2 && std::chrono::steady_clock::now() < end) {
        Message m;
        while (backend.PeekMessage(m))
            got.push_back(m);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(second.Wait(), 3);
    // The broadcast reaches every window of the first copy.
    EXPECT_EQ(got, (std::vector<Message>{{a, notify, 7, 9}, {b, notify, 7, 9}}));

    instance.Release();
    // After Release the same object can take the lock again.
    EXPECT_EQ(instance.Acquire(folder.Path(), "GameMutex"), SingleInstance::Result::First);
}

std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Sorted so the listing can be compared with a fixed vector regardless of directory order.
    std::sort(names.begin(), names.end());
    return names;
}

// The lock is the folder's: the copy that holds it keeps nothing in the
// folder but its socket, and a copy that ends in order leaves nothing; one
// that never held the lock removes nothing of the copy that does.
TEST(SingleInstance, ACleanEndLeavesNothingInTheFolder)
{
    TempFolder folder;
    {
        SingleInstance first;
        ASSERT_EQ(first.Acquire(folder.Path(), "GameMutex"), SingleInstance::Result::First);
        EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"GameMutex.sock"});
        {
            SingleInstance second;
            EXPECT_EQ(second.Acquire(folder.Path(), "GameMutex"), SingleInstance::Result::AlreadyRunning);
            // Finding the lock taken is not an error, so Error stays 0; the socket listing after
            // this scope shows the refused copy removed nothing.
            EXPECT_EQ(second.Error(), 0);
        }
        EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"GameMutex.sock"});
        EXPECT_TRUE(first.IsFirst());
    }
    EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{});

    // Two in turn, then a third beside the second.
    SingleInstance third;
    ASSERT_EQ(third.Acquire(folder.Path(), "GameMutex"), SingleInstance::Result::First);
    // Release lets a later object in this same process take the lock.
    third.Release();
    SingleInstance fourth;
    ASSERT_EQ(fourth.Acquire(folder.Path(), "GameMutex"), SingleInstance::Result::First);
    SingleInstance fifth;
    EXPECT_EQ(fifth.Acquire(folder.Path(), "GameMutex"), SingleInstance::Result::AlreadyRunning);
}

// Whatever is removed from the folder or put in its place while a copy
// runs (its socket, a lock file of the name earlier versions used, a link
// or a folder by those names), a second copy is still refused: here, and
// in a process of its own, which can no longer ask the first to come
// forward once the socket is gone.
TEST(SingleInstance, NothingDoneToFilesInTheFolderLetsASecondCopyIn)
{
    TempFolder folder;
    Helper first(folder.Path(), "GameMutex", "hold");
    ASSERT_EQ(first.ReadLine(), "first");
    const std::string socketPath = folder / "GameMutex.sock";
    const std::string lockPath = folder / "GameMutex.lock";
    // The holder's socket is removed and a dangling link put where a lock file could be, yet
    // Acquire below still reports AlreadyRunning.
    ASSERT_EQ(unlink(socketPath.c_str()), 0);
    ASSERT_EQ(symlink("/nonexistent", lockPath.c_str()), 0);
    SingleInstance here;
    EXPECT_EQ(here.Acquire(folder.Path(), "GameMutex"), SingleInstance::Result::AlreadyRunning);
    here.Release();

    ASSERT_EQ(unlink(lockPath.c_str()), 0);
    // Folders in both places; the second helper exits with 4, AlreadyRunning but the notify
    // request failed.
    ASSERT_EQ(mkdir(lockPath.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(socketPath.c_str(), 0700), 0);
    Helper second(folder.Path(), "GameMutex", "second");
    EXPECT_EQ(second.Wait(), 4); // refused; its request reached nobody
    // Neither removed what it did not make.
    EXPECT_EQ(Names(folder.Path()), (std::vector<std::string>{"GameMutex.lock", "GameMutex.sock"}));
    first.Kill();
}

TEST(SingleInstance, BadRequestsPostNothing)
{
    TempFolder folder;
    HeadlessBackend backend;
    SingleInstance instance;
    ASSERT_EQ(instance.Acquire(folder.Path(), "GameMutex"), SingleInstance::Result::First);
    instance.SetNotifyMessage(backend.RegisterWindowMessage("NotifyGame"));
    backend.AddMessageSource(&instance);

    // Three malformed requests: a full-length one with a wrong start, a short one and an empty
    // connection; none may post a message.
    for (std::string request : {std::string("XXXX\7\0\0\0\x09\0\0\0", 12), std::string("JNT"), std::string()}) {
        int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::string path = folder / "GameMutex.sock";
        // The path plus its terminator must fit sun_path, and the memcpy copies that terminator
        // too.
        ASSERT_LT(path.size(), sizeof address.sun_path);
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        ASSERT_EQ(connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        if (!request.empty()) {
            // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE in the test process.
            ASSERT_EQ(send(s, request.data(), request.size(), MSG_NOSIGNAL), ssize_t(request.size()));
        }
        close(s);
        Message m;
        // Twenty peeks two milliseconds apart give the holder about 40 ms to post something; the
        // streamed size names which request failed.
        for (int i = 0; i < 20; ++i) {
            EXPECT_FALSE(backend.PeekMessage(m)) << request.size();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
}

TEST(SingleInstance, UnusableFoldersAndNamesFail)
{
    TempFolder folder;
    std::ofstream(folder / "file") << "a file, not a folder";
    struct Case {
        std::string folder;
        std::string name;
        int error;
    } cases[] = {
        {"", "GameMutex", EINVAL},
        {"relative/folder", "GameMutex", EINVAL},
        {folder / "missing", "GameMutex", ENOENT},
        {folder / "file", "GameMutex", ENOTDIR},
        {folder.Path(), "../GameMutex", EINVAL},
        {folder.Path(), "", EINVAL},
    };
    // One object is reused, so each failure must also leave IsFirst false, and after the last one
    // NotifyRunningInstance must refuse.
    SingleInstance instance;
    for (const Case& c : cases) {
        EXPECT_EQ(instance.Acquire(c.folder, c.name), SingleInstance::Result::Failed) << c.folder << " " << c.name;
        EXPECT_EQ(instance.Error(), c.error) << c.folder << " " << c.name;
        EXPECT_FALSE(instance.IsFirst());
    }
    EXPECT_FALSE(instance.NotifyRunningInstance());
}

TEST(SingleInstance, LongFolderPathsStillReachTheSocket)
{
    TempFolder folder;
    std::string deep = folder.Path();
    // At 150 characters or more, the socket path is longer than sun_path can hold on Linux (108
    // bytes), yet the second copy must still connect and notify.
    while (deep.size() < 150)
        deep += "/a-rather-long-folder-name";
    ASSERT_TRUE(MakeFolderTree(deep));
    SingleInstance first;
    ASSERT_EQ(first.Acquire(deep, "GameMutex"), SingleInstance::Result::First);
    HeadlessBackend backend;
    uint32_t notify = backend.RegisterWindowMessage("NotifyGame");
    first.SetNotifyMessage(notify);
    backend.AddMessageSource(&first);
    WindowParams params;
    params.kind = WindowKind::MessageOnly;
    WindowHandle w = backend.CreateWindow(params);

    Helper second(deep, "GameMutex", "second");
    std::vector<Message> got;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (got.empty() && std::chrono::steady_clock::now() < end) {
        Message m;
        while (backend.PeekMessage(m))
            got.push_back(m);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(second.Wait(), 3);
    // One window, so exactly one message carrying the helper's (7, 9).
    EXPECT_EQ(got, (std::vector<Message>{{w, notify, 7, 9}}));
}

} // namespace
} // namespace Jorl::Platform
