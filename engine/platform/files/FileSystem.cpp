#include "engine/platform/files/FileSystem.h"

#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <glob.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace Jorl::Platform {
namespace {

bool Exists(const std::string& path)
{
    struct stat st{};
    return lstat(path.c_str(), &st) == 0;
}

// Folder listings for the case-blind lookups, kept while the folder stays
// as it was: the data's folders are read over and over (every picture is
// looked for under several names) and change little. A listing is taken
// again when the folder's change times or identity differ, and not kept
// while the folder changed in the last two seconds (a file system with
// coarse times could not tell a change within the same tick).
class FolderListings {
public:
    enum class Result { NoFolder, NoMatch, Match };

    bool Find(const std::string& folder, const std::string& name, std::string& found)
    {
        return Look(folder, name, found) == Result::Match;
    }

    // As Find, telling a folder that is not there (under that exact name)
    // from a name the folder lacks.
    Result Look(const std::string& folder, const std::string& name, std::string& found)
    {
        const std::string path = folder.empty() ? "." : folder;
        const FileStamp stamp = StampOf(path);
        if (!stamp.mExists || !stamp.mFolder)
            return Result::NoFolder;
        std::lock_guard lock(mMutex);
        auto it = mListings.find(path);
        if (it == mListings.end() || !(it->second.stamp == stamp)) {
            Listing listing{stamp, {}};
            if (!Read(path, listing.names))
                return Result::NoFolder;
            timespec now{};
            clock_gettime(CLOCK_REALTIME, &now);
            const bool settled = now.tv_sec - std::max(stamp.mModifiedSeconds, stamp.mChangedSeconds) >= 2;
            if (!settled) {
                mListings.erase(path);
                return Match(listing.names, name, found) ? Result::Match : Result::NoMatch;
            }
            if (mListings.size() >= kMaxFolders)
                mListings.clear();
            it = mListings.insert_or_assign(path, std::move(listing)).first;
        }
        return Match(it->second.names, name, found) ? Result::Match : Result::NoMatch;
    }

private:
    static constexpr size_t kMaxFolders = 256;
    struct Listing {
        FileStamp stamp;
        std::vector<std::string> names;
    };

    static bool Read(const std::string& path, std::vector<std::string>& names)
    {
        DIR* dir = opendir(path.c_str());
        if (!dir)
            return false;
        while (dirent* e = readdir(dir))
            names.emplace_back(e->d_name);
        closedir(dir);
        return true;
    }
    static bool Match(const std::vector<std::string>& names, const std::string& name, std::string& found)
    {
        for (const std::string& entry : names) {
            if (strcasecmp(entry.c_str(), name.c_str()) == 0) {
                found = entry;
                return true;
            }
        }
        return false;
    }

