#pragma once
// A private folder that each fuzzer input is written to, for readers that
// take a path; removed with all it holds when the fuzzer ends.
//
// An input is written with three system calls and no allocation: a fuzzer
// runs thousands of inputs a second, and under the address checker every
// buffer a run allocates is fresh memory. The folder is in memory
// (/dev/shm) unless TMPDIR names another place: on a disk, replacing a
// file's contents starts a write-back, and a save's flush waits for it.
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace FuzzInput {

inline const std::string& Folder()
{
    // Never destroyed: the exit handler still needs it.
    static const std::string& folder = *new std::string([] {
        const char* base = std::getenv("TMPDIR");
        struct stat shm{};
        std::string root = base && *base                                                   ? base
                           : stat("/dev/shm", &shm) == 0 && access("/dev/shm", W_OK) == 0 ? "/dev/shm"
                                                                                            : "/tmp";
        std::string dir = root + "/jorl-fuzz-XXXXXX";
        if (!mkdtemp(dir.data()))
            std::abort();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(Folder(), ignored);
        });
        return dir;
    }());
    return folder;
}

// Writes the bytes to "<folder>/<name>", replacing what was there, and
// answers the path.
inline std::string Write(const char* name, const uint8_t* data, size_t size)
{
    std::string path = Folder() + "/" + name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        std::abort();
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0)
            std::abort();
        done += size_t(n);
    }
    ::close(fd);
    return path;
}

} // namespace FuzzInput
