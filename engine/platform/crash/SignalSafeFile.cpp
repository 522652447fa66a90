/*
 * Writes a file from a signal handler using only raw system calls and fixed storage. Create opens
 * "<path>.tmp", Write appends to it, and Commit syncs, closes and renames it over the path. The
 * destructor unlinks a temporary that was never committed.
 */
#include "engine/platform/crash/SignalSafeFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace Jorl::Platform {

SignalSafeFile::~SignalSafeFile()
{
    if (mFd >= 0) {
        close(mFd);
        unlink(mTempPath);
    }
}

bool SignalSafeFile::Create(const char* path)
{
    size_t n = std::strlen(path);
    if (mFd >= 0 || n == 0 || n >= kMaxPath)
        return false;
    std::memcpy(mPath, path, n + 1);
    std::memcpy(mTempPath, path, n);
    // Copies ".tmp" together with its terminating zero, five bytes in all. mTempPath has eight
    // bytes beyond kMaxPath, so a path of kMaxPath-1 bytes still fits.
    std::memcpy(mTempPath + n, ".tmp", 5);
    mFd = open(mTempPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    mFailed = mFd < 0;
    return mFd >= 0;
}

bool SignalSafeFile::Write(const char* data, size_t size)
{
    // A short write advances past what was written and tries again. Once a write fails, mFailed
    // stops every later Write, so Commit never renames a partial file.
    while (mFd >= 0 && !mFailed && size > 0) {
        ssize_t n = write(mFd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            mFailed = true;
            break;
        }
        data += n;
        size -= size_t(n);
    }
    return mFd >= 0 && !mFailed;
}

bool SignalSafeFile::Commit()
{
    if (mFd < 0)
        return false;
    bool ok = !mFailed && fsync(mFd) == 0;
    ok = close(mFd) == 0 && ok;
    mFd = -1;
    if (ok)
        ok = rename(mTempPath, mPath) == 0;
    if (!ok)
        unlink(mTempPath);
    return ok;
}

} // namespace Jorl::Platform
