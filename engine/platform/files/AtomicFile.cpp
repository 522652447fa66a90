#include "engine/platform/files/AtomicFile.h"

#include "engine/platform/files/FileSystem.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Jorl::Platform {

AtomicFile::~AtomicFile() { Abort(); }

bool AtomicFile::Open(const std::string& path)
{
    Abort();
    mPath = Platform::NativePath(path);
    mTempPath = mPath + ".XXXXXX";
    int fd = mkstemp(mTempPath.data());
    if (fd < 0)
        return false;
    fchmod(fd, 0600);
    mFile = fdopen(fd, "wb");
    if (!mFile) {
        close(fd);
        unlink(mTempPath.c_str());
        return false;
    }
    mFailed = false;
    return true;
}

bool AtomicFile::Write(const void* data, size_t size)
{
    if (!mFile)
        return false;
    if (size != 0 && std::fwrite(data, 1, size, mFile) != size)
        mFailed = true;
    return !mFailed;
}

bool AtomicFile::Commit()
{
    if (!mFile)
        return false;
    bool ok = !mFailed && std::fflush(mFile) == 0 && !std::ferror(mFile) && fsync(fileno(mFile)) == 0;
    ok = std::fclose(mFile) == 0 && ok;
    mFile = nullptr;
    if (ok)
        ok = std::rename(mTempPath.c_str(), mPath.c_str()) == 0;
    if (!ok)
        unlink(mTempPath.c_str());
    mTempPath.clear();
    return ok;
}

void AtomicFile::Abort()
{
    if (mFile) {
        std::fclose(mFile);
        mFile = nullptr;
        unlink(mTempPath.c_str());
    }
    mTempPath.clear();
}

bool WriteFileAtomically(const std::string& path, const std::string& contents)
{
    AtomicFile file;
    return file.Open(path) && file.Write(contents) && file.Commit();
}

} // namespace Jorl::Platform
