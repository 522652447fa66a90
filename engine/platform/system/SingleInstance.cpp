#include "engine/platform/system/SingleInstance.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace Jorl::Platform {
namespace {

// "JNTF", then wParam and lParam as u32 little-endian.
constexpr char kRequestMagic[4] = {'J', 'N', 'T', 'F'};
constexpr size_t kRequestSize = 12;
constexpr size_t kMaxPending = 8;
constexpr auto kRequestTimeout = std::chrono::seconds(1);
constexpr auto kAcceptInterval = std::chrono::seconds(1);

std::string WithSlash(const std::string& folder)
{
    return (!folder.empty() && folder.back() == '/') ? folder : folder + "/";
}

// The socket's address. A path too long for an address is reached through
// the folder's descriptor instead; the caller keeps `dirFd` open while it
// binds or connects, then closes it.
bool SocketAddress(const std::string& folder, const std::string& leaf, sockaddr_un& address, socklen_t& length,
                   int& dirFd)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    dirFd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return false;
    std::string path = WithSlash(folder) + leaf;
    if (path.size() >= sizeof address.sun_path)
        path = "/proc/self/fd/" + std::to_string(dirFd) + "/" + leaf;
    if (path.size() >= sizeof address.sun_path) {
        close(dirFd);
        dirFd = -1;
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    length = socklen_t(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    return true;
}

void PutU32(char* out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[i] = char((v >> (8 * i)) & 0xFF);
}

uint32_t GetU32(const char* in)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(uint8_t(in[i])) << (8 * i);
    return v;
}

bool SameUser(int fd)
{
    ucred cred{};
    socklen_t size = sizeof cred;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0 && cred.uid == geteuid();
}

} // namespace

SingleInstance::~SingleInstance() { Release(); }

SingleInstance::Result SingleInstance::Acquire(const std::string& folder, const std::string& name)
{
    Release();
    mError = 0;
    if (folder.empty() || folder[0] != '/' || name.empty() || name == "." || name == ".." ||
        name.find('/') != std::string::npos || name.find('\0') != std::string::npos) {
        mError = EINVAL;
        return Result::Failed;
    }
    mFolder = folder;
    mName = name;

    // The lock is held on the folder itself, not on a file in it: a file
    // can be removed or replaced while the copy runs, and the next copy
    // would take a lock of its own beside it.
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        mError = errno;
        return Result::Failed;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(fd);
        if (error == EWOULDBLOCK)
            return Result::AlreadyRunning;
        mError = error;
        return Result::Failed;
    }
    mLockFd = fd;

    // The lock alone decides who runs; without a socket nobody can be asked
    // to come forward, which is all that is lost.
    sockaddr_un address{};
    socklen_t length = 0;
    int dirFd = -1;
    std::string leaf = name + ".sock";
    if (!SocketAddress(folder, leaf, address, length, dirFd))
        return Result::First;
    unlinkat(dirFd, leaf.c_str(), 0); // left by a copy that died; we hold the lock
    int s = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&address), length) == 0 && listen(s, int(kMaxPending)) == 0) {
        fchmodat(dirFd, leaf.c_str(), 0600, 0);
        mListenFd = s;
    } else if (s >= 0) {
        close(s);
    }
    close(dirFd);
    return Result::First;
}

void SingleInstance::Release()
{
    for (Pending& p : mPending)
        close(p.fd);
    mPending.clear();
    if (mListenFd >= 0) {
        close(mListenFd);
        mListenFd = -1;
        int dirFd = open(mFolder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (dirFd >= 0) {
            unlinkat(dirFd, (mName + ".sock").c_str(), 0);
            close(dirFd);
        }
    }
    if (mLockFd >= 0) {
        close(mLockFd);
        mLockFd = -1;
    }
}

bool SingleInstance::NotifyRunningInstance(WParam wParam, LParam lParam)
{
    if (mFolder.empty() || IsFirst())
        return false;
    char request[kRequestSize];
    std::memcpy(request, kRequestMagic, 4);
    PutU32(request + 4, uint32_t(wParam));
    PutU32(request + 8, uint32_t(lParam));

    // The first copy may hold the lock but not listen yet: try for two seconds.
    for (int attempt = 0; attempt < 40; ++attempt) {
        sockaddr_un address{};
        socklen_t length = 0;
        int dirFd = -1;
        if (!SocketAddress(mFolder, mName + ".sock", address, length, dirFd))
            return false;
        int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (s < 0) {
            close(dirFd);
            return false;
        }
        bool connected = connect(s, reinterpret_cast<sockaddr*>(&address), length) == 0;
        int error = errno;
        close(dirFd);
        if (connected) {
            timeval timeout{1, 0};
            setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
            size_t sent = 0;
            while (sent < kRequestSize) {
                ssize_t n = send(s, request + sent, kRequestSize - sent, MSG_NOSIGNAL);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                sent += size_t(n);
            }
            close(s);
            return sent == kRequestSize;
        }
        close(s);
        if (error != ENOENT && error != ECONNREFUSED && error != EAGAIN)
            return false;
        usleep(50000); // real time: the other copy is another process
    }
    return false;
}

void SingleInstance::PollMessages(Backend& backend)
{
    if (mListenFd < 0)
        return;
    // The message pump runs on every step of the main loop, at rest too; a
    // second copy's request waits in the socket's queue, and the window
    // coming forward within a second is soon enough, so new connections
    // are looked for about once a second.
    auto now = std::chrono::steady_clock::now();
    if (mPending.empty() && now < mNextAccept)
        return;
    mNextAccept = now + kAcceptInterval;
    // A look at the queue first: an accept with nothing waiting still
    // makes (and throws away) a socket in the kernel.
    pollfd listening{mListenFd, POLLIN, 0};
    const bool waiting = poll(&listening, 1, 0) > 0;
    for (size_t i = 0; waiting && i < kMaxPending; ++i) {
        int fd = accept4(mListenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            break;
        if (!SameUser(fd) || mPending.size() >= kMaxPending) {
            close(fd);
            continue;
        }
        mPending.push_back({fd, std::chrono::steady_clock::now() + kRequestTimeout, {}});
    }

    for (size_t i = 0; i < mPending.size();) {
        Pending& p = mPending[i];
        bool done = false;
        char buffer[kRequestSize];
        ssize_t n = recv(p.fd, buffer, kRequestSize - p.bytes.size(), 0);
        if (n > 0) {
            p.bytes.append(buffer, size_t(n));
            if (p.bytes.size() == kRequestSize) {
                if (std::memcmp(p.bytes.data(), kRequestMagic, 4) == 0 && mNotifyMessage != 0)
                    backend.PostMessage(kBroadcastWindow, mNotifyMessage, WParam(GetU32(p.bytes.data() + 4)),
                                        LParam(int32_t(GetU32(p.bytes.data() + 8))));
                done = true;
            }
        } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) || now > p.deadline) {
            done = true; // closed early, broken, or too slow
        }
        if (done) {
            close(p.fd);
            mPending.erase(mPending.begin() + ptrdiff_t(i));
        } else {
            ++i;
        }
    }
}

} // namespace Jorl::Platform
