#pragma once
// Writes pak archives in the format the engine's archive file system reads.
#include <cstdint>
#include <string>
#include <vector>

namespace Jorl {

struct PakEntry {
    std::string mName;      // relative path with '\' separators
    std::string mData;
    uint64_t mFileTime = 0; // a Windows file time: 100 ns steps since 1601
};

// The archive bytes for the entries, in the order given. False with an
// error text when a name is empty or longer than 255 bytes, when two names
// differ only in ASCII case, or when an entry does not fit a 32-bit size.
bool BuildPak(const std::vector<PakEntry>& entries, std::string* archive, std::string* error);

// Reads the files at `paths` (files or folders, relative to `base`; every
// file below `base` when empty) into entries named relative to `base` with
// '\' separators, sorted by name. Links to folders are not followed.
bool CollectFiles(const std::string& base, const std::vector<std::string>& paths, std::vector<PakEntry>* entries,
                  std::string* error);

// Seconds since 1970 as a Windows file time.
uint64_t UnixTimeToFileTime(int64_t seconds);

} // namespace Jorl
