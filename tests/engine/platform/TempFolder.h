/*
 * Creates a uniquely named folder with mkdtemp under TMPDIR when that is an absolute path,
 * otherwise under /tmp, and removes it with DeleteTree when the object is destroyed. If creation
 * fails the path stays empty and nothing is removed. Free helpers read and write whole files in
 * binary, and ScopedUmask restores the previous umask when it leaves scope.
 */
#pragma once
// A private temporary folder for one test, removed with everything in it.
#include "engine/platform/files/FileSystem.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace Jorl::Platform::Testing {

class TempFolder {
public:
    TempFolder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && base[0] == '/' ? base : "/tmp") + "/jorl-platform-XXXXXX";
        if (char* made = mkdtemp(pattern.data()))
            mPath = made;
    }
    ~TempFolder()
    {
        if (!mPath.empty())
            DeleteTree(mPath);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return mPath; }
    std::string operator/(const std::string& leaf) const { return mPath + "/" + leaf; }

private:
    std::string mPath;
};

inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteWholeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The process's umask set for the life of the scope.
class ScopedUmask {
public:
    // umask returns the old mask, which is kept for the destructor.
    explicit ScopedUmask(mode_t mask) : mOld(umask(mask)) {}
    ~ScopedUmask() { umask(mOld); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t mOld;
};

} // namespace Jorl::Platform::Testing
