#pragma once
// Temporary folders and files for the file-layer tests.
#include "tests/engine/platform/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace JorlTest {

using TempFolder = Jorl::Platform::Testing::TempFolder;

// Writes bytes to a file, creating the folders on the way.
inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    Jorl::Platform::Testing::WriteWholeFile(path, bytes);
}

inline std::string ReadFile(const std::string& path) { return Jorl::Platform::Testing::ReadWholeFile(path); }

// Every file below a folder, by path relative to it, with its bytes.
inline std::map<std::string, std::string> FolderFiles(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        if (e.is_regular_file())
            files[std::filesystem::relative(e.path(), folder).string()] = ReadFile(e.path().string());
    return files;
}

} // namespace JorlTest
