#pragma once
// Folder and file-system helpers: the application-data folder, folder
// creation and deletion, and file dates.
#include <cstdint>
#include <string>

namespace Jorl {

// The system is never the old consumer line of the original platform.
bool IsWindows9x();
bool IsVistaOrLater();

// The process-wide application-data folder, ending in a separator once set.
std::string GetAppDataFolder();
void SetAppDataFolder(const std::string& folder);
// The current folder, or the empty string when it cannot be read.
std::string GetCurrentFolder();

// Creates every folder along the path, readable by the user only (0700).
// Failures, an existing folder among them, are ignored.
void MakeFolderPath(const std::string& path);

// Deletes the folder and everything below it. Symbolic links are removed,
// never followed. An empty, relative or root path is refused. True when
// every entry and the folder itself were removed.
bool DeleteFolderContents(const std::string& folder);

// Makes a folder that the program created private to the user (0700),
// without following a link. True on success.
bool RestrictFolderToUser(const std::string& path);

// Last-write time of the first file matching the path (wildcards allowed),
// in seconds since 1970 UTC; 0 when nothing matches.
int64_t GetFileDate(const std::string& path);

} // namespace Jorl
