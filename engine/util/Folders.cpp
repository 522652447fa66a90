#include "engine/util/Folders.h"

#include "engine/platform/FileSystem.h"

#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Jorl {
namespace {

std::string& AppDataFolder()
{
    static std::string folder;
    return folder;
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

bool IsWindows9x() { return false; }
bool IsVistaOrLater() { return true; }

std::string GetAppDataFolder() { return AppDataFolder(); }

void SetAppDataFolder(const std::string& folder)
{
    std::string f = folder;
    if (!f.empty() && f.back() != '\\' && f.back() != '/')
        f += '/';
    AppDataFolder() = f;
}

std::string GetCurrentFolder()
{
    char buf[PATH_MAX];
    if (!getcwd(buf, sizeof buf))
        return std::string();
    return buf;
}

void MakeFolderPath(const std::string& pathIn)
{
    std::string path = Platform::NativePath(pathIn);
    for (size_t i = 1; i < path.size(); ++i)
        if (path[i] == '/')
            mkdir(path.substr(0, i).c_str(), 0700);
    mkdir(path.c_str(), 0700);
}

bool DeleteFolderContents(const std::string& folderIn)
{
    std::string folder = Platform::NativePath(folderIn);
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.size() < 2 || folder[0] != '/')
        return false; // empty, relative or the root
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = DeleteContentsAt(fd);
    if (rmdir(folder.c_str()) != 0)
        ok = false;
    return ok;
}

bool RestrictFolderToUser(const std::string& path)
{
    int fd = open(Platform::NativePath(path).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = fchmod(fd, 0700) == 0;
    close(fd);
    return ok;
}

int64_t GetFileDate(const std::string& path)
{
    glob_t g{};
    int64_t result = 0;
    if (glob(Platform::NativePath(path).c_str(), GLOB_NOSORT, nullptr, &g) == 0 && g.gl_pathc > 0) {
        struct stat st{};
        if (stat(g.gl_pathv[0], &st) == 0)
            result = int64_t(st.st_mtime);
    }
    globfree(&g);
    return result;
}

} // namespace Jorl
