/*
 * Scans one folder with fnmatch and returns the smallest matching name among the regular files in
 * it.
 */
#include "engine/platform/FindFile.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

namespace Jorl::Platform {

std::string FindFirstMatchingFile(const std::string& folder, const std::string& pattern)
{
    std::string dirPath = folder.empty() ? "." : folder;
    DIR* dir = opendir(dirPath.c_str());
    if (!dir)
        return std::string();
    std::string best;
    while (dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        // Because of FNM_PERIOD, a leading dot must be matched literally, so a '*' never picks
        // ".", ".." or hidden files.
        if (fnmatch(pattern.c_str(), name.c_str(), FNM_PERIOD) != 0)
            continue;
        struct stat st{};
        // fstatat follows symbolic links, so a link to a regular file counts.
        if (fstatat(dirfd(dir), name.c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (best.empty() || name < best)
            best = name;
    }
    closedir(dir);
    return best;
}

} // namespace Jorl::Platform
