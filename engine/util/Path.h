#pragma once
// Path strings as the data writes them: both '\' and '/' are separators.
#include <string>

namespace Jorl {

// Resolves the leading "." and ".." components of a relative path against a
// base folder; see Path.cpp for the exact rules.
std::string ResolvePath(const std::string& path, const std::string& base);
std::string GetFileNamePart(const std::string& path, bool withoutExtension);
std::string GetFolderPart(const std::string& path, bool withSeparator);
std::string RemoveTrailingSlash(const std::string& path);
std::string AddTrailingSlash(const std::string& path, bool backslash);

} // namespace Jorl
