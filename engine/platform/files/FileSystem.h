#pragma once
// File names as the engine's data uses them: '\' separators and names that
// were written without regard to case. Everything here maps them onto Linux.
#include <cstdint>
#include <string>
#include <string_view>

namespace Jorl::Platform {

// Who may read what the program writes. The player's own files stay theirs
// (0600, folders 0700); what the data tools make is read by every user of
// the machine the game is installed on (0644, folders 0755).
enum class FileAccess { UserOnly, Everyone };

// The path with every '\' turned into '/'.
std::string NativePath(std::string_view path);

// NativePath, and when that names nothing, each component that does not
// exist is looked up without regard to ASCII case within its folder. When no
// match is found the native path is returned as it is.
std::string ResolveDataPath(std::string_view path);
// The same, and *missing says whether the lookup saw the path's folder
// without any entry of that name: nothing there to open for reading.
std::string ResolveDataPath(std::string_view path, bool* missing);

// The process's current folder; empty when it cannot be read.
std::string CurrentFolder();
bool ChangeFolder(const std::string& path);

// Creates one folder, private to the user. True when it was created.
bool MakeFolder(const std::string& path);
// Creates every missing folder along the path, each private to the user
// unless `access` opens it to everyone; folders that exist keep their mode.
// True when the path names a folder at the end.
bool MakeFolderTree(const std::string& path, FileAccess access = FileAccess::UserOnly);

// Removes a folder and everything below it; links are removed, never
// followed. Refuses (false) an empty, relative or root path. True when
// every entry and the folder itself were removed.
bool DeleteTree(const std::string& path);

// Removes one file (a link is removed itself, never followed); folders are
// refused. True when it was removed.
bool DeleteFile(const std::string& path);
// Sets a folder to be private to the user (0700) without following a link.
bool RestrictToUser(const std::string& path);

// What tells one state of a file from another without reading it: what is
// at the path (links followed), its identity, size, and modification and
// change times to the nanosecond. A file replaced (renamed over, written
// again, its times set back) gives another stamp.
struct FileStamp {
    bool mExists = false;
    bool mFolder = false;
    uint64_t mDevice = 0;
    uint64_t mInode = 0;
    int64_t mSize = 0;
    int64_t mModifiedSeconds = 0;
    int64_t mModifiedNanoseconds = 0;
    int64_t mChangedSeconds = 0;
    int64_t mChangedNanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
};
// The stamp of what is at the path; mExists false for nothing there.
FileStamp StampOf(const std::string& path);

// Modification time in seconds since 1970 of the first file matching a
// pattern with '*' and '?'; 0 when nothing matches.
int64_t FileModifiedTime(const std::string& pattern);

// A regular file's last-write time as a Windows file time (100 ns steps
// since 1601). False, and 0, when the file cannot be read.
bool FileLastWriteTime(const std::string& path, uint64_t& fileTime);

} // namespace Jorl::Platform
