/*
 * Checks, lists and moves folder entries without following links inside the folder.
 * MoveIntoSubfolder opens the folder once and works relative to that descriptor. It moves an entry
 * into a subfolder under its own name or the first free "name.N". MoveNoReplace performs each
 * attempt, so an existing entry is never overwritten. AddSecondName gives a regular file a hard
 * link under a new path.
 */
#include "engine/platform/files/FileMove.h"

#include "engine/platform/files/FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Jorl::Platform {
namespace {

bool IsPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

// Moves without ever replacing the target; EEXIST when it is taken.
int MoveNoReplace(int fromDir, const std::string& from, int toDir, const std::string& to)
{
    if (renameat2(fromDir, from.c_str(), toDir, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // EINVAL or ENOSYS mean the kernel or file system lacks RENAME_NOREPLACE. Any other error,
    // EEXIST included, is final.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // File systems without the no-replace rename: a hard link fails on an
    // existing target just the same.
    if (linkat(fromDir, from.c_str(), toDir, to.c_str(), 0) != 0)
        return errno;
    if (unlinkat(fromDir, from.c_str(), 0) != 0) {
        int err = errno;
        // The source could not be removed, so the new link is taken back and the entry keeps a
        // single name.
        unlinkat(toDir, to.c_str(), 0);
        return err;
    }
    return 0;
}

} // namespace

bool EntryExists(const std::string& path)
{
    struct stat st{};
    return !path.empty() && lstat(NativePath(path).c_str(), &st) == 0;
}

bool ListEntryNames(const std::string& folder, std::vector<std::string>* names)
{
    names->clear();
    DIR* listing = opendir(NativePath(folder).c_str());
    if (!listing)
        return false;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names->push_back(name);
    }
    closedir(listing);
    return true;
}

bool MoveIntoSubfolder(const std::string& folderIn, const std::string& name, const std::string& subfolder)
{
    std::string folder = NativePath(folderIn);
    // Trailing separators are trimmed: "/saves//" becomes "/saves". "/" stays "/" and is then
    // refused by the size check.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.size() < 2 || folder[0] != '/' || !IsPlainName(name) || !IsPlainName(subfolder) || name == subfolder)
        return false; // empty, relative or the root

    // The folder itself may be a link (saves kept on another disk); what
    // lies in it is never followed.
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return false;
    bool moved = false;
    struct stat st{};
    if (fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        // The subfolder is made when missing, and an error such as EEXIST is ignored; openat below
        // decides. O_NOFOLLOW refuses a subfolder name that is a symbolic link.
        mkdirat(dir, subfolder.c_str(), 0700);
        int sub = openat(dir, subfolder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub >= 0) {
            // Tries "name", then "name.1" up to "name.999". EEXIST goes on to the next name; any
            // other error stops with nothing moved.
            for (int i = 0; i < 1000 && !moved; ++i) {
                std::string target = i == 0 ? name : name + "." + std::to_string(i);
                int err = MoveNoReplace(dir, name, sub, target);
                if (err == 0)
                    moved = true;
                else if (err != EEXIST)
                    break;
            }
            close(sub);
        }
    }
    close(dir);
    return moved;
}

bool AddSecondName(const std::string& from, const std::string& to)
{
    const std::string source = NativePath(from);
    struct stat st{};
    // Only a regular file, checked without following a link, gets the second name. link fails when
    // `to` already exists.
    if (lstat(source.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    return link(source.c_str(), NativePath(to).c_str()) == 0;
}

} // namespace Jorl::Platform
