/*
 * Names the user's home, data and configuration folders from the environment, falling back to the
 * account entry and to paths below home. It then builds the application-data folder from them.
 * ProgramPath and ProgramFolder read the running program's file from /proc. Each answer is an
 * empty string when no usable folder exists.
 */
#include "engine/platform/files/AppFolders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace Jorl::Platform {
namespace {

// Trailing separators go; a path that is not absolute, or only the root, is refused.
std::string UsableFolder(const char* value)
{
    if (!value || value[0] != '/')
        return {};
    std::string path = value;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    // Inputs such as "/" or "//" shrink to "/" in the loop above, and that single root is refused
    // here.
    return path == "/" ? std::string() : path;
}

std::string EnvFolder(const char* variable, const char* fallbackBelowHome)
{
    // Base-directory variables that are unset, empty or relative are ignored.
    const char* value = std::getenv(variable);
    if (value && value[0] == '/') {
        std::string path = value;
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        return path;
    }
    std::string home = HomeFolder();
    return home.empty() ? std::string() : home + "/" + fallbackBelowHome;
}

bool UsableKey(std::string_view key)
{
    // A key must name exactly one path component. "." and ".." would stay in place or climb a
    // level, and a separator or NUL would reach another folder.
    return key != "." && key != ".." && key.find('/') == std::string_view::npos &&
           key.find('\\') == std::string_view::npos && key.find('\0') == std::string_view::npos;
}

} // namespace

std::string HomeFolder()
{
    std::string home = UsableFolder(std::getenv("HOME"));
    if (!home.empty())
        return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf answers -1 when the system sets no limit; a 16384-byte buffer is used then.
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry{};
    passwd* result = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result)
        return UsableFolder(result->pw_dir);
    return {};
}

std::string DataHomeFolder() { return EnvFolder("XDG_DATA_HOME", ".local/share"); }

std::string ConfigHomeFolder() { return EnvFolder("XDG_CONFIG_HOME", ".config"); }

std::string AppDataFolder(std::string_view companyKey, std::string_view productKey)
{
    if (productKey.empty() || !UsableKey(productKey) || !UsableKey(companyKey))
        return {};
    std::string base = DataHomeFolder();
    if (base.empty())
        return {};
    std::string folder = base == "/" ? std::string() : base;
    if (!companyKey.empty())
        folder += "/" + std::string(companyKey);
    folder += "/" + std::string(productKey) + "/";
    return folder;
}

std::string ProgramPath()
{
    std::vector<char> buffer(4096);
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return {};
        // readlink adds no terminating zero and truncates without error, so only a result shorter
        // than the buffer is known to be whole. A full buffer is doubled and read again, up to
        // 65536 bytes.
        if (size_t(n) < buffer.size())
            return std::string(buffer.data(), size_t(n));
        if (buffer.size() >= 65536)
            return {};
        buffer.resize(buffer.size() * 2);
    }
}

std::string ProgramFolder()
{
    std::string path = ProgramPath();
    size_t slash = path.rfind('/');
    // The trailing slash is kept: "/opt/game/bin/run" gives "/opt/game/bin/", and a path with no
    // slash gives an empty string.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace Jorl::Platform
