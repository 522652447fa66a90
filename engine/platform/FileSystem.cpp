/*
 * Turns data paths with '\' separators into native paths. When the result names nothing, it
 * rebuilds the path one component at a time, scanning each folder for a name that matches ignoring
 * case. A component with no match gives back the unaltered native path.
 */
#include "engine/platform/FileSystem.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

namespace Jorl::Platform {
namespace {

bool Exists(const std::string& path)
{
    struct stat st{};
    // lstat counts a symbolic link as existing even when its target is missing.
    return lstat(path.c_str(), &st) == 0;
}

// The entry of `folder` whose name equals `name` ignoring ASCII case.
bool FindNoCase(const std::string& folder, const std::string& name, std::string& found)
{
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return false;
    bool ok = false;
    while (dirent* e = readdir(dir)) {
        // When several entries differ only in case, the first one readdir yields is used.
        if (strcasecmp(e->d_name, name.c_str()) == 0) {
            found = e->d_name;
            ok = true;
            break;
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
    std::string native = NativePath(path);
    if (native.empty() || Exists(native))
        return native;

    std::string resolved;
    size_t pos = 0;
    // An absolute path keeps its leading '/' as the root of the search.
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
        // Empty parts from "//" or a trailing '/' are skipped.
        if (part.empty()) {
            if (slash == native.size())
                break;
            continue;
        }
        std::string candidate = resolved.empty() ? part : (resolved.back() == '/' ? resolved + part : resolved + "/" + part);
        // "." and ".." are kept as they are rather than looked up. For example,
        // "Data/IMAGES/a.PNG" resolves to "data/images/a.png" when that exists.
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
    // Restores a trailing '/' that the component loop dropped.
    if (native.back() == '/' && !resolved.empty() && resolved.back() != '/')
        resolved += '/';
    return resolved;
}

} // namespace Jorl::Platform