    std::mutex mMutex;
    std::unordered_map<std::string, Listing> mListings;
};

// The entry of `folder` whose name equals `name` ignoring ASCII case.
FolderListings& Listings()
{
    static FolderListings listings;
    return listings;
}

bool FindNoCase(const std::string& folder, const std::string& name, std::string& found)
{
    return Listings().Find(folder, name, found);
}

// True when the path's folder is there under its exact name and holds no
// entry of the last part's name in any case: the walk below could only
// give the path back unchanged. Such misses are most lookups (each picture
// is looked for under several names), and this costs one stat of the
// folder instead of one per part.
bool MissingFromItsFolder(const std::string& native)
{
    const size_t slash = native.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return false;
    const std::string leaf = native.substr(slash + 1);
    if (leaf.empty() || leaf == "." || leaf == "..")
        return false;
    std::string found;
    return Listings().Look(native.substr(0, slash), leaf, found) == FolderListings::Result::NoMatch;
}

// Deletes everything inside the open folder `dirFd`; closes it.
bool DeleteContentsAt(int dirFd)
{
    DIR* dir = fdopendir(dirFd);
    if (!dir) {
        close(dirFd);
        return false;
    }
    bool ok = true;
    while (dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st{};
        if (fstatat(dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = false;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            int sub = openat(dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0 || !DeleteContentsAt(sub))
                ok = false;
            if (unlinkat(dirfd(dir), name.c_str(), AT_REMOVEDIR) != 0)
                ok = false;
        } else if (unlinkat(dirfd(dir), name.c_str(), 0) != 0) {
            ok = false;
        }
    }
    closedir(dir);
    return ok;
}

} // namespace

std::string NativePath(std::string_view path)
{
    std::string out(path);
    for (char& c : out)
        if (c == '\\')
            c = '/';
    return out;
}

std::string ResolveDataPath(std::string_view path)
{
    bool missing = false;
    return ResolveDataPath(path, &missing);
}

std::string ResolveDataPath(std::string_view path, bool* missing)
{
    *missing = false;
    std::string native = NativePath(path);
    if (native.empty() || Exists(native))
        return native;
    if (MissingFromItsFolder(native)) {
        *missing = true;
        return native;
    }

    std::string resolved;
    size_t pos = 0;
    if (native[0] == '/') {
        resolved = "/";
        pos = 1;
    }
    while (pos <= native.size()) {
        size_t slash = native.find('/', pos);
        if (slash == std::string::npos)
            slash = native.size();
        std::string part = native.substr(pos, slash - pos);
        pos = slash + 1;
        if (part.empty()) {
            if (slash == native.size())
                break;
            continue;
        }
        std::string candidate = resolved.empty() ? part : (resolved.back() == '/' ? resolved + part : resolved + "/" + part);
        if (!Exists(candidate) && part != "." && part != "..") {
            std::string match;
            if (!FindNoCase(resolved, part, match))
                return native;
            candidate = resolved.empty() ? match : (resolved.back() == '/' ? resolved + match : resolved + "/" + match);
        }
        resolved = candidate;
        if (slash == native.size())
            break;
    }
    if (native.back() == '/' && !resolved.empty() && resolved.back() != '/')
        resolved += '/';
    return resolved;
}

std::string CurrentFolder()
{
    char buf[PATH_MAX];
    if (!getcwd(buf, sizeof buf))
        return std::string();
    return buf;
}

bool ChangeFolder(const std::string& path) { return chdir(NativePath(path).c_str()) == 0; }

namespace {

// Without following a link put where the folder was.
bool SetFolderMode(const std::string& folder, mode_t mode)
{
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = fchmod(fd, mode) == 0;
    close(fd);
    return ok;
}

} // namespace

bool MakeFolder(const std::string& path) { return mkdir(NativePath(path).c_str(), 0700) == 0; }

bool MakeFolderTree(const std::string& pathIn, FileAccess access)
{
    const mode_t mode = access == FileAccess::Everyone ? 0755 : 0700;
    // The mode asked for, whatever the umask, on the folders made here only.
    const auto make = [mode](const std::string& folder) {
        if (mkdir(folder.c_str(), mode) == 0 && mode != 0700)
            SetFolderMode(folder, mode);
    };
    std::string path = NativePath(pathIn);
    for (size_t i = 1; i < path.size(); ++i)
        if (path[i] == '/' && path[i - 1] != '/')
            make(path.substr(0, i));
    make(path);
    struct stat st{};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool DeleteTree(const std::string& pathIn)
{
    std::string path = NativePath(pathIn);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path.size() < 2 || path[0] != '/')
        return false; // empty, relative or the root
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = DeleteContentsAt(fd);
    if (rmdir(path.c_str()) != 0)
        ok = false;
    return ok;
}

bool DeleteFile(const std::string& path)
{
    struct stat st {};
    std::string native = NativePath(path);
    if (lstat(native.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    return unlink(native.c_str()) == 0;
}

bool RestrictToUser(const std::string& path) { return SetFolderMode(NativePath(path), 0700); }

int64_t FileModifiedTime(const std::string& pattern)
{
    glob_t g{};
    int64_t result = 0;
    if (glob(NativePath(pattern).c_str(), GLOB_NOSORT, nullptr, &g) == 0 && g.gl_pathc > 0) {
        struct stat st{};
        if (stat(g.gl_pathv[0], &st) == 0)
            result = int64_t(st.st_mtime);
    }
    globfree(&g);
    return result;
}

bool FileLastWriteTime(const std::string& path, uint64_t& fileTime)
{
    fileTime = 0;
    struct stat st{};
    if (stat(ResolveDataPath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;
    int64_t seconds = int64_t(st.st_mtim.tv_sec) + kSecondsFrom1601To1970;
    if (seconds < 0)
        return true;
    fileTime = uint64_t(seconds) * 10000000ULL + uint64_t(st.st_mtim.tv_nsec) / 100;
    return true;
}

FileStamp StampOf(const std::string& path)
{
    FileStamp stamp;
    struct stat st{};
    if (stat(path.c_str(), &st) != 0)
        return stamp;
    stamp.mExists = true;
    stamp.mFolder = S_ISDIR(st.st_mode);
    stamp.mDevice = uint64_t(st.st_dev);
    stamp.mInode = uint64_t(st.st_ino);
    stamp.mSize = int64_t(st.st_size);
    stamp.mModifiedSeconds = int64_t(st.st_mtim.tv_sec);
    stamp.mModifiedNanoseconds = int64_t(st.st_mtim.tv_nsec);
    stamp.mChangedSeconds = int64_t(st.st_ctim.tv_sec);
    stamp.mChangedNanoseconds = int64_t(st.st_ctim.tv_nsec);
    return stamp;
}

} // namespace Jorl::Platform
