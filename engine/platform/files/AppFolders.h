#pragma once
// Where the program keeps its files: the user's data and configuration
// folders (XDG base directories), the application-data folder below them,
// and the folder of the program itself.
#include <string>
#include <string_view>

namespace Jorl::Platform {

// $HOME when it is an absolute path other than the root, else the home
// folder of the user's account; empty when neither gives one.
std::string HomeFolder();
// $XDG_DATA_HOME when set to an absolute path, else ~/.local/share. No
// trailing separator; empty when there is no home folder.
std::string DataHomeFolder();
// $XDG_CONFIG_HOME when set to an absolute path, else ~/.config.
std::string ConfigHomeFolder();

// "<data home>/<company key>/<product key>/". An empty company key is left
// out. The result is absolute and never the root or the data home itself;
// it is empty when no such folder can be named: no home folder, an empty
// product key, or a key that is "." or ".." or holds a separator.
std::string AppDataFolder(std::string_view companyKey, std::string_view productKey);

// The running program's file (from /proc/self/exe) and its folder with a
// trailing '/'; empty when the system does not say.
std::string ProgramPath();
std::string ProgramFolder();

} // namespace Jorl::Platform
