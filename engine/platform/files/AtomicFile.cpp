/*
 * Writes files through a temporary beside the target. Open creates it with mkstemp, Write appends
 * through stdio, and Commit widens access, flushes, syncs, optionally keeps a hard-linked backup
 * and renames over the target. Fail keeps only the first error text and marks the file failed, so
 * later steps are skipped and Commit unlinks the temporary. Abort, called by the destructor and by
 * Open, drops a temporary that was not committed. RemoveLeftoverTemporaryFiles recognises
 * temporaries by the name mark, the random tail, mode 0600 and a single link.
 */
#include "engine/platform/files/AtomicFile.h"

#include "engine/platform/files/FileSystem.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Jorl::Platform {

namespace {

// Shared by every AtomicFile in the process. -1 means no limit, and each write subtracts the bytes
// it lets through.
std::atomic<long long> gByteLimit{-1};

// Between the target's name and the six random characters of a temporary
// file: no copy a player makes is named so.
constexpr char kUnfinishedMark[] = ".unfinished-";
constexpr size_t kRandomLength = 6;

} // namespace

void SetAtomicFileByteLimitForTests(long long bytes) { gByteLimit = bytes; }

AtomicFile::~AtomicFile() { Abort(); }

void AtomicFile::Fail(int error)
{
    if (mErrorText.empty())
        mErrorText = std::strerror(error);
    mFailed = true;
}

bool AtomicFile::Open(const std::string& path, FileAccess access)
{
    Abort();
    mErrorText.clear();
    mAccess = access;
    mPath = Platform::NativePath(path);
    // mkstemp replaces exactly the trailing six 'X's. The name therefore ends in the mark and six
    // random characters, which RemoveLeftoverTemporaryFiles checks for.
    mTempPath = mPath + kUnfinishedMark + std::string(kRandomLength, 'X');
    int fd = mkstemp(mTempPath.data());
    if (fd < 0) {
        Fail(errno);
        return false;
    }
    // Sets 0600 whatever the umask is, the mode the leftover sweep requires.
    fchmod(fd, 0600);
    mFile = fdopen(fd, "wb");
    if (!mFile) {
        Fail(errno);
        close(fd);
        unlink(mTempPath.c_str());
        return false;
    }
    mFailed = false;
    return true;
}

bool AtomicFile::Write(const void* data, size_t size)
{
    if (!mFile)
        return false;
    if (size == 0 || mFailed)
        return !mFailed;
    long long limit = gByteLimit.load();
    if (limit >= 0) {
        // The part that fits is written, as a disk filling up mid-write does.
        size_t fits = size_t(std::min<long long>(limit, (long long)size));
        gByteLimit = limit - (long long)fits;
        if (fits < size) {
            std::fwrite(data, 1, fits, mFile);
            Fail(ENOSPC);
            return false;
        }
    }
    if (std::fwrite(data, 1, size, mFile) != size)
        Fail(errno ? errno : EIO);
    return !mFailed;
}

bool AtomicFile::Commit(bool keepBackup)
{
    if (!mFile)
        return false;
    bool ok = !mFailed;
    // Opened only now: a leftover of a killed writer is still the user's
    // alone, as RemoveLeftoverTemporaryFiles expects.
    if (ok && mAccess == FileAccess::Everyone && fchmod(fileno(mFile), 0644) != 0) {
        Fail(errno);
        ok = false;
    }
    // fflush moves buffered stdio data into the file, and ferror catches earlier stream errors.
    // fsync makes the contents durable before the rename makes them visible.
    if (ok && (std::fflush(mFile) != 0 || std::ferror(mFile) || fsync(fileno(mFile)) != 0)) {
        Fail(errno ? errno : EIO);
        ok = false;
    }
    // fclose runs even after a failure, so the stream is always released. Its own error counts
    // only when nothing failed before.
    if (std::fclose(mFile) != 0 && ok) {
        Fail(errno);
        ok = false;
    }
    mFile = nullptr;
    if (ok && keepBackup) {
        // The old target gains a second name first; a crash between the
        // steps leaves the old target whole, with or without its backup.
        const std::string backup = mPath + ".bak";
        struct stat st;
        // Only an existing regular file gets a backup; a missing target, or a link or folder under
        // the name, is replaced without one. An old backup is unlinked first because link refuses
        // an existing name.
        if (lstat(mPath.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            unlink(backup.c_str());
            if (link(mPath.c_str(), backup.c_str()) != 0) {
                Fail(errno);
                ok = false;
            }
        }
    }
    if (ok && std::rename(mTempPath.c_str(), mPath.c_str()) != 0) {
        Fail(errno);
        ok = false;
    }
    if (!ok)
        unlink(mTempPath.c_str());
    mTempPath.clear();
    return ok;
}

void AtomicFile::Abort()
{
    if (mFile) {
        std::fclose(mFile);
        mFile = nullptr;
        unlink(mTempPath.c_str());
    }
    mTempPath.clear();
}

int RemoveLeftoverTemporaryFiles(const std::string& folder, const std::function<bool(const std::string&)>& isTarget)
{
    // The suffix is the mark, without its terminating zero, plus six random characters. A name
    // must be longer than this so that at least one character of target name remains.
    static const size_t kSuffix = sizeof(kUnfinishedMark) - 1 + kRandomLength;
    int dir = open(Platform::NativePath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return 0;
    DIR* listing = fdopendir(dir);
    if (!listing) {
        close(dir);
        return 0;
    }
    // All names are gathered before any is removed, so unlinking never changes the listing readdir
    // is still walking.
    std::vector<std::string> leftovers;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name.size() <= kSuffix)
            continue;
        const size_t mark = name.size() - kSuffix;
        if (name.compare(mark, kSuffix - kRandomLength, kUnfinishedMark) != 0)
            continue;
        const std::string tail = name.substr(name.size() - kRandomLength);
        const bool random = std::all_of(tail.begin(), tail.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        });
        // A temporary file has this one name until Commit renames it.
        struct stat st{};
        // Only an entry that passes every check is taken: a regular file, not a symbolic link,
        // with mode 0600 and one link, whose name before the mark isTarget accepts. A hard-linked
        // copy, or a file with any other permissions, stays.
        if (random && fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            (st.st_mode & 07777) == 0600 && st.st_nlink == 1 && isTarget(name.substr(0, mark)))
            leftovers.push_back(name);
    }
    int removed = 0;
    // Each successful unlinkat adds one to the count.
    for (const std::string& name : leftovers)
        removed += unlinkat(dir, name.c_str(), 0) == 0;
    closedir(listing);
    return removed;
}

bool WriteFileAtomically(const std::string& path, const std::string& contents, FileAccess access)
{
    AtomicFile file;
    return file.Open(path, access) && file.Write(contents) && file.Commit();
}

} // namespace Jorl::Platform
