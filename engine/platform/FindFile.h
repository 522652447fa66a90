#pragma once
// Looking for a file by a name pattern within one folder.
#include <string>

namespace Jorl::Platform {

// The name (without the folder) of the first regular file in `folder`
// whose name matches `pattern` ('*' and '?'), in name order; empty when
// none matches. An empty folder means the current one.
std::string FindFirstMatchingFile(const std::string& folder, const std::string& pattern);

} // namespace Jorl::Platform
