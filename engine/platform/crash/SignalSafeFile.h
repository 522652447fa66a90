#pragma once
// Writing a file from a signal handler: open(2), write(2), rename(2) and
// nothing that allocates.
#include <cstddef>

namespace Jorl::Platform {

// A file written from a signal handler: the bytes go to "<path>.tmp", which
// replaces the file on Commit. Paths are copied into fixed storage.
class SignalSafeFile {
public:
    static constexpr size_t kMaxPath = 4096;
    SignalSafeFile() = default;
    ~SignalSafeFile();
    SignalSafeFile(const SignalSafeFile&) = delete;
    SignalSafeFile& operator=(const SignalSafeFile&) = delete;

    bool Create(const char* path);
    bool Write(const char* data, size_t size);
    bool Commit();

private:
    int mFd = -1;
    bool mFailed = false;
    char mPath[kMaxPath] = {};
    char mTempPath[kMaxPath + 8] = {};
};

} // namespace Jorl::Platform
