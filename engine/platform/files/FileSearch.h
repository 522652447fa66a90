#pragma once
// Folder listings by a pattern of '*' and '?' in the last component, with
// names compared without regard to ASCII case, as the data's file searches
// were written for. The folder part is found with ResolveDataPath.
#include <cstdint>
#include <string>
#include <vector>

namespace Jorl::Platform {

struct FoundFile {
    std::string mName;          // the entry's name, without its folder
    bool mIsFolder = false;
    uint64_t mSize = 0;
    int64_t mModifiedTime = 0;  // seconds since 1970
};

// Every entry of the pattern's folder whose name matches its last component;
// "*.*" matches every name. Empty when the folder cannot be listed.
std::vector<FoundFile> FindFiles(const std::string& pattern);

// '*' matches any run of characters, '?' any one; ASCII case is ignored.
bool MatchWildcard(const std::string& pattern, const std::string& name);

} // namespace Jorl::Platform
