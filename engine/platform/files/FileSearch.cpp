/*
 * Lists one folder's entries whose names match a wildcard mask. FindFiles splits the converted
 * pattern at its last '/', resolves the folder part case-blind through ResolveDataPath, and tests
 * each entry with MatchWildcard. Each match is then stat'ed for its kind, size and time.
 */
#include "engine/platform/files/FileSearch.h"

#include "engine/platform/files/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace Jorl::Platform {
namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

} // namespace

// Example: "a*c" against "abxc". 'a' matches; '*' records star=1, mark=1; 'c' fails on 'b' and on
// 'x', each time restarting after the star one name character later. 'c' then matches the final
// 'c', so the result is true.
bool MatchWildcard(const std::string& pattern, const std::string& name)
{
    // Greedy match that backtracks only to the last '*': linear in practice.
    size_t p = 0, n = 0, star = std::string::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    // Stars left at the pattern's end match the empty rest of the name.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::vector<FoundFile> FindFiles(const std::string& patternIn)
{
    std::vector<FoundFile> found;
    std::string pattern = NativePath(patternIn);
    size_t slash = pattern.rfind('/');
    // The folder keeps its trailing '/', so "a/b*" gives folder "a/" and mask "b*".
    std::string folder = slash == std::string::npos ? std::string(".") : pattern.substr(0, slash + 1);
    std::string mask = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    // Treated as "*" so that names without a dot also match.
    if (mask == "*.*")
        mask = "*";
    if (mask.empty())
        return found;
    folder = ResolveDataPath(folder);
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return found;
    while (dirent* e = readdir(dir)) {
        if (!MatchWildcard(mask, e->d_name))
            continue;
        FoundFile f;
        f.mName = e->d_name;
        struct stat st{};
        // Links are followed (flag 0), so a link to a folder counts as a folder. An entry that
        // cannot be stat'ed is still listed with zero size and time. "." and ".." come back too
        // when the mask matches them.
        if (fstatat(dirfd(dir), e->d_name, &st, 0) == 0) {
            f.mIsFolder = S_ISDIR(st.st_mode);
            f.mSize = f.mIsFolder ? 0 : uint64_t(st.st_size);
            f.mModifiedTime = int64_t(st.st_mtime);
        }
        found.push_back(std::move(f));
    }
    closedir(dir);
    return found;
}

} // namespace Jorl::Platform
