/*
 * Keeps the application-data folder as a process-wide string and passes folder and file-date
 * requests through to the platform file system.
 */
#include "engine/util/Folders.h"

#include "engine/platform/files/FileSystem.h"

namespace Jorl {
namespace {

std::string& AppDataFolder()
{
    static std::string folder;
    return folder;
}

} // namespace

// Fixed answers: this build never reports the old consumer system and always reports the newer
// line.
bool IsWindows9x() { return false; }
bool IsVistaOrLater() { return true; }

std::string GetAppDataFolder() { return AppDataFolder(); }

void SetAppDataFolder(const std::string& folder)
{
    std::string f = folder;
    // Adds one trailing slash so that callers can append file names: "data" becomes "data/". An
    // empty folder stays empty, and either separator is accepted as already present.
    if (!f.empty() && f.back() != '\\' && f.back() != '/')
        f += '/';
    AppDataFolder() = f;
}

std::string GetCurrentFolder() { return Platform::CurrentFolder(); }

void MakeFolderPath(const std::string& path) { Platform::MakeFolderTree(path); }

bool DeleteFolderContents(const std::string& folder) { return Platform::DeleteTree(folder); }

bool RestrictFolderToUser(const std::string& path) { return Platform::RestrictToUser(path); }

int64_t GetFileDate(const std::string& path) { return Platform::FileModifiedTime(path); }

} // namespace Jorl
