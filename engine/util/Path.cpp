/*
 * Splits and joins path strings that may mix '\' and '/'. ResolvePath walks the relative path one
 * leading component at a time against the base and stops at the first ordinary component, so later
 * '.' and '..' stay as written.
 */
#include "engine/util/Path.h"

namespace Jorl {
namespace {

bool IsSep(char c) { return c == '\\' || c == '/'; }

size_t LastSeparator(const std::string& s)
{
    size_t a = s.rfind('\\'), b = s.rfind('/');
    if (a == std::string::npos)
        return b;
    if (b == std::string::npos)
        return a;
    return a > b ? a : b;
}

} // namespace

std::string ResolvePath(const std::string& pathIn, const std::string& baseIn)
{
    // A path with a drive letter is returned as given.
    if (pathIn.size() > 1 && pathIn[1] == ':')
        return pathIn;
    char sep = '/';
    // One backslash in either string makes backslash the separator of the whole result.
    if (pathIn.find('\\') != std::string::npos || baseIn.find('\\') != std::string::npos)
        sep = '\\';

    std::string drive, base = baseIn, path = pathIn;
    if (base.size() > 1 && base[1] == ':') {
        drive = base.substr(0, 2);
        base.erase(0, 2);
    }
    if (!base.empty() && !IsSep(base.back()))
        base += sep;

    for (;;) {
        size_t p = path.find_first_of("\\/");
        if (p == std::string::npos)
            break;
        std::string component = path.substr(0, p);
        path.erase(0, p + 1);
        if (component == ".")
            continue;
        // For example ResolvePath("../img/a.png", "data/gfx"): the base becomes "data/gfx/", '..'
        // cuts it to "data/", "img" is appended and the rest gives "data/img/a.png".
        if (component == "..") {
            if (base.empty())
                continue; // nothing left to go up from: the base stays empty
            // The last component is what lies between the separator before
            // the base's final character and that final character.
            size_t k = 0;
            // The scan starts below the final character, which is the base's trailing separator.
            for (size_t i = base.size() - 1; i-- > 0;) {
                if (IsSep(base[i])) {
                    k = i + 1;
                    break;
                }
            }
            std::string last = base.substr(k, base.size() - 1 - k);
            // A base that already climbs with '..' cannot drop it, so a further '..' is added.
            if (last == "..")
                base += std::string("..") + sep;
            else
                base.resize(k);
            continue;
        }
        // A leading separator or a doubled one sends the rest to the root of the drive.
        if (component.empty()) {
            base = std::string(1, sep);
            break;
        }
        base += component + sep;
        break;
    }

    std::string result = drive + base + path;
    char other = sep == '\\' ? '/' : '\\';
    for (char& c : result)
        if (c == other)
            c = sep;
    return result;
}

std::string GetFileNamePart(const std::string& path, bool withoutExtension)
{
    size_t sep = LastSeparator(path);
    size_t begin = sep == std::string::npos ? 0 : sep + 1;
    if (withoutExtension) {
        size_t dot = path.rfind('.');
        // A dot before the last separator belongs to a folder, so "v1.2/readme" keeps "readme".
        if (dot != std::string::npos && (sep == std::string::npos || dot > sep))
            return path.substr(begin, dot - begin);
    }
    return path.substr(begin);
}

std::string GetFolderPart(const std::string& path, bool withSeparator)
{
    size_t sep = LastSeparator(path);
    if (sep == std::string::npos)
        return std::string();
    return path.substr(0, withSeparator ? sep + 1 : sep);
}

std::string RemoveTrailingSlash(const std::string& path)
{
    if (!path.empty() && IsSep(path.back()))
        return path.substr(0, path.size() - 1);
    return path;
}

std::string AddTrailingSlash(const std::string& path, bool backslash)
{
    if (path.empty() || IsSep(path.back()))
        return path;
    return path + (backslash ? '\\' : '/');
}

} // namespace Jorl
