/*
 * Holds the installed message box and the media library version. ShowCrashReportBox gives -1 with
 * no box or no buttons.
 */
#include "engine/platform/crash/CrashReportBox.h"

#include <atomic>
#include <cstring>

namespace Jorl::Platform {
namespace {

std::atomic<CrashReportBoxFunction> gBox{nullptr};
char gVersion[32];

} // namespace

void SetCrashReportBox(CrashReportBoxFunction box, const std::string& mediaLibraryVersion)
{
    // strncpy writes 31 bytes at most and never the last, which static initialisation left zero.
    std::strncpy(gVersion, mediaLibraryVersion.c_str(), sizeof gVersion - 1);
    gBox = box;
}

int ShowCrashReportBox(const std::string& caption, const std::string& text, const std::vector<std::string>& buttons,
                       int defaultButton)
{
    CrashReportBoxFunction box = gBox.load();
    return box && !buttons.empty() ? box(caption, text, buttons, defaultButton) : -1;
}

const char* GetMediaLibraryVersion() { return gVersion; }

} // namespace Jorl::Platform
