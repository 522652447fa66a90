#pragma once
// File names as the engine's data uses them: '\' separators and names that
// were written without regard to case. Everything here maps them onto Linux.
#include <string>
#include <string_view>

namespace Jorl::Platform {

// The path with every '\' turned into '/'.
std::string NativePath(std::string_view path);

// NativePath, and when that names nothing, each component that does not
// exist is looked up without regard to ASCII case within its folder. When no
// match is found the native path is returned as it is.
std::string ResolveDataPath(std::string_view path);

} // namespace Jorl::Platform
