#pragma once
// A private file that each fuzzer input is written to, for readers that
// take a path; removed when the fuzzer ends.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace FuzzInput {

inline std::string& Folder()
{
    // Never destroyed: the exit handler still needs it.
    static std::string& folder = *new std::string([] {
        const char* base = std::getenv("TMPDIR");
        std::string dir = std::string(base && *base ? base : "/tmp") + "/jorl-fuzz-XXXXXX";
        if (!mkdtemp(dir.data()))
            std::abort();
        std::atexit([] {
            const std::string& f = Folder();
            for (const char* name : {"input.xml", "input.dat"})
                unlink((f + "/" + name).c_str());
            rmdir(f.c_str());
        });
        return dir;
    }());
    return folder;
}

// Writes the bytes to "<folder>/<name>" and answers the path.
inline std::string Write(const char* name, const uint8_t* data, size_t size)
{
    const std::string path = Folder() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    return path;
}

} // namespace FuzzInput
