#include "engine/platform/system/Browser.h"

#include <cerrno>
#include <mutex>
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>

#include "engine/platform/system/Threads.h"

extern char** environ;

namespace Jorl::Platform {
namespace {

std::mutex gOpenerMutex;
std::function<bool(const std::string&)> gOpener;

bool Spawn(const std::string& url)
{
    // "--" would be taken as a file name by the opener; a web address never
    // starts with '-', which IsWebUrl guarantees.
    char program[] = "xdg-open";
    std::string argument = url;
    char* argv[] = {program, argument.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program, nullptr, nullptr, argv, environ) != 0)
        return false;
    // The opener may stay until the browser ends: reap it on the side so
    // the caller never waits and no zombie is left. Without a thread for it
    // the opener is reaped as the game ends.
    Thread reaper;
    if (reaper.Start("opener reaper", [child] {
            int status = 0;
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
        }))
        reaper.Detach();
    return true;
}

} // namespace

bool IsWebUrl(const std::string& url)
{
    bool http = url.size() > 7 && strncasecmp(url.c_str(), "http://", 7) == 0;
    bool https = url.size() > 8 && strncasecmp(url.c_str(), "https://", 8) == 0;
    if (!http && !https)
        return false;
    for (unsigned char c : url) {
        if (c <= ' ' || c == 0x7F)
            return false;
    }
    return true;
}

bool OpenUrlInBrowser(const std::string& url)
{
    if (!IsWebUrl(url))
        return false;
    std::function<bool(const std::string&)> opener;
    {
        std::lock_guard lock(gOpenerMutex);
        opener = gOpener;
    }
    return opener ? opener(url) : Spawn(url);
}

void SetBrowserOpenerForTesting(std::function<bool(const std::string&)> opener)
{
    std::lock_guard lock(gOpenerMutex);
    gOpener = std::move(opener);
}

} // namespace Jorl::Platform
